/*
 * Decodes uncompressed BMP data held in memory into a TImage, and moves whole files between disk
 * and byte vectors. Decoding checks the header first, then the bit depth and the extent of the
 * pixel rows, and only then replaces the image. Failures return false with a message in *error;
 * *info may already be filled by then.
 */
#include "tools/common/image.h"

#include <cstdio>

namespace {

uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
  // Needs at + 3 inside b. The casts keep a top byte of 128 or more from shifting into a sign bit.
  return static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 |
         static_cast<uint32_t>(b[at + 2]) << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

}  // namespace

void TImage::Blit(const TImage& src, int32_t x, int32_t y) {
  for (int32_t r = 0; r < src.h; ++r)
    for (int32_t c = 0; c < src.w; ++c) Set(x + c, y + r, src.At(c, r));
}

bool ParseBmpHeader(const std::vector<uint8_t>& bytes, TBmpInfo* info, std::string* error) {
  // 30 bytes reach just past the bit count at 28 and 29, the last field read here.
  if (bytes.size() < 30 || bytes[0] != 'B' || bytes[1] != 'M') {
    *error = "not a BMP (no \"BM\" header)";
    return false;
  }
  const int32_t w = static_cast<int32_t>(Le32(bytes, 18));
  const int32_t h = static_cast<int32_t>(Le32(bytes, 22));
  const int32_t bits = bytes[28] | bytes[29] << 8;
  // A height stored as negative, which marks rows running top to bottom, is refused here too.
  if (w <= 0 || h <= 0 || w > 65536 || h > 65536) {
    *error = "BMP size out of range";
    return false;
  }
  info->width = w;
  info->height = h;
  info->bitCount = bits;
  return true;
}

bool DecodeBmp(const std::vector<uint8_t>& bytes, TImage* image, TBmpInfo* info, std::string* error) {
  if (!ParseBmpHeader(bytes, info, error)) return false;
  if (info->bitCount != 8 && info->bitCount != 24) {
    *error = "BMP of " + std::to_string(info->bitCount) + " bits per pixel (8 or 24 expected)";
    return false;
  }
  const uint64_t bpp = static_cast<uint64_t>(info->bitCount / 8);
  // Rows are padded to a multiple of 4 bytes: 5 pixels of 3 bytes are 15, stored as 16.
  const uint64_t pitch = (bpp * static_cast<uint64_t>(info->width) + 3) / 4 * 4;
  const uint64_t offBits = Le32(bytes, 10);
  // Testing offBits first keeps the unsigned subtraction from wrapping.
  if (offBits > bytes.size() || pitch * static_cast<uint64_t>(info->height) > bytes.size() - offBits) {
    *error = "BMP pixel rows run past the end of the data";
    return false;
  }
  *image = TImage(info->width, info->height);
  for (int32_t r = 0; r < info->height; ++r) {
    // The bottom row is stored first, so r = 0 reads the last one.
    const size_t row = static_cast<size_t>(offBits + pitch * static_cast<uint64_t>(info->height - 1 - r));
    for (int32_t c = 0; c < info->width; ++c) {
      const size_t at = row + static_cast<size_t>(c) * bpp;
      uint32_t v;
      if (bpp == 3)
        v = static_cast<uint32_t>(bytes[at]) | bytes[at + 1] << 8 | bytes[at + 2] << 16;
      else
        v = static_cast<uint32_t>(bytes[at]) * 0x010101u;
      image->At(c, r) = v;
    }
  }
  return true;
}

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>* bytes, std::string* error,
                   uint64_t maxBytes) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    *error = "cannot open " + path;
    return false;
  }
  bytes->clear();
  uint8_t buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
    // Tested before appending, so exactly maxBytes still passes.
    if (bytes->size() + n > maxBytes) {
      std::fclose(f);
      *error = path + " is larger than " + std::to_string(maxBytes) + " bytes";
      return false;
    }
    bytes->insert(bytes->end(), buf, buf + n);
  }
  // fread returns 0 at the end and on an error alike; only ferror, asked before closing, tells
  // them apart.
  const bool bad = std::ferror(f) != 0;
  std::fclose(f);
  if (bad) {
    *error = "cannot read " + path;
    return false;
  }
  return true;
}

bool WriteWholeFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    *error = "cannot open " + path + " for writing";
    return false;
  }
  // An empty vector's data() may be null, which fwrite must not be given.
  const bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose stands first so it runs even after a failed write; it also flushes, which can itself
  // fail.
  if (std::fclose(f) != 0 || !ok) {
    *error = "cannot write " + path;
    return false;
  }
  return true;
}
