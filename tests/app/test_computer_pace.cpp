// A computer's turn watched at game speed plays the same game as the turn
// played within one frame: the same events in the same order, and the same
// match at the start of every turn (its clocks aside: the watched game takes
// more game time). The jump to the end of a watched turn changes nothing either.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/game.h"
#include "battle/battle.h"
#include "map/map.h"
#include "platform/platform.h"
#include "save/save.h"
#include "tests/support/game_session.h"
#include "tests/support/scenario.h"

namespace {

// The match without its clocks: what the game is, not when it got there.
uint32_t MatchWithoutClocks() {
  save::TSavedGame g = save::CaptureGame(platform::GetTickCount());
  for (save::TSavedObject& o : g.Objects) o = {};
  for (save::TSavedUnit& u : g.Units) u.Clock = 0;
  for (save::TSavedBullet& b : g.Bullets) b.MoveClock = b.DrawClock = 0;
  return save::MatchStateHash(g);
}

struct TPlayed {
  std::vector<TEvent> events;
  std::vector<uint32_t> turnStarts;  // the match at the end of each frame in which a turn began
  int32_t winner = -1, frames = 0;
  bool operator==(const TPlayed&) const = default;
};

// Two computers play `level` to a win at `pace`, `msPerFrame` of game time a
// frame; with `finishEvery` > 0, every that many frames the watched turn is
// played out at once, as the key does.
TPlayed Play(const std::string& level, TComputerPace pace, int32_t msPerFrame, int32_t finishEvery = 0) {
  GameSetup setup;
  setup.players[0] = setup.players[1] = PlayerKind::Computer;
  setup.mapFile = level;
  SetComputerPace(pace);
  GameSession game("0 move 600 460\n", msPerFrame, setup);
  TPlayed p;
  constexpr int32_t MostFrames = 40000;
  for (; p.frames < MostFrames && !Battle->GameOver(); p.frames++) {
    if (finishEvery > 0 && p.frames % finishEvery == finishEvery - 1) Battle->FinishComputerTurn();
    game.RunFrames(1);
    bool turnBegun = false;
    for (const TEvent& e : Map->Events) {
      p.events.push_back(e);
      turnBegun = turnBegun || e.Kind == TEventKind::TurnBegun;
    }
    if (turnBegun) p.turnStarts.push_back(MatchWithoutClocks());
  }
  p.winner = Battle->Winner;
  game.ShutDown();
  SetComputerPace(TComputerPace::Instant);
  return p;
}

class ComputerPace : public ::testing::TestWithParam<const char*> {};

TEST_P(ComputerPace, WatchedTurnsPlayTheSameGameAsInstantOnes) {
  if (!gametest::DataBuilt()) GTEST_SKIP() << "the game data has not been built";
  const std::string level = std::string(GetParam()) == "test"
                                ? std::string(VORN_DATA_DIR) + "/test.map"
                                : std::string(VORN_TEST_LEVELS_DIR) + "/" + GetParam() + ".map";
  TPlayed instant = Play(level, TComputerPace::Instant, 16);
  ASSERT_GE(instant.winner, 0);
  ASSERT_GT(instant.turnStarts.size(), 4u);
  // 33 ms frames: the slices fall unevenly on them.
  TPlayed watched = Play(level, TComputerPace::Watch, 33);
  EXPECT_GT(watched.frames, 10 * instant.frames) << "the watched turns take game time";
  TPlayed jumped = Play(level, TComputerPace::Watch, 33, 50);
  EXPECT_LT(jumped.frames, watched.frames);
  for (TPlayed* p : {&instant, &watched, &jumped}) p->frames = 0;
  EXPECT_EQ(watched.events.size(), instant.events.size());
  EXPECT_TRUE(watched == instant);
  EXPECT_TRUE(jumped == instant);
}

INSTANTIATE_TEST_SUITE_P(Levels, ComputerPace, ::testing::Values("test", "arena"));

}  // namespace
