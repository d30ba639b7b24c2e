// Every shipped level and random dungeons are played by computers on every
// side to a winner within the README's bound, under both rule sets; every
// dungeon is connected, fair between its sides and compiles, and a seed
// gives the same level everywhere. VORN_DUNGEON_GAMES (default 4) and
// VORN_DUNGEON_SEEDS (default 40) set how many; scripts/level-games.sh runs
// the long version (200 games, 1000 seeds) and reports every game
// (VORN_LEVEL_REPORT).
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>

#include "map/level_catalogue.h"
#include "resource/resource.h"
#include "tests/map/map_test_util.h"
#include "tests/support/level_play.h"
#include "tests/support/scenario.h"
#include "tools/levelc/level.h"

using namespace vorntest;
using namespace leveltest;

namespace {

class LevelGames : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!gametest::DataBuilt()) GTEST_SKIP() << "the game data has not been built";
    UseHeadlessClock();
    rm = std::make_unique<TResourceManager>(gametest::DataFile("vornmain.res").c_str(), &vf.video);
  }
  void PlayBothRuleSets(const std::string& levelName) {
    const TLevelChoice level = ResolveLevel(levelName, rm.get());
    ASSERT_TRUE(level) << levelName << ": " << level.Refusal;
    for (TRuleSet rules : {TRuleSet::Free, TRuleSet::Tactics}) {
      const TGameResult r = PlayComputers(level, rules, rm.get(), &vf.video);
      const char* set = rules == TRuleSet::Free ? "free" : "tactics";
      ASSERT_TRUE(r.started) << levelName << ": " << r.refusal;
      EXPECT_GE(r.winner, 0) << levelName << " (" << set << " rules): no winner after " << r.turns
                             << " turns";
      EXPECT_LE(r.turns, TurnBound) << levelName << " (" << set << " rules)";
      if (std::getenv("VORN_LEVEL_REPORT"))
        std::printf("%s, %s rules: %d sides, side %d wins after %d turns\n", levelName.c_str(), set, r.sides,
                    r.winner + 1, r.turns);
    }
  }
  TempDir dir;  // the loader logs to "messages.txt" here
  VideoFixture vf;
  std::unique_ptr<TResourceManager> rm;
};

TEST_F(LevelGames, EveryShippedLevelEndsWithAWinner) {
  const std::vector<TLevelInfo> levels = ShippedLevels(VORN_DATA_DIR);
  ASSERT_EQ(levels.size(), ShippedLevelFiles().size());
  for (const TLevelInfo& l : levels) PlayBothRuleSets(std::string(VORN_DATA_DIR) + "/" + l.File);
}

TEST_F(LevelGames, RandomDungeonsEndWithAWinner) {
  const int32_t games = EnvCount("VORN_DUNGEON_GAMES", 4);
  for (int32_t k = 0; k < games; k++) PlayBothRuleSets(DungeonOfGame(k));
}

// Connected: every unit walks to every enemy, doors opened; fair: each
// side's walk to its nearest enemy within a fifth of every other side's;
// and the source compiles into a level the game loads, of the size and
// sides asked for, the same for the same seed.
TEST_F(LevelGames, DungeonsAreConnectedFairAndCompile) {
  const int32_t seeds = EnvCount("VORN_DUNGEON_SEEDS", 40);
  std::vector<TPictureInfo> pictures;
  std::string error;
  ASSERT_TRUE(ArchivePictures(gametest::DataFile("vornmain.res"), &pictures, &error)) << error;
  TMap map(&vf.video);
  for (int32_t k = 0; k < seeds; k++) {
    const uint32_t seed = static_cast<uint32_t>(k * 7919);
    const int32_t size = 30 + (k * 53) % 91, sides = 2 + k % 3;
    SCOPED_TRACE("dungeon " + std::to_string(seed) + " of " + std::to_string(size) + " tiles, " +
                 std::to_string(sides) + " sides");
    const std::string source = DungeonSource(seed, size, sides);
    ASSERT_FALSE(source.empty());
    EXPECT_EQ(DungeonSource(seed, size, sides), source);
    std::vector<uint8_t> bytes;
    std::vector<TLevelError> errors;
    ASSERT_TRUE(CompileLevel(source, pictures, &bytes, &errors))
        << errors[0].line << ":" << errors[0].column << ": " << errors[0].what;
    ASSERT_TRUE(map.LoadBytes(bytes, DungeonName(seed, size, sides), rm.get()));
    EXPECT_EQ(map.SizeI, size);
    EXPECT_EQ(map.SizeJ, size);
    ASSERT_EQ(int32_t(map.Level.sides.size()), sides);
    const std::vector<int32_t> nearest = NearestEnemyCosts(&map);
    // Every unit reaches every enemy: the field of each unit covers them all.
    TCostField field;
    TFieldRule rule;
    rule.closedDoorsOpen = true;
    const std::vector<int32_t> mask = map.HMMask;
    std::fill(map.HMMask.begin(), map.HMMask.end(), 0);
    for (const TLevelUnit& u : map.Level.units) {
      map.CostField(&field, u.posi, u.posj, rule, NoPath - 1);
      for (const TLevelUnit& e : map.Level.units)
        EXPECT_LT(field.Cost[size_t(e.posi) * size_t(size) + size_t(e.posj)], NoPath) << e.name;
    }
    map.HMMask = mask;
    const int32_t lo = *std::min_element(nearest.begin(), nearest.end());
    const int32_t hi = *std::max_element(nearest.begin(), nearest.end());
    EXPECT_LT(hi, NoPath);
    EXPECT_LE(5 * (hi - lo), lo) << "nearest enemies at " << lo << " and " << hi;
  }
}

// The generator uses its own numbers and integers only: these dungeons are
// the bytes they are on every machine (a change of the generator changes
// them, and the saves of dungeons with them).
TEST(Dungeons, ASeedGivesTheSameBytesEverywhere) {
  struct Case {
    uint32_t seed;
    int32_t size, sides;
    size_t bytes;
    uint32_t crc;
  };
  const Case cases[] = {
      {1, 60, 2, 9322, 0x1AF29A02}, {7, 120, 3, 45871, 0x82529B81}, {4294967295u, 30, 4, 3702, 0xEB12C226}};
  for (const Case& c : cases) {
    const std::string s = DungeonSource(c.seed, c.size, c.sides);
    const uint32_t crc = crc32(crc32(0, Z_NULL, 0), reinterpret_cast<const Bytef*>(s.data()), uInt(s.size()));
    EXPECT_EQ(s.size(), c.bytes) << c.seed;
    EXPECT_EQ(crc, c.crc) << c.seed;
  }
}

}  // namespace
