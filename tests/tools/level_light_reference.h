// The level compiler's light as it was first written: every corner of every
// visible tile asks every lamp. The reference the test compares the baked
// light with and the benchmark times it against.
#pragma once

#include <algorithm>
#include <cmath>

#include "tools/levelc/level_parts.h"

// The plain pass: every corner of every visible tile sums every lamp that
// reaches the tile, with the falloff written out in full.
inline TBakedLight PlainLight(const TLevelGrid& grid, const std::vector<TLight>& lights, int32_t ambient) {
  TBakedLight out;
  for (int32_t k = 0; k < 4; ++k) {
    out.corner[k].assign(grid.floor.size(), 0);
    for (int32_t i = 0; i < grid.sizeI; ++i)
      for (int32_t j = 0; j < grid.sizeJ; ++j) {
        if (!grid.Visible(i, j)) continue;
        const float gi = static_cast<float>(i + CornerI[k]), gj = static_cast<float>(j + CornerJ[k]);
        double sum = ambient;
        for (const TLight& l : lights) {
          const double at = l.bright / std::exp(0.4 * l.radius) + 5;
          const double d = std::hypot(gi - l.i, gj - l.j);
          const double x = l.bright / std::exp(0.4 * d) - at;
          if (x > 0 && LightReaches(grid, l, i, j)) sum += std::trunc(x);
        }
        out.corner[k][grid.Idx(i, j)] = static_cast<int32_t>(std::clamp(sum, 0.0, 255.0));
      }
  }
  return out;
}
