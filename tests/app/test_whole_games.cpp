// Scripted games: the real game objects on "test.map", driven frame by frame
// through the headless input script, with assertions on the game's state.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "tests/support/scenario.h"

namespace {

using gametest::GameSession;
using gametest::Script;

constexpr int32_t Left = 0, Right = 1;

class GameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!gametest::DataBuilt()) GTEST_SKIP() << "the game data has not been built";
    script = std::make_unique<Script>(gametest::LevelSizeJ());
  }
  // Starts the game with the script so far and puts the units in the room:
  // player 0 has units 0..2, player 1 units 3 and 4.
  void Start() {
    game = std::make_unique<GameSession>(*script);
    GameSession::Place(0, 26, 12, 5);
    GameSession::Place(1, 28, 9, 5);
    GameSession::Place(2, 24, 15, 5);
    GameSession::Place(3, 33, 15, 5);
    GameSession::Place(4, 33, 8, 5);
  }
  static THM* Unit(int32_t slot) { return GameSession::Unit(slot); }
  static std::pair<int32_t, int32_t> PosOf(const THM* hm) { return {hm->PosI, hm->PosJ}; }

  std::unique_ptr<Script> script;
  std::unique_ptr<GameSession> game;
};

TEST_F(GameTest, SelectAUnitAndSeeItsPathCost) {
  script->ClickTile(2, 28, 9, Left);  // select unit 1
  script->MoveToTile(12, 31, 10);     // two straight steps east and one diagonal
  script->MoveToTile(20, 31, 11);
  script->MoveToTile(24, 31, 10);
  Start();
  game->RunTo(10);
  EXPECT_EQ(SW->GetHM(), Unit(1));
  game->RunTo(16);
  EXPECT_EQ(MW->GetPathLen(), 7);
  Unit(1)->AP = 6;
  game->RunTo(28);
  EXPECT_EQ(MW->GetPathLen(), -7);  // not affordable with 6 points
  EXPECT_EQ(PosOf(Unit(1)), std::make_pair(28, 9));
}

// A click quicker than a frame (pressed and released between two reads of the
// mouse) still selects the unit under the pointer.
TEST_F(GameTest, AClickWithinOneFrameSelectsAUnit) {
  script->MoveToTile(2, 28, 9);
  script->QuickClick(4, Left);
  Start();
  game->RunTo(4);
  EXPECT_EQ(SW->GetHM(), Unit(0));
  game->RunTo(10);
  EXPECT_EQ(SW->GetHM(), Unit(1));
}

TEST_F(GameTest, WalkPaysTwoPerStraightAndThreePerDiagonalStep) {
  script->ClickTile(2, 29, 13, Left);  // unit 0 is selected at start-up
  Start();
  std::vector<int32_t> ap{Unit(0)->AP};
  const bool arrived = game->RunUntil(
      [&] {
        if (Unit(0)->AP != ap.back()) ap.push_back(Unit(0)->AP);
        return PosOf(Unit(0)) == std::make_pair(29, 13) && Unit(0)->IsIdle();
      },
      400);
  EXPECT_TRUE(arrived);
  EXPECT_EQ(ap, (std::vector<int32_t>{30, 27, 25, 23}));  // SE first, then E, E
}

TEST_F(GameTest, WalkStopsWhenThePointsRunOut) {
  script->ClickTile(2, 30, 12, Left);  // four straight steps, 8 points
  Start();
  Unit(0)->AP = 5;
  game->RunUntil([] { return Unit(0)->IsIdle() && platform::PresentedFrames() > 10; }, 400);
  EXPECT_EQ(PosOf(Unit(0)), std::make_pair(28, 12));
  EXPECT_EQ(Unit(0)->AP, 1);
  EXPECT_EQ(Unit(0)->ToI, -1);
}

TEST_F(GameTest, WalkGoesRoundAUnitThatMovedIntoTheWay) {
  script->ClickTile(2, 30, 12, Left);
  Start();
  std::set<std::pair<int32_t, int32_t>> visited;
  ASSERT_TRUE(game->RunUntil([] { return PosOf(Unit(0)) == std::make_pair(27, 12); }, 200));
  GameSession::Place(1, 29, 12, 5);  // another unit steps into the straight way
  const bool arrived = game->RunUntil(
      [&] {
        visited.insert(PosOf(Unit(0)));
        return PosOf(Unit(0)) == std::make_pair(30, 12) && Unit(0)->IsIdle();
      },
      600);
  EXPECT_TRUE(arrived);
  EXPECT_EQ(visited.count({29, 12}), 0u);
  EXPECT_EQ(Unit(0)->AP, 30 - 2 - 9);  // one step east, then round the unit: NE, E, E, S
}

// The unit stands in a closed cell whose north wall holds a closed door.
TEST_F(GameTest, TurnFreeThenOpenADoorWithTheRightButtonAndWalkThrough) {
  script->MoveToTile(2, 26, 10);
  script->ClickTile(10, 26, 10, Left);   // no way out yet
  script->ClickTile(30, 26, 11, Right);  // turn north
  script->ClickTile(70, 26, 11, Right);  // open the door
  script->ClickTile(80, 26, 10, Left);   // walk through
  Start();
  GameSession::SetWall(26, 12, true, WallPlain);        // west edge
  GameSession::SetWall(27, 12, true, WallPlain);        // east edge
  GameSession::SetWall(26, 13, false, WallPlain);       // south edge
  GameSession::SetWall(26, 12, false, WallDoorClosed);  // north edge
  game->RunTo(10);
  EXPECT_EQ(MW->GetPathLen(), 0);
  game->RunTo(30);
  EXPECT_EQ(PosOf(Unit(0)), std::make_pair(26, 12));
  game->RunTo(68);
  EXPECT_EQ(Unit(0)->GetDir(), 1);  // turned north (S -> N, four eighths)
  EXPECT_EQ(Unit(0)->AP, 30);       // without cost
  EXPECT_EQ(GameSession::Entry(26, 12).RWObj, WallDoorClosed);
  game->RunTo(78);
  EXPECT_EQ(GameSession::Entry(26, 12).RWObj, WallDoorOpen);
  EXPECT_TRUE(
      game->RunUntil([] { return PosOf(Unit(0)) == std::make_pair(26, 10) && Unit(0)->IsIdle(); }, 300));
  EXPECT_EQ(Unit(0)->AP, 26);
}

TEST_F(GameTest, FireballHitsAnEnemyForFive) {
  script->ClickTile(2, 29, 12, Left);
  Start();
  GameSession::Place(3, 29, 12, 5);
  EXPECT_TRUE(game->RunUntil([] { return Unit(3)->Health != 90; }, 200));
  EXPECT_EQ(Unit(3)->Health, 85);
  EXPECT_TRUE(game->RunUntil([] { return Map->Bullets == 0; }, 100));
  EXPECT_EQ(Unit(0)->AP, 30);  // throwing costs nothing
  EXPECT_EQ(PosOf(Unit(0)), std::make_pair(26, 12));
}

TEST_F(GameTest, FireballIsStoppedByAWall) {
  script->ClickTile(2, 29, 12, Left);
  Start();
  GameSession::Place(3, 29, 12, 5);
  GameSession::SetWall(28, 12, true, WallPlain);
  ASSERT_TRUE(game->RunUntil([] { return Map->Bullets == 1; }, 100));
  EXPECT_TRUE(game->RunUntil([] { return Map->Bullets == 0; }, 200));
  game->Run(30);
  EXPECT_EQ(Unit(3)->Health, 90);
}

TEST_F(GameTest, KilledUnitDiesAndLeavesTheMap) {
  script->ClickTile(2, 29, 12, Left);
  script->Key(400, "return", true).Key(403, "return", false);
  Start();
  GameSession::Place(3, 29, 12, 5);
  Unit(3)->Health = 5;
  ASSERT_TRUE(game->RunUntil([] { return Unit(3)->Health <= 0; }, 200));
  // It turns once per frame through the eight directions; the frame of the
  // eighth turn ends its dying and removes it, so seven turns are seen.
  int32_t turns = 0, direction = Unit(3)->GetDir();
  EXPECT_TRUE(game->RunUntil(
      [&] {
        if (!Unit(3)) return true;
        if (Unit(3)->GetDir() != direction) ++turns, direction = Unit(3)->GetDir();
        return false;
      },
      100));
  EXPECT_EQ(turns, 7);
  EXPECT_EQ(Map->GetHMMask(29, 12), 0);
  game->RunTo(410);
  EXPECT_EQ(Battle->ActivePlayer, 1);
  EXPECT_EQ(Battle->Player[1]->InArmy, 1);  // the lost unit left the army
}

// The status window shows a unit that dies: it stops showing it, the map
// window never commands it, and the game goes on.
TEST_F(GameTest, ShownUnitThatDiesLeavesTheStatusWindow) {
  script->ClickTile(300, 30, 12, Left).ClickTile(310, 27, 12, Right);
  Start();
  THM* doomed = Unit(3);
  SW->SetHM(doomed);  // as the previous turn left it
  doomed->Health = 0;
  ASSERT_TRUE(game->RunUntil([] { return Unit(3) == nullptr; }, 400));
  THM* shown = SW->GetHM();
  EXPECT_NE(shown, doomed);
  EXPECT_TRUE(shown == nullptr || shown->Player == Battle->ActivePlayer);
  game->RunTo(330);  // clicks on the map with whatever is selected now
  EXPECT_EQ(Map->GetHMMask(33, 15), 0);
}

TEST_F(GameTest, EndTurnsBothWaysWithRefilledActionPoints) {
  script->Key(3, "return", true).Key(6, "return", false);
  script->Move(10, 337, 422).Click(12, Left);                // the end-turn button
  script->Key(30, "return", true).Key(60, "return", false);  // held: one click
  Start();
  game->RunTo(9);
  EXPECT_EQ(Battle->ActivePlayer, 1);
  EXPECT_EQ(Battle->ActiveHumanPlayer, 1);
  EXPECT_EQ(Unit(3)->AP, 32);
  EXPECT_EQ(Unit(4)->AP, 32);
  EXPECT_EQ(Unit(0)->AP, 30);
  game->RunTo(25);
  EXPECT_EQ(Battle->ActivePlayer, 0);
  EXPECT_EQ(Unit(0)->AP, 32);
  EXPECT_EQ(Unit(1)->AP, 32);
  EXPECT_EQ(Unit(2)->AP, 32);
  game->RunTo(70);
  EXPECT_EQ(Battle->ActivePlayer, 1);
}

TEST_F(GameTest, ScrollToEachEdgeAndStopThere) {
  script->Key(2, "right", true).Key(200, "right", false);
  script->Key(220, "down", true).Key(420, "down", false);
  script->Move(440, 2, 240);  // the pointer on the left edge of the screen
  script->Move(700, 320, 4);  // the top edge
  script->Move(960, 320, 240);
  Start();
  const int32_t maxX = (Map->SizeI + Map->SizeJ) * 30 - 480, maxY = (Map->SizeI + Map->SizeJ + 4) * 20 - 320;
  game->RunTo(215);
  EXPECT_EQ(MW->GetMapPosX(), maxX);
  game->RunTo(435);
  EXPECT_EQ(MW->GetMapPosY(), maxY);
  EXPECT_EQ(MW->GetMapPosX(), maxX);
  game->RunTo(695);
  EXPECT_EQ(MW->GetMapPosX(), 0);
  game->RunTo(955);
  EXPECT_EQ(MW->GetMapPosY(), 0);
  game->RunTo(980);
  EXPECT_EQ(MW->GetScrollSpeedX(), 0);
  EXPECT_EQ(MW->GetScrollSpeedY(), 0);
}

// A game of three turns: "Human 1" throws ten fireballs at an enemy and ends
// the turn, "Human 2" selects that unit, turns it and ends the turn, "Human 1"
// selects its own unit again and finishes the enemy with eight more, which
// dies and leaves the map, the status window and, at the next turn, its army.
TEST_F(GameTest, FireballsKillAnEnemyOverThreeTurns) {
  int32_t f = 2;
  for (int32_t k = 0; k < 10; ++k, f += 30) script->ClickTile(f, 29, 12, Left);
  script->Key(310, "return", true).Key(313, "return", false);
  script->ClickTile(320, 29, 12, Left);   // Human 2 selects its unit
  script->ClickTile(330, 30, 12, Right);  // and turns it east
  script->Key(360, "return", true).Key(363, "return", false);
  script->ClickTile(370, 26, 12, Left);  // Human 1 selects its unit again
  f = 380;
  for (int32_t k = 0; k < 8; ++k, f += 30) script->ClickTile(f, 29, 12, Left);
  script->Key(700, "return", true).Key(703, "return", false);
  Start();
  GameSession::Place(3, 29, 12, 5);
  THM* target = Unit(3);

  game->RunTo(308);
  EXPECT_EQ(target->Health, 90 - 10 * 5);
  EXPECT_EQ(Unit(0)->AP, 30);  // fireballs cost nothing
  game->RunTo(358);
  EXPECT_EQ(Battle->ActivePlayer, 1);
  EXPECT_EQ(SW->GetHM(), target);
  EXPECT_EQ(target->GetDir(), 3);
  game->RunTo(378);
  EXPECT_EQ(Battle->ActivePlayer, 0);
  EXPECT_EQ(SW->GetHM(), Unit(0));
  EXPECT_EQ(Unit(0)->AP, 32);
  game->RunTo(698);
  EXPECT_EQ(Unit(3), nullptr);
  EXPECT_EQ(Map->GetHMMask(29, 12), 0);
  EXPECT_EQ(Map->Bullets, 0);
  EXPECT_NE(SW->GetHM(), target);
  game->RunTo(710);
  EXPECT_EQ(Battle->ActivePlayer, 1);
  EXPECT_EQ(Battle->Player[1]->InArmy, 1);
  EXPECT_EQ(Unit(4)->AP, 32);
}

}  // namespace
