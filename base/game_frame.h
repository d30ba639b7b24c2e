// The frame of game time every timed rule was made for: what the game clock
// holds shorter frames back to, and the period by which the rules that step
// once per frame (the scroll, dying, the torches' flicker) step at any frame
// rate.
#pragma once

#include <cstdint>

constexpr uint32_t GameFrameMs = 16;
// The most game time a rule catches up on after a pause (the window in the
// background, a clock set by a script); the rest of the pause is let go.
constexpr uint32_t MaxCatchUpMs = 1000;

// The whole game frames from *last to now: *last moves on by them and keeps
// the rest for the next call. Past a pause of more than MaxCatchUpMs the
// frames of its last MaxCatchUpMs count.
inline uint32_t TakeGameFrames(uint32_t* last, uint32_t now) {
  uint32_t elapsed = now - *last;
  if (elapsed > MaxCatchUpMs) {
    *last = now - MaxCatchUpMs;
    elapsed = MaxCatchUpMs;
  }
  const uint32_t frames = elapsed / GameFrameMs;
  *last += frames * GameFrameMs;
  return frames;
}
