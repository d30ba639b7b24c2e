/*
 * Copies prepared pictures to the back buffer and reports the screen rectangles they cover. Draw
 * paints unconditionally, while Update runs repeatedly and paints only when the look has changed.
 * The still picture and the button go on reporting for two Updates after a Draw; the animation
 * reports on each Update. Mouse handlers only set flags, which the button's Update and WasPressed
 * pick up later.
 */
#include "gui/widgets.h"

#include "gui/picture.h"
#include "resource/resource.h"
#include "video/video.h"

namespace {

tagRECT RectOf(int32_t x, int32_t y, int32_t kx, int32_t ky) { return tagRECT{x, y, x + kx, y + ky}; }

// The surface of a widget: black, then the picture at its top-left corner.
MYSURFACE* MakeCache(int32_t kx, int32_t ky, TResourceManager* rm, const char* name) {
  MYSURFACE* surf = CreateBlankSurface(kx, ky);
  CopyPictureTo(surf, 0, 0, rm, name);
  return surf;
}

}  // namespace

// ---- TStaticImage ----

TStaticImage::TStaticImage(int32_t x, int32_t y, int32_t kx, int32_t ky, TResourceManager* RM,
                           const char* name)
    : lpCache(MakeCache(kx, ky, RM, name)), WinX(x), WinY(y), WinKX(kx), WinKY(ky) {}

TStaticImage::~TStaticImage() { Video->DeleteSurface(&lpCache); }

void TStaticImage::Draw() {
  Video->RefreshSprite(nullptr, WinX, WinY, WinKX, WinKY, lpCache, nullptr);
  Video->UpdateArea(WinX, WinY, WinX + WinKX, WinY + WinKY);
  fr = 2;
}

void TStaticImage::Update() {
  if (fr == 0) return;
  Video->UpdateArea(WinX, WinY, WinX + WinKX, WinY + WinKY);
  fr--;
}

void TStaticImage::GetClientRect(tagRECT* rect) { *rect = RectOf(WinX, WinY, WinKX, WinKY); }

// ---- TAnimatedImage ----

int32_t AnimationFrame(uint32_t t, int32_t delay, int32_t frames, int32_t pingPong) {
  // The floor of 1 also keeps the division below from dividing by zero.
  const uint32_t d = delay < 1 ? 1u : static_cast<uint32_t>(delay);
  const uint32_t f = static_cast<uint32_t>(frames);
  const uint32_t period = (pingPong != 0 ? 2u : 1u) * f;
  uint32_t p = (t / d) % period;
  // Mirrors the second half of the period. With 4 frames and a delay of 100, t = 500 gives p = 5
  // and so frame 8 - 1 - 5 = 2; the whole run is 0 1 2 3 3 2 1 0.
  if (p >= f) p = 2 * f - 1 - p;
  return static_cast<int32_t>(p);
}

TAnimatedImage::TAnimatedImage(int32_t x, int32_t y, int32_t kx, int32_t ky, TResourceManager* RM_,
                               int32_t MaxFrames_)
    : lpCache(static_cast<size_t>(MaxFrames_ > 0 ? MaxFrames_ : 0), nullptr),
      WinX(x),
      WinY(y),
      WinKX(kx),
      WinKY(ky),
      MaxFrames(MaxFrames_ > 0 ? MaxFrames_ : 0),
      RM(RM_) {}

TAnimatedImage::~TAnimatedImage() { ClearFrames(); }

void TAnimatedImage::AddFrame(const char* name) {
  // The name is looked up first because MakeCache would turn an unknown one into a black frame.
  if (Frames >= MaxFrames || !RM || !name || RM->GetIndexByName(name) < 0) return;
  lpCache[Frames] = MakeCache(WinKX, WinKY, RM, name);
  Frames++;
}

// Resetting LastFrame forces the next Update to draw, even if a newly added frame has the same
// index as the one shown before. The table keeps its size, so AddFrame can fill it again from slot
// 0.
void TAnimatedImage::ClearFrames() {
  for (int32_t k = 0; k < Frames; k++) Video->DeleteSurface(&lpCache[k]);
  Frames = 0;
  LastFrame = -1;
}

void TAnimatedImage::SetSpeed(int32_t Delay_) { Delay = Delay_; }

int32_t TAnimatedImage::FrameAt(uint32_t t) const {
  // Without frames the period would be 0 and the modulo in AnimationFrame undefined.
  return Frames == 0 ? 0 : AnimationFrame(t, Delay, Frames, PingPong);
}

void TAnimatedImage::DrawFrame(int32_t f) {
  Video->RefreshSprite(nullptr, WinX, WinY, WinKX, WinKY, lpCache[f], nullptr);
  LastFrame = f;
}

void TAnimatedImage::Draw() {
  if (Frames == 0) return;
  DrawFrame(FrameAt(Clock));
}

void TAnimatedImage::Update() {
  if (Frames != 0) {
    int32_t f = FrameAt(Clock);
    // LastFrame starts at -1, which matches no frame, so the first Update paints even without an
    // earlier Draw.
    if (f != LastFrame) DrawFrame(f);
  }
  Video->UpdateArea(WinX, WinY, WinX + WinKX, WinY + WinKY);
}

void TAnimatedImage::GetClientRect(tagRECT* rect) { *rect = RectOf(WinX, WinY, WinKX, WinKY); }

// ---- TButton ----

TButton::TButton(int32_t x, int32_t y, int32_t kx, int32_t ky, TResourceManager* RM, const char* normal,
                 const char* pressed)
    : WinX(x), WinY(y), WinKX(kx), WinKY(ky) {
  lpmsPressed = CreateBlankSurface(kx, ky);
  lpmsNormal = CreateBlankSurface(kx, ky);
  CopyPictureTo(lpmsNormal, 0, 0, RM, normal);
  CopyPictureTo(lpmsPressed, 0, 0, RM, pressed);
}

TButton::~TButton() {
  Video->DeleteSurface(&lpmsNormal);
  Video->DeleteSurface(&lpmsPressed);
}

// Reading consumes the press, so a second call returns false until another one completes. Presses
// completed between two calls count as one.
bool TButton::WasPressed() {
  if (Pressed == 0) return false;
  Pressed = 0;
  return true;
}

void TButton::Click() { Pressed = 1; }

void TButton::ReportArea() { Video->UpdateArea(WinX, WinY, WinX + WinKX, WinY + WinKY); }

void TButton::Draw() {
  Video->RefreshSprite(nullptr, WinX, WinY, WinKX, WinKY, Downed ? lpmsPressed : lpmsNormal, nullptr);
  Changed = 0;
  ReportArea();
  fr = 2;
}

// A changed look goes through Draw, which clears Changed and restarts the countdown in fr. Changed
// starts at 1, so the first Update paints the button.
void TButton::Update() {
  if (Changed != 0) {
    Draw();
  } else if (fr != 0) {
    ReportArea();
    fr--;
  }
}

void TButton::GetClientRect(tagRECT* rect) { *rect = RectOf(WinX, WinY, WinKX, WinKY); }

void TButton::MouseOn(int32_t, int32_t, int32_t, int32_t) {}

// Clearing Downed here is what cancels the press: a later MouseLBUp finds it 0 and records
// nothing.
void TButton::MouseAway() {
  if (Downed == 0) return;
  Downed = 0;
  Changed = 1;
}

void TButton::MouseLBDown(int32_t, int32_t) {
  Downed = 1;
  Changed = 1;
}

void TButton::MouseLBUp(int32_t, int32_t) {
  // A release whose button-down did not happen on this widget is no press.
  if (Downed != 0) Pressed = 1;
  Downed = 0;
  Changed = 1;
}
