// Point lights, their rectangles, the unit and projectile lights and the cap.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>

#include "map/map.h"
#include "platform/gnu_rand.h"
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
  map.CalculateLight();
  const std::vector<int32_t> unitLNW = map.LNW;
  delete map.HM[0];
  map.HM[0] = nullptr;
  map.CalculateLight();
  const std::vector<int32_t> none = map.LNW;
  ClearCurrent();
  map.AddLightSource(11.0f, 10.5f, 140, 5);
  for (int k = 0; k < 30 * 30; k++) ASSERT_EQ(unitLNW[k], none[k] + map.LNW[k]) << k;

  TBullet* b = map.AddBullet(nullptr, "Test", 3, 3);
  b->ShftI = 30;  // a projectile's shift points along the axis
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
// must be what the falloff gives at every grid point of the visited square,
// for small lights and for lights wider than the part of a row worked out at once.
TEST_F(Light, SkippingDistantPointsChangesNothing) {
  struct Kind {
    int si, sj, rounds, brightEnd, maxRadius;
  };
  for (const Kind& kind : {Kind{30, 30, 200, 260, 8}, Kind{150, 90, 20, 1000000, 60}}) {
    MakeOpenMap(&map, kind.si, kind.sj);
    for (int round = 0; round < kind.rounds; round++) {
      const float li = static_cast<float>(std::rand() % (kind.si * 100)) / 100.0f;
      const float lj = static_cast<float>(std::rand() % (kind.sj * 100)) / 100.0f;
      const int bright = std::rand() % kind.brightEnd, radius = 1 + std::rand() % kind.maxRadius;
      SCOPED_TRACE(::testing::Message() << "light " << li << "," << lj << " " << bright << " " << radius);
      ClearCurrent();
      map.AddLightSource(li, lj, bright, radius);
      const float at = static_cast<float>(bright / std::exp(0.4 * radius) + 5);
      for (int i = 0; i <= map.SizeI; i++)
        for (int j = 0; j <= map.SizeJ; j++) {
          const bool visited =
              i >= static_cast<int>(li - radius) - 1 && i <= static_cast<int>(li + radius) + 1 &&
              j >= static_cast<int>(lj - radius) - 1 && j <= static_cast<int>(lj + radius) + 1;
          const double d =
              std::sqrt((i - double(li)) * (i - double(li)) + (j - double(lj)) * (j - double(lj)));
          const int x = visited ? std::max(0, static_cast<int>(bright / std::exp(0.4 * d) - at)) : 0;
          ExpectPoint(i, j, x);
          if (HasFailure()) return;
        }
    }
  }
}

namespace {

void ExpectSameLight(const TMap& fast, const TMap& plain) {
  ASSERT_EQ(fast.LNW, plain.LNW);
  ASSERT_EQ(fast.LNE, plain.LNE);
  ASSERT_EQ(fast.LSW, plain.LSW);
  ASSERT_EQ(fast.LSE, plain.LSE);
}

}  // namespace

// The light of every frame equals the plain computation (a full copy of the
// static light, every light added, the whole map capped), whatever moved,
// appeared or vanished since the frame before: on random levels with static
// values beyond 0..255, units and projectiles that wander, and frames with
// more lights than the restore list holds.
TEST(LightIncremental, EveryFrameEqualsAFullComputation) {
  UseHeadlessClock();
  VideoFixture vf;
  std::mt19937 rng(12345);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  for (int level = 0; level < 12; level++) {
    const int si = pick(8, 70), sj = pick(8, 70);
    TMap fast(&vf.video), plain(&vf.video);
    MakeOpenMap(&fast, si, sj);
    MakeOpenMap(&plain, si, sj);
    for (auto* a : {&fast.SrcLNW, &fast.SrcLNE, &fast.SrcLSW, &fast.SrcLSE})
      for (int32_t& v : *a) v = pick(-20, 300);
    plain.SrcLNW = fast.SrcLNW, plain.SrcLNE = fast.SrcLNE, plain.SrcLSW = fast.SrcLSW,
    plain.SrcLSE = fast.SrcLSE;
    for (int frame = 0; frame < 60; frame++) {
      SCOPED_TRACE(::testing::Message() << "level " << level << " frame " << frame);
      // Units appear, vanish and move; projectiles come and go.
      const int slot = pick(0, MaxHM - 1);
      const int ui = pick(0, si - 1), uj = pick(0, sj - 1), shi = pick(-119, 119), shj = pick(-119, 119);
      for (TMap* m : {&fast, &plain}) {
        if (!m->HM[slot]) {
          m->HM[slot] = new THM(m, "U", "F", ui, uj, 1, slot + 1);
        } else if (frame % 7 == 0) {
          delete m->HM[slot];
          m->HM[slot] = nullptr;
        } else {
          m->HM[slot]->PosI = ui, m->HM[slot]->PosJ = uj, m->HM[slot]->ShftI = shi, m->HM[slot]->ShftJ = shj;
        }
      }
      const int bullets = pick(0, 3), bi = pick(0, si - 1), bj = pick(0, sj - 1);
      for (TMap* m : {&fast, &plain}) {
        for (int k = 0; k < m->Bullets; k++) delete m->Bullet[k], m->Bullet[k] = nullptr;
        m->Bullets = 0;
        for (int k = 0; k < bullets; k++) m->AddBullet(nullptr, "Test", (bi + 3 * k) % si, bj);
      }
      const bool crowd = frame % 11 == 5;  // more lights than the restore list holds
      const unsigned seed = static_cast<unsigned>(frame + 100 * level);
      for (TMap* m : {&fast, &plain}) {
        if (m == &plain) m->ResetLight();
        platform::GnuRand draws(seed);
        TMap::TFlickerDraw flicker;
        for (auto& light : flicker)
          for (int32_t& r : light) r = draws.Next();
        m->CalculateLight(flicker);
        if (crowd)
          for (int n = 0; n < 70; n++) m->AddLightSource(float(n % si) + 0.5f, float(n % sj), 60, 3);
      }
      ASSERT_NO_FATAL_FAILURE(ExpectSameLight(fast, plain));
    }
  }
}

// A unit standing still has its light added again from the frame before;
// every frame must still equal the plain computation while units stand,
// walk, appear, die, stand at the map's edges or light the same tiles.
TEST(LightIncremental, StandingUnitsEqualAFullComputation) {
  UseHeadlessClock();
  VideoFixture vf;
  constexpr int Gone = -1;  // as i: the slot is emptied
  struct Unit {
    int slot, i, j, shftI, shftJ;
  };
  struct Change {
    int frame;
    Unit u;
  };
  struct Case {
    const char* what;
    int si, sj;
    std::vector<Unit> start;
    std::vector<Change> changes;
  };
  const Case cases[] = {
      {"standing, walking a tile, standing",
       30,
       30,
       {{0, 10, 10, 0, 0}, {1, 4, 12, 0, 0}},
       {{4, {0, 10, 10, -30, 0}}, {5, {0, 10, 10, -60, 0}}, {6, {0, 11, 10, 0, 0}}, {9, {1, 4, 12, 0, 1}}}},
      {"appearing, dying, appearing again in the slot",
       20,
       20,
       {{0, 5, 5, 0, 0}},
       {{3, {2, 8, 8, 0, 0}}, {6, {2, Gone, 0, 0, 0}}, {8, {2, 8, 8, 0, 0}}, {9, {0, Gone, 0, 0, 0}}}},
      {"at the edges and corners, and beyond them",
       12,
       9,
       {{0, 0, 0, 119, 119}, {1, 11, 8, -119, -119}, {2, 0, 8, 0, 0}, {3, 11, 0, 0, 0}},
       {{4, {2, 0, 7, 0, 0}}, {7, {0, 0, 0, 0, 0}}, {9, {3, 11, 0, -119, 60}}}},
      {"lighting the same tiles",
       16,
       16,
       {{0, 5, 5, 0, 0}, {1, 5, 6, 0, 0}, {2, 6, 5, 0, 0}, {3, 6, 6, 0, 0}, {4, 7, 7, 60, -60}},
       {{3, {4, 6, 7, 0, 0}}, {5, {4, 5, 7, 0, 0}}, {8, {1, Gone, 0, 0, 0}}}},
      {"a map narrower than a light", 3, 40, {{0, 1, 20, 0, 0}, {1, 2, 3, 0, 0}}, {{5, {0, 1, 21, 0, 0}}}},
  };
  auto put = [](TMap* m, const Unit& u) {
    THM*& hm = m->HM[u.slot];
    if (u.i == Gone || !hm) delete hm, hm = nullptr;
    if (u.i == Gone) return;
    if (!hm) hm = new THM(m, "U", "F", u.i, u.j, 1, u.slot + 1);
    hm->PosI = u.i, hm->PosJ = u.j, hm->ShftI = u.shftI, hm->ShftJ = u.shftJ;
  };
  for (const Case& c : cases) {
    TMap fast(&vf.video), plain(&vf.video);
    for (TMap* m : {&fast, &plain}) {
      MakeOpenMap(m, c.si, c.sj);
      for (size_t k = 0; k < m->SrcLNW.size(); k++)
        m->SrcLNW[k] = m->SrcLSE[k] = static_cast<int32_t>(k % 300);
      for (const Unit& u : c.start) put(m, u);
    }
    for (int frame = 0; frame < 12; frame++) {
      SCOPED_TRACE(::testing::Message() << c.what << ", frame " << frame);
      for (const Change& ch : c.changes)
        if (ch.frame == frame) put(&fast, ch.u), put(&plain, ch.u);
      plain.ResetLight();
      for (TMap* m : {&fast, &plain}) std::srand(static_cast<unsigned>(frame)), m->CalculateLight();
      ASSERT_NO_FATAL_FAILURE(ExpectSameLight(fast, plain));
    }
  }
}
