// The isometric projection of the map window as pure functions.
//
// World pixels: the 60 x 40 box of tile (i, j) has its top-left corner at
// X = 30 * (i - j + SizeJ - 1), Y = 20 * (i + j + 4); its floor diamond has
// the corners (X, Y + 20) SW, (X + 30, Y) NW, (X + 60, Y + 20) NE and
// (X + 30, Y + 40) SE. +i runs down-right on screen, +j down-left.
#pragma once

#include <cstdint>

namespace view {

constexpr int32_t TileBoxW = 60;  // pixels
constexpr int32_t TileBoxH = 40;  // pixels

// World pixel of the top-left corner of tile (i, j)'s box.
constexpr int32_t TileWorldX(int32_t i, int32_t j, int32_t SizeJ) { return 30 * (i - j + SizeJ - 1); }
constexpr int32_t TileWorldY(int32_t i, int32_t j) { return 20 * (i + j + 4); }

// The tile under a world point and the point's place inside it.
struct TTilePoint {
  int32_t i, j;
  int32_t r1;  // 0..119 along +i; 0 on the tile's upper-left edge
  int32_t r2;  // 0..119 along +j; 0 on the tile's upper-right edge
};

// The tile whose floor diamond holds world point (PX, PY). Exact for
// 0 <= PX, PY < 600000 (the window never scrolls to negative positions).
TTilePoint WorldToTile(int32_t PX, int32_t PY, int32_t SizeJ);

// Which quarter of its tile's diamond a point lies in (from r1, r2).
enum class TQuarter { UpperRight, UpperLeft, LowerLeft, LowerRight };
constexpr TQuarter QuarterOf(int32_t r1, int32_t r2) {
  if (r1 + r2 < 120) return r1 >= r2 ? TQuarter::UpperRight : TQuarter::UpperLeft;
  return r1 < r2 ? TQuarter::LowerLeft : TQuarter::LowerRight;
}

// The rows of tiles a full draw visits. Row k + 1 starts one tile after
// row k's start, alternately along +j and +i, so each row holds the tiles of
// one more i + j (20 pixels lower); within a row the tiles run (i + t, j - t)
// to the right.
struct TRowPlan {
  int32_t StartI, StartJ;  // first tile of row 0
  bool AlongJFirst;        // row 1 starts at (StartI, StartJ + 1), else (StartI + 1, StartJ)
};

// The plan whose first row starts at or above the top-left corner of a
// window showing world point (MapPosX, MapPosY) there.
TRowPlan FirstRow(int32_t MapPosX, int32_t MapPosY, int32_t SizeJ);

// First tile of row k (k >= 0) of a plan.
constexpr void RowStart(const TRowPlan& plan, int32_t k, int32_t* i, int32_t* j) {
  int32_t alongJ = plan.AlongJFirst ? (k + 1) / 2 : k / 2;
  *i = plan.StartI + (k - alongJ);
  *j = plan.StartJ + alongJ;
}

// Rows and tiles per row of a full draw of a window of the given size.
constexpr int32_t RowsFor(int32_t WinYSize) { return 2 * WinYSize / 40 + 6; }
constexpr int32_t TilesPerRowFor(int32_t WinXSize) { return WinXSize / 60 + 1; }

// Sub-tile offsets are in 1/120 of a tile. A unit registered on (PosI, PosJ)
// with shifts (ShftI, ShftJ) overlaps a tile in front of its own the most;
// it is drawn in that tile's pass.
constexpr void UnitFrontTile(int32_t PosI, int32_t PosJ, int32_t ShftI, int32_t ShftJ, int32_t* ti,
                             int32_t* tj) {
  *ti = ShftI < 0 ? PosI + 1 : PosI;
  *tj = ShftJ < 0 ? PosJ + 1 : PosJ;
}
// Drawing position of a unit relative to its own tile's reference point
// (each quotient truncated toward zero).
constexpr int32_t UnitOffsetX(int32_t ShftI, int32_t ShftJ) { return -((ShftI - ShftJ) / 4); }
constexpr int32_t UnitOffsetY(int32_t ShftI, int32_t ShftJ) { return -((ShftI + ShftJ) / 6); }
// Drawing position of a projectile relative to its tile's reference point;
// projectile shifts count along the axes (the opposite sign to units).
constexpr int32_t BulletOffsetX(int32_t ShftI, int32_t ShftJ) { return ShftI / 4 - ShftJ / 4; }
constexpr int32_t BulletOffsetY(int32_t ShftI, int32_t ShftJ) { return ShftI / 6 + ShftJ / 6; }

}  // namespace view
