// The WAV output: samples paced by the game clock (a wrapping clock goes on
// counting), little-endian whatever the machine, sizes in the head, and a
// game longer than a WAV file holds ends the file with an error.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/audio.h"
#include "tests/support/temp_dir.h"

namespace {

TEST(AudioOut, TheWavFileFollowsTheClockAndRefusesWhatItCannotHold) {
  ScopedTempDir dir;
  std::string why, report, error;
  ASSERT_TRUE(platform::OpenAudio(platform::AudioSink::WavFile, "a.wav", 22050, &why)) << why;
  const uint32_t start = 0xFFFFFF00u;  // the clock wraps 256 ms in
  EXPECT_EQ(platform::AudioFramesWanted(start), 0);
  EXPECT_EQ(platform::AudioFramesWanted(start + 16), 352);  // 16 ms: 352.8 frames
  const int16_t two[4] = {1, -2, 0x1234, -32768};
  std::vector<int16_t> frames(2 * 352, 0);
  std::copy(two, two + 4, frames.begin());
  platform::WriteAudio(frames.data(), 352);
  EXPECT_EQ(platform::AudioFramesWanted(start + 1016), 22402 - 352);  // across the wrap: 1016 ms in all
  ASSERT_TRUE(platform::CloseAudio(&report, &error)) << error;
  const std::string wav = ReadWholeFile("a.wav");
  ASSERT_EQ(wav.size(), 44u + 4 * 352);
  EXPECT_EQ(wav.substr(0, 4), "RIFF");
  EXPECT_EQ(wav.substr(36, 4), "data");
  EXPECT_EQ(uint8_t(wav[40]) | uint8_t(wav[41]) << 8, 4 * 352);
  EXPECT_EQ(wav.substr(44, 8), std::string("\x01\x00\xfe\xff\x34\x12\x00\x80", 8));

  // 14 hours of game time at once: beyond 4 GiB of samples, so nothing more is written.
  ASSERT_TRUE(platform::OpenAudio(platform::AudioSink::WavFile, "b.wav", 22050, &why)) << why;
  EXPECT_EQ(platform::AudioFramesWanted(1000), 0);
  EXPECT_EQ(platform::AudioFramesWanted(1000 + 14 * 3600 * 1000), 0);
  EXPECT_FALSE(platform::CloseAudio(&report, &error));
  EXPECT_EQ(error, "b.wav: the game ran longer than a WAV file holds; its sound ends after 0 s");
  EXPECT_EQ(ReadWholeFile("b.wav").size(), 44u);

  EXPECT_FALSE(platform::OpenAudio(platform::AudioSink::WavFile, "no/such/dir/c.wav", 22050, &why));
  EXPECT_NE(why.find("no/such/dir/c.wav: cannot create the sound file"), std::string::npos) << why;
  EXPECT_TRUE(platform::CloseAudio(&report, &error));  // nothing open
}

}  // namespace
