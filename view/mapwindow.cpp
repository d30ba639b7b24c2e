#include "view/mapwindow.h"

#include <algorithm>

#include "gui/statuswindow.h"
#include "video/video.h"
#include "view/number.h"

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

THM* TMapWindow::SelectedUnit() const { return SW ? SW->GetHM() : nullptr; }

void TMapWindow::Draw() {
  if (Visible && Map && lpCache) {
    // The window's rectangle, kept inside the back buffer the blitters draw into.
    Clip = {std::max(WinX, 0), std::max(WinY, 0), std::min(WinX + WinXSize, lpCache->kx),
            std::min(WinY + WinYSize, lpCache->ky)};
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
