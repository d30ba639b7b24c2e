// The falloff of a point light, shared by the game's moving lights and the
// level compiler's baked lamps.
//
// A light of brightness B and radius R adds B / e^(0.4 d) - C at distance d
// (tiles), where C = B / e^(0.4 R) + 5 is its cut-off; only a positive
// amount lights a corner, so nothing is lit at d >= R. The game keeps C in
// float and the compiler in double, and each file's bytes depend on its own
// rounding, so the cut-off is one function over the number type.
#pragma once

#include <cmath>

template <class Real>
Real LightCutoff(int bright, int radius) {
  return static_cast<Real>(bright / std::exp(0.4 * radius) + 5);
}

// The amount before truncation; positive only where the light reaches.
template <class Real>
double LightFalloff(int bright, Real cutoff, double distance) {
  return bright / std::exp(0.4 * distance) - cutoff;
}
