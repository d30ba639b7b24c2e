// The menus' sounds, written headless by --audio-out: a move between rows
// and a choice are heard (the pause menu of a direct game stands for every
// menu: they share the keys and the mouse), and a direct game that opens no
// menu stays silent.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/game.h"
#include "app/menu.h"
#include "app/title.h"
#include "resource/archive_format.h"
#include "resource/sound_format.h"
#include "tests/support/scenario.h"
#include "tests/support/sound_effect.h"

namespace {

using gametest::Effect;
using gametest::GameSession;
using gametest::Script;

struct SoundOut {
  SoundOut() {
    audio::TSoundSettings s;
    s.wavFile = "out.wav";
    SetSoundSettings(s);
  }
  ~SoundOut() { SetSoundSettings({}); }
};

// The left channel's samples of a 16-bit stereo WAV file.
std::vector<int16_t> LeftChannel(const std::string& wav) {
  std::vector<int16_t> out;
  for (size_t at = 44; at + 4 <= wav.size(); at += 4)
    out.push_back(int16_t(uint16_t(uint8_t(wav[at]) | uint8_t(wav[at + 1]) << 8)));
  return out;
}

// The samples of the game's run with `script`: 60 frames.
std::vector<int16_t> Heard(const Script& script) {
  SoundOut out;
  GameSetup setup;
  setup.soundArchive = true;
  GameSession game(script, setup);
  game.Run(60);
  game.ShutDown();
  return LeftChannel(ReadWholeFile((game.Dir() / "out.wav").string()));
}

// Whether `samples` hold `effect` alone (at full volume, in the middle) from its first sound on.
bool HoldsAlone(const std::vector<int16_t>& samples, const std::vector<int16_t>& effect) {
  size_t start = 0;
  while (start < samples.size() && samples[start] == 0) start++;
  if (effect.empty() || start + effect.size() > samples.size()) return false;
  // The effect may begin with silence of its own.
  size_t lead = 0;
  while (lead < effect.size() && effect[lead] == 0) lead++;
  if (start < lead) return false;
  start -= lead;
  for (size_t n = 0; n < effect.size(); n++)
    if (samples[start + n] != effect[n]) return false;
  return true;
}

TEST(MenuSound, AMoveBetweenRowsAndAChoiceAreHeard) {
  if (!gametest::DataBuilt()) GTEST_SKIP() << "the game data has not been built";
  const Script base(gametest::LevelSizeJ());
  // The pause menu's rows, as title.cpp lays them out: the second, "Save game".
  const int32_t rowX = 320, rowY = 160 + 24 + 12;
  const struct {
    const char* what;
    std::string lines;  // after F10 at frame 2 opened the pause menu
    TSoundId heard;
  } cases[] = {
      {"Down", "6 key down down\n7 key up down\n10 key down f10\n11 key up f10\n", TSoundId::MenuMove},
      {"the pointer onto a row",
       "6 move " + std::to_string(rowX) + " " + std::to_string(rowY) + "\n10 key down f10\n11 key up f10\n",
       TSoundId::MenuMove},
      {"Enter on Resume", "6 key down return\n7 key up return\n", TSoundId::MenuChoice},
      {"Escape", "6 key down escape\n7 key up escape\n", TSoundId::MenuChoice},
  };
  for (const auto& c : cases) {
    Script s = base;
    s.Raw("0 move 600 440\n2 key down f10\n3 key up f10\n" + c.lines);
    const std::vector<int16_t> samples = Heard(s);
    EXPECT_TRUE(HoldsAlone(samples, Effect(c.heard))) << c.what;
  }
}

TEST(MenuSound, ADirectGameThatOpensNoMenuIsSilent) {
  if (!gametest::DataBuilt()) GTEST_SKIP() << "the game data has not been built";
  Script s(gametest::LevelSizeJ());
  s.Raw("0 move 600 440\n");
  const std::vector<int16_t> samples = Heard(s);
  ASSERT_GT(samples.size(), 0u);
  for (size_t n = 0; n < samples.size(); n++) ASSERT_EQ(samples[n], 0) << n;
}

}  // namespace
