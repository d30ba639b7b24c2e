// A damaged or incomplete "sound.res" costs the game its sounds, never more:
// the game goes on (silent where the archive fails) with the reason in the log.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/sound.h"
#include "base/diag.h"
#include "resource/archive_writer.h"
#include "resource/sound_format.h"
#include "tests/support/temp_dir.h"
#include "tools/common/image.h"

namespace {

// Every effect present and well formed (a few samples each), but as `fault` says.
std::vector<uint8_t> Archive(const std::string& fault) {
  TArchiveWriter w;
  for (int32_t id = 0; id < SoundCount; id++) {
    const std::string name = SoundNames[id];
    if (fault == "missing" && name == "hit") continue;
    const std::vector<uint8_t> samples(fault == "odd" && name == "door" ? 7 : 8, 1);
    EXPECT_TRUE(w.Add(name, samples, ArchiveMethodRaw));
  }
  return w.Serialize();
}

TEST(SoundBank, ADamagedArchiveLeavesTheGameSilentWithTheReasonLogged) {
  const std::vector<uint8_t> good = Archive("");
  const std::vector<uint8_t> cut(good.begin(), good.begin() + 40);
  std::vector<uint8_t> badMagic = good;
  badMagic[0] = 'X';
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* line;  // expected in the log; empty: no complaint
  } cases[] = {
      {"whole", good, ""},
      {"empty file", {}, "No sound: "},
      {"cut in its directory", cut, "No sound: "},
      {"not an archive", badMagic, "No sound: "},
      {"an entry missing", Archive("missing"), "sound.res: the sound \"hit\" is missing; it stays silent."},
      {"an entry of odd length", Archive("odd"), "sound.res: the sound \"door\" is not 16-bit samples"},
  };
  for (const auto& c : cases) {
    ScopedTempDir dir;
    ClearMsg("");
    std::string error;
    ASSERT_TRUE(WriteWholeFile("sound.res", c.bytes, &error)) << error;
    audio::TSoundSettings s;
    s.wavFile = "out.wav";
    EXPECT_TRUE(audio::StartSound(s)) << c.name;
    EXPECT_TRUE(audio::SoundOn()) << c.name;
    EXPECT_TRUE(audio::StopSound()) << c.name;
    const std::string log = ReadWholeFile("messages.txt");
    if (*c.line) {
      EXPECT_NE(log.find(c.line), std::string::npos) << c.name << ": " << log;
    } else {
      EXPECT_EQ(log, "") << c.name;
    }
  }
}

}  // namespace
