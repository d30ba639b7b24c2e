// Matches one after the other in one process: the application ends one and
// starts another, on another level, without starting again; nothing of the
// last match is carried over (the sanitized suite also checks that nothing
// is left behind when each ends).
#include <gtest/gtest.h>

#include <string>

#include "app/game.h"
#include "battle/battle.h"
#include "map/map.h"
#include "platform/platform.h"
#include "save/save.h"
#include "tests/support/game_session.h"
#include "tests/support/scenario.h"
#include "units/hm.h"

namespace {

const std::string ThreeSides = std::string(VORN_TEST_LEVELS_DIR) + "/three_sides.map";

// The match as a saved game holds it, with its clocks as times since they were set.
uint32_t MatchHash() { return save::MatchStateHash(save::CaptureGame(platform::GetTickCount())); }

TEST(TwoMatches, OneAfterTheOtherOnTwoLevelsWithNothingCarriedOver) {
  if (!gametest::DataBuilt()) GTEST_SKIP() << "the game data has not been built";
  GameSetup setup;
  setup.players[0] = setup.players[1] = PlayerKind::Computer;
  GameSession game("0 move 600 460\n", 16, setup);
  game.RunFrames(1);
  const uint32_t fresh = MatchHash();

  // The first match plays a few turns of two computers.
  game.RunFrames(120);
  ASSERT_GT(Battle->Turns, 2);
  ASSERT_NE(MatchHash(), fresh);

  // The second, on a level of three sides.
  SetLevelFile(ThreeSides);
  GameStartNew();
  EXPECT_EQ(Map->FileName, "three_sides.map");
  EXPECT_EQ(Battle->Players, 3);
  EXPECT_EQ(Battle->Turns, 1);
  EXPECT_EQ(Battle->ActivePlayer, 0);
  EXPECT_EQ(Map->Bullets, 0);
  EXPECT_EQ(Map->Events.Count(), 0);
  for (int32_t s = 0; s < MaxHM; s++) {
    const THM* u = Map->GetHM(s);
    ASSERT_EQ(u != nullptr, s < static_cast<int32_t>(Map->Level.units.size())) << "slot " << s;
    if (u) {
      EXPECT_EQ(u->Health, Map->Level.units[size_t(s)].health) << "slot " << s;
    }
  }
  game.RunFrames(60);

  // And the first level again: the same match as at the start of the run.
  SetLevelFile(DefaultLevelFile);
  GameStartNew();
  game.RunFrames(1);
  EXPECT_EQ(MatchHash(), fresh);
  EXPECT_EQ(Battle->Players, 2);
  game.ShutDown();
  EXPECT_EQ(Map, nullptr);
  EXPECT_EQ(Battle, nullptr);
}

}  // namespace
