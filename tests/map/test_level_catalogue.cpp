// The catalogue of shipped levels: what the set-up screen and --level list
// of each map file (name, size, sides), read from the files themselves.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "map/level_catalogue.h"
#include "resource/resource.h"
#include "tests/data/data_files.h"
#include "tests/map/map_test_util.h"
#include "tools/levelc/level.h"

using namespace vorntest;

namespace {

std::vector<uint8_t> FileBytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

TEST(LevelCatalogue, TheShippedLevelsBeginWithTestMap) {
  TempDir dir;
  const std::vector<TLevelInfo> levels = ShippedLevels(VORN_DATA_DIR);
  ASSERT_EQ(levels.size(), ShippedLevelFiles().size());
  EXPECT_EQ(ShippedLevelFiles()[0], "test.map");
  const TLevelInfo& first = levels[0];
  EXPECT_EQ(first.File, "test.map");
  EXPECT_EQ(first.Name, "The great hall");  // the file has no level part, so no name of its own
  EXPECT_EQ(first.SizeI, 42);
  EXPECT_EQ(first.SizeJ, 30);
  EXPECT_EQ(first.Sides, 2);
  for (const TLevelInfo& l : levels) {
    EXPECT_FALSE(l.Name.empty()) << l.File;
    EXPECT_GE(l.Sides, MinSides) << l.File;
    EXPECT_LE(l.Sides, MaxSides) << l.File;
  }
}

// Every level source of data/levels/ is a shipped level of the catalogue;
// the set has levels of two, three and four sides and one of at least
// 120 x 120 tiles, each named.
TEST(LevelCatalogue, ListsEveryLevelOfTheDataFolder) {
  TempDir dir;
  std::set<std::string> sources;
  for (const auto& e : std::filesystem::directory_iterator(VORN_SOURCE_DIR "/data/levels"))
    if (e.path().extension() == ".txt") sources.insert(e.path().stem().string() + ".map");
  const std::vector<std::string>& files = ShippedLevelFiles();
  EXPECT_GE(sources.size(), 6u);
  for (const std::string& f : sources) EXPECT_NE(std::find(files.begin(), files.end(), f), files.end()) << f;
  EXPECT_EQ(files.size(), sources.size() + 1);  // and test.map
  std::set<int32_t> sides;
  std::set<std::string> names;
  int32_t largest = 0;
  for (const TLevelInfo& l : ShippedLevels(VORN_DATA_DIR)) {
    sides.insert(l.Sides);
    names.insert(l.Name);
    largest = std::max(largest, std::min(l.SizeI, l.SizeJ));
  }
  EXPECT_EQ(sides, (std::set<int32_t>{2, 3, 4}));
  EXPECT_EQ(names.size(), files.size());
  EXPECT_GE(largest, 120);
}

// On the new levels every hero kind has a face of its own: a skin is shown
// with one portrait, and no two skins share one.
TEST(LevelCatalogue, OnTheNewLevelsNoTwoHeroKindsShareAFace) {
  TempDir dir;
  UseHeadlessClock();
  VideoFixture vf;
  TResourceManager rm(VORN_DATA_DIR "/vornmain.res", &vf.video);
  std::map<std::string, std::string> faceOf, skinOf;
  for (const std::string& f : ShippedLevelFiles()) {
    if (f == "test.map") continue;  // the default level, as it always was
    TMap map(&vf.video);
    ASSERT_TRUE(map.Load((std::string(VORN_DATA_DIR) + "/" + f).c_str(), &rm)) << f;
    for (const TLevelUnit& u : map.Level.units) {
      EXPECT_EQ(faceOf.emplace(u.skin, u.foto).first->second, u.foto) << f << ": " << u.name;
      EXPECT_EQ(skinOf.emplace(u.foto, u.skin).first->second, u.skin) << f << ": " << u.name;
    }
  }
  EXPECT_EQ(faceOf.size(), 3u);
}

TEST(LevelCatalogue, AFolderWithoutTheLevelsListsNone) {
  TempDir dir;
  EXPECT_TRUE(ShippedLevels(dir.path().string()).empty());
  std::ofstream("test.map") << "no map";
  EXPECT_TRUE(ShippedLevels(".").empty());
}

// A level part gives the sides and, from its second version on, the name.
TEST(LevelCatalogue, ReadsTheSidesAndNameOfALevelPart) {
  TempDir dir;
  TLevelInfo info;
  ASSERT_TRUE(ReadLevelInfo(VORN_TEST_LEVELS_DIR "/three_sides.map", &info));
  EXPECT_EQ(info.File, "three_sides.map");
  EXPECT_EQ(info.Name, "");
  EXPECT_EQ(info.SizeI, 24);
  EXPECT_EQ(info.SizeJ, 18);
  EXPECT_EQ(info.Sides, 3);

  std::vector<TPictureInfo> pictures;
  std::string error;
  ASSERT_TRUE(ArchivePictures(VORN_DATA_DIR "/vornmain.res", &pictures, &error)) << error;
  std::string source = ReadWholeFile(VORN_SOURCE_DIR "/tests/levels/three_sides.txt");
  source = "name \"The three halls\"\n" + source;
  std::vector<uint8_t> map;
  std::vector<TLevelError> errors;
  ASSERT_TRUE(CompileLevel(source, pictures, &map, &errors));
  WriteBytes("named.map", map);
  ASSERT_TRUE(ReadLevelInfo("named.map", &info));
  EXPECT_EQ(info.Name, "The three halls");
  EXPECT_EQ(info.Sides, 3);
}

// A damaged file is refused with the reason naming it, wherever it breaks.
TEST(LevelCatalogue, ADamagedFileIsRefusedWithItsReason) {
  TempDir dir;
  const std::vector<uint8_t> plain = FileBytes(VORN_DATA_DIR "/test.map");
  const std::vector<uint8_t> part = FileBytes(VORN_TEST_LEVELS_DIR "/three_sides.map");
  ASSERT_GT(plain.size(), 1000u);
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* reason;
  };
  auto cut = [](std::vector<uint8_t> b, size_t n) {
    b.resize(n);
    return b;
  };
  auto with = [](std::vector<uint8_t> b, size_t at, uint8_t v) {
    b[at] = v;
    return b;
  };
  const std::vector<Case> cases = {
      {"empty", {}, "the file ends early (header)"},
      {"in the pictures", cut(plain, 100), "the file ends early"},
      {"in the grid", cut(plain, plain.size() - 10), "the grid size does not fit the file"},
      {"negative size", with(plain, 7, 0x80), "the grid size must be positive"},
      {"huge picture count", with(plain, 15, 0x7F), "the picture count does not fit the file"},
      {"in the roster", cut(part, part.size() - 200), "the file ends early"},
      {"in the start view", cut(part, part.size() - 1), "the file ends early"},
      {"a byte more",
       [&part] {
         std::vector<uint8_t> b = part;
         b.push_back(0);
         return b;
       }(),
       "the file goes on after its level part"},
  };
  for (const Case& c : cases) {
    WriteBytes("bad.map", c.bytes);
    TLevelInfo info;
    const TMapLoadResult r = ReadLevelInfo("bad.map", &info);
    EXPECT_FALSE(r) << c.what;
    EXPECT_NE(r.Reason.find("Map file bad.map: "), std::string::npos) << c.what << ": " << r.Reason;
    EXPECT_NE(r.Reason.find(c.reason), std::string::npos) << c.what << ": " << r.Reason;
    EXPECT_EQ(info.SizeI, 0) << c.what;
  }
  TLevelInfo info;
  EXPECT_FALSE(ReadLevelInfo("missing.map", &info));
}

}  // namespace
