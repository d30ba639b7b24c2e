// The computer player's decisions on small open maps: it throws where the
// flight reaches, walks to where it would, opens the door in its way, never
// hurts its own side, orders only walks that arrive, and ends every turn.
#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "battle/battle.h"
#include "map/map.h"
#include "tests/battle/computer_fixture.h"
#include "tests/map/map_test_util.h"
#include "units/bullet.h"
#include "units/hm.h"

using namespace vorntest;

namespace {

constexpr int Friend = 1;

class ComputerTurn : public ComputerFixture {
 public:
  ComputerTurn() : ComputerFixture(TStrength::Normal, 3, 6, 11, 6) {}
  // One whole computer turn as the battle drives it. Every walk ordered must
  // arrive: the unit stands on each walk target before its next order.
  void PlayTurn() {
    cpu.NewTurn();
    if (startAP >= 0) map.HM[Thrower]->AP = startAP;
    std::pair<int, int> target{-1, -1};
    for (calls = 0; calls < TComputerPlayer::MaxSlices && !cpu.TurnFinished(); calls++) {
      cpu.Process(TComputerPlayer::SliceMs);
      const THM* u = map.HM[Thrower];
      if (u->ToI != -1) target = {u->ToI, u->ToJ};
      if (u->IsIdle() && target.first != -1) {
        EXPECT_EQ(std::make_pair(u->PosI, u->PosJ), target) << "a walk that did not arrive";
        walks.push_back(target);
        target = {-1, -1};
      }
    }
    EXPECT_LT(calls, TComputerPlayer::MaxSlices) << "the turn ended only at the bound";
    EXPECT_TRUE(cpu.TurnFinished());
    EXPECT_EQ(map.Bullets, 0);
  }
  int startAP = -1;  // the thrower's action points at the start of the turn; -1: full
  int calls = 0;
  std::vector<std::pair<int, int>> walks;
};

TEST_F(ComputerTurn, ThrowsFromWhereItStandsWhenTheFlightReaches) {
  PlayTurn();
  EXPECT_EQ(Pos(Thrower), std::make_pair(3, 6));
  EXPECT_EQ(map.HM[Enemy]->Health, 85);
  EXPECT_EQ(map.HM[Thrower]->AP, 32);  // throwing costs nothing
}

// Under the tactics rules the computer orders only throws it can pay, and
// walks to a firing tile only with the throw's points left over.
TEST_F(ComputerTurn, UnderTacticsRulesItThrowsOnlyWhatItCanPay) {
  constexpr int32_t Cost = TRules::TacticsThrowCost;
  auto walled = [](ComputerTurn* t) { t->WestWall(8, 4, 9, WallPlain); };  // open north of (8, 4)
  // The walk to a firing tile round the wall, under the free rules.
  walled(this);
  PlayTurn();
  ASSERT_EQ(walks.size(), 1u);
  const int32_t walk = 32 - map.HM[Thrower]->AP;
  ASSERT_GT(walk, 0);
  const struct {
    const char* what;
    bool wall;
    int32_t ap;
    bool hits;
  } cases[] = {
      {"throws from where it stands", false, 32, true},
      {"just enough to throw", false, Cost, true},
      {"one point short: no throw", false, Cost - 1, false},
      {"walks and throws", true, Cost + walk, true},
      {"one point short of walking and throwing", true, Cost + walk - 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    for (THM*& u : map.HM) delete u, u = nullptr;
    walks.clear();
    SetUp();
    battle.Rules.Set = TRuleSet::Tactics;
    if (c.wall) walled(this);
    startAP = c.ap;
    PlayTurn();
    EXPECT_EQ(map.HM[Enemy]->Health, c.hits ? 85 : 90);
    if (c.hits) {
      EXPECT_EQ(map.HM[Thrower]->AP, c.ap - Cost - (c.wall ? walk : 0));
    }
  }
}

// Walls stop fireballs, windows let them through; an own unit in the line
// would be hit first.
struct TFlightCase {
  const char* what;
  void (*setup)(ComputerTurn* t);
  bool walks;
};
const TFlightCase kFlightCases[] = {
    {"a wall", [](ComputerTurn* t) { t->WestWall(8, 3, 9, WallPlain); }, true},
    {"a closed door", [](ComputerTurn* t) { t->WestWall(8, 6, 6, WallDoorClosed); }, true},
    {"a window", [](ComputerTurn* t) { t->WestWall(8, 3, 9, WallWindow); }, false},
    {"an open door", [](ComputerTurn* t) { t->WestWall(8, 6, 6, WallDoorOpen); }, false},
    {"a unit of its own side", [](ComputerTurn* t) { t->Add(Friend, 0, 7, 6); }, true},
};

class InTheLine : public ComputerTurn, public ::testing::WithParamInterface<TFlightCase> {};

TEST_P(InTheLine, ThrowsOnlyWhereTheFlightReachesTheEnemy) {
  const TFlightCase& c = GetParam();
  c.setup(this);
  PlayTurn();
  EXPECT_EQ(map.HM[Enemy]->Health, 85);
  EXPECT_EQ(walks.size(), c.walks ? 1u : 0u);
  EXPECT_EQ(Pos(Thrower) != std::make_pair(3, 6), c.walks);
  if (map.HM[Friend]) {
    EXPECT_EQ(map.HM[Friend]->Health, 90);
  }
}
INSTANTIATE_TEST_SUITE_P(Cases, InTheLine, ::testing::ValuesIn(kFlightCases));

// The enemy's room (tiles 10..13 x 4..8) walled all round.
void WallTheRoom(ComputerTurn* t, uint32_t westDoor) {
  t->WestWall(10, 4, 8, WallPlain);
  t->WestWall(14, 4, 8, WallPlain);
  for (int i = 10; i <= 13; i++) {
    Tile(&t->map, i, 4).RWall = 1;
    Tile(&t->map, i, 9).RWall = 1;
  }
  Tile(&t->map, 10, 6).LWObj = westDoor;
}

TEST_F(ComputerTurn, WalksUpToTheClosedDoorInItsWayOpensItAndThrows) {
  WallTheRoom(this, WallDoorClosed);
  PlayTurn();
  EXPECT_EQ(Tile(&map, 10, 6).LWObj, WallDoorOpen);
  EXPECT_EQ(walks.front(), std::make_pair(9, 6));
  EXPECT_EQ(map.HM[Enemy]->Health, 85);
}

TEST_F(ComputerTurn, AnEnemyOutOfReachEndsTheTurnWithoutOrders) {
  WallTheRoom(this, WallPlain);
  PlayTurn();
  EXPECT_TRUE(walks.empty());
  EXPECT_EQ(Pos(Thrower), std::make_pair(3, 6));
  EXPECT_EQ(map.HM[Enemy]->Health, 90);
  EXPECT_LT(calls, 3);
}

// Once the game is over no turn passes, but the battle goes on calling the
// computer whose turn it was, every frame: its count of slices stays bounded.
TEST_F(ComputerTurn, AfterTheWinTheSlicesOfTheTurnStayBounded) {
  delete map.HM[Enemy];
  map.HM[Enemy] = nullptr;
  cpu.NewTurn();
  for (int frame = 0; frame < 3 * TComputerPlayer::MaxSlices; frame++) battle.Process();
  EXPECT_TRUE(battle.GameOver());
  EXPECT_EQ(battle.Winner, 0);
  EXPECT_TRUE(cpu.TurnFinished());
  EXPECT_LE(cpu.GetTurnState().Slices, TComputerPlayer::MaxSlices);
}

TEST_F(ComputerTurn, ClosesInAsFarAsItsActionPointsGo) {
  WestWall(8, 0, 14, WallPlain);  // the way round is through (8, 15)
  auto wayCost = [&] {
    const int32_t saved = map.HMMask[11 * 16 + 6];
    map.HMMask[11 * 16 + 6] = 0;
    const int cost = map.IsPath(map.HM[Thrower]->PosI, map.HM[Thrower]->PosJ, 11, 6);
    map.HMMask[11 * 16 + 6] = saved;
    return cost;
  };
  const int before = wayCost();
  startAP = 10;
  PlayTurn();
  ASSERT_EQ(walks.size(), 1u);
  EXPECT_LE(map.HM[Thrower]->AP, 1);
  EXPECT_EQ(wayCost(), before - (10 - map.HM[Thrower]->AP));
  EXPECT_EQ(map.HM[Enemy]->Health, 90);
}

}  // namespace
