// Smooth scrolling of the map window: the speed per axis accelerates while a
// direction is held and glides down when none is, in steps of game time, so
// scrolling does not depend on the frame rate.
#include "view/scroll.h"

#include "base/game_frame.h"
#include "map/map.h"
#include "view/mapwindow.h"
#include "view/projection.h"

// The scroll runs in steps of 16 ms of the clock, each one frame of the
// smooth scroll at that length, as many as the time since the last step
// holds (the rest waits for the next call). Frames of 16 ms take one step
// each; shorter ones take a step when their time adds up to 16 ms, and longer
// ones several, so the ramp, the glide and the distance follow the clock
// whatever the frame rate.
void TMapWindow::ScrollDirection(int32_t x, int32_t y) {
  const uint32_t now = Time;
  if (!ScrollClockStarted) {
    // The first call has no previous frame: it counts as taking no time, not
    // as the whole time since the clock's origin.
    ScrollClockStarted = true;
    ScrollLastTick = now;
    ScrollStep(x, y, 0);
    return;
  }
  for (uint32_t steps = TakeGameFrames(&ScrollLastTick, now); steps > 0; steps--)
    ScrollStep(x, y, static_cast<int32_t>(GameFrameMs));
}

void TMapWindow::ScrollStep(int32_t x, int32_t y, int32_t tFrame) {
  using namespace view;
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

void TMapWindow::KeepInView(int32_t i, int32_t j) {
  using namespace view;
  if (!Map) return;
  const int32_t x = TileWorldX(i, j, Map->SizeJ) + TileBoxW / 2 - MapPosX;
  const int32_t y = TileWorldY(i, j) + TileBoxH / 2 - MapPosY;
  if (x < WinXSize / 4 || x > WinXSize - WinXSize / 4 || y < WinYSize / 4 || y > WinYSize - WinYSize / 4)
    CentreOn(i, j);
}

void TMapWindow::ResetView() {
  MapPosX = LastMapPosX = Map ? Map->Level.startX : DefaultStartX;
  MapPosY = LastMapPosY = Map ? Map->Level.startY : DefaultStartY;
  ScrollSpeedX = ScrollSpeedY = 0;
  BlockCursorI = BlockCursorJ = -1;
  PathLen = 0;
}
