#include "view/mapwindow.h"

#include <algorithm>
#include <cstdlib>

#include "gui/statuswindow.h"
#include "map/map.h"
#include "video/video.h"
#include "view/number.h"
#include "view/scroll.h"

TMapWindow* MW = nullptr;

TMapWindow::TMapWindow(TVideo* vid, int32_t xPos, int32_t yPos, int32_t Width, int32_t Height,
                       MYSURFACE* path_len_bmp)
    : lpCache(vid ? vid->lpDDSBack : nullptr),
      lpmsPathLen(path_len_bmp),
      Clip{0, 0, Width, Height},
      WinX(xPos),
      WinY(yPos),
      WinXSize(Width),
      WinYSize(Height),
      Video(vid) {}

TMapWindow::~TMapWindow() {
  if (lpmsPathLen && Video) Video->DeleteSurface(&lpmsPathLen);
}

void TMapWindow::SetMap(TMap* newmap) {
  Map = newmap;
  BlockCursorType = 0;
}

void TMapWindow::SetSW(TStatusWindow* sw) { SW = sw; }

view::TMapViewState TMapWindow::GetViewState() const {
  view::TMapViewState s;
  s.MapPosX = MapPosX;
  s.MapPosY = MapPosY;
  s.ScrollSpeedX = ScrollSpeedX;
  s.ScrollSpeedY = ScrollSpeedY;
  s.ScrollClockStarted = ScrollClockStarted;
  s.ScrollLastTick = ScrollLastTick;
  std::copy(std::begin(ScrollFrameTime), std::end(ScrollFrameTime), s.ScrollFrameTime);
  s.BlockCursorI = BlockCursorI;
  s.BlockCursorJ = BlockCursorJ;
  s.PathLen = PathLen;
  return s;
}

void TMapWindow::SetViewState(const view::TMapViewState& s) {
  MapPosX = s.MapPosX;
  MapPosY = s.MapPosY;
  ScrollSpeedX = s.ScrollSpeedX;
  ScrollSpeedY = s.ScrollSpeedY;
  ScrollClockStarted = s.ScrollClockStarted;
  ScrollLastTick = s.ScrollLastTick;
  std::copy(std::begin(s.ScrollFrameTime), std::end(s.ScrollFrameTime), ScrollFrameTime);
  BlockCursorI = s.BlockCursorI;
  BlockCursorJ = s.BlockCursorJ;
  PathLen = s.PathLen;
}

TMapWindow::TLookState TMapWindow::GetLookState(uint32_t now) const {
  return {ViewClock(now), Flicker.State(now)};
}

void TMapWindow::SetLookState(const TLookState& s, uint32_t now) {
  ViewClockOffset = s.Clock - now;
  Flicker.SetState(s.Flicker, now);
}

std::string TMapWindow::CheckViewState(const view::TMapViewState& s) const {
  const int32_t sizeI = Map ? Map->SizeI : 0, sizeJ = Map ? Map->SizeJ : 0;
  // Until the first scroll the window may still stand at its start position beyond the limits.
  const int32_t startX = Map ? Map->Level.startX : DefaultStartX,
                startY = Map ? Map->Level.startY : DefaultStartY;
  const int32_t maxX = std::max(view::MaxMapPosX(sizeI, sizeJ, WinXSize), startX);
  const int32_t maxY = std::max(view::MaxMapPosY(sizeI, sizeJ, WinYSize), startY);
  if (s.MapPosX < 0 || s.MapPosX > maxX || s.MapPosY < 0 || s.MapPosY > maxY)
    return "the scroll position lies outside the map";
  if (std::abs(s.ScrollSpeedX) > view::MaxScrollSpeed || std::abs(s.ScrollSpeedY) > view::MaxScrollSpeed)
    return "a scroll speed is beyond 20";
  const bool noCursor = s.BlockCursorI == -1 && s.BlockCursorJ == -1;
  if (!noCursor && !(Map && Map->Inside(s.BlockCursorI, s.BlockCursorJ)))
    return "the tile cursor lies outside the map";
  // A path has at most 79 steps of at most 3 points.
  if (std::abs(s.PathLen) > 3 * MaxPathLen) return "the previewed path cost is beyond any path";
  return "";
}

THM* TMapWindow::SelectedUnit() const { return SW ? SW->GetHM() : nullptr; }

void TMapWindow::Draw() {
  if (Visible && Map && lpCache) {
    // The window's rectangle, kept inside the back buffer the blitters draw into.
    Clip = {std::max(WinX, 0), std::max(WinY, 0), std::min(WinX + WinXSize, lpCache->kx),
            std::min(WinY + WinYSize, lpCache->ky)};
    // The status boxes are written straight into the back buffer.
    if (Video) Video->NoteDrawn(lpCache, Clip);
    // Pass 1 paints every pixel of the window (the floor diamonds tile the
    // plane and the rows cover the window), so the blank background under
    // it would never be seen: only a background picture is drawn first.
    if (BG) DrawBackground();
    FullDraw();
    LastMapPosX = MapPosX;
    LastMapPosY = MapPosY;
  }
  if (Video) Video->UpdateArea(WinX, WinY, WinX + WinXSize, WinY + WinYSize);
}

void TMapWindow::GetClientRect(tagRECT* rect) { *rect = {WinX, WinY, WinX + WinXSize, WinY + WinYSize}; }

namespace {

// Copies w source pixels from column sx of src to screen column dx onward,
// each only where the screen column lies in [left, right).
void CopySpan(uint32_t* dst, const uint32_t* src, int32_t sx, int32_t dx, int32_t w, int32_t left,
              int32_t right) {
  for (int32_t c = 0; c < w; ++c) {
    const int32_t x = dx + c;
    if (x >= left && x < right) dst[x] = src[sx + c];
  }
}

}  // namespace

void TMapWindow::DrawInteger(int32_t value, int32_t x, int32_t y) {
  using namespace view;
  const MYSURFACE* pic = lpmsPathLen;
  // A picture too small for the caps and both bands would be read past its end.
  if (!pic || !lpCache || pic->kx < DigitsPictureW || pic->ky < DigitsPictureH) return;
  const TNumberLayout n = LayoutNumber(value, x);
  const int32_t left = std::max(Clip.left, 0), right = std::min(Clip.right, lpCache->kx);
  const int32_t top = std::max(Clip.top, 0), bottom = std::min(Clip.bottom, lpCache->ky);
  if (Video) Video->NoteDrawn(lpCache, tagRECT{left, std::max(top, y), right, std::min(bottom, y + NumberH)});
  for (int32_t r = 0; r < NumberH; ++r) {
    const int32_t row = y + r;
    if (row < top || row >= bottom) continue;
    const uint32_t* src = pic->data + static_cast<size_t>(r + n.Band) * pic->kx;
    uint32_t* dst = lpCache->data + static_cast<size_t>(row) * lpCache->kx;
    CopySpan(dst, src, LeftCapColumn, n.Left, CapW, left, right);
    int32_t dx = n.Left + CapW;
    for (int32_t k = 0; k < n.Digits; ++k, dx += DigitW)
      CopySpan(dst, src, DigitW * n.Digit[k], dx, DigitW, left, right);
    CopySpan(dst, src, RightCapColumn, dx, CapW, left, right);
  }
}
