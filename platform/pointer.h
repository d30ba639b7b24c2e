// The pointer's bookkeeping shared by the desktop and browser back ends, free
// of any window system: relative motion divided by the picture's scale with
// nothing lost, the frame pixel under an absolute pointer, the game cursor as
// the game moves it, and the telling of absolute pointer jumps from relative
// motion in the window system's event order.
#pragma once

#include <cstdint>

namespace platform {

// Pointer motion along one axis from window pixels to frame pixels, divided
// by the picture's scale; the remainder is kept for the next motion, so slow
// motion is never lost and the game cursor tracks the system pointer.
class MotionScale {
 public:
  // `window` window pixels show `frame` frame pixels (both above 0).
  void Set(int32_t frame, int32_t window);
  int32_t Convert(int32_t windowDelta);
  // The frame pixel under a pointer `windowOffset` window pixels from the
  // picture's first pixel (outside the picture: its nearest edge pixel). The
  // remainder becomes the pointer's place inside that frame pixel, so that
  // relative motion goes on from the pointer itself.
  int32_t Locate(int32_t windowOffset);

 private:
  int64_t frame_ = 1, window_ = 1;
  int64_t rest_ = 0;  // carried motion, in 1/window_ frame pixels, 0 <= rest_ < window_
};

// The game cursor as the game keeps it (the input layer adds each read's
// motion and clamps the sum to the screen), and the motion a read must report
// for the cursor to land where the pointer's events put it: at an absolute
// place, then moved on by relative motion. Only relative motion, it reports
// exactly the motion given.
class CursorTrack {
 public:
  // A w x h screen; the cursor at its centre, where the game puts its own.
  void Reset(int32_t w, int32_t h);
  // The pointer is at screen point (x, y): relative motion before it no longer counts.
  void Place(int32_t x, int32_t y);
  // Relative motion in screen pixels.
  void Move(int32_t dx, int32_t dy);
  // The motion of this read since the previous one; the cursor moves by it.
  void Take(int32_t* dx, int32_t* dy);
  int32_t X() const { return x_; }
  int32_t Y() const { return y_; }

 private:
  int32_t w_ = 1, h_ = 1;
  int32_t x_ = 0, y_ = 0;      // the game's cursor after the reads so far
  int32_t toX_ = 0, toY_ = 0;  // where it goes at the next read (unclamped)
};

// Tells an absolute pointer jump (a tablet, a remote desktop or a test tool
// placing the pointer) from the pointer's echo of relative motion. The window
// system reports each device event as its raw motion first, then the
// pointer's new place, both with the event's time (milliseconds); a place
// with no relative raw motion of the same time is a jump. (Raw motion that
// leaves the pointer where it is, on the edge it is confined to, has no place
// after it.)
class PointerJumps {
 public:
  // Raw motion, at `time`, of a device that reports movement (a mouse), not places.
  void RelativeMotion(uint32_t time) {
    relative_ = true;
    relativeTime_ = time;
  }
  // The pointer is now at window point (x, y), at `time`. `warped`: no device
  // moved it (a program set its place, as the toolkit does when it gives the
  // pointer back); such a place is never a jump. True when it is a jump that
  // the game cursor must follow.
  bool Moved(int32_t x, int32_t y, bool warped, uint32_t time);

 private:
  bool relative_ = false;      // relative raw motion has been seen
  uint32_t relativeTime_ = 0;  // the time of the latest
  bool known_ = false;         // a place has been seen
  int32_t x_ = 0, y_ = 0;      // the last place
};

}  // namespace platform
