// A whole game to its end: the win of either side with its log line and
// banner, Enter starting a new game, Tab cycling the units, and a human
// playing against the computer.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/support/banner.h"
#include "tests/support/scenario.h"

namespace {

using gametest::BannerShown;
using gametest::GameSession;
using gametest::Script;

class GameOverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!gametest::DataBuilt()) GTEST_SKIP() << "the game data has not been built";
    script = std::make_unique<Script>(gametest::LevelSizeJ());
    script->Move(0, 600, 460);  // the pointer rests on the frame, away from the banner
  }
  void Start(const GameSetup& setup = {}) { game = std::make_unique<GameSession>(*script, 16, setup); }
  // Takes all health from the units of `side`: they die in the other side's turn.
  static void Doom(int32_t side) {
    for (int32_t s = 0; s < MaxHM; s++)
      if (THM* hm = GameSession::Unit(s); hm && hm->Player == side) hm->Health = 0;
  }
  std::unique_ptr<Script> script;
  std::unique_ptr<GameSession> game;
};

// Human 1 wins in its first turn; Human 2 wins in the second turn, after Enter.
class WinBySide : public GameOverTest, public ::testing::WithParamInterface<int32_t> {};

TEST_P(WinBySide, TheLastSideStandingWinsWithItsBannerAndTheTurnsStop) {
  const int32_t winner = GetParam();
  if (winner == 1) script->Key(2, "return", true).Key(4, "return", false);
  script->Move(28, 337, 422).Click(30, 0);  // the end-turn button, after the win
  Start();
  game->RunTo(8);
  ASSERT_EQ(Battle->ActivePlayer, winner);
  Doom(1 - winner);
  for (int32_t f = 8; f < 15; f++) {
    game->Frame();
    ASSERT_FALSE(Battle->GameOver()) << "dying units still count, frame " << f;
    EXPECT_FALSE(BannerShown(winner ? "Banner Human 2" : "Banner Human 1"));
  }
  ASSERT_TRUE(game->RunUntil([] { return Battle->GameOver(); }, 10));
  EXPECT_EQ(Battle->Winner, winner);
  const std::string line = winner ? "Human 2 wins after 2 turns.\n" : "Human 1 wins after 1 turns.\n";
  EXPECT_NE(game->Messages().find(line), std::string::npos) << game->Messages();
  game->Frame();
  EXPECT_TRUE(BannerShown(winner ? "Banner Human 2" : "Banner Human 1"));
  EXPECT_FALSE(BannerShown(winner ? "Banner Human 1" : "Banner Human 2"));
  game->RunTo(36);  // the click on the end-turn button passes no turn
  EXPECT_EQ(Battle->ActivePlayer, winner);
  EXPECT_EQ(Battle->Turns, winner + 1);
  EXPECT_TRUE(BannerShown(winner ? "Banner Human 2" : "Banner Human 1"));
}
INSTANTIATE_TEST_SUITE_P(EachSide, WinBySide, ::testing::Values(0, 1));

TEST_F(GameOverTest, EnterAfterTheWinStartsANewGameAsAtStartUp) {
  script->Key(30, "return", true).Key(32, "return", false);
  script->Key(40, "return", true).Key(42, "return", false);
  Start();
  game->RunTo(2);
  // The west door of the south hall, on the west edge of (25, 24), outside the carved room.
  ASSERT_EQ(GameSession::Entry(25, 24).LWObj, WallDoorClosed);
  ASSERT_TRUE(Map->OpenDoorBetween(25, 24, 24, 24));
  MW->Scroll(200, 100);
  Doom(1);
  ASSERT_TRUE(game->RunUntil([] { return Battle->GameOver(); }, 25));
  game->RunTo(31);
  EXPECT_NE(game->Messages().find("Human 1 wins after 1 turns.\nNew game.\n"), std::string::npos);
  EXPECT_FALSE(Battle->GameOver());
  EXPECT_EQ(Battle->Turns, 1);
  EXPECT_EQ(Battle->ActivePlayer, 0);
  EXPECT_EQ(Battle->ActiveHumanPlayer, 0);
  EXPECT_STREQ(Battle->Player[0]->Name, "Human 1");
  EXPECT_EQ(Battle->Player[0]->InArmy, 3);
  EXPECT_EQ(Battle->Player[1]->InArmy, 2);
  const int32_t start[5][2] = {{30, 10}, {28, 16}, {30, 16}, {33, 6}, {26, 6}};
  for (int32_t s = 0; s < 5; s++) {
    const THM* hm = GameSession::Unit(s);
    ASSERT_NE(hm, nullptr) << s;
    EXPECT_EQ(hm->PosI, start[s][0]) << s;
    EXPECT_EQ(hm->PosJ, start[s][1]) << s;
    EXPECT_EQ(hm->Health, 90) << s;
    EXPECT_EQ(hm->AP, 30) << s;
  }
  EXPECT_EQ(GameSession::Entry(25, 24).LWObj, WallDoorClosed);  // the level as the file has it
  EXPECT_EQ(SW->GetHM(), GameSession::Unit(0));
  EXPECT_EQ(MW->GetMapPosX(), 700);
  EXPECT_EQ(MW->GetMapPosY(), 800);
  game->Frame();
  EXPECT_FALSE(BannerShown("Banner Human 1"));
  game->RunTo(45);  // in the new game Enter passes the turn as ever
  EXPECT_EQ(Battle->ActivePlayer, 1);
}

}  // namespace

namespace {

// Tab at frames 2, 6, 10, ...: the unit selected after each press.
TEST_F(GameOverTest, TabSelectsTheNextLivingUnitOfTheSideOnTurnAndCentresIt) {
  for (int32_t k = 0; k < 8; k++) script->Key(2 + 4 * k, "tab", true).Key(4 + 4 * k, "tab", false);
  script->Key(19, "return", true).Key(20, "return", false);  // Human 2's turn from frame 20
  Start();
  GameSession::Place(0, 26, 12, 5);
  GameSession::Place(1, 28, 9, 5);
  GameSession::Place(2, 0, 0, 5);  // the map's corner: the view stops at its limit
  const struct {
    int32_t frame;
    int32_t selected;
  } steps[] = {{3, 1}, {7, 2}, {11, 0}, {15, 1}, {23, 3}, {27, 4}, {31, 3}};
  for (const auto& s : steps) {
    if (s.frame == 15) GameSession::Unit(2)->Health = 0;  // as good as dead: skipped
    game->RunTo(s.frame + 1);
    const THM* hm = SW->GetHM();
    ASSERT_EQ(hm, GameSession::Unit(s.selected)) << "frame " << s.frame;
    if (s.selected == 2) {
      EXPECT_EQ(MW->GetMapPosX(), 660);  // 30 * (0 - 0 + 30 - 1) + 30 - 240
      EXPECT_EQ(MW->GetMapPosY(), 0);
    } else {
      const view::TTilePoint t =
          view::WorldToTile(MW->GetMapPosX() + 240, MW->GetMapPosY() + 160, Map->SizeJ);
      EXPECT_EQ(t.i, hm->PosI) << "frame " << s.frame;
      EXPECT_EQ(t.j, hm->PosJ) << "frame " << s.frame;
    }
  }
}

TEST_F(GameOverTest, AgainstTheComputerItsWholeTurnPlaysInOneFrame) {
  script->Key(2, "return", true).Key(4, "return", false);
  GameSetup setup;
  setup.players[1] = PlayerKind::Computer;
  Start(setup);
  EXPECT_STREQ(Battle->Player[0]->Name, "Human 1");
  EXPECT_STREQ(Battle->Player[1]->Name, "Computer 2");
  GameSession::Place(3, 33, 12, 5);  // in the room, in sight of the first side
  game->RunTo(4);                    // Enter ends Human 1's turn; the computer comes on turn
  ASSERT_EQ(Battle->ActivePlayer, 1);
  game->Frame();  // its whole turn
  EXPECT_EQ(Battle->ActivePlayer, 0);
  EXPECT_EQ(Battle->ActiveHumanPlayer, 0);
  EXPECT_EQ(Battle->Turns, 3);
  EXPECT_NE(game->Messages().find("Computer 2: unit 3 throws at ("), std::string::npos) << game->Messages();
  EXPECT_EQ(Map->Bullets, 0);
}

TEST_F(GameOverTest, AComputerOnTheFirstSidePlaysItsTurnInTheFirstFrame) {
  GameSetup setup;
  setup.players[0] = PlayerKind::Computer;
  Start(setup);
  EXPECT_STREQ(Battle->Player[0]->Name, "Computer 1");
  EXPECT_STREQ(Battle->Player[1]->Name, "Human 2");
  EXPECT_EQ(Battle->ActiveHumanPlayer, -1);  // no human has come on turn yet
  game->Frame();
  EXPECT_EQ(Battle->ActivePlayer, 1);
  EXPECT_EQ(Battle->ActiveHumanPlayer, 1);
  EXPECT_EQ(Battle->Turns, 2);
  EXPECT_NE(game->Messages().find("Computer 1: unit 0 "), std::string::npos) << game->Messages();
}

// A human who only ever ends the turn plays a whole game through against
// the computer, which wins; Enter then starts a new game with the same sides.
TEST_F(GameOverTest, AHumanPlaysAWholeGameThroughAgainstTheComputer) {
  for (int32_t f = 2; f < 600; f += 4) script->Key(f, "return", true).Key(f + 2, "return", false);
  GameSetup setup;
  setup.players[1] = PlayerKind::Computer;
  Start(setup);
  ASSERT_TRUE(game->RunUntil([] { return Battle->GameOver(); }, 500));
  EXPECT_EQ(Battle->Winner, 1);
  const std::string log = game->Messages();
  EXPECT_NE(log.find("Computer 2 wins after " + std::to_string(Battle->Turns) + " turns.\n"),
            std::string::npos);
  for (int32_t s = 0; s < 3; s++) EXPECT_EQ(GameSession::Unit(s), nullptr);
  ASSERT_TRUE(game->RunUntil([] { return !Battle->GameOver(); }, 10));  // the next Enter: a new game
  EXPECT_STREQ(Battle->Player[1]->Name, "Computer 2");
  EXPECT_EQ(Battle->Turns, 1);
}

}  // namespace
