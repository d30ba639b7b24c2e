// The clock the game reads: the back end's millisecond clock, held back while
// frames are shorter than a 16 ms frame so that the game sees what 16 ms frames
// give. Every rule paced by the clock (steps, turns, flight, dying, animation,
// flicker, scrolling) was made for frames of about that length: below it a
// rule that multiplies a speed by the frame's milliseconds and truncates moves
// nothing, and a rule that changes once per frame changes too often.
//
// A reading at least 16 ms after the previous one passes through (with
// whatever earlier short frames had left), so frames of 16 ms and longer read
// the real clock. Shorter ones collect their time and release it 16 ms at a
// time; nothing is lost, and the game clock lags the real one by less than
// 16 ms. The game clock's own readings pass through unchanged, so a recording
// of it replays as the same game clock.
#pragma once

#include <cstdint>

#include "base/game_frame.h"

namespace platform {

class GameClock {
 public:
  // The game time for the real clock reading `real` (ms, may wrap).
  uint32_t Advance(uint32_t real) {
    if (!started_) {
      started_ = true;
      game_ = real;
    } else {
      const uint32_t d = real - real_;
      held_ += d;
      if (d >= GameFrameMs) {
        game_ += held_;
        held_ = 0;
      } else if (held_ >= GameFrameMs) {
        game_ += GameFrameMs;
        held_ -= GameFrameMs;
      }
    }
    real_ = real;
    return game_;
  }

 private:
  bool started_ = false;
  uint32_t real_ = 0;  // the previous real reading
  uint32_t game_ = 0;
  uint32_t held_ = 0;  // real_ - game_
};

}  // namespace platform
