/*
 * Builds a keyed sprite in layers: shadow pixels go onto a key-coloured base, the model is cut out
 * and outlined on a layer of its own, and that layer is laid over the shadow. Pixel (0, 0) is
 * skipped throughout and stays key.
 */
#include "tools/artgen/sprite.h"

#include <vector>

float Bayer4(int32_t x, int32_t y) {
  static const int M[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  // The half step keeps thresholds between 1/32 and 31/32, so density 1 always passes and 0 never
  // does.
  return (M[y & 3][x & 3] + 0.5f) / 16.0f;
}

void DrawShadowSpot(TImage* img, const TShadowSpot& s) {
  for (int32_t y = static_cast<int32_t>(s.cy - s.ry - 1); y <= static_cast<int32_t>(s.cy + s.ry + 1); ++y)
    for (int32_t x = static_cast<int32_t>(s.cx - s.rx - 1); x <= static_cast<int32_t>(s.cx + s.rx + 1); ++x) {
      if (!img->Inside(x, y) || (x == 0 && y == 0)) continue;
      const float dx = (x + 0.5f - s.cx) / s.rx, dy = (y + 0.5f - s.cy) / s.ry;
      const float d = std::sqrt(dx * dx + dy * dy);
      if (d >= 1.0f) continue;
      // With solid at 0.6, d = 0.8 gives density 0.5. A solid of 1 never reaches the division, as
      // d is below 1 here.
      const float density = d <= s.solid ? 1.0f : 1.0f - (d - s.solid) / (1.0f - s.solid);
      if (density > Bayer4(x, y)) img->At(x, y) = ShadowColour;
    }
}

void AddOutline(TImage* img) {
  // Recorded before drawing, so new outline pixels don't count as solid and spread further.
  std::vector<uint8_t> solid(img->px.size());
  for (size_t k = 0; k < img->px.size(); ++k)
    solid[k] = img->px[k] != KeyColour && img->px[k] != ShadowColour;
  for (int32_t y = 0; y < img->h; ++y)
    for (int32_t x = 0; x < img->w; ++x) {
      if (solid[static_cast<size_t>(y) * img->w + x] || (x == 0 && y == 0)) continue;
      bool edge = false;
      const int dx[4] = {1, -1, 0, 0}, dy[4] = {0, 0, 1, -1};
      for (int k = 0; k < 4; ++k) {
        const int32_t nx = x + dx[k], ny = y + dy[k];
        if (img->Inside(nx, ny) && solid[static_cast<size_t>(ny) * img->w + nx]) edge = true;
      }
      if (edge) img->At(x, y) = OutlineColour;
    }
}

TImage ComposeSprite(const TRender& r, const TShadowSpot* shadow) {
  TImage img(r.w, r.h, KeyColour);
  if (shadow) DrawShadowSpot(&img, *shadow);
  const V3 outline = Rgb(OutlineColour);
  TImage model(r.w, r.h, KeyColour);
  for (int32_t y = 0; y < r.h; ++y)
    for (int32_t x = 0; x < r.w; ++x) {
      const size_t at = static_cast<size_t>(y) * r.w + x;
      if (r.cover[at] < 0.5f || (x == 0 && y == 0)) continue;
      const uint32_t c = Pack(Mix(outline, r.colour[at], r.cover[at]));
      // A model colour equal to a reserved one would read as key or shadow; flipping each
      // channel's low bit turns FF00FF into FE01FE.
      model.At(x, y) = c == KeyColour || c == ShadowColour ? (c ^ 0x010101u) : c;
    }
  AddOutline(&model);
  for (size_t k = 0; k < img.px.size(); ++k)
    if (model.px[k] != KeyColour) img.px[k] = model.px[k];
  img.px[0] = KeyColour;
  return img;
}
