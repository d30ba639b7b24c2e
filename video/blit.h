// Which implementation of the pixel loops TVideo's blitters run.
//
// Every path gives the same pixels bit for bit; they differ only in speed.
// The choice is made once (at the first blit, or by SetBlitPath) and holds
// for every later call until SetBlitPath is called again.
#pragma once

#include <cstdint>

enum class BlitPath : int32_t {
  Auto,    // VORN_BLIT (scalar|sse2|avx2) if it names an available path, else the fastest available
  Scalar,  // the plain reference loops, available everywhere
  Sse2,    // x86-64 baseline
  Avx2,    // x86-64 processors that report AVX2
};

// Selects the path for every later blit. Returns false, and changes nothing,
// when this build or processor lacks the path.
bool SetBlitPath(BlitPath path);
// The path in use (never Auto).
BlitPath GetBlitPath();
bool BlitPathAvailable(BlitPath path);
// "auto", "scalar", "sse2" or "avx2".
const char* BlitPathName(BlitPath path);
