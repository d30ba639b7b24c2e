#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "platform/pointer.h"
#include "platform/scale.h"

using platform::FitFrame;
using platform::FrameFit;
using platform::ScalePath;

namespace {

constexpr uint32_t Sentinel = 0xDEADBEEF;

// A canvas with a margin of sentinels around the picture area on every side.
struct Canvas {
  Canvas(int32_t w, int32_t h, int32_t margin)
      : pitch(w + 2 * margin), margin(margin), pixels(size_t(pitch) * size_t(h + 2 * margin), Sentinel) {}
  uint32_t* Origin() { return pixels.data() + size_t(margin) * size_t(pitch) + size_t(margin); }
  int32_t pitch, margin;
  std::vector<uint32_t> pixels;
};

std::vector<uint32_t> RandomFrame(int32_t w, int32_t h, std::mt19937& rng) {
  std::vector<uint32_t> f(size_t(w) * size_t(h));
  for (uint32_t& p : f) p = rng();
  return f;
}

}  // namespace

TEST(FitFrame, LargestWholeFactorCentred) {
  const struct {
    int32_t dw, dh;
    FrameFit fit;
  } cases[] = {
      {640, 480, {0, 0, 640, 480, 1}},
      {1280, 960, {0, 0, 1280, 960, 2}},
      {1279, 960, {319, 240, 640, 480, 1}},
      {1024, 768, {192, 144, 640, 480, 1}},
      {1920, 1080, {320, 60, 1280, 960, 2}},
      {3000, 1000, {860, 20, 1280, 960, 2}},
      {20000, 20000, {4880, 6160, 10240, 7680, 16}},  // the factor stops at 16
      {320, 480, {0, 120, 320, 240, 0}},              // smaller than the frame: shrunk, aspect kept
      {640, 240, {160, 0, 320, 240, 0}},
      {1, 1, {0, 0, 1, 1, 0}},
      {0, 480, {0, 0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    const FrameFit f = FitFrame(640, 480, c.dw, c.dh);
    EXPECT_EQ(f.x, c.fit.x) << c.dw << "x" << c.dh;
    EXPECT_EQ(f.y, c.fit.y) << c.dw << "x" << c.dh;
    EXPECT_EQ(f.w, c.fit.w) << c.dw << "x" << c.dh;
    EXPECT_EQ(f.h, c.fit.h) << c.dw << "x" << c.dh;
    EXPECT_EQ(f.factor, c.fit.factor) << c.dw << "x" << c.dh;
  }
}

// The scalar path against the definition: window pixel (x, y) is frame pixel
// (x / f, y / f), and nothing outside the scaled area is written.
TEST(ScaleFrame, ScalarIsBlockReplication) {
  std::mt19937 rng(7);
  for (int32_t factor : {1, 2, 3, 5, 16}) {
    const int32_t fw = 7, fh = 3;
    const std::vector<uint32_t> frame = RandomFrame(fw, fh, rng);
    Canvas c(fw * factor, fh * factor, 3);
    platform::ScaleFrame(ScalePath::Scalar, frame.data(), fw, fh, c.Origin(), c.pitch, factor);
    for (int32_t y = -3; y < fh * factor + 3; y++)
      for (int32_t x = -3; x < fw * factor + 3; x++) {
        const bool inside = x >= 0 && y >= 0 && x < fw * factor && y < fh * factor;
        const uint32_t want = inside ? frame[size_t(y / factor) * fw + size_t(x / factor)] : Sentinel;
        ASSERT_EQ(c.Origin()[int64_t(y) * c.pitch + x], want)
            << "factor " << factor << " at " << x << "," << y;
      }
  }
}

// Every SIMD path gives the scalar path's pixels, margins untouched, for odd
// and even widths around the vector widths and every factor.
TEST(ScaleFrame, SimdPathsMatchScalar) {
  std::mt19937 rng(11);
  for (ScalePath path : {ScalePath::Sse2, ScalePath::Avx2}) {
    if (!platform::ScalePathAvailable(path)) continue;
    for (int32_t factor = 1; factor <= platform::MaxScaleFactor; factor++)
      for (int32_t fw : {1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 31, 33}) {
        const int32_t fh = 1 + fw % 3;
        const std::vector<uint32_t> frame = RandomFrame(fw, fh, rng);
        Canvas want(fw * factor, fh * factor, 5), got(fw * factor, fh * factor, 5);
        platform::ScaleFrame(ScalePath::Scalar, frame.data(), fw, fh, want.Origin(), want.pitch, factor);
        platform::ScaleFrame(path, frame.data(), fw, fh, got.Origin(), got.pitch, factor);
        ASSERT_EQ(got.pixels, want.pixels)
            << platform::ScalePathName(path) << " factor " << factor << " width " << fw;
      }
  }
}

// The whole window: the picture where FitFrame puts it, black around it when
// asked, and the border left alone otherwise.
TEST(DrawFitted, LetterboxAroundThePicture) {
  std::mt19937 rng(3);
  const int32_t fw = 8, fh = 6;
  const std::vector<uint32_t> frame = RandomFrame(fw, fh, rng);
  const struct { int32_t dw, dh; } windows[] = {{8, 6}, {19, 13}, {16, 20}, {5, 6}, {3, 2}};
  for (const auto& win : windows)
    for (bool clear : {true, false}) {
      Canvas c(win.dw, win.dh, 2);
      platform::DrawFitted(ScalePath::Scalar, frame.data(), fw, fh, c.Origin(), c.pitch, win.dw, win.dh,
                           clear);
      const FrameFit f = FitFrame(fw, fh, win.dw, win.dh);
      for (int32_t y = -2; y < win.dh + 2; y++)
        for (int32_t x = -2; x < win.dw + 2; x++) {
          const bool inWindow = x >= 0 && y >= 0 && x < win.dw && y < win.dh;
          const bool inPicture = x >= f.x && y >= f.y && x < f.x + f.w && y < f.y + f.h;
          uint32_t want = inWindow && clear ? 0u : Sentinel;
          if (inPicture) want = frame[size_t((y - f.y) * fh / f.h) * fw + size_t((x - f.x) * fw / f.w)];
          ASSERT_EQ(c.Origin()[int64_t(y) * c.pitch + x], want)
              << win.dw << "x" << win.dh << (clear ? " cleared" : "") << " at " << x << "," << y;
        }
    }
}

TEST(MotionScale, DividesByTheScaleAndKeepsTheRest) {
  const struct {
    int32_t frame, window;
    std::vector<int32_t> in, out;
  } cases[] = {
      {640, 640, {5, -3, 0}, {5, -3, 0}},                    // scale 1: unchanged
      {640, 1280, {1, 1, 1, 1, 3, -1}, {0, 1, 0, 1, 1, 0}},  // scale 2: halves, nothing lost
      {640, 1280, {-1, -1, -1}, {-1, 0, -1}},                // the same for motion to the left
      {640, 1920, {10, 10, 10}, {3, 3, 4}},                  // scale 3: 30 window pixels are 10
      {640, 320, {3, -1}, {6, -2}},                          // a shrunk picture: motion grows
  };
  for (const auto& c : cases) {
    platform::MotionScale m;
    m.Set(c.frame, c.window);
    std::vector<int32_t> got;
    for (int32_t d : c.in) got.push_back(m.Convert(d));
    EXPECT_EQ(got, c.out) << c.frame << "/" << c.window;
  }
}

TEST(MotionScale, TotalMotionIsKeptOverManyMoves) {
  std::mt19937 rng(5);
  platform::MotionScale m;
  m.Set(640, 1280);
  int64_t window = 0, frame = 0;
  for (int i = 0; i < 10000; i++) {
    const int32_t d = int32_t(rng() % 7) - 3;
    window += d;
    frame += m.Convert(d);
    ASSERT_LE(window - 2 * frame, 1);  // within the one window pixel still carried
    ASSERT_GE(window - 2 * frame, 0);
  }
}
