// Turn passing, per-turn processing, removal of dead units and spent projectiles.
#include <gtest/gtest.h>

#include "battle/battle.h"
#include "map/map.h"
#include "tests/map/map_test_util.h"
#include "units/bullet.h"
#include "units/hm.h"

using namespace vorntest;

namespace {

class Turns : public ::testing::Test {
 protected:
  void SetUp() override {
    UseHeadlessClock();
    MakeOpenMap(&map, 16, 16);
    const int pos[5][2] = {{2, 2}, {3, 2}, {4, 2}, {10, 10}, {11, 10}};
    for (int s = 0; s < 5; s++) {
      map.HM[s] = new THM(&map, "U", "F", pos[s][0], pos[s][1], 5, s + 1);
      map.HM[s]->Player = s < 3 ? 0 : 1;
    }
    h1.Army[0] = 0, h1.Army[1] = 1, h1.Army[2] = 2, h1.InArmy = 3;
    h2.Army[0] = 3, h2.Army[1] = 4, h2.InArmy = 2;
    battle.Player[0] = &h1;
    battle.Player[1] = &h2;
    battle.Players = 2;
    h1.Battle = h2.Battle = &battle;  // the players are processed here directly
    Battle = &battle;
  }
  void TearDown() override { Battle = nullptr; }
  VideoFixture vf;
  TMap map{&vf.video};
  THumanPlayer h1{&map, "Human 1"};
  THumanPlayer h2{&map, "Human 2"};
  TBattle battle;
};

TEST(BattleRecord, EveryOtherPlayerIsAnEnemy) {
  EXPECT_FALSE(TBattle::IsEnemys(0, 0));
  EXPECT_TRUE(TBattle::IsEnemys(0, 1));
  TVornPlayer base;
  EXPECT_TRUE(base.TurnFinished());
  EXPECT_FALSE(base.IsHuman());
  EXPECT_EQ(base.InArmy, 0);
}

TEST_F(Turns, EndTurnPassesToTheNextPlayerWithFullActionPoints) {
  EXPECT_FALSE(h1.TurnFinished());
  battle.Process();
  EXPECT_EQ(battle.ActivePlayer, 0);
  h1.Finish();
  battle.Process();
  EXPECT_EQ(battle.ActivePlayer, 1);
  EXPECT_EQ(battle.ActiveHumanPlayer, 1);
  EXPECT_TRUE(battle.HumanOnTurn());
  EXPECT_EQ(map.HM[3]->AP, 32);
  EXPECT_EQ(map.HM[4]->AP, 32);
  EXPECT_EQ(map.HM[0]->AP, 30);  // the waiting side keeps what it had
  h2.Finish();
  battle.Process();
  EXPECT_EQ(battle.ActivePlayer, 0);
  EXPECT_EQ(battle.ActiveHumanPlayer, 0);
  EXPECT_EQ(map.HM[0]->AP, 32);
  EXPECT_FALSE(h1.TurnFinished());
}

TEST_F(Turns, OwnUnitsMoveAndEnemiesOnlyDie) {
  map.HM[0]->GoTo(2, 5);
  map.HM[3]->GoTo(10, 14);  // an order of the waiting side waits for its turn
  h1.Process(1);
  h1.Process(600);
  EXPECT_EQ(map.HM[0]->PosJ, 3);
  EXPECT_EQ(map.HM[3]->PosJ, 10);
  EXPECT_EQ(map.HM[3]->SmallStep, -1);
}

TEST_F(Turns, AWaitingUnitWithoutHealthDiesAndIsRemoved) {
  static int removed = 0;
  removed = 0;
  map.UnitRemoved = [](THM*) { removed++; };
  map.HM[4]->Health = 0;
  for (int k = 0; k < 7; k++) {
    h1.Process(500);  // dying starts in the first call, one eighth per call
    ASSERT_NE(map.HM[4], nullptr) << k;
  }
  h1.Process(500);  // the eighth turn ends the dying; the unit is removed in the same frame
  EXPECT_EQ(map.HM[4], nullptr);
  EXPECT_EQ(removed, 1);
  EXPECT_EQ(map.GetHMMask(11, 10), 0);
  // Its army drops it at its next turn.
  h1.Finish();
  battle.Process();
  EXPECT_EQ(h2.InArmy, 1);
  EXPECT_EQ(h2.Army[0], 3);
}

TEST_F(Turns, OwnUnitsDoNotDieOnTheirOwnTurn) {
  map.HM[0]->Health = 0;
  for (int k = 0; k < 12; k++) h1.Process(500);
  ASSERT_NE(map.HM[0], nullptr);
  EXPECT_EQ(map.HM[0]->Death, 0);
}

TEST_F(Turns, SpentProjectilesAreRemovedKeepingTheOrder) {
  TBullet* a = map.AddBullet(nullptr, "Test", 1, 1);
  TBullet* b = map.AddBullet(nullptr, "Test", 1, 2);
  TBullet* c = map.AddBullet(nullptr, "Test", 1, 3);
  b->FlyTo(1, 2);  // its own tile: ends in the next processing
  h1.Process(20);
  ASSERT_EQ(map.Bullets, 2);
  EXPECT_EQ(map.Bullet[0], a);
  EXPECT_EQ(map.Bullet[1], c);
  EXPECT_EQ(map.Bullet[2], nullptr);
}

// With two players one without units has lost; with a third one still
// standing its turn passes on at once.
TEST_F(Turns, APlayerWithoutUnitsFinishesAtOnce) {
  THumanPlayer h3{&map, "Human 3"};
  map.HM[4]->Player = 2;
  h2.InArmy = 1;
  h3.Army[0] = 4, h3.InArmy = 1;
  battle.Player[2] = &h3;
  h3.Battle = &battle;
  battle.Players = 3;
  map.KillHM(3);
  h1.Finish();
  battle.Process();
  EXPECT_EQ(battle.ActivePlayer, 1);
  EXPECT_EQ(h2.InArmy, 0);
  EXPECT_TRUE(h2.TurnFinished());
  battle.Process();
  EXPECT_EQ(battle.ActivePlayer, 2);
  EXPECT_FALSE(battle.GameOver());
}

// The units of one side all lose their health; the other side wins once
// the last one is removed (a dying unit still counts), and no turn passes after.
class Victory : public Turns, public ::testing::WithParamInterface<int32_t> {};

TEST_P(Victory, TheSideLeftStandingWinsAndNoTurnPassesAfter) {
  const int32_t winnerIndex = GetParam(), loser = 1 - winnerIndex;
  if (winnerIndex == 1) {
    h1.Finish();
    battle.Process();  // the second player is on turn: the first player's units die
  }
  const int32_t turns = battle.Turns;
  THumanPlayer& winner = winnerIndex == 0 ? h1 : h2;
  for (int s = 0; s < 5; s++)
    if (map.HM[s]->Player == loser) map.HM[s]->Health = 0;
  for (int step = 0; step < 7; step++) {
    winner.Process(500);  // one eighth of the dying per call
    battle.Process();
    ASSERT_FALSE(battle.GameOver()) << "dying units still count, step " << step;
  }
  winner.Process(500);
  battle.Process();
  EXPECT_EQ(battle.Winner, winnerIndex);
  EXPECT_EQ(battle.Turns, turns);
  winner.Finish();
  battle.Process();
  EXPECT_EQ(battle.ActivePlayer, winnerIndex);
  EXPECT_EQ(battle.Turns, turns);
}
INSTANTIATE_TEST_SUITE_P(EachSide, Victory, ::testing::Values(0, 1));

TEST_F(Turns, TurnsCountEveryPlayersTurn) {
  EXPECT_EQ(battle.Turns, 1);
  for (int32_t k = 0; k < 3; k++) {
    (battle.ActivePlayer == 0 ? h1 : h2).Finish();
    battle.Process();
  }
  EXPECT_EQ(battle.Turns, 4);
  EXPECT_EQ(battle.ActivePlayer, 1);
  EXPECT_FALSE(battle.GameOver());
}

// The count stops at its bound instead of overflowing; the turns still pass.
TEST_F(Turns, TheTurnCountStopsAtItsBound) {
  battle.Turns = MaxTurns - 1;
  for (int32_t k = 0; k < 3; k++) battle.StartNewTurn();
  EXPECT_EQ(battle.Turns, MaxTurns);
  EXPECT_EQ(battle.ActivePlayer, 1);
}

TEST_F(Turns, ArmyEntriesWithoutAUnitAreDropped) {
  h2.Army[2] = -1;
  h2.Army[3] = 7;  // an empty slot
  h2.Army[4] = 4;
  h2.InArmy = 5;
  h2.NewTurn();
  EXPECT_EQ(h2.InArmy, 3);
  EXPECT_EQ(h2.Army[0], 3);
  EXPECT_EQ(h2.Army[1], 4);
  EXPECT_EQ(h2.Army[2], 4);
}

TEST_F(Turns, AComputerTurnRunsToItsEndWithinOneFrame) {
  TComputerPlayer cpu;
  cpu.Map = &map;
  cpu.Army[0] = 3, cpu.Army[1] = 4, cpu.InArmy = 2;
  battle.Player[1] = &cpu;
  map.HM[3]->GoTo(10, 13);
  map.HM[4]->FireTo(15, 10);
  h1.Finish();
  battle.Process();  // passes the turn to the computer
  EXPECT_EQ(battle.ActivePlayer, 1);
  EXPECT_EQ(battle.ActiveHumanPlayer, 0);
  EXPECT_EQ(map.HM[3]->AP, 32);
  battle.Process();  // the whole computer turn, then back to the human
  EXPECT_EQ(map.HM[3]->PosJ, 13);
  EXPECT_TRUE(map.HM[3]->IsIdle());
  EXPECT_EQ(map.HM[3]->AP, 26);
  EXPECT_EQ(map.Bullets, 0);  // thrown, flown and removed
  EXPECT_EQ(battle.ActivePlayer, 0);
  EXPECT_EQ(battle.ActiveHumanPlayer, 0);
}

}  // namespace
