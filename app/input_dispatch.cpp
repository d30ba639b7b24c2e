#include "app/input_dispatch.h"

#include "app/globals.h"
#include "battle/battle.h"
#include "gui/guiobject.h"
#include "gui/widgets.h"
#include "input/mouse.h"
#include "resource/resource.h"

namespace {

// The outer frame covered by the panels; the pointer on it scrolls.
constexpr int32_t FrameLeft = 10, FrameTop = 10, FrameRight = 630, FrameBottom = 470;
// Within the frame these decide the direction: corners scroll diagonally
// over 100 pixels along each side.
constexpr int32_t SideLeft = 100, SideRight = 540, SideTop = 100, SideBottom = 380;

struct EdgeCursor {
  const char* name;
  int32_t hsx, hsy;  // hot spot in the 32 x 32 picture
};

// Cases 1..8 of EdgeCase; case 0 is the ordinary cursor with its mask.
constexpr EdgeCursor kEdgeCursors[9] = {
    {"Cursor", 1, 0},          {"Cursor Up", 10, 0},       {"Cursor Left", 0, 10},
    {"Cursor Right", 31, 10},  {"Cursor Down", 10, 31},    {"Cursor UpLeft", 1, 0},
    {"Cursor UpRight", 31, 0}, {"Cursor DownLeft", 0, 31}, {"Cursor DownRight", 31, 31},
};

const char* const CursorMask = "Cursor Mask";  // the ordinary cursor's mask; edge cursors fade instead

void SetEdgeCursor(int32_t edge) {
  const EdgeCursor& c = kEdgeCursors[edge];
  if (edge == 0)
    Mouse->SetAlphaCursor(RM, c.name, CursorMask, c.hsx, c.hsy);
  else
    Mouse->SetCursor(RM, c.name, c.hsx, c.hsy);
}

}  // namespace

void PreloadEdgeCursors() {
  for (int32_t edge = 0; edge < 9; edge++)
    Mouse->PreloadCursor(RM, kEdgeCursors[edge].name, edge == 0 ? CursorMask : nullptr);
}

namespace {

void DispatchTo(TGUIObject* obj, int32_t x, int32_t y, int32_t lb, int32_t rb) {
  tagRECT rect;
  obj->GetClientRect(&rect);
  if (!PtInRect(rect, x, y)) {
    obj->MouseAway();
    return;
  }
  const int32_t lx = x - rect.left, ly = y - rect.top;
  obj->MouseOn(lx, ly, lb, rb);
  if (lb == mbPressed)
    obj->MouseLBDown(lx, ly);
  else if (lb == mbReleased)
    obj->MouseLBUp(lx, ly);
  if (rb == mbPressed)
    obj->MouseRBDown(lx, ly);
  else if (rb == mbReleased)
    obj->MouseRBUp(lx, ly);
}

// True when the player on turn is a human at the keys.
bool HumanOnTurn() {
  if (!Battle || Battle->ActivePlayer != Battle->ActiveHumanPlayer) return false;
  const int32_t p = Battle->ActivePlayer;
  return p >= 0 && p < Battle->Players && p < MaxPlayers && Battle->Player[p] && Battle->Player[p]->IsHuman();
}

}  // namespace

int32_t EdgeCase(int32_t x, int32_t y, int32_t* dx, int32_t* dy) {
  int32_t edge = 0;
  *dx = *dy = 0;
  if (!(x < FrameLeft || x >= FrameRight || y < FrameTop || y >= FrameBottom)) return 0;
  if (x < SideLeft) {
    edge = 2;
    *dx = -1;
  } else if (x >= SideRight) {
    edge = 3;
    *dx = 1;
  }
  if (y < SideTop) {
    edge = edge == 0 ? 1 : edge + 3;
    *dy = -1;
  } else if (y >= SideBottom) {
    edge = edge == 0 ? 4 : edge + 5;
    *dy = 1;
  }
  return edge;
}

void ProcessMouse() {
  if (!Mouse) return;
  const int32_t x = Mouse->State.X, y = Mouse->State.Y;
  int32_t dx, dy;
  const int32_t edge = EdgeCase(x, y, &dx, &dy);
  ScrollX += dx;
  ScrollY += dy;
  SetEdgeCursor(edge);

  const int32_t lb = Mouse->State.button[0], rb = Mouse->State.button[1];
  for (int32_t i = 0; i < TotalGUIObjects && i < MaxGUIObjects; i++)
    if (GUIObject[i]) DispatchTo(GUIObject[i], x, y, lb, rb);
}

void ProcessInput() {
  ProcessMouse();
  if (!DoneButton || !DoneButton->WasPressed()) return;
  // The battle refuses it once the game is over: no turn passes any more.
  if (HumanOnTurn()) IssueLocal({TCommandKind::EndTurn, Battle->ActivePlayer});
}
