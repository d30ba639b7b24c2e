// Deterministic noise for textures: integer hashing, value noise (plain and
// periodic), fractal sums and a periodic cell (Voronoi) pattern.
#pragma once

#include <cstdint>

uint32_t Hash32(uint32_t x);
uint32_t Hash3(int32_t a, int32_t b, int32_t c);
// A value in [0, 1) from integer coordinates and a seed.
float HashUnit(int32_t a, int32_t b, int32_t seed);

// Smooth value noise in [0, 1]. The periodic form repeats every `period`
// units in x and y (period >= 1), so tiles sampled over [0, 1) join seamlessly
// when the lattice scale divides the period.
float ValueNoise(float x, float y, int32_t seed);
float ValueNoise3(float x, float y, float z, int32_t seed);
float PeriodicNoise(float x, float y, int32_t period, int32_t seed);
// Sum of octaves, each twice the frequency and half the weight; in [0, 1].
float Fbm(float x, float y, int32_t octaves, int32_t seed);
float Fbm3(float x, float y, float z, int32_t octaves, int32_t seed);
float PeriodicFbm(float x, float y, int32_t period, int32_t octaves, int32_t seed);

// Cells of jittered points on an n x n lattice over the unit square, wrapping
// at its edges. Distances are in units of the square.
struct TCellHit {
  float d1;      // distance to the nearest point
  float d2;      // distance to the second nearest
  int32_t cell;  // index of the nearest point's cell
};
TCellHit PeriodicCells(float u, float v, int32_t n, int32_t seed);
