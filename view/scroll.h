// The arithmetic of the map window's smooth scrolling, as pure functions.
// Speeds are pixels per 30 ms of smoothed frame time, -MaxScrollSpeed..MaxScrollSpeed;
// times are milliseconds.
#pragma once

#include <cstdint>

namespace view {

constexpr int32_t MaxScrollSpeed = 20;
constexpr int32_t StartScrollSpeed = 2;

// The speed of one axis after a frame with a scroll request (only its sign
// counts): a held direction accelerates by 1 per frame up to the maximum, a
// new or reversed one starts at 2; no request leaves the speed as it is.
constexpr int32_t AccelerateSpeed(int32_t speed, int32_t request) {
  if (request < 0)
    return speed < 0 ? (speed - 1 < -MaxScrollSpeed ? -MaxScrollSpeed : speed - 1) : -StartScrollSpeed;
  if (request > 0)
    return speed > 0 ? (speed + 1 > MaxScrollSpeed ? MaxScrollSpeed : speed + 1) : StartScrollSpeed;
  return speed;
}

// The speed after a frame with no request on either axis: 10/13 of it,
// truncated toward zero, so a released scroll glides to a stop.
constexpr int32_t GlideSpeed(int32_t speed) { return speed * 10 / 13; }

// The frame time smoothed over the last four frames, t1 the newest.
constexpr int32_t SmoothFrameTime(int32_t t1, int32_t t2, int32_t t3, int32_t t4) {
  return static_cast<int32_t>((40LL * t1 + 30LL * t2 + 20LL * t3 + 10LL * t4) / 100);
}

// The distance an axis moves in a frame of smoothed time t.
constexpr int32_t ScrollDistance(int32_t speed, int32_t t) {
  return static_cast<int32_t>(int64_t{speed} * t / 30);
}

// The largest scroll positions that keep the window inside the map's world
// (the lower limit 0 wins for a map smaller than the window).
constexpr int32_t MaxMapPosX(int32_t SizeI, int32_t SizeJ, int32_t WinXSize) {
  return (SizeI + SizeJ) * 60 / 2 - WinXSize;
}
constexpr int32_t MaxMapPosY(int32_t SizeI, int32_t SizeJ, int32_t WinYSize) {
  return (SizeI + SizeJ + 4) * 40 / 2 - WinYSize;
}
constexpr int32_t LimitMapPos(int32_t pos, int32_t max) {
  return pos > max ? (max > 0 ? max : 0) : (pos < 0 ? 0 : pos);
}

}  // namespace view
