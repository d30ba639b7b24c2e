// Whole frames of the game rendered headless on "test.map": the screen
// objects, the battle, the input dispatch, the map window with its full
// redraw and the frame-rate number, the updates and the cursor, everything a
// frame does except presenting it. Beside it, in the same run, the map
// window's redraw alone and a plain copy of the 640 x 480 back buffer, the
// floor under any frame's cost.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/globals.h"
#include "app/input_dispatch.h"
#include "battle/battle.h"
#include "gui/statuswindow.h"
#include "gui/widgets.h"
#include "input/mouse.h"
#include "map/map.h"
#include "platform/platform.h"
#include "resource/resource.h"
#include "units/hm.h"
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

// The objects of the start-up, built once for every benchmark of the run.
class World {
 public:
  static World& Get() {
    static World world;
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
  World() {
    const std::string res = DataFile("vornmain.res"), map = DataFile("test.map");
    if (!Exists(res) || !Exists(map)) {
      why = "the game data (vornmain.res, test.map) has not been built in " + std::string(VORN_DATA_DIR);
      return;
    }
    platform::Config config;
    config.headless = true;
    platform::Configure(config);
    Video = new TVideo(640, 480, 32);
    if (!Video->Init("Vorn demo")) {
      why = "the headless output did not open";
      return;
    }
    Mouse = new TMouse(Video->GetHWND(), Video);
    RM = new TResourceManager(res.c_str());
    Map = new TMap(Video);
    MW = new TMapWindow(Video, 10, 10, 480, 320, RM->GetSurface(RM->GetIndexByName("Path length indicators")));
    SW = new TStatusWindow(490, 10, 140, 460, RM, "StatusPanel");
    CreateWidgets();
    Mouse->SetAlphaCursor(RM, "Cursor", "Cursor Mask", 1, 0);
    Mouse->ShowCursor(1);
    Map->LoadFromFile(map.c_str(), RM);
    MW->SetMap(Map);
    SW->SetHM(Map->GetHM(0));
    MW->SetSW(SW);
    CreateBattle();
    FillGUIList();
    ready = true;
  }

  void CreateWidgets() {
    LeftPanel = new TStaticImage(0, 0, 10, 480, RM, "LeftPanel");
    RightPanel = new TStaticImage(630, 0, 10, 480, RM, "LeftPanel");
    UpPanel = new TStaticImage(10, 0, 620, 10, RM, "UpPanel");
    DownPanel = new TStaticImage(10, 470, 620, 10, RM, "UpPanel");
    LogoPanel = new TStaticImage(100, 330, 300, 140, RM, "LogoPanel");
    LeftWeapon = new TAnimatedImage(10, 330, 90, 140, RM, 15);
    RightWeapon = new TAnimatedImage(400, 330, 90, 140, RM, 15);
    char name[32];
    for (int32_t f = 0; f < 15; ++f) {
      std::snprintf(name, sizeof name, "Sword1_%02d", f);
      LeftWeapon->AddFrame(name);
      std::snprintf(name, sizeof name, "Shield1_%02d", f);
      RightWeapon->AddFrame(name);
    }
    RightWeapon->PingPong = 1;
    LeftWeapon->SetSpeed(100);
    RightWeapon->SetSpeed(100);
    DoneButton = new TButton(310, 400, 55, 45, RM, "Button EndTurn normal", "Button EndTurn pressed");
  }

  void CreateBattle() {
    Battle = new TBattle;
    auto* human1 = new THumanPlayer(Map, "Human 1");
    auto* human2 = new THumanPlayer(Map, "Human 2");
    for (int32_t s = 0; s < 3; ++s) human1->Army[s] = s;
    human1->InArmy = 3;
    human2->Army[0] = 3;
    human2->Army[1] = 4;
    human2->InArmy = 2;
    Battle->Player[0] = human1;
    Battle->Player[1] = human2;
    Battle->Players = 2;
  }

  void FillGUIList() {
    TGUIObject* list[] = {MW, SW, LeftPanel, RightPanel, UpPanel, DownPanel, LogoPanel, LeftWeapon, RightWeapon,
                          DoneButton};
    TotalGUIObjects = 0;
    for (TGUIObject* o : list) GUIObject[TotalGUIObjects++] = o;
  }

  bool ready = false;
  std::string why;
};

void BM_Frame(benchmark::State& state) {
  World& w = World::Get();
  if (!w.Ready()) {
    state.SkipWithError(w.Why().c_str());
    return;
  }
  for (auto _ : state) {
    w.Frame(2000);
    benchmark::DoNotOptimize(Video->lpDDSBack->data[0]);
  }
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["us_per_frame"] = benchmark::Counter(static_cast<double>(state.iterations()) * 1e-6,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Frame)->Unit(benchmark::kMicrosecond);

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
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MapWindowDraw)->Unit(benchmark::kMicrosecond);

// A plain copy of the whole 640 x 480 back buffer.
void BM_BackBufferCopy(benchmark::State& state) {
  std::vector<uint32_t> from(640 * 480, 0x00123456), to(640 * 480);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), from.size() * sizeof(uint32_t));
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BackBufferCopy)->Unit(benchmark::kMicrosecond);

}  // namespace
