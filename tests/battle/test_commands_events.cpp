// Commands checked in one place, and the events a match reports.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "battle/battle.h"
#include "map/map.h"
#include "tests/map/map_test_util.h"
#include "units/bullet.h"
#include "units/hm.h"

using namespace vorntest;

namespace {

// Commands go in through Check and Issue, Process then carries them out frame by frame, and what
// happens is read back from map.Events. Both sides are human and side 0 is on turn, so nothing
// moves unless a test orders it.
class Match : public ::testing::Test {
 protected:
  void SetUp() override {
    UseHeadlessClock();
    MakeOpenMap(&map, 16, 16);
    map.Now = 50000;
    // Slots 0 to 2 belong to side 0, slots 3 and 4 to side 1. The tests rely on these tiles: unit
    // 3 on (10, 10) is the target of the throws, and unit 1 on (2, 8) that of the simulated
    // flight. Slot 7 stays empty for the NoUnit case.
    const int pos[5][2] = {{2, 2}, {2, 8}, {2, 12}, {10, 10}, {12, 12}};
    for (int s = 0; s < 5; s++) {
      map.HM[s] = new THM(&map, "U", "F", pos[s][0], pos[s][1], 5, s + 1);
      map.HM[s]->Player = s < 3 ? 0 : 1;
    }
    h1.Army[0] = 0, h1.Army[1] = 1, h1.Army[2] = 2, h1.InArmy = 3;
    h2.Army[0] = 3, h2.Army[1] = 4, h2.InArmy = 2;
    battle.Player[0] = &h1;
    battle.Player[1] = &h2;
    battle.Players = 2;
    Battle = &battle;
    // A closed door in the north wall of (2, 3), between (2, 2) and (2, 3).
    TMapEntry e{};
    // The entry is read first and written back whole, so the rest of the tile keeps what
    // MakeOpenMap put there.
    map.GetMapEntry(&e, 2, 3);
    e.RWall = 1;
    e.RWObj = WallDoorClosed;
    map.SetMapEntry(&e, 2, 3);
  }
  // The global must not outlive the fixture's own battle, which it points to.
  void TearDown() override { Battle = nullptr; }
  // Frames of 16 ms of game time until pred holds (at most `frames`); the
  // events of every frame are kept in `seen`.
  template <class Pred>
  bool Play(Pred pred, int frames) {
    // The condition is tested before each frame, so one that already holds runs no frame at all.
    for (int f = 0; f < frames && !pred(); f++) {
      map.Now += 16;
      // Clearing comes before Process, so events left by an Issue made between two calls of Play
      // never reach `seen`.
      map.Events.Clear();
      battle.Process();
      for (const TEvent& e : map.Events) seen.push_back(e);
    }
    // Asked once more, because the loop can run out of frames just as the last one fulfils the
    // condition.
    return pred();
  }
  // The order matters: the map takes the address of the fixture's video and the players take the
  // map's, and members are destroyed in reverse.
  VideoFixture vf;
  TMap map{&vf.video};
  THumanPlayer h1{&map, "Human 1"};
  THumanPlayer h2{&map, "Human 2"};
  TBattle battle;
  std::vector<TEvent> seen;
};

using K = TCommandKind;
using R = TRefusal;

// A command holds its kind, player, unit slot and tile. Where several refusals could apply, the
// table also fixes which comes first: the door order toward (1, 2), where there is no door either,
// gives NotFacing and not NoDoor.
TEST_F(Match, EveryCommandIsCheckedInOnePlace) {
  const struct {
    const char* what;
    TCommand c;
    TRefusal want;
  } cases[] = {
      {"walk", {K::Walk, 0, 0, 5, 5}, R::None},
      {"walk of the side not on turn", {K::Walk, 1, 3, 5, 5}, R::NotOnTurn},
      {"walk of an enemy unit", {K::Walk, 0, 3, 5, 5}, R::NotOwnUnit},
      {"walk of an empty slot", {K::Walk, 0, 7, 5, 5}, R::NoUnit},
      {"walk off the map", {K::Walk, 0, 0, 16, 5}, R::OffMap},
      {"walk to its own tile", {K::Walk, 0, 0, 2, 2}, R::OwnTile},
      {"throw", {K::Throw, 0, 0, 10, 10}, R::None},
      {"throw by the side not on turn", {K::Throw, 1, 3, 2, 2}, R::NotOnTurn},
      {"turn", {K::Turn, 0, 0, 3, 2}, R::None},
      {"turn of an enemy unit, as the right button may", {K::Turn, 0, 3, 9, 10}, R::None},
      {"turn toward its own tile", {K::Turn, 0, 0, 2, 2}, R::OwnTile},
      {"open the door it faces", {K::OpenDoor, 0, 0, 2, 3}, R::None},
      {"open a door it does not face", {K::OpenDoor, 0, 0, 1, 2}, R::NotFacing},
      {"open where there is no door", {K::OpenDoor, 0, 1, 2, 9}, R::NoDoor},
      {"end the turn", {K::EndTurn, 0}, R::None},
      {"end the other side's turn", {K::EndTurn, 1}, R::NotOnTurn},
      {"end the turn of no player", {K::EndTurn, 5}, R::NotOnTurn},
  };
  for (const auto& c : cases) EXPECT_EQ(battle.Check(c.c), c.want) << c.what;

  TComputerPlayer computer(&map, "Computer 2");
  battle.Player[1] = &computer;
  battle.ActivePlayer = 1;
  EXPECT_EQ(battle.Check({K::EndTurn, 1}), R::NotHuman) << "a computer's turn ends by itself";
  // The second human goes back in before the local computer player ends with the test body.
  battle.Player[1] = &h2;
  battle.ActivePlayer = 0;

  // The same table again: even commands that had another reason to be refused now answer GameOver.
  battle.Winner = 0;
  for (const auto& c : cases)
    EXPECT_EQ(battle.Check(c.c), R::GameOver) << c.what << " after the game is over";
  battle.Winner = -1;

  // A refusal changes nothing and reports nothing.
  EXPECT_EQ(battle.Issue({K::Walk, 1, 3, 5, 5}), R::NotOnTurn);
  // A ToI of -1 means that no walk is ordered.
  EXPECT_EQ(map.HM[3]->ToI, -1);
  EXPECT_EQ(map.Events.Count(), 0);
  // Accepted: the order is given and reported, then its effect.
  EXPECT_EQ(battle.Issue({K::OpenDoor, 0, 0, 2, 3}), R::None);
  ASSERT_EQ(map.Events.Count(), 2);
  EXPECT_EQ(map.Events[0].Kind, TEventKind::Ordered);
  EXPECT_EQ(map.Events[0].Value, static_cast<int32_t>(K::OpenDoor));
  // Fields not named here must hold their defaults. The door opens within Issue itself, with no
  // frame played in between.
  EXPECT_EQ(map.Events[1], (TEvent{.Kind = TEventKind::DoorOpened, .I = 2, .J = 3, .FromI = 2, .FromJ = 2}));
  EXPECT_FALSE(map.ClosedDoorBetween(2, 2, 2, 3));
  EXPECT_EQ(battle.Check({K::OpenDoor, 0, 0, 2, 3}), R::NoDoor) << "open now";
}

// Under the tactics rules a throw costs action points, paid when it is
// ordered: refused without them, paid back when another order replaces it
// before it is thrown. The free rules charge nothing.
TEST_F(Match, TacticsThrowsCostActionPoints) {
  constexpr int32_t Cost = TRules::TacticsThrowCost;
  const struct {
    const char* what;
    TRuleSet rules;
    int32_t ap;
    TRefusal want;
    int32_t apAfter;
  } cases[] = {
      {"free rules, no points", TRuleSet::Free, 0, R::None, 0},
      {"tactics, just enough", TRuleSet::Tactics, Cost, R::None, 0},
      {"tactics, plenty", TRuleSet::Tactics, 32, R::None, 32 - Cost},
      {"tactics, one short", TRuleSet::Tactics, Cost - 1, R::NoPoints, Cost - 1},
      {"tactics, none", TRuleSet::Tactics, 0, R::NoPoints, 0},
  };
  THM* u = map.HM[0];
  for (const auto& c : cases) {
    battle.Rules.Set = c.rules;
    u->AP = c.ap;
    // Forgets the throw of the case before. Left pending, it would pay for the next one, and
    // "plenty" would end with 32 points instead of 32 - Cost.
    u->FireI = u->FireJ = -1;
    EXPECT_EQ(battle.Check({K::Throw, 0, 0, 10, 10}), c.want) << c.what;
    EXPECT_EQ(battle.Issue({K::Throw, 0, 0, 10, 10}), c.want) << c.what;
    // Check and Issue have both run by now, so a single charge also shows that Check takes
    // nothing.
    EXPECT_EQ(u->AP, c.apAfter) << c.what;
    EXPECT_EQ(u->FireI, c.want == R::None ? 10 : -1) << c.what;
  }
  // A throw ordered and not yet thrown: another throw pays only once, a walk
  // or a turn instead pays it back, opening a door leaves it.
  battle.Rules.Set = TRuleSet::Tactics;
  // Enough for exactly one throw: the second is accepted with 0 points left only because it
  // replaces the first.
  u->AP = Cost;
  u->FireI = u->FireJ = -1;
  ASSERT_EQ(battle.Issue({K::Throw, 0, 0, 10, 10}), R::None);
  EXPECT_EQ(battle.Issue({K::Throw, 0, 0, 12, 12}), R::None) << "the pending throw's points pay for it";
  EXPECT_EQ(u->AP, 0);
  EXPECT_EQ(battle.Issue({K::Turn, 0, 0, 3, 2}), R::None);
  EXPECT_EQ(u->AP, Cost);
  ASSERT_EQ(battle.Issue({K::Throw, 0, 0, 10, 10}), R::None);
  // Turns the unit toward (2, 3), or the door order would be refused as NotFacing.
  u->Direction = 5;
  EXPECT_EQ(battle.Issue({K::OpenDoor, 0, 0, 2, 3}), R::None);
  EXPECT_EQ(u->AP, 0);
  EXPECT_EQ(battle.Issue({K::Walk, 0, 0, 5, 5}), R::None);
  EXPECT_EQ(u->AP, Cost);
}

TEST_F(Match, AFightReportsWhatHappensInOrder) {
  ASSERT_EQ(battle.Issue({K::Walk, 0, 0, 3, 2}), R::None);  // east, after turning from south
  // Being idle is asked for as well as the new tile, so that the throw is not ordered in the
  // middle of the step.
  ASSERT_TRUE(Play([&] { return map.HM[0]->IsIdle() && map.HM[0]->PosI == 3; }, 200));
  ASSERT_EQ(battle.Issue({K::Throw, 0, 0, 10, 10}), R::None);
  ASSERT_TRUE(Play([&] { return map.HM[3]->Health < 90; }, 400));
  map.HM[4]->Health = 0;  // dies in its enemy's turn
  // Unit 4 loses its health first, yet the deaths and removals below are expected in slot order, 3
  // before 4.
  map.HM[3]->Health = 0;
  ASSERT_TRUE(Play([&] { return battle.GameOver(); }, 100));

  // A win belongs to a player and not to a unit, so its pair holds the player.
  std::vector<std::pair<TEventKind, int32_t>> kinds;  // (kind, unit) of all but the orders
  for (const TEvent& e : seen)
    if (e.Kind != TEventKind::Ordered)
      kinds.push_back({e.Kind, e.Kind == TEventKind::Win ? e.Player : e.Unit});
  using E = TEventKind;
  EXPECT_EQ(kinds, (std::vector<std::pair<TEventKind, int32_t>>{{E::Step, 0},
                                                                {E::Throw, 0},
                                                                {E::Hit, 0},
                                                                {E::Death, 3},
                                                                {E::Death, 4},
                                                                {E::Removed, 3},
                                                                {E::Removed, 4},
                                                                {E::Win, 0}}));
  for (const TEvent& e : seen) {
    if (e.Kind == E::Step) {
      // One step, from (2, 2) to (3, 2).
      EXPECT_EQ(e, (TEvent{E::Step, 0, 0, 3, 2, 2, 2, 0, -1}));
    } else if (e.Kind == E::Hit) {
      // In a hit, Unit is the thrower and Other the unit struck, with the tile where it stands.
      EXPECT_EQ(e.Other, 3);
      EXPECT_EQ(e.Value, BulletDamage);
      EXPECT_EQ(std::make_pair(e.I, e.J), std::make_pair(10, 10));
    } else if (e.Kind == E::Win) {
      EXPECT_EQ(e.Value, battle.Turns);
    }
  }
}

TEST_F(Match, TurnsBeginAndDryRunsReportNothing) {
  ASSERT_EQ(battle.Issue({K::EndTurn, 0}), R::None);
  // A condition that never holds plays exactly one frame; the false it returns is of no interest.
  Play([] { return false; }, 1);
  // Only the new turn is seen, as Play cleared the report of the order itself. Its Value is the
  // turn's number: the count starts at 1, so the second player's first turn is 2.
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0], (TEvent{.Kind = TEventKind::TurnBegun, .Player = 1, .Value = 2}));

  // The TurnBegun event of that frame is still in the list and would spoil the count below.
  map.Events.Clear();
  // The flight goes from (10, 10) to (2, 8) and answers with the unit standing there, passing over
  // the thrower on the starting tile.
  EXPECT_EQ(TBullet::FirstHit(&map, map.HM[3], 10, 10, 2, 8, 100), map.HM[1]);
  EXPECT_EQ(map.Events.Count(), 0) << "the computer's simulated flight";
}

}  // namespace
