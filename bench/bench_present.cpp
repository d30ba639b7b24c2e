// Presenting a frame to a real window through the desktop back end (the
// display named by DISPLAY, for example a virtual X server), at window scale
// 1 and 2 and in full screen, beside the scaler alone on every path. Read it
// against BM_Frame (the headless frame) of the same run. Skipped without a display.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include "platform/platform.h"
#include "platform/scale.h"

namespace {

constexpr int32_t W = 640, H = 480;

// A frame of noise in memory of the kind the game's back buffer lives in
// (the copies' speed depends on where their buffers lie).
class PatternFrame {
 public:
  PatternFrame() : pixels_(static_cast<uint32_t*>(platform::AllocateFrameMemory(size_t(W) * H * 4))) {
    for (size_t i = 0; i < size_t(W) * H; i++) pixels_[i] = uint32_t(i * 2654435761u) & 0x00FFFFFFu;
  }
  ~PatternFrame() { platform::FreeFrameMemory(pixels_); }
  PatternFrame(const PatternFrame&) = delete;
  PatternFrame& operator=(const PatternFrame&) = delete;
  const uint32_t* data() const { return pixels_; }

 private:
  uint32_t* pixels_;
};

// Takes the waiting messages until the window has the focus (a window in the
// background presents nothing); false when it never gets it.
bool WaitForFocus(platform::detail::Backend& b) {
  for (int i = 0; i < 300; i++) {
    platform::Message m;
    while (b.Peek()) b.Get(&m);
    if (b.Acquire()) {
      b.Unacquire();
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// Argument: the window scale, or 0 for full screen.
void BM_Present(benchmark::State& state) {
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
    state.SkipWithError("no display (DISPLAY is not set)");
    return;
  }
  platform::Config config;
  config.window = state.range(0) > 0;
  config.scale = state.range(0) > 0 ? int32_t(state.range(0)) : 1;
  std::unique_ptr<platform::detail::Backend> b(platform::detail::MakeDesktopBackend(config));
  if (!b->Open("Vorn present", W, H)) {
    state.SkipWithError("the window did not open");
    return;
  }
  if (!WaitForFocus(*b)) {
    state.SkipWithError("the window never got the focus");
    return;
  }
  const PatternFrame frame;
  for (auto _ : state) b->Present(frame.data());
  b->Close();
}
BENCHMARK(BM_Present)->ArgName("scale")->Arg(1)->Arg(2)->Arg(0)->Unit(benchmark::kMicrosecond);

// The scaler alone into memory: path (0 scalar, 1 SSE2, 2 AVX2) and factor.
void BM_ScaleFrame(benchmark::State& state) {
  const auto path = static_cast<platform::ScalePath>(state.range(0));
  if (!platform::ScalePathAvailable(path)) {
    state.SkipWithError("this processor lacks the path");
    return;
  }
  const int32_t factor = int32_t(state.range(1));
  const PatternFrame frame;
  std::vector<uint32_t> window(size_t(W) * factor * size_t(H) * factor);
  for (auto _ : state) {
    platform::ScaleFrame(path, frame.data(), W, H, window.data(), W * factor, factor);
    benchmark::DoNotOptimize(window.data());
    benchmark::ClobberMemory();
  }
  state.SetLabel(platform::ScalePathName(path));
}
BENCHMARK(BM_ScaleFrame)
    ->ArgNames({"path", "factor"})
    ->ArgsProduct({{0, 1, 2}, {1, 2, 3}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
