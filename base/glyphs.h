// The project's own 5 x 7 pixel font (printable ASCII): what the art
// generator writes into pictures and what the game writes on the screen at
// run time. No font file is read.
#pragma once

#include <cstdint>

constexpr int32_t GlyphW = 5;
constexpr int32_t GlyphH = 7;
constexpr int32_t GlyphAdvance = 6;  // pixels from one character to the next at scale 1

// Bit (4 - x) of row y is set where the glyph of ch covers pixel (x, y);
// characters outside printable ASCII draw as '?'.
uint8_t GlyphRow(char ch, int32_t y);
bool GlyphPixel(char ch, int32_t x, int32_t y);
