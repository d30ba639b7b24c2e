// The pace of a walk does not depend on the frame rate: the same path takes
// the same virtual time at every clock step.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "tests/support/scenario.h"

namespace {

using gametest::GameSession;
using gametest::Script;

struct WalkTiming {
  int32_t durationMs = -1;  // from the last idle frame before the walk to the first idle frame after it
  int32_t turns = 0;        // eighths turned on the way
};

// Unit 0, facing S on (26, 12), walks to (28, 13): one diagonal and one
// straight step with the turns toward them.
WalkTiming WalkAt(int32_t clockStepUs) {
  Script script(gametest::LevelSizeJ());
  script.ClickTile(2, 28, 13, 0);
  GameSetup setup;
  setup.clockStepUs = clockStepUs;
  GameSession game(script, setup);
  GameSession::Place(0, 26, 12, 5);
  THM* u = GameSession::Unit(0);
  WalkTiming w;
  uint32_t idleSince = platform::GetTickCount();
  int32_t dir = u->GetDir();
  for (int32_t frame = 0; frame < 20000; ++frame) {
    game.Frame();
    if (u->GetDir() != dir) ++w.turns, dir = u->GetDir();
    if (!u->IsIdle()) continue;
    if (u->PosI == 28 && u->PosJ == 13) {
      w.durationMs = static_cast<int32_t>(platform::GetTickCount() - idleSince);
      break;
    }
    idleSince = platform::GetTickCount();
  }
  EXPECT_EQ(u->AP, 30 - 3 - 2) << "one diagonal and one straight step at " << clockStepUs << " us";
  return w;
}

TEST(WalkPace, TheSamePathTakesTheSameTimeAtEveryClockStep) {
  if (!gametest::DataBuilt()) GTEST_SKIP() << "the game data has not been built";
  // Whole milliseconds per progress unit: a straight step may end up to
  // 120 * (500 / 120 - 4) = 20 ms early, a diagonal one 120 * (750 / 120 - 6) = 30 ms.
  constexpr int32_t RoundingMs = 20 + 30;
  constexpr int32_t Steps = 2;
  for (const int32_t us : {250, 1000, 2000, 5000, 7000, 10000, 16000, 17000, 33000, 100000}) {
    const int32_t clock = std::max(us / 1000, 1);
    const WalkTiming w = WalkAt(us);
    ASSERT_GE(w.durationMs, 0) << "the walk never ended at " << clock << " ms per frame";
    const int32_t nominal = w.turns * TurnMs + DiagonalStepMs + StraightStepMs;
    // A call that starts a step or a turn ends there, so each step and the
    // measurement's two ends may each lose up to a frame, of at least the
    // 16 ms the game clock moves by.
    const int32_t frame = std::max(clock, int32_t{16});
    EXPECT_LE(std::abs(w.durationMs - nominal), (Steps + w.turns + 2) * frame + RoundingMs)
        << clock << " ms per frame: " << w.durationMs << " ms against " << nominal << " ms";
  }
}

}  // namespace
