// Point lights, their rectangles, the unit and projectile lights and the cap.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "map/map.h"
#include "tests/map/map_test_util.h"
#include "units/bullet.h"
#include "units/hm.h"

using namespace vorntest;

namespace {

class Light : public ::testing::Test {
 protected:
  void SetUp() override {
    UseHeadlessClock();
    MakeOpenMap(&map, 30, 30);
  }
  // Light added at grid point (i, j) as seen from each of its up to four tiles.
  void ExpectPoint(int i, int j, int v) {
    SCOPED_TRACE(::testing::Message() << "grid point " << i << "," << j);
    const int sj = map.SizeJ;
    if (map.Inside(i, j)) {
      EXPECT_EQ(map.LNW[i * sj + j], v);
    }
    if (map.Inside(i - 1, j)) {
      EXPECT_EQ(map.LNE[(i - 1) * sj + j], v);
    }
    if (map.Inside(i, j - 1)) {
      EXPECT_EQ(map.LSW[i * sj + j - 1], v);
    }
    if (map.Inside(i - 1, j - 1)) {
      EXPECT_EQ(map.LSE[(i - 1) * sj + j - 1], v);
    }
  }
  void ClearCurrent() {
    for (auto* a : {&map.LNW, &map.LNE, &map.LSW, &map.LSE}) std::fill(a->begin(), a->end(), 0);
  }
  VideoFixture vf;
  TMap map{&vf.video};
};

TEST_F(Light, UnitLightExampleValues) {
  map.AddLightSource(10.5f, 10.5f, 140, 5);
  ExpectPoint(10, 10, 81);
  ExpectPoint(11, 11, 81);
  ExpectPoint(12, 10, 50);
  ExpectPoint(12, 12, 35);
  ExpectPoint(13, 10, 26);
  ExpectPoint(14, 10, 10);
  ExpectPoint(15, 10, 0);
  ExpectPoint(10, 16, 0);
}

TEST_F(Light, ProjectileLightExampleValues) {
  map.AddLightSource(10.5f, 10.5f, 90, 4);
  ExpectPoint(10, 10, 44);
  ExpectPoint(12, 10, 24);
  ExpectPoint(13, 10, 9);
  ExpectPoint(14, 10, 0);
}

TEST_F(Light, RectangleLimitsTheTilesLit) {
  map.AddLightSourceRect(26.0f, 22.0f, 140, 5, 25, 21, 28, 27);
  const int sj = map.SizeJ;
  for (int j = 0; j < 30; j++) {
    EXPECT_EQ(map.LNE[24 * sj + j], 0) << j;  // tile (24, j) is outside even where the circle reaches
    EXPECT_EQ(map.LNW[24 * sj + j], 0) << j;
  }
  // Tile (25, 21) is lit at all four corners, including its west corners on grid line 25.
  for (auto* a : {&map.LNW, &map.LNE, &map.LSW, &map.LSE}) EXPECT_GT((*a)[25 * sj + 21], 0);
  // Grid points past the last tile (i = 29) still light the east corners of tile 28.
  EXPECT_GT(map.LNE[28 * sj + 22], 0);
  EXPECT_EQ(map.LNW[29 * sj + 22], 0);
  EXPECT_EQ(map.LSW[26 * sj + 20], 0);  // j = 20 is above the rectangle
}

TEST_F(Light, UnitsAndProjectilesAddUpAndAreCapped) {
  // A map smaller than the flickering lights' rectangles: they are clipped, never outside the arrays.
  std::srand(1);
  for (auto* a : {&map.SrcLNW, &map.SrcLNE, &map.SrcLSW, &map.SrcLSE}) std::fill(a->begin(), a->end(), 200);
  map.HM[0] = new THM(&map, "A", "F", 5, 5, 5, 1);
  map.HM[1] = new THM(&map, "B", "F", 6, 5, 5, 2);
  map.CalculateLight();
  const int sj = map.SizeJ;
  EXPECT_EQ(map.LNE[5 * sj + 5], 255);
  EXPECT_EQ(map.LNW[0], 200);  // far from every light
  for (auto* a : {&map.LNW, &map.LNE, &map.LSW, &map.LSE})
    for (int32_t v : *a) ASSERT_LE(v, 255);
}

TEST_F(Light, UnitLightFollowsItsShiftAndProjectileItsOffset) {
  map.HM[0] = new THM(&map, "A", "F", 10, 10, 3, 1);
  map.HM[0]->ShftI = -60;  // half way east: drawn at i = 10.5
  std::srand(7);           // the same flicker in every computation below
  map.CalculateLight();
  const std::vector<int32_t> unitLNW = map.LNW;
  delete map.HM[0];
  map.HM[0] = nullptr;
  std::srand(7);
  map.CalculateLight();
  const std::vector<int32_t> none = map.LNW;
  ClearCurrent();
  map.AddLightSource(11.0f, 10.5f, 140, 5);
  for (int k = 0; k < 30 * 30; k++) ASSERT_EQ(unitLNW[k], none[k] + map.LNW[k]) << k;

  TBullet* b = map.AddBullet(nullptr, "Test", 3, 3);
  b->ShftI = 30;  // a projectile's shift points along the axis
  std::srand(7);
  map.CalculateLight();
  const std::vector<int32_t> withBullet = map.LNW;
  ClearCurrent();
  map.AddLightSource(3.75f, 3.5f, 90, 4);
  for (int k = 0; k < 30 * 30; k++) ASSERT_EQ(withBullet[k], none[k] + map.LNW[k]) << k;
}

TEST(LightFlicker, OnlyTheThreeLightsInsideTheirRectangles) {
  TMap map(nullptr);
  MakeOpenMap(&map, 40, 30);
  map.CalculateLight();
  const int sj = map.SizeJ;
  int lit = 0;
  for (int i = 0; i < 40; i++) {
    for (int j = 0; j < 30; j++) {
      const bool inA = i >= 25 && i <= 38 && j >= 21 && j <= 27;
      const bool inB = i >= 20 && i <= 38 && j >= 1 && j <= 10;
      const int32_t sum =
          map.LNW[i * sj + j] + map.LNE[i * sj + j] + map.LSW[i * sj + j] + map.LSE[i * sj + j];
      if (!inA && !inB) {
        EXPECT_EQ(sum, 0) << i << "," << j;
      }
      lit += sum > 0;
    }
  }
  EXPECT_GT(lit, 40);
}

}  // namespace

// Points far from a light are skipped before their exponential; the result
// must be what the falloff gives at every grid point of the visited square.
TEST_F(Light, SkippingDistantPointsChangesNothing) {
  std::srand(7);
  for (int round = 0; round < 200; round++) {
    const float li = static_cast<float>(std::rand() % 3000) / 100.0f;
    const float lj = static_cast<float>(std::rand() % 3000) / 100.0f;
    const int bright = std::rand() % 260, radius = 1 + std::rand() % 8;
    ClearCurrent();
    map.AddLightSource(li, lj, bright, radius);
    const float at = static_cast<float>(bright / std::exp(0.4 * radius) + 5);
    for (int i = 0; i <= map.SizeI; i++)
      for (int j = 0; j <= map.SizeJ; j++) {
        const bool visited = i >= static_cast<int>(li - radius) - 1 && i <= static_cast<int>(li + radius) + 1 &&
                             j >= static_cast<int>(lj - radius) - 1 && j <= static_cast<int>(lj + radius) + 1;
        const double d = std::sqrt((i - double(li)) * (i - double(li)) + (j - double(lj)) * (j - double(lj)));
        const int x = visited ? std::max(0, static_cast<int>(bright / std::exp(0.4 * d) - at)) : 0;
        ExpectPoint(i, j, x);
        if (HasFailure()) return;
      }
  }
}
