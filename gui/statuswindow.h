// The status window: the panel on the right of the screen that shows the
// selected unit, its portrait at the top and bars for its action points and
// health on the panel picture below. The unit it shows is the selected unit
// of the game: the map window selects with SetHM and reads back with GetHM.
// A left click anywhere on it switches the map's walls to see-through and back.
//
// The window's whole picture lives in a cache surface of its own size; the
// portrait and bars are painted into it when they change and every Draw
// copies it to the screen.
//
// The shown unit is not owned. The window remembers the map and slot of the
// unit and checks, before every use, that the slot still holds that very unit
// (comparing pointers, never touching a unit that may be gone). When it does
// not (the unit died and the map deleted it), the window moves on to the next
// living unit of the player on turn, or shows no unit: portrait area and the
// action-point and health bars black. Callers must always ask GetHM rather
// than keep the pointer.
#pragma once

#include <cstdint>

#include "gui/guiobject.h"

class THM;
class TMap;
class TResourceManager;
struct MYSURFACE;

// Cache layout, in window pixels.
constexpr int32_t StatusPanelRow = 210;   // the panel picture's top row
constexpr int32_t StatusBarColumn = 55;   // left edge of every bar
constexpr int32_t StatusAPRow = 247;      // action-point bar, 4 rows, 80 columns
constexpr int32_t StatusHealthRow = 260;  // health bar, 4 rows, 80 columns
constexpr int32_t StatusDeco1Row = 273;   // decorative bar, 4 rows, 64 columns
constexpr int32_t StatusDeco2Row = 286;   // decorative bar, 4 rows, 74 columns
constexpr int32_t StatusBarRows = 4;
constexpr int32_t StatusBarColumns = 80;

class TStatusWindow final : public TGUIObject {
 public:
  // A kx x ky window at screen (x, y): black, with picture `StatusPanel` of
  // RM at row 210 (a name RM does not know is skipped). No unit yet.
  TStatusWindow(int32_t x, int32_t y, int32_t kx, int32_t ky, TResourceManager* RM, const char* StatusPanel);
  // Releases the cache; the unit is not touched.
  ~TStatusWindow();
  TStatusWindow(const TStatusWindow&) = delete;
  TStatusWindow& operator=(const TStatusWindow&) = delete;

  // Selects hm (null: no unit): the previous unit, if still on its map, loses
  // its Selected mark, hm gets it; portrait and bars are repainted.
  void SetHM(THM* hm);
  // The selected unit, or null. Never a unit that has left its map.
  THM* GetHM();

  // What the value bars show: they are repainted only when the action
  // points change, so they may show an older health than the unit has.
  struct TBars {
    int32_t AP = 0;             // the action points painted (LastAP)
    int32_t HealthColumns = 0;  // lit columns of the health bar, 0..80
  };
  TBars PaintedBars() const { return {LastAP, LastHealthColumns}; }
  // Selects hm (null: no unit) as SetHM does, but paints the bars as `bars`
  // says: a saved game shows what it showed.
  void RestoreHM(THM* hm, const TBars& bars);

  // With numbers on (the on-screen feedback) the window also writes the
  // unit's action points and health as numbers below the bars, and repaints
  // when either changes, so the health bar follows the health too. Off
  // unless set: the window then repaints only when the action points change.
  void ShowNumbers(bool on);

  void Draw() override;
  // Repaints the bars when the shown unit's action points changed (or, with
  // numbers on, its health), then redraws if the cache changed.
  void Update() override;
  void GetClientRect(tagRECT* rect) override;
  // Flips TransparentWalls, wherever the click lands.
  void MouseLBDown(int32_t x, int32_t y) override;

  // A pixel of the cache (window coordinates), for inspection.
  uint32_t CachePixel(int32_t x, int32_t y) const;

 private:
  bool ShownUnitValid() const;
  void DropStaleUnit();
  THM* NextLivingUnit(int32_t afterSlot) const;
  void PaintPortrait();
  void DrawInfo();
  void PaintBars(int32_t apColumns, int32_t healthColumns);
  void PaintBarRow(int32_t r, int32_t ap, int32_t health);
  void SetPixel(int32_t x, int32_t y, uint32_t colour);
  void PaintNumbers();

  THM* HM = nullptr;             // the unit shown; not owned; valid only while ShownUnitValid
  MYSURFACE* lpCache = nullptr;  // WinKX x WinKY, owned
  MYSURFACE* StatDDS = nullptr;  // the panel picture during construction only
  int32_t WinX, WinY, WinKX, WinKY;
  bool Changed = true;            // the cache changed since the last Draw
  int32_t LastAP = 0;             // action points the bars were painted with
  int32_t LastHealthColumns = 0;  // health bar columns lit at that paint
  int32_t fr = 0;                 // further Update calls that report the rectangle
  TMap* HMMap = nullptr;          // the map of the unit shown
  int32_t HMSlot = -1;            // its slot in that map (Tag - 1)
  bool Numbers = false;           // ShowNumbers
  int32_t LastHealth = -1;        // health the numbers were written with
  // The panel's pixels under the numbers, kept from construction; owned.
  MYSURFACE* NumbersBack = nullptr;

 public:
  int32_t TransparentWalls = 0;  // 0: walls solid; 1: see-through (read by the map window)
};

// The one status window, created and deleted by the start-up.
extern TStatusWindow* SW;
