// Every frame rate plays the same game: one scripted session played with
// frames from a quarter of a millisecond (the clock reading 0, 0, 0, 1 ms)
// to 100 ms, against the same session at 16 ms. An idle scene looks the same
// at the same game time, a fireball flies through the same tiles to the same
// victim, an arrow held for a second scrolls as far and glides as long, and a
// unit dies as fast.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <utility>
#include <vector>

#include "tests/support/scenario.h"
#include "video/video.h"

namespace {

using gametest::GameSession;
using gametest::Script;

// Game times of the session (ms after its first frame).
constexpr int32_t IdleFromMs = 2000;  // the scene compared: nothing has moved yet
constexpr int32_t IdleToMs = 2500;
constexpr int32_t ThrowMs = 2600;
constexpr int32_t ScrollMs = 2700, HoldMs = 1000;
constexpr int32_t DyingMs = 2700;
constexpr int32_t EndMs = 5200;
constexpr int32_t Thrower = 0, Victim = 3, Dying = 4;

struct Played {
  std::map<int32_t, uint64_t> idle;                // frame hashes by game time, IdleFromMs..IdleToMs
  std::vector<std::pair<int32_t, int32_t>> tiles;  // the fireball's tiles, in the order seen
  int32_t thrownMs = -1;                           // the fireball first seen (thrown in that frame)
  int32_t victim = -1, hitMs = -1;                 // the slot hit first and when it was seen
  int32_t scrolledPx = 0, glideEndMs = -1;         // the view's motion and when it last moved
  int32_t dyingMs = -1;                            // from the first turn of dying to its end
};

// The last frame that begins at or before a game time, at frameUs microseconds per frame.
int32_t FrameAt(int32_t ms, int32_t frameUs) { return static_cast<int32_t>(int64_t{ms} * 1000 / frameUs); }

Played Play(int32_t frameUs) {
  Script script(gametest::LevelSizeJ());
  const int32_t throwFrame = FrameAt(ThrowMs, frameUs);
  script.MoveToTile(throwFrame - 1, 31, 14).QuickClick(throwFrame, 0);
  const int32_t down = FrameAt(ScrollMs, frameUs);
  script.Key(down, "left", true).Key(down + FrameAt(HoldMs, frameUs), "left", false);

  GameSetup setup;
  setup.clockStepUs = frameUs;
  GameSession game(script, setup);
  // A throw off the axes, across the room, with nobody else on its line.
  GameSession::Place(Thrower, 26, 12, 4);
  GameSession::Place(1, 23, 5, 5);
  GameSession::Place(2, 24, 5, 5);
  GameSession::Place(Victim, 31, 14, 8);
  GameSession::Place(Dying, 30, 18, 1);

  Played p;
  const uint32_t t0 = platform::GetTickCount();
  const int32_t startX = MW->GetMapPosX();
  int32_t lastX = startX, dyingFrom = -1;
  int32_t health[MaxHM] = {};
  for (int32_t s = 0; s < MaxHM; s++)
    if (const THM* u = GameSession::Unit(s)) health[s] = u->Health;
  for (;;) {
    // The clock the coming frame reads (it is read once per frame).
    const int32_t ms = static_cast<int32_t>(platform::GetTickCount() - t0);
    if (ms > EndMs) break;
    THM* dying = GameSession::Unit(Dying);
    if (ms >= DyingMs && dying && dying->Death == 0 && !dying->Dead) dying->Health = 0;
    game.Frame();

    if (ms >= IdleFromMs && ms <= IdleToMs) p.idle[ms] = gametest::BackBufferHash();
    if (Map->Bullets > 0) {
      const std::pair<int32_t, int32_t> tile{Map->Bullet[0]->PosI, Map->Bullet[0]->PosJ};
      if (p.tiles.empty() || p.tiles.back() != tile) p.tiles.push_back(tile);
      if (p.thrownMs < 0) p.thrownMs = ms;
    }
    for (int32_t s = 0; s < MaxHM && p.victim < 0; s++) {
      const THM* u = GameSession::Unit(s);
      if (u && s != Dying && u->Health < health[s]) {
        p.victim = s;
        p.hitMs = ms;
      }
    }
    if (MW->GetMapPosX() != lastX) {
      lastX = MW->GetMapPosX();
      p.glideEndMs = ms;
    }
    dying = GameSession::Unit(Dying);
    if (dying && dying->Death > 0 && dyingFrom < 0) dyingFrom = ms;
    if ((!dying || dying->Dead) && dyingFrom >= 0 && p.dyingMs < 0) p.dyingMs = ms - dyingFrom;
  }
  p.scrolledPx = startX - lastX;
  return p;
}

// True when every element of `part` appears in `whole`, in the same order.
bool IsSubsequence(const std::vector<std::pair<int32_t, int32_t>>& part,
                   const std::vector<std::pair<int32_t, int32_t>>& whole) {
  size_t k = 0;
  for (const auto& t : whole)
    if (k < part.size() && part[k] == t) ++k;
  return k == part.size();
}

TEST(FrameLengths, EveryFrameRatePlaysTheSameGame) {
  if (!gametest::DataBuilt()) GTEST_SKIP() << "the game data has not been built";
  const Played ref = Play(16000);
  ASSERT_EQ(ref.victim, Victim) << "the fireball at 16 ms";
  ASSERT_GE(ref.tiles.size(), 5u);
  ASSERT_GT(ref.scrolledPx, 400);
  ASSERT_GT(ref.dyingMs, 0);
  for (const int32_t us : {250, 1000, 2000, 5000, 7000, 10000, 17000, 33000, 100000}) {
    SCOPED_TRACE(::testing::Message() << us / 1000.0 << " ms per frame");
    const Played p = Play(us);
    // What a frame shows lags what happened in it by up to its length, and
    // the game clock moves at least 16 ms at a time.
    const int32_t frameMs = std::max(us / 1000, 16);
    const int32_t seenWithin = frameMs + 16;

    // The same game time shows the same scene (for frames on a common time).
    int32_t compared = 0;
    for (const auto& [ms, hash] : p.idle) {
      const auto at16 = ref.idle.find(ms);
      if (at16 == ref.idle.end()) continue;
      EXPECT_EQ(hash, at16->second) << "the idle scene at " << ms << " ms";
      ++compared;
    }
    EXPECT_GE(compared, 1);

    // The flight from the throw: a click reaches a unit two frames after it,
    // whatever the frames' length.
    EXPECT_EQ(p.victim, Victim);
    const int32_t flightMs = p.hitMs - p.thrownMs, flight16 = ref.hitMs - ref.thrownMs;
    EXPECT_LE(std::abs(flightMs - flight16), seenWithin) << "flew " << flightMs << " ms against " << flight16;
    if (us < 16000)
      EXPECT_EQ(p.tiles, ref.tiles);  // shorter frames play the 16 ms game
    else
      EXPECT_TRUE(IsSubsequence(p.tiles, ref.tiles)) << "the fireball left the 16 ms line";

    const int32_t scrollSlack = std::max(8, ref.scrolledPx / 50);
    EXPECT_LE(std::abs(p.scrolledPx - ref.scrolledPx), scrollSlack)
        << p.scrolledPx << " px against " << ref.scrolledPx;
    EXPECT_LE(std::abs(p.glideEndMs - ref.glideEndMs), seenWithin)
        << "the glide ended at " << p.glideEndMs << " ms against " << ref.glideEndMs;

    EXPECT_LE(std::abs(p.dyingMs - ref.dyingMs), seenWithin)
        << "dying took " << p.dyingMs << " ms against " << ref.dyingMs;
  }
}

}  // namespace
