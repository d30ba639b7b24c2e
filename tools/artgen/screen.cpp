// Screen pictures: the frame panels, the logo, the two animated weapons, the
// end-turn button, the cursors, the path-length digits, the status panel and
// the tile cursor with its two masks, the winners' banners, the title screen
// with its menu font, plaque and button (the screen_*.cpp
// files draw them).
#include <cstdio>
#include <string>

#include "tools/artgen/artset.h"
#include "tools/artgen/screen_parts.h"
#include "tools/artgen/sprite.h"

using namespace artscreen;

void AddScreen(TArtSet* art) {
  art->Picture("LeftPanel", LeftPanel(), false);
  art->Picture("UpPanel", UpPanel(), false);
  art->Picture("LogoPanel", LogoPanel(), false);
  for (int32_t f = 0; f < 15; ++f) {
    char name[32];
    std::snprintf(name, sizeof name, "Sword1_%02d", f);
    art->Picture(name, Sword(f), false);
  }
  for (int32_t f = 0; f < 15; ++f) {
    char name[32];
    std::snprintf(name, sizeof name, "Shield1_%02d", f);
    art->Picture(name, Shield(f), false);
  }
  art->Picture("Button EndTurn normal", EndTurnButton(false), false);
  art->Picture("Button EndTurn pressed", EndTurnButton(true), false);
  MainCursor(art);
  EdgeCursors(art);
  art->Picture("Path length indicators", PathDigits(), false);
  art->Picture("StatusPanel", StatusPanel(), false);
  TileCursor(art);
  for (const char* winner : {"Human 1", "Human 2", "Computer 1", "Computer 2"})
    art->Picture(std::string("Banner ") + winner, WinnerBanner(winner), true);
  // The sides a level of three or four sides adds.
  for (const char* winner : {"Human 3", "Human 4", "Computer 3", "Computer 4"})
    art->Picture(std::string("Banner ") + winner, WinnerBanner(winner), true);
  art->Picture("Title Screen", TitleScreen(), false);
  art->Picture("Menu Font", MenuFont(false), true);
  art->Picture("Menu Font Lit", MenuFont(true), true);
  art->Picture("Menu Plaque", MenuPlaque(600, 440), false);
  art->Picture("Menu Plaque Small", MenuPlaque(320, 250), false);
  art->Picture("Menu Button", MenuButton(), false);
}

void AddDemo(TArtSet* art) {
  // The second archive must open; it carries a title card of its own.
  TImage card(160, 100);
  for (int32_t y = 0; y < 100; ++y)
    for (int32_t x = 0; x < 160; ++x) card.At(x, y) = Pack(Plaque(x, y, 160, 100));
  TitleText(&card, 20, 14, 44, "Vorn");
  EmbossText(&card, 20, 70, "demo archive", 1, V3{0.8f, 0.7f, 0.5f}, V3{0.6f, 0.5f, 0.35f});
  art->Picture("Demo Title", card, false);
  art->Picture("Demo Plaque", LogoPanel(), false);
}
