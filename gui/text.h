// Menu text: strings drawn from the menu font of the main archive ("Menu
// Font", and "Menu Font Lit" for the chosen row), one 16 x 20 cell per
// character from ' ' to '~' in one row; characters outside it draw as '?'.
// Drawing allocates nothing.
#pragma once

#include <cstdint>
#include <string_view>

#include "video/video.h"

class TResourceManager;

class TMenuText {
 public:
  static constexpr int32_t CellW = 16, CellH = 20;
  static constexpr int32_t Advance = 12;  // pixels from one character to the next
  static constexpr int32_t GlyphX = 3;    // the glyph's left edge in its cell

  // Takes both pictures from rm; a missing picture draws nothing.
  TMenuText(TVideo* video, TResourceManager* rm);
  ~TMenuText();
  TMenuText(const TMenuText&) = delete;
  TMenuText& operator=(const TMenuText&) = delete;

  // Width in pixels of the glyphs of text, from the first glyph's left edge.
  static int32_t Width(std::string_view text);
  // Draws text into the back buffer with its first glyph's top-left cell
  // corner at (x, y), clipped to clip (null: the screen).
  void Draw(int32_t x, int32_t y, std::string_view text, bool lit, const tagRECT* clip = nullptr) const;
  // Draws text centred on x.
  void DrawCentred(int32_t x, int32_t y, std::string_view text, bool lit) const;

 private:
  TVideo* video_;
  MYSURFACE* plain_ = nullptr;  // owned
  MYSURFACE* lit_ = nullptr;    // owned
};
