// The title screen and its menus: the title picture behind every menu, the
// menu font (plain and lit for the chosen row), the plaque of the pause menu
// and the small menu button of a game started through the title.
#include <cmath>
#include <string>

#include "tools/artgen/screen_parts.h"
#include "tools/artgen/sprite.h"
#include "tools/common/glyphs.h"

namespace artscreen {

namespace {

// The game's menu text reads these numbers too (gui/text.h): one cell per
// character from ' ' to '~' in one row, each glyph embossed at scale 2.
constexpr int32_t FontCellW = 16, FontCellH = 20, FontFirst = 32, FontLast = 126;
constexpr int32_t FontGlyphX = 3, FontGlyphY = 3;  // the glyph's place in its cell

// The slate of the title: the panels' stone, darker toward the edges, with an
// iron border a panel wide.
V3 TitleSlate(int32_t x, int32_t y) {
  const float fx = (x - 320.0f) / 320.0f, fy = (y - 240.0f) / 240.0f;
  V3 c = Slate(static_cast<float>(x), static_cast<float>(y)) * (1.05f - 0.35f * (fx * fx + fy * fy));
  const int32_t edge = std::min(std::min(x, 639 - x), std::min(y, 479 - y));
  if (edge < 10) c = IronBar(static_cast<float>(edge) / 10.0f, static_cast<float>(x + y));
  return c;
}

}  // namespace

TImage MenuFont(bool lit) {
  const int32_t count = FontLast - FontFirst + 1;
  TImage img(count * FontCellW, FontCellH, KeyColour);
  const V3 top = lit ? V3{1.0f, 0.92f, 0.6f} : V3{0.6f, 0.55f, 0.46f};
  const V3 bottom = lit ? V3{0.95f, 0.6f, 0.2f} : V3{0.4f, 0.35f, 0.28f};
  for (int32_t k = 0; k < count; ++k)
    EmbossText(&img, k * FontCellW + FontGlyphX, FontGlyphY, std::string(1, static_cast<char>(FontFirst + k)),
               2, top, bottom);
  return img;
}

TImage TitleScreen() {
  TImage img(640, 480);
  for (int32_t y = 0; y < 480; ++y)
    for (int32_t x = 0; x < 640; ++x) img.At(x, y) = Pack(TitleSlate(x, y));
  // The menu's plaque under the lettering, where the rows stand.
  constexpr int32_t PX = 150, PY = 170, PW = 340, PH = 280;
  for (int32_t y = 0; y < PH; ++y)
    for (int32_t x = 0; x < PW; ++x) img.At(PX + x, PY + y) = Pack(Plaque(x, y, PW, PH) * 0.8f);
  TitleText(&img, 196, 28, 100, "Vorn");
  const std::string sub = "DUNGEON TACTICS";
  EmbossText(&img, (640 - TextWidth(sub, 2)) / 2, 142, sub, 2, V3{0.8f, 0.7f, 0.5f}, V3{0.6f, 0.5f, 0.35f});
  return img;
}

TImage MenuPlaque(int32_t W, int32_t H) {
  TImage img(W, H);
  for (int32_t y = 0; y < H; ++y)
    for (int32_t x = 0; x < W; ++x) img.At(x, y) = Pack(Plaque(x, y, W, H));
  return img;
}

TImage MenuButton() {
  constexpr int32_t W = 44, H = 18;
  TImage img(W, H);
  for (int32_t y = 0; y < H; ++y)
    for (int32_t x = 0; x < W; ++x) {
      const int32_t edge = std::min(std::min(x, W - 1 - x), std::min(y, H - 1 - y));
      V3 c = Plaque(x + 20, y + 20, W + 40, H + 40);
      if (edge < 2) c = IronBar(x <= y ? 0.25f : 0.75f, static_cast<float>(x + y));
      img.At(x, y) = Pack(c);
    }
  EmbossText(&img, (W - TextWidth("MENU", 1)) / 2, 5, "MENU", 1, V3{1.0f, 0.86f, 0.5f},
             V3{0.75f, 0.45f, 0.15f});
  return img;
}

}  // namespace artscreen
