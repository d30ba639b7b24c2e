// The samples of one effect of the built "sound.res", as the mixer plays it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "resource/archive_format.h"
#include "resource/sound_format.h"
#include "tests/support/scenario.h"

namespace gametest {

inline std::vector<int16_t> Effect(TSoundId id) {
  TArchiveReader archive;
  std::vector<uint8_t> bytes;
  EXPECT_FALSE(archive.Open(DataFile("sound.res")));
  EXPECT_FALSE(archive.Read(archive.Find(SoundNames[size_t(id)]), &bytes));
  std::vector<int16_t> s(bytes.size() / 2);
  for (size_t n = 0; n < s.size(); n++) s[n] = int16_t(uint16_t(bytes[2 * n] | bytes[2 * n + 1] << 8));
  return s;
}

}  // namespace gametest
