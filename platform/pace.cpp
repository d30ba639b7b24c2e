/*
 * Works out each due time from the grid's origin, so rounding never accumulates: at 60 fps the
 * third frame is due 50000 after it.
 */
#include "platform/pace.h"

namespace platform {

int64_t FramePacer::Delay(int64_t now) {
  if (fps_ <= 0) return 0;
  constexpr int64_t Second = 1000000;
  if (!started_) {
    started_ = true;
    origin_ = now;
    count_ = 0;
  }
  count_++;
  const int64_t due = origin_ + count_ * Second / fps_;
  if (due < now - Second / fps_) {
    origin_ = now;
    count_ = 0;
    return 0;
  }
  return due > now ? due - now : 0;
}

}  // namespace platform
