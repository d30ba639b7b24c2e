// The computer's strengths in whole games: each beats a human who only ends
// the turn, an easy computer's seed varies its game and the same seed plays
// it again, --ai-log explains every decision, and a save keeps each
// computer's strength and seed.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "battle/battle.h"
#include "save/save.h"
#include "tests/support/scenario.h"
#include "tests/support/temp_dir.h"

namespace {

using gametest::Script;

// The lines of the computers' orders and the result.
std::string Moves(const std::string& log) {
  std::istringstream in(log);
  std::string line, moves;
  while (std::getline(in, line))
    if (line.rfind("Computer ", 0) == 0 && line.find(" decides ") == std::string::npos) moves += line + "\n";
  return moves;
}

const TComputerPlayer* Computer(int32_t k) { return dynamic_cast<const TComputerPlayer*>(Battle->Player[k]); }

class Strengths : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!gametest::DataBuilt()) GTEST_SKIP() << "the game data has not been built";
    script = std::make_unique<Script>(gametest::LevelSizeJ());
    script->Move(0, 600, 460);
  }
  std::unique_ptr<Script> script;
};

// Against a human who only ends the turn, every strength wins on the
// shipped level, within the README's bound of turns for it.
struct TPassCase {
  PlayerKind kind;
  int32_t turns;  // the README's bound
};
class AgainstAPassingHuman : public Strengths, public ::testing::WithParamInterface<TPassCase> {};

TEST_P(AgainstAPassingHuman, TheComputerWinsWithinTheBound) {
  for (int32_t f = 2; f < 800; f += 4) script->Key(f, "return", true).Key(f + 2, "return", false);
  GameSetup setup;
  setup.players[1] = GetParam().kind;
  GameSession game(script->Text(), 16, setup);
  for (int32_t f = 0; f < 790 && !Battle->GameOver(); f++) game.RunFrames(1);
  ASSERT_TRUE(Battle->GameOver());
  EXPECT_EQ(Battle->Winner, 1);
  EXPECT_LE(Battle->Turns, GetParam().turns);
}
INSTANTIATE_TEST_SUITE_P(Cases, AgainstAPassingHuman,
                         ::testing::Values(TPassCase{PlayerKind::ComputerEasy, 130},
                                           TPassCase{PlayerKind::Computer, 60},
                                           TPassCase{PlayerKind::ComputerHard, 60}),
                         [](const auto& p) {
                           return std::string(p.param.kind == PlayerKind::ComputerEasy   ? "Easy"
                                              : p.param.kind == PlayerKind::ComputerHard ? "Hard"
                                                                                         : "Normal");
                         });

// Two easy computers: a game of 120 frames (a turn a frame) for a seed.
std::string EasyGame(Script& script, uint32_t seed) {
  GameSetup setup;
  setup.players[0] = setup.players[1] = PlayerKind::ComputerEasy;
  setup.seed = seed;
  GameSession game(script.Text(), 16, setup);
  game.RunFrames(120);
  game.ShutDown();
  return Moves(game.Messages());
}

TEST_F(Strengths, AnEasyComputersSeedVariesItsGameAndTheSameSeedPlaysItAgain) {
  const std::string first = EasyGame(*script, 1);
  EXPECT_NE(first.find(" throws at "), std::string::npos) << first;
  EXPECT_EQ(EasyGame(*script, 1), first);
  EXPECT_NE(EasyGame(*script, 2), first);
}

// With --ai-log a hard computer writes its three best options with their
// scores for every decision; without it the log holds only the orders.
TEST_F(Strengths, TheDecisionLogNamesTheThreeBestOptionsWithTheirScores) {
  for (bool on : {true, false}) {
    GameSetup setup;
    setup.players[0] = setup.players[1] = PlayerKind::ComputerHard;
    setup.aiLog = on;
    GameSession game(script->Text(), 16, setup);
    game.RunFrames(2);
    game.ShutDown();
    const std::string log = game.Messages();
    const size_t line = log.find("Computer 1 decides for unit 0: 1. ");
    EXPECT_EQ(line != std::string::npos, on) << log;
    if (!on) continue;
    const std::string first = log.substr(line, log.find('\n', line) - line);
    for (const char* part : {" 2. ", " 3. ", " (gain ", ", risk "})
      EXPECT_NE(first.find(part), std::string::npos) << first;
    EXPECT_NE(log.find("Computer 1: unit 0 "), std::string::npos) << log;  // and the orders as ever
  }
}

// A save keeps every computer's strength and an easy one's seed: loaded into
// a game of other strengths, the saved ones play on. A normal computer saves
// the kind value older saves hold, so they load as the normal rule.
TEST_F(Strengths, ASaveKeepsEachComputersStrengthAndSeed) {
  const struct {
    PlayerKind saved[2];
    uint32_t seed;
    PlayerKind loaded[2];
    TStrength expect[2];
  } cases[] = {
      {{PlayerKind::ComputerEasy, PlayerKind::ComputerHard},
       77,
       {PlayerKind::Computer, PlayerKind::Computer},
       {TStrength::Easy, TStrength::Hard}},
      {{PlayerKind::Computer, PlayerKind::Computer},
       0,
       {PlayerKind::ComputerHard, PlayerKind::ComputerEasy},
       {TStrength::Normal, TStrength::Normal}},
  };
  for (const auto& c : cases) {
    ScopedTempDir keep;  // outlives the sessions' own folders
    const std::string file = (keep.path() / "kept.vsg").string();
    std::string why;
    {
      GameSetup setup;
      setup.players[0] = c.saved[0], setup.players[1] = c.saved[1];
      setup.seed = c.seed;
      GameSession game(script->Text(), 16, setup);
      game.RunFrames(3);
      ASSERT_TRUE(save::SaveGame(file, Map->Now, &why)) << why;
    }
    GameSetup setup;
    setup.players[0] = c.loaded[0], setup.players[1] = c.loaded[1];
    GameSession game(script->Text(), 16, setup);
    game.RunFrames(1);
    ASSERT_TRUE(save::LoadGame(file, Map->Now, &why)) << why;
    for (int32_t k = 0; k < 2; k++) {
      ASSERT_NE(Computer(k), nullptr);
      EXPECT_EQ(Computer(k)->Strength(), c.expect[k]) << k;
      EXPECT_EQ(Computer(k)->Seed(), c.seed) << k;
    }
    game.RunFrames(2);  // and plays on
  }
}

}  // namespace
