// Corner lighting: static light from the map file plus point lights (the
// level's flickering lights, one per unit, one per projectile), capped at 255.
#include "map/light.h"

#include <algorithm>
#include <cmath>

#include "map/map.h"
#include "units/bullet.h"
#include "units/hm.h"

namespace {

constexpr int32_t MaxLight = 255;
constexpr int MaxRadius = 1000;  // tiles; keeps the visited square's bounds in range
constexpr int UnitBright = 140, UnitRadius = 5;
constexpr int BulletBright = 90, BulletRadius = 4;

}  // namespace

void TMap::AddLightSource(float i, float j, int Bright, int Radius) {
  AddLightSourceRect(i, j, Bright, Radius, 0, 0, SizeI - 1, SizeJ - 1);
}

void TMap::AddLightSourceRect(float i, float j, int Bright, int Radius, int MinI, int MinJ, int MaxI,
                              int MaxJ) {
  AddLight({i, j, Bright, Radius, MinI, MinJ, MaxI, MaxJ, SizeI, SizeJ}, nullptr);
}

namespace {

// What a light may light: its rectangle clipped to the map, its cut-off and
// reach, and the grid points it visits.
struct LightPlan {
  int minI, minJ, maxI, maxJ;
  float at;
  double reach2;
  int i0, i1end, j0, j1end;
};

// False when the light lights nothing.
bool PlanLight(const TMap::LightKey& in, LightPlan* p) {
  // Only tiles of the map can be lit; a rectangle reaching outside is clipped to it.
  p->minI = std::max(in.minI, 0), p->minJ = std::max(in.minJ, 0);
  p->maxI = std::min(in.maxI, in.sizeI - 1), p->maxJ = std::min(in.maxJ, in.sizeJ - 1);
  if (p->minI > p->maxI || p->minJ > p->maxJ) return false;
  const int bright = in.bright, radius = std::clamp(in.radius, 0, MaxRadius);
  const float i = in.i, j = in.j;
  if (!std::isfinite(i) || !std::isfinite(j) || std::fabs(i) > 1e6f || std::fabs(j) > 1e6f) return false;
  p->at = LightCutoff<float>(bright, radius);
  // A point adds at least 1 only within this distance; farther points are
  // skipped before their exponential (the light's whole cost).
  if (!(bright > p->at + 1.0f)) return false;
  const double reach = std::log(bright / (p->at + 1.0)) / 0.4 + 1e-6;
  p->reach2 = reach * reach;
  p->i0 = std::max(p->minI, static_cast<int>(i - radius) - 1);
  p->i1end = std::min(p->maxI + 1, static_cast<int>(i + radius) + 1);
  p->j0 = std::max(p->minJ, static_cast<int>(j - radius) - 1);
  p->j1end = std::min(p->maxJ + 1, static_cast<int>(j + radius) + 1);
  return true;
}

// The light grid point (i1, j1) gets, 0 for none.
int32_t PointLight(const TMap::LightKey& in, const LightPlan& p, int i1, int j1) {
  const double di = i1 - static_cast<double>(in.i), dj = j1 - static_cast<double>(in.j);
  const double d2 = di * di + dj * dj;
  if (d2 >= p.reach2) return 0;
  const int x = static_cast<int>(LightFalloff(in.bright, p.at, std::sqrt(d2)));
  return x > 0 ? x : 0;
}

void AddRun(int32_t* d, const int32_t* x, int n) {
  for (int k = 0; k < n; k++) d[k] += x[k];
}

constexpr int RowChunk = 64;  // grid points of a row worked out at once

}  // namespace

// The light of `in`, added and noted; with `record`, its contributions are
// kept there too (or the record is marked invalid when they do not fit).
void TMap::AddLight(const LightKey& in, LightReplay* record) {
  if (record) record->key = in, record->valid = true, record->noted = false, record->rows = 0;
  LightPlan p;
  if (!PlanLight(in, &p)) return;
  // A grid point lights the tiles on its lower-right and the three others it is a corner of.
  const LitRect lit{std::max(p.minI, p.i0 - 1), std::max(p.minJ, p.j0 - 1), std::min(p.maxI, p.i1end),
                    std::min(p.maxJ, p.j1end)};
  NoteLit(lit.i0, lit.j0, lit.i1, lit.j1);
  const LitRect clip{p.minI, p.minJ, p.maxI, p.maxJ};
  if (record) record->noted = lit.i0 <= lit.i1 && lit.j0 <= lit.j1, record->rect = lit, record->clip = clip;
  int32_t xs[RowChunk];
  for (int i1 = p.i0; i1 <= p.i1end; i1++) {
    for (int jc = p.j0; jc <= p.j1end; jc += RowChunk) {
      const int n = std::min(RowChunk, p.j1end - jc + 1);
      int first = n, last = -1;
      for (int k = 0; k < n; k++) {
        xs[k] = PointLight(in, p, i1, jc + k);
        if (xs[k] > 0) first = std::min(first, k), last = k;
      }
      if (last < 0) continue;
      const LitRow row{i1, jc + first, last - first + 1};
      AddLitRow(clip, row, xs + first);
      if (record) Record(record, row, xs + first);
    }
  }
}

void TMap::Record(LightReplay* r, const LitRow& row, const int32_t* x) {
  if (r->rows == MaxReplayRows || row.n > MaxReplayCols) r->valid = false;
  if (!r->valid) return;
  r->row[r->rows] = row;
  std::copy(x, x + row.n, r->x[r->rows]);
  r->rows++;
}

// Grid point (i1, j) is a corner of the tiles (i1, j) (its north-west one),
// (i1 - 1, j), (i1, j - 1) and (i1 - 1, j - 1); only those inside `clip` are lit.
void TMap::AddLitRow(const LitRect& clip, const LitRow& row, const int32_t* x) {
  const int nNorth = std::min(row.j + row.n - 1, clip.j1) - row.j + 1;  // tiles (., j) with j <= MaxJ
  const int jSouth = std::max(row.j, clip.j0 + 1);                      // tiles (., j - 1) with j > MinJ
  const int nSouth = row.j + row.n - jSouth;
  const size_t here = static_cast<size_t>(row.i) * SizeJ, before = here - SizeJ;
  if (row.i <= clip.i1) {
    AddRun(LNW.data() + here + row.j, x, nNorth);
    AddRun(LSW.data() + here + jSouth - 1, x + (jSouth - row.j), nSouth);
  }
  if (row.i > clip.i0) {
    AddRun(LNE.data() + before + row.j, x, nNorth);
    AddRun(LSE.data() + before + jSouth - 1, x + (jSouth - row.j), nSouth);
  }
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
  for (int32_t n = 0; n < r.rows; n++) AddLitRow(r.clip, r.row[n], r.x[n]);
}

void TMap::AddFlickeringLights(const TFlickerDraw& flicker) {
  const int lights = std::min(static_cast<int>(Level.lights.size()), MaxFlickerLights);
  for (int k = 0; k < lights; k++) {
    const TFlickerLight& l = Level.lights[static_cast<size_t>(k)];
    const int32_t r1 = flicker[k][0], r2 = flicker[k][1], r3 = flicker[k][2];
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

void TMap::CalculateLight(const TFlickerDraw& flicker) {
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

  AddFlickeringLights(flicker);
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
