// Random dungeons per size: the generator alone (layout, checks and the
// source text; layouts that fail their checks are made again inside), and
// the generator with the compile of its source to a map file, as the game
// does at start-up for --level dungeon:SEED:SIZE:SIDES. Four seeds in turn,
// two sides.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "tools/levelc/level.h"

namespace {

void BM_DungeonGenerate(benchmark::State& state) {
  const int32_t size = static_cast<int32_t>(state.range(0));
  uint32_t seed = 0;
  for (auto _ : state) benchmark::DoNotOptimize(DungeonSource(seed++ % 4, size, 2));
}

void BM_DungeonGenerateAndCompile(benchmark::State& state) {
  const int32_t size = static_cast<int32_t>(state.range(0));
  std::vector<TPictureInfo> pictures;
  std::string error;
  if (!ArchivePictures(std::string(VORN_DATA_DIR) + "/vornmain.res", &pictures, &error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  uint32_t seed = 0;
  std::vector<uint8_t> map;
  for (auto _ : state) {
    std::vector<TLevelError> errors;
    const std::string source = DungeonSource(seed++ % 4, size, 2);
    if (!CompileLevel(source, pictures, &map, &errors)) state.SkipWithError("a dungeon did not compile");
    benchmark::DoNotOptimize(map.data());
  }
}

}  // namespace

BENCHMARK(BM_DungeonGenerate)->Arg(30)->Arg(60)->Arg(120)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DungeonGenerateAndCompile)->Arg(30)->Arg(60)->Arg(120)->Arg(200)->Unit(benchmark::kMillisecond);
