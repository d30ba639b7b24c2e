// The pieces the screen pictures share (screen_*.cpp): surfaces, lettering
// and geometry, and the pictures AddScreen and AddDemo put in the archives.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>

#include "tools/artgen/artset.h"
#include "tools/artgen/render3d.h"

namespace artscreen {

constexpr float Pi = 3.14159265f;

inline float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

struct TPt {
  float x, y;
};

// Surfaces (screen_panels.cpp), in screen coordinates so neighbouring panels agree.
V3 Slate(float x, float y);
V3 IronBar(float t, float along);  // t runs 0..1 across the bar
V3 Rivet(float dx, float dy, V3 under);
V3 Plaque(int32_t x, int32_t y, int32_t w, int32_t h);
void EmbossText(TImage* img, int32_t x0, int32_t y0, const std::string& text, int32_t scale, V3 top,
                V3 bottom);
TImage LeftPanel();
TImage UpPanel();
TImage LogoPanel();
TImage Sword(int32_t frame);
TImage Shield(int32_t frame);

// The title lettering (screen_title.cpp).
void TitleText(TImage* img, float x0, float y0, float height, const std::string& text);

// Controls (screen_controls.cpp).
TImage EndTurnButton(bool pressed);
void MainCursor(TArtSet* art);
void EdgeCursors(TArtSet* art);
TImage PathDigits();

// The status panel and the tile cursor (screen_status.cpp).
TImage StatusPanel();
void TileCursor(TArtSet* art);
// The banner of a game's winner, "<winner> wins" (screen_banner.cpp).
TImage WinnerBanner(const std::string& winner);
// The title screen and its menus (screen_menu.cpp).
TImage MenuFont(bool lit);
TImage TitleScreen();
TImage MenuPlaque(int32_t w, int32_t h);
TImage MenuButton();
// Distance of pixel centre (x, y) from the segment a-b.
float SegDist2(float x, float y, TPt a, TPt b);

}  // namespace artscreen
