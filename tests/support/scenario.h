// Scripted whole games: the in-process game (start-up, passes of the
// frame loop, shut-down on the headless back end with a virtual clock of
// 16 ms per frame unless a session asks for another step) on the built
// "test.map", with an input script whose screen positions are worked out
// from tiles.
//
// A session first carves a plain room into the level (every tile of the
// rectangle visible floor without walls or objects) so that scenarios do not
// depend on the level's own layout, and scrolls the map window to a known
// position; the test then moves the units where its scenario wants them.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/game.h"
#include "battle/battle.h"
#include "gui/statuswindow.h"
#include "map/map.h"
#include "platform/platform.h"
#include "tests/support/game_session.h"
#include "units/bullet.h"
#include "units/hm.h"
#include "video/video.h"
#include "view/mapwindow.h"
#include "view/projection.h"

namespace gametest {

// FNV-1a of the back buffer's pixels: frames compared without keeping them.
inline uint64_t BackBufferHash() {
  const MYSURFACE* s = Video->lpDDSBack;
  uint64_t h = 1469598103934665603ull;
  for (size_t k = 0; k < size_t(s->kx) * size_t(s->ky); k++) h = (h ^ s->data[k]) * 1099511628211ull;
  return h;
}

inline std::string DataFile(const char* name) { return std::string(VORN_DATA_DIR) + "/" + name; }

inline bool DataBuilt() {
  for (const char* f : {"vornmain.res", "demo.res", "test.map"}) {
    std::FILE* fp = std::fopen(DataFile(f).c_str(), "rb");
    if (!fp) return false;
    std::fclose(fp);
  }
  return true;
}

// SizeJ of the level, from its file header (offset 8), for screen positions
// worked out before the level is loaded.
inline int32_t LevelSizeJ() {
  std::FILE* fp = std::fopen(DataFile("test.map").c_str(), "rb");
  int32_t header[3] = {0, 0, 0};
  if (fp) {
    if (std::fread(header, sizeof header, 1, fp) != 1) header[2] = 0;
    std::fclose(fp);
  }
  return header[2];
}

// Every session scrolls the map window so that tile (CentreI, CentreJ), in
// the room where the scenarios play, lies at the window's centre.
constexpr int32_t CentreI = 28, CentreJ = 12;
inline int32_t SessionMapPosX(int32_t sizeJ) { return view::TileWorldX(CentreI, CentreJ, sizeJ) + 30 - 240; }
inline int32_t SessionMapPosY() { return view::TileWorldY(CentreI, CentreJ) + 20 - 160; }

// Builds the input script of a session in the headless script language.
// Frames count from 0; an event at frame f reaches the game in the frame after f.
class Script {
 public:
  explicit Script(int32_t sizeJ) : sizeJ_(sizeJ) {}

  // Screen point at the centre of tile (i, j) with the session's scroll position.
  int32_t TileX(int32_t i, int32_t j) const {
    return 10 + view::TileWorldX(i, j, sizeJ_) + 30 - SessionMapPosX(sizeJ_);
  }
  int32_t TileY(int32_t i, int32_t j) const { return 10 + view::TileWorldY(i, j) + 20 - SessionMapPosY(); }

  Script& Move(int32_t frame, int32_t x, int32_t y) {
    return Line(frame, "move " + std::to_string(x) + " " + std::to_string(y));
  }
  Script& MoveToTile(int32_t frame, int32_t i, int32_t j) { return Move(frame, TileX(i, j), TileY(i, j)); }
  // Press at `frame`, release two frames later; button 0 left, 1 right.
  Script& Click(int32_t frame, int32_t button) {
    const char* name = button ? "right" : "left";
    Line(frame, std::string("press ") + name);
    return Line(frame + 2, std::string("release ") + name);
  }
  // Press and release within one frame: quicker than the game reads the mouse.
  Script& QuickClick(int32_t frame, int32_t button) {
    const char* name = button ? "right" : "left";
    Line(frame, std::string("press ") + name);
    return Line(frame, std::string("release ") + name);
  }
  Script& ClickTile(int32_t frame, int32_t i, int32_t j, int32_t button) {
    MoveToTile(frame, i, j);
    return Click(frame + 2, button);
  }
  // name: up, down, left, right, escape, return, tab, f5, f9, f12, alt, shift, space.
  Script& Key(int32_t frame, const char* name, bool down) {
    return Line(frame, std::string("key ") + (down ? "down " : "up ") + name);
  }
  // Lines in the script language as they stand (a recording, say).
  Script& Raw(const std::string& lines) {
    text_ += lines;
    return *this;
  }
  const std::string& Text() const { return text_; }

 private:
  Script& Line(int32_t frame, const std::string& event) {
    text_ += std::to_string(frame) + " " + event + "\n";
    return *this;
  }
  int32_t sizeJ_;
  std::string text_;
};

// The carved room: tiles RoomI0..RoomI1 x RoomJ0..RoomJ1, around the units.
constexpr int32_t RoomI0 = 22, RoomI1 = 36, RoomJ0 = 3, RoomJ1 = 19;

class GameSession {
 public:
  explicit GameSession(const Script& script, int32_t clockStepMs = 16, const GameSetup& setup = {})
      : game_(script.Text(), clockStepMs, setup) {
    CarveRoom();
    MW->Scroll(-100000, -100000);
    MW->Scroll(SessionMapPosX(Map->SizeJ), SessionMapPosY());
  }
  GameSession(const Script& script, const GameSetup& setup) : GameSession(script, 16, setup) {}

  // One pass of the frame loop that renders a frame.
  void Frame() { game_.RunFrames(1); }
  void Run(int32_t frames) { game_.RunFrames(frames); }
  // Runs until `frame` frames have been rendered since the loop began.
  void RunTo(int32_t frame) {
    if (frame > GameTotalFrames()) game_.RunFrames(frame - GameTotalFrames());
  }
  // Runs until pred() holds, at most `limit` frames; true when it held.
  template <typename Pred>
  bool RunUntil(Pred pred, int32_t limit) {
    for (int32_t f = 0; f < limit; ++f) {
      if (pred()) return true;
      Frame();
    }
    return pred();
  }

  // The working directory of the game and its message log.
  const std::filesystem::path& Dir() const { return game_.Dir(); }
  void ShutDown() { game_.ShutDown(); }
  std::string Messages() const { return game_.Messages(); }

  static THM* Unit(int32_t slot) { return Map->GetHM(slot); }
  static TMapEntry Entry(int32_t i, int32_t j) {
    TMapEntry e{};
    Map->GetMapEntry(&e, i, j);
    return e;
  }
  static void SetEntry(int32_t i, int32_t j, TMapEntry e) { Map->SetMapEntry(&e, i, j); }
  static void SetWall(int32_t i, int32_t j, bool left, uint32_t kind) {
    TMapEntry e = Entry(i, j);
    if (left) {
      e.LWall = 1;
      e.LWObj = kind;
    } else {
      e.RWall = 1;
      e.RWObj = kind;
    }
    SetEntry(i, j, e);
  }
  static void Place(int32_t slot, int32_t i, int32_t j, int32_t dir) {
    Unit(slot)->SetPos(i, j);
    Unit(slot)->SetDir(dir);
  }

 private:
  // Plain visible floor over the room, with the floor picture of the tile
  // unit 0 stands on (a visible tile, so its picture exists).
  static void CarveRoom() {
    int32_t ui = 0, uj = 0;
    Unit(0)->GetPos(&ui, &uj);
    TMapEntry e{};
    e.Floor = Entry(ui, uj).Floor;
    e.Visible = 1;
    for (int32_t i = RoomI0; i <= RoomI1; ++i) {
      for (int32_t j = RoomJ0; j <= RoomJ1; ++j) SetEntry(i, j, e);
    }
  }

  ::GameSession game_;
};

// Sessions that open on the title, as the desktop does (skipped without the built data).
class TitleStartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!DataBuilt()) GTEST_SKIP() << "the game data has not been built";
    SetTitleStart(true);
  }
  void TearDown() override { SetTitleStart(false); }
};

}  // namespace gametest
