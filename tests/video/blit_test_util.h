// Pictures, canvases and the path list shared by the blitter tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tests/support/temp_dir.h"
#include "video/blit.h"
#include "video/video.h"

// A surface whose pixels a test owns; copies get their own pixels.
struct Picture {
  std::vector<uint32_t> px;
  MYSURFACE s;

  Picture(int32_t kx, int32_t ky, uint32_t fill = 0)
      : px(static_cast<size_t>(kx) * ky, fill), s{px.data(), kx, ky, nullptr, 0} {}
  Picture(const Picture& o) : px(o.px), s{px.data(), o.s.kx, o.s.ky, nullptr, 0} {}
  Picture& operator=(const Picture&) = delete;

  uint32_t& at(int32_t x, int32_t y) { return px[static_cast<size_t>(y) * s.kx + x]; }
  uint32_t at(int32_t x, int32_t y) const { return px[static_cast<size_t>(y) * s.kx + x]; }
};

// A picture of one colour whose top-left pixel (the colour key) is another.
inline Picture Keyed(int32_t kx, int32_t ky, uint32_t colour, uint32_t key = 0x00FF00FF) {
  Picture p(kx, ky, colour);
  p.at(0, 0) = key;
  return p;
}

// Every path this build and processor offer, the scalar reference first.
inline std::vector<BlitPath> AvailablePaths() {
  std::vector<BlitPath> paths;
  for (BlitPath p : {BlitPath::Scalar, BlitPath::Sse2, BlitPath::Avx2}) {
    if (BlitPathAvailable(p)) paths.push_back(p);
  }
  return paths;
}

// A video device whose logs go to a temporary directory, with the tile
// tables filled; the automatic path is restored afterwards.
class BlitTest : public ::testing::Test {
 protected:
  BlitTest() { FillTileTables(); }
  ~BlitTest() override { SetBlitPath(BlitPath::Auto); }

  ScopedTempDir dir_;
  TVideo video_{640, 480, 32};
};
