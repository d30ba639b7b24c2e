// The sound of a whole scripted game, written headless by --audio-out: each
// sound starts at the first sample of the frame whose events start it, a
// replay writes the same file byte for byte, and sound on, off or without
// its archive draws the same frames.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/game.h"
#include "platform/record.h"
#include "resource/archive_format.h"
#include "resource/sound_format.h"
#include "tests/support/scenario.h"
#include "tests/support/sound_effect.h"

namespace {

using gametest::Effect;
using gametest::GameSession;
using gametest::Script;

constexpr int32_t Left = 0, Frames = 160;

// Sets the sound of the sessions made while it lives, and none again after.
struct SoundFor {
  explicit SoundFor(const std::string& wav, int32_t volume = 100, bool backgroundMute = true) {
    audio::TSoundSettings s;
    s.wavFile = wav;
    s.volume = volume;
    s.backgroundMute = backgroundMute;
    SetSoundSettings(s);
  }
  ~SoundFor() {
    SetSoundSettings({});
    if (audio::Muted()) audio::ToggleMute();
  }
};

struct Played {
  std::string wav;               // the file's bytes
  std::vector<uint32_t> times;   // each frame's game time
  std::vector<uint64_t> frames;  // each frame's picture
  int32_t throwFrame = -1, hitFrame = -1;
  std::string messages;
};

// Unit 1 throws at unit 3 (an enemy three tiles away); nothing else is heard.
Script Throwing() {
  Script s(gametest::LevelSizeJ());
  s.ClickTile(2, 28, 9, Left);
  s.ClickTile(40, 31, 13, Left);
  return s;
}

Played Play(const Script& script, bool sound, bool archive, const std::string& record = "",
            int32_t volume = 100, bool backgroundMute = true) {
  Played p;
  SoundFor guard(sound ? "out.wav" : "", volume, backgroundMute);
  GameSetup setup;
  setup.soundArchive = archive;
  std::string err;
  if (!record.empty()) {
    EXPECT_TRUE(platform::StartRecording(record, &err)) << err;
  }
  GameSession game(script, setup);
  GameSession::Place(0, 26, 12, 5);
  GameSession::Place(1, 28, 9, 5);
  GameSession::Place(3, 31, 13, 5);
  for (int32_t f = 0; f < Frames; f++) {
    game.Frame();
    p.times.push_back(Map->Now);
    p.frames.push_back(gametest::BackBufferHash());
    for (const TEvent& e : Map->Events) {
      if (e.Kind == TEventKind::Throw && p.throwFrame < 0) p.throwFrame = f;
      if (e.Kind == TEventKind::Hit && p.hitFrame < 0) p.hitFrame = f;
    }
  }
  game.ShutDown();
  if (!record.empty()) {
    EXPECT_TRUE(platform::StopRecording(&err)) << err;
  }
  p.messages = game.Messages();
  if (sound) p.wav = ReadWholeFile((game.Dir() / "out.wav").string());
  return p;
}

int16_t Sample(const std::string& wav, size_t frame, int channel) {
  const size_t at = 44 + 4 * frame + 2 * size_t(channel);
  return int16_t(uint16_t(uint8_t(wav[at]) | uint8_t(wav[at + 1]) << 8));
}

// The stereo frame where game time t falls, counted from the first frame's time.
size_t At(const Played& p, uint32_t t) { return size_t(uint64_t(t - p.times[0]) * SoundRate / 1000); }

// Whether the file holds `effect` (with `with`, started with it at the same
// place) from `start` on, for `count` samples, at one gain per channel as the
// mixer applies it (the sum truncated per sample).
bool Holds(const std::string& wav, size_t start, const std::vector<int16_t>& effect, size_t count,
           const std::vector<int16_t>& with = {}) {
  if (44 + 4 * (start + count) > wav.size()) return false;  // runs past the file's end
  for (int ch = 0; ch < 2; ch++) {
    bool found = false;
    for (int32_t g = 1; g <= 256 && !found; g++) {
      found = true;
      for (size_t n = 0; n < count && found; n++) {
        const int32_t v = effect[n] + (with.empty() ? 0 : with[n % with.size()]);
        found = Sample(wav, start + n, ch) == v * g / 256;
      }
    }
    if (!found) return false;
  }
  return true;
}

TEST(SoundGame, TheThrowAndTheHitAreHeardFromTheFramesTheyHappenIn) {
  if (!gametest::DataBuilt()) GTEST_SKIP() << "the game data has not been built";
  const Played p = Play(Throwing(), true, true);
  ASSERT_GT(p.throwFrame, 0);
  ASSERT_GT(p.hitFrame, p.throwFrame);
  const std::string& wav = p.wav;
  ASSERT_GE(wav.size(), 44u);
  EXPECT_EQ(wav.substr(0, 4), "RIFF");
  // As many frames as the game time from the first frame to the last.
  const size_t total = At(p, p.times.back());
  ASSERT_EQ(wav.size(), 44 + 4 * total);

  // Silence until the throw, the throw from its frame's first sample on.
  const size_t throwAt = At(p, p.times[size_t(p.throwFrame)]);
  for (size_t n = 0; n < throwAt; n++)
    ASSERT_TRUE(Sample(wav, n, 0) == 0 && Sample(wav, n, 1) == 0)
        << "sound at frame " << n << " before the throw";
  const std::vector<int16_t> throwSound = Effect(TSoundId::Throw), hitSound = Effect(TSoundId::Hit),
                             flight = Effect(TSoundId::Flight);
  // The throw, and the flight's loop where it starts, from the thrower, for
  // the frame (the loop then follows the fireball).
  const size_t frame = SoundRate * 16 / 1000;
  EXPECT_TRUE(Holds(wav, throwAt, throwSound, frame, flight));
  EXPECT_FALSE(Holds(wav, throwAt + frame, throwSound, frame, flight)) << "a frame late is wrong";

  // The flight's loop stops at the hit, whose sound alone follows.
  const size_t hitAt = At(p, p.times[size_t(p.hitFrame)]);
  EXPECT_FALSE(Holds(wav, hitAt - 1, hitSound, 2000));
  EXPECT_TRUE(Holds(wav, hitAt, hitSound, 2000));
}

TEST(SoundGame, AReplayWritesTheSameFileAndSoundChangesNoFrame) {
  if (!gametest::DataBuilt()) GTEST_SKIP() << "the game data has not been built";
  ScopedTempDir dir;
  const std::string recording = (dir.path() / "session.txt").string();
  const Played on = Play(Throwing(), true, true, recording);
  const Played replay = Play(Script(gametest::LevelSizeJ()).Raw(ReadWholeFile(recording)), true, true);
  ASSERT_GT(on.wav.size(), 44u);
  EXPECT_TRUE(replay.wav == on.wav) << "the replay's sound differs";

  const Played off = Play(Throwing(), false, true);
  const Played absent = Play(Throwing(), true, false);
  EXPECT_EQ(on.frames, off.frames);
  EXPECT_EQ(absent.frames, off.frames);
  EXPECT_EQ(replay.frames, off.frames);
  EXPECT_NE(absent.messages.find("No sound: "), std::string::npos) << absent.messages;
  // Without its archive the file is written all the same, silent.
  ASSERT_EQ(absent.wav.size(), on.wav.size());
  EXPECT_EQ(absent.wav.find_first_not_of('\0', 44), std::string::npos);
}

// The controls: M mutes and unmutes, the background mutes unless told not
// to, the volume scales. Each game is the plain one with a few more lines.
TEST(SoundGame, MuteBackgroundAndVolumeSilenceWhatTheyShould) {
  if (!gametest::DataBuilt()) GTEST_SKIP() << "the game data has not been built";
  const Played plain = Play(Throwing(), true, true);
  ASSERT_GT(plain.hitFrame, 52);
  const size_t from = At(plain, plain.times[51]), to = plain.wav.size() / 4 - 44 / 4;
  auto silent = [](const std::string& wav, size_t a, size_t b) {
    for (size_t n = a; n < b; n++)
      if (Sample(wav, n, 0) != 0 || Sample(wav, n, 1) != 0) return false;
    return true;
  };
  ASSERT_FALSE(silent(plain.wav, from, to));
  const struct {
    const char* lines;
    int32_t volume;
    bool backgroundMute;
    bool silentAfter;  // from frame 51 on; else as the plain game's from frame 62 on
  } cases[] = {
      {"50 key down m\n51 key up m\n", 100, true, true},
      {"50 key down m\n51 key up m\n60 key down m\n61 key up m\n", 100, true, false},
      {"50 focus lost\n", 100, true, true},
      {"50 focus lost\n", 100, false, false},
      {"", 0, true, true},
  };
  for (const auto& c : cases) {
    Script script = Throwing();
    script.Raw(c.lines);
    const Played p = Play(script, true, true, "", c.volume, c.backgroundMute);
    ASSERT_EQ(p.wav.size(), plain.wav.size()) << c.lines;
    const size_t before = At(plain, plain.times[49]);
    if (c.volume == 100) {
      EXPECT_EQ(p.wav.substr(0, 44 + 4 * before), plain.wav.substr(0, 44 + 4 * before)) << c.lines;
    }
    if (c.silentAfter) {
      EXPECT_TRUE(silent(p.wav, from, to)) << c.lines << "volume " << c.volume;
    } else {
      const size_t again = 44 + 4 * At(plain, plain.times[62]);
      EXPECT_EQ(p.wav.substr(again), plain.wav.substr(again)) << c.lines;
    }
  }
}

// A torch crackles now and then while the view's middle is near it, and is
// not heard from the room where the other games play (silent until the throw).
TEST(SoundGame, ATorchNearTheMiddleOfTheViewCrackles) {
  if (!gametest::DataBuilt()) GTEST_SKIP() << "the game data has not been built";
  SoundFor guard("torch.wav");
  GameSetup setup;
  setup.soundArchive = true;
  GameSession game(Script(gametest::LevelSizeJ()), setup);
  const TFlickerLight& torch = Map->Level.lights[0];
  MW->CentreOn(int32_t(torch.i), int32_t(torch.j));
  Played p;
  for (int32_t f = 0; f < 200; f++) {
    game.Frame();
    p.times.push_back(Map->Now);
  }
  game.ShutDown();
  p.wav = ReadWholeFile((game.Dir() / "torch.wav").string());
  ASSERT_EQ(p.wav.size(), 44 + 4 * At(p, p.times.back()));
  const std::vector<int16_t> crackle = Effect(TSoundId::Torch);
  int32_t crackles = 0;
  for (uint32_t t : p.times) crackles += Holds(p.wav, At(p, t), crackle, 400);
  EXPECT_GE(crackles, 2) << "in 3.2 s near a torch";
}

}  // namespace
