#include "platform/gnu_rand.h"

namespace platform {

void GnuRand::Seed(uint32_t seed) {
  int32_t word = seed == 0 ? 1 : int32_t(seed);
  r_[0] = uint32_t(word);
  // Park and Miller's minimal standard generator, 16807 x mod (2^31 - 1),
  // with Schrage's split so nothing overflows 32 bits.
  for (int32_t i = 1; i < 31; i++) {
    const int32_t hi = word / 127773, lo = word % 127773;
    word = 16807 * lo - 2836 * hi;
    if (word < 0) word += 2147483647;
    r_[i] = uint32_t(word);
  }
  for (int32_t i = 31; i < 34; i++) r_[i] = r_[i - 31];
  pos_ = 0;
  // The first 310 words of the feedback stage are thrown away.
  for (int32_t i = 0; i < 310; i++) Next();
}

int32_t GnuRand::Next() {
  // With the ring of 34, index k - 31 is k + 3 and k - 3 is k + 31.
  const uint32_t word = r_[(pos_ + 3) % 34] + r_[(pos_ + 31) % 34];
  r_[pos_] = word;
  pos_ = (pos_ + 1) % 34;
  return int32_t(word >> 1);
}

GnuRand::TState GnuRand::State() const {
  TState s;
  for (int32_t i = 0; i < 34; i++) s.r[i] = r_[i];
  s.pos = pos_;
  return s;
}

void GnuRand::SetState(const TState& s) {
  for (int32_t i = 0; i < 34; i++) r_[i] = s.r[i];
  pos_ = ((s.pos % 34) + 34) % 34;
}

}  // namespace platform
