#include <gtest/gtest.h>

#include <vector>

#include "tests/view/view_fixture.h"

namespace {

using viewtest::ViewFixture;

// The fixture's virtual clock moves 16 ms per Tick; the 12 x 10 map allows
// scroll positions up to (12 + 10) * 30 - 480 = 180 and (12 + 10 + 4) * 20 - 320 = 200.
class ScrollTest : public ViewFixture {
 protected:
  void Frame(int32_t x, int32_t y) {
    Tick();
    mw->ScrollDirection(x, y);
  }
};

TEST_F(ScrollTest, HoldingAcceleratesAndReleasingGlides) {
  std::vector<int32_t> speeds;
  for (int32_t f = 0; f < 20; ++f) {
    Frame(1, 0);
    speeds.push_back(mw->GetScrollSpeedX());
    mw->Scroll(-1000, 0);  // stay away from the far edge
  }
  std::vector<int32_t> expected;
  for (int32_t s = 2; s <= 20; ++s) expected.push_back(s);
  expected.push_back(20);
  EXPECT_EQ(speeds, expected);
  EXPECT_EQ(mw->GetScrollSpeedY(), 0);

  Frame(0, -1);  // the other axis alone: x keeps its speed
  EXPECT_EQ(mw->GetScrollSpeedX(), 20);
  EXPECT_EQ(mw->GetScrollSpeedY(), -2);
  Frame(-1, 0);  // reversed
  EXPECT_EQ(mw->GetScrollSpeedX(), -2);
  EXPECT_EQ(mw->GetScrollSpeedY(), -2);

  for (int32_t f = 0; f < 25; ++f) Frame(1, 0);
  std::vector<int32_t> glide;
  while (mw->GetScrollSpeedX() != 0) {
    Frame(0, 0);
    glide.push_back(mw->GetScrollSpeedX());
  }
  EXPECT_EQ(glide, (std::vector<int32_t>{15, 11, 8, 6, 4, 3, 2, 1, 0}));
}

// The distance follows the frame time smoothed over four frames, so the first
// frames after start-up move little, and a steady 16 ms frame at speed 20
// moves 20 * 16 / 30 = 10 pixels.
TEST_F(ScrollTest, DistanceFollowsTheSmoothedFrameTime) {
  mw->Scroll(0, 0);
  std::vector<int32_t> moved;
  int32_t last = mw->GetMapPosY();
  for (int32_t f = 0; f < 30; ++f) {
    Frame(0, 1);
    moved.push_back(mw->GetMapPosY() - last);
    last = mw->GetMapPosY();
    if (last > 150) {  // stay away from the far edge
      mw->Scroll(0, -100);
      last = mw->GetMapPosY();
    }
  }
  // The first call has no previous frame and moves nothing; then t = 6, 11, 14, 16 ms.
  EXPECT_EQ(moved[0], 0);
  EXPECT_EQ(moved[1], 3 * 6 / 30);
  EXPECT_EQ(moved[2], 4 * 11 / 30);
  EXPECT_EQ(moved[3], 5 * 14 / 30);
  EXPECT_EQ(moved[4], 6 * 16 / 30);
  EXPECT_EQ(moved[29], 20 * 16 / 30);
}

TEST_F(ScrollTest, StopsAtEveryEdge) {
  struct Case {
    int32_t x, y;
    int32_t endX, endY;
  };
  const Case cases[] = {{1, 0, 180, 0}, {0, 1, 0, 200}, {1, 1, 180, 200}, {-1, -1, 0, 0}};
  for (const Case& c : cases) {
    mw->Scroll(-100000, -100000);
    if (c.x < 0) mw->Scroll(180, 200);
    for (int32_t f = 0; f < 120; ++f) {
      Frame(c.x, c.y);
      ASSERT_GE(mw->GetMapPosX(), 0);
      ASSERT_LE(mw->GetMapPosX(), 180);
      ASSERT_GE(mw->GetMapPosY(), 0);
      ASSERT_LE(mw->GetMapPosY(), 200);
    }
    EXPECT_EQ(mw->GetMapPosX(), c.endX) << c.x << "," << c.y;
    EXPECT_EQ(mw->GetMapPosY(), c.endY) << c.x << "," << c.y;
    for (int32_t f = 0; f < 12; ++f) Frame(0, 0);  // come to rest
  }
}

TEST_F(ScrollTest, MapSmallerThanTheWindowStaysAtTheOrigin) {
  map->SizeI = 4;
  map->SizeJ = 3;
  for (int32_t f = 0; f < 30; ++f) Frame(1, 1);
  EXPECT_EQ(mw->GetMapPosX(), 0);
  EXPECT_EQ(mw->GetMapPosY(), 0);
  map->SizeI = SizeI;
  map->SizeJ = SizeJ;
}

TEST_F(ScrollTest, ScrollNeverGoesBelowZero) {
  mw->Scroll(-100000, -100000);
  mw->Scroll(30, 40);
  mw->Scroll(-31, 5);
  EXPECT_EQ(mw->GetMapPosX(), 0);
  EXPECT_EQ(mw->GetMapPosY(), 45);
}

}  // namespace
