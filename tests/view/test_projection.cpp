#include <gtest/gtest.h>

#include <random>
#include <set>
#include <utility>

#include "view/projection.h"

namespace {

using view::TQuarter;

// True when world point (px, py) lies strictly inside tile (i, j)'s floor
// diamond, by the diamond's corners (not by the rule under test).
bool StrictlyInsideDiamond(int32_t px, int32_t py, int32_t i, int32_t j, int32_t sj) {
  const int32_t cx = view::TileWorldX(i, j, sj) + 30;
  const int32_t cy = view::TileWorldY(i, j) + 20;
  // |dx| / 30 + |dy| / 20 < 1, scaled by 60.
  return 2 * std::abs(px - cx) + 3 * std::abs(py - cy) < 60;
}

TEST(Projection, CornerTilesOfTheMap) {
  // The leftmost tile (0, SizeJ - 1) and tile (0, 0).
  for (int32_t sj : {1, 2, 29, 30}) {
    EXPECT_EQ(view::TileWorldX(0, sj - 1, sj), 0);
    EXPECT_EQ(view::TileWorldY(0, sj - 1), 20 * (sj + 3));
    EXPECT_EQ(view::TileWorldX(0, 0, sj), 30 * (sj - 1));
    EXPECT_EQ(view::TileWorldY(0, 0), 80);
  }
  // Neighbours: +i is 30 right and 20 down, +j 30 left and 20 down.
  EXPECT_EQ(view::TileWorldX(5, 3, 30) + 30, view::TileWorldX(6, 3, 30));
  EXPECT_EQ(view::TileWorldY(5, 3) + 20, view::TileWorldY(6, 3));
  EXPECT_EQ(view::TileWorldX(5, 3, 30) - 30, view::TileWorldX(5, 4, 30));
  EXPECT_EQ(view::TileWorldX(5, 3, 30) + 60, view::TileWorldX(6, 2, 30));
  EXPECT_EQ(view::TileWorldY(5, 3), view::TileWorldY(6, 2));
}

// Every point strictly inside a diamond maps back to that diamond's tile,
// for odd and even map widths.
TEST(Projection, TileUnderPointRoundTripsThroughTheProjection) {
  std::mt19937 rng(12345);
  for (int32_t sj : {1, 7, 28, 30, 31, 100}) {
    std::uniform_int_distribution<int32_t> ti(0, 120), tj(0, sj - 1);
    std::uniform_int_distribution<int32_t> ox(1, 59), oy(1, 39);
    int32_t checked = 0;
    while (checked < 4000) {
      const int32_t i = ti(rng), j = tj(rng);
      const int32_t px = view::TileWorldX(i, j, sj) + ox(rng);
      const int32_t py = view::TileWorldY(i, j) + oy(rng);
      if (!StrictlyInsideDiamond(px, py, i, j, sj)) continue;
      const view::TTilePoint t = view::WorldToTile(px, py, sj);
      ASSERT_EQ(t.i, i) << "sj " << sj << " point " << px << "," << py;
      ASSERT_EQ(t.j, j) << "sj " << sj << " point " << px << "," << py;
      ASSERT_GE(t.r1, 0);
      ASSERT_LT(t.r1, 120);
      ASSERT_GE(t.r2, 0);
      ASSERT_LT(t.r2, 120);
      ++checked;
    }
  }
}

// Every pixel of a region lands in a tile whose diamond holds it or touches it
// (edge pixels belong to one of the two tiles), and r1, r2 measure the place.
TEST(Projection, EveryPixelBelongsToTheDiamondThatHoldsIt) {
  const int32_t sj = 30;
  for (int32_t py = 0; py < 400; ++py) {
    for (int32_t px = 0; px < 1900; px += 3) {
      const view::TTilePoint t = view::WorldToTile(px, py, sj);
      const int32_t cx = view::TileWorldX(t.i, t.j, sj) + 30;
      const int32_t cy = view::TileWorldY(t.i, t.j) + 20;
      ASSERT_LE(2 * std::abs(px - cx) + 3 * std::abs(py - cy), 60) << px << "," << py;
      // r1 grows along +i (down-right), r2 along +j (down-left).
      ASSERT_EQ(t.r1, 2 * (px - cx) + 3 * (py - cy) + 60);
      ASSERT_EQ(t.r2, 3 * (py - cy) - 2 * (px - cx) + 60);
    }
  }
}

TEST(Projection, QuarterOfTheDiamond) {
  struct Case {
    int32_t dx, dy;  // from the diamond's centre
    TQuarter q;
  };
  const Case cases[] = {
      {10, -8, TQuarter::UpperRight}, {-10, -8, TQuarter::UpperLeft}, {-10, 8, TQuarter::LowerLeft},
      {10, 8, TQuarter::LowerRight},  {0, -19, TQuarter::UpperRight},  // the top corner: r1 = r2
      {-29, 0, TQuarter::LowerLeft},                                   // the left corner: r1 + r2 = 120
  };
  const int32_t sj = 30, i = 20, j = 11;
  for (const Case& c : cases) {
    const int32_t px = view::TileWorldX(i, j, sj) + 30 + c.dx;
    const int32_t py = view::TileWorldY(i, j) + 20 + c.dy;
    const view::TTilePoint t = view::WorldToTile(px, py, sj);
    ASSERT_EQ(t.i, i);
    ASSERT_EQ(t.j, j);
    EXPECT_EQ(view::QuarterOf(t.r1, t.r2), c.q) << c.dx << "," << c.dy;
  }
}

TEST(Projection, FirstRowOfEachQuarter) {
  struct Case {
    int32_t dx, dy;
    int32_t si, sj;  // expected start relative to T
    bool alongJFirst;
  };
  const Case cases[] = {
      {10, -8, 0, -1, true},    // upper right: (i0, j0 - 1), +j first
      {-10, -8, -1, 0, false},  // upper left: (i0 - 1, j0), +i first
      {-10, 8, 0, 0, true},     // lower left: T, +j first
      {10, 8, 0, 0, false},     // lower right: T, +i first
  };
  const int32_t sj = 30, i = 23, j = 21;
  for (const Case& c : cases) {
    const int32_t px = view::TileWorldX(i, j, sj) + 30 + c.dx;
    const int32_t py = view::TileWorldY(i, j) + 20 + c.dy;
    const view::TRowPlan plan = view::FirstRow(px, py, sj);
    EXPECT_EQ(plan.StartI, i + c.si) << c.dx << "," << c.dy;
    EXPECT_EQ(plan.StartJ, j + c.sj) << c.dx << "," << c.dy;
    EXPECT_EQ(plan.AlongJFirst, c.alongJFirst) << c.dx << "," << c.dy;
  }
}

TEST(Projection, RowsAdvanceAlternatelyOneTileDown) {
  const view::TRowPlan plan{10, 4, true};
  int32_t i = 0, j = 0;
  const std::pair<int32_t, int32_t> expected[] = {{10, 4}, {10, 5}, {11, 5}, {11, 6}, {12, 6}};
  for (int32_t k = 0; k < 5; ++k) {
    view::RowStart(plan, k, &i, &j);
    EXPECT_EQ(std::make_pair(i, j), expected[k]) << "row " << k;
  }
  view::RowStart({10, 4, false}, 1, &i, &j);
  EXPECT_EQ(std::make_pair(i, j), std::make_pair(11, 4));
  EXPECT_EQ(view::RowsFor(320), 22);
  EXPECT_EQ(view::TilesPerRowFor(480), 9);
}

// Wherever the window stands, the 22 x 9 tiles of the plan cover every floor
// box that reaches into the 480 x 320 window, and the first row starts at or
// above the window's top edge.
TEST(Projection, RowPlanCoversTheWholeWindow) {
  std::mt19937 rng(777);
  const int32_t sj = 30;
  std::uniform_int_distribution<int32_t> mx(0, 1800), my(0, 1400);
  for (int32_t n = 0; n < 300; ++n) {
    const int32_t mapx = mx(rng), mapy = my(rng);
    const view::TRowPlan plan = view::FirstRow(mapx, mapy, sj);
    std::set<std::pair<int32_t, int32_t>> visited;
    for (int32_t k = 0; k < view::RowsFor(320); ++k) {
      int32_t i = 0, j = 0;
      view::RowStart(plan, k, &i, &j);
      if (k == 0) {
        ASSERT_LE(view::TileWorldY(i, j), mapy);
      }
      for (int32_t t = 0; t < view::TilesPerRowFor(480); ++t) visited.insert({i + t, j - t});
    }
    // Every tile (even outside a map) whose box overlaps the window.
    const view::TTilePoint c = view::WorldToTile(mapx + 240, mapy + 160, sj);
    for (int32_t i = c.i - 20; i <= c.i + 20; ++i) {
      for (int32_t j = c.j - 20; j <= c.j + 20; ++j) {
        const int32_t x = view::TileWorldX(i, j, sj), y = view::TileWorldY(i, j);
        const bool overlaps = x + 60 > mapx && x < mapx + 480 && y + 40 > mapy && y < mapy + 320;
        if (overlaps) {
          ASSERT_TRUE(visited.count({i, j})) << "tile " << i << "," << j << " at " << mapx << "," << mapy;
        }
      }
    }
  }
}

TEST(Projection, UnitAndProjectileOffsets) {
  // A unit walking north: registered on its old tile with positive ShftJ,
  // then on the new tile (j - 1) with negative ShftJ; its front tile stays
  // the old one and its screen position moves on without a jump.
  const int32_t sj = 30, i = 20, j = 10;
  int32_t lastX = 0, lastY = 0;
  for (int32_t step = 0; step <= 120; ++step) {
    const bool crossed = step > 60;
    const int32_t posJ = crossed ? j - 1 : j;
    const int32_t shftJ = crossed ? step - 120 : step;
    int32_t ti = 0, tj = 0;
    view::UnitFrontTile(i, posJ, 0, shftJ, &ti, &tj);
    if (step < 120) {
      EXPECT_EQ(ti, i);
      EXPECT_EQ(tj, j) << "step " << step;
    }
    const int32_t x = view::TileWorldX(i, posJ, sj) + view::UnitOffsetX(0, shftJ);
    const int32_t y = view::TileWorldY(i, posJ) + view::UnitOffsetY(0, shftJ);
    if (step > 0) {
      EXPECT_LE(std::abs(x - lastX), 1) << "step " << step;
      EXPECT_LE(std::abs(y - lastY), 1) << "step " << step;
    }
    lastX = x, lastY = y;
  }
  // The walk ends 30 right and 20 up of where it began.
  EXPECT_EQ(lastX, view::TileWorldX(i, j, sj) + 30);
  EXPECT_EQ(lastY, view::TileWorldY(i, j) - 20);
  // Each quotient truncates toward zero on its own.
  EXPECT_EQ(view::UnitOffsetX(-7, 0), 1);
  EXPECT_EQ(view::UnitOffsetY(-7, 0), 1);
  EXPECT_EQ(view::BulletOffsetX(-7, 5), -1 - 1);
  EXPECT_EQ(view::BulletOffsetY(-7, 5), -1 + 0);
  EXPECT_EQ(view::BulletOffsetX(59, -59), 14 + 14);
}

}  // namespace
