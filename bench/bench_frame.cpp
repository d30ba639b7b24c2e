// Whole frames of the game rendered headless on "test.map": the screen
// objects, the battle, the input dispatch, the map window with its full
// redraw and the frame-rate number, the updates and the cursor, everything a
// frame does except presenting it. Beside it, in the same run, the map
// window's redraw alone and a plain copy of the 640 x 480 back buffer, the
// floor under any frame's cost.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/game.h"
#include "app/globals.h"
#include "app/input_dispatch.h"
#include "battle/battle.h"
#include "input/mouse.h"
#include "map/map.h"
#include "platform/platform.h"
#include "tools/levelc/level.h"
#include "video/video.h"
#include "view/mapwindow.h"

namespace {

std::string DataFile(const char* name) { return std::string(VORN_DATA_DIR) + "/" + name; }

bool Exists(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  std::fclose(f);
  return true;
}

// The game as the start-up builds it, once for every benchmark of the run,
// in a temporary working directory (the logs land there) that links the
// built data files.
class World {
 public:
  // The world on `level`: 0 the shipped "test.map", 1 a generated level of
  // 1000 x 1000 tiles, 2 one made by the same generator at the shipped
  // level's 42 x 30. Switching shuts the game down and starts it
  // again in a working directory of that level.
  static World& Get(int level = 0) {
    static World world;
    if (world.level != level) world.Start(level);
    return world;
  }
  bool Ready() const { return ready; }
  const std::string& Why() const { return why; }

  // One frame in the frame loop's order, without the presentation.
  void Frame(int32_t fps) {
    ScrollX = ScrollY = 0;
    for (int32_t k = 1; k < TotalGUIObjects; ++k) GUIObject[k]->Draw();
    Battle->Process();
    ProcessInput();
    MW->ScrollDirection(ScrollX, ScrollY);
    MW->Draw();
    MW->DrawInteger(fps, -10, 10);
    for (int32_t k = 1; k < TotalGUIObjects; ++k) GUIObject[k]->Update();
    Mouse->OneFrame();
    Mouse->DrawCursor();
  }

 private:
  void Start(int newLevel) {
    if (ready) GameShutDown();
    ready = false;
    level = newLevel;
    for (const char* f : {"vornmain.res", "demo.res", "test.map"}) {
      if (!Exists(DataFile(f))) {
        why = "the game data (vornmain.res, demo.res, test.map) has not been built in " +
              std::string(VORN_DATA_DIR);
        return;
      }
    }
    if (!MakeDirectory()) return;
    platform::Config config;
    config.headless = true;
    platform::Configure(config);
    if (!GameStartUp()) {
      why = "the start-up failed";
      return;
    }
    ready = true;
  }

  // A temporary working directory (the logs land there) linking the built
  // archives and the level's map file; the large level is compiled here.
  bool MakeDirectory() {
    namespace fs = std::filesystem;
    std::string tmpl = (fs::temp_directory_path() / "vorn-bench-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) {
      why = "no temporary directory";
      return false;
    }
    for (const char* f : {"vornmain.res", "demo.res"}) fs::create_symlink(DataFile(f), fs::path(tmpl) / f);
    fs::current_path(tmpl);
    if (level == 0) {
      fs::create_symlink(DataFile("test.map"), fs::path(tmpl) / "test.map");
      return true;
    }
    std::vector<TPictureInfo> pictures;
    std::vector<uint8_t> map;
    std::vector<TLevelError> errors;
    std::string error;
    const std::string source =
        level == 1 ? GenerateLevelSource(1000, 1000, 100, 1) : GenerateLevelSource(42, 30, 2, 1);
    if (!ArchivePictures(DataFile("vornmain.res"), &pictures, &error) ||
        !CompileLevel(source, pictures, &map, &errors)) {
      why = "the generated level does not compile";
      return false;
    }
    std::FILE* f = std::fopen("test.map", "wb");
    const bool written = f && std::fwrite(map.data(), 1, map.size(), f) == map.size();
    if (f) std::fclose(f);
    if (!written) why = "cannot write the generated level";
    return written;
  }

  int level = -1;
  bool ready = false;
  std::string why;
};

// Whole frames of the world until the benchmark has its measure; false
// (the benchmark skipped) when the world could not start.
bool RunFrames(benchmark::State& state, World& w) {
  if (!w.Ready()) {
    state.SkipWithError(w.Why().c_str());
    return false;
  }
  for (auto _ : state) {
    w.Frame(2000);
    benchmark::DoNotOptimize(Video->lpDDSBack->data[0]);
  }
  return true;
}

void BM_Frame(benchmark::State& state) {
  if (!RunFrames(state, World::Get())) return;
  state.counters["fps"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  // The Time column gives the microseconds per frame.
}
BENCHMARK(BM_Frame)->Unit(benchmark::kMicrosecond);

// Whole frames with the on-screen feedback on (its checks and marks, the
// status window's numbers), beside BM_Frame of the same world.
void BM_FrameWithFeedback(benchmark::State& state) {
  SetFeedback(true);
  const bool ran = RunFrames(state, World::Get());
  SetFeedback(false);
  if (!ran) return;
  state.counters["fps"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FrameWithFeedback)->Unit(benchmark::kMicrosecond);

// Whole frames on the shipped level (0), on a generated level of 1000 x 1000
// tiles with 100 lamps (1) and on one of 42 x 30 tiles from the same
// generator (2), side by side: the frame draws the window, so its cost
// should follow what the window shows, not the level's size.
void BM_FrameOnLevel(benchmark::State& state) {
  if (!RunFrames(state, World::Get(static_cast<int>(state.range(0))))) return;
  state.counters["tiles"] = static_cast<double>(Map->SizeI) * Map->SizeJ;
}
BENCHMARK(BM_FrameOnLevel)->ArgName("level")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// The map window's redraw alone: light, clear, both passes, cursor, status boxes.
void BM_MapWindowDraw(benchmark::State& state) {
  World& w = World::Get();
  if (!w.Ready()) {
    state.SkipWithError(w.Why().c_str());
    return;
  }
  for (auto _ : state) {
    MW->Draw();
    benchmark::DoNotOptimize(Video->lpDDSBack->data[0]);
  }
  state.counters["fps"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MapWindowDraw)->Unit(benchmark::kMicrosecond);

// The parts of a frame that are not the map window's drawing, for the
// breakdown: the light computation the full draw starts with, and the other
// screen objects' Draw and Update.
void BM_CalculateLight(benchmark::State& state) {
  World& w = World::Get();
  if (!w.Ready()) {
    state.SkipWithError(w.Why().c_str());
    return;
  }
  for (auto _ : state) {
    Map->CalculateLight();
    benchmark::DoNotOptimize(Map->LNW.data());
  }
}
BENCHMARK(BM_CalculateLight)->Unit(benchmark::kMicrosecond);

void BM_OtherScreenObjects(benchmark::State& state) {
  World& w = World::Get();
  if (!w.Ready()) {
    state.SkipWithError(w.Why().c_str());
    return;
  }
  for (auto _ : state) {
    for (int32_t k = 1; k < TotalGUIObjects; ++k) GUIObject[k]->Draw();
    for (int32_t k = 1; k < TotalGUIObjects; ++k) GUIObject[k]->Update();
    benchmark::DoNotOptimize(Video->lpDDSBack->data[0]);
  }
}
BENCHMARK(BM_OtherScreenObjects)->Unit(benchmark::kMicrosecond);

// The first turn of a computer player on a level (test.map unless named),
// as the battle runs it inside one frame: its units plan, turn, walk and
// throw, and the fireballs fly out, in 100 ms slices. Each turn starts from
// a new game (not timed); the world is left with two humans on test.map again.
void ComputerTurn(benchmark::State& state, PlayerKind kind, const char* level = DefaultLevelFile) {
  World& w = World::Get();
  if (!w.Ready()) {
    state.SkipWithError(w.Why().c_str());
    return;
  }
  SetPlayerKinds(kind, kind);
  SetLevelFile(level);
  for (auto _ : state) {
    state.PauseTiming();
    GameStartNew();
    state.ResumeTiming();
    Battle->Process();
    benchmark::DoNotOptimize(Battle->ActivePlayer);
  }
  SetPlayerKinds(PlayerKind::Human, PlayerKind::Human);
  SetLevelFile(DefaultLevelFile);
  GameStartNew();
}
void BM_ComputerTurn(benchmark::State& state) { ComputerTurn(state, PlayerKind::Computer); }
BENCHMARK(BM_ComputerTurn)->Unit(benchmark::kMillisecond);

// The same first turn played by a hard computer: what its units think (the
// threat map, every option scored) and do; on "test.map" and on the largest
// shipped level, "catacombs.map" (125 x 125). The thinking alone is the
// whole turn less the normal computer's walking and flying.
void BM_HardComputerTurn(benchmark::State& state) { ComputerTurn(state, PlayerKind::ComputerHard); }
BENCHMARK(BM_HardComputerTurn)->Unit(benchmark::kMillisecond);
void BM_HardComputerTurnCatacombs(benchmark::State& state) {
  ComputerTurn(state, PlayerKind::ComputerHard, VORN_DATA_DIR "/catacombs.map");
}
BENCHMARK(BM_HardComputerTurnCatacombs)->Unit(benchmark::kMillisecond);
void BM_ComputerTurnCatacombs(benchmark::State& state) {
  ComputerTurn(state, PlayerKind::Computer, VORN_DATA_DIR "/catacombs.map");
}
BENCHMARK(BM_ComputerTurnCatacombs)->Unit(benchmark::kMillisecond);

// A plain copy of the whole 640 x 480 back buffer.
void BM_BackBufferCopy(benchmark::State& state) {
  std::vector<uint32_t> from(640 * 480, 0x00123456), to(640 * 480);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), from.size() * sizeof(uint32_t));
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.counters["fps"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BackBufferCopy)->Unit(benchmark::kMicrosecond);

}  // namespace
