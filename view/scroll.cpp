// Smooth scrolling of the map window: the speed per axis accelerates while a
// direction is held and glides down when none is, and the distance moved
// follows the smoothed frame time, so scrolling does not depend on the frame rate.
#include "view/scroll.h"

#include "map/map.h"
#include "platform/platform.h"
#include "view/mapwindow.h"
#include "view/projection.h"

void TMapWindow::ScrollDirection(int32_t x, int32_t y) {
  using namespace view;
  const uint32_t now = platform::GetTickCount();
  // The first call has no previous frame: it counts as taking no time, not
  // as the whole time since the clock's origin.
  const int32_t tFrame = ScrollClockStarted ? static_cast<int32_t>(now - ScrollLastTick) : 0;
  ScrollClockStarted = true;
  ScrollLastTick = now;

  if (x == 0 && y == 0) {
    ScrollSpeedX = GlideSpeed(ScrollSpeedX);
    ScrollSpeedY = GlideSpeed(ScrollSpeedY);
  } else {
    ScrollSpeedX = AccelerateSpeed(ScrollSpeedX, x);
    ScrollSpeedY = AccelerateSpeed(ScrollSpeedY, y);
  }

  const int32_t t = SmoothFrameTime(tFrame, ScrollFrameTime[0], ScrollFrameTime[1], ScrollFrameTime[2]);
  ScrollFrameTime[2] = ScrollFrameTime[1];
  ScrollFrameTime[1] = ScrollFrameTime[0];
  ScrollFrameTime[0] = tFrame;
  if (t == 0) return;

  Scroll(ScrollDistance(ScrollSpeedX, t), ScrollDistance(ScrollSpeedY, t));
  const int32_t sizeI = Map ? Map->SizeI : 0, sizeJ = Map ? Map->SizeJ : 0;
  MapPosX = LimitMapPos(MapPosX, MaxMapPosX(sizeI, sizeJ, WinXSize));
  MapPosY = LimitMapPos(MapPosY, MaxMapPosY(sizeI, sizeJ, WinYSize));
}

void TMapWindow::Scroll(int32_t x, int32_t y) {
  MapPosX += x;
  MapPosY += y;
  if (MapPosX < 0) MapPosX = 0;
  if (MapPosY < 0) MapPosY = 0;
}

void TMapWindow::CentreOn(int32_t i, int32_t j) {
  using namespace view;
  if (!Map) return;
  const int32_t x = TileWorldX(i, j, Map->SizeJ) + TileBoxW / 2 - WinXSize / 2;
  const int32_t y = TileWorldY(i, j) + TileBoxH / 2 - WinYSize / 2;
  MapPosX = LimitMapPos(x, MaxMapPosX(Map->SizeI, Map->SizeJ, WinXSize));
  MapPosY = LimitMapPos(y, MaxMapPosY(Map->SizeI, Map->SizeJ, WinYSize));
}

void TMapWindow::ResetView() {
  MapPosX = LastMapPosX = StartMapPosX;
  MapPosY = LastMapPosY = StartMapPosY;
  ScrollSpeedX = ScrollSpeedY = 0;
  BlockCursorI = BlockCursorJ = -1;
  PathLen = 0;
}
