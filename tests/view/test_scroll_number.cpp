/*
 * Checks the number layout and the scroll arithmetic as plain functions, without a window, a map
 * or a clock. Inputs are literals and results are compared exactly, so the expected values pin
 * down the rounding as well. The two speed runs feed the function its own last result, as
 * successive frames would.
 */
#include <gtest/gtest.h>

#include <vector>

#include "view/number.h"
#include "view/scroll.h"

namespace {

TEST(NumberLayout, WidthsCentringAndBands) {
  struct Case {
    int32_t value;
    int32_t band, width, left;
    std::vector<int32_t> digits;
  };
  // The lefts equal 100 + 30 - width / 2 in integer division: width 13 gives 124, width 27 gives
  // 117. Four and five digits keep the three-digit width, and larger magnitudes show as 99999.
  const Case cases[] = {
      {5, 0, 13, 100 + 24, {5}},
      {0, 0, 13, 100 + 24, {0}},
      {10, 0, 20, 100 + 20, {1, 0}},
      {123, 0, 27, 100 + 17, {1, 2, 3}},
      {-7, 13, 13, 100 + 24, {7}},
      {-123, 13, 27, 100 + 17, {1, 2, 3}},
      {2345, 0, 27, 100 + 17, {2, 3, 4, 5}},       // wider than centred for
      {100000, 0, 27, 100 + 17, {9, 9, 9, 9, 9}},  // five places at most
      {INT32_MIN, 13, 27, 100 + 17, {9, 9, 9, 9, 9}},
  };
  for (const Case& c : cases) {
    const view::TNumberLayout n = view::LayoutNumber(c.value, 100);
    EXPECT_EQ(n.Band, c.band) << c.value;
    EXPECT_EQ(n.Width, c.width) << c.value;
    EXPECT_EQ(n.Left, c.left) << c.value;
    // A wrong count must stop the test here, since the loop below indexes c.digits by n.Digits.
    ASSERT_EQ(n.Digits, static_cast<int32_t>(c.digits.size())) << c.value;
    for (int32_t k = 0; k < n.Digits; ++k) EXPECT_EQ(n.Digit[k], c.digits[k]) << c.value;
  }
}

TEST(ScrollArithmetic, HoldingAcceleratesToTwentyAndReversingRestarts) {
  int32_t speed = 0;
  std::vector<int32_t> seen;
  for (int32_t f = 0; f < 21; ++f) seen.push_back(speed = view::AccelerateSpeed(speed, 1));
  std::vector<int32_t> expected;
  for (int32_t s = 2; s <= 20; ++s) expected.push_back(s);
  expected.push_back(20);
  expected.push_back(20);
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(view::AccelerateSpeed(20, -2), -2);
  EXPECT_EQ(view::AccelerateSpeed(-19, -1), -20);
  EXPECT_EQ(view::AccelerateSpeed(-20, -1), -20);
  EXPECT_EQ(view::AccelerateSpeed(-5, 1), 2);
  EXPECT_EQ(view::AccelerateSpeed(7, 0), 7);
}

TEST(ScrollArithmetic, ReleasedScrollGlidesToAStop) {
  std::vector<int32_t> seen{20};
  while (seen.back() != 0) seen.push_back(view::GlideSpeed(seen.back()));
  // Three quarters of the last speed, cut toward zero: 15 gives 11.25, so 11, and 1 gives 0.
  EXPECT_EQ(seen, (std::vector<int32_t>{20, 15, 11, 8, 6, 4, 3, 2, 1, 0}));
  EXPECT_EQ(view::GlideSpeed(-20), -15);
}

TEST(ScrollArithmetic, SmoothedTimeDistanceAndLimits) {
  EXPECT_EQ(view::SmoothFrameTime(16, 16, 16, 16), 16);
  EXPECT_EQ(view::SmoothFrameTime(100, 0, 0, 0), 40);
  EXPECT_EQ(view::SmoothFrameTime(1, 1, 0, 0), 0);
  EXPECT_EQ(view::ScrollDistance(20, 30), 20);
  // Fractions drop toward zero: -2 * 16 / 30 is -1.07 and yields -1.
  EXPECT_EQ(view::ScrollDistance(-2, 16), -1);
  EXPECT_EQ(view::ScrollDistance(2, 14), 0);
  // A 40 x 30 map in a 480 x 320 window.
  EXPECT_EQ(view::MaxMapPosX(40, 30, 480), 1620);
  EXPECT_EQ(view::MaxMapPosY(40, 30, 320), 1160);
  EXPECT_EQ(view::LimitMapPos(5000, 1620), 1620);
  EXPECT_EQ(view::LimitMapPos(-3, 1620), 0);
  EXPECT_EQ(view::LimitMapPos(100, -200), 0);  // map smaller than the window
}

}  // namespace
