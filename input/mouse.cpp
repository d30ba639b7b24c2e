#include "input/mouse.h"

#include "base/diag.h"
#include "resource/resource.h"

TMouse* Mouse = nullptr;

namespace {

constexpr int32_t CursorSize = 32;  // cursor pictures are 32 x 32

// The top-to-bottom fade of an edge cursor: row r gets alpha (31 - r) * 8, so
// row 0 is nearly opaque and row 31 invisible; key-coloured pixels stay
// transparent (alpha 0). Rows beyond the 32nd keep alpha 0 and are not drawn.
void FadeTopToBottom(MYSURFACE* surf) {
  if (!surf || surf->kx <= 0 || surf->ky <= 0) return;
  const uint32_t key = surf->data[0];
  const int32_t rows = surf->ky < CursorSize ? surf->ky : CursorSize;
  for (int32_t r = 0; r < rows; r++) {
    uint32_t* row = surf->data + static_cast<size_t>(r) * surf->kx;
    const uint32_t alpha = static_cast<uint32_t>((CursorSize - 1 - r) * 8) << 24;
    for (int32_t c = 0; c < surf->kx; c++)
      if (row[c] != key) row[c] |= alpha;
  }
}

}  // namespace

MBSTATE NextButtonState(MBSTATE previous, bool down) {
  const bool wasDown = previous == mbDown || previous == mbPressed;
  if (down) return wasDown ? mbDown : mbPressed;
  return wasDown ? mbReleased : mbFree;
}

TMouse::TMouse(platform::Window* hwnd_, TVideo* video)
    : Video(video), hwnd(hwnd_), hasDevice(platform::HasMouse()) {
  if (hasDevice) {
    platform::AcquireMouse();
  } else {
    PrintMsg("No mouse device: the pointer stays at the screen centre.\n");
  }
  State.X = State.OldX = Video->XRes / 2;
  State.Y = State.OldY = Video->YRes / 2;
  State._x = State._y = 0;
  State.button[0] = State.button[1] = mbFree;
  Bounds = tagRECT{0, 0, Video->XRes - 1, Video->YRes - 1};
}

TMouse::~TMouse() {
  for (CursorPictureEntry& c : Cursors) Video->DeleteSurface(&c.surf);
  if (hasDevice) platform::UnacquireMouse();
}

// Recovery: lost access (focus taken away) is met by giving the device back
// and taking it again, then reading again, once per frame so that a device
// that keeps reporting lost access cannot hold up the frame loop. A device
// that is not ours (window in the background) is asked for again each frame,
// so the mouse comes back with the focus. A frame without a good read has no
// movement and both buttons up, so a held button gets its release edge.
void TMouse::Get(MYMOUSESTRUCT* state) {
  if (!hasDevice) {
    state->_x = state->_y = 0;
    return;
  }
  platform::MouseSample sample;
  platform::MouseRead result = platform::ReadMouse(&sample);
  if (result == platform::MouseRead::InputLost) {
    platform::UnacquireMouse();
    platform::AcquireMouse();
    result = platform::ReadMouse(&sample);
  } else if (result == platform::MouseRead::NotAcquired && platform::AcquireMouse()) {
    result = platform::ReadMouse(&sample);
  }
  if (result != platform::MouseRead::Ok) sample = platform::MouseSample{};
  state->_x = sample.dx;
  state->_y = sample.dy;
  state->button[0] = NextButtonState(state->button[0], sample.left);
  state->button[1] = NextButtonState(state->button[1], sample.right);
}

void TMouse::OneFrame() {
  Get(&State);
  State.OldX = State.X;
  State.OldY = State.Y;
  State.X += State._x;
  State.Y += State._y;
  if (State.X < Bounds.left) State.X = Bounds.left;
  if (State.Y < Bounds.top) State.Y = Bounds.top;
  if (State.X > Bounds.right) State.X = Bounds.right;
  if (State.Y > Bounds.bottom) State.Y = Bounds.bottom;
}

void TMouse::DrawCursor() {
  if (_Show == 0 || !CursorSurf) return;
  Video->PutSpriteAlpha(nullptr, State.X - CursorSurfHSX, State.Y - CursorSurfHSY, CursorSurf, nullptr);
}

const std::string& TMouse::CursorName() const {
  static const std::string none;
  return Current ? Current->name : none;
}

const TMouse::CursorPictureEntry* TMouse::FindCursor(TResourceManager* rm, const char* name,
                                                     const char* alpha) const {
  for (const CursorPictureEntry& c : Cursors)
    if (c.rm == rm->Serial() && c.name == name && c.alpha == alpha) return &c;
  return nullptr;
}

// The cursor from the store, decoded on its first use.
const TMouse::CursorPictureEntry* TMouse::Cursor(TResourceManager* rm, const char* name, const char* alpha) {
  if (const CursorPictureEntry* c = FindCursor(rm, name, alpha)) return c;
  MYSURFACE* surf = nullptr;
  if (alpha[0] != 0) {
    surf = rm->GetSurfaceWithAlpha(rm->GetIndexByName(name), rm->GetIndexByName(alpha));
  } else {
    surf = rm->GetSurface(rm->GetIndexByName(name));
    FadeTopToBottom(surf);
    if (surf && Video) Video->NoteDrawn(surf, tagRECT{0, 0, surf->kx, surf->ky});
  }
  // Current points into the store: keep it valid across the growth.
  const ptrdiff_t current = Current ? Current - Cursors.data() : -1;
  Cursors.push_back(CursorPictureEntry{rm->Serial(), name, alpha, surf});
  if (current >= 0) Current = &Cursors[static_cast<size_t>(current)];
  return &Cursors.back();
}

void TMouse::Show(const CursorPictureEntry* c, int32_t HSX, int32_t HSY) {
  Current = c;
  CursorSurf = c->surf;
  CursorSurfKX = CursorSurf ? CursorSurf->kx : 0;
  CursorSurfKY = CursorSurf ? CursorSurf->ky : 0;
  CursorSurfHSX = HSX;
  CursorSurfHSY = HSY;
}

void TMouse::SetCursor(TResourceManager* rm, const char* name, int32_t HSX, int32_t HSY) {
  if (!rm || !name) return;
  if (Current && Current->rm == rm->Serial() && Current->name == name) return;
  Show(Cursor(rm, name, ""), HSX, HSY);
}

void TMouse::SetAlphaCursor(TResourceManager* rm, const char* name, const char* alpha, int32_t HSX,
                            int32_t HSY) {
  if (!rm || !name || !alpha) return;
  if (Current && Current->rm == rm->Serial() && Current->name == name) return;
  Show(Cursor(rm, name, alpha), HSX, HSY);
}

void TMouse::PreloadCursor(TResourceManager* rm, const char* name, const char* alpha) {
  if (rm && name) Cursor(rm, name, alpha ? alpha : "");
}
