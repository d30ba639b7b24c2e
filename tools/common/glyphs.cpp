/*
 * Measures and draws text as fixed-pitch glyph cells, both scaled by whole pixels, so a caller can
 * size or align a label before drawing it.
 */
#include "tools/common/glyphs.h"

int32_t TextWidth(const std::string& text, int32_t scale) {
  // The formula below would give -scale for an empty text.
  if (text.empty()) return 0;
  return (static_cast<int32_t>(text.size()) * GlyphAdvance - 1) * scale;
}

void DrawText(TImage* img, int32_t x, int32_t y, const std::string& text, uint32_t colour, int32_t scale) {
  for (size_t n = 0; n < text.size(); ++n)
    for (int32_t gy = 0; gy < GlyphH; ++gy)
      for (int32_t gx = 0; gx < GlyphW; ++gx)
        if (GlyphPixel(text[n], gx, gy))
          for (int32_t sy = 0; sy < scale; ++sy)
            for (int32_t sx = 0; sx < scale; ++sx)
              img->Set(x + (static_cast<int32_t>(n) * GlyphAdvance + gx) * scale + sx, y + gy * scale + sy,
                       colour);
}
