// The recorder's share of a frame: what --record adds to one pass that
// renders a frame, when nothing changes (the usual frame) and when the
// pointer moves, a key goes down and up and the clock leaves its step (a
// busy one). Compare with BM_Frame of the same run.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "platform/record.h"

namespace {

void RecordFrames(benchmark::State& state, bool busy) {
  std::FILE* sink = std::fopen("/dev/null", "w");
  if (!sink) {
    state.SkipWithError("cannot open /dev/null");
    return;
  }
  platform::Recorder recorder(sink, "/dev/null");
  recorder.Opened(640, 480);
  uint8_t keys[256] = {};
  int32_t frame = 0;
  uint32_t ms = 10000000;
  for (auto _ : state) {
    if (busy) keys[platform::VK_RETURN] ^= platform::KeyDown;
    recorder.Keys(frame, keys);
    if (busy) ms += 16 + uint32_t(frame & 1);  // 16 and 17 ms in turn: a clock line every frame
    recorder.Tick(frame, ms);
    const platform::MouseSample sample{busy ? (frame & 1 ? 3 : -3) : 0, 0, false, false};
    recorder.Mouse(frame, platform::MouseRead::Ok, sample);
    recorder.EndOfFrame();
    frame++;
  }
}

void BM_RecordQuietFrame(benchmark::State& state) { RecordFrames(state, false); }
void BM_RecordBusyFrame(benchmark::State& state) { RecordFrames(state, true); }
BENCHMARK(BM_RecordQuietFrame);
BENCHMARK(BM_RecordBusyFrame);

}  // namespace
