// The browser build's rand() and srand(): the native C library's sequence
// (platform/gnu_rand.h) instead of the browser C library's own, so that the
// flickering lights, and so every frame, match the native game's pixel for pixel.
#include <cstdlib>

#include "platform/gnu_rand.h"

namespace {
platform::GnuRand g_rand;  // seeded with 1, as rand() is before any srand()
}

extern "C" {
int rand(void) { return g_rand.Next(); }
void srand(unsigned seed) { g_rand.Seed(seed); }
}
