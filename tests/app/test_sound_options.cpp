// The sound's options on the command line: --audio-out, --volume and
// --background-mute, their defaults and their refusals.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/options.h"

namespace {

// Each row is a command line without the program's name, followed by what parsing it must leave in
// the sound options.
TEST(SoundOptions, AreReadWithTheirRangesAndDefaults) {
  const struct {
    std::vector<const char*> args;
    // When false, the row's remaining values are fillers that the loop never reads.
    bool ok;
    int32_t volume;
    // In these rows asked is true only where --volume is given above 0; neither --audio-out nor
    // --background-mute sets it.
    bool asked, backgroundMute;
    const char* wav;  // the file's name at the end of its absolute path
  } cases[] = {
      {{}, true, 100, false, true, ""},
      {{"--volume", "40"}, true, 40, true, true, ""},
      {{"--volume", "0"}, true, 0, false, true, ""},  // silence asks for no sound
      {{"--volume", "100", "--background-mute", "off"}, true, 100, true, false, ""},
      {{"--background-mute", "on"}, true, 100, false, true, ""},
      {{"--audio-out", "game.wav"}, true, 100, false, true, "/game.wav"},
      {{"--volume", "101"}, false, 0, false, false, ""},
      {{"--volume", "-1"}, false, 0, false, false, ""},
      {{"--volume"}, false, 0, false, false, ""},
      {{"--background-mute", "yes"}, false, 0, false, false, ""},
      {{"--audio-out"}, false, 0, false, false, ""},
  };
  for (const auto& c : cases) {
    std::vector<const char*> argv = {"vorn"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    GameOptions o;
    std::string err;
    const std::string line = c.args.empty() ? "(none)" : std::string(c.args[0]) + " ...";
    // The const_cast only fits the parser's signature: the words are string literals, so
    // ParseOptions must not write through them. The assertion ends the test on a mismatch, before
    // the fields are compared.
    ASSERT_EQ(ParseOptions(int(argv.size()), const_cast<char**>(argv.data()), &o, &err), c.ok) << line << err;
    if (!c.ok) {
      EXPECT_FALSE(err.empty()) << line;
      continue;
    }
    EXPECT_EQ(o.sound.volume, c.volume) << line;
    EXPECT_EQ(o.sound.asked, c.asked) << line;
    EXPECT_EQ(o.sound.backgroundMute, c.backgroundMute) << line;
    const std::string wav = c.wav;
    if (wav.empty()) {
      EXPECT_TRUE(o.sound.wavFile.empty()) << line;
    } else {
      // The row's leading slash makes the match cover the whole file name: the last 9 characters
      // must be "/game.wav", so "mygame.wav" would fail.
      EXPECT_EQ(o.sound.wavFile.substr(o.sound.wavFile.size() - wav.size()), wav) << line;
      // A relative name on the command line must have become an absolute path.
      EXPECT_EQ(o.sound.wavFile[0], '/') << line;
    }
  }
  EXPECT_NE(std::string(UsageText()).find("--audio-out FILE"), std::string::npos);
  EXPECT_NE(std::string(UsageText()).find("--volume N"), std::string::npos);
  EXPECT_NE(std::string(UsageText()).find("--background-mute"), std::string::npos);
}

}  // namespace
