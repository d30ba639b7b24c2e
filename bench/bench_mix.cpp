// The mixer's share of a frame: 16 voices of the game's own sounds (16 ms of
// stereo at the mixing rate, as one frame of 60 a second asks for). Compare
// with BM_Frame of the same run; the goal is under 2 % of a frame.
#include <benchmark/benchmark.h>

#include <array>
#include <string>
#include <vector>

#include "audio/mixer.h"
#include "resource/archive_format.h"
#include "resource/sound_format.h"

namespace {

void BM_MixFrame16Voices(benchmark::State& state) {
  TArchiveReader archive;
  if (archive.Open(std::string(VORN_DATA_DIR) + "/" + SoundArchiveName)) {
    state.SkipWithError("no sound.res in the build's data");
    return;
  }
  std::vector<std::vector<int16_t>> sounds;
  for (int32_t id = 0; id < SoundCount; id++) {
    std::vector<uint8_t> bytes;
    if (archive.Read(id, &bytes)) continue;
    std::vector<int16_t> s(bytes.size() / 2);
    for (size_t n = 0; n < s.size(); n++) s[n] = int16_t(uint16_t(bytes[2 * n] | bytes[2 * n + 1] << 8));
    sounds.push_back(std::move(s));
  }
  audio::TMixer mixer;
  // Every voice a loop, so that 16 play in every frame measured.
  for (int32_t v = 0; v < 16; v++) {
    const auto& s = sounds[size_t(v) % sounds.size()];
    mixer.Play({s.data(), int32_t(s.size())}, audio::PlaceGains(v * 37 - 300, v * 11), true);
  }
  mixer.SetMaster(audio::Unity * 8 / 10);
  constexpr int32_t Frames = SoundRate * 16 / 1000;  // 352
  std::array<int16_t, 2 * Frames> out{};
  for (auto _ : state) {
    mixer.Render(out.data(), Frames);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.counters["voices"] = mixer.Active();
}
BENCHMARK(BM_MixFrame16Voices)->Unit(benchmark::kMicrosecond);

}  // namespace
