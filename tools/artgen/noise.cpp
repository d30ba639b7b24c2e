/*
 * Turns integer lattice coordinates into repeatable pseudo-random values and blends them into
 * continuous patterns. No state is kept, so a result depends only on its arguments. HashUnit
 * supplies the random values: the value-noise functions interpolate it between lattice corners,
 * the fractal functions sum those at doubling frequencies, and PeriodicCells jitters points with
 * it. The periodic variants wrap the lattice index before hashing, so opposite edges read the same
 * corners.
 */
#include "tools/artgen/noise.h"

#include <cmath>

uint32_t Hash32(uint32_t x) {
  x ^= x >> 16;
  x *= 0x7FEB352Du;
  x ^= x >> 15;
  x *= 0x846CA68Bu;
  x ^= x >> 16;
  return x;
}

uint32_t Hash3(int32_t a, int32_t b, int32_t c) {
  return Hash32(
      static_cast<uint32_t>(a) * 0x9E3779B1u ^
      Hash32(static_cast<uint32_t>(b) * 0x85EBCA77u ^ Hash32(static_cast<uint32_t>(c) + 0x165667B1u)));
}

// Dropping 8 bits leaves 24, which a float holds exactly; the largest result is 16777215/16777216,
// so rounding cannot produce 1.
float HashUnit(int32_t a, int32_t b, int32_t seed) {
  return static_cast<float>(Hash3(a, b, seed) >> 8) * (1.0f / 16777216.0f);
}

namespace {

// The slope is zero at t = 0 and t = 1, which hides creases along lattice lines.
float Smooth(float t) { return t * t * (3.0f - 2.0f * t); }
float Lerp(float a, float b, float t) { return a + (b - a) * t; }
// The % operator keeps the sign of v: -1 % 4 is -1, which becomes 3 here. n must be positive.
int32_t Wrap(int32_t v, int32_t n) {
  const int32_t m = v % n;
  return m < 0 ? m + n : m;
}

}  // namespace

float ValueNoise(float x, float y, int32_t seed) {
  // A plain cast would round toward zero; floor puts -0.25 in cell -1 with fraction 0.75.
  const float fx = std::floor(x), fy = std::floor(y);
  const int32_t ix = static_cast<int32_t>(fx), iy = static_cast<int32_t>(fy);
  const float tx = Smooth(x - fx), ty = Smooth(y - fy);
  const float a = HashUnit(ix, iy, seed), b = HashUnit(ix + 1, iy, seed);
  const float c = HashUnit(ix, iy + 1, seed), d = HashUnit(ix + 1, iy + 1, seed);
  return Lerp(Lerp(a, b, tx), Lerp(c, d, tx), ty);
}

float ValueNoise3(float x, float y, float z, int32_t seed) {
  const float fz = std::floor(z);
  const int32_t iz = static_cast<int32_t>(fz);
  const float tz = Smooth(z - fz);
  return Lerp(ValueNoise(x, y, seed * 131 + iz), ValueNoise(x, y, seed * 131 + iz + 1), tz);
}

float PeriodicNoise(float x, float y, int32_t period, int32_t seed) {
  const float fx = std::floor(x), fy = std::floor(y);
  const int32_t ix = static_cast<int32_t>(fx), iy = static_cast<int32_t>(fy);
  const float tx = Smooth(x - fx), ty = Smooth(y - fy);
  const int32_t x0 = Wrap(ix, period), x1 = Wrap(ix + 1, period);
  const int32_t y0 = Wrap(iy, period), y1 = Wrap(iy + 1, period);
  const float a = HashUnit(x0, y0, seed), b = HashUnit(x1, y0, seed);
  const float c = HashUnit(x0, y1, seed), d = HashUnit(x1, y1, seed);
  return Lerp(Lerp(a, b, tx), Lerp(c, d, tx), ty);
}

float Fbm(float x, float y, int32_t octaves, int32_t seed) {
  float sum = 0, weight = 0.5f, total = 0;
  for (int32_t o = 0; o < octaves; ++o) {
    sum += weight * ValueNoise(x, y, seed + o * 7919);
    total += weight;
    x *= 2.0f;
    y *= 2.0f;
    weight *= 0.5f;
  }
  // Three octaves weigh 0.5 + 0.25 + 0.125 = 0.875, and dividing restores the full range. Zero
  // octaves would give 0/0.
  return sum / total;
}

float Fbm3(float x, float y, float z, int32_t octaves, int32_t seed) {
  float sum = 0, weight = 0.5f, total = 0;
  for (int32_t o = 0; o < octaves; ++o) {
    sum += weight * ValueNoise3(x, y, z, seed + o * 7919);
    total += weight;
    x *= 2.0f;
    y *= 2.0f;
    z *= 2.0f;
    weight *= 0.5f;
  }
  return sum / total;
}

float PeriodicFbm(float x, float y, int32_t period, int32_t octaves, int32_t seed) {
  float sum = 0, weight = 0.5f, total = 0;
  for (int32_t o = 0; o < octaves; ++o) {
    sum += weight * PeriodicNoise(x, y, period, seed + o * 7919);
    total += weight;
    x *= 2.0f;
    y *= 2.0f;
    // The period must double with the coordinates, or the finer octaves would repeat early.
    period *= 2;
    weight *= 0.5f;
  }
  return sum / total;
}

TCellHit PeriodicCells(float u, float v, int32_t n, int32_t seed) {
  const float x = u * n, y = v * n;
  const int32_t cx = static_cast<int32_t>(std::floor(x)), cy = static_cast<int32_t>(std::floor(y));
  TCellHit hit{1e9f, 1e9f, 0};
  for (int32_t dy = -1; dy <= 1; ++dy)
    for (int32_t dx = -1; dx <= 1; ++dx) {
      const int32_t gx = cx + dx, gy = cy + dy;
      const int32_t wx = Wrap(gx, n), wy = Wrap(gy, n);
      // The unwrapped cell places the point while the wrapped one picks its jitter, so distances
      // stay right across the seam.
      const float px = gx + 0.15f + 0.7f * HashUnit(wx, wy, seed);
      const float py = gy + 0.15f + 0.7f * HashUnit(wx, wy, seed + 1);
      const float d = std::sqrt((px - x) * (px - x) + (py - y) * (py - y)) / n;
      if (d < hit.d1) {
        hit.d2 = hit.d1;
        hit.d1 = d;
        hit.cell = wy * n + wx;
      } else if (d < hit.d2) {
        hit.d2 = d;
      }
    }
  return hit;
}
