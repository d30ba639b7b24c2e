#include "app/screenshot.h"

#include <cstdio>
#include <utility>

#include "resource/bmp.h"

namespace {
std::vector<Screenshot> g_shots;
}

void SetScreenshots(std::vector<Screenshot> shots) { g_shots = std::move(shots); }

void WriteScreenshots(const uint32_t* pixels, int32_t w, int32_t h, int32_t frame) {
  if (!pixels) return;
  for (const Screenshot& s : g_shots) {
    if (s.frame != frame) continue;
    // A failed screenshot must not stop the game; the message says where it went wrong.
    if (!WriteFileBytes(s.file, EncodeBmp24(pixels, w, h)))
      std::fprintf(stderr, "vorn: cannot write screenshot %s\n", s.file.c_str());
  }
}
