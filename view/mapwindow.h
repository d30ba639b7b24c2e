// The map window: the screen object that shows the map in isometric
// projection (renderer.cpp), scrolls it smoothly (scroll.cpp) and turns mouse
// clicks on it into unit commands (commands.cpp).
//
// Screen and world coordinates are pixels. The window shows the world pixel
// (MapPosX, MapPosY) at its top-left corner; see view/projection.h for the
// projection. Every frame is drawn in full into the video device's back
// buffer, clipped to the window's rectangle.
#pragma once

#include <cstdint>
#include <string>

#include "battle/command.h"
#include "gui/guiobject.h"
#include "view/flicker.h"

class TMap;
class THM;
class TBullet;
class TStatusWindow;
struct TMapEntry;
struct TSprite;

namespace view {

// A test seam: when a trace is attached, the renderer records every piece it
// draws, in drawing order. The game never attaches one.
enum class TDrawKind : uint8_t {
  Floor,         // pass 1 floor of a visible tile
  ClearFloor,    // pass 1 blank diamond of a tile outside the map or not visible
  FloorRepaint,  // the floor drawn again over a unit behind a wall
  LWall,         // plain left wall or closed door
  LWFar,         // far part of an open left door or window
  RWFar,
  RWall,
  LWNear,  // near part of an open left door or window
  RWNear,
  Object,   // map object (Id: collection index of its picture)
  Unit,     // unit (Id: its slot)
  Bullet,   // projectile (Id: its slot)
  Cursor,   // far layer of the tile cursor
  Cursor2,  // near layer of the tile cursor
  Status,   // a unit's status box (Id: its slot)
};
struct TDrawEvent {
  TDrawKind Kind;
  int32_t I, J;  // the tile whose pass drew the piece
  int32_t X, Y;  // screen pixels: the tile's reference point; for units, projectiles and boxes their drawing
                 // position
  int32_t Id;
};
struct TDrawTrace {
  static constexpr int32_t Capacity = 8192;
  TDrawEvent Events[Capacity];
  int32_t Count = 0;    // events recorded (at most Capacity)
  int32_t Dropped = 0;  // events that found the trace full
  void Add(const TDrawEvent& e) {
    if (Count < Capacity)
      Events[Count++] = e;
    else
      ++Dropped;
  }
};

// What of the window changes in play and is kept in a saved game: the scroll
// position and motion, and the tile cursor with its cost preview. Ticks are
// the clock's milliseconds.
struct TMapViewState {
  int32_t MapPosX = 0, MapPosY = 0;            // world pixels
  int32_t ScrollSpeedX = 0, ScrollSpeedY = 0;  // pixels per 30 ms
  bool ScrollClockStarted = false;
  uint32_t ScrollLastTick = 0;      // tick of the last ScrollDirection
  int32_t ScrollFrameTime[3] = {};  // ms, newest first
  int32_t BlockCursorI = -1, BlockCursorJ = -1;
  int32_t PathLen = 0;
  bool operator==(const TMapViewState&) const = default;
};

}  // namespace view

class TMapWindow final : public TGUIObject {
 public:
  // A window at screen (xPos, yPos) of Width x Height pixels drawing into
  // vid's back buffer. Takes ownership of path_len_bmp, the digits picture
  // "Path length indicators" (may be null: no numbers are drawn).
  TMapWindow(TVideo* vid, int32_t xPos, int32_t yPos, int32_t Width, int32_t Height, MYSURFACE* path_len_bmp);
  ~TMapWindow();  // releases the digits picture
  TMapWindow(const TMapWindow&) = delete;
  TMapWindow& operator=(const TMapWindow&) = delete;

  // The map shown (not owned); nothing is drawn while it is null.
  void SetMap(TMap* newmap);
  // The status window (not owned): the unit it shows is the selected unit.
  // Set to null before the status window is deleted.
  void SetSW(TStatusWindow* sw);

  // TGUIObject slots.
  void Draw() override;  // full redraw of the window area when Visible and a map is set
  void Update() override {}
  void GetClientRect(tagRECT* rect) override;
  void MouseOn(int32_t x, int32_t y, int32_t lb, int32_t rb) override;  // window-relative pixels
  void MouseAway() override;
  void MouseLBDown(int32_t x, int32_t y) override;
  void MouseLBUp(int32_t x, int32_t y) override { (void)x, (void)y; }
  void MouseRBDown(int32_t x, int32_t y) override;
  void MouseRBUp(int32_t x, int32_t y) override { (void)x, (void)y; }

  // Draws value with the digits picture, centred on x + 30, top at y
  // (screen pixels), clipped to Clip. Negative values use the second band.
  void DrawInteger(int32_t value, int32_t x, int32_t y);

  // Scrolling, once per frame: only the sign of each request counts
  // (negative left/up). Speeds and timing are kept in the window.
  void ScrollDirection(int32_t x, int32_t y);
  // Moves the scroll position by (x, y) pixels, never below 0.
  void Scroll(int32_t x, int32_t y);
  // Scrolls so that the centre of tile (i, j) lies in the middle of the
  // window, as far as the scroll limits allow.
  void CentreOn(int32_t i, int32_t j);
  // Centres on tile (i, j) when it lies outside the middle of the window (a
  // quarter of the window's size in from every side): the view follows a unit.
  void KeepInView(int32_t i, int32_t j);
  // The view of a new game: the level's start view (the default level's
  // without a map), no scrolling under way, no tile cursor and no path preview.
  void ResetView();

  // Tab: selects the active player's next living unit after the selected one
  // (army order, wrapping) as a click on it would, and centres the view on it;
  // backwards (Shift+Tab with the feedback on) the one before it.
  void SelectNextUnit(bool backwards = false);
  // The last order of the mouse that the battle refused since the last call, or None.
  TRefusal TakeRefusal();

  // Renderer steps (renderer.cpp). x, y are the screen reference point of
  // tile (i, j): the top-left corner of its 60 x 40 box.
  void DrawBackground();
  void FullDraw();

  // Screen reference point of tile (i, j) (the top-left corner of its 60 x 40 box); needs a map.
  void TileOnScreen(int32_t i, int32_t j, int32_t* x, int32_t* y) const {
    *x = TileScreenX(i, j);
    *y = TileScreenY(i, j);
  }
  // The window's rectangle on the screen.
  tagRECT ScreenRect() const { return {WinX, WinY, WinX + WinXSize, WinY + WinYSize}; }

  // State for the frame loop, the input dispatch and tests.
  int32_t GetMapPosX() const { return MapPosX; }
  int32_t GetMapPosY() const { return MapPosY; }
  int32_t GetScrollSpeedX() const { return ScrollSpeedX; }
  int32_t GetScrollSpeedY() const { return ScrollSpeedY; }
  int32_t GetBlockCursorI() const { return BlockCursorI; }
  int32_t GetBlockCursorJ() const { return BlockCursorJ; }
  int32_t GetPathLen() const { return PathLen; }
  int32_t GetTransparentWalls() const { return TransparentWalls; }
  // Commands of the mouse the battle refused since the window was made (the sound hears each).
  int32_t RefusedCommands() const { return Refused; }
  // The selected unit now: the status window's unit, or null.
  THM* SelectedUnit() const;
  view::TMapViewState GetViewState() const;
  void SetViewState(const view::TMapViewState& s);
  // Empty when the window can take `s` with its map; otherwise what is wrong.
  std::string CheckViewState(const view::TMapViewState& s) const;
  // The game time (ms) of the frame being made, handed in by the frame loop
  // before the window scrolls or draws: what the scroll, the animations and
  // the flicker follow.
  void SetTime(uint32_t now) { Time = now; }
  // The view's own clock at game time `now`: what its animations (the status
  // boxes, the weapon panels) follow. It runs with game time and starts equal
  // to it; a loaded game sets it where the saved game's stood.
  uint32_t ViewClock(uint32_t now) const { return now + ViewClockOffset; }
  // What the view shows of its own, for a saved game: its clock and the
  // torches' flicker.
  struct TLookState {
    uint32_t Clock = 0;  // ViewClock at the time of saving
    view::TFlicker::TState Flicker{};
  };
  TLookState GetLookState(uint32_t now) const;
  void SetLookState(const TLookState& s, uint32_t now);
  // Attaches a trace of drawn pieces (tests only); null detaches it.
  void SetDrawTrace(view::TDrawTrace* trace) { Trace = trace; }

  // The action points the selected unit would pay to walk to the tile
  // cursor, negated when it has fewer; 0 when there is nothing to preview
  // (no path, no unit of the human on turn, no tile).
  int32_t PreviewPathLen() const;

  int32_t Visible = 1;  // 1: the window draws itself
  // 1: the on-screen feedback draws over the window (view/feedback.h): the
  // tile cursor is then not drawn over void and the cost label is the feedback's.
  int32_t Feedback = 0;

 private:
  // Pass steps.
  bool CursorOn(int32_t i, int32_t j) const;
  void DrawRows(bool floors);
  void DrawTileFloors(int32_t x, int32_t y, int32_t i, int32_t j);
  void DrawTileLR(int32_t x, int32_t y, int32_t i, int32_t j, int32_t c);
  void DrawTileRL(int32_t x, int32_t y, int32_t i, int32_t j, int32_t c);
  void DrawUnitsLR(int32_t x, int32_t y, int32_t i, int32_t j);
  void DrawUnitsRL(int32_t x, int32_t y, int32_t i, int32_t j);
  // The unit on (ui, uj) if its shifts pass `test`, drawn from its own
  // reference point (ox, oy); the pass is that of tile (i, j).
  template <typename Test>
  void DrawUnitOn(int32_t ui, int32_t uj, int32_t ox, int32_t oy, int32_t i, int32_t j, Test test);
  template <typename Test>
  void DrawBulletsOn(int32_t x, int32_t y, int32_t i, int32_t j, Test test);
  void DrawObjectOfClass(int32_t x, int32_t y, int32_t i, int32_t j, const TMapEntry& ME, bool firstLayer);
  void DrawStatusBoxes(int32_t i, int32_t j);

  // Pieces.
  void DrawTileFloor(int32_t x, int32_t y, int32_t f, int32_t i, int32_t j);
  void DrawTileLWall(int32_t x, int32_t y, int32_t WObj, int32_t i, int32_t j, int32_t Wall);
  void DrawTileRWall(int32_t x, int32_t y, int32_t WObj, int32_t i, int32_t j, int32_t Wall);
  void DrawTileLWFar(int32_t x, int32_t y, int32_t WObj, int32_t i, int32_t j, int32_t Wall);
  void DrawTileRWFar(int32_t x, int32_t y, int32_t WObj, int32_t i, int32_t j, int32_t Wall);
  void DrawTileLWNear(int32_t x, int32_t y, int32_t WObj, int32_t i, int32_t j, int32_t Wall);
  void DrawTileRWNear(int32_t x, int32_t y, int32_t WObj, int32_t i, int32_t j, int32_t Wall);
  void DrawLeftWallPicture(int32_t x, int32_t y, int32_t picture, int32_t frame, int32_t i, int32_t j);
  void DrawRightWallPicture(int32_t x, int32_t y, int32_t picture, int32_t frame, int32_t i, int32_t j);
  void drawwall(int32_t x, int32_t y, int32_t kx, int32_t ky, int32_t BrL, int32_t BrR,
                const MYSURFACE* surf);
  void DrawObject(int32_t x, int32_t y, int32_t sprN, int32_t frameN);
  void DrawHM(int32_t x, int32_t y, THM* hm);
  void DrawBullet(int32_t x, int32_t y, TBullet* b);
  void DrawHMStatus(int32_t x, int32_t y, THM* hm);
  void DrawTileBlockCursor(int32_t x, int32_t y, int32_t t);
  void DrawTileBlockCursor2(int32_t x, int32_t y, int32_t t);
  // A shadowed picture (object, unit, projectile) with its bottom at y + 40.
  void DrawShadowed(int32_t x, int32_t y, const TSprite* s);

  // Screen reference point of tile (i, j).
  int32_t TileScreenX(int32_t i, int32_t j) const;
  int32_t TileScreenY(int32_t i, int32_t j) const;
  void Note(view::TDrawKind kind, int32_t i, int32_t j, int32_t x, int32_t y, int32_t id = 0) {
    if (Trace) Trace->Add({kind, i, j, x, y, id});
  }

  // Commands.
  bool IsActivePlayersUnit(const THM* hm) const;
  // Orders come from a human on turn while the game goes on.
  bool HumanCommands() const;

  int32_t Refused = 0;           // see RefusedCommands
  MYSURFACE* lpCache;            // the back buffer; borrowed from the video device
  MYSURFACE* lpmsPathLen;        // the digits picture; owned
  tagRECT Clip;                  // clip rectangle of all drawing (screen pixels)
  int32_t WinX, WinY;            // screen position of the top-left corner
  int32_t WinXSize, WinYSize;    // pixels
  int32_t TransparentWalls = 0;  // 1: walls half transparent, unshaded; copied from SW every full draw
  int32_t ScrollSpeedX = 0, ScrollSpeedY = 0;  // pixels per 30 ms, -20..20
  // Until ResetView takes the level's start view, the window stands at the default level's.
  int32_t LastMapPosX = DefaultStartX,
          LastMapPosY = DefaultStartY;  // scroll position at the end of the last draw
  int32_t MapPosX = DefaultStartX,
          MapPosY = DefaultStartY;               // world pixel at the top-left corner; never negative
  int32_t BlockCursorI = -1, BlockCursorJ = -1;  // tile under the mouse; -1, -1 none
  int32_t BlockCursorType = 0;                   // picture variant of the tile cursor; always 0
  int32_t PathLen = 0;          // previewed action-point cost; negative: unaffordable; 0: none
  TMap* Map = nullptr;          // not owned
  TVideo* Video;                // not owned
  MYSURFACE* BG = nullptr;      // background picture; none is ever given, so the area is cleared
  TStatusWindow* SW = nullptr;  // not owned

  // Issues a command for `unit` at tile (i, j) on behalf of the player on turn.
  void Command(TCommandKind kind, const THM* unit, int32_t i, int32_t j);
  TRefusal Refusal = TRefusal::None;  // the last refused order, until TakeRefusal
  // One frame of the smooth scroll, tFrame ms after the previous one.
  void ScrollStep(int32_t x, int32_t y, int32_t tFrame);

  // Scroll timing kept between ScrollDirection calls.
  bool ScrollClockStarted = false;
  uint32_t ScrollLastTick = 0;      // ms: the time of the last step
  int32_t ScrollFrameTime[3] = {};  // the three previous frame times, newest first (ms)

  // The units drawn since the last status boxes, for their boxes.
  struct THMDrawn {
    int32_t x, y;  // drawing position (screen pixels)
    THM* HM;
  };
  static constexpr int32_t MaxHMD = 10;
  THMDrawn HMD[MaxHMD] = {};
  int32_t HMDrawed = 0;

  view::TDrawTrace* Trace = nullptr;

  uint32_t Time = 0;             // game time of the frame (ms), from SetTime
  uint32_t ViewClockOffset = 0;  // ViewClock - game time (ms, wrapping)
  view::TFlicker Flicker;
};

// The one map window, created and deleted by the start-up.
extern TMapWindow* MW;
