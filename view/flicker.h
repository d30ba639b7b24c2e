// The torches' flicker as the view shows it: the random numbers that move
// and brighten the map's flickering lights, drawn from the view's own
// generator (the C library's sequence, on every platform) once per 16 ms of
// game time, so they flicker at the same pace at every frame rate. The
// numbers are presentation, not part of the match: a saved game keeps them so
// that a loaded game looks as the saved one would have.
#pragma once

#include <cstdint>

#include "map/map.h"
#include "platform/gnu_rand.h"

namespace view {

class TFlicker {
 public:
  // The numbers for a frame at game time `now` (ms) of a level with `lights`
  // flickering lights (0..16; three numbers each, drawn in light order): the
  // first call draws once; later ones draw once for every 16 ms since the
  // last draw, showing the last draw (so a long frame keeps the sequence in
  // step with game time).
  const TMap::TFlickerDraw& At(uint32_t now, int32_t lights);

  // What a saved game keeps; `Elapsed` is the ms since the time the last draw stood for.
  struct TState {
    platform::GnuRand::TState Rand;
    TMap::TFlickerDraw Draw;  // the numbers of the lights drawn for, zeros beyond them
    bool Drawn;
    uint32_t Elapsed;
  };
  TState State(uint32_t now) const;
  void SetState(const TState& s, uint32_t now);

 private:
  platform::GnuRand rand_;  // seeded as the C library's rand() is at start-up
  TMap::TFlickerDraw draw_{};
  bool drawn_ = false;
  uint32_t tick_ = 0;  // game time the last draw stands for
};

}  // namespace view
