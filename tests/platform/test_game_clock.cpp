// The game clock passes frames of 16 ms and longer through and releases the
// time of shorter ones 16 ms at a time.
#include <gtest/gtest.h>

#include <vector>

#include "platform/game_clock.h"

namespace {

using platform::GameClock;

std::vector<uint32_t> PlayClock(uint32_t start, const std::vector<uint32_t>& steps) {
  GameClock c;
  std::vector<uint32_t> out{c.Advance(start)};
  uint32_t real = start;
  for (uint32_t s : steps) out.push_back(c.Advance(real += s));
  return out;
}

TEST(GameClock, LongFramesPassThroughAndShortOnesComeIn16MsSteps) {
  const struct {
    const char* what;
    uint32_t start;
    std::vector<uint32_t> steps, game;  // game: the readings after the first
  } cases[] = {
      {"16 ms frames", 100, {16, 16, 16}, {116, 132, 148}},
      {"17 and 100 ms frames", 100, {17, 100, 33}, {117, 217, 250}},
      {"1 ms frames", 0, std::vector<uint32_t>(33, 1), {}},
      {"7 ms frames keep their remainder", 0, {7, 7, 7, 7, 7, 7, 7}, {0, 0, 16, 16, 32, 32, 48}},
      {"a long frame takes what short ones left", 0, {10, 20, 16}, {0, 30, 46}},
      {"a 15 ms frame then a 15 ms frame", 0, {15, 15, 15}, {0, 16, 32}},
      {"the real clock wraps", 0xFFFFFFF0u, {16, 1, 15, 40}, {0, 0, 16, 56}},
      {"a reading behind the last one passes through", 1000, {uint32_t(-500), 5}, {500, 500}},
  };
  for (const auto& c : cases) {
    std::vector<uint32_t> want = c.game;
    if (want.empty()) {
      // 1 ms frames: the clock moves once every 16 of them, by 16.
      for (uint32_t k = 1; k <= c.steps.size(); k++) want.push_back(c.start + k / 16 * 16);
    }
    want.insert(want.begin(), c.start);
    EXPECT_EQ(PlayClock(c.start, c.steps), want) << c.what;
  }
}

// A recording holds what the game read; replayed as the real clock, the game
// clock reads the same.
TEST(GameClock, ItsOwnReadingsPassThroughUnchanged) {
  const std::vector<uint32_t> steps = {1, 0, 3, 2, 9, 1, 20, 4, 4, 4, 4, 4, 33, 0, 0, 1, 15, 16, 2, 100};
  const std::vector<uint32_t> game = PlayClock(5000, steps);
  GameClock again;
  for (uint32_t g : game) EXPECT_EQ(again.Advance(g), g);
}

}  // namespace
