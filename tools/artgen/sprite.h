// Turning renders and painted layers into the game's keyed pictures: the key
// colour in the top-left pixel, pure yellow only where a shadow halves the
// floor, and hard silhouettes that blend into a dark outline, never into the key.
#pragma once

#include <cstdint>

#include "tools/artgen/render3d.h"
#include "tools/common/image.h"

constexpr uint32_t KeyColour = 0xFF00FF;     // transparent in every keyed picture
constexpr uint32_t ShadowColour = 0xFFFF00;  // halves what lies beneath
constexpr uint32_t OutlineColour = 0x120C0A;

// A soft-edged ellipse of shadow pixels: solid inside `solid` (0..1 of the
// radii), ordered-dithered thinner out to the rim.
struct TShadowSpot {
  float cx, cy;  // centre, picture pixels
  float rx, ry;  // radii, pixels
  float solid = 0.6f;
};

// Key everywhere, then the shadow, then the model with its outline.
TImage ComposeSprite(const TRender& r, const TShadowSpot* shadow);
void DrawShadowSpot(TImage* img, const TShadowSpot& s);
// Outlines every non-key, non-shadow region of img with OutlineColour where
// it borders key or shadow pixels (4-neighbourhood).
void AddOutline(TImage* img);
// 4 x 4 ordered-dither threshold in (0, 1).
float Bayer4(int32_t x, int32_t y);
