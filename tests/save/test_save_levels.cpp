// Saved games belong to their level: the save names the level's file and
// holds as many unit slots and flicker numbers as the level has units and
// lights; a save of another level is refused naming it.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "save/save.h"
#include "save/save_local.h"
#include "tests/support/game_session.h"
#include "tests/support/scenario.h"

namespace {

const std::string ThreeSides = std::string(VORN_TEST_LEVELS_DIR) + "/three_sides.map";

uint32_t GetU32(const std::vector<uint8_t>& f, size_t at) {
  return uint32_t(f[at]) | uint32_t(f[at + 1]) << 8 | uint32_t(f[at + 2]) << 16 | uint32_t(f[at + 3]) << 24;
}
void PutU32(std::vector<uint8_t>& f, size_t at, uint32_t v) {
  for (int k = 0; k < 4; k++) f[at + k] = uint8_t(v >> (8 * k));
}
// The offset of a section's tag.
size_t Section(const std::vector<uint8_t>& f, const char* tag) {
  for (size_t p = save::HeaderBytes; p + 8 <= f.size(); p += 8 + GetU32(f, p + 4))
    if (std::memcmp(&f[p], tag, 4) == 0) return p;
  ADD_FAILURE() << "no section " << tag;
  return 0;
}
void Reseal(std::vector<uint8_t>& f) {
  const uint32_t len = uint32_t(f.size() - save::HeaderBytes);
  PutU32(f, 12, len);
  PutU32(f, 16, uint32_t(crc32(crc32(0, Z_NULL, 0), f.data() + save::HeaderBytes, len)));
}
// Takes n bytes out of a section at `from` (past its tag and length) and mends its length.
void Remove(std::vector<uint8_t>& f, const char* tag, size_t from, size_t n) {
  const size_t at = Section(f, tag);
  f.erase(f.begin() + std::ptrdiff_t(at + 8 + from), f.begin() + std::ptrdiff_t(at + 8 + from + n));
  PutU32(f, at + 4, GetU32(f, at + 4) - uint32_t(n));
  Reseal(f);
}

// A few frames into a game on the level of `setup`, as a file image.
std::vector<uint8_t> SaveOf(const GameSetup& setup) {
  GameSession game("", 16, setup);
  game.RunFrames(3);
  return save::EncodeSave(save::CaptureGame(platform::GetTickCount()), Map->FileCrc);
}

std::string Refusal(const std::vector<uint8_t>& file) {
  save::TSavedGame g;
  std::string why;
  EXPECT_FALSE(save::DecodeSave(file.data(), file.size(), &g, &why));
  return why;
}

class SaveLevelTest : public ::testing::Test {
 public:
  void SetUp() override {
    if (!gametest::DataBuilt()) GTEST_SKIP() << "the game data has not been built";
  }
};

TEST_F(SaveLevelTest, ASaveOfAnotherLevelIsRefusedNamingIt) {
  GameSetup three;
  three.levelFile = ThreeSides;
  const std::vector<uint8_t> other = SaveOf(three);
  // The same bytes under another file name are another level too.
  ScopedTempDir dir;
  std::filesystem::copy_file(gametest::DataFile("test.map"), dir.path() / "copy.map");
  GameSetup copy;
  copy.levelFile = (dir.path() / "copy.map").string();
  const std::vector<uint8_t> renamed = SaveOf(copy);
  GameSession game;
  EXPECT_EQ(Refusal(other), "it belongs to the level three_sides.map, not to test.map");
  EXPECT_EQ(Refusal(renamed), "it belongs to the level copy.map, not to test.map");
}

// Saves written before the level's name was kept end the tile section after
// the mask; they load where the map's CRC fits.
TEST_F(SaveLevelTest, ASaveWithoutTheLevelsNameLoadsOnItsMap) {
  GameSession game;
  game.RunFrames(3);
  save::TSavedGame now = save::CaptureGame(platform::GetTickCount());
  ASSERT_EQ(now.Level, "test.map");
  now.Level.clear();
  std::vector<uint8_t> file = save::EncodeSave(now, Map->FileCrc);
  ASSERT_EQ(GetU32(file, Section(file, "TILE") + 4), 8u + 5u * uint32_t(Map->SizeI * Map->SizeJ));
  save::TSavedGame back;
  std::string why;
  ASSERT_TRUE(save::DecodeSave(file.data(), file.size(), &back, &why)) << why;
  EXPECT_TRUE(back == now);
  // One whose name is cut is damaged, not nameless.
  Remove(file = save::EncodeSave(save::CaptureGame(platform::GetTickCount()), Map->FileCrc), "TILE",
         8 + 5 * size_t(Map->SizeI * Map->SizeJ) + 4, 2);
  EXPECT_EQ(Refusal(file), "the tile section ends early");
}

// On a level of three sides, seven units and two torches the save keeps its
// seven slots, three players and six flicker numbers, and a look of another
// number of lights is refused.
TEST_F(SaveLevelTest, TheSaveFollowsTheLevelsUnitsSidesAndLights) {
  GameSetup three;
  three.levelFile = ThreeSides;
  GameSession game("", 16, three);
  game.RunFrames(3);
  const save::TSavedGame now = save::CaptureGame(platform::GetTickCount());
  EXPECT_EQ(now.Units.size(), 7u);
  EXPECT_EQ(now.Units.back().Slot, 6);
  EXPECT_EQ(now.Players.size(), 3u);
  EXPECT_EQ(now.FlickerLights, 2);
  EXPECT_EQ(now.Level, "three_sides.map");
  const std::vector<uint8_t> file = save::EncodeSave(now, Map->FileCrc);
  EXPECT_EQ(GetU32(file, Section(file, "LOOK") + 4), 12u + 2 * 12 + 34 * 4 + 4);
  save::TSavedGame back;
  std::string why;
  ASSERT_TRUE(save::DecodeSave(file.data(), file.size(), &back, &why)) << why;
  EXPECT_TRUE(back == now);
  std::vector<uint8_t> oneLight = file;
  Remove(oneLight, "LOOK", 12, 12);
  EXPECT_EQ(Refusal(oneLight), "its torches' flicker is of 1 lights; the level has 2");
  std::vector<uint8_t> manyLights = file;
  const size_t look = Section(manyLights, "LOOK");
  manyLights.insert(manyLights.begin() + std::ptrdiff_t(look + 8 + 12), 15 * 12, 0);
  PutU32(manyLights, look + 4, GetU32(manyLights, look + 4) + 15 * 12);
  Reseal(manyLights);
  EXPECT_EQ(Refusal(manyLights), "the look section holds the flicker of more than 16 lights");
}

// The unit slots a save may name are the level's roster's.
TEST_F(SaveLevelTest, UnitSlotsAreTheRostersSlots) {
  GameSession game;
  game.RunFrames(3);
  std::vector<uint8_t> file = save::EncodeSave(save::CaptureGame(platform::GetTickCount()), Map->FileCrc);
  PutU32(file, Section(file, "UNIT") + 8 + 4, 5);  // the first record's slot
  Reseal(file);
  EXPECT_EQ(Refusal(file), "a unit's slot 5 lies outside 0..4");
}

}  // namespace
