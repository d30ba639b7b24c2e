// Memory over the long soak: the real game headless for 100 000 frames
// (VORN_SOAK_FRAMES) of seeded random play with fights, the invariants
// checked after every frame. Reports the heap in use and the resident set
// after the first tenth of the run, at its half and at its end; the memory
// must not grow.
// Starts a game of its own, so run it alone:
//   build/bench/vorn_bench --benchmark_filter=Soak
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/game.h"
#include "platform/platform.h"
#include "tests/support/soak.h"

namespace {

// Bytes handed out by malloc: small chunks plus those mapped on their own.
double HeapInUse() {
  const struct mallinfo2 m = mallinfo2();
  return double(m.uordblks) + double(m.hblkhd);
}

double ResidentBytes() {
  long pages = 0, resident = 0;
  if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return double(resident) * double(sysconf(_SC_PAGESIZE));
}

// A working directory linking the built data files; the logs land there.
std::filesystem::path MakeWorkDir() {
  namespace fs = std::filesystem;
  std::string tmpl = (fs::temp_directory_path() / "vorn-soak-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) return {};
  for (const char* f : {"vornmain.res", "demo.res", "test.map"})
    fs::create_symlink(fs::path(VORN_DATA_DIR) / f, fs::path(tmpl) / f);
  return tmpl;
}

// Plays the frames; empty when every invariant held, else what broke.
std::string Soak(int32_t frames, benchmark::State& state) {
  soak::Driver driver(1);
  for (int32_t f = 0; f < frames; f++) {
    driver.Step(GameTotalFrames());
    PassResult r = PassResult::Running;
    const int32_t target = GameTotalFrames() + 1;
    while (GameTotalFrames() < target && r == PassResult::Running) r = GameRunPass();
    if (r != PassResult::Running) return "the game ended at frame " + std::to_string(f);
    const std::string why = soak::Check();
    if (!why.empty()) return "frame " + std::to_string(f) + ": " + why;
    if (f + 1 == frames / 10) {
      state.counters["heap_first_tenth"] = HeapInUse();
      state.counters["rss_first_tenth"] = ResidentBytes();
    }
    if (f + 1 == frames / 2) {
      state.counters["heap_half"] = HeapInUse();
      state.counters["rss_half"] = ResidentBytes();
    }
  }
  state.counters["heap_end"] = HeapInUse();
  state.counters["rss_end"] = ResidentBytes();
  return "";
}

void BM_SoakMemory(benchmark::State& state) {
  const char* v = std::getenv("VORN_SOAK_FRAMES");
  const int32_t frames = v ? std::atoi(v) : 100000;
  if (Map) return state.SkipWithError("another benchmark's game is running; use --benchmark_filter=Soak");
  const std::filesystem::path old = std::filesystem::current_path(), dir = MakeWorkDir();
  if (dir.empty()) return state.SkipWithError("no temporary directory");
  std::filesystem::current_path(dir);
  platform::Config cfg;
  cfg.headless = true;
  platform::Configure(cfg);
  for (auto _ : state) {
    if (!GameStartUp()) return state.SkipWithError("the game did not start");
    const std::string why = Soak(frames, state);
    GameShutDown();
    if (!why.empty()) state.SkipWithError(why.c_str());
  }
  state.counters["frames"] = frames;
  std::filesystem::current_path(old);
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}
BENCHMARK(BM_SoakMemory)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
