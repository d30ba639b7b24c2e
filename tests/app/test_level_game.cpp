// The game takes everything of a level from the file it loads: one player
// per side with the roster's units of that side, the units as the roster
// gives them, the flicker of its lights and its start view; --players that
// names more sides than the level has is refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "battle/battle.h"
#include "map/map.h"
#include "tests/support/game_session.h"
#include "tests/support/scenario.h"
#include "units/hm.h"
#include "view/mapwindow.h"

namespace {

const std::string ThreeSides = std::string(VORN_TEST_LEVELS_DIR) + "/three_sides.map";

bool SameState(const platform::GnuRand::TState& a, const platform::GnuRand::TState& b) {
  return a.pos == b.pos && std::equal(std::begin(a.r), std::end(a.r), std::begin(b.r));
}

TEST(LevelGame, SidesArmiesUnitsLightsAndViewComeFromTheLevel) {
  if (!gametest::DataBuilt()) GTEST_SKIP() << "the game data has not been built";
  GameSetup setup;
  setup.levelFile = ThreeSides;
  setup.players[1] = PlayerKind::Computer;  // the third side, not named, is human
  GameSession game("", 16, setup);
  EXPECT_EQ(Map->FileName, "three_sides.map");
  EXPECT_EQ(Map->Level.sides, (std::vector<std::string>{"The Wardens", "The Raiders", "The Pilgrims"}));
  ASSERT_EQ(Battle->Players, 3);
  const struct {
    const char* name;
    bool human;
    std::vector<int32_t> army;
  } players[3] = {{"Human 1", true, {0, 1, 2}}, {"Computer 2", false, {3, 4}}, {"Human 3", true, {5, 6}}};
  for (int32_t k = 0; k < 3; k++) {
    SCOPED_TRACE(k);
    TVornPlayer* p = Battle->Player[k];
    EXPECT_STREQ(p->Name, players[k].name);
    EXPECT_EQ(p->IsHuman(), players[k].human);
    EXPECT_EQ(std::vector<int32_t>(p->Army, p->Army + p->InArmy), players[k].army);
  }
  const THM* grey = Map->GetHM(5);
  ASSERT_NE(grey, nullptr);
  EXPECT_EQ(grey->Name, "Grey Warrior");
  EXPECT_EQ(grey->FotoResName, "Foto 1");
  EXPECT_EQ(grey->Player, 2);
  EXPECT_EQ(grey->PosI, 10);
  EXPECT_EQ(grey->PosJ, 15);
  EXPECT_EQ(grey->Direction, 1);
  EXPECT_EQ(grey->AP, 36);
  EXPECT_EQ(grey->MaxAP, 36);
  EXPECT_EQ(grey->Health, 25);
  EXPECT_EQ(grey->MaxHealth, 25);
  EXPECT_EQ(grey->MoveSprites, 10);  // the skin "Hero 2" of the archive
  EXPECT_EQ(Map->GetHM(7), nullptr);
  EXPECT_EQ(MW->GetMapPosX(), 390);
  EXPECT_EQ(MW->GetMapPosY(), 360);
  // Ten frames of 16 ms: ten draws of three numbers for each of the two torches.
  game.RunFrames(10);
  platform::GnuRand reference;
  for (int32_t k = 0; k < 10 * 3 * 2; k++) reference.Next();
  EXPECT_TRUE(SameState(MW->GetLookState(platform::GetTickCount()).Flicker.Rand, reference.State()));
  EXPECT_EQ(MW->GetMapPosX(), 390);  // the view stays where the level opens it
}

// A level of three sides played by two named kinds and a human: Enter
// passes the turn from side to side, the computer's in between.
TEST(LevelGame, TurnsPassFromSideToSide) {
  if (!gametest::DataBuilt()) GTEST_SKIP() << "the game data has not been built";
  GameSetup setup;
  setup.levelFile = ThreeSides;
  setup.players[1] = PlayerKind::Computer;
  GameSession game("2 key down return\n3 key up return\n8 key down return\n9 key up return\n", 16, setup);
  game.RunFrames(5);
  EXPECT_EQ(Battle->ActivePlayer, 2);  // Human 1 passed, Computer 2 played its turn within a frame
  EXPECT_NE(game.Messages().find("Computer 2: unit "), std::string::npos) << game.Messages();
  game.RunFrames(6);
  EXPECT_EQ(Battle->ActivePlayer, 0);
  EXPECT_EQ(Battle->Turns, 4);
}

TEST(LevelGame, PlayersOfMoreSidesThanTheLevelAreRefused) {
  if (!gametest::DataBuilt()) GTEST_SKIP() << "the game data has not been built";
  ScopedTempDir dir;
  for (const char* f : {"vornmain.res", "demo.res", "test.map"})
    std::filesystem::create_symlink(gametest::DataFile(f), dir.path() / f);
  const PlayerKind kinds[3] = {PlayerKind::Human, PlayerKind::Human, PlayerKind::Computer};
  SetPlayerKinds(kinds, 3);
  SetLevelFile(DefaultLevelFile);
  platform::Config cfg;
  cfg.headless = true;
  platform::Configure(cfg);
  EXPECT_FALSE(GameStartUp());
  EXPECT_EQ(StartUpFailureStatus(), 2);
  EXPECT_NE(ReadWholeFile((dir.path() / "messages.txt").string())
                .find("--players names 3 sides, but the level test.map has 2.\n"),
            std::string::npos);
  GameShutDown();
  SetPlayerKinds(PlayerKind::Human, PlayerKind::Human);
}

}  // namespace
