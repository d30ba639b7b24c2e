// Projectile flight, hits, wall rules, target extension and skin animation.
#include <gtest/gtest.h>

#include <functional>

#include "map/map.h"
#include "resource/resource.h"
#include "tests/map/map_test_util.h"
#include "units/bullet.h"
#include "units/hm.h"

using namespace vorntest;

namespace {

// Positions here are a tile plus a shift from its centre, with 120 units to a tile: the centre of
// tile 5 is point 5 * 120 + 60 = 660. A straight flight covers one unit per millisecond. The map
// takes the address of vf.video, so vf must stay declared before it.
class Bullet : public ::testing::Test {
 protected:
  void SetUp() override {
    UseHeadlessClock();
    MakeOpenMap(&map, 50, 40);
  }
  // Needs a free slot in the map: AddBullet returns nullptr when all are taken, and the result is
  // used unchecked.
  TBullet* Throw(THM* from, int i, int j, int ti, int tj) {
    TBullet* b = map.AddBullet(from, "Test", i, j);
    b->FlyTo(ti, tj);
    return b;
  }
  // The slot must be empty, since its pointer is simply overwritten. The unit's number in the
  // map's mask is slot + 1, which leaves 0 for a free tile. Units start with Health 90, the value
  // the tests below compare against.
  THM* Unit(int slot, int i, int j) {
    map.HM[slot] = new THM(&map, "U", "F", i, j, 5, slot + 1);
    return map.HM[slot];
  }
  VideoFixture vf;
  TMap map{&vf.video};
};

// The first 60 ms lead from 660 to 720, which is exactly the edge between the tiles. The edge
// already counts as tile 6, hence shift -60 and not tile 5 with +60.
TEST_F(Bullet, CrossesATileIn120Milliseconds) {
  TBullet* b = Throw(nullptr, 5, 5, 6, 5);
  b->Process(60);
  EXPECT_EQ(b->PosI, 6);
  EXPECT_EQ(b->ShftI, -60);
  EXPECT_EQ(b->PosJ, 5);
  EXPECT_EQ(b->ShftJ, 0);
  b->Process(60);
  EXPECT_EQ(b->PosI, 6);
  EXPECT_EQ(b->ShftI, 0);
  EXPECT_FALSE(b->Finished());
}

// The target's centre is at 7 * 120 + 60 = 900 and its zone begins 40 units before it, at 860. The
// hit at 870 leaves shift 870 - 900 = -30. The aim (6, 5) only gives the direction; the flight
// goes on past it. A hit costs 5 Health, and the thrower's own tile does not count.
TEST_F(Bullet, HitsTheFirstOtherUnitInItsCentralZone) {
  THM* thrower = Unit(0, 5, 5);
  THM* target = Unit(1, 7, 5);
  TBullet* b = Throw(thrower, 5, 5, 6, 5);
  b->Process(50);
  EXPECT_EQ(b->ShftI, 50);
  EXPECT_EQ(thrower->Health, 90);
  for (int k = 0; k < 7; k++) b->Process(20);  // up to point 850: not yet inside the zone
  EXPECT_FALSE(b->Finished());
  b->Process(20);  // point 870 > 860
  EXPECT_TRUE(b->Finished());
  EXPECT_EQ(b->PosI, 7);
  EXPECT_EQ(b->ShftI, -30);
  EXPECT_EQ(target->Health, 85);
  EXPECT_EQ(thrower->Health, 90);
  b->Process(500);  // finished: no more movement
  EXPECT_EQ(b->ShftI, -30);
}

TEST_F(Bullet, HealthDoesNotFallBelowZero) {
  THM* target = Unit(1, 7, 5);
  target->Health = 3;
  TBullet* b = Throw(nullptr, 5, 5, 6, 5);
  b->Process(1000);
  EXPECT_TRUE(b->Finished());
  EXPECT_EQ(target->Health, 0);
}

// The wall is on the west edge of tile 7, at point 840. A stopped bullet may rest anywhere in the
// last 20 units before it, 820 to 839, which is shift 40 to 59 in tile 6.
TEST_F(Bullet, WallKindsOnTheWay) {
  struct {
    uint32_t kind;
    bool stops;
  } kinds[] = {{WallPlain, true}, {WallDoorClosed, true}, {WallDoorOpen, false}, {WallWindow, false}};
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.kind);
    MakeOpenMap(&map, 50, 40);
    THM* target = Unit(1, 7, 5);
    Tile(&map, 7, 5).LWall = 2;
    Tile(&map, 7, 5).LWObj = k.kind;
    TBullet* b = Throw(nullptr, 5, 5, 6, 5);
    b->Process(1000);
    EXPECT_TRUE(b->Finished());
    if (k.stops) {
      EXPECT_EQ(b->PosI, 6);
      EXPECT_GE(b->ShftI, 40);
      EXPECT_LE(b->ShftI, 59);
      EXPECT_EQ(target->Health, 90);
    } else {
      EXPECT_EQ(b->PosI, 7);
      EXPECT_EQ(target->Health, 85);
    }
    // Clears the unit and the bullet by hand, so that the next kind finds unit slot 1 and bullet
    // slot 0 empty. The count has to be reset together with the pointer.
    map.KillHM(1);
    delete map.Bullet[0];
    map.Bullet[0] = nullptr;
    map.Bullets = 0;
  }
}

// In each case the bullet ends in the last tile before the obstacle. RWall is a tile's north edge,
// so the wall on (5, 7) stops a southward flight in row 6.
TEST_F(Bullet, StoppedByVoidBlockingObjectsAndNorthWalls) {
  TBullet* a = Throw(nullptr, 5, 5, 5, 8);  // southward
  Tile(&map, 5, 7).RWall = 1;
  a->Process(1000);
  EXPECT_TRUE(a->Finished());
  EXPECT_EQ(a->PosJ, 6);

  map.SC.TotalObjects = 1;
  map.SC.Objects = std::make_unique<TMapObject[]>(1);
  map.SC.Objects[0].Pos = 0;
  Tile(&map, 10, 20).Object = 1;
  TBullet* b = Throw(nullptr, 5, 20, 6, 20);
  b->Process(1000);
  EXPECT_EQ(b->PosI, 9);
  EXPECT_TRUE(b->Finished());

  Tile(&map, 8, 30).Visible = 0;
  TBullet* c = Throw(nullptr, 5, 30, 6, 30);
  c->Process(1000);
  EXPECT_EQ(c->PosI, 7);
}

// At 45 degrees, 150 ms move the bullet about 106 units along each axis, from 660 to 766. That
// passes the corner at 720 but not the next one at 840, so just one corner is judged. The mask
// index is i * 40 + j, which makes 5 * 40 + 6 the side tile (5, 6).
TEST_F(Bullet, DiagonalPastACorner) {
  struct {
    const char* what;
    std::function<void(TMap&)> set;
    bool stops;
  } cases[] = {
      {"open", [](TMap&) {}, false},
      {"west wall of the east side tile", [](TMap& m) { Tile(&m, 6, 5).LWall = 1; }, true},
      {"north wall of the target", [](TMap& m) { Tile(&m, 6, 6).RWall = 1; }, true},
      {"window on the target's west",
       [](TMap& m) { Tile(&m, 6, 6).LWall = 1, Tile(&m, 6, 6).LWObj = WallWindow; }, false},
      {"void side tile", [](TMap& m) { Tile(&m, 5, 6).Visible = 0; }, true},
      {"unit on a side tile", [](TMap& m) { m.HMMask[5 * 40 + 6] = 9; }, false},
  };
  for (const auto& c : cases) {
    // A fresh map for each case, or the wall of an earlier case would stop a later one that should
    // pass.
    MakeOpenMap(&map, 50, 40);
    c.set(map);
    TBullet b(&map, nullptr, "Test", 5, 5, 0);
    b.FlyTo(9, 9);
    b.Process(150);
    EXPECT_EQ(b.PosI, c.stops ? 5 : 6) << c.what;
    EXPECT_EQ(b.PosJ, c.stops ? 5 : 6) << c.what;
    EXPECT_EQ(b.Finished(), c.stops) << c.what;
  }
}

// The target is start + k * (aim - start), where k is 40 divided by the distance, cut to a whole
// number. For the first case that is 5 + 13 * 3 = 44. An aim on the own tile has distance 0 and
// must stay where it is.
TEST_F(Bullet, FlyToExtendsTheAimWithinFortyTiles) {
  struct {
    int i, j, toI, toJ;
  } cases[] = {
      {8, 5, 44, 5},   // 3 east: k = 13
      {5, 30, 5, 30},  // 25 away: kept
      {5, 25, 5, 45},  // 20 away: k = 2
      {46, 5, 5, 5},   // 41 away: k = 0, the own tile
      {5, 5, 5, 5},    // the own tile
      {6, 6, 33, 33},  // diagonal, 40 / 1.414 = 28
  };
  for (const auto& c : cases) {
    TBullet b(&map, nullptr, "Test", 5, 5, 0);
    b.FlyTo(c.i, c.j);
    EXPECT_EQ(b.ToI, c.toI) << c.i << "," << c.j;
    EXPECT_EQ(b.ToJ, c.toJ) << c.i << "," << c.j;
  }
  // With k = 0 the target is the tile it starts from, so the flight is over in the first call.
  TBullet far(&map, nullptr, "Test", 5, 5, 0);
  far.FlyTo(46, 5);
  far.Process(20);
  EXPECT_TRUE(far.Finished());
  EXPECT_EQ(far.PosI, 5);
}

// 25 tiles are 3000 units, so at most 1000 ms per call makes three calls the minimum. The bullet
// must halt on the centre of the target tile and not overshoot in the fourth.
TEST_F(Bullet, EndsOnArrivingAtAKeptTarget) {
  TBullet* b = Throw(nullptr, 5, 5, 30, 5);
  for (int k = 0; k < 4; k++) b->Process(1000);
  EXPECT_TRUE(b->Finished());
  EXPECT_EQ(b->PosI, 30);
  EXPECT_EQ(b->ShftI, 0);
}

TEST_F(Bullet, AtMostOneSecondPerCall) {
  TBullet* b = Throw(nullptr, 5, 5, 6, 5);
  b->Process(5000);
  EXPECT_EQ(b->PosI, 13);  // point 660 + 1000 = 1660
  EXPECT_EQ(b->ShftI, 40);
}

// The aim is (-3, 14) away, about 14.3 tiles, so k = 2 gives 5 - 6 = -1. Here -1 is a real target
// coordinate, so InFlight must not read it as having no target.
TEST_F(Bullet, ATargetAtMinusOneFliesOffTheMapAndStopsAtItsBorder) {
  TBullet* b = Throw(nullptr, 5, 5, 2, 19);  // k = 2: the target is (-1, 33)
  ASSERT_EQ(b->ToI, -1);
  EXPECT_TRUE(b->InFlight());
  for (int k = 0; k < 6; k++) b->Process(1000);
  EXPECT_TRUE(b->Finished());
  EXPECT_EQ(b->PosI, 0);
  EXPECT_GT(b->PosJ, 10);
}

// Each aim is extended to a target beyond the 50 by 40 map. The bullet must end on the last tile
// inside it, so its position remains a valid tile.
TEST_F(Bullet, LeavesTheMapAcrossEveryBorder) {
  struct {
    int i, j, ai, aj, endI, endJ;
  } cases[] = {{5, 5, 5, 0, 5, 0}, {5, 5, 0, 5, 0, 5}, {40, 5, 41, 5, 49, 5}, {5, 30, 5, 31, 5, 39}};
  for (const auto& c : cases) {
    TBullet b(&map, nullptr, "Test", c.i, c.j, 0);
    b.FlyTo(c.ai, c.aj);
    for (int k = 0; k < 6; k++) b.Process(1000);
    EXPECT_TRUE(b.Finished());
    EXPECT_EQ(b.PosI, c.endI);
    EXPECT_EQ(b.PosJ, c.endJ);
  }
}

// The bullet outlives its thrower here, so flying on and hitting must not depend on that unit
// still existing.
TEST_F(Bullet, AThrowerThatDiedIsNeverTouched) {
  THM* thrower = Unit(0, 5, 5);
  THM* target = Unit(1, 9, 5);
  TBullet* b = Throw(thrower, 5, 5, 6, 5);
  b->Process(50);
  map.KillHM(0);  // the thrower dies while its fireball flies
  b->Process(1000);
  EXPECT_TRUE(b->Finished());
  EXPECT_EQ(target->Health, 85);
}

// Slots fill from 0 upwards and Tag holds the slot's index. A refused bullet leaves the count
// unchanged.
TEST_F(Bullet, AtMostTenInFlight) {
  for (int k = 0; k < MaxBullets; k++) {
    TBullet* b = map.AddBullet(nullptr, "Test", 1, 1);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->Tag, k);
    EXPECT_EQ(map.Bullet[k], b);
  }
  EXPECT_EQ(map.AddBullet(nullptr, "Test", 1, 1), nullptr);
  EXPECT_EQ(map.Bullets, MaxBullets);
}

// Loading stops at the missing "Fire 03", so "Fire 04" is not used. GetCurrentSprite moves
// LastTimeDraw on by whole periods, which is why the times asked for must rise: at t0 + 399, 299
// ms have passed since t0 + 100, two periods that lead back to the same one of two pictures.
TEST_F(Bullet, SkinIsTheUnbrokenRunAndCyclesEvery100Ms) {
  TempDir dir;
  WriteArchive("fire.res", {{"Fire 01", Bmp24(3, 3, 1, 1, 1)},
                            {"Fire 02", Bmp24(3, 3, 1, 1, 1)},
                            {"Fire 04", Bmp24(3, 3, 1, 1, 1)}});
  TResourceManager rm("fire.res", &vf.video);
  TBullet b(&map, nullptr, "Test", 1, 1, 0);
  EXPECT_EQ(b.GetCurrentSprite(map.Now), nullptr);
  b.LoadSkin(&rm, "Fire");
  EXPECT_EQ(b.Sprites, 2);
  const uint32_t t0 = b.LastTimeDraw;
  EXPECT_EQ(b.GetCurrentSprite(t0 + 99), &b.Skin[0]);
  EXPECT_EQ(b.GetCurrentSprite(t0 + 150), &b.Skin[1]);
  EXPECT_EQ(b.LastTimeDraw, t0 + 100);                  // 50 ms carried
  EXPECT_EQ(b.GetCurrentSprite(t0 + 399), &b.Skin[1]);  // two more periods
  EXPECT_EQ(b.GetCurrentSprite(t0 + 400), &b.Skin[0]);
  EXPECT_EQ(b.Skin[0].kx, 3);
}

}  // namespace

namespace {

// FirstHit foretells what a real throw at the same moment does, over many
// aims past a wall, a window and two units, and changes nothing itself.
TEST_F(Bullet, FirstHitForetellsTheRealThrowAndHurtsNobody) {
  for (int j = 10; j < 20; j++) Tile(&map, 12, j).LWall = 1;  // plain wall on the west edge of i 12
  for (int j = 20; j < 26; j++) Tile(&map, 12, j).LWall = 1, Tile(&map, 12, j).LWObj = WallWindow;
  THM* thrower = Unit(0, 8, 18);
  Unit(1, 15, 15);
  Unit(2, 16, 22);
  int hits = 0, misses = 0;
  for (int ti = 0; ti < 30; ti += 3) {
    for (int tj = 0; tj < 36; tj += 3) {
      // Must be asked before the throw, while all units still have their full 90. The loop after
      // it shows that the question itself cost nobody Health.
      THM* foretold = TBullet::FirstHit(&map, thrower, 8, 18, ti, tj, 100);
      for (int s = 0; s < 3; s++) ASSERT_EQ(map.HM[s]->Health, 90);
      TBullet* b = Throw(thrower, 8, 18, ti, tj);
      b->Process(TBullet::HeadStartMs);
      // A target is at most 40 tiles or 4800 units away, so 100 slices of 100 ms are ample; the
      // limit only keeps a bullet that never finishes from hanging the test.
      for (int n = 0; n < 100 && !b->Finished(); n++) b->Process(100);
      THM* hit = nullptr;
      // A changed Health reveals which unit was hit. It is set back to 90 at once, so the next aim
      // starts from the same state.
      for (int s = 0; s < 3; s++)
        if (map.HM[s]->Health != 90) hit = map.HM[s], map.HM[s]->Health = 90;
      EXPECT_EQ(foretold, hit) << "aim (" << ti << ", " << tj << ")";
      (hit ? hits : misses)++;
      delete map.Bullet[0];
      map.Bullet[0] = nullptr;
      map.Bullets = 0;
    }
  }
  EXPECT_GT(hits, 2);  // both sides of the question were asked
  EXPECT_GT(misses, 2);
}

}  // namespace
