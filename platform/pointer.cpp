/*
 * Converts pointer motion to frame pixels, gathers it for the game's next read and separates
 * absolute jumps from echoes of relative motion.
 */
#include "platform/pointer.h"

#include <algorithm>

namespace platform {

void MotionScale::Set(int32_t frame, int32_t window) {
  if (frame <= 0 || window <= 0 || (frame == frame_ && window == window_)) return;
  frame_ = frame;
  window_ = window;
  rest_ = 0;
}

int32_t MotionScale::Convert(int32_t windowDelta) {
  // With frame 640 and window 1280, a delta of -1 gives total -640: q becomes -1 and rest_ 640. A
  // following +1 gives 1280, so q is 1 and the two cancel.
  const int64_t total = rest_ + int64_t(windowDelta) * frame_;
  int64_t q = total / window_;
  if (total % window_ < 0) q--;  // rounds toward minus infinity, so the rest stays positive
  rest_ = total - q * window_;
  return int32_t(q);
}

int32_t MotionScale::Locate(int32_t windowOffset) {
  rest_ = 0;
  return Convert(int32_t(std::clamp<int64_t>(windowOffset, 0, window_ - 1)));
}

void CursorTrack::Reset(int32_t w, int32_t h) {
  w_ = std::max(w, 1);
  h_ = std::max(h, 1);
  x_ = toX_ = w / 2;
  y_ = toY_ = h / 2;
}

void CursorTrack::Place(int32_t x, int32_t y) {
  toX_ = x;
  toY_ = y;
}

void CursorTrack::Move(int32_t dx, int32_t dy) {
  toX_ += dx;
  toY_ += dy;
}

void CursorTrack::Take(int32_t* dx, int32_t* dy) {
  *dx = toX_ - x_;
  *dy = toY_ - y_;
  // The reported motion stays unclamped, but the target is clamped too, so overshoot past an edge
  // isn't carried into the next read.
  x_ = toX_ = std::clamp(toX_, 0, w_ - 1);
  y_ = toY_ = std::clamp(toY_, 0, h_ - 1);
}

bool PointerJumps::Moved(int32_t x, int32_t y, bool warped, uint32_t time) {
  const bool echo = relative_ && relativeTime_ == time;
  const bool jump = !warped && !echo && (!known_ || x != x_ || y != y_);
  known_ = true;
  x_ = x;
  y_ = y;
  return jump;
}

}  // namespace platform
