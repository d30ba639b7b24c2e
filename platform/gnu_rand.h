// The pseudo-random sequence of the GNU C library's rand()/srand(), computed
// here so that a build on another C library (the browser build's) draws the
// same numbers as the native game, and so shows the same flicker.
#pragma once

#include <cstdint>

namespace platform {

class GnuRand {
 public:
  explicit GnuRand(uint32_t seed = 1) { Seed(seed); }
  // As srand(seed): seed 0 counts as 1.
  void Seed(uint32_t seed);
  // As rand(): 0..2147483647.
  int32_t Next();

  // The whole state, for a saved game; any words with pos 0..33 are a state.
  struct TState {
    uint32_t r[34];
    int32_t pos;
  };
  TState State() const;
  void SetState(const TState& s);  // pos outside 0..33 is taken modulo 34

 private:
  // The additive feedback register r[k] = r[k-31] + r[k-3] (mod 2^32), kept as
  // a ring of its last 34 words; pos_ is where the next word goes.
  uint32_t r_[34] = {};
  int32_t pos_ = 0;
};

}  // namespace platform
