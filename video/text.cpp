/*
 * Paints strings and translucent rectangles straight into a surface's pixels. Both drawing
 * routines first cut the caller's clip to the surface, so the inner loops need no further bounds
 * tests, and both end by reporting the touched rectangle to the device, which otherwise could not
 * know that a remembered picture there was drawn over. Measuring and drawing walk the string
 * through the same iterator, so they agree on the number of characters.
 */
#include "video/text.h"

#include <algorithm>
#include <cstring>

#include "base/glyphs.h"

namespace {

// The characters of text one by one: the dash as '\x01', anything else as it is.
template <class F>
void ForEachChar(const char* text, F f) {
  const size_t dash = std::strlen(TextDash);
  for (const char* p = text; *p;) {
    // strncmp stops at the terminator, so a string that ends inside a dash sequence is not read
    // past its end; its bytes then go out singly.
    if (std::strncmp(p, TextDash, dash) == 0) {
      f('\x01');
      p += dash;
    } else {
      f(*p++);
    }
  }
}

bool CharPixel(char ch, int32_t x, int32_t y) {
  if (ch == '\x01') return y == GlyphH / 2 && x >= 0 && x < GlyphAdvance;  // joins the gap
  return GlyphPixel(ch, x, y);
}

// The result can be empty or inverted when clip misses the surface; callers test for that before
// drawing.
tagRECT Inside(const MYSURFACE* s, const tagRECT& clip) {
  return {std::max(clip.left, 0), std::max(clip.top, 0), std::min(clip.right, s->kx),
          std::min(clip.bottom, s->ky)};
}

void Block(MYSURFACE* s, const tagRECT& c, int32_t x, int32_t y, int32_t scale, uint32_t colour) {
  for (int32_t yy = std::max(y, c.top); yy < std::min(y + scale, c.bottom); ++yy)
    for (int32_t xx = std::max(x, c.left); xx < std::min(x + scale, c.right); ++xx)
      s->data[static_cast<size_t>(yy) * static_cast<size_t>(s->kx) + static_cast<size_t>(xx)] = colour;
}

}  // namespace

int32_t TextWidthPx(const char* text, int32_t scale) {
  int32_t n = 0;
  ForEachChar(text, [&](char) { ++n; });
  return n == 0 ? 0 : (n * GlyphAdvance - 1) * scale;
}

void DrawText(TVideo* video, MYSURFACE* dest, const tagRECT& clip, int32_t x, int32_t y, const char* text,
              uint32_t colour, int32_t scale, bool shadow) {
  if (!dest || !dest->data || !text) return;
  const tagRECT c = Inside(dest, clip);
  if (c.left >= c.right || c.top >= c.bottom) return;
  // The whole shadow goes down before any coloured pixel; in a single pass, one glyph's shadow
  // could darken its left neighbour.
  for (int32_t pass = shadow ? 0 : 1; pass < 2; ++pass) {
    const int32_t off = pass == 0 ? 1 : 0;
    const uint32_t col = pass == 0 ? 0u : colour;
    int32_t n = 0;
    ForEachChar(text, [&](char ch) {
      for (int32_t gy = 0; gy < GlyphH; ++gy)
        for (int32_t gx = 0; gx < GlyphAdvance; ++gx)
          if (CharPixel(ch, gx, gy))
            Block(dest, c, x + (n * GlyphAdvance + gx) * scale + off, y + gy * scale + off, scale, col);
      ++n;
    });
  }
  if (video) {
    const tagRECT drawn{std::max(x, c.left), std::max(y, c.top),
                        std::min(x + TextWidthPx(text, scale) + 1, c.right),
                        std::min(y + GlyphH * scale + 1, c.bottom)};
    if (drawn.left < drawn.right && drawn.top < drawn.bottom) video->NoteDrawn(dest, drawn);
  }
}

void ShadeRect(TVideo* video, MYSURFACE* dest, const tagRECT& clip, const tagRECT& area, uint32_t colour,
               int32_t alpha) {
  if (!dest || !dest->data) return;
  const tagRECT c = Inside(dest, clip);
  const tagRECT r{std::max(area.left, c.left), std::max(area.top, c.top), std::min(area.right, c.right),
                  std::min(area.bottom, c.bottom)};
  if (r.left >= r.right || r.top >= r.bottom) return;
  // The weights add up to 256, so red and blue can share one multiplication without blue spilling
  // into red. With alpha 128 and colour 0, a channel of 200 becomes 200 * 128 >> 8 = 100.
  const uint32_t a = static_cast<uint32_t>(std::clamp(alpha, 0, 256)), b = 256 - a;
  for (int32_t y = r.top; y < r.bottom; ++y) {
    uint32_t* p = dest->data + static_cast<size_t>(y) * static_cast<size_t>(dest->kx);
    for (int32_t x = r.left; x < r.right; ++x) {
      const uint32_t d = p[x];
      const uint32_t rb = (((d & 0xFF00FFu) * b + (colour & 0xFF00FFu) * a) >> 8) & 0xFF00FFu;
      const uint32_t g = (((d & 0x00FF00u) * b + (colour & 0x00FF00u) * a) >> 8) & 0x00FF00u;
      p[x] = (d & 0xFF000000u) | rb | g;
    }
  }
  if (video) video->NoteDrawn(dest, r);
}
