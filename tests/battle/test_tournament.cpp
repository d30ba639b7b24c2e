// A short tournament between the computer's strengths on random dungeons,
// each played with the sides swapped: every strength wins at least 65 % of
// its games against the one below it, and is the better one with 95 %
// confidence (the interval's lower end above one half). The full tournament
// is the command tools/tournament (README: Playing against the computer).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "resource/resource.h"
#include "tests/map/map_test_util.h"
#include "tests/support/scenario.h"
#include "tests/support/temp_dir.h"
#include "tools/tournament/tournament.h"

using namespace vorntest;

namespace {

constexpr int32_t Dungeons = 6;  // twelve games a pairing: 4 s here, 12 s under the sanitizers

TEST(Tournament, EachStrengthBeatsTheOneBelowOnRandomDungeons) {
  if (!gametest::DataBuilt()) GTEST_SKIP() << "the game data has not been built";
  ScopedTempDir dir;
  UseHeadlessClock();
  VideoFixture vf;
  std::vector<std::string> levels;
  for (int32_t d = 1; d <= Dungeons; d++) {
    const std::string file = (dir.path() / ("dungeon" + std::to_string(d) + ".map")).string();
    std::string error;
    ASSERT_TRUE(tournament::MakeDungeon(gametest::DataFile("vornmain.res"), uint32_t(d), file, &error))
        << error;
    levels.push_back(file);
  }
  TResourceManager rm(gametest::DataFile("vornmain.res").c_str(), &vf.video);
  const PlayerKind pairs[][2] = {{PlayerKind::ComputerEasy, PlayerKind::Computer},
                                 {PlayerKind::Computer, PlayerKind::ComputerHard},
                                 {PlayerKind::ComputerEasy, PlayerKind::ComputerHard}};
  for (const auto& pair : pairs) {
    const tournament::TPairing p =
        tournament::PlayPairing(&vf.video, &rm, levels, pair[0], pair[1], 2 * Dungeons, 100);
    double lo = 0, hi = 0;
    tournament::Interval(p.Rate(), p.games, &lo, &hi);
    const std::string what =
        std::string(tournament::KindName(pair[1])) + " against " + tournament::KindName(pair[0]);
    EXPECT_EQ(p.games, 2 * Dungeons) << what;
    EXPECT_GE(p.Rate(), 0.65) << what << ": " << p.wins << " wins, " << p.draws << " draws";
    EXPECT_GT(lo, 0.5) << what << ": " << p.wins << " wins, " << p.draws << " draws";
  }
}

// The interval of a rate over n games (the Wilson score interval at 95 %).
TEST(Tournament, TheIntervalOfAWinRate) {
  const struct {
    double rate;
    int32_t n;
    double lo, hi;
  } cases[] = {
      {0.5, 100, 0.404, 0.596}, {1.0, 12, 0.758, 1.0}, {0.85, 200, 0.794, 0.893}, {0.0, 10, 0.0, 0.278}};
  for (const auto& c : cases) {
    double lo = 0, hi = 0;
    tournament::Interval(c.rate, c.n, &lo, &hi);
    EXPECT_NEAR(lo, c.lo, 0.001) << c.rate << " of " << c.n;
    EXPECT_NEAR(hi, c.hi, 0.001) << c.rate << " of " << c.n;
  }
}

}  // namespace
