// The level compiler's baked light, where each lamp visits only the tiles
// within its radius, against the plain pass that asks every lamp at every
// corner: equal on generated levels, on lamps far off the map and on the
// shipped level, whose built "test.map" carries the same light blocks.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/data/data_files.h"
#include "tests/support/temp_dir.h"
#include "tests/tools/level_light_reference.h"
#include "tools/levelc/level_parts.h"

namespace {

struct Level {
  TLegend legend;
  TLevelGrid grid;
};

// The stages of the compiler up to the light, on a source that compiles.
bool Prepare(const std::string& source, Level* level) {
  static const std::vector<TPictureInfo> pictures = [] {
    std::vector<TPictureInfo> p;
    std::string error;
    EXPECT_TRUE(ArchivePictures(std::string(VORN_DATA_DIR) + "/vornmain.res", &p, &error)) << error;
    return p;
  }();
  std::vector<TLevelError> errors;
  TDiagnostics diag(&errors);
  if (ParseLegend(source, &level->legend, &diag)) CheckLegend(level->legend, pictures, &diag);
  if (diag.Empty()) ReadGrid(&level->legend, &level->grid, &diag);
  for (const TLevelError& e : errors) ADD_FAILURE() << e.line << ":" << e.column << ": " << e.what;
  if (!diag.Empty()) return false;
  SettleObjectFloors(&level->grid);
  return true;
}

void ExpectSameLight(const Level& level) {
  const TBakedLight fast = BakeLight(level.grid, level.legend.lights, level.legend.ambient);
  const TBakedLight plain = PlainLight(level.grid, level.legend.lights, level.legend.ambient);
  for (int32_t k = 0; k < 4; ++k) {
    ASSERT_EQ(fast.corner[k].size(), plain.corner[k].size());
    const auto diff = std::mismatch(fast.corner[k].begin(), fast.corner[k].end(), plain.corner[k].begin());
    EXPECT_TRUE(diff.first == fast.corner[k].end())
        << "corner " << k << " of tile " << (diff.first - fast.corner[k].begin()) << ": " << *diff.first
        << " vs " << *diff.second;
  }
}

TEST(LevelLight, EachLampWithinItsRadiusEqualsThePlainPass) {
  const struct {
    int32_t sizeI, sizeJ, lamps;
    uint32_t seed;
  } cases[] = {{40, 20, 30, 1}, {64, 48, 120, 2}, {90, 35, 200, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.seed);
    Level level;
    ASSERT_TRUE(Prepare(GenerateLevelSource(c.sizeI, c.sizeJ, c.lamps, c.seed), &level));
    // Lamps at the limits: the widest and brightest, half off the map, far
    // off it, and on a grid line.
    for (const TLight& l :
         {TLight{-3.5f, 10.f, 1000, 50}, TLight{float(c.sizeI) + 2.f, 5.f, 700, 20},
          TLight{-400.f, 1e6f, 1000, 50}, TLight{20.f, 10.f, 1, 1}, TLight{30.f, 7.f, 150, 9}})
      level.legend.lights.push_back(l);
    ExpectSameLight(level);
  }
}

// The shipped level: the light blocks of the built "test.map" are the plain
// pass's, with the void tiles' corners spread from their neighbours.
TEST(LevelLight, ShippedMapCarriesThePlainPassLight) {
  Level level;
  ASSERT_TRUE(Prepare(ReadWholeFile(std::string(VORN_SOURCE_DIR) + "/data/level.txt"), &level));
  ExpectSameLight(level);
  TBakedLight plain = PlainLight(level.grid, level.legend.lights, level.legend.ambient);
  SpreadLightToVoid(level.grid, &plain);
  const std::vector<uint8_t> map = ReadBytes(std::string(VORN_DATA_DIR) + "/test.map");
  const size_t tiles = level.grid.floor.size();
  ASSERT_GE(map.size(), 16 * tiles);
  const size_t light = map.size() - 16 * tiles;  // the four light blocks end the file
  for (int32_t k = 0; k < 4; ++k)
    for (size_t t = 0; t < tiles; ++t)
      ASSERT_EQ(int32_t(TestLe32(map, light + (k * tiles + t) * 4)), plain.corner[k][t])
          << "block " << k << " tile " << t;
}

}  // namespace
