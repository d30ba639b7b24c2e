#include <gtest/gtest.h>

#include <cstdint>

#include "app/frame_rate.h"

// Steady rates read off a 32-bit millisecond counter, some across its wrap:
// the game reads the clock once per frame before presenting, and once more
// at the shut-down.
TEST(FrameRate, SteadyRatesAcrossTheCounterWrap) {
  const struct {
    uint32_t start;
    uint32_t stepMs;
    int32_t frames;
    float fps;  // average, minimum and maximum alike
  } cases[] = {
      {10000000u, 16, 2000, 62.5f},           // no wrap
      {0xFFFFF000u, 16, 2000, 62.5f},         // wraps after 256 frames
      {10000000u, 60000, 100001, 1.0f / 60},  // 6e9 ms: longer than the counter's range
      {0xFFFFFFFFu, 250, 500, 4.0f},          // wraps on the first frame
  };
  for (const auto& c : cases) {
    FrameRateMeter m;
    m.Start(c.start);
    uint32_t now = c.start;
    for (int32_t k = 0; k < c.frames; k++, now += c.stepMs) m.Frame(now);
    EXPECT_NEAR(m.Average(c.frames, now), c.fps, c.fps * 1e-4f) << c.start << " " << c.stepMs;
    EXPECT_NEAR(m.Min(), c.fps, c.fps * 1e-3f) << c.start << " " << c.stepMs;
    EXPECT_NEAR(m.Max(), c.fps, c.fps * 1e-3f) << c.start << " " << c.stepMs;
  }
}

TEST(FrameRate, NoTimeNoRateAndTheFirstTwoWindowsAreNotCounted) {
  FrameRateMeter m;
  m.Start(0xFFFFFFF0u);
  for (int32_t k = 0; k < 5; k++) m.Frame(0xFFFFFFF0u);
  EXPECT_EQ(m.Average(5, 0xFFFFFFF0u), 0.0f);
  // The first window counts from tick 0 and closes on the first frame, the
  // second holds 2 frames in 3.2 s, the third (counted) 10 frames in 3.2 s.
  m.Start(10000);
  for (uint32_t t : {10000u, 11600u, 13200u}) m.Frame(t);
  EXPECT_NEAR(m.Current(), 2 / 3.2f, 1e-3f);
  EXPECT_EQ(m.Min(), 10000.0f);
  EXPECT_EQ(m.Max(), 0.0f);
  for (uint32_t t = 13200 + 320; t <= 13200 + 3200; t += 320) m.Frame(t);
  EXPECT_NEAR(m.Current(), 10 / 3.2f, 1e-3f);
  EXPECT_NEAR(m.Min(), 10 / 3.2f, 1e-3f);
  EXPECT_NEAR(m.Max(), 10 / 3.2f, 1e-3f);
}
