// The sound generator's synthesiser: every effect is one to four layers, each
// a parameter record of at most 32 bytes (an oscillator or noise, a pitch
// slide and jump, an envelope, a low-pass and high-pass filter, vibrato,
// repeats). Integer arithmetic only, so the samples are the same on every
// machine and compiler.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "resource/sound_format.h"

namespace sfx {

enum class TWave : uint8_t { Sine, Square, Saw, Triangle, Noise };

struct TLayer {
  TWave wave = TWave::Sine;
  uint8_t duty = 128;            // square: the high part of a cycle, /256
  uint16_t startHz = 440;        // pitch at the start of each repeat (for noise: new values a second)
  uint16_t endHz = 440;          // pitch at its end: a linear slide
  uint16_t delayMs = 0;          // silence before the layer
  uint16_t attackMs = 0;         // linear rise to the peak
  uint16_t holdMs = 0;           // at the peak
  uint16_t releaseMs = 0;        // fall to silence (squared: a natural decay)
  uint8_t volume = 255;          // peak, /255 of full scale
  uint8_t noise = 0;             // white noise mixed into a tone, /255
  uint8_t cutoffStart = 255;     // one-pole low-pass coefficient /256 at the start (255: open)
  uint8_t cutoffEnd = 255;       // ... and at the end
  uint8_t highpass = 0;          // one-pole high-pass coefficient /256; 0: none
  uint8_t vibratoQuarterHz = 0;  // vibrato rate in 1/4 Hz
  uint8_t vibratoDepth = 0;      // pitch swing, /256 of the pitch
  int8_t jumpSemitones = 0;      // the pitch jumps by this much ...
  uint16_t jumpMs = 0;           // ... this long into each repeat (0: never)
  uint8_t repeats = 0;           // the envelope plays 1 + repeats times
  uint8_t gapMs4 = 0;            // silence between repeats, in 4 ms
  uint32_t seed = 1;             // the noise generator's start (0 is taken as 1)
};
static_assert(sizeof(TLayer) <= 32, "a layer's parameter record is at most 32 bytes");

struct TEffect {
  TSoundId id;
  std::array<TLayer, 4> layers;
  uint8_t count;  // layers used
};

// The samples of one layer from its first (delay included) to its last.
std::vector<int16_t> RenderLayer(const TLayer& layer);
// The layers mixed (saturated), as long as the longest.
std::vector<int16_t> RenderEffect(const TEffect& effect);

// Every effect of the game, in TSoundId order.
const std::vector<TEffect>& Effects();

// The archive of every effect, as the generator writes it.
std::vector<uint8_t> BuildSoundArchive();

}  // namespace sfx
