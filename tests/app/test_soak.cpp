// The soak: seeded random play of the real game with the invariants checked
// after every frame. VORN_SOAK_FRAMES (default 20000) and VORN_SOAK_SEEDS
// (default "1 2 3") set its length; the long run is the soak benchmark.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/game_session.h"
#include "tests/support/soak.h"

namespace {

int32_t SoakFrames() {
  const char* v = std::getenv("VORN_SOAK_FRAMES");
  return v ? std::atoi(v) : 20000;
}

std::vector<uint32_t> SoakSeeds() {
  const char* v = std::getenv("VORN_SOAK_SEEDS");
  std::istringstream in(v ? v : "1 2 3");
  std::vector<uint32_t> seeds;
  for (uint32_t s; in >> s;) seeds.push_back(s);
  return seeds;
}

struct SoakTally {
  int32_t removed = 0;     // units removed from the map
  int32_t maxBullets = 0;  // most projectiles in flight at once
};

// Plays `frames` frames; returns the first broken invariant, or "".
std::string Play(GameSession& game, uint32_t seed, int32_t frames, SoakTally* tally) {
  soak::Driver driver(seed);
  int32_t units = 0;
  for (const THM* hm : Map->HM) units += hm != nullptr;
  for (int32_t f = 0; f < frames; f++) {
    driver.Step(GameTotalFrames());
    if (game.RunFrames(1) != PassResult::Running) return "the game ended at frame " + std::to_string(f);
    const std::string why = soak::Check();
    if (!why.empty()) return "frame " + std::to_string(f) + ": " + why;
    int32_t now = 0;
    for (const THM* hm : Map->HM) now += hm != nullptr;
    tally->removed += std::max(0, units - now);  // a loaded game may bring units back
    units = now;
    tally->maxBullets = std::max(tally->maxBullets, Map->Bullets);
  }
  return "";
}

}  // namespace

TEST(Soak, SeededRandomPlayKeepsEveryInvariantAndShutsDownInOrder) {
  const int32_t frames = SoakFrames();
  for (uint32_t seed : SoakSeeds()) {
    GameSession game;
    SoakTally tally;
    const std::string why = Play(game, seed, frames, &tally);
    ASSERT_EQ(why, "") << "seed " << seed;
    // The input did fight: fireballs flew and units were removed.
    EXPECT_GT(tally.maxBullets, 0) << "seed " << seed;
    if (frames >= 20000) {
      EXPECT_GT(tally.removed, 0) << "seed " << seed;
    }
    platform::InputEvent esc;
    esc.frame = GameTotalFrames();
    esc.kind = platform::InputEvent::KeyPress;
    esc.key = platform::VK_ESCAPE;
    ASSERT_TRUE(platform::PushHeadlessInput(esc));
    ASSERT_EQ(game.RunFrames(10), PassResult::Escape) << "seed " << seed;
    game.ShutDown();
    const std::string log = game.Messages();
    EXPECT_NE(log.find("Total frames = " + std::to_string(GameTotalFrames()) + "\n"), std::string::npos)
        << log;
    const std::string tail =
        "RM deleted\nMouse deleted\nTVideo::~TVideo\nlpDDSBack->data deleted\n"
        "lpDDSBack deleted\nTinyPTC closed\nVideo deleted\nExiting\n";
    EXPECT_EQ(log.compare(log.size() - std::min(log.size(), tail.size()), tail.size(), tail), 0) << log;
    EXPECT_EQ(log.find("collision"), std::string::npos) << log;
    EXPECT_EQ(log.find("absent"), std::string::npos) << log;
  }
}
