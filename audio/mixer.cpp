#include "audio/mixer.h"

#include <algorithm>
#include <cstdlib>

namespace audio {
namespace {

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

TGains PlaceGains(int32_t dx, int32_t dy) {
  const int32_t d = IntegerSqrt(int64_t(dx) * dx + int64_t(dy) * dy);
  const int32_t loud = int32_t(int64_t(Unity) * NearPixels / (NearPixels + int64_t(d)));
  const int32_t pan = int32_t(std::clamp<int64_t>(int64_t(dx) * Unity / PanPixels, -Unity, Unity));
  return {loud * (Unity - std::max(pan, 0)) / Unity, loud * (Unity + std::min(pan, 0)) / Unity};
}

int32_t TMixer::Play(TSampleView sound, TGains gains, bool loop) {
  if (!sound.data || sound.count <= 0) return -1;
  int32_t k = 0;
  for (int32_t v = 0; v < MixVoices; v++) {
    if (!voices_[size_t(v)].on) {
      k = v;
      break;
    }
    if (voices_[size_t(v)].serial < voices_[size_t(k)].serial) k = v;
  }
  Voice& voice = voices_[size_t(k)];
  voice = Voice{sound, 0, gains, loop, true, ++started_};
  return int32_t((voice.serial & 0xFFFFFF) << 8) | k;
}

int32_t TMixer::Slot(int32_t handle) const {
  if (handle < 0) return -1;
  const int32_t k = handle & 0xFF;
  if (k >= MixVoices) return -1;
  const Voice& v = voices_[size_t(k)];
  return v.on && int32_t((v.serial & 0xFFFFFF) << 8) == (handle & ~0xFF) ? k : -1;
}

void TMixer::Stop(int32_t handle) {
  if (const int32_t k = Slot(handle); k >= 0) voices_[size_t(k)].on = false;
}

bool TMixer::Playing(int32_t handle) const { return Slot(handle) >= 0; }

void TMixer::StopAll() {
  for (Voice& v : voices_) v.on = false;
}

int32_t TMixer::Active() const {
  return int32_t(std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.on; }));
}

void TMixer::Render(int16_t* out, int32_t frames) {
  while (frames > 0) {
    const int32_t n = std::min(frames, Block);
    std::fill(sum_.begin(), sum_.begin() + 2 * n, 0);
    for (Voice& v : voices_) {
      if (!v.on) continue;
      int32_t done = 0;
      while (done < n && v.on) {
        const int32_t run = std::min(n - done, v.sound.count - v.at);
        const int16_t* s = v.sound.data + v.at;
        int32_t* acc = sum_.data() + 2 * done;
        const int32_t l = v.gains.left, r = v.gains.right;
        for (int32_t t = 0; t < run; t++) {
          acc[2 * t] += s[t] * l;
          acc[2 * t + 1] += s[t] * r;
        }
        done += run;
        v.at += run;
        if (v.at == v.sound.count) {
          if (v.loop)
            v.at = 0;
          else
            v.on = false;
        }
      }
    }
    for (int32_t t = 0; t < 2 * n; t++) out[t] = Saturate((sum_[size_t(t)] / Unity) * master_ / Unity);
    out += 2 * n;
    frames -= n;
  }
}

}  // namespace audio
