// The game's own mixer: integer arithmetic at SoundRate, stereo, MixVoices
// voices of 16-bit mono sounds, each with its own left and right gain (times
// the master gain), summed in 32 bits and saturated to 16 bits. It owns no
// samples: a voice points into a sound bank that outlives it.
#pragma once

#include <array>
#include <cstdint>

namespace audio {

constexpr int32_t MixVoices = 24;
constexpr int32_t Unity = 256;  // gains are in 1/256

struct TSampleView {
  const int16_t* data = nullptr;
  int32_t count = 0;  // samples
};

struct TGains {
  int32_t left = Unity, right = Unity;  // 0..Unity
  bool operator==(const TGains&) const = default;
};

// The gains of a sound at (dx, dy) screen pixels from the middle of the map
// window: loudness falls with the distance (Unity at the middle, half at
// NearPixels), the pan follows dx (full to one side at PanPixels and beyond).
constexpr int32_t NearPixels = 320, PanPixels = 480;
TGains PlaceGains(int32_t dx, int32_t dy);

// v clipped to the 16-bit range.
constexpr int16_t Saturate(int32_t v) { return int16_t(v > 32767 ? 32767 : v < -32768 ? -32768 : v); }

namespace detail {
// The mixer's inner loop, two voices at once: acc[2t] += a[t] * leftA +
// b[t] * leftB, acc[2t + 1] the same with the right gains, for t < n; with
// SSE2 where the processor has it (every x86-64), and the plain loop it must equal.
void Accumulate2(int32_t* acc, const int16_t* a, const int16_t* b, int32_t n, int32_t leftA, int32_t rightA,
                 int32_t leftB, int32_t rightB);
void Accumulate2Plain(int32_t* acc, const int16_t* a, const int16_t* b, int32_t n, int32_t leftA,
                      int32_t rightA, int32_t leftB, int32_t rightB);
// out[t] = Saturate(sum[t] / Unity), the division toward zero; the same two ways.
void Finish(int16_t* out, const int32_t* sum, int32_t n);
void FinishPlain(int16_t* out, const int32_t* sum, int32_t n);
}  // namespace detail

class TMixer {
 public:
  // Starts a sound and returns its handle (never negative), or -1 for an
  // empty sound. With every voice busy the voice that started first is
  // taken over.
  int32_t Play(TSampleView sound, TGains gains, bool loop = false);
  void Stop(int32_t handle);  // nothing when the handle's sound has ended already
  bool Playing(int32_t handle) const;
  void SetGains(int32_t handle, TGains gains);  // a sound that moves
  void StopAll();
  // Master gain 0..Unity, applied to every voice's gains.
  void SetMaster(int32_t gain) { master_ = gain < 0 ? 0 : gain > Unity ? Unity : gain; }
  int32_t Master() const { return master_; }
  // Mixes the next `frames` stereo frames (left, right) into out and moves every voice on.
  void Render(int16_t* out, int32_t frames);
  int32_t Active() const;

 private:
  struct Voice {
    TSampleView sound;
    int32_t at = 0;  // next sample
    TGains gains;
    bool loop = false;
    bool on = false;
    uint32_t serial = 0;  // start order; the handle's generation
  };
  int32_t Slot(int32_t handle) const;

  static constexpr int32_t Block = 256;  // frames summed at a time
  std::array<Voice, MixVoices> voices_{};
  std::array<int32_t, 2 * Block> sum_{};
  std::array<int16_t, MixVoices * Block> scratch_{};  // a block of each voice whose sound ends or loops in it
  uint32_t started_ = 0;
  int32_t master_ = Unity;
};

}  // namespace audio
