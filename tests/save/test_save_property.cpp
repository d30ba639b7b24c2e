// Every save the game writes loads and goes on: seeded random play with the
// clock jumping (backwards, by 2^31 ms, ahead) and saves at random frames,
// on the shipped level, the level of three sides and a generated level of
// the largest size the level compiler takes. Each save is loaded at once;
// the loaded game must be the saved one and keep every invariant of play.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "save/save.h"
#include "tests/support/game_session.h"
#include "tests/support/scenario.h"
#include "tests/support/soak.h"
#include "tools/levelc/level.h"
#include "tools/levelc/level_parts.h"

namespace {

struct PropertyCase {
  const char* name;
  std::string levelFile;  // empty: the shipped level
  int32_t frames;
  int32_t saves;
};

// A generated level of LevelMaxSide² tiles, compiled into `dir`.
std::string BigLevel(const std::filesystem::path& dir) {
  std::vector<TPictureInfo> pictures;
  std::string err;
  EXPECT_TRUE(ArchivePictures(gametest::DataFile("vornmain.res"), &pictures, &err)) << err;
  std::vector<uint8_t> map;
  std::vector<TLevelError> errors;
  EXPECT_TRUE(CompileLevel(GenerateLevelSource(LevelMaxSide, LevelMaxSide, 3, 7), pictures, &map, &errors));
  const std::filesystem::path file = dir / "big.map";
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(map.data()), std::streamsize(map.size()));
  return file.string();
}

void PushTick(int32_t frame, uint32_t ms) {
  platform::InputEvent e;
  e.frame = frame;
  e.kind = platform::InputEvent::Tick;
  e.ms = ms;
  e.step = 16;
  platform::PushHeadlessInput(e);
}

// Plays the case; returns the first fault, or "".
std::string PlayAndSave(const PropertyCase& c, uint32_t seed) {
  GameSetup setup;
  setup.levelFile = c.levelFile;
  GameSession game("", 16, setup);
  soak::Driver driver(seed);
  std::mt19937 rng(seed);
  const int32_t saveEvery = c.frames / c.saves;
  const std::string path = (game.Dir() / "property.vsg").string();
  int32_t written = 0;
  for (int32_t f = 0; f < c.frames; f++) {
    const int32_t frame = GameTotalFrames();
    driver.Step(frame);
    const uint32_t roll = rng() % 1000, now = platform::GetTickCount();
    if (roll < 4)
      PushTick(frame, now - 100000);  // backwards
    else if (roll >= 4 && roll < 8)
      PushTick(frame, now + 0x80000000u);  // 2^31 ms ahead
    else if (roll >= 8 && roll < 10)
      PushTick(frame, now - 1);
    if (game.RunFrames(1) != PassResult::Running) return "the game ended at frame " + std::to_string(f);
    std::string why = soak::Check();
    if (!why.empty()) return "frame " + std::to_string(f) + ": " + why;
    if (f % saveEvery != saveEvery - 1) continue;
    const uint32_t at = platform::GetTickCount();
    const save::TSavedGame saved = save::CaptureGame(at);
    if (!save::SaveGame(path, at, &why)) return "frame " + std::to_string(f) + ": not saved: " + why;
    if (!save::LoadGame(path, at, &why)) return "frame " + std::to_string(f) + ": refused: " + why;
    if (!(save::CaptureGame(at) == saved)) return "frame " + std::to_string(f) + ": loaded another game";
    written++;
  }
  if (written != c.saves) return std::to_string(written) + " saves made";
  if (game.Messages().find("Cannot save") != std::string::npos) return "F5 failed:\n" + game.Messages();
  return "";
}

TEST(SaveProperty, EverySaveOfRandomPlayWithClockJumpsLoadsAndGoesOn) {
  if (!gametest::DataBuilt()) GTEST_SKIP() << "the game data has not been built";
  ScopedTempDir dir;
  const PropertyCase cases[] = {
      {"test.map", "", 3000, 30},
      {"three_sides.map", std::string(VORN_TEST_LEVELS_DIR) + "/three_sides.map", 2000, 20},
      {"generated, largest size", BigLevel(dir.path()), 60, 2},
  };
  for (const PropertyCase& c : cases)
    for (uint32_t seed : {1u, 2u}) EXPECT_EQ(PlayAndSave(c, seed), "") << c.name << ", seed " << seed;
}

}  // namespace
