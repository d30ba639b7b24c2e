#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "tests/view/view_fixture.h"
#include "view/projection.h"

namespace {

using view::TDrawEvent;
using view::TDrawKind;
using viewtest::ViewFixture;

class RendererTest : public ViewFixture {
 protected:
  // Draws one frame with a trace attached and returns its events.
  std::vector<TDrawEvent> DrawTraced() {
    auto trace = std::make_unique<view::TDrawTrace>();
    mw->SetDrawTrace(trace.get());
    mw->Draw();
    mw->SetDrawTrace(nullptr);
    EXPECT_EQ(trace->Dropped, 0);
    return {trace->Events, trace->Events + trace->Count};
  }
  // Index of the first event of `kind` drawn in the pass of tile (i, j), or -1.
  static int32_t IndexOf(const std::vector<TDrawEvent>& ev, TDrawKind kind, int32_t i, int32_t j) {
    for (size_t k = 0; k < ev.size(); ++k) {
      if (ev[k].Kind == kind && ev[k].I == i && ev[k].J == j) return static_cast<int32_t>(k);
    }
    return -1;
  }
  static int32_t CountOf(const std::vector<TDrawEvent>& ev, TDrawKind kind) {
    return static_cast<int32_t>(
        std::count_if(ev.begin(), ev.end(), [&](const TDrawEvent& e) { return e.Kind == kind; }));
  }
  int32_t RefX(int32_t i, int32_t j) const { return 10 + view::TileWorldX(i, j, SizeJ) - mw->GetMapPosX(); }
  int32_t RefY(int32_t i, int32_t j) const { return 10 + view::TileWorldY(i, j) - mw->GetMapPosY(); }
  void FillBack(uint32_t colour) {
    std::fill(video->lpDDSBack->data, video->lpDDSBack->data + 640 * 480, colour);
  }
};

TEST_F(RendererTest, DrawIntegerWidthsBandsAndSourceColumns) {
  struct Case {
    int32_t value;
    int32_t first, last;  // screen columns drawn, for x = 100
    uint32_t band;        // first source row
    std::vector<int32_t> digits;
  };
  const Case cases[] = {
      {5, 124, 136, 0, {5}},
      {123, 117, 143, 0, {1, 2, 3}},
      {-7, 124, 136, 13, {7}},
      {-45, 120, 139, 13, {4, 5}},
  };
  for (const Case& c : cases) {
    FillBack(0);
    mw->DrawInteger(c.value, 100, 50);
    int32_t first = -1, last = -1;
    for (int32_t x = 0; x < 640; ++x) {
      if (BackPixel(x, 50) == 0) continue;
      if (first < 0) first = x;
      last = x;
    }
    EXPECT_EQ(first, c.first) << c.value;
    EXPECT_EQ(last, c.last) << c.value;
    // Pixel (c, r) of the test picture holds r * 1000 + c + 1.
    const uint32_t row0 = c.band * 1000 + 1;
    EXPECT_EQ(BackPixel(first, 50), row0 + 84) << "left cap, " << c.value;
    for (size_t k = 0; k < c.digits.size(); ++k) {
      EXPECT_EQ(BackPixel(first + 3 + 7 * static_cast<int32_t>(k), 50), row0 + 7 * c.digits[k]) << c.value;
    }
    EXPECT_EQ(BackPixel(last, 50), row0 + 96) << "right cap, " << c.value;
    EXPECT_EQ(BackPixel(first, 63), row0 + 13000 + 84) << "14 rows, " << c.value;
    EXPECT_EQ(BackPixel(first, 64), 0u) << c.value;
  }
}

TEST_F(RendererTest, DrawIntegerIsClippedToTheWindow) {
  FillBack(0x11111111);
  mw->Draw();                    // the clip rectangle becomes the window (10, 10)-(490, 330)
  mw->DrawInteger(123, -20, 5);  // columns -3..23, rows 5..18
  EXPECT_EQ(BackPixel(9, 12), 0x11111111u);
  EXPECT_EQ(BackPixel(10, 9), 0x11111111u);
  EXPECT_EQ(BackPixel(10, 10), 5u * 1000 + 17 + 1);   // source row 5; offset 13 is column 3 of the digit 2
  EXPECT_EQ(BackPixel(23, 18), 13u * 1000 + 1 + 96);  // right cap, last row
}

TEST_F(RendererTest, FullDrawVisits22RowsOf9Tiles) {
  for (int32_t pos : {0, 37, 111}) {
    mw->Scroll(-100000, -100000);
    mw->Scroll(pos, pos / 2);
    const std::vector<TDrawEvent> ev = DrawTraced();
    EXPECT_EQ(CountOf(ev, TDrawKind::Floor) + CountOf(ev, TDrawKind::ClearFloor), 22 * 9) << pos;
    // The first row starts at or above the window's top edge.
    EXPECT_LE(ev.front().Y, 10) << pos;
  }
}

TEST_F(RendererTest, DrawNeedsAMapAndVisibility) {
  FillBack(0x11111111);
  mw->Visible = 0;
  EXPECT_TRUE(DrawTraced().empty());
  mw->Visible = 1;
  mw->SetMap(nullptr);
  EXPECT_TRUE(DrawTraced().empty());
  EXPECT_EQ(BackPixel(200, 200), 0x11111111u);
}

// A unit walking north through an open door in its tile's north wall is drawn
// in the LR pass of the tile it leaves, between the door's two halves, before
// and after it registers on the new tile, and never with the tile it enters.
TEST_F(RendererTest, UnitWalkingNorthStaysInFrontOfTheTileItLeft) {
  SetRightWall(5, 5, WallDoorOpen);
  TMapEntry e = Entry(5, 5);
  e.Object = 1;  // first-layer object
  SetEntry(5, 5, e);
  THM* hm = AddUnit(0, 5, 5, 0, 1);
  hm->SmallStep = 30;
  struct Phase {
    int32_t posJ, shftJ;
    int32_t dx, dy;  // drawing position from tile (5, 5)'s reference point
  };
  const Phase phases[] = {{5, 30, 7, -5}, {5, 60, 15, -10}, {4, -59, 30 - 14, -20 + 9}, {4, -30, 23, -15}};
  for (const Phase& p : phases) {
    hm->SetPos(5, p.posJ);
    hm->ShftJ = p.shftJ;
    const std::vector<TDrawEvent> ev = DrawTraced();
    ASSERT_EQ(CountOf(ev, TDrawKind::Unit), 1) << p.shftJ;
    const int32_t unit = IndexOf(ev, TDrawKind::Unit, 5, 5);
    ASSERT_GE(unit, 0) << p.shftJ;
    EXPECT_EQ(ev[unit].X, RefX(5, 5) + p.dx) << p.shftJ;
    EXPECT_EQ(ev[unit].Y, RefY(5, 5) + p.dy) << p.shftJ;
    EXPECT_LT(IndexOf(ev, TDrawKind::Object, 5, 5), unit);
    EXPECT_LT(IndexOf(ev, TDrawKind::RWFar, 5, 5), unit);
    EXPECT_GT(IndexOf(ev, TDrawKind::RWNear, 5, 5), unit);
    EXPECT_EQ(IndexOf(ev, TDrawKind::FloorRepaint, 5, 5), -1) << "an open door repaints no floor";
    // Everything of the tile being entered is drawn before the unit.
    for (int32_t k = unit + 1; k < static_cast<int32_t>(ev.size()); ++k) {
      if (ev[k].Kind == TDrawKind::Status) continue;
      EXPECT_FALSE(ev[k].I == 5 && ev[k].J == 4) << "tile (5, 4) drawn over the unit, " << p.shftJ;
    }
    const auto box =
        std::find_if(ev.begin(), ev.end(), [](const TDrawEvent& s) { return s.Kind == TDrawKind::Status; });
    EXPECT_GT(box - ev.begin(), unit);
  }
}

// A standing unit is drawn in the RL pass of its own tile after the right
// wall and the far cursor layer, before the near door halves, the near cursor
// layer and its status box.
TEST_F(RendererTest, StandingUnitOrderWithinItsTile) {
  SetRightWall(6, 6, WallPlain);
  SetLeftWall(6, 6, WallWindow);
  TMapEntry e = Entry(6, 6);
  e.Object = 2;  // second-layer object, drawn just before the units
  SetEntry(6, 6, e);
  AddUnit(0, 6, 6, 0);
  PointAt(6, 6);
  const std::vector<TDrawEvent> ev = DrawTraced();
  const int32_t unit = IndexOf(ev, TDrawKind::Unit, 6, 6);
  ASSERT_GE(unit, 0);
  EXPECT_EQ(ev[unit].X, RefX(6, 6));
  EXPECT_EQ(ev[unit].Y, RefY(6, 6));
  const TDrawKind order[] = {TDrawKind::LWFar, TDrawKind::RWall,  TDrawKind::Cursor,  TDrawKind::Object,
                             TDrawKind::Unit,  TDrawKind::LWNear, TDrawKind::Cursor2, TDrawKind::Status};
  int32_t last = -1;
  for (TDrawKind k : order) {
    const int32_t at = IndexOf(ev, k, 6, 6);
    EXPECT_GT(at, last) << static_cast<int>(k);
    last = at;
  }
}

// A unit behind a closed door or wall of the tile in front is covered by that
// tile's floor drawn again; behind an open door it is not.
TEST_F(RendererTest, FloorRepaintOverAUnitBehindAWall) {
  struct Case {
    bool leftWall;
    uint32_t kind;
    bool repaint;
  };
  const Case cases[] = {{true, WallPlain, true},  {true, WallDoorClosed, true}, {true, WallDoorOpen, false},
                        {true, WallWindow, true}, {false, WallPlain, true},     {false, WallDoorOpen, false}};
  for (const Case& c : cases) {
    SetEntry(6, 6, Entry(7, 7));  // plain floor again
    if (c.leftWall)
      SetLeftWall(6, 6, c.kind);
    else
      SetRightWall(6, 6, c.kind);
    // The unit stands on the neighbour across the wall.
    THM* hm = AddUnit(0, c.leftWall ? 5 : 6, c.leftWall ? 6 : 5, 0);
    const std::vector<TDrawEvent> ev = DrawTraced();
    const int32_t repaint = IndexOf(ev, TDrawKind::FloorRepaint, 6, 6);
    EXPECT_EQ(repaint >= 0, c.repaint) << c.leftWall << " " << c.kind;
    if (repaint >= 0) {
      EXPECT_GT(repaint, IndexOf(ev, TDrawKind::Unit, hm->PosI, hm->PosJ));
    }
    map->KillHM(0);
    human1->InArmy = 0;
  }
}

TEST_F(RendererTest, TileOutsideTheLevelShowsABlankDiamondAndItsBorderWalls) {
  TMapEntry e = Entry(3, 3);
  e.Visible = 0;
  SetEntry(3, 3, e);
  SetLeftWall(3, 3, WallPlain);   // the neighbour (2, 3) is visible: drawn
  SetRightWall(3, 3, WallPlain);  // the neighbour (3, 2) is visible: drawn
  TMapEntry v = Entry(8, 3);
  v.Visible = 0;
  SetEntry(8, 3, v);
  SetEntry(7, 3, v);
  SetLeftWall(8, 3, WallPlain);  // both sides void: not drawn
  const std::vector<TDrawEvent> ev = DrawTraced();
  EXPECT_GE(IndexOf(ev, TDrawKind::ClearFloor, 3, 3), 0);
  EXPECT_EQ(IndexOf(ev, TDrawKind::Floor, 3, 3), -1);
  EXPECT_GE(IndexOf(ev, TDrawKind::LWall, 3, 3), 0);
  EXPECT_GE(IndexOf(ev, TDrawKind::RWall, 3, 3), 0);
  EXPECT_EQ(IndexOf(ev, TDrawKind::LWall, 8, 3), -1);
}

// Projectiles are drawn once, in the pass their shifts select: LR for
// ShftI <= 0 and ShftJ < 0, early RL (before the near door halves) for
// ShftI <= 0 and ShftJ = 0, late RL for the rest.
TEST_F(RendererTest, ProjectilePassAndPositionBySign) {
  enum Pass { LR, EarlyRL, LateRL };
  struct Case {
    int32_t si, sj;
    Pass pass;
  };
  const Case cases[] = {{-10, -10, LR},  {0, -5, LR},     {-10, 0, EarlyRL}, {0, 0, EarlyRL},
                        {10, 0, LateRL}, {5, -5, LateRL}, {-5, 5, LateRL},   {59, 59, LateRL}};
  SetLeftWall(4, 4, WallWindow);
  TMapEntry marker = Entry(5, 3);  // a first-layer object right of (4, 4) in its row: the end of the LR steps
  marker.Object = 1;
  SetEntry(5, 3, marker);
  auto* b = new TBullet(map.get(), nullptr, "Test", 4, 4, 0);
  map->Bullet[0] = b;
  map->Bullets = 1;
  for (const Case& c : cases) {
    b->ShftI = c.si;
    b->ShftJ = c.sj;
    const std::vector<TDrawEvent> ev = DrawTraced();
    ASSERT_EQ(CountOf(ev, TDrawKind::Bullet), 1) << c.si << "," << c.sj;
    const int32_t at = IndexOf(ev, TDrawKind::Bullet, 4, 4);
    ASSERT_GE(at, 0);
    EXPECT_EQ(ev[at].X, RefX(4, 4) + c.si / 4 - c.sj / 4);
    EXPECT_EQ(ev[at].Y, RefY(4, 4) + c.si / 6 + c.sj / 6);
    const int32_t nearHalf = IndexOf(ev, TDrawKind::LWNear, 4, 4);
    const int32_t endOfLR = IndexOf(ev, TDrawKind::Object, 5, 3);
    switch (c.pass) {
      case LR:
        EXPECT_GT(at, IndexOf(ev, TDrawKind::LWFar, 4, 4)) << c.si << "," << c.sj;
        EXPECT_LT(at, endOfLR) << c.si << "," << c.sj;
        break;
      case EarlyRL:
        EXPECT_GT(at, endOfLR) << c.si << "," << c.sj;
        EXPECT_LT(at, nearHalf) << c.si << "," << c.sj;
        break;
      case LateRL:
        EXPECT_GT(at, nearHalf) << c.si << "," << c.sj;
        break;
    }
  }
}

TEST_F(RendererTest, EveryDrawnUnitGetsItsStatusBoxInTheSameRow) {
  AddUnit(0, 2, 2, 0);
  AddUnit(1, 6, 3, 0);
  AddUnit(3, 7, 7, 1);
  const std::vector<TDrawEvent> ev = DrawTraced();
  EXPECT_EQ(CountOf(ev, TDrawKind::Unit), 3);
  EXPECT_EQ(CountOf(ev, TDrawKind::Status), 3);
  for (const TDrawEvent& u : ev) {
    if (u.Kind != TDrawKind::Unit) continue;
    const auto box = std::find_if(ev.begin(), ev.end(), [&](const TDrawEvent& s) {
      return s.Kind == TDrawKind::Status && s.Id == u.Id && s.X == u.X && s.Y == u.Y;
    });
    ASSERT_NE(box, ev.end());
    EXPECT_EQ(box->I + box->J, u.I + u.J) << "status box of unit " << u.Id;
  }
  // The box lies 55 rows above the drawing position, 5 columns to the right:
  // a selected unit's frame glows, an unselected own unit's frame is black.
  sw->SetHM(map->HM[0]);
  mw->Draw();
  const int32_t x = RefX(6, 3) + 5, y = RefY(6, 3) - 55;
  EXPECT_EQ(BackPixel(x + 10, y), 0u);
  EXPECT_EQ(BackPixel(x + 10, y + 1), 0x00FFFFFFu);  // action points: 30 of 32 fill 45 columns
  EXPECT_EQ(BackPixel(x + 46, y + 1), 0x007F7F7Fu);
}

TEST_F(RendererTest, UnitsOfThePlayerNotOnTurnGetTheRedEnemyBox) {
  AddUnit(0, 2, 2, 0);
  AddUnit(3, 6, 3, 1);
  struct {
    int32_t activePlayer;
    uint32_t frameOfUnit0, frameOfUnit3;  // top row of each box
  } cases[] = {{0, 0x000000u, 0xFF0000u}, {1, 0xFF0000u, 0x000000u}};
  for (const auto& c : cases) {
    battle->ActivePlayer = c.activePlayer;
    mw->Draw();
    EXPECT_EQ(BackPixel(RefX(2, 2) + 15, RefY(2, 2) - 55), c.frameOfUnit0) << c.activePlayer;
    EXPECT_EQ(BackPixel(RefX(6, 3) + 15, RefY(6, 3) - 55), c.frameOfUnit3) << c.activePlayer;
  }
}

TEST_F(RendererTest, SeeThroughWallsFollowTheStatusWindow) {
  mw->Draw();
  const int32_t x = RefX(5, 5) + 15, y = RefY(5, 5) - 30;  // inside a left wall of tile (5, 5)
  const uint32_t behind = BackPixel(x, y);
  SetLeftWall(5, 5, WallPlain);
  mw->Draw();
  EXPECT_EQ(mw->GetTransparentWalls(), 0);
  const uint32_t solid = BackPixel(x, y);
  EXPECT_EQ(solid, 0x00400000u);  // 0x80 red at light 128
  sw->MouseLBDown(0, 0);
  mw->Draw();
  EXPECT_EQ(mw->GetTransparentWalls(), 1);
  EXPECT_EQ(BackPixel(x, y), ((behind >> 1) & 0x7F7F7Fu) + ((0x00800000u >> 1) & 0x7F7F7Fu));
}

// The floors of pass 1 (or blank diamonds) cover every pixel of the window
// wherever it is scrolled, so nothing of an earlier frame shows through.
TEST_F(RendererTest, PassOnePaintsEveryPixelOfTheWindow) {
  for (int32_t pos : {0, 1, 17, 29, 30, 45, 59, 100, 333}) {
    mw->Scroll(-100000, -100000);
    mw->Scroll(pos, (pos * 7) % 41);
    FillBack(0x00ABCDEF);
    mw->Draw();
    int32_t stale = 0;
    for (int32_t y = 10; y < 330; ++y) {
      for (int32_t x = 10; x < 490; ++x) stale += BackPixel(x, y) == 0x00ABCDEFu;
    }
    EXPECT_EQ(stale, 0) << "scrolled to " << pos;
    EXPECT_EQ(BackPixel(9, 100), 0x00ABCDEFu);  // outside the window: untouched
    EXPECT_EQ(BackPixel(490, 100), 0x00ABCDEFu);
  }
}

// Floors take their four corner lights; a wall takes at each end the brighter
// of the two tiles that meet there (its own tile alone on the map's border).
class RendererLightTest : public RendererTest {
 protected:
  void SetCorners(int32_t i, int32_t j, int32_t nw, int32_t ne, int32_t sw, int32_t se) {
    const size_t k = static_cast<size_t>(i) * SizeJ + j;
    map->SrcLNW[k] = nw;
    map->SrcLNE[k] = ne;
    map->SrcLSW[k] = sw;
    map->SrcLSE[k] = se;
    map->ResetLight();  // the static light is the loader's; changing it asks for a fresh start
  }
  // A channel of value c under the wall ramp from light l to r, at column `col`.
  static uint32_t Ramp(uint32_t c, int32_t l, int32_t r, int32_t col) {
    const int32_t h = 256 * (r - l) / 29;
    const int32_t m = 128 * l + col * (h >> 1);
    return c * static_cast<uint32_t>(m) / 32768;
  }
  uint32_t Red(int32_t x, int32_t y) const { return (BackPixel(x, y) >> 16) & 0xFF; }
  uint32_t Green(int32_t x, int32_t y) const { return (BackPixel(x, y) >> 8) & 0xFF; }
};

TEST_F(RendererLightTest, FloorCornersAndWallEndsTakeTheirLights) {
  SetCorners(7, 3, 200, 120, 40, 252);  // a floor alone
  mw->Draw();
  const int32_t fx = RefX(7, 3), fy = RefY(7, 3);
  EXPECT_EQ(BackPixel(fx + 28, fy) & 0xFF, 0x40u * 200 / 256);                             // top: NW
  EXPECT_NEAR(static_cast<int>(BackPixel(fx, fy + 19) & 0xFF), 0x40 * 40 / 256, 1);        // left: SW
  EXPECT_NEAR(static_cast<int>(BackPixel(fx + 57, fy + 19) & 0xFF), 0x40 * 120 / 256, 1);  // right: NE
  EXPECT_NEAR(static_cast<int>(BackPixel(fx + 28, fy + 39) & 0xFF), 0x40 * 252 / 256, 1);  // bottom: SE

  // Left wall of (5, 5): SW end max(LSW(5,5), LSE(4,5)), NW end max(LNW(5,5), LNE(4,5)).
  SetCorners(5, 5, 220, 50, 100, 128);
  SetCorners(4, 5, 128, 40, 128, 180);
  SetCorners(5, 4, 128, 128, 30, 150);
  SetLeftWall(5, 5, WallPlain);
  SetRightWall(5, 5, WallPlain);
  // On the map's border the tile's own lights alone.
  SetCorners(0, 5, 90, 128, 70, 128);
  SetLeftWall(0, 5, WallPlain);
  mw->Draw();
  const int32_t x = RefX(5, 5), y = RefY(5, 5) - 40;  // a row inside both wall pictures
  EXPECT_EQ(Red(x, y), Ramp(0x80, 180, 220, 0));
  EXPECT_EQ(Red(x + 28, y), Ramp(0x80, 180, 220, 28));
  // Right wall: NW end max(LNW(5,5), LSW(5,4)), NE end max(LNE(5,5), LSE(5,4)).
  EXPECT_EQ(Green(x + 30, y), Ramp(0x80, 220, 150, 0));
  EXPECT_EQ(Green(x + 58, y), Ramp(0x80, 220, 150, 28));
  const int32_t bx = RefX(0, 5), by = RefY(0, 5) - 40;
  EXPECT_EQ(Red(bx, by), Ramp(0x80, 70, 90, 0));
  EXPECT_EQ(Red(bx + 28, by), Ramp(0x80, 70, 90, 28));
}

TEST_F(RendererTest, ObjectsDrawnOnlyWithinTheTableAndTheirLayers) {
  PointAt(6, 3);  // the cursor's far layer marks the start of the tile's RL steps
  struct Case {
    uint32_t object;  // the tile record's Object
    uint16_t spriteN;
    uint8_t pos;
    bool drawn;
  };
  const Case cases[] = {{1, viewtest::PicObject, 1, true},
                        {2, viewtest::PicObject, 2, true},
                        {2, viewtest::PicObject, 0, true},
                        {2, viewtest::PicObject, 3, false},
                        {1, 0, 1, false},
                        {3, viewtest::PicObject, 1, false},
                        {1, viewtest::PicObject + 256, 1, true}};  // only the low 8 bits count
  for (const Case& c : cases) {
    TMapObject& obj = map->SC.Objects[c.object <= 2 ? c.object - 1 : 0];
    obj.SpriteN = c.spriteN;
    obj.Pos = c.pos;
    TMapEntry e = Entry(6, 3);
    e.Object = c.object;
    SetEntry(6, 3, e);
    const std::vector<TDrawEvent> ev = DrawTraced();
    const int32_t at = IndexOf(ev, TDrawKind::Object, 6, 3);
    EXPECT_EQ(at >= 0, c.drawn) << c.object << " " << c.spriteN << " " << int(c.pos);
    if (at >= 0) {
      EXPECT_EQ(ev[at].Id, viewtest::PicObject);
      // Layer 1 in the LR pass, before the tile's RL steps (its cursor layer).
      EXPECT_EQ(at < IndexOf(ev, TDrawKind::Cursor, 6, 3), c.pos == 1) << int(c.pos);
    }
  }
}

}  // namespace
