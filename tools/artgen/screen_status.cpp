// Screen pictures: the status panel and the tile cursor with its two masks.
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

// Pictures are painted pixel by pixel, with later passes overwriting earlier ones. The panel is
// built in order: slate and iron border, darkened title strip, bar sockets with labels, emblem,
// then the lettering across it. The tile cursor instead measures pixel distances to a diamond
// outline through the segment helper, and hands one picture and two masks to the art set.
TImage StatusPanel() {
  TImage img(140, 250);
  for (int32_t y = 0; y < 250; ++y)
    for (int32_t x = 0; x < 140; ++x) {
      V3 c = Slate(static_cast<float>(x + 490), static_cast<float>(y + 220));
      const int32_t edge = std::min(std::min(x, 139 - x), std::min(y, 249 - y));
      if (edge < 3) c = IronBar(x < 3 || y < 3 ? 0.25f : 0.75f, static_cast<float>(x + y));
      img.At(x, y) = Pack(c);
    }
  // Title strip.
  for (int32_t y = 6; y < 26; ++y)
    for (int32_t x = 6; x < 134; ++x) img.At(x, y) = Pack(Slate(x * 1.0f, y * 1.0f) * 0.6f);
  EmbossText(&img, 12, 12, "Status", 1, V3{0.95f, 0.8f, 0.5f}, V3{0.7f, 0.55f, 0.3f});
  // Sockets for the four bars: rows 37-40, 50-53, 63-66, 76-79 from column 55.
  const int32_t rows[4] = {37, 50, 63, 76}, ends[4] = {134, 134, 118, 128};
  const char* labels[4] = {"Action", "Health", "Mana", "Vigour"};
  for (int32_t k = 0; k < 4; ++k) {
    // The rim sits two pixels outside the bar, leaving one dark pixel between: for row 37 it lies
    // on rows 35 and 42. An end of 134 puts it at column 136, the last before the iron border.
    for (int32_t y = rows[k] - 2; y <= rows[k] + 5; ++y)
      for (int32_t x = 53; x <= ends[k] + 2; ++x) {
        const bool rimLit = y == rows[k] + 5 || x == ends[k] + 2;
        const bool rimDark = y == rows[k] - 2 || x == 53;
        V3 c{0.03f, 0.03f, 0.03f};
        if (rimLit) c = V3{0.45f, 0.4f, 0.32f};
        // Applied after the lit rim, so the top-right and bottom-left corners come out dark.
        if (rimDark) c = V3{0.06f, 0.05f, 0.05f};
        img.At(x, y) = Pack(c);
      }
    EmbossText(&img, 8, rows[k] - 2, labels[k], 1, V3{0.85f, 0.78f, 0.62f}, V3{0.65f, 0.58f, 0.45f});
  }
  // A carved emblem below: crossed sword and axe over a shield outline.
  for (int32_t y = 100; y < 240; ++y)
    for (int32_t x = 10; x < 130; ++x) {
      const float u = (x - 70) / 42.0f, v = (y - 160) / 56.0f;
      // Negative inside the shield. The half-width is constant above row 160 and narrows below it:
      // at v = 0.5 it is 0.75 of 42, or 31.5 pixels.
      const float shieldEdge = std::fabs(u) - (v < 0 ? 1.0f : 1.0f - v * v);
      const bool inShield = v > -1 && v < 1 && shieldEdge < 0;
      if (inShield && shieldEdge > -0.08f)
        img.At(x, y) = Pack(V3{0.55f, 0.45f, 0.3f});
      else if (inShield && shieldEdge > -0.12f)
        img.At(x, y) = Pack(V3{0.05f, 0.04f, 0.04f});
      const float d1 = std::fabs((x - 70) - (y - 160) * 0.75f), d2 = std::fabs((x - 70) + (y - 160) * 0.75f);
      if (std::fabs(v) < 0.85f && (d1 < 1.6f || d2 < 1.6f)) img.At(x, y) = Pack(V3{0.7f, 0.62f, 0.5f});
    }
  EmbossText(&img, 70 - TextWidth("VORN", 2) / 2, 150, "VORN", 2, V3{0.95f, 0.78f, 0.4f},
             V3{0.6f, 0.36f, 0.12f});
  return img;
}

// Distance of pixel centre (x, y) from the segment a-b.
float SegDist2(float x, float y, TPt a, TPt b) {
  const float vx = b.x - a.x, vy = b.y - a.y;
  // Clamping makes points past either end measure to that end. The ends must differ, as their
  // squared length is the divisor.
  const float t = Clamp01(((x - a.x) * vx + (y - a.y) * vy) / (vx * vx + vy * vy));
  return std::hypot(x - a.x - vx * t, y - a.y - vy * t);
}

void TileCursor(TArtSet* art) {
  const TPt top{30, 0.5f}, left{0.5f, 20}, right{59.5f, 20}, bottom{30, 39.5f};
  TImage img(60, 40, KeyColour);
  std::vector<uint8_t> far(60 * 40, 255), near(60 * 40, 255);
  for (int32_t y = 0; y < 40; ++y)
    for (int32_t x = 0; x < 60; ++x) {
      if (x == 0 && y == 0) continue;
      const float px = x + 0.5f, py = y + 0.5f;
      const float dFar = std::min(SegDist2(px, py, left, top), SegDist2(px, py, top, right));
      const float dNear = std::min(SegDist2(px, py, left, bottom), SegDist2(px, py, bottom, right));
      const float d = std::min(dFar, dNear);
      if (d > 3.0f) continue;
      img.At(x, y) = Pack(Mix(V3{1.0f, 0.95f, 0.7f}, V3{1.0f, 0.62f, 0.12f}, Clamp01(d / 2.5f)));
      // Reaches zero just short of 3 pixels, so the mask meets its 255 background without a step.
      // Distance 2 gives 0.38, stored as 255 - 88 = 167.
      auto alpha = [](float dist) { return Clamp01(1.15f - dist / 2.6f); };
      const size_t at = static_cast<size_t>(y) * 60 + x;
      // The nearer pair of edges takes the pixel; an exact tie writes both masks.
      if (dFar <= dNear) far[at] = static_cast<uint8_t>(255 - std::lround(alpha(dFar) * 230));
      if (dNear <= dFar) near[at] = static_cast<uint8_t>(255 - std::lround(alpha(dNear) * 230));
    }
  art->Picture("Select", img, true);
  art->Mask("Select_far", far, 60, 40);
  art->Mask("Select_near", near, 60, 40);
}

}  // namespace artscreen
