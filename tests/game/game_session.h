// The whole game in process for scripted tests: the objects of the start-up
// on the headless back end (virtual clock, 16 ms per frame) with the level
// "test.map", frames in the frame loop's order, and input from a headless
// input script whose screen positions are worked out from tiles.
//
// A session first carves a plain room into the level (every tile of the
// rectangle visible floor without walls or objects) so that scenarios do not
// depend on the level's own layout, scrolls the map window to a known
// position, and moves the units where the scenario wants them.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/diag.h"
#include "app/globals.h"
#include "app/input_dispatch.h"
#include "battle/battle.h"
#include "gui/statuswindow.h"
#include "gui/widgets.h"
#include "input/mouse.h"
#include "map/map.h"
#include "platform/platform.h"
#include "resource/resource.h"
#include "tests/support/temp_dir.h"
#include "units/bullet.h"
#include "units/hm.h"
#include "video/video.h"
#include "view/mapwindow.h"
#include "view/projection.h"

namespace gametest {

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

// Builds the input script of a session. Frames count from 0; an event at
// frame f reaches the game in the frame after f.
class Script {
 public:
  explicit Script(int32_t sizeJ) : sizeJ_(sizeJ) {}

  // Screen point at the centre of tile (i, j) with the session's scroll position.
  int32_t TileX(int32_t i, int32_t j) const {
    return 10 + view::TileWorldX(i, j, sizeJ_) + 30 - SessionMapPosX(sizeJ_);
  }
  int32_t TileY(int32_t i, int32_t j) const { return 10 + view::TileWorldY(i, j) + 20 - SessionMapPosY(); }

  Script& Move(int32_t frame, int32_t x, int32_t y) { return Add(frame, platform::InputEvent::Move, x, y); }
  Script& MoveToTile(int32_t frame, int32_t i, int32_t j) { return Move(frame, TileX(i, j), TileY(i, j)); }
  // Press at `frame`, release two frames later.
  Script& Click(int32_t frame, int32_t button) {
    Add(frame, platform::InputEvent::Press, 0, 0, button);
    return Add(frame + 2, platform::InputEvent::Release, 0, 0, button);
  }
  Script& ClickTile(int32_t frame, int32_t i, int32_t j, int32_t button) {
    MoveToTile(frame, i, j);
    return Click(frame + 2, button);
  }
  Script& Key(int32_t frame, uint8_t key, bool down) {
    platform::InputEvent e;
    e.frame = frame;
    e.kind = down ? platform::InputEvent::KeyPress : platform::InputEvent::KeyRelease;
    e.key = key;
    events_.push_back(e);
    return *this;
  }
  const std::vector<platform::InputEvent>& Events() const { return events_; }

 private:
  Script& Add(int32_t frame, platform::InputEvent::Kind kind, int32_t x, int32_t y, int32_t button = 0) {
    platform::InputEvent e;
    e.frame = frame;
    e.kind = kind;
    e.x = x;
    e.y = y;
    e.button = button;
    events_.push_back(e);
    return *this;
  }
  int32_t sizeJ_;
  std::vector<platform::InputEvent> events_;
};

// The carved room: tiles RoomI0..RoomI1 x RoomJ0..RoomJ1, around the units.
constexpr int32_t RoomI0 = 22, RoomI1 = 36, RoomJ0 = 3, RoomJ1 = 19;

class GameSession {
 public:
  explicit GameSession(const Script& script) {
    platform::Config config;
    config.headless = true;
    config.clockStepMs = 16;
    config.input = script.Events();
    platform::Configure(config);
    StartUp();
    CarveRoom();
    MW->Scroll(-100000, -100000);
    MW->Scroll(SessionMapPosX(Map->SizeJ), SessionMapPosY());
  }
  ~GameSession() { ShutDown(); }
  GameSession(const GameSession&) = delete;
  GameSession& operator=(const GameSession&) = delete;

  // One pass of the frame loop that renders a frame, presentation included.
  void Frame() {
    ScrollX = ScrollY = 0;
    uint8_t keys[256];
    if (platform::GetKeyboardState(keys)) {
      if (keys[platform::VK_UP] & platform::KeyDown) ScrollY--;
      if (keys[platform::VK_DOWN] & platform::KeyDown) ScrollY++;
      if (keys[platform::VK_LEFT] & platform::KeyDown) ScrollX--;
      if (keys[platform::VK_RIGHT] & platform::KeyDown) ScrollX++;
      if ((keys[platform::VK_RETURN] & platform::KeyDown) && !(keysOld_[platform::VK_RETURN] & platform::KeyDown)) {
        DoneButton->Click();
      }
      std::copy(keys, keys + 256, keysOld_);
    }
    for (int32_t k = 1; k < TotalGUIObjects; ++k) GUIObject[k]->Draw();
    Battle->Process();
    ProcessInput();
    MW->ScrollDirection(ScrollX, ScrollY);
    MW->Draw();
    MW->DrawInteger(0, -10, 10);
    for (int32_t k = 1; k < TotalGUIObjects; ++k) GUIObject[k]->Update();
    Mouse->OneFrame();
    Mouse->DrawCursor();
    Video->Flip();
  }
  void Run(int32_t frames) {
    for (int32_t f = 0; f < frames; ++f) Frame();
  }
  // Runs until the presented frame count reaches `frame`.
  void RunTo(int32_t frame) {
    while (platform::PresentedFrames() < frame) Frame();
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
  void StartUp() {
    ClearMsg("");
    Video = new TVideo(640, 480, 32);
    ASSERT_EQ(Video->Init("Vorn demo"), 1);
    Mouse = new TMouse(Video->GetHWND(), Video);
    RM = new TResourceManager(DataFile("vornmain.res").c_str());
    RM2 = new TResourceManager(DataFile("demo.res").c_str());
    Map = new TMap(Video);
    MW = new TMapWindow(Video, 10, 10, 480, 320, RM->GetSurface(RM->GetIndexByName("Path length indicators")));
    SW = new TStatusWindow(490, 10, 140, 460, RM, "StatusPanel");
    LeftPanel = new TStaticImage(0, 0, 10, 480, RM, "LeftPanel");
    RightPanel = new TStaticImage(630, 0, 10, 480, RM, "LeftPanel");
    UpPanel = new TStaticImage(10, 0, 620, 10, RM, "UpPanel");
    DownPanel = new TStaticImage(10, 470, 620, 10, RM, "UpPanel");
    LogoPanel = new TStaticImage(100, 330, 300, 140, RM, "LogoPanel");
    LeftWeapon = new TAnimatedImage(10, 330, 90, 140, RM, 15);
    RightWeapon = new TAnimatedImage(400, 330, 90, 140, RM, 15);
    DoneButton = new TButton(310, 400, 55, 45, RM, "Button EndTurn normal", "Button EndTurn pressed");
    Mouse->SetAlphaCursor(RM, "Cursor", "Cursor Mask", 1, 0);
    Mouse->ShowCursor(1);
    Map->LoadFromFile(DataFile("test.map").c_str(), RM);
    MW->SetMap(Map);
    SW->SetHM(Map->GetHM(0));
    MW->SetSW(SW);
    Battle = new TBattle;
    human1_ = new THumanPlayer(Map, "Human 1");
    human2_ = new THumanPlayer(Map, "Human 2");
    for (int32_t s = 0; s < 3; ++s) human1_->Army[s] = s;
    human1_->InArmy = 3;
    human2_->Army[0] = 3;
    human2_->Army[1] = 4;
    human2_->InArmy = 2;
    Battle->Player[0] = human1_;
    Battle->Player[1] = human2_;
    Battle->Players = 2;
    TGUIObject* list[] = {MW, SW, LeftPanel, RightPanel, UpPanel, DownPanel, LogoPanel, LeftWeapon, RightWeapon,
                          DoneButton};
    TotalGUIObjects = 0;
    for (TGUIObject* o : list) GUIObject[TotalGUIObjects++] = o;
  }

  void ShutDown() {
    delete LeftPanel;
    delete RightPanel;
    delete UpPanel;
    delete DownPanel;
    delete LogoPanel;
    delete LeftWeapon;
    delete RightWeapon;
    delete DoneButton;
    LeftPanel = RightPanel = UpPanel = DownPanel = LogoPanel = nullptr;
    LeftWeapon = RightWeapon = nullptr;
    DoneButton = nullptr;
    if (MW) MW->SetSW(nullptr);
    delete SW;
    SW = nullptr;
    delete MW;
    MW = nullptr;
    delete Map;
    Map = nullptr;
    delete RM2;
    delete RM;
    RM2 = RM = nullptr;
    delete Mouse;
    Mouse = nullptr;
    delete Video;
    Video = nullptr;
    delete Battle;
    Battle = nullptr;
    delete human1_;
    delete human2_;
    TotalGUIObjects = 0;
  }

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

  ScopedTempDir dir_;  // the logs of the session land here
  uint8_t keysOld_[256] = {};
  THumanPlayer* human1_ = nullptr;
  THumanPlayer* human2_ = nullptr;
};

}  // namespace gametest
