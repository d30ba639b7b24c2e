// The tools' own 5 x 7 pixel font (printable ASCII), used for every text the
// art generator draws and for the names on contact sheets. No font file is read.
#pragma once

#include <cstdint>
#include <string>

#include "tools/common/image.h"

constexpr int32_t GlyphW = 5;
constexpr int32_t GlyphH = 7;
constexpr int32_t GlyphAdvance = 6;  // pixels from one character to the next at scale 1

// Bit (4 - x) of row y is set where the glyph of ch covers pixel (x, y);
// characters outside printable ASCII draw as '?'.
uint8_t GlyphRow(char ch, int32_t y);
bool GlyphPixel(char ch, int32_t x, int32_t y);
// Width in pixels of text at the given scale (no trailing gap).
int32_t TextWidth(const std::string& text, int32_t scale = 1);
// Draws text with its top-left at (x, y), every glyph pixel a scale x scale block.
void DrawText(TImage* img, int32_t x, int32_t y, const std::string& text, uint32_t colour, int32_t scale = 1);
