// The level compiler on generated levels: the baked light, where each lamp
// visits only the tiles within its radius, beside the plain pass that asks
// every lamp at every corner; and whole compiles of large levels.
#include <benchmark/benchmark.h>

#include "tests/tools/level_light_reference.h"

namespace {

struct Level {
  TLegend legend;
  TLevelGrid grid;
  std::vector<TPictureInfo> pictures;
  std::string source;
};

// A generated level read up to its light (range 0: side, range 1: lamps).
Level Prepare(const benchmark::State& state) {
  Level level;
  const int32_t side = static_cast<int32_t>(state.range(0)), lamps = static_cast<int32_t>(state.range(1));
  level.source = GenerateLevelSource(side, side, lamps, 1);
  std::string error;
  ArchivePictures(std::string(VORN_DATA_DIR) + "/vornmain.res", &level.pictures, &error);
  std::vector<TLevelError> errors;
  TDiagnostics diag(&errors);
  ParseLegend(level.source, &level.legend, &diag);
  ReadGrid(&level.legend, &level.grid, &diag);
  SettleObjectFloors(&level.grid);
  return level;
}

void BM_BakeLight(benchmark::State& state) {
  const Level level = Prepare(state);
  for (auto _ : state)
    benchmark::DoNotOptimize(BakeLight(level.grid, level.legend.lights, level.legend.ambient));
}

void BM_BakeLightPlain(benchmark::State& state) {
  const Level level = Prepare(state);
  for (auto _ : state)
    benchmark::DoNotOptimize(PlainLight(level.grid, level.legend.lights, level.legend.ambient));
}

void BM_CompileLevel(benchmark::State& state) {
  const Level level = Prepare(state);
  std::vector<uint8_t> map;
  for (auto _ : state) {
    std::vector<TLevelError> errors;
    benchmark::DoNotOptimize(CompileLevel(level.source, level.pictures, &map, &errors));
  }
}

}  // namespace

BENCHMARK(BM_BakeLight)->Args({100, 100})->Args({200, 400})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BakeLightPlain)->Args({100, 100})->Args({200, 400})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompileLevel)->Args({500, 2500})->Args({1000, 10000})->Unit(benchmark::kMillisecond);
