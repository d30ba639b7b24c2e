// Corner lighting: static light from the map file plus point lights (three
// flickering lights of the level, one per unit, one per projectile), capped at 255.
#include "map/light.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "map/map.h"
#include "units/bullet.h"
#include "units/hm.h"

namespace {

constexpr int32_t MaxLight = 255;
constexpr int MaxRadius = 1000;  // tiles; keeps the visited square's bounds in range
constexpr int UnitBright = 140, UnitRadius = 5;
constexpr int BulletBright = 90, BulletRadius = 4;
// The tiles a grid point (i, j) is a corner of: (i, j), (i - 1, j), (i, j - 1), (i - 1, j - 1).
constexpr uint8_t LitNW = 1, LitNE = 2, LitSW = 4, LitSE = 8;

struct FlickerLight {
  float i, j;  // base position, tiles
  int bright;  // base brightness
  int radius;
  int minI, minJ, maxI, maxJ;  // tiles it may light
};

// The three flickering lights of the level "test.map".
constexpr FlickerLight Flicker[3] = {
    {36.4f, 21.0f, 90, 6, 25, 21, 38, 27},
    {32.4f, 21.0f, 90, 6, 25, 21, 38, 27},
    {28.4f, 1.0f, 110, 6, 20, 1, 38, 10},
};

}  // namespace

void TMap::AddLightSource(float i, float j, int Bright, int Radius) {
  AddLightSourceRect(i, j, Bright, Radius, 0, 0, SizeI - 1, SizeJ - 1);
}

void TMap::AddLightSourceRect(float i, float j, int Bright, int Radius, int MinI, int MinJ, int MaxI,
                              int MaxJ) {
  AddLight({i, j, Bright, Radius, MinI, MinJ, MaxI, MaxJ, SizeI, SizeJ}, nullptr);
}

// The light of `in`, added and noted; with `record`, its contributions are
// kept there too (or the record is marked invalid when they do not fit).
void TMap::AddLight(const LightKey& in, LightReplay* record) {
  if (record) record->key = in, record->valid = true, record->noted = false, record->count = 0;
  // Only tiles of the map can be lit; a rectangle reaching outside is clipped to it.
  const int MinI = std::max(in.minI, 0), MinJ = std::max(in.minJ, 0);
  const int MaxI = std::min(in.maxI, SizeI - 1), MaxJ = std::min(in.maxJ, SizeJ - 1);
  if (MinI > MaxI || MinJ > MaxJ) return;
  const int Bright = in.bright, Radius = std::clamp(in.radius, 0, MaxRadius);
  const float i = in.i, j = in.j;
  if (!std::isfinite(i) || !std::isfinite(j) || std::fabs(i) > 1e6f || std::fabs(j) > 1e6f) return;

  const float at = LightCutoff<float>(Bright, Radius);
  // A point adds at least 1 only within this distance; farther points are
  // skipped before their exponential (the light's whole cost).
  if (!(Bright > at + 1.0f)) return;
  const double reach = std::log(Bright / (at + 1.0)) / 0.4 + 1e-6;
  const double reach2 = reach * reach;
  const int i0 = std::max(MinI, static_cast<int>(i - Radius) - 1);
  const int i1end = std::min(MaxI + 1, static_cast<int>(i + Radius) + 1);
  const int j0 = std::max(MinJ, static_cast<int>(j - Radius) - 1);
  const int j1end = std::min(MaxJ + 1, static_cast<int>(j + Radius) + 1);
  // A grid point lights the tiles on its lower-right and the three others it is a corner of.
  const LitRect lit{std::max(MinI, i0 - 1), std::max(MinJ, j0 - 1), std::min(MaxI, i1end),
                    std::min(MaxJ, j1end)};
  NoteLit(lit.i0, lit.j0, lit.i1, lit.j1);
  if (record) record->noted = lit.i0 <= lit.i1 && lit.j0 <= lit.j1, record->rect = lit;
  for (int i1 = i0; i1 <= i1end; i1++) {
    for (int j1 = j0; j1 <= j1end; j1++) {
      const double di = i1 - static_cast<double>(i), dj = j1 - static_cast<double>(j);
      const double d2 = di * di + dj * dj;
      if (d2 >= reach2) continue;
      const double d = std::sqrt(d2);
      int x = static_cast<int>(LightFalloff(Bright, at, d));
      if (x <= 0) continue;
      // The tiles (i1 - 1 or i1, j1 - 1 or j1) that the rectangle holds.
      const bool rowI = i1 <= MaxI, rowBefore = i1 > MinI, colJ = j1 <= MaxJ, colBefore = j1 > MinJ;
      const LitPoint p{
          i1 * SizeJ + j1, x,
          static_cast<uint8_t>((rowI && colJ ? LitNW : 0) | (rowBefore && colJ ? LitNE : 0) |
                               (rowI && colBefore ? LitSW : 0) | (rowBefore && colBefore ? LitSE : 0))};
      AddLitPoint(p);
      if (!record) continue;
      if (record->count == MaxReplayPoints) record->valid = false;
      if (record->valid) record->points[record->count++] = p;
    }
  }
}

void TMap::AddLitPoint(const LitPoint& p) {
  if (p.corners & LitNW) LNW[p.k] += p.x;
  if (p.corners & LitNE) LNE[p.k - SizeJ] += p.x;
  if (p.corners & LitSW) LSW[p.k - 1] += p.x;
  if (p.corners & LitSE) LSE[p.k - SizeJ - 1] += p.x;
}

// A unit standing still has the same light as in the frame before: its
// contributions are added again from the record instead of being computed.
void TMap::AddUnitLight(int slot, float i, float j) {
  const LightKey in{i, j, UnitBright, UnitRadius, 0, 0, SizeI - 1, SizeJ - 1, SizeI, SizeJ};
  LightReplay& r = unitLight_[slot];
  if (!r.valid || !(r.key == in)) {
    AddLight(in, &r);
    return;
  }
  if (r.noted) NoteLit(r.rect.i0, r.rect.j0, r.rect.i1, r.rect.j1);
  for (int32_t n = 0; n < r.count; n++) AddLitPoint(r.points[n]);
}

void TMap::AddFlickeringLights() {
  for (const FlickerLight& l : Flicker) {
    // Three draws in this order: brightness, j, i.
    const int r1 = std::rand(), r2 = std::rand(), r3 = std::rand();
    const float i = l.i + 0.002f * static_cast<float>(r3 % 100);
    const float j = l.j + 0.002f * static_cast<float>(r2 % 100);
    AddLightSourceRect(i, j, l.bright + r1 % 20, l.radius, l.minI, l.minJ, l.maxI, l.maxJ);
  }
}

void TMap::NoteLit(int32_t i0, int32_t j0, int32_t i1, int32_t j1) {
  if (i0 > i1 || j0 > j1) return;
  if (litCount_ == MaxLitRects) {
    litOverflow_ = true;
    return;
  }
  litRects_[litCount_++] = {i0, j0, i1, j1};
}

namespace {

// Calls f(i0, i1, j0, j1) for disjoint rectangles that together cover the
// union of r[0..n), so tiles where noted rectangles overlap are visited
// once: the rows are cut into bands in which no rectangle starts or ends,
// and in each band the rectangles' spans along j are merged.
template <int N, class Rect, class F>
void ForEachDisjoint(const Rect* r, int n, F&& f) {
  int32_t cuts[2 * N];
  int m = 0;
  for (int k = 0; k < n; k++) cuts[m++] = r[k].i0, cuts[m++] = r[k].i1 + 1;
  std::sort(cuts, cuts + m);
  m = static_cast<int>(std::unique(cuts, cuts + m) - cuts);
  struct Span {
    int32_t j0, j1;
  };
  Span s[N];
  for (int b = 0; b + 1 < m; b++) {
    const int32_t lo = cuts[b], hi = cuts[b + 1] - 1;
    int c = 0;
    for (int k = 0; k < n; k++)
      if (r[k].i0 <= lo && r[k].i1 >= lo) s[c++] = {r[k].j0, r[k].j1};
    std::sort(s, s + c, [](const Span& x, const Span& y) { return x.j0 < y.j0; });
    for (int k = 0; k < c;) {
      const int32_t j0 = s[k].j0;
      int32_t j1 = s[k].j1;
      for (k++; k < c && s[k].j0 <= j1 + 1; k++) j1 = std::max(j1, s[k].j1);
      f(lo, hi, j0, j1);
    }
  }
}

// Separate loops over plain pointers, so that the compiler vectorises them.
void CopyCapped(int32_t* d, const int32_t* s, size_t n) {
  for (size_t k = 0; k < n; k++) d[k] = std::min(s[k], MaxLight);
}
void Cap(int32_t* d, size_t n) {
  for (size_t k = 0; k < n; k++) d[k] = std::min(d[k], MaxLight);
}

// Calls f(first tile, count) for the runs of consecutive tiles of the
// rectangle: one run when it spans whole rows, one per row otherwise.
template <class F>
void ForEachRun(int32_t sizeJ, int32_t i0, int32_t i1, int32_t j0, int32_t j1, F&& f) {
  const size_t width = static_cast<size_t>(j1 - j0 + 1);
  if (j0 == 0 && j1 == sizeJ - 1) {
    f(static_cast<size_t>(i0) * sizeJ, width * static_cast<size_t>(i1 - i0 + 1));
    return;
  }
  for (int32_t i = i0; i <= i1; i++) f(static_cast<size_t>(i) * sizeJ + j0, width);
}

}  // namespace

void TMap::RestoreStaticLight(int32_t i0, int32_t i1, int32_t j0, int32_t j1) {
  ForEachRun(SizeJ, i0, i1, j0, j1, [this](size_t k, size_t n) {
    CopyCapped(LNW.data() + k, SrcLNW.data() + k, n);
    CopyCapped(LNE.data() + k, SrcLNE.data() + k, n);
    CopyCapped(LSW.data() + k, SrcLSW.data() + k, n);
    CopyCapped(LSE.data() + k, SrcLSE.data() + k, n);
  });
}

void TMap::CapLight(int32_t i0, int32_t i1, int32_t j0, int32_t j1) {
  ForEachRun(SizeJ, i0, i1, j0, j1, [this](size_t k, size_t n) {
    for (auto* a : {&LNW, &LNE, &LSW, &LSE}) Cap(a->data() + k, n);
  });
}

void TMap::ResetLight() {
  lightBaseValid_ = false;
  for (LightReplay& r : unitLight_) r.valid = false;
}

void TMap::CalculateLight() {
  if (SizeI <= 0 || SizeJ <= 0) return;
  // Outside the noted tiles the current light already equals the capped
  // static light; a light the cap clipped is restored from the static one.
  const size_t tiles = static_cast<size_t>(SizeI) * SizeJ;
  const bool sized = LNW.size() == tiles && LNE.size() == tiles && LSW.size() == tiles && LSE.size() == tiles;
  if (!lightBaseValid_ || litOverflow_ || !sized) {
    LNW = SrcLNW;
    LNE = SrcLNE;
    LSW = SrcLSW;
    LSE = SrcLSE;
    CapLight(0, SizeI - 1, 0, SizeJ - 1);
    lightBaseValid_ = true;
  } else {
    ForEachDisjoint<MaxLitRects>(
        litRects_, litCount_,
        [this](int32_t i0, int32_t i1, int32_t j0, int32_t j1) { RestoreStaticLight(i0, i1, j0, j1); });
  }
  litCount_ = 0;
  litOverflow_ = false;

  AddFlickeringLights();
  for (int slot = 0; slot < MaxHM; slot++) {
    const THM* hm = HM[slot];
    if (!hm) continue;
    // A unit's shift has the opposite sign to its displacement from the tile's centre.
    AddUnitLight(slot, hm->PosI - hm->ShftI / 120.0f + 0.5f, hm->PosJ - hm->ShftJ / 120.0f + 0.5f);
  }
  for (int k = 0; k < Bullets && k < MaxBullets; k++) {
    const TBullet* b = Bullet[k];
    if (!b) continue;
    AddLightSource(b->PosI + b->ShftI / 120.0f + 0.5f, b->PosJ + b->ShftJ / 120.0f + 0.5f, BulletBright,
                   BulletRadius);
  }
  if (litOverflow_) {
    CapLight(0, SizeI - 1, 0, SizeJ - 1);
  } else {
    ForEachDisjoint<MaxLitRects>(
        litRects_, litCount_,
        [this](int32_t i0, int32_t i1, int32_t j0, int32_t j1) { CapLight(i0, i1, j0, j1); });
  }
}
