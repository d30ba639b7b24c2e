// The baked static light: every lamp lights the corners of the tiles it can
// see, with the falloff the game uses for its moving lights.
#include "map/light.h"

#include <algorithm>
#include <cmath>

#include "tools/levelc/level_parts.h"

namespace {

bool BlocksLight(const TEdgeDef* e) {
  return e && (e->kind == TEdgeKind::Wall || e->kind == TEdgeKind::Door);
}

// The tiles lamp l may light along one axis: grid points nearer than its
// radius belong to tiles lo..hi (clipped to the map; empty when lo > hi).
void LampSpan(float at, int32_t radius, int32_t size, int32_t* lo, int32_t* hi) {
  const double a = std::floor(static_cast<double>(at) - radius) - 1,
               b = std::ceil(static_cast<double>(at) + radius);
  *lo = static_cast<int32_t>(std::clamp(a, 0.0, static_cast<double>(size)));
  *hi = static_cast<int32_t>(std::clamp(b, -1.0, static_cast<double>(size - 1)));
}

// Adds lamp l to the corners of the tiles within its radius that it reaches.
void AddLamp(const TLevelGrid& grid, const TLight& l, std::vector<int32_t> (&sum)[4]) {
  int32_t i0, i1, j0, j1;
  LampSpan(l.i, l.radius, grid.sizeI, &i0, &i1);
  LampSpan(l.j, l.radius, grid.sizeJ, &j0, &j1);
  for (int32_t i = i0; i <= i1; ++i)
    for (int32_t j = j0; j <= j1; ++j) {
      if (!grid.Visible(i, j)) continue;
      int32_t add[4];
      bool any = false;
      for (int32_t k = 0; k < 4; ++k) {
        add[k] = LampLight(l, static_cast<float>(i + CornerI[k]), static_cast<float>(j + CornerJ[k]));
        any |= add[k] > 0;
      }
      if (!any || !LightReaches(grid, l, i, j)) continue;
      for (int32_t k = 0; k < 4; ++k) sum[k][grid.Idx(i, j)] += add[k];
    }
}

}  // namespace

bool LightReaches(const TLevelGrid& grid, const TLight& l, int32_t ti, int32_t tj) {
  const float ci = ti + 0.5f, cj = tj + 0.5f;
  // Start just off the lamp toward the tile, so a lamp on a wall line lights its own side.
  const float i0 = l.i + (ci - l.i) * 0.002f, j0 = l.j + (cj - l.j) * 0.002f;
  const float di = ci - i0, dj = cj - j0;
  // The crossing parameters of one call; kept between calls to spare the heap.
  thread_local std::vector<float> ts;
  ts.assign({0.0f, 1.0f});
  for (int32_t k = static_cast<int32_t>(std::floor(std::min(i0, ci))) + 1; k <= std::floor(std::max(i0, ci));
       ++k)
    if (di != 0) ts.push_back((k - i0) / di);
  for (int32_t k = static_cast<int32_t>(std::floor(std::min(j0, cj))) + 1; k <= std::floor(std::max(j0, cj));
       ++k)
    if (dj != 0) ts.push_back((k - j0) / dj);
  std::sort(ts.begin(), ts.end());
  for (size_t k = 0; k + 1 < ts.size(); ++k) {
    const float ta = ts[k], tb = ts[k + 1];
    const float mi = i0 + di * (ta + tb) / 2, mj = j0 + dj * (ta + tb) / 2;
    if (!grid.Visible(static_cast<int32_t>(std::floor(mi)), static_cast<int32_t>(std::floor(mj))))
      return false;
    if (k + 2 < ts.size()) {
      // The boundary at tb between this segment and the next.
      const float ni = i0 + di * (tb + ts[k + 2]) / 2, nj = j0 + dj * (tb + ts[k + 2]) / 2;
      const int32_t ai = static_cast<int32_t>(std::floor(mi)), aj = static_cast<int32_t>(std::floor(mj));
      const int32_t bi = static_cast<int32_t>(std::floor(ni)), bj = static_cast<int32_t>(std::floor(nj));
      if (bi != ai && BlocksLight(grid.West(std::max(ai, bi), aj))) return false;
      if (bj != aj && BlocksLight(grid.North(bi, std::max(aj, bj)))) return false;
    }
  }
  return true;
}

int32_t LampLight(const TLight& l, float gi, float gj) {
  const float d = std::hypot(gi - l.i, gj - l.j);
  // Nothing is lit at the radius or beyond (the cut-off exceeds the falloff there).
  if (!(d < static_cast<float>(l.radius))) return 0;
  const double x = LightFalloff(l.bright, LightCutoff<double>(l.bright, l.radius), d);
  return x > 0 ? static_cast<int32_t>(std::trunc(x)) : 0;
}

TBakedLight BakeLight(const TLevelGrid& grid, const std::vector<TLight>& lights, int32_t ambient) {
  std::vector<int32_t> sum[4];
  for (auto& s : sum) s.assign(grid.floor.size(), 0);
  for (const TLight& l : lights) AddLamp(grid, l, sum);
  TBakedLight out;
  for (int32_t k = 0; k < 4; ++k) {
    out.corner[k].assign(grid.floor.size(), 0);
    for (int32_t i = 0; i < grid.sizeI; ++i)
      for (int32_t j = 0; j < grid.sizeJ; ++j)
        if (grid.Visible(i, j))
          out.corner[k][grid.Idx(i, j)] = std::clamp(ambient + sum[k][grid.Idx(i, j)], 0, 255);
  }
  return out;
}

void SpreadLightToVoid(const TLevelGrid& grid, TBakedLight* light) {
  for (int32_t k = 0; k < 4; ++k)
    for (int32_t i = 0; i < grid.sizeI; ++i)
      for (int32_t j = 0; j < grid.sizeJ; ++j) {
        if (grid.Visible(i, j)) continue;
        const int32_t gi = i + CornerI[k], gj = j + CornerJ[k];
        int32_t best = 0;
        for (int32_t m = 0; m < 4; ++m) {
          const int32_t ti = gi - CornerI[m], tj = gj - CornerJ[m];
          if (grid.Visible(ti, tj)) best = std::max(best, light->corner[m][grid.Idx(ti, tj)]);
        }
        light->corner[k][grid.Idx(i, j)] = best;
      }
}
