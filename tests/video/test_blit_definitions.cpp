// The two shaded routines against a direct transcription of their
// definitions: 64-bit integer arithmetic, integer division, one pixel at a
// time, on random lights, pictures, positions and clip rectangles.
#include <random>

#include "tests/video/blit_test_util.h"

namespace {

// floor(a / b) for b > 0.
int64_t FloorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// Every byte c becomes floor(c * M / 32768); below 0 it is 0 (black).
uint32_t Lit(uint32_t pixel, int16_t m) {
  // The alpha byte is shaded like the colours. With M 16384 a byte of 255 gives 4177920 / 32768,
  // rounded down to 127; a negative M gives a negative quotient, which max turns into 0.
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const int64_t c = (pixel >> shift) & 0xFF;
    out |= static_cast<uint32_t>(std::max<int64_t>(0, FloorDiv(c * m, 32768))) << shift;
  }
  return out;
}

// sx and sy are the source columns and rows skipped, x1 and y1 the first destination pixel, kx1
// and ky1 the size left to draw.
struct Clipped {
  int32_t sx, sy, x1, y1, kx1, ky1;
};

// The clipping steps as defined; false when nothing is drawn.
bool ClipAsDefined(const tagRECT& clip, int32_t x, int32_t y, int32_t kx, int32_t ky, Clipped* c) {
  *c = {0, 0, x, y, kx, ky};
  if (clip.left > x) {
    c->sx = clip.left - x;
    c->kx1 = kx - c->sx;
    c->x1 = clip.left;
  }
  // Must follow the left cut, as it uses the moved x1 and the reduced kx1.
  if (c->x1 + c->kx1 > clip.right) c->kx1 = clip.right - c->x1;
  if (clip.top > y) {
    c->sy = clip.top - y;
    c->ky1 = ky - c->sy;
    c->y1 = clip.top;
  }
  if (c->y1 + c->ky1 > clip.bottom) c->ky1 = clip.bottom - c->y1;
  // A rectangle that misses the picture leaves a size of zero or less: 4 columns at x -10 with
  // clip.left 0 give 4 - 10 = -6.
  return c->kx1 > 0 && c->ky1 > 0;
}

void WallAsDefined(Picture& dest, int32_t x, int32_t y, int32_t kx, int32_t ky, int32_t left, int32_t right,
                   const Picture& src, const tagRECT& clip) {
  Clipped c;
  if (!ClipAsDefined(clip, x, y, kx, ky, &c)) return;
  // The light change per column in 1/256 units, truncated toward zero. The divisor stays 29
  // whatever kx is: lights 0 to 255 give 65280 / 29 = 2251.
  const int64_t h = 256 * (right - left) / 29;
  // The start wraps to 16 bits. The remainder of a negative number is negative in C++, hence the
  // added 65536: lights 255 to 0 with 30 columns cut give 65280 - 67530 = -2250, which becomes
  // 63286.
  const int64_t start = ((256 * left + h * c.sx) % 65536 + 65536) % 65536;
  const uint16_t m0 = static_cast<uint16_t>(start >> 1);
  // Start and step are halved separately, so ten steps of 1125 make 11250 while a row cut by ten
  // columns starts at 22510 / 2 = 11255.
  const int32_t step = static_cast<int16_t>(static_cast<uint16_t>(h & 0xFFFF)) >> 1;
  const uint32_t key = src.px[0];
  for (int32_t v = 0; v < c.ky1; ++v) {
    uint16_t m = m0;
    // m restarts on each row and advances in the loop header, so skipped key pixels count as well.
    // Past column 29 it can exceed 32767: 30 * 1125 = 33750 reads as -31786 and gives black.
    for (int32_t u = 0; u < c.kx1; ++u, m = static_cast<uint16_t>(m + step)) {
      const uint32_t s = src.at(c.sx + u, c.sy + v);
      if (s != key) dest.at(c.x1 + u, c.y1 + v) = Lit(s, static_cast<int16_t>(m));
    }
  }
}

void FloorAsDefined(Picture& dest, int32_t x, int32_t y, const int32_t light[4], const Picture& src,
                    const tagRECT& clip) {
  Clipped c;
  if (!ClipAsDefined(clip, x, y, 58, 40, &c)) return;
  const int64_t top = light[0], left = light[1], right = light[2], bottom = light[3];
  for (int32_t i = c.sy; i <= std::min(39, c.sy + c.ky1 - 1); ++i) {
    // Columns are counted from the tile's left edge. The span is the diamond's row cut to the
    // clipped columns, and it can be empty although the clip rectangle meets the tile.
    const int32_t c0 = std::max(leftx[i], c.sx), c1 = std::min(rightx[i], c.sx + c.kx1 - 1);
    if (c0 > c1) continue;
    int64_t el, er;
    // el and er are the lights at the row's two ends, scaled by 65536. Rows 0 to 19 run from the
    // top corner to the side corners, later rows from the sides to the bottom. The slope is
    // divided before it is multiplied by the row, so its truncation adds up.
    if (i <= 19) {
      el = 65536 * top + i * (65536 * (left - top) / 19);
      er = 65536 * top + i * (65536 * (right - top) / 19);
    } else {
      el = 65536 * left + (i - 19) * (65536 * (bottom - left) / 20);
      er = 65536 * right + (i - 19) * (65536 * (bottom - right) / 20);
    }
    const int64_t d = er - el;
    const int64_t step = d / lenx[i];
    // Multiplied before dividing, so a cut row starts from the edge light and not from a sum of
    // rounded steps.
    const int64_t v = d * (c0 - leftx[i]) / lenx[i] + el;
    uint16_t m = static_cast<uint16_t>((FloorDiv(v, 256) & 0xFFFF) >> 1);
    // Rounding down makes falling ramps slightly too steep: a step of -293187 becomes -1146 and
    // then -573, so 57 columns take 32640 down to -21, which is black.
    const int32_t s = static_cast<int16_t>(static_cast<uint16_t>(FloorDiv(step, 256) & 0xFFFF)) >> 1;
    for (int32_t col = c0; col <= c1; ++col, m = static_cast<uint16_t>(m + s)) {
      dest.at(x + col, y + i) = Lit(src.at(col, i), static_cast<int16_t>(m));
    }
  }
}

class BlitDefinitionTest : public BlitTest {
 protected:
  int32_t Between(int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(rng_); }
  // Draws 0 and 255 about one time in six each, because rounding and wrap-around show at the ends
  // of the range.
  int32_t Light() {
    const int32_t pick = Between(0, 5);
    return pick == 0 ? 0 : pick == 1 ? 255 : Between(0, 255);
  }
  Picture RandomPicture(int32_t kx, int32_t ky) {
    Picture p(kx, ky);
    for (uint32_t& v : p.px) v = Between(0, 3) == 0 ? 0x00FF00FF : static_cast<uint32_t>(rng_());
    p.at(0, 0) = 0x00FF00FF;
    return p;
  }
  // Inside a 100 x 80 destination, reaching each side now and then.
  tagRECT RandomClip() {
    const int32_t l = Between(0, 40), t = Between(0, 30);
    // Right and bottom are at least one more than left and top, so the rectangle is never empty.
    // It also stays inside the destination, which the reference routines rely on, as they do no
    // clipping to it themselves.
    return {l, t, Between(l + 1, 100), Between(t + 1, 80)};
  }

  // gtest builds a new fixture for each test, so both tests start from the same seed whatever
  // their order.
  std::mt19937 rng_{314159};
};

TEST_F(BlitDefinitionTest, WallRampFollowsItsDefinition) {
  for (int32_t n = 0; n < 1500; ++n) {
    const Picture src = RandomPicture(Between(1, 40), Between(1, 30));
    // The drawn size may be smaller than the source, which separates the source's row pitch from
    // kx.
    const int32_t kx = Between(1, src.s.kx), ky = Between(1, src.s.ky);
    const int32_t x = Between(-45, 100), y = Between(-35, 80), left = Light(), right = Light();
    const tagRECT clip = RandomClip();
    Picture before(100, 80);
    for (uint32_t& v : before.px) v = rng_();
    Picture expected(before);
    WallAsDefined(expected, x, y, kx, ky, left, right, src, clip);
    for (BlitPath path : AvailablePaths()) {
      ASSERT_TRUE(SetBlitPath(path));
      Picture got(before);
      video_.PutSpriteLRShaded(&got.s, x, y, kx, ky, left, right, &src.s, &clip);
      // Whole canvases are compared, so a write outside the clip rectangle fails here too.
      ASSERT_EQ(got.px, expected.px) << "wall " << kx << "x" << ky << " at (" << x << ", " << y << ") lights "
                                     << left << ".." << right << " clip {" << clip.left << ", " << clip.top
                                     << ", " << clip.right << ", " << clip.bottom << "} on "
                                     << BlitPathName(path);
    }
  }
}

TEST_F(BlitDefinitionTest, FloorShadingFollowsItsDefinition) {
  for (int32_t n = 0; n < 1500; ++n) {
    const Picture src = RandomPicture(58, 40);
    // The range reaches positions where the tile lies wholly outside the canvas, such as x -58.
    const int32_t x = Between(-60, 100), y = Between(-42, 80);
    const int32_t light[4] = {Light(), Light(), Light(), Light()};
    const tagRECT clip = RandomClip();
    Picture before(100, 80);
    for (uint32_t& v : before.px) v = rng_();
    Picture expected(before);
    FloorAsDefined(expected, x, y, light, src, clip);
    for (BlitPath path : AvailablePaths()) {
      ASSERT_TRUE(SetBlitPath(path));
      Picture got(before);
      video_.PutSpriteFloorShaded(&got.s, x, y, light[0], light[1], light[2], light[3], &src.s, &clip);
      ASSERT_EQ(got.px, expected.px) << "floor at (" << x << ", " << y << ") lights " << light[0] << " "
                                     << light[1] << " " << light[2] << " " << light[3] << " clip {"
                                     << clip.left << ", " << clip.top << ", " << clip.right << ", "
                                     << clip.bottom << "} on " << BlitPathName(path);
    }
  }
}

}  // namespace
