// Unit construction, skins, orders and step processing.
#include <gtest/gtest.h>

#include <utility>

#include "map/map.h"
#include "platform/platform.h"
#include "resource/resource.h"
#include "tests/map/map_test_util.h"
#include "units/bullet.h"
#include "units/hm.h"

using namespace vorntest;

namespace {

class Unit : public ::testing::Test {
 protected:
  void SetUp() override {
    UseHeadlessClock();
    MakeOpenMap(&map, 12, 12);
    map.Now = 10000000;  // the match's game time, away from 0
  }
  THM* Make(int slot, int i, int j, int dir) {
    map.HM[slot] = new THM(&map, "Unit", "Foto 1", i, j, dir, slot + 1);
    return map.HM[slot];
  }
  VideoFixture vf;
  TMap map{&vf.video};
};

TEST_F(Unit, ConstructionMarksTheMaskAndDestructionClearsIt) {
  THM* u = Make(3, 4, 7, 6);
  EXPECT_EQ(map.GetHMMask(4, 7), 4);
  EXPECT_EQ(u->Direction, 6);
  EXPECT_EQ(u->AP, 30);
  EXPECT_EQ(u->MaxAP, 32);
  EXPECT_EQ(u->Health, 90);
  EXPECT_EQ(u->MaxHealth, 100);
  EXPECT_EQ(u->Mana, 50);
  EXPECT_EQ(u->MaxMana, 100);
  EXPECT_EQ(u->SmallStep, -1);
  EXPECT_EQ(u->ToI, -1);
  EXPECT_EQ(u->Selected, 0);
  u->NewTurn();
  EXPECT_EQ(u->AP, 32);
  u->SetPos(-1, -1);
  EXPECT_EQ(map.GetHMMask(4, 7), 0);
  u->SetPos(2, 2);
  EXPECT_EQ(map.GetHMMask(2, 2), 4);
  map.KillHM(3);
  EXPECT_EQ(map.GetHMMask(2, 2), 0);
}

TEST_F(Unit, SkinSuffixes) {
  EXPECT_STREQ(SkinSuffix(0), " N");
  EXPECT_STREQ(SkinSuffix(7), " NW");
  EXPECT_STREQ(SkinSuffix(8), " N 01");
  EXPECT_STREQ(SkinSuffix(17), " N 10");
  EXPECT_STREQ(SkinSuffix(18), " NE 01");
  EXPECT_STREQ(SkinSuffix(87), " NW 10");
}

TEST_F(Unit, SkinWithAGapAndTheCurrentPicture) {
  TempDir dir;
  WriteArchive("skin.res", {{"Hero N 01", Bmp24(5, 6, 1, 2, 3)},
                            {"Hero N 03", Bmp24(5, 6, 1, 2, 3)},
                            {"Hero S", Bmp24(7, 8, 1, 2, 3)},
                            {"Hero E 02", Bmp24(5, 6, 1, 2, 3)}});
  TResourceManager rm("skin.res", &vf.video);
  THM* u = Make(0, 1, 1, 5);
  u->LoadSkin(&rm, "Hero");
  EXPECT_EQ(u->MoveSprites, 3);  // the highest N walking frame found
  EXPECT_NE(ReadWholeFile("messages.txt").find("LoadSkin sprites loaded ( 4/88). Move sprites: 3\n"),
            std::string::npos);
  TSprite* s = u->GetCurrentSprite();
  EXPECT_EQ(s, &u->Skin[4]);
  EXPECT_EQ(s->kx, 7);
  EXPECT_EQ(s->ky, 8);
  u->Direction = 1;
  u->SmallStep = 0;
  EXPECT_EQ(u->GetCurrentSprite(), &u->Skin[8]);
  u->SmallStep = 60;  // frame (2 * 60 / 120) mod 3 = 1: the missing " N 02"
  EXPECT_EQ(u->GetCurrentSprite(), &u->Skin[9]);
  EXPECT_EQ(u->GetCurrentSprite()->surf, nullptr);
  u->Direction = 3;
  EXPECT_EQ(u->GetCurrentSprite(), &u->Skin[29]);  // " E 02"
  EXPECT_NE(u->GetCurrentSprite()->surf, nullptr);
  u->LoadSkin(&rm, "Nobody");  // reloading releases the old pictures; nothing found is no error
  EXPECT_EQ(u->MoveSprites, 0);
  EXPECT_EQ(u->GetCurrentSprite(), &u->Skin[2]);
}

TEST_F(Unit, TenWalkingFramesNeverShowTheTenth) {
  THM* u = Make(0, 1, 1, 1);
  u->MoveSprites = 10;
  for (int p = 0; p < 120; p++) {
    u->SmallStep = p;
    const long idx = u->GetCurrentSprite() - u->Skin;
    EXPECT_EQ(idx, 8 + 9 * p / 120);
  }
}

TEST_F(Unit, StraightStepRegistersOnTheNextTileAtProgress61) {
  THM* u = Make(0, 5, 5, 3);
  u->GoTo(6, 5);
  u->Process(1);  // plans and starts the step; the rest of the call is dropped
  EXPECT_EQ(u->SmallStep, 0);
  EXPECT_EQ(u->AP, 28);
  u->Process(250);  // 60 units
  EXPECT_EQ(u->SmallStep, 60);
  EXPECT_EQ(u->ShftI, -60);
  EXPECT_EQ(u->PosI, 5);
  EXPECT_EQ(map.GetHMMask(5, 5), 1);
  u->Process(5);  // 1 unit
  EXPECT_EQ(u->SmallStep, 61);
  EXPECT_EQ(u->PosI, 6);
  EXPECT_EQ(u->ShftI, 59);
  EXPECT_EQ(map.GetHMMask(5, 5), 0);
  EXPECT_EQ(map.GetHMMask(6, 5), 1);
  u->Process(250);
  EXPECT_EQ(u->SmallStep, -1);
  EXPECT_EQ(u->ShftI, 0);
  EXPECT_EQ(u->ShftJ, 0);
  u->Process(1);  // on the target: the order ends
  EXPECT_EQ(u->ToI, -1);
  EXPECT_TRUE(u->IsIdle());
}

// Two units walking at once never step into one tile: the second waits
// while the first is in the half of its step before it is registered there,
// then plans around it.
TEST_F(Unit, AStepWaitsForAUnitEnteringTheTileAhead) {
  THM* a = Make(0, 5, 5, 3);
  THM* b = Make(1, 6, 4, 5);  // (6, 5) lies straight ahead of both
  a->GoTo(6, 5);
  a->Process(1);
  a->Process(100);  // 24 units into its step, still registered on (5, 5)
  ASSERT_EQ(a->SmallStep, 24);
  const int32_t ap = b->AP;
  b->GoTo(6, 5);
  b->Process(1);
  EXPECT_EQ(b->SmallStep, -1) << "stepped into a tile being entered";
  EXPECT_EQ(b->AP, ap);
  for (int k = 0; k < 40; k++) {
    a->Process(16);
    b->Process(16);
    ASSERT_FALSE(a->PosI == b->PosI && a->PosJ == b->PosJ) << "slice " << k;
  }
  EXPECT_EQ(map.GetHMMask(6, 5), 1);
  EXPECT_EQ(map.GetHMMask(6, 4), 2);
}

TEST_F(Unit, SixteenMillisecondSlices) {
  THM* u = Make(0, 5, 5, 3);
  u->GoTo(6, 5);
  u->Process(1);
  for (int k = 1; k <= 5; k++) {
    u->Process(16);
    // 3.84 truncated; the 4 ms left over are kept in LastTime, which explicit slices do not read.
    EXPECT_EQ(u->SmallStep, 3 * k);
  }
  THM* d = Make(1, 2, 2, 4);
  d->GoTo(3, 3);
  d->Process(1);
  d->Process(16);
  EXPECT_EQ(d->SmallStep, 2);
  EXPECT_EQ(d->ShftI, -2);
  EXPECT_EQ(d->ShftJ, -2);
  EXPECT_EQ(d->AP, 27);
}

TEST_F(Unit, TimeLeftOverWhenAStepEnds) {
  // The left-over of a finishing step goes on to the next order: here a turn too short
  // to make, whose time is saved by moving LastTime back.
  struct {
    int dir, progress, shift, left;
  } cases[] = {
      {3, 117, 3, 4},  // straight: 3 units use 12 ms of 16
      {4, 118, 2, 3},  // diagonal: 2 units use 12.5 ms of 16, truncated to 3 left
  };
  for (const auto& c : cases) {
    THM* u = Make(0, 5, 5, c.dir);
    u->SmallStep = c.progress;
    u->ShftI = c.shift;
    u->ShftJ = c.dir == 4 ? c.shift : 0;
    u->ToDir = c.dir + 2;
    const uint32_t now = map.Now;
    u->Process(16);
    EXPECT_EQ(u->SmallStep, -1);
    EXPECT_EQ(u->ShftI, 0);
    EXPECT_EQ(now - u->LastTime, static_cast<uint32_t>(c.left)) << c.dir;
    EXPECT_EQ(u->Direction, c.dir);
    map.KillHM(0);
  }
}

TEST_F(Unit, OneLongSliceCompletesAStep) {
  THM* u = Make(0, 5, 5, 5);
  u->GoTo(5, 6);
  u->Process(1);
  u->Process(500);
  EXPECT_EQ(u->SmallStep, -1);
  EXPECT_EQ(u->PosJ, 6);
  EXPECT_EQ(u->ShftJ, 0);
  EXPECT_EQ(map.GetHMMask(5, 6), 1);
}

TEST_F(Unit, AStepEndingWithNoTimeLeftStartsTheNextOneInTheSameCall) {
  // The pass that completes a step goes on to the walk, even with no time left.
  struct {
    int dir, toi, toj, slice, ap;
  } cases[] = {
      {3, 7, 5, 500, 26},  // straight: exactly 500 ms
      {4, 7, 7, 750, 24},  // diagonal: exactly 750 ms
  };
  for (const auto& c : cases) {
    THM* u = Make(0, 5, 5, c.dir);
    u->GoTo(c.toi, c.toj);
    u->Process(1);  // plans and starts the first step
    u->Process(c.slice);
    EXPECT_EQ(u->PosI, 6) << c.dir;
    EXPECT_EQ(u->SmallStep, 0) << c.dir;
    EXPECT_EQ(u->AP, c.ap) << c.dir;
    map.KillHM(0);
  }
}

TEST_F(Unit, TurnsTheShorterWayBeforeWalking) {
  THM* u = Make(0, 5, 5, 1);
  u->GoTo(6, 6);
  u->Process(1);
  EXPECT_EQ(u->ToDir, 4);
  std::vector<int> seen;
  for (int k = 0; k < 3; k++) {
    u->Process(100);  // one eighth (80 ms); the 20 ms left are saved for later
    seen.push_back(u->Direction);
  }
  EXPECT_EQ(seen, (std::vector<int>{2, 3, 4}));
  // The time left after the last eighth goes on to the walk: the step has started.
  EXPECT_EQ(u->SmallStep, 0);
  EXPECT_EQ(u->AP, 27);

  struct {
    int from, to;
    std::vector<int> path;
  } turns[] = {
      {1, 5, {2, 3, 4, 5}},  // exact half turn toward a higher number: clockwise
      {5, 1, {4, 3, 2, 1}},  // toward a lower number: counter-clockwise
      {7, 1, {8, 1}},
      {2, 8, {1, 8}},
  };
  for (const auto& t : turns) {
    THM* r = Make(1, 9, 9, t.from);
    r->RotateTo(t.to);
    std::vector<int> dirs;
    for (size_t k = 0; k < t.path.size(); k++) {
      r->Process(81);
      dirs.push_back(r->Direction);
    }
    EXPECT_EQ(dirs, t.path) << t.from << "->" << t.to;
    r->Process(81);
    EXPECT_EQ(r->ToDir, -1);
    EXPECT_EQ(r->AP, 30);  // turning is free
    map.KillHM(1);
  }
}

TEST_F(Unit, TwoActionPointsLeft) {
  THM* u = Make(0, 5, 5, 4);
  u->AP = 2;
  u->GoTo(6, 6);  // diagonal, cost 3
  u->Process(1);
  EXPECT_EQ(u->SmallStep, -1);
  EXPECT_EQ(u->ToI, -1);
  EXPECT_EQ(u->AP, 2);
  u->Direction = 3;
  u->GoTo(6, 5);  // straight, cost 2
  u->Process(1);
  EXPECT_EQ(u->SmallStep, 0);
  EXPECT_EQ(u->AP, 0);
}

TEST_F(Unit, WalksAroundAUnitThatMovedIntoTheWay) {
  THM* u = Make(0, 2, 5, 3);
  u->AP = 100;
  u->GoTo(6, 5);
  u->Process(1);  // the first step, toward (3, 5), is planned through (4, 5)
  ASSERT_EQ(u->SmallStep, 0);
  Make(1, 4, 5, 5);  // steps into the way while the first step is under way
  for (int k = 0; k < 40 && !u->IsIdle(); k++) u->Process(1000);
  EXPECT_EQ(u->PosI, 6);
  EXPECT_EQ(u->PosJ, 5);
  EXPECT_EQ(map.GetHMMask(4, 5), 2);
}

TEST_F(Unit, NoPathCancelsTheWalk) {
  THM* u = Make(0, 2, 2, 3);
  Make(1, 7, 7, 5);
  u->GoTo(7, 7);  // occupied
  u->Process(1);
  EXPECT_EQ(u->ToI, -1);
  EXPECT_EQ(u->SmallStep, -1);
}

TEST_F(Unit, AttackWalksUpToTheEnemyAndFacesIt) {
  THM* u = Make(0, 2, 5, 5);
  Make(1, 5, 5, 5);
  u->AttackTo(5, 5);
  for (int k = 0; k < 30 && !u->IsIdle(); k++) u->Process(1000);
  EXPECT_EQ(u->PosI, 4);
  EXPECT_EQ(u->PosJ, 5);
  EXPECT_EQ(u->Direction, 3);
  EXPECT_EQ(u->Attack, 0);
  EXPECT_EQ(u->AttackDir, -1);
  EXPECT_EQ(map.GetHMMask(5, 5), 2);  // restored after every planning
}

// The enemy's mark is lifted for every planning and put back whether a path
// was found or not.
TEST_F(Unit, AnAttackWithoutAPathCancelsAndLeavesTheEnemysMark) {
  THM* u = Make(0, 2, 5, 3);
  Make(1, 6, 5, 5);
  // The enemy's tile walled in on all four edges.
  Tile(&map, 6, 5).LWall = Tile(&map, 7, 5).LWall = 1;
  Tile(&map, 6, 5).RWall = Tile(&map, 6, 6).RWall = 1;
  u->AttackTo(6, 5);
  u->Process(1);
  EXPECT_EQ(u->ToI, -1);
  EXPECT_EQ(u->Attack, 0);
  EXPECT_EQ(std::make_pair(u->PosI, u->PosJ), std::make_pair(2, 5));
  EXPECT_EQ(map.GetHMMask(6, 5), 2);
  u->AttackTo(20, 3);  // a target off the map: nothing to lift
  u->Process(1);
  EXPECT_EQ(u->ToI, -1);
  EXPECT_EQ(map.GetHMMask(6, 5), 2);
}

TEST_F(Unit, AnAttackCutShortDoesNotTurnTheNextWalkIntoOne) {
  THM* u = Make(0, 2, 5, 3);
  Make(1, 6, 5, 5);
  u->AP = 2;  // one step, then the points run out
  u->AttackTo(6, 5);
  for (int k = 0; k < 5; k++) u->Process(1000);
  EXPECT_EQ(u->PosI, 3);
  EXPECT_EQ(u->ToI, -1);
  u->NewTurn();
  u->GoTo(4, 5);  // a plain walk ends on its tile, not beside it
  for (int k = 0; k < 5; k++) u->Process(1000);
  EXPECT_EQ(u->PosI, 4);
  EXPECT_EQ(u->Attack, 0);
}

TEST_F(Unit, FireTurnsThenThrowsWithoutActionPoints) {
  THM* u = Make(0, 5, 5, 7);  // facing W, target E
  u->FireTo(8, 5);
  EXPECT_EQ(u->ToDir, 3);
  u->Process(1000);
  EXPECT_EQ(u->Direction, 3);
  EXPECT_EQ(u->FireI, -1);
  ASSERT_EQ(map.Bullets, 1);
  TBullet* b = map.Bullet[0];
  EXPECT_EQ(b->PosI, 5);
  EXPECT_EQ(b->ShftI, 50);  // 50 ms into its flight, past its own thrower
  EXPECT_EQ(b->ToI, 44);    // extended along the line
  EXPECT_EQ(u->AP, 30);
  EXPECT_EQ(u->Health, 90);
  // With all projectile slots taken a throw is dropped.
  for (int k = 1; k < MaxBullets; k++) map.AddBullet(u, "Test", 5, 5);
  u->FireTo(5, 8);
  u->Process(1000);
  EXPECT_EQ(map.Bullets, MaxBullets);
  EXPECT_EQ(u->FireI, -1);
}

TEST_F(Unit, DyingInProcessEnemy) {
  THM* u = Make(0, 5, 5, 3);
  const uint32_t before = u->LastTime;
  u->ProcessEnemy(100);  // not dying: the time is kept for its own processing
  EXPECT_EQ(u->LastTime, before - 100 + (map.Now - before));
  EXPECT_EQ(u->Direction, 3);
  u->Health = 0;
  u->ProcessEnemy(-1);  // dying starts; this call measures no time
  EXPECT_EQ(u->Death, 8);
  EXPECT_EQ(u->Direction, 3);
  std::vector<int> dirs;
  for (int k = 0; k < 7; k++) {
    u->ProcessEnemy(16);
    dirs.push_back(u->Direction);
  }
  EXPECT_EQ(dirs, (std::vector<int>{4, 5, 6, 7, 8, 1, 2}));
  EXPECT_FALSE(u->IsDead());
  u->ProcessEnemy(16);
  EXPECT_EQ(u->Direction, 3);
  EXPECT_TRUE(u->IsDead());
  u->ProcessEnemy(1000);
  EXPECT_EQ(u->Direction, 3);  // dead: no more turning

  THM* v = Make(1, 8, 8, 1);
  v->Health = -3;
  v->ProcessEnemy(1200);  // ceil(1200 / 500) eighths in one call
  EXPECT_EQ(v->Death, 5);
  EXPECT_EQ(v->Direction, 4);
}

}  // namespace
