// Text in the project's 5 x 7 font (base/glyphs.h) for the tools: every text
// the art generator draws and the names on contact sheets.
#pragma once

#include <cstdint>
#include <string>

#include "base/glyphs.h"
#include "tools/common/image.h"

// Width in pixels of text at the given scale (no trailing gap).
int32_t TextWidth(const std::string& text, int32_t scale = 1);
// Draws text with its top-left at (x, y), every glyph pixel a scale x scale block.
void DrawText(TImage* img, int32_t x, int32_t y, const std::string& text, uint32_t colour, int32_t scale = 1);
