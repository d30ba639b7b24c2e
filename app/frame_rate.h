// Frame-rate statistics of the frame loop, from a 32-bit millisecond tick
// counter that may wrap: every interval is the unsigned difference of two
// consecutive readings, summed in 64 bits, so a wrap between readings costs
// nothing and a run may last longer than the counter's range.
#pragma once

#include <cstdint>

class FrameRateMeter {
 public:
  void Start(uint32_t now);
  // One frame at time now. Closes a measuring window every 3 seconds; the
  // first two windows are not counted in the minimum and maximum.
  void Frame(uint32_t now);
  // Frames of the whole run per second, up to time now; 0 when no time passed.
  float Average(int32_t frames, uint32_t now) const;

  float Current() const { return fps_; }  // rate of the last closed window
  float Min() const { return min_; }      // 10000 until a window is counted
  float Max() const { return max_; }      // 0 until a window is counted

 private:
  uint32_t last_ = 0;    // the latest reading
  uint64_t total_ = 0;   // ms from Start to last_
  uint64_t window_ = 0;  // ms since the last window closed
  uint32_t windowFrames_ = 0;
  int32_t windows_ = 0;
  float fps_ = 0;
  float min_ = 10000.0f;
  float max_ = 0.0f;
};
