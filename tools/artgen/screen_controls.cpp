// Screen pictures: the end-turn button, the main and edge cursors and the
// path-length digits.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tools/artgen/noise.h"
#include "tools/artgen/render3d.h"
#include "tools/artgen/screen_parts.h"
#include "tools/artgen/sprite.h"
#include "tools/common/glyphs.h"

namespace artscreen {

// Paints a 55 x 45 wood face, the size of the socket LogoPanel leaves for it, then a three-pixel
// bevel and two centred words. Both states share the same noise, so the grain stays put when the
// button goes down.
TImage EndTurnButton(bool pressed) {
  TImage img(55, 45);
  for (int32_t y = 0; y < 45; ++y)
    for (int32_t x = 0; x < 55; ++x) {
      // Distance to the nearest border: 0 on the outermost pixels, 27 at most across and 22 down,
      // so edge < 3 picks the bevel.
      const int32_t edge = std::min(std::min(x, 54 - x), std::min(y, 44 - y));
      const float n = Fbm(x * 0.2f, y * 0.2f, 3, 44);
      V3 c = V3{0.48f, 0.3f, 0.14f} * (0.85f + 0.25f * n) * (pressed ? 0.75f : 1.0f);
      if (edge < 3) {
        // The conditional applies to the whole or-expression. The top and left strips are lit
        // while the button is up and dark while it is down; the other two do the opposite, which
        // makes the face look sunken.
        const bool lit = (x <= y && x < 3) || (y < 3 && y <= x) ? !pressed : pressed;
        c = lit ? V3{0.85f, 0.68f, 0.38f} : V3{0.16f, 0.1f, 0.05f};
        // Must follow the bevel colour, since it replaces it on the outermost ring in both states.
        if (edge == 0) c = V3{0.05f, 0.04f, 0.03f};
      }
      img.At(x, y) = Pack(c);
    }
  // The lettering moves one pixel right and down with the pressed face.
  const int32_t d = pressed ? 1 : 0;
  const V3 top = pressed ? V3{0.85f, 0.78f, 0.6f} : V3{1.0f, 0.92f, 0.7f};
  EmbossText(&img, (55 - TextWidth("End", 1)) / 2 + d, 10 + d, "End", 1, top, top * 0.8f);
  EmbossText(&img, (55 - TextWidth("turn", 1)) / 2 + d, 24 + d, "turn", 1, top, top * 0.8f);
  return img;
}

namespace {

// Even-odd test: counts the edges that a ray from (x, y) towards +x crosses, and an odd count
// means inside. An empty polygon gives false, as the loop never runs.
bool InPolygon(const std::vector<TPt>& poly, float x, float y) {
  bool in = false;
  // j trails i by one and starts at the last vertex, so the closing edge is tested too.
  for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
    // The first test must come first: it skips horizontal edges, for which the division below
    // would be by zero.
    if ((poly[i].y > y) != (poly[j].y > y) &&
        x < (poly[j].x - poly[i].x) * (y - poly[i].y) / (poly[j].y - poly[i].y) + poly[i].x)
      in = !in;
  }
  return in;
}

}  // namespace

namespace {

// Share of pixel (x, y) inside the polygon, from a 4 x 4 grid of samples. Sample 6, for instance,
// lies at (x + 0.625, y + 0.375). Subtracting ox and oy from the sample moves the shape right and
// down by that much.
float Coverage(const std::vector<TPt>& poly, int32_t x, int32_t y, float ox = 0, float oy = 0) {
  int hits = 0;
  for (int s = 0; s < 16; ++s)
    if (InPolygon(poly, x + (s % 4 + 0.5f) / 4 - ox, y + (s / 4 + 0.5f) / 4 - oy)) ++hits;
  return hits / 16.0f;
}

}  // namespace

// The main arrow, its tip on pixel (1, 0); the mask gives soft edges and a
// soft shadow down and to the right.
void MainCursor(TArtSet* art) {
  const std::vector<TPt> arrow = {{1, 0},         {1, 20},       {6, 15.5f}, {10, 24},
                                  {13.5f, 22.5f}, {9.5f, 14.5f}, {16, 14.5f}};
  std::vector<TPt> inner;
  // Shrinks the outline to leave a dark border around the gold: the tip (1, 0) becomes (1.9, 2).
  for (TPt p : arrow) inner.push_back({1 + (p.x - 1) * 0.78f + 0.9f, (p.y) * 0.8f + 2.0f});
  TImage img(32, 32, KeyColour);
  // Mask values run opposite to opacity: 255 where nothing is drawn, 0 where the arrow is solid.
  std::vector<uint8_t> mask(32 * 32, 255);
  for (int32_t y = 0; y < 32; ++y)
    for (int32_t x = 0; x < 32; ++x) {
      if (x == 0 && y == 0) continue;
      const float body = Coverage(arrow, x, y), face = Coverage(inner, x, y);
      const float shadow = 0.45f * Coverage(arrow, x, y, 2.0f, 2.5f);
      const V3 gold = Mix(V3{1.0f, 0.9f, 0.6f}, V3{0.8f, 0.5f, 0.15f}, y / 24.0f);
      const V3 c = Mix(V3{0.08f, 0.05f, 0.03f}, gold, face);
      // The larger of the two, so the shadow never darkens or thickens the arrow itself.
      const float alpha = std::max(body, shadow);
      if (alpha <= 0) continue;
      img.At(x, y) = body > 0 ? Pack(c) : 0x000000;
      // Shadow alone at full coverage gives 255 - 115 = 140.
      mask[static_cast<size_t>(y) * 32 + x] = static_cast<uint8_t>(255 - std::lround(alpha * 255));
    }
  art->Picture("Cursor", img, true);
  art->Mask("Cursor Mask", mask, 32, 32);
}

namespace {

// An edge arrow: a broad head pointing in direction (dx, dy) with its tip on
// the hot spot.
TImage EdgeCursor(float tipX, float tipY, float dx, float dy) {
  // The direction may have any length but not zero, which would divide by zero here.
  const float l = std::hypot(dx, dy);
  dx /= l;
  dy /= l;
  const float px = -dy, py = dx;  // across the arrow
  // Maps arrow coordinates to the picture: along runs back from the tip, across runs sideways, and
  // 0.5 puts the tip on a pixel centre. For "Cursor Up", at(11, 9) is (19.5, 11.5).
  auto at = [&](float along, float across) {
    return TPt{tipX + 0.5f - dx * along + px * across, tipY + 0.5f - dy * along + py * across};
  };
  const std::vector<TPt> arrow = {at(0, 0),      at(11, 9),     at(11, 3.5f), at(21, 3.5f),
                                  at(21, -3.5f), at(11, -3.5f), at(11, -9)};
  TImage img(32, 32, KeyColour);
  std::vector<TPt> inner;
  // Pulls each vertex 22% towards the middle of the head's base, so the face keeps the arrow's
  // proportions inside a dark outline.
  for (TPt p : arrow) inner.push_back({p.x + (at(11, 0).x - p.x) * 0.22f, p.y + (at(11, 0).y - p.y) * 0.22f});
  for (int32_t y = 0; y < 32; ++y)
    for (int32_t x = 0; x < 32; ++x) {
      if (x == 0 && y == 0) continue;
      const float body = Coverage(arrow, x, y);
      // No mask goes with these cursors, so a pixel is either drawn or left in the key colour; at
      // least 8 of the 16 samples must hit.
      if (body < 0.5f) continue;
      const float face = Coverage(inner, x, y);
      img.At(x, y) = Pack(Mix(V3{0.1f, 0.06f, 0.03f}, V3{1.0f, 0.82f, 0.42f}, face));
    }
  return img;
}

}  // namespace

void EdgeCursors(TArtSet* art) {
  struct Edge {
    const char* name;
    float x, y, dx, dy;
  };
  // Tip position, then direction, with y pointing down. The tips sit at or near the border the
  // arrow points to, leaving room for its 21-pixel length inside 32 x 32.
  const Edge edges[8] = {{"Cursor Up", 10, 0, 0, -1},        {"Cursor Down", 10, 31, 0, 1},
                         {"Cursor Left", 0, 10, -1, 0},      {"Cursor Right", 31, 10, 1, 0},
                         {"Cursor UpLeft", 1, 0.6f, -1, -1}, {"Cursor UpRight", 31, 0, 1, -1},
                         {"Cursor DownLeft", 0, 31, -1, 1},  {"Cursor DownRight", 31, 31, 1, 1}};
  for (const Edge& e : edges) art->Picture(e.name, EdgeCursor(e.x, e.y, e.dx, e.dy), true);
}

// Two bands of 14 rows sharing row 13: light digits on a dark plate, and red
// digits for paths the unit cannot afford. Digit d at columns 7d..7d+6, the
// plate's rounded ends at 84..86 and 94..96.
TImage PathDigits() {
  TImage img(97, 27, 0x101010);
  for (int32_t band = 0; band < 2; ++band) {
    // The second band starts at row 13 and ends at row 26, filling the 27 rows; it repaints the
    // shared row.
    const int32_t top = band * 13;
    const V3 plate = band ? V3{0.16f, 0.05f, 0.04f} : V3{0.09f, 0.08f, 0.07f};
    const V3 ink = band ? V3{1.0f, 0.3f, 0.22f} : V3{0.98f, 0.9f, 0.7f};
    const V3 rim{0.5f, 0.42f, 0.3f};
    for (int32_t r = 0; r < 14; ++r)
      for (int32_t c = 0; c < 97; ++c) {
        V3 col = (r == 0 || r == 13) ? rim : plate;
        if (c >= 84 && c <= 86) {  // left cap: a rounded end
          const int32_t k = c - 84;
          // k counts inwards from the cap's outer column. That column loses rows 0-2 and 11-13,
          // the next only rows 0 and 13, and these corners turn black.
          const bool cut = (k == 0 && (r < 3 || r > 10)) || (k == 1 && (r < 1 || r > 12));
          col = cut ? V3{0, 0, 0} : ((k == 0 || (k == 1 && (r < 3 || r > 10))) ? rim : plate);
        } else if (c >= 94 && c <= 96) {  // right cap
          const int32_t k = 96 - c;
          const bool cut = (k == 0 && (r < 3 || r > 10)) || (k == 1 && (r < 1 || r > 12));
          col = cut ? V3{0, 0, 0} : ((k == 0 || (k == 1 && (r < 3 || r > 10))) ? rim : plate);
        } else if (c >= 70) {
          // Columns 70-83 and 87-93 keep the background colour.
          continue;
        }
        img.At(c, top + r) = Pack(col);
      }
    for (int32_t d = 0; d < 10; ++d)
      for (int32_t gy = 0; gy < GlyphH; ++gy)
        for (int32_t gx = 0; gx < GlyphW; ++gx)
          if (GlyphPixel(static_cast<char>('0' + d), gx, gy)) {
            // Digit 3, for example, has its glyph's left column at 7 * 3 + 1 = 22, three rows
            // below the band's top.
            img.At(7 * d + 1 + gx, top + 3 + gy) = Pack(ink);
            img.Set(7 * d + 2 + gx, top + 4 + gy, Pack(plate * 0.4f));
          }
    // Re-ink over the drop shadows.
    for (int32_t d = 0; d < 10; ++d)
      for (int32_t gy = 0; gy < GlyphH; ++gy)
        for (int32_t gx = 0; gx < GlyphW; ++gx)
          if (GlyphPixel(static_cast<char>('0' + d), gx, gy))
            img.At(7 * d + 1 + gx, top + 3 + gy) = Pack(ink);
  }
  return img;
}

}  // namespace artscreen
