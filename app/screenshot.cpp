#include "app/screenshot.h"

#include <cstdio>
#include <utility>

#include "resource/bmp.h"

namespace {
std::vector<Screenshot> g_shots;
enum class ShotState : uint8_t { Pending, Written, Failed };
std::vector<ShotState> g_state;  // by index into g_shots
}  // namespace

void SetScreenshots(std::vector<Screenshot> shots) {
  g_shots = std::move(shots);
  g_state.assign(g_shots.size(), ShotState::Pending);
}

void WriteScreenshots(const uint32_t* pixels, int32_t w, int32_t h, int32_t frame) {
  if (!pixels) return;
  for (size_t k = 0; k < g_shots.size(); k++) {
    const Screenshot& s = g_shots[k];
    if (s.frame != frame) continue;
    // A failed screenshot must not stop the game; the message says where it went wrong.
    const bool ok = WriteFileBytes(s.file, EncodeBmp24(pixels, w, h));
    g_state[k] = ok ? ShotState::Written : ShotState::Failed;
    if (!ok) std::fprintf(stderr, "vorn: cannot write screenshot %s\n", s.file.c_str());
  }
}

int32_t ReportMissingScreenshots() {
  int32_t missing = 0;
  for (size_t k = 0; k < g_shots.size(); k++) {
    if (g_state[k] == ShotState::Written) continue;
    missing++;
    const char* why =
        g_state[k] == ShotState::Failed ? "the file could not be written" : "the run ended before that frame";
    std::fprintf(stderr, "vorn: screenshot %s of frame %d was not written: %s\n", g_shots[k].file.c_str(),
                 g_shots[k].frame, why);
  }
  return missing;
}
