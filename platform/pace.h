// The frame cap: how long to sleep after presenting a frame so that frames
// follow one another at most `fps` times a second. Times in microseconds.
#pragma once

#include <cstdint>

namespace platform {

class FramePacer {
 public:
  explicit FramePacer(int32_t fps) : fps_(fps) {}
  // Called after each presented frame at time now; returns the sleep before
  // the next one. Frames are due on a fixed grid from the first, so short
  // sleeps and late wake-ups even out; a loop more than one frame behind
  // starts a new grid instead of racing to catch up.
  int64_t Delay(int64_t now);

 private:
  int32_t fps_;
  bool started_ = false;
  int64_t origin_ = 0;
  int64_t count_ = 0;  // frames since origin_
};

}  // namespace platform
