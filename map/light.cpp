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
  // Only tiles of the map can be lit; a rectangle reaching outside is clipped to it.
  MinI = std::max(MinI, 0);
  MinJ = std::max(MinJ, 0);
  MaxI = std::min(MaxI, SizeI - 1);
  MaxJ = std::min(MaxJ, SizeJ - 1);
  if (MinI > MaxI || MinJ > MaxJ) return;
  Radius = std::clamp(Radius, 0, MaxRadius);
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
  NoteLit(std::max(MinI, i0 - 1), std::max(MinJ, j0 - 1), std::min(MaxI, i1end), std::min(MaxJ, j1end));
  for (int i1 = i0; i1 <= i1end; i1++) {
    for (int j1 = j0; j1 <= j1end; j1++) {
      const double di = i1 - static_cast<double>(i), dj = j1 - static_cast<double>(j);
      const double d2 = di * di + dj * dj;
      if (d2 >= reach2) continue;
      const double d = std::sqrt(d2);
      int x = static_cast<int>(LightFalloff(Bright, at, d));
      if (x <= 0) continue;
      if (i1 <= MaxI && j1 <= MaxJ) LNW[i1 * SizeJ + j1] += x;
      if (i1 > MinI && j1 <= MaxJ) LNE[(i1 - 1) * SizeJ + j1] += x;
      if (i1 <= MaxI && j1 > MinJ) LSW[i1 * SizeJ + j1 - 1] += x;
      if (i1 > MinI && j1 > MinJ) LSE[(i1 - 1) * SizeJ + j1 - 1] += x;
    }
  }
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

void TMap::RestoreStaticLight(const LitRect& r) {
  for (int32_t i = r.i0; i <= r.i1; i++) {
    const size_t row = static_cast<size_t>(i) * SizeJ;
    for (int32_t j = r.j0; j <= r.j1; j++) {
      const size_t k = row + j;
      LNW[k] = std::min(SrcLNW[k], MaxLight);
      LNE[k] = std::min(SrcLNE[k], MaxLight);
      LSW[k] = std::min(SrcLSW[k], MaxLight);
      LSE[k] = std::min(SrcLSE[k], MaxLight);
    }
  }
}

void TMap::CapLight(const LitRect& r) {
  for (auto* a : {&LNW, &LNE, &LSW, &LSE}) {
    for (int32_t i = r.i0; i <= r.i1; i++) {
      int32_t* row = a->data() + static_cast<size_t>(i) * SizeJ;
      for (int32_t j = r.j0; j <= r.j1; j++) row[j] = std::min(row[j], MaxLight);
    }
  }
}

void TMap::CalculateLight() {
  if (SizeI <= 0 || SizeJ <= 0) return;
  // Outside the noted tiles the current light already equals the capped
  // static light; a light the cap clipped is restored from the static one.
  const LitRect whole{0, 0, SizeI - 1, SizeJ - 1};
  const size_t tiles = static_cast<size_t>(SizeI) * SizeJ;
  const bool sized = LNW.size() == tiles && LNE.size() == tiles && LSW.size() == tiles && LSE.size() == tiles;
  if (!lightBaseValid_ || litOverflow_ || !sized) {
    LNW = SrcLNW;
    LNE = SrcLNE;
    LSW = SrcLSW;
    LSE = SrcLSE;
    CapLight(whole);
    lightBaseValid_ = true;
  } else {
    for (int n = 0; n < litCount_; n++) RestoreStaticLight(litRects_[n]);
  }
  litCount_ = 0;
  litOverflow_ = false;

  AddFlickeringLights();
  for (THM* hm : HM) {
    if (!hm) continue;
    // A unit's shift has the opposite sign to its displacement from the tile's centre.
    AddLightSource(hm->PosI - hm->ShftI / 120.0f + 0.5f, hm->PosJ - hm->ShftJ / 120.0f + 0.5f, UnitBright,
                   UnitRadius);
  }
  for (int k = 0; k < Bullets && k < MaxBullets; k++) {
    const TBullet* b = Bullet[k];
    if (!b) continue;
    AddLightSource(b->PosI + b->ShftI / 120.0f + 0.5f, b->PosJ + b->ShftJ / 120.0f + 0.5f, BulletBright,
                   BulletRadius);
  }
  if (litOverflow_) {
    CapLight(whole);
  } else {
    for (int n = 0; n < litCount_; n++) CapLight(litRects_[n]);
  }
}
