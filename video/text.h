// Text in the project's font (base/glyphs.h) written straight into a surface:
// what the screen says in words and numbers. Every glyph pixel is a
// scale x scale block; a one-pixel shadow below and to the right keeps text
// readable on any floor. Nothing is allocated.
#pragma once

#include <cstdint>

#include "video/video.h"

// The one character beyond ASCII that texts use: the dash of "Turn 7 — Human 2".
inline constexpr const char* TextDash = "\xE2\x80\x94";

// Width in pixels of text at `scale` (no trailing gap); the dash counts as one character.
int32_t TextWidthPx(const char* text, int32_t scale = 1);
// Writes text with its top-left at (x, y) into dest, only inside clip and
// the surface, and tells the device where (TVideo::NoteDrawn; video may be null).
void DrawText(TVideo* video, MYSURFACE* dest, const tagRECT& clip, int32_t x, int32_t y, const char* text,
              uint32_t colour, int32_t scale = 1, bool shadow = true);
// Fills a rectangle (inside clip and the surface) with colour at alpha/256
// over what is there: the backing of a line of text.
void ShadeRect(TVideo* video, MYSURFACE* dest, const tagRECT& clip, const tagRECT& area, uint32_t colour,
               int32_t alpha);
