/*
 * Builds complete BMP files in memory and writes byte buffers to disk. Both encoders take a
 * zero-filled buffer with finished headers from Header and fill in the rows, turning the top-first
 * input upside down. Bytes they do not touch stay zero, which supplies the row padding.
 */
#include "resource/bmp.h"

#include <cstdio>

namespace {

void Put16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  b[at] = uint8_t(v);
  b[at + 1] = uint8_t(v >> 8);
}
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int k = 0; k < 4; k++) b[at + k] = uint8_t(v >> (8 * k));
}

// File header (14 bytes) and info header (40 bytes); the rows follow the colour table.
std::vector<uint8_t> Header(int32_t w, int32_t h, int bits, size_t pitch, uint32_t colours) {
  // Each colour takes 4 bytes, so 256 colours put the rows at 54 + 1024 = 1078.
  const uint32_t offBits = 54 + colours * 4;
  const uint32_t imageSize = uint32_t(pitch * size_t(h));
  std::vector<uint8_t> b(offBits + imageSize, 0);
  b[0] = 'B';
  b[1] = 'M';
  Put32(b, 2, offBits + imageSize);
  Put32(b, 10, offBits);
  Put32(b, 14, 40);
  Put32(b, 18, uint32_t(w));
  // A positive height means bottom row first, which the encoders' row order must match.
  Put32(b, 22, uint32_t(h));
  Put16(b, 26, 1);
  Put16(b, 28, uint32_t(bits));
  Put32(b, 34, imageSize);
  Put32(b, 38, 2835);  // 72 dpi
  Put32(b, 42, 2835);
  Put32(b, 46, colours);
  return b;
}

}  // namespace

std::vector<uint8_t> EncodeBmp24(const uint32_t* pixels, int32_t w, int32_t h) {
  // Rounds up to a multiple of 4: w = 5 gives 15 + 3 = 18, masked to 16.
  const size_t pitch = (size_t(w) * 3 + 3) & ~size_t(3);
  std::vector<uint8_t> b = Header(w, h, 24, pitch, 0);
  for (int32_t y = 0; y < h; y++) {
    uint8_t* row = &b[54 + size_t(h - 1 - y) * pitch];
    const uint32_t* src = pixels + size_t(y) * w;
    for (int32_t x = 0; x < w; x++) {
      // The file order is blue, green, red; the top byte of the pixel is dropped.
      row[3 * x] = uint8_t(src[x]);
      row[3 * x + 1] = uint8_t(src[x] >> 8);
      row[3 * x + 2] = uint8_t(src[x] >> 16);
    }
  }
  return b;
}

std::vector<uint8_t> EncodeBmp8(const uint8_t* values, int32_t w, int32_t h) {
  const size_t pitch = (size_t(w) + 3) & ~size_t(3);
  std::vector<uint8_t> b = Header(w, h, 8, pitch, 256);
  // Equal blue, green and red make each value its own grey level: 0x80 is stored as 80 80 80 00.
  for (uint32_t c = 0; c < 256; c++) Put32(b, 54 + c * 4, c | c << 8 | c << 16);
  const size_t rows = 54 + 256 * 4;
  for (int32_t y = 0; y < h; y++) {
    uint8_t* row = &b[rows + size_t(h - 1 - y) * pitch];
    const uint8_t* src = values + size_t(y) * w;
    for (int32_t x = 0; x < w; x++) row[x] = src[x];
  }
  return b;
}

bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose stands before the && so that the file is closed even after a short write.
  ok = (std::fclose(f) == 0) && ok;
  return ok;
}
