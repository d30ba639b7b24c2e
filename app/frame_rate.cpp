#include "app/frame_rate.h"

namespace {
constexpr uint64_t WindowMs = 3000;
}

void FrameRateMeter::Start(uint32_t now) {
  *this = FrameRateMeter{};
  last_ = now;
  // The first window counts from tick 0, as an uptime counter's would: it
  // closes on the first frame and is one of the two not counted.
  window_ = now;
}

void FrameRateMeter::Frame(uint32_t now) {
  const uint32_t step = now - last_;
  last_ = now;
  total_ += step;
  window_ += step;
  windowFrames_++;
  if (window_ <= WindowMs) return;
  windows_++;
  fps_ = float(windowFrames_) / (float(window_) * 0.001f);
  if (windows_ > 2) {
    if (fps_ > max_) max_ = fps_;
    if (fps_ < min_) min_ = fps_;
  }
  windowFrames_ = 0;
  window_ = 0;
}

float FrameRateMeter::Average(int32_t frames, uint32_t now) const {
  const uint64_t elapsed = total_ + uint32_t(now - last_);
  return elapsed > 0 ? float(double(frames) * 1000.0 / double(elapsed)) : 0.0f;
}
