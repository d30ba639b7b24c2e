/*
 * Checks the generated sound archive in two ways. One test builds it in memory, compares its
 * CRC-32 with a fixed value and then its bytes with the sound.res on disk. The other opens that
 * same file through TArchiveReader and checks the order, length and loudness of its entries. Both
 * read sound.res from VORN_DATA_DIR, so it must be there before they run.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "resource/archive_format.h"
#include "resource/sound_format.h"
#include "tests/support/temp_dir.h"
#include "tools/sfxgen/synth.h"

namespace {

uint32_t Crc(const std::vector<uint8_t>& bytes) {
  return uint32_t(crc32(0, bytes.data(), uInt(bytes.size())));
}

// The generator's bytes are the same on every machine: a change of this
// value is a change of the sounds (and of the README's list, where it shows).
constexpr uint32_t SoundArchiveCrc = 0x51febd4fu;

TEST(SoundGenerator, TheArchiveHasItsKnownBytesAndTheBuildWroteThem) {
  const std::vector<uint8_t> made = sfx::BuildSoundArchive();
  EXPECT_EQ(Crc(made), SoundArchiveCrc) << std::hex << Crc(made);
  const std::string built = ReadWholeFile(std::string(VORN_DATA_DIR) + "/sound.res");
  EXPECT_TRUE(built == std::string(made.begin(), made.end()));
}

TEST(SoundGenerator, EveryEffectIsAnEntryOfSamplesWithinBounds) {
  TArchiveReader archive;
  ASSERT_FALSE(archive.Open(std::string(VORN_DATA_DIR) + "/sound.res"));
  ASSERT_EQ(int32_t(archive.Entries().size()), SoundCount);
  EXPECT_GE(SoundCount, 16);
  for (int32_t id = 0; id < SoundCount; id++) {
    // Find must return id itself, so the archive has to keep its entries in the order of
    // SoundNames.
    const int32_t k = archive.Find(SoundNames[id]);
    ASSERT_EQ(k, id) << SoundNames[id];
    std::vector<uint8_t> data;
    ASSERT_FALSE(archive.Read(k, &data));
    EXPECT_EQ(data.size() % 2, 0u) << SoundNames[id];
    const size_t samples = data.size() / 2;
    EXPECT_GT(samples, size_t(SoundRate / 100)) << SoundNames[id];  // longer than 10 ms
    EXPECT_LE(samples, size_t(SoundMaxSamples)) << SoundNames[id];
    int32_t peak = 0;
    // Samples are 16-bit, low byte first. Widening to int32_t before abs matters for -32768, whose
    // absolute value does not fit in 16 bits.
    for (size_t n = 0; n < samples; n++)
      peak = std::max(peak, std::abs(int32_t(int16_t(uint16_t(data[2 * n] | data[2 * n + 1] << 8)))));
    EXPECT_GT(peak, 8000) << SoundNames[id] << " is too quiet";
  }
}

}  // namespace
