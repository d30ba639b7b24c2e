// The desktop's audio device over SDL2: SDL's callback runs on its own
// thread and only copies from a ring of stereo frames that the frame loop
// fills (one writer, one reader, positions in atomics); a ring that runs dry
// plays silence. The frame loop keeps the ring filled to a small target, so
// a sound started in a frame is heard about that long later.
#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "platform/audio.h"
#include "platform/platform.h"

namespace platform {
namespace {

constexpr int32_t RingFrames = 8192;    // a power of two
constexpr int32_t DeviceFrames = 256;   // frames per callback (11.6 ms at 22 050 Hz)
constexpr int32_t TargetMs = 30;        // the ring's fill after each frame, in the foreground
constexpr int32_t BackgroundMs = 200;   // ... in the background, whose frames come up to 100 ms apart
constexpr int32_t MaxLatencies = 4096;  // latencies kept for the report

// Some audio libraries SDL loads print their failures straight to stderr
// (the sound server or card they did not find); SDL reports the same in
// SDL_GetError, which the log gets. Start-up is single-threaded here, so
// stderr is pointed away only around SDL's probing of the drivers.
class QuietStderr {
 public:
  QuietStderr() {
    std::fflush(stderr);
    saved_ = dup(2);
    const int null = open("/dev/null", O_WRONLY);
    if (saved_ >= 0 && null >= 0) dup2(null, 2);
    if (null >= 0) close(null);
  }
  ~QuietStderr() {
    if (saved_ < 0) return;
    dup2(saved_, 2);
    close(saved_);
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_ = -1;
};

int64_t NowMicroseconds() {
  using namespace std::chrono;
  return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

class SdlAudioOut final : public detail::AudioOut {
 public:
  bool Open(int32_t rate, std::string* why) {
    rate_ = rate;
    QuietStderr quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      *why = std::string("no audio system (") + SDL_GetError() + ")";
      return false;
    }
    started_ = true;
    SDL_AudioSpec want{}, have{};
    want.freq = rate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = DeviceFrames;
    want.callback = &SdlAudioOut::Callback;
    want.userdata = this;
    // SDL converts to whatever the device plays.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) {
      *why = std::string("no audio device (") + SDL_GetError() + ")";
      return false;
    }
    driver_ = SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "?";
    SDL_PauseAudioDevice(device_, 0);
    return true;
  }

  ~SdlAudioOut() override { Shut(); }

  int32_t Wanted(uint32_t) override {
    const int64_t fill =
        int64_t(written_.load(std::memory_order_relaxed) - read_.load(std::memory_order_acquire));
    const int32_t ms = HasFocus() ? TargetMs : BackgroundMs;
    const int64_t target = int64_t(rate_) * ms / 1000;
    return int32_t(std::clamp<int64_t>(target - fill, 0, RingFrames - fill));
  }

  void Write(const int16_t* stereo, int32_t frames) override {
    uint64_t w = written_.load(std::memory_order_relaxed);
    for (int32_t k = 0; k < frames; k++, w++) {
      uint32_t v;
      std::memcpy(&v, stereo + 2 * k, sizeof v);
      ring_[size_t(w & (RingFrames - 1))] = v;
    }
    written_.store(w, std::memory_order_release);
  }

  void Mark() override {
    // One measurement at a time: a mark still waiting for its frame is kept.
    if (markTime_.load(std::memory_order_acquire) != 0) return;
    markFrame_.store(written_.load(std::memory_order_relaxed), std::memory_order_relaxed);
    markTime_.store(NowMicroseconds(), std::memory_order_release);
  }

  bool Close(std::string* report, std::string*) override {
    Shut();
    const int32_t n = std::min(latencyCount_.load(), MaxLatencies);
    if (n > 0) {
      std::array<int32_t, MaxLatencies> sorted{};
      std::copy(latencies_.begin(), latencies_.begin() + n, sorted.begin());
      std::sort(sorted.begin(), sorted.begin() + n);
      char line[200];
      std::snprintf(
          line, sizeof line,
          "Sound latency (%s, %d sounds): median %.1f ms, max %.1f ms from the frame to the device's "
          "callback, which plays %.1f ms a call; %d frames of silence for want of samples.\n",
          driver_.c_str(), n, sorted[size_t(n / 2)] / 1000.0, sorted[size_t(n - 1)] / 1000.0,
          DeviceFrames * 1000.0 / rate_, underrun_.load());
      *report = line;
    }
    return true;
  }

 private:
  void Shut() {
    if (device_) SDL_CloseAudioDevice(device_);
    device_ = 0;
    if (started_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    started_ = false;
  }

  static void SDLCALL Callback(void* self, Uint8* stream, int len) {
    static_cast<SdlAudioOut*>(self)->Fill(reinterpret_cast<uint32_t*>(stream), len / 4);
  }

  // On SDL's thread.
  void Fill(uint32_t* out, int32_t frames) {
    const uint64_t r = read_.load(std::memory_order_relaxed);
    const uint64_t w = written_.load(std::memory_order_acquire);
    const int32_t n = int32_t(std::min<uint64_t>(w - r, uint64_t(frames)));
    for (int32_t k = 0; k < n; k++) out[k] = ring_[size_t((r + uint64_t(k)) & (RingFrames - 1))];
    std::fill(out + n, out + frames, 0u);
    if (n < frames && w != 0) underrun_.fetch_add(frames - n, std::memory_order_relaxed);
    read_.store(r + uint64_t(n), std::memory_order_release);
    const int64_t since = markTime_.load(std::memory_order_acquire);
    if (since != 0) {
      const uint64_t at = markFrame_.load(std::memory_order_relaxed);
      if (at < r + uint64_t(n)) {
        // The marked frame plays this far into the buffer handed over now.
        const int64_t into = int64_t(at > r ? at - r : 0) * 1000000 / rate_;
        const int32_t k = latencyCount_.fetch_add(1, std::memory_order_relaxed);
        if (k < MaxLatencies) latencies_[size_t(k)] = int32_t(NowMicroseconds() - since + into);
        markTime_.store(0, std::memory_order_release);
      }
    }
  }

  int32_t rate_ = 0;
  bool started_ = false;
  SDL_AudioDeviceID device_ = 0;
  std::string driver_;
  std::array<uint32_t, RingFrames> ring_{};  // left in the low half, as the samples lie in memory
  std::atomic<uint64_t> written_{0}, read_{0};
  std::atomic<uint64_t> markFrame_{0};
  std::atomic<int64_t> markTime_{0};
  std::atomic<int32_t> underrun_{0};
  std::atomic<int32_t> latencyCount_{0};
  std::array<int32_t, MaxLatencies> latencies_{};
};

}  // namespace

detail::AudioOut* detail::OpenDeviceAudio(int32_t rate, std::string* why) {
  auto* out = new SdlAudioOut;
  if (out->Open(rate, why)) return out;
  delete out;
  return nullptr;
}

}  // namespace platform
