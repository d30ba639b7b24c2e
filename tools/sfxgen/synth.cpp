/*
 * Turns layer parameters into 16-bit samples, mixes them and packs the results into one archive.
 * BuildSoundArchive walks the list from Effects, RenderEffect sums an effect's layers, and
 * RenderLayer makes each sample in a fixed chain: pitch, oscillator or noise, low-pass, high-pass,
 * envelope, volume. Pitch is held in 1/256 Hz and a cycle of phase is 2^32, so a cycle ends by
 * plain unsigned overflow. Random state is local to each layer, so rendering order does not change
 * the samples.
 */
#include "tools/sfxgen/synth.h"

#include <algorithm>

#include "resource/archive_writer.h"

namespace sfx {
namespace {

constexpr int32_t Full = 32767;

int32_t Samples(int32_t ms) { return int32_t(int64_t(ms) * SoundRate / 1000); }

// 2^(k/12) in 1/65536 for k = 0..12.
constexpr uint32_t SemitoneQ16[13] = {65536, 69433,  73562,  77936,  82570,  87480, 92682,
                                      98193, 104032, 110218, 116772, 123715, 131072};

// Pitch (Hz in 1/256) moved by n semitones.
uint32_t Transpose(uint32_t hzQ8, int32_t n) {
  uint64_t f = hzQ8;
  while (n >= 12) f *= 2, n -= 12;
  while (n <= -12) f /= 2, n += 12;
  if (n >= 0) return uint32_t(f * SemitoneQ16[n] >> 16);
  // Here n is -11..-1, so the pitch is divided by the upward ratio: -5 divides by 87480/65536.
  return uint32_t((f << 16) / SemitoneQ16[-n]);
}

// A xorshift step. Zero would stay zero for ever, which is why RenderLayer replaces a seed of 0.
uint32_t Next(uint32_t* s) {
  uint32_t x = *s;
  x ^= x << 13;
  x ^= x >> 17;
  x ^= x << 5;
  *s = x;
  return x;
}

// A sine of the phase (a full cycle is 2^32) in -Full..Full: a parabola per
// half cycle, bent toward the sine.
int32_t Sine(uint32_t phase) {
  const int32_t t = int32_t((phase >> 16) & 0x7FFF);              // 0..32767 within the half cycle
  const int32_t p = int32_t(int64_t(4) * t * (32768 - t) >> 15);  // 0..32768
  // The correction vanishes at p = 0 and at the peak and is largest between: p = 16384 gives 16384
  // - 1844 = 14540.
  const int32_t y = p + (((p * int64_t(p)) >> 15) - p) * 922 / 4096;
  const int32_t v = std::min(y, Full);
  return (phase & 0x80000000u) ? -v : v;
}

int32_t Wave(const TLayer& l, uint32_t phase, int32_t held) {
  switch (l.wave) {
    case TWave::Sine:
      return Sine(phase);
    case TWave::Square:
      return (phase >> 24) < l.duty ? Full : -Full;
    case TWave::Saw:
      return int32_t(phase >> 16) - 32768;
    case TWave::Triangle: {
      const int32_t x = int32_t(phase >> 15);  // 0..131071
      return (x < 65536 ? x : 131071 - x) - 32768;
    }
    case TWave::Noise:
      return held;
  }
  return 0;
}

}  // namespace

std::vector<int16_t> RenderLayer(const TLayer& l) {
  const int32_t delay = Samples(l.delayMs), attack = Samples(l.attackMs), hold = Samples(l.holdMs),
                release = Samples(l.releaseMs), gap = Samples(l.gapMs4 * 4), jumpAt = Samples(l.jumpMs);
  const int32_t one = attack + hold + release;
  // Gaps lie only between repeats, hence the last one is taken off: two 93 ms buzzes with a 48 ms
  // gap take 234 ms.
  const int32_t total = delay + (one + gap) * (l.repeats + 1) - gap;
  std::vector<int16_t> out(size_t(std::max(total, 0)), 0);
  uint32_t seed = l.seed ? l.seed : 1;
  // Phase, filters and seed carry over between repeats, so a repeated burst draws fresh noise.
  uint32_t phase = 0, vibrato = 0;
  int32_t held = 0, lowpass = 0, slow = 0;
  const uint32_t vibratoInc = uint32_t((uint64_t(l.vibratoQuarterHz) << 32) / (uint64_t(SoundRate) * 4));
  for (int32_t r = 0; r <= l.repeats; r++) {
    const int32_t start = delay + r * (one + gap);
    for (int32_t n = 0; n < one; n++) {
      // Pitch: the slide, the jump, the vibrato.
      const int64_t from = int64_t(l.startHz) * 256, to = int64_t(l.endHz) * 256;
      uint32_t hz = uint32_t(from + (to - from) * n / std::max(one, 1));
      if (jumpAt > 0 && n >= jumpAt) hz = Transpose(hz, l.jumpSemitones);
      if (l.vibratoDepth) {
        const int64_t swing = int64_t(hz) * l.vibratoDepth / 256;
        hz = uint32_t(std::max<int64_t>(1, hz + swing * Sine(vibrato) / Full));
        vibrato += vibratoInc;
      }
      // The pitch already holds 8 fraction bits, so 24 more make the full 2^32 of a cycle.
      const uint32_t inc = uint32_t((uint64_t(hz) << 24) / SoundRate);
      const uint32_t before = phase;
      phase += inc;
      if (phase < before || n == 0) held = int32_t(Next(&seed) >> 16) - 32768;  // a new noise value
      int32_t x = Wave(l, phase, held);
      if (l.noise) x += (int32_t(Next(&seed) >> 16) - 32768 - x) * l.noise / 255;
      // Filters: the low-pass slides from its start to its end.
      const int32_t a = 1 + l.cutoffStart + (int32_t(l.cutoffEnd) - l.cutoffStart) * n / std::max(one, 1);
      lowpass += (x - lowpass) * a / 256;
      x = lowpass;
      if (l.highpass) {
        slow += (x - slow) * l.highpass / 256;
        x -= slow;
      }
      // The envelope, in 0..Full.
      int32_t env = Full;
      if (n < attack)
        env = int32_t(int64_t(Full) * n / attack);
      else if (n >= attack + hold) {
        const int32_t left = one - n;
        const int64_t lin = int64_t(Full) * left / std::max(release, 1);
        // Squaring makes the fall steep at first: halfway through the release a quarter of the
        // peak is left.
        env = int32_t(lin * lin / Full);
      }
      const int32_t v = int32_t(int64_t(x) * env / Full * l.volume / 255);
      // The high-pass can push a sample beyond full scale when the input swings away from its slow
      // average, so the clamp must come before the narrowing.
      out[size_t(start + n)] = int16_t(std::clamp(v, -Full - 1, Full));
    }
  }
  return out;
}

std::vector<int16_t> RenderEffect(const TEffect& e) {
  std::vector<std::vector<int16_t>> layers;
  size_t length = 0;
  for (int k = 0; k < e.count; k++) {
    layers.push_back(RenderLayer(e.layers[size_t(k)]));
    length = std::max(length, layers.back().size());
  }
  std::vector<int16_t> out(length, 0);
  for (size_t n = 0; n < length; n++) {
    int32_t sum = 0;
    for (const auto& l : layers)
      if (n < l.size()) sum += l[n];
    out[n] = int16_t(std::clamp(sum, -32768, 32767));
  }
  return out;
}

std::vector<uint8_t> BuildSoundArchive() {
  TArchiveWriter writer;
  for (const TEffect& e : Effects()) {
    const std::vector<int16_t> samples = RenderEffect(e);
    std::vector<uint8_t> bytes(samples.size() * 2);
    for (size_t n = 0; n < samples.size(); n++) {
      // Going through unsigned keeps the two's complement bits; the low byte is stored first, so
      // -2 becomes FE FF.
      const uint16_t v = uint16_t(samples[n]);
      bytes[2 * n] = uint8_t(v);
      bytes[2 * n + 1] = uint8_t(v >> 8);
    }
    writer.Add(SoundNames[size_t(e.id)], bytes, ArchiveMethodRaw);
  }
  return writer.Serialize();
}

}  // namespace sfx
