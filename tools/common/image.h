// A plain 32-bit picture in memory for the tools: 0x00RRGGBB pixels, top row
// first, no padding. Also the BMP decoding the tools need to look at archives.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TImage {
  int32_t w = 0;
  int32_t h = 0;
  std::vector<uint32_t> px;  // w * h pixels

  TImage() = default;
  TImage(int32_t width, int32_t height, uint32_t fill = 0)
      : w(width), h(height), px(static_cast<size_t>(width) * static_cast<size_t>(height), fill) {}
  bool Inside(int32_t x, int32_t y) const { return x >= 0 && y >= 0 && x < w && y < h; }
  uint32_t& At(int32_t x, int32_t y) { return px[static_cast<size_t>(y) * w + x]; }
  uint32_t At(int32_t x, int32_t y) const { return px[static_cast<size_t>(y) * w + x]; }
  void Set(int32_t x, int32_t y, uint32_t c) {
    if (Inside(x, y)) At(x, y) = c;
  }
  // Copies src with its top-left at (x, y), clipped to this picture.
  void Blit(const TImage& src, int32_t x, int32_t y);
};

// What a BMP file holds, as far as the tools read it.
struct TBmpInfo {
  int32_t width = 0;
  int32_t height = 0;    // rows; the file stores them bottom row first
  int32_t bitCount = 0;  // 8 or 24 are what the game reads
};

// Reads the header of a BMP held in bytes. False, with *error set, when the
// bytes are no BMP or the header does not fit them.
bool ParseBmpHeader(const std::vector<uint8_t>& bytes, TBmpInfo* info, std::string* error);
// Decodes an 8- or 24-bit bottom-up BMP. 8-bit values v become grey 0x00vvvvvv.
bool DecodeBmp(const std::vector<uint8_t>& bytes, TImage* image, TBmpInfo* info, std::string* error);

// Whole-file helpers; false with *error set on failure.
// Files larger than maxBytes are refused rather than read into memory.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>* bytes, std::string* error,
                   uint64_t maxBytes = uint64_t(1) << 30);
bool WriteWholeFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error);
