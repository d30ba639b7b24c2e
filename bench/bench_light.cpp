// The per-frame light computation on open levels of growing size, with the
// lights of a usual frame (the three flickering lights, five units, one
// projectile): restoring only what the previous frame lit, beside the full
// copy and cap of the whole map in the same run.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "map/map.h"
#include "units/bullet.h"
#include "units/hm.h"
#include "video/video.h"

namespace {

struct LitLevel {
  explicit LitLevel(int si, int sj) {
    Video = &video;
    map.SizeI = si;
    map.SizeJ = sj;
    const size_t S = static_cast<size_t>(si) * sj;
    TMapEntry floor{};
    floor.Visible = 1;
    map.Map.assign(S, floor);
    for (auto* a : {&map.SrcLNW, &map.SrcLNE, &map.SrcLSW, &map.SrcLSE, &map.LNW, &map.LNE, &map.LSW,
                    &map.LSE, &map.HMMask, &map.buf1, &map.buf2, &map.buf3, &map.buf4})
      a->assign(S, 40);
    for (int k = 0; k < 5; k++) map.HM[k] = new THM(&map, "U", "F", 5 + 3 * k, 6 + k, 1, k + 1);
    map.AddBullet(nullptr, "Test", 12, 12);
  }
  ~LitLevel() { Video = nullptr; }
  TVideo video{640, 480, 32};
  TMap map{&video};
};

void BM_Light(benchmark::State& state) {
  const bool full = state.range(2) != 0;
  LitLevel level(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  std::srand(1);
  level.map.CalculateLight();
  int frame = 0;
  for (auto _ : state) {
    // The units walk a little every frame, as in play.
    THM* hm = level.map.HM[frame % 5];
    hm->ShftI = (hm->ShftI + 7) % 120;
    if (full) level.map.ResetLight();
    level.map.CalculateLight();
    benchmark::DoNotOptimize(level.map.LNW.data());
    frame++;
  }
  state.counters["tiles"] = static_cast<double>(state.range(0)) * static_cast<double>(state.range(1));
}
// Arguments: tiles along i, along j, 1 for the full computation.
BENCHMARK(BM_Light)
    ->ArgNames({"si", "sj", "full"})
    ->Args({42, 30, 0})
    ->Args({1000, 30, 0})
    ->Args({500, 500, 0})
    ->Args({1000, 1000, 0})
    ->Args({42, 30, 1})
    ->Args({1000, 30, 1})
    ->Args({500, 500, 1})
    ->Args({1000, 1000, 1})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
