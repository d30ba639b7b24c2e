/*
 * Mixes mono voices into stereo blocks and turns a screen offset into left and right gains. Play
 * fills a voice and returns a handle, which the other calls resolve through Slot, so a handle
 * whose sound has ended or been replaced has no effect. Render takes the voices block by block,
 * finds a run of samples for each, adds the runs in pairs into 32-bit sums and has Finish scale
 * and clip them. Nothing here locks, so calls on one mixer must not overlap.
 */
#include "audio/mixer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace audio {
namespace {

// Square root rounded down, one binary digit a turn: r gathers the root while v keeps the
// remainder. For 10, bit 4 leaves v = 6 and r = 4, then bit 1 leaves v = 1 and r = 3.
int32_t IntegerSqrt(int64_t v) {
  int64_t r = 0, bit = int64_t(1) << 40;
  while (bit > v) bit >>= 2;
  while (bit) {
    if (v >= r + bit) {
      v -= r + bit;
      r = (r >> 1) + bit;
    } else {
      r >>= 1;
    }
    bit >>= 2;
  }
  return int32_t(r);
}

}  // namespace

// A sample times Unity is at most 2^23 in size, so 24 voices at full gain reach about 201 million
// and fit in 32 bits; clipping can wait for Finish.
void detail::Accumulate2Plain(int32_t* acc, const int16_t* a, const int16_t* b, int32_t n, int32_t leftA,
                              int32_t rightA, int32_t leftB, int32_t rightB) {
  for (int32_t t = 0; t < n; t++) {
    acc[2 * t] += a[t] * leftA + b[t] * leftB;
    acc[2 * t + 1] += a[t] * rightA + b[t] * rightB;
  }
}

void detail::Accumulate2(int32_t* acc, const int16_t* a, const int16_t* b, int32_t n, int32_t leftA,
                         int32_t rightA, int32_t leftB, int32_t rightB) {
  int32_t t = 0;
#if defined(__SSE2__)
  // The two voices' samples side by side, each pair twice (a0 b0 a0 b0 a1 b1
  // a1 b1), against (leftA leftB rightA rightB ...): one multiply-add gives
  // frame 0's left and right sums and frame 1's.
  const __m128i gains = _mm_setr_epi16(int16_t(leftA), int16_t(leftB), int16_t(rightA), int16_t(rightB),
                                       int16_t(leftA), int16_t(leftB), int16_t(rightA), int16_t(rightB));
  // Eight frames give sixteen sums, hence four registers. The loads and stores are unaligned
  // because a voice may begin its block at any sample.
  for (; t + 8 <= n; t += 8) {
    __m128i x, y;
    std::memcpy(&x, a + t, sizeof x);
    std::memcpy(&y, b + t, sizeof y);
    const __m128i lo = _mm_unpacklo_epi16(x, y), hi = _mm_unpackhi_epi16(x, y);
    __m128i* d = reinterpret_cast<__m128i*>(acc + 2 * t);
    const __m128i p0 = _mm_madd_epi16(_mm_unpacklo_epi32(lo, lo), gains);
    const __m128i p1 = _mm_madd_epi16(_mm_unpackhi_epi32(lo, lo), gains);
    const __m128i p2 = _mm_madd_epi16(_mm_unpacklo_epi32(hi, hi), gains);
    const __m128i p3 = _mm_madd_epi16(_mm_unpackhi_epi32(hi, hi), gains);
    _mm_storeu_si128(d, _mm_add_epi32(_mm_loadu_si128(d), p0));
    _mm_storeu_si128(d + 1, _mm_add_epi32(_mm_loadu_si128(d + 1), p1));
    _mm_storeu_si128(d + 2, _mm_add_epi32(_mm_loadu_si128(d + 2), p2));
    _mm_storeu_si128(d + 3, _mm_add_epi32(_mm_loadu_si128(d + 3), p3));
  }
#endif
  // The frames short of a full eight: with n = 20, the last four.
  Accumulate2Plain(acc + 2 * t, a + t, b + t, n - t, leftA, rightA, leftB, rightB);
}

void detail::FinishPlain(int16_t* out, const int32_t* sum, int32_t n) {
  for (int32_t t = 0; t < n; t++) out[t] = Saturate(sum[t] / Unity);
}

// n counts single values, two for each stereo frame.
void detail::Finish(int16_t* out, const int32_t* sum, int32_t n) {
  int32_t t = 0;
#if defined(__SSE2__)
  // The shifts by 24 and 8 below hold only for 256. A sum of -1 becomes 254 and then 0, as -1 /
  // 256 does; a bare shift would give -1.
  static_assert(Unity == 256);
  for (; t + 8 <= n; t += 8) {
    __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sum + t));
    __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sum + t + 4));
    // Division by 256 toward zero: negative sums get 255 added first.
    a = _mm_srai_epi32(_mm_add_epi32(a, _mm_srli_epi32(_mm_srai_epi32(a, 31), 24)), 8);
    b = _mm_srai_epi32(_mm_add_epi32(b, _mm_srli_epi32(_mm_srai_epi32(b, 31), 24)), 8);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + t), _mm_packs_epi32(a, b));  // saturating
  }
#endif
  FinishPlain(out + t, sum + t, n - t);
}

// Only the side away from the sound is turned down by the pan. At dx = 240, dy = 0, loud is 256 *
// 320 / 560 = 146 and pan is 128, so left is 73 and right 146.
TGains PlaceGains(int32_t dx, int32_t dy) {
  const int32_t d = IntegerSqrt(int64_t(dx) * dx + int64_t(dy) * dy);
  const int32_t loud = int32_t(int64_t(Unity) * NearPixels / (NearPixels + int64_t(d)));
  const int32_t pan = int32_t(std::clamp<int64_t>(int64_t(dx) * Unity / PanPixels, -Unity, Unity));
  return {loud * (Unity - std::max(pan, 0)) / Unity, loud * (Unity + std::min(pan, 0)) / Unity};
}

int32_t TMixer::Play(TSampleView sound, TGains gains, bool loop) {
  if (!sound.data || sound.count <= 0) return -1;
  int32_t k = 0;
  // The first idle voice wins; if none is idle, k ends at the lowest serial, the oldest start.
  for (int32_t v = 0; v < MixVoices; v++) {
    if (!voices_[size_t(v)].on) {
      k = v;
      break;
    }
    if (voices_[size_t(v)].serial < voices_[size_t(k)].serial) k = v;
  }
  Voice& voice = voices_[size_t(k)];
  voice = Voice{sound, 0, gains, loop, true, ++started_};
  // The low byte is the voice, the bits above it the serial: the first sound, in voice 0, gets
  // 256.
  return int32_t((voice.serial & 0xFFFFFF) << 8) | k;
}

int32_t TMixer::Slot(int32_t handle) const {
  if (handle < 0) return -1;
  const int32_t k = handle & 0xFF;
  if (k >= MixVoices) return -1;
  const Voice& v = voices_[size_t(k)];
  // The serial must match too, or an old handle would reach the sound that took over its voice.
  return v.on && int32_t((v.serial & 0xFFFFFF) << 8) == (handle & ~0xFF) ? k : -1;
}

void TMixer::Stop(int32_t handle) {
  if (const int32_t k = Slot(handle); k >= 0) voices_[size_t(k)].on = false;
}

bool TMixer::Playing(int32_t handle) const { return Slot(handle) >= 0; }

void TMixer::SetGains(int32_t handle, TGains gains) {
  if (const int32_t k = Slot(handle); k >= 0) voices_[size_t(k)].gains = gains;
}

// The serials go on counting, so handles from before do not match sounds started later.
void TMixer::StopAll() {
  for (Voice& v : voices_) v.on = false;
}

int32_t TMixer::Active() const {
  return int32_t(std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.on; }));
}

void TMixer::Render(int16_t* out, int32_t frames) {
  struct Part {
    const int16_t* s;  // n samples of the block
    int32_t left, right;
  };
  std::array<Part, MixVoices> parts;
  while (frames > 0) {
    const int32_t n = std::min(frames, Block);
    int32_t count = 0;
    for (int32_t k = 0; k < MixVoices; k++) {
      Voice& v = voices_[size_t(k)];
      if (!v.on) continue;
      Part& p = parts[size_t(count++)];
      p.left = v.gains.left * master_ / Unity;
      p.right = v.gains.right * master_ / Unity;
      // A sound that ends exactly with the block must take the slow path, which is where it is
      // rewound or switched off.
      if (v.sound.count - v.at > n) {  // the usual case: the block lies inside the sound
        p.s = v.sound.data + v.at;
        v.at += n;
        continue;
      }
      // The sound ends or loops within the block: its samples, wrapped or
      // followed by silence, are copied out.
      int16_t* copy = scratch_.data() + size_t(k) * Block;
      int32_t done = 0;
      while (done < n && v.on) {
        // Play refuses empty sounds, so each run has at least one sample and the loop ends. A
        // looping sound of 100 samples at 90 fills 256 with runs of 10, 100, 100 and 46.
        const int32_t run = std::min(n - done, v.sound.count - v.at);
        std::memcpy(copy + done, v.sound.data + v.at, size_t(run) * sizeof(int16_t));
        done += run;
        v.at += run;
        if (v.at == v.sound.count) {
          if (v.loop)
            v.at = 0;
          else
            v.on = false;
        }
      }
      std::fill(copy + done, copy + n, int16_t(0));
      p.s = copy;
    }
    std::fill(sum_.begin(), sum_.begin() + 2 * n, 0);
    int32_t k = 0;
    for (; k + 2 <= count; k += 2) {
      const Part &a = parts[size_t(k)], &b = parts[size_t(k + 1)];
      detail::Accumulate2(sum_.data(), a.s, b.s, n, a.left, a.right, b.left, b.right);
    }
    if (k < count) {  // the odd one, beside itself at no gain
      const Part& a = parts[size_t(k)];
      detail::Accumulate2(sum_.data(), a.s, a.s, n, a.left, a.right, 0, 0);
    }
    detail::Finish(out, sum_.data(), 2 * n);
    out += 2 * n;
    frames -= n;
  }
}

}  // namespace audio
