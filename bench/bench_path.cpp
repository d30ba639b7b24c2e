// Path search cost: one GeneratePath on the game's level and on open maps of
// growing size, for a near target, a far target and an unreachable one (the
// full 160 passes); one cost field over the whole map as the computer player
// asks for it. Run: build/bench/vorn_bench --benchmark_filter='Path|CostField'
#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "map/map.h"
#include "platform/platform.h"
#include "resource/resource.h"
#include "tests/map/path_reference.h"
#include "units/hm.h"
#include "video/video.h"

namespace {

bool FileExists(const std::string& f) {
  struct stat st;
  return stat(f.c_str(), &st) == 0;
}

void Headless() {
  static bool done = false;
  if (done) return;
  platform::Config cfg;
  cfg.headless = true;
  platform::Configure(cfg);
  done = true;
}

void OpenMap(TMap* m, int si, int sj) {
  m->SizeTiles(si, sj);
  for (TMapEntry& e : m->Map) e.Visible = 1;
}

// An open size x size map searched from (0, 0). Target kinds (range 1): 0 near
// (10, 10 tiles away), 1 far (70 diagonal steps), 2 unreachable (a void corner).
struct OpenMapCase {
  explicit OpenMapCase(const benchmark::State& state) : size(static_cast<int>(state.range(0))) {
    OpenMap(&map, size, size);
    const int kind = static_cast<int>(state.range(1));
    if (kind == 1) ti = tj = 70;
    if (kind == 2) {
      ti = tj = size - 1;
      map.Map[static_cast<size_t>(ti) * size + tj].Visible = 0;
    }
  }
  int size;
  TMap map{nullptr};
  int ti = 10, tj = 10;
};

void BM_PathOpenMap(benchmark::State& state) {
  OpenMapCase c(state);
  const int size = c.size;
  TPath path;
  for (auto _ : state) {
    benchmark::DoNotOptimize(c.map.GeneratePath(&path, 0, 0, c.ti, c.tj));
    benchmark::ClobberMemory();
  }
  state.counters["tiles"] = static_cast<double>(size) * size;
}
BENCHMARK(BM_PathOpenMap)
    ->ArgsProduct({{128, 256}, {0, 1, 2}})
    ->ArgNames({"size", "target"})
    ->Unit(benchmark::kMicrosecond);

void BM_PathOpenMapReference(benchmark::State& state) {
  OpenMapCase c(state);
  ReferenceSearch ref;
  for (auto _ : state) {
    benchmark::DoNotOptimize(ref.Run(c.map, 0, 0, c.ti, c.tj));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PathOpenMapReference)
    ->ArgsProduct({{128, 256}, {0, 1, 2}})
    ->ArgNames({"size", "target"})
    ->Unit(benchmark::kMicrosecond);

// The game's level, loaded once for all its cases.
struct TestLevel {
  std::unique_ptr<TVideo> video;
  std::unique_ptr<TResourceManager> rm;
  std::unique_ptr<TMap> map;
};

TestLevel* LoadTestLevel() {
  static TestLevel level;
  static bool tried = false;
  if (tried) return level.map ? &level : nullptr;
  tried = true;
  const std::string dir = VORN_DATA_DIR;
  const std::string mapFile = dir + "/test.map", resFile = dir + "/vornmain.res";
  if (!FileExists(mapFile) || !FileExists(resFile)) return nullptr;
  Headless();
  level.video = std::make_unique<TVideo>(640, 480, 32);
  Video = level.video.get();
  level.rm = std::make_unique<TResourceManager>(resFile.c_str(), level.video.get());
  level.map = std::make_unique<TMap>(level.video.get());
  level.map->LoadFromFile(mapFile.c_str(), level.rm.get());
  return &level;
}

// The built test level, or null after marking the benchmark skipped.
TestLevel* TestLevelOrSkip(benchmark::State& state) {
  TestLevel* level = LoadTestLevel();
  if (!level) {
    state.SkipWithError("test.map or vornmain.res not built");
    for (auto _ : state) {
    }
  }
  return level;
}

// From the first unit: 0 to the farthest tile it has a path to, 1 to a tile it
// cannot reach (the search runs until its wave dies out).
void BM_PathTestMap(benchmark::State& state) {
  TestLevel* level = TestLevelOrSkip(state);
  if (!level) return;
  TMap* map = level->map.get();
  THM* hm = map->GetHM(0);
  const int si = hm->PosI, sj = hm->PosJ;
  int ti = si, tj = sj, best = 0;
  TPath path;
  for (int i = 0; i < map->SizeI; i++) {
    for (int j = 0; j < map->SizeJ; j++) {
      const int c = map->IsPath(si, sj, i, j);
      if (state.range(0) == 0 && c > best && map->GeneratePath(&path, si, sj, i, j)) best = c, ti = i, tj = j;
      if (state.range(0) == 1 && c == 0 && !(i == si && j == sj)) ti = i, tj = j;
    }
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(map->GeneratePath(&path, si, sj, ti, tj));
    benchmark::ClobberMemory();
  }
  state.counters["tiles"] = static_cast<double>(map->SizeI) * map->SizeJ;
  state.counters["cost"] = best;
  state.counters["steps"] = path.len;
}
BENCHMARK(BM_PathTestMap)->Arg(0)->Arg(1)->ArgName("unreachable")->Unit(benchmark::kMicrosecond);

// One cost field from (0, 0) of an open size x size map, every tile reached.
void BM_CostFieldOpenMap(benchmark::State& state) {
  TMap map(nullptr);
  const int size = static_cast<int>(state.range(0));
  OpenMap(&map, size, size);
  TCostField field;
  for (auto _ : state) {
    benchmark::DoNotOptimize(map.CostField(&field, 0, 0, TFieldRule{}, NoPath - 1));
    benchmark::ClobberMemory();
  }
  state.counters["tiles"] = static_cast<double>(size) * size;
}
BENCHMARK(BM_CostFieldOpenMap)->Arg(64)->Arg(128)->ArgName("size")->Unit(benchmark::kMicrosecond);

void BM_CostFieldOpenMapReference(benchmark::State& state) {
  TMap map(nullptr);
  const int size = static_cast<int>(state.range(0));
  OpenMap(&map, size, size);
  ReferenceField ref;
  for (auto _ : state) {
    benchmark::DoNotOptimize(ref.Run(map, 0, 0, TFieldRule{}, NoPath - 1));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_CostFieldOpenMapReference)->Arg(64)->Arg(128)->ArgName("size")->Unit(benchmark::kMicrosecond);

// The computer's two fields from the first unit of the game's level:
// 0 within its action points by the walking rules, 1 the whole level with
// closed doors open and the other side's units enterable.
TFieldRule TestMapRule(const TMap& map, int kind) {
  TFieldRule rule;
  if (kind == 0) return rule;
  rule.closedDoorsOpen = true;
  for (int s = 0; s < MaxHM; s++)
    if (const THM* u = map.GetHM(s); u && u->Player != map.GetHM(0)->Player)
      rule.enterableTags |= 1u << (s + 1);
  return rule;
}

template <bool Reference>
void CostFieldTestMap(benchmark::State& state) {
  TestLevel* level = TestLevelOrSkip(state);
  if (!level) return;
  TMap* map = level->map.get();
  const THM* hm = map->GetHM(0);
  const int kind = static_cast<int>(state.range(0));
  const TFieldRule rule = TestMapRule(*map, kind);
  const int32_t limit = kind == 0 ? hm->MaxAP : NoPath - 1;
  TCostField field;
  ReferenceField ref;
  int32_t reached = 0;
  for (auto _ : state) {
    reached = Reference ? ref.Run(*map, hm->PosI, hm->PosJ, rule, limit)
                        : map->CostField(&field, hm->PosI, hm->PosJ, rule, limit);
    benchmark::DoNotOptimize(reached);
    benchmark::ClobberMemory();
  }
  state.counters["reached"] = reached;
}
void BM_CostFieldTestMap(benchmark::State& state) { CostFieldTestMap<false>(state); }
void BM_CostFieldTestMapReference(benchmark::State& state) { CostFieldTestMap<true>(state); }
BENCHMARK(BM_CostFieldTestMap)->Arg(0)->Arg(1)->ArgName("doors")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CostFieldTestMapReference)->Arg(0)->Arg(1)->ArgName("doors")->Unit(benchmark::kMicrosecond);

}  // namespace
