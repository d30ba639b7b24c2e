// The isometric renderer: painter's order, back to front. Pass 1 draws every
// floor; pass 2 goes row by row, each row left to right for the far pieces
// (left walls, first-layer objects, far door halves, units that straddle a
// tile edge) and right to left for the near ones (right walls, the cursor,
// second-layer objects, standing units, near door halves, projectiles), then
// the status boxes of the units drawn so far.
#include <algorithm>

#include "base/diag.h"
#include "battle/battle.h"
#include "gui/statuswindow.h"
#include "map/map.h"
#include "units/bullet.h"
#include "units/hm.h"
#include "video/video.h"
#include "view/mapwindow.h"
#include "view/projection.h"

using view::TDrawKind;

namespace {

// The renderer reads the grid directly (it visits some 400 tiles a frame):
// a tile's record, or an all-zero one (not visible) outside the map.
TMapEntry EntryAt(const TMap& map, int32_t i, int32_t j) {
  if (!map.Inside(i, j)) return TMapEntry{};
  return map.Map[static_cast<size_t>(i) * map.SizeJ + j];
}
// The unit mask of a tile; 0 outside the map.
int32_t MaskAt(const TMap& map, int32_t i, int32_t j) {
  return map.Inside(i, j) ? map.HMMask[static_cast<size_t>(i) * map.SizeJ + j] : 0;
}

}  // namespace

int32_t TMapWindow::TileScreenX(int32_t i, int32_t j) const {
  return WinX + view::TileWorldX(i, j, Map->SizeJ) - MapPosX;
}
int32_t TMapWindow::TileScreenY(int32_t i, int32_t j) const {
  return WinY + view::TileWorldY(i, j) - MapPosY;
}

void TMapWindow::DrawBackground() {
  if (BG)
    Video->PutSprite(lpCache, 0, 0, BG->kx, BG->ky, BG, &Clip, 1);
  else
    Video->Clear(lpCache, &Clip);
}

void TMapWindow::FullDraw() {
  Map->CalculateLight(Flicker.At(Time, static_cast<int32_t>(Map->Level.lights.size())));
  TransparentWalls = SW ? SW->TransparentWalls : 0;
  DrawRows(true);
  DrawRows(false);
}

// With the feedback on, no cursor stands over void.
bool TMapWindow::CursorOn(int32_t i, int32_t j) const {
  return i == BlockCursorI && j == BlockCursorJ && (!Feedback || EntryAt(*Map, i, j).Visible);
}

void TMapWindow::DrawRows(bool floors) {
  const view::TRowPlan plan = view::FirstRow(MapPosX, MapPosY, Map->SizeJ);
  const int32_t rows = view::RowsFor(WinYSize), tiles = view::TilesPerRowFor(WinXSize);
  for (int32_t k = 0; k < rows; ++k) {
    int32_t si = 0, sj = 0;
    view::RowStart(plan, k, &si, &sj);
    const int32_t x0 = TileScreenX(si, sj), y = TileScreenY(si, sj);
    if (floors) {
      for (int32_t t = 0; t < tiles; ++t) DrawTileFloors(x0 + 60 * t, y, si + t, sj - t);
      continue;
    }
    for (int32_t t = 0; t < tiles; ++t) {
      const int32_t i = si + t, j = sj - t;
      DrawTileLR(x0 + 60 * t, y, i, j, CursorOn(i, j));
    }
    for (int32_t t = tiles - 1; t >= 0; --t) {
      const int32_t i = si + t, j = sj - t;
      DrawTileRL(x0 + 60 * t, y, i, j, CursorOn(i, j));
    }
  }
}

void TMapWindow::DrawTileFloors(int32_t x, int32_t y, int32_t i, int32_t j) {
  const TMapEntry ME = EntryAt(*Map, i, j);
  Note(ME.Visible ? TDrawKind::Floor : TDrawKind::ClearFloor, i, j, x, y);
  // The last rows lie below the window; their diamonds would be clipped away.
  if (x >= Clip.right || x + view::TileBoxW <= Clip.left || y >= Clip.bottom ||
      y + view::TileBoxH <= Clip.top)
    return;
  if (ME.Visible) {
    DrawTileFloor(x, y, ME.Floor, i, j);
  } else {
    Video->ClearTileFloor(lpCache, x, y, &Clip);
  }
}

namespace {

bool IsOpening(uint32_t kind) { return kind == WallDoorOpen || kind == WallWindow; }

}  // namespace

void TMapWindow::DrawTileLR(int32_t x, int32_t y, int32_t i, int32_t j, int32_t c) {
  (void)c;
  if (!Map->Inside(i, j)) return;
  const TMapEntry ME = EntryAt(*Map, i, j), MEl = EntryAt(*Map, i - 1, j), MEr = EntryAt(*Map, i, j - 1);

  // A unit behind this tile's wall was drawn with an earlier tile; the floor
  // drawn again hides the part of it that would show on the near side.
  if (ME.Visible && ((WallStopsUnit(ME.LWall, ME.LWObj) && MaskAt(*Map, i - 1, j) != 0) ||
                     (WallStopsUnit(ME.RWall, ME.RWObj) && MaskAt(*Map, i, j - 1) != 0))) {
    DrawTileFloor(x, y, ME.Floor, i, j);
    Note(TDrawKind::FloorRepaint, i, j, x, y);
  }
  if (ME.LWall != 0 && (MEl.Visible || ME.Visible)) {
    if (IsOpening(ME.LWObj))
      DrawTileLWFar(x, y, ME.LWObj, i, j, ME.LWall);
    else
      DrawTileLWall(x, y, ME.LWObj, i, j, ME.LWall);
  }
  if (ME.Visible) DrawObjectOfClass(x, y, i, j, ME, true);
  if (ME.RWall != 0 && (MEr.Visible || ME.Visible) && IsOpening(ME.RWObj)) {
    DrawTileRWFar(x + 30, y, ME.RWObj, i, j, ME.RWall);
  }
  if (!ME.Visible) return;
  DrawUnitsLR(x, y, i, j);
  DrawBulletsOn(x, y, i, j, [](int32_t si, int32_t sj) { return si <= 0 && sj < 0; });
}

void TMapWindow::DrawTileRL(int32_t x, int32_t y, int32_t i, int32_t j, int32_t c) {
  if (!Map->Inside(i, j)) return;
  const TMapEntry ME = EntryAt(*Map, i, j), MEl = EntryAt(*Map, i - 1, j), MEr = EntryAt(*Map, i, j - 1);

  if (ME.RWall != 0 && (MEr.Visible || ME.Visible) && !IsOpening(ME.RWObj)) {
    DrawTileRWall(x + 30, y, ME.RWObj, i, j, ME.RWall);
  }
  if (c) {
    DrawTileBlockCursor(x, y, BlockCursorType);
    Note(TDrawKind::Cursor, i, j, x, y);
  }
  if (ME.Visible) {
    DrawObjectOfClass(x, y, i, j, ME, false);
    DrawBulletsOn(x, y, i, j, [](int32_t si, int32_t sj) { return si <= 0 && sj == 0; });
    DrawUnitsRL(x, y, i, j);
  }
  if (ME.LWall != 0 && (MEl.Visible || ME.Visible) && IsOpening(ME.LWObj)) {
    DrawTileLWNear(x, y, ME.LWObj, i, j, ME.LWall);
  }
  if (ME.RWall != 0 && (MEr.Visible || ME.Visible) && IsOpening(ME.RWObj)) {
    DrawTileRWNear(x + 30, y, ME.RWObj, i, j, ME.RWall);
  }
  if (ME.Visible) {
    DrawBulletsOn(x, y, i, j, [](int32_t si, int32_t sj) { return sj > 0 || (si > 0 && sj <= 0); });
  }
  if (c) {
    DrawTileBlockCursor2(x, y, BlockCursorType);
    Note(TDrawKind::Cursor2, i, j, x, y);
  }
  DrawStatusBoxes(i, j);
}

// A unit is drawn in the pass of the front-most tile it overlaps: while its
// j shift is not 0 in the LR pass, else in the RL pass. Seen from that tile's
// reference point (x, y), the unit's own tile lies at (x, y) for the tile
// itself, (x, y - 40) for (i-1, j-1), (x + 30, y - 20) for (i, j-1) and
// (x - 30, y - 20) for (i-1, j).
void TMapWindow::DrawUnitsLR(int32_t x, int32_t y, int32_t i, int32_t j) {
  DrawUnitOn(i, j, x, y, i, j, [](int32_t si, int32_t sj) { return si >= 0 && sj > 0; });
  DrawUnitOn(i - 1, j - 1, x, y - 40, i, j, [](int32_t si, int32_t sj) { return si < 0 && sj < 0; });
  DrawUnitOn(i, j - 1, x + 30, y - 20, i, j, [](int32_t si, int32_t sj) { return si >= 0 && sj < 0; });
  DrawUnitOn(i - 1, j, x - 30, y - 20, i, j, [](int32_t si, int32_t sj) { return si < 0 && sj > 0; });
}

void TMapWindow::DrawUnitsRL(int32_t x, int32_t y, int32_t i, int32_t j) {
  DrawUnitOn(i, j, x, y, i, j, [](int32_t si, int32_t sj) { return sj == 0 && si >= 0; });
  DrawUnitOn(i - 1, j, x - 30, y - 20, i, j, [](int32_t si, int32_t sj) { return si < 0 && sj == 0; });
}

template <typename Test>
void TMapWindow::DrawUnitOn(int32_t ui, int32_t uj, int32_t ox, int32_t oy, int32_t i, int32_t j, Test test) {
  const int32_t m = MaskAt(*Map, ui, uj);
  if (m == 0) return;
  THM* hm = Map->GetHM(m - 1);
  if (!hm) _assert("NULL pointer !", "draw", __LINE__);
  if (!test(hm->ShftI, hm->ShftJ)) return;
  const int32_t ux = ox + view::UnitOffsetX(hm->ShftI, hm->ShftJ);
  const int32_t uy = oy + view::UnitOffsetY(hm->ShftI, hm->ShftJ);
  DrawHM(ux, uy, hm);
  Note(TDrawKind::Unit, i, j, ux, uy, m - 1);
}

template <typename Test>
void TMapWindow::DrawBulletsOn(int32_t x, int32_t y, int32_t i, int32_t j, Test test) {
  const int32_t n = std::min(Map->Bullets, MaxBullets);
  for (int32_t k = 0; k < n; ++k) {
    TBullet* b = Map->Bullet[k];
    if (!b) _assert("NULL pointer !", "draw", __LINE__);
    if (b->PosI != i || b->PosJ != j || !test(b->ShftI, b->ShftJ)) continue;
    const int32_t bx = x + view::BulletOffsetX(b->ShftI, b->ShftJ);
    const int32_t by = y + view::BulletOffsetY(b->ShftI, b->ShftJ);
    DrawBullet(bx, by, b);
    Note(TDrawKind::Bullet, i, j, bx, by, k);
  }
}

void TMapWindow::DrawObjectOfClass(int32_t x, int32_t y, int32_t i, int32_t j, const TMapEntry& ME,
                                   bool firstLayer) {
  const int32_t o = ME.Object;
  if (o < 1 || o > Map->SC.TotalObjects) return;
  TMapObject& obj = Map->SC.Objects[o - 1];
  const bool wanted = firstLayer ? obj.Pos == 1 : (obj.Pos == 0 || obj.Pos == 2);
  const int32_t sprN = obj.SpriteN & 0xFF;
  if (!wanted || sprN == 0) return;
  DrawObject(x, y, sprN, obj.GetFrameN(Time));
  Note(TDrawKind::Object, i, j, x, y, sprN);
}

void TMapWindow::DrawStatusBoxes(int32_t i, int32_t j) {
  for (int32_t k = 0; k < HMDrawed; ++k) {
    DrawHMStatus(HMD[k].x, HMD[k].y, HMD[k].HM);
    Note(TDrawKind::Status, i, j, HMD[k].x, HMD[k].y, HMD[k].HM->Tag - 1);
  }
  HMDrawed = 0;
}

// Pieces.

void TMapWindow::DrawTileFloor(int32_t x, int32_t y, int32_t f, int32_t i, int32_t j) {
  const TSprite* s = Map->SC.GetSprite(Map->SC.Floor_start + f, 0);
  if (!s->surf) {  // nothing to draw: the diamond is blanked, as pass 1 must paint it
    Video->ClearTileFloor(lpCache, x, y, &Clip);
    return;
  }
  const size_t k = static_cast<size_t>(i) * Map->SizeJ + j;
  Video->PutSpriteFloorShaded(lpCache, x, y, Map->LNW[k], Map->LSW[k], Map->LNE[k], Map->LSE[k], s->surf,
                              &Clip);
}

void TMapWindow::DrawTileLWall(int32_t x, int32_t y, int32_t WObj, int32_t i, int32_t j, int32_t Wall) {
  const int32_t start = WObj == WallDoorClosed ? Map->SC.LDoorCl_start : Map->SC.LWall_start;
  DrawLeftWallPicture(x, y, start + Wall - 1, 0, i, j);
  Note(TDrawKind::LWall, i, j, x, y, WObj);
}

void TMapWindow::DrawTileRWall(int32_t x, int32_t y, int32_t WObj, int32_t i, int32_t j, int32_t Wall) {
  const int32_t start = WObj == WallDoorClosed ? Map->SC.RDoorCl_start : Map->SC.RWall_start;
  DrawRightWallPicture(x, y, start + Wall - 1, 0, i, j);
  Note(TDrawKind::RWall, i, j, x - 30, y, WObj);
}

namespace {

// First picture of the range of an open door or a window; -1 for other kinds.
int32_t OpeningStart(const TSpriteCollection& SC, int32_t WObj, bool left) {
  if (WObj == WallDoorOpen) return left ? SC.LDoorOp_start : SC.RDoorOp_start;
  if (WObj == WallWindow) return left ? SC.LWindow_start : SC.RWindow_start;
  return -1;
}

}  // namespace

void TMapWindow::DrawTileLWFar(int32_t x, int32_t y, int32_t WObj, int32_t i, int32_t j, int32_t Wall) {
  const int32_t start = OpeningStart(Map->SC, WObj, true);
  if (start < 0) return;
  DrawLeftWallPicture(x, y, start + Wall - 1, 0, i, j);
  Note(TDrawKind::LWFar, i, j, x, y, WObj);
}

void TMapWindow::DrawTileRWFar(int32_t x, int32_t y, int32_t WObj, int32_t i, int32_t j, int32_t Wall) {
  const int32_t start = OpeningStart(Map->SC, WObj, false);
  if (start < 0) return;
  DrawRightWallPicture(x, y, start + Wall - 1, 0, i, j);
  Note(TDrawKind::RWFar, i, j, x - 30, y, WObj);
}

void TMapWindow::DrawTileLWNear(int32_t x, int32_t y, int32_t WObj, int32_t i, int32_t j, int32_t Wall) {
  const int32_t start = OpeningStart(Map->SC, WObj, true);
  if (start < 0) return;
  DrawLeftWallPicture(x, y, start + Wall - 1, 1, i, j);
  Note(TDrawKind::LWNear, i, j, x, y, WObj);
}

void TMapWindow::DrawTileRWNear(int32_t x, int32_t y, int32_t WObj, int32_t i, int32_t j, int32_t Wall) {
  const int32_t start = OpeningStart(Map->SC, WObj, false);
  if (start < 0) return;
  DrawRightWallPicture(x, y, start + Wall - 1, 1, i, j);
  Note(TDrawKind::RWNear, i, j, x - 30, y, WObj);
}

// The left wall stands on the edge shared with tile (i-1, j): its SW end
// takes the brighter of LSW(i, j) and LSE(i-1, j), its NW end of LNW(i, j)
// and LNE(i-1, j). x is the tile's reference point.
void TMapWindow::DrawLeftWallPicture(int32_t x, int32_t y, int32_t picture, int32_t frame, int32_t i,
                                     int32_t j) {
  const TSprite* s = Map->SC.GetSprite(picture, frame);
  const size_t k = static_cast<size_t>(i) * Map->SizeJ + j;
  int32_t brL = Map->LSW[k], brR = Map->LNW[k];
  if (i > 0) {
    const size_t n = k - Map->SizeJ;
    brL = std::max(brL, Map->LSE[n]);
    brR = std::max(brR, Map->LNE[n]);
  }
  drawwall(x, y + 20 - s->ky, s->kx, s->ky, brL, brR, s->surf);
}

// The right wall stands on the edge shared with tile (i, j-1): its NW end
// takes the brighter of LNW(i, j) and LSW(i, j-1), its NE end of LNE(i, j)
// and LSE(i, j-1). x is already the tile's reference point + 30.
void TMapWindow::DrawRightWallPicture(int32_t x, int32_t y, int32_t picture, int32_t frame, int32_t i,
                                      int32_t j) {
  const TSprite* s = Map->SC.GetSprite(picture, frame);
  const size_t k = static_cast<size_t>(i) * Map->SizeJ + j;
  int32_t brL = Map->LNW[k], brR = Map->LNE[k];
  if (j > 0) {
    brL = std::max(brL, Map->LSW[k - 1]);
    brR = std::max(brR, Map->LSE[k - 1]);
  }
  drawwall(x, y + 20 - s->ky, s->kx, s->ky, brL, brR, s->surf);
}

void TMapWindow::drawwall(int32_t x, int32_t y, int32_t kx, int32_t ky, int32_t BrL, int32_t BrR,
                          const MYSURFACE* surf) {
  if (!surf) return;
  if (TransparentWalls)
    Video->PutSpriteTransp(lpCache, x, y, kx, ky, surf, &Clip);
  else
    Video->PutSpriteLRShaded(lpCache, x, y, kx, ky, BrL, BrR, surf, &Clip);
}

void TMapWindow::DrawShadowed(int32_t x, int32_t y, const TSprite* s) {
  if (!s || !s->surf) return;
  Video->PutSpriteShadow(lpCache, x, y + 40 - s->ky, s->kx, s->ky, s->surf, &Clip);
}

void TMapWindow::DrawObject(int32_t x, int32_t y, int32_t sprN, int32_t frameN) {
  DrawShadowed(x, y, Map->SC.GetSprite(sprN, frameN));
}

void TMapWindow::DrawHM(int32_t x, int32_t y, THM* hm) {
  if (!hm) _assert("NULL pointer !", "draw", __LINE__);
  DrawShadowed(x, y, hm->GetCurrentSprite());
  // The map has 10 unit slots and every unit is drawn at most once per full
  // draw, so the list cannot overflow while the mask agrees with the slots.
  if (HMDrawed < MaxHMD) HMD[HMDrawed++] = {x, y, hm};
}

void TMapWindow::DrawBullet(int32_t x, int32_t y, TBullet* b) {
  if (!b) _assert("NULL pointer !", "draw", __LINE__);
  DrawShadowed(x, y, b->GetCurrentSprite(Time));
}

void TMapWindow::DrawHMStatus(int32_t x, int32_t y, THM* hm) {
  if (!hm) _assert("NULL HM pointer !", "draw", __LINE__);
  // A unit of a player not on turn shows the small enemy box.
  const bool enemy = Battle && hm->Player != Battle->ActivePlayer;
  hm->DrawMinStatus(lpCache->data, lpCache->kx, lpCache->ky, x, y - 55, &Clip, enemy, ViewClock(Time));
}

void TMapWindow::DrawTileBlockCursor(int32_t x, int32_t y, int32_t t) {
  const TSprite* s = Map->SC.GetSprite(Map->SC.BlockCursor_start + t, 0);
  if (s->surf) Video->PutSpriteAlpha(lpCache, x, y + 40 - s->ky, s->surf, &Clip);
}

void TMapWindow::DrawTileBlockCursor2(int32_t x, int32_t y, int32_t t) {
  const TSprite* s = Map->SC.GetSprite(Map->SC.BlockCursor2_start + t, 0);
  if (s->surf) Video->PutSpriteAlpha(lpCache, x, y + 40 - s->ky, s->surf, &Clip);
  if (PathLen != 0 && !Feedback) DrawInteger(PathLen, x, y - 50);
}
