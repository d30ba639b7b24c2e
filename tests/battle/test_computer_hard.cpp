// The hard computer's decisions on small open maps: it throws and then pulls
// back where no enemy could hit it next turn, focuses its throws on the enemy
// they fell, pays a throw's action points under the tactics rules, and
// opens the closed door between it and the enemy.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "battle/battle.h"
#include "map/map.h"
#include "tests/battle/computer_fixture.h"
#include "tests/map/map_test_util.h"
#include "units/bullet.h"
#include "units/hm.h"

using namespace vorntest;

namespace {

constexpr int Second = 1, Enemy2 = 4;

class HardTurn : public ComputerFixture {
 public:
  HardTurn() : ComputerFixture(TStrength::Hard, 3, 9, 11, 9) {}
  // One whole computer turn, as the battle drives it.
  void PlayTurn() {
    cpu.NewTurn();
    for (int32_t k = 0; k < cpu.InArmy; k++)
      if (startAP >= 0) map.HM[cpu.Army[k]]->AP = startAP;
    int calls = 0;
    for (; calls < TComputerPlayer::MaxSlices && !cpu.TurnFinished(); calls++)
      cpu.Process(TComputerPlayer::SliceMs);
    EXPECT_LT(calls, TComputerPlayer::MaxSlices) << "the turn ended only at the bound";
    EXPECT_EQ(map.Bullets, 0);
  }
  // Whether an enemy could hit the unit of `slot` in its next turn: a throw
  // from any tile its action points reach (every one of them, not a sample).
  bool Exposed(int slot) {
    THM* u = map.HM[slot];
    for (int s = 0; s < MaxHM; s++) {
      const THM* e = map.HM[s];
      if (!e || e->Player == u->Player) continue;
      TCostField field;
      const int32_t n = map.CostField(&field, e->PosI, e->PosJ, TFieldRule{}, e->MaxAP);
      for (int32_t k = 0; k < n; k++) {
        const int32_t r = field.Order[size_t(k)];
        if (TBullet::FirstHit(&map, e, r / 16, r % 16, u->PosI, u->PosJ, TComputerPlayer::SliceMs) == u)
          return true;
      }
    }
    return false;
  }
  int startAP = -1;  // the computer's units' action points at the start of the turn; -1: full
};

// A wall north of the line between them shelters the tiles right behind it
// from an enemy that walks little. Hard throws and then takes shelter; the
// normal rule throws and stays where the enemy can answer.
TEST_F(HardTurn, ThrowsThenPullsBackWhereNoEnemyCanHitIt) {
  WestWall(8, 0, 7, WallPlain);
  map.HM[Enemy]->MaxAP = 4;
  ASSERT_TRUE(Exposed(Thrower));
  PlayTurn();
  EXPECT_EQ(map.HM[Enemy]->Health, 85);
  EXPECT_NE(Pos(Thrower), std::make_pair(3, 9));
  EXPECT_FALSE(Exposed(Thrower)) << Pos(Thrower).first << ", " << Pos(Thrower).second;

  map.HM[Thrower]->SetPos(3, 9);
  cpu.SetStrength(TStrength::Normal, 0);
  PlayTurn();
  EXPECT_EQ(map.HM[Enemy]->Health, 80);
  EXPECT_EQ(Pos(Thrower), std::make_pair(3, 9));
  EXPECT_TRUE(Exposed(Thrower));
}

// Two throwers, two enemies in their lines: both throw at the one their
// throws fell, whatever the order of the enemies.
struct TFocusCase {
  int first, second;  // the enemies' health
  int felled;         // the slot whose enemy falls
};
class Focus : public HardTurn, public ::testing::WithParamInterface<TFocusCase> {};

TEST_P(Focus, BothThrowersFellTheEnemyTheirThrowsCanFell) {
  const TFocusCase& c = GetParam();
  Add(Second, 0, 3, 12);
  Add(Enemy2, 1, 11, 12);
  cpu.Army[1] = Second, cpu.InArmy = 2;
  human.Army[1] = Enemy2, human.InArmy = 2;
  map.HM[Enemy]->Health = c.first;
  map.HM[Enemy2]->Health = c.second;
  PlayTurn();
  const int other = c.felled == Enemy ? Enemy2 : Enemy;
  EXPECT_TRUE(!map.HM[c.felled] || map.HM[c.felled]->Health <= 0);  // removed once it has died
  ASSERT_NE(map.HM[other], nullptr);
  EXPECT_EQ(map.HM[other]->Health, other == Enemy ? c.first : c.second);
}
INSTANTIATE_TEST_SUITE_P(Cases, Focus,
                         ::testing::Values(TFocusCase{10, 60, Enemy}, TFocusCase{60, 10, Enemy2},
                                           TFocusCase{90, 8, Enemy2}),
                         [](const auto& p) {
                           return "Health" + std::to_string(p.param.first) + "And" +
                                  std::to_string(p.param.second);
                         });

// Under the tactics rules a throw takes action points: a unit throws only
// when it has them; under the free rules it always may.
struct TCostCase {
  TRuleSet rules;
  int ap;
  bool throws;
};
class ThrowCost : public HardTurn, public ::testing::WithParamInterface<TCostCase> {};

TEST_P(ThrowCost, ThrowsOnlyWithTheActionPointsOfAThrow) {
  battle.Rules.Set = GetParam().rules;
  startAP = GetParam().ap;
  PlayTurn();
  EXPECT_EQ(map.HM[Enemy]->Health, GetParam().throws ? 85 : 90);
}
INSTANTIATE_TEST_SUITE_P(Cases, ThrowCost,
                         ::testing::Values(TCostCase{TRuleSet::Free, 0, true},
                                           TCostCase{TRuleSet::Tactics, 11, false},
                                           TCostCase{TRuleSet::Tactics, 12, true}),
                         [](const auto& p) {
                           return std::string(p.param.rules == TRuleSet::Tactics ? "Tactics" : "Free") +
                                  "With" + std::to_string(p.param.ap) + "Points";
                         });

// The enemy in a room walled all round but for a closed door: hard walks up
// to the door, opens it and throws, within two turns.
TEST_F(HardTurn, OpensTheClosedDoorBetweenItAndTheEnemy) {
  map.HM[Enemy]->SetPos(11, 6);
  WestWall(10, 4, 8, WallPlain);
  WestWall(14, 4, 8, WallPlain);
  for (int i = 10; i <= 13; i++) Tile(&map, i, 4).RWall = 1, Tile(&map, i, 9).RWall = 1;
  Tile(&map, 10, 6).LWObj = WallDoorClosed;
  for (int turn = 0; turn < 2 && map.HM[Enemy]->Health == 90; turn++) PlayTurn();
  EXPECT_EQ(Tile(&map, 10, 6).LWObj, WallDoorOpen);
  EXPECT_EQ(map.HM[Enemy]->Health, 85);
}

}  // namespace
