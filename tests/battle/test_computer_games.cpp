// Whole games between two computer players, unattended, on the shipped level
// and on small levels of the level compiler: each ends with a winner within
// the bound of turns the README states, the same game gives the same moves.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "battle/battle.h"
#include "map/map.h"
#include "tests/support/banner.h"
#include "tests/support/game_session.h"

namespace {

constexpr int32_t TurnBound = 60;  // the README's bound on a computer-against-computer game

std::string LevelFile(const std::string& level) {
  return level == "test" ? std::string(VORN_DATA_DIR) + "/test.map"
                         : std::string(VORN_TEST_LEVELS_DIR) + "/" + level + ".map";
}

// The lines of the computers' actions and the result.
std::string Moves(const std::string& log) {
  std::istringstream in(log);
  std::string line, moves;
  while (std::getline(in, line))
    if (line.rfind("Computer ", 0) == 0) moves += line + "\n";
  return moves;
}

class ComputerGame : public ::testing::TestWithParam<const char*> {
 protected:
  // Plays until a side has won (every turn takes one frame); returns the log.
  static std::string Play(const std::string& level) {
    GameSetup setup;
    setup.players[0] = setup.players[1] = PlayerKind::Computer;
    setup.mapFile = LevelFile(level);
    GameSession game("0 move 600 460\n", 16, setup);  // the pointer away from the banner
    for (int32_t f = 0; f < 4 * TurnBound && !Battle->GameOver(); f++) game.RunFrames(1);
    EXPECT_TRUE(Battle->GameOver()) << level;
    EXPECT_LE(Battle->Turns, TurnBound) << level;
    game.RunFrames(1);
    const int32_t w = Battle->Winner;
    EXPECT_TRUE(gametest::BannerShown(w == 0 ? "Banner Computer 1" : "Banner Computer 2")) << level;
    game.ShutDown();
    return game.Messages();
  }
};

TEST_P(ComputerGame, EndsWithAWinnerWithinTheBoundAndPlaysTheSameMovesAgain) {
  const std::string first = Play(GetParam());
  const std::string moves = Moves(first);
  EXPECT_NE(moves.find(" wins after "), std::string::npos) << moves;
  EXPECT_NE(moves.find(" throws at ("), std::string::npos) << moves;
  EXPECT_EQ(Moves(Play(GetParam())), moves);
}

INSTANTIATE_TEST_SUITE_P(Levels, ComputerGame, ::testing::Values("test", "arena", "halls"));

// A level of three sides with a roster of its own: three computers play it
// to a winner within the bound, every side has its turns, the winner's
// banner shows, and the same game gives the same moves.
TEST(ComputerGameLevels, ThreeComputersOnALevelOfThreeSidesEndWithAWinner) {
  auto play = [] {
    GameSetup setup;
    for (int32_t k = 0; k < 3; k++) setup.players[k] = PlayerKind::Computer;
    setup.playersGiven = 3;
    setup.levelFile = LevelFile("three_sides");
    GameSession game("0 move 600 460\n", 16, setup);
    EXPECT_EQ(Battle->Players, 3);
    for (int32_t f = 0; f < 4 * TurnBound && !Battle->GameOver(); f++) game.RunFrames(1);
    EXPECT_TRUE(Battle->GameOver());
    EXPECT_LE(Battle->Turns, TurnBound);
    game.RunFrames(1);
    const std::string banner = "Banner Computer " + std::to_string(Battle->Winner + 1);
    EXPECT_TRUE(gametest::BannerShown(banner.c_str())) << banner;
    game.ShutDown();
    return Moves(game.Messages());
  };
  const std::string moves = play();
  for (const char* side : {"Computer 1: ", "Computer 2: ", "Computer 3: "})
    EXPECT_NE(moves.find(side), std::string::npos) << side << "\n" << moves;
  EXPECT_NE(moves.find(" wins after "), std::string::npos) << moves;
  EXPECT_EQ(play(), moves);
}

TEST(ComputerGameLevels, TheHallsGameOpensItsDoorFirst) {
  GameSetup setup;
  setup.players[0] = setup.players[1] = PlayerKind::Computer;
  setup.mapFile = LevelFile("halls");
  GameSession game("", 16, setup);
  game.RunFrames(1);
  const std::string opening =
      "Computer 1: unit 0 walks to (29, 9).\n"
      "Computer 1: unit 0 turns to (29, 8).\n"
      "Computer 1: unit 0 opens the door to (29, 8).\n";
  EXPECT_EQ(Moves(game.Messages()).rfind(opening, 0), 0u) << Moves(game.Messages());
  TMapEntry door{};
  Map->GetMapEntry(&door, 29, 9);  // the door is the north wall of (29, 9)
  EXPECT_EQ(door.RWObj, WallDoorOpen);
}

}  // namespace
