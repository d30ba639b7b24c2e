// The title screen and its menus as the frame loop meets them: the set-up of
// a new game, the options, the controls, the save slots and the pause menu
// (app/screens.h names them). The frame loop hands over the fresh key presses
// and the frame while a menu shows; the menus start, save, load and quit
// through the application (app/game.h).
//
// Every picture, row text and slot picture is made when a screen opens, so a
// frame of a menu allocates nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/menu.h"
#include "app/screens.h"
#include "app/settings.h"

class TVideo;
class TResourceManager;
struct MYSURFACE;

namespace menus {

// The rows of the menus, by what they do; the option table test reads them.
enum TRowId : int32_t {
  RowNewGame = 1,
  RowLoadGame,
  RowOptions,
  RowControls,
  RowQuit,
  RowResume,
  RowSaveGame,
  RowQuitToTitle,
  RowLevel,
  RowSide1,  // RowSide1 + k: side k + 1
  RowRules = RowSide1 + 4,
  RowStart,
  RowSeed,
  RowDungeonSides,
  RowScale,
  RowFullScreen,
  RowFrameCap,
  RowVolume,
  RowBackgroundMute,
  RowBack,
  RowSlot1,  // RowSlot1 + k: slot k + 1
  RowText = RowSlot1 + 8,
};

// The command-line options a row of the menus sets: every option that
// shapes the game is one of these or says why it has no row.
struct TOptionReach {
  const char* Option;
  TScreen Screen;
  int32_t Row;
};
const std::vector<TOptionReach>& OptionsReached();

// The key and mouse list of the controls screen, --help and the README.
struct TControl {
  const char* Keys;
  const char* Action;
};
const std::vector<TControl>& Controls();

// A level of the set-up screen.
struct TLevelChoice {
  std::string File;  // as --level takes it
  std::string Name;
  int32_t SizeI = 0, SizeJ = 0;
  int32_t Sides = 2;     // 2..4
  bool Dungeon = false;  // a random dungeon: File is made from the seed and sides chosen
};
// The levels of the set-up screen: the shipped ones of the working directory
// (the data folder) in the catalogue's order, "test.map" first, then the
// other map files there in name order (a file that cannot be read is left
// out), and last a random dungeon.
std::vector<TLevelChoice> ListLevels();

// The pictures and the font, after the resource manager; released before the video device goes.
void Open(TVideo* video, TResourceManager* rm, const settings::TSettings& current);
void Close();

// Opens a menu screen (the title, the pause menu, the controls ...) with its rows.
void Show(TScreens& screens, TScreen screen);
// A fresh press of a menu key while a menu shows, at game time `now`.
void Key(TScreens& screens, TMenuKey key, uint32_t now);
// A frame of the menu showing: the mouse state of the last frame, then the
// picture (the title's or the match under the pause menu), the rows and
// the slots' pictures. `now` is the game time (saves and loads use it).
void Frame(TScreens& screens, uint32_t now);
// The pause menu shows the match as it stood: true until the frame loop has
// handed a frame of it with TakeBackdrop.
bool NeedsBackdrop();
void TakeBackdrop(const MYSURFACE* back);

// The small menu button of a match started through the title, drawn last in
// its frame; true once when a left press on it was seen.
void DrawMenuButton();
bool MenuButtonPressed();

// The menu showing, for tests.
const TMenu& CurrentMenu();

}  // namespace menus
