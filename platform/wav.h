// The head of a WAV file of 16-bit little-endian PCM: the "RIFF" chunk, the
// "fmt " chunk and the head of the "data" chunk, 44 bytes in all, the samples
// following.
#pragma once

#include <array>
#include <cstdint>

namespace platform {

constexpr size_t WavHeaderSize = 44;

// frames: samples per channel; the data chunk holds frames * channels * 2 bytes.
inline std::array<uint8_t, WavHeaderSize> WavHeader(int32_t rate, int32_t channels, uint32_t frames) {
  std::array<uint8_t, WavHeaderSize> h{};
  size_t at = 0;
  auto text = [&](const char* s) {
    for (int k = 0; k < 4; k++) h[at++] = uint8_t(s[k]);
  };
  auto u32 = [&](uint32_t v) {
    for (int k = 0; k < 4; k++) h[at++] = uint8_t(v >> (8 * k));
  };
  auto u16 = [&](uint32_t v) {
    h[at++] = uint8_t(v);
    h[at++] = uint8_t(v >> 8);
  };
  const uint32_t blockAlign = uint32_t(channels) * 2;
  const uint32_t dataBytes = frames * blockAlign;
  text("RIFF");
  u32(36 + dataBytes);
  text("WAVE");
  text("fmt ");
  u32(16);
  u16(1);  // PCM
  u16(uint32_t(channels));
  u32(uint32_t(rate));
  u32(uint32_t(rate) * blockAlign);
  u16(blockAlign);
  u16(16);
  text("data");
  u32(dataBytes);
  return h;
}

}  // namespace platform
