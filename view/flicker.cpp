/*
 * Holds the lights' random numbers between frames, replaces them as game time passes, and can save
 * and resume the sequence partway through an interval.
 */
#include "view/flicker.h"

#include <algorithm>

#include "base/game_frame.h"

namespace view {

const TMap::TFlickerDraw& TFlicker::At(uint32_t now, int32_t lights) {
  const size_t n = static_cast<size_t>(std::clamp(lights, 0, MaxFlickerLights));
  uint32_t draws = 1;
  if (drawn_) {
    draws = TakeGameFrames(&tick_, now);
  } else {
    drawn_ = true;
    tick_ = now;
  }
  // When no draw is due, the previous numbers stay.
  for (uint32_t k = 0; k < draws; k++)
    for (size_t light = 0; light < n; light++)
      for (int32_t& r : draw_[light]) r = rand_.Next();  // brightness, j, i
  return draw_;
}

TFlicker::TState TFlicker::State(uint32_t now) const { return {rand_.State(), draw_, drawn_, now - tick_}; }

void TFlicker::SetState(const TState& s, uint32_t now) {
  rand_.SetState(s.Rand);
  draw_ = s.Draw;
  drawn_ = s.Drawn;
  // May wrap below zero: with now 5 and Elapsed 12, State(5) still gives 12.
  tick_ = now - s.Elapsed;
}

}  // namespace view
