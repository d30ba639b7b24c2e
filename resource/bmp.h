// Writing BMP images: 24-bit pictures and 8-bit masks, bottom row first,
// rows padded to 4 bytes (what the archive reader expects).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A 24-bit BMP of w x h pixels given as 0x00RRGGBB, top row first.
std::vector<uint8_t> EncodeBmp24(const uint32_t* pixels, int32_t w, int32_t h);
// An 8-bit BMP (grey colour table) of w x h values, top row first.
std::vector<uint8_t> EncodeBmp8(const uint8_t* values, int32_t w, int32_t h);
// Writes bytes to a file; false on failure.
bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes);
