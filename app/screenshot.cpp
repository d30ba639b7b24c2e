#include "app/screenshot.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "base/diag.h"
#include "base/regular_file.h"
#include "resource/bmp.h"

namespace {

std::vector<Screenshot> g_shots;
bool g_numberedPending = false;
constexpr int32_t LastNumber = 9999;

enum class Created { Written, Taken, Failed };

// Creates `name` only if it does not exist yet and writes the bytes into it.
Created WriteNew(const char* name, const std::vector<uint8_t>& bytes) {
  std::FILE* f = nullptr;
  if (OpenRegularFileForWriting(name, WriteMode::Create, &f) != OpenResult::Ok)
    return errno == EEXIST ? Created::Taken : Created::Failed;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  if (std::fclose(f) != 0 || !ok) {
    std::remove(name);  // no half-written picture under a name the next shot would skip
    return Created::Failed;
  }
  return Created::Written;
}

void Report(const char* line) {
  PrintMsg(line);
  std::fputs(line, stderr);
}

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
    const std::vector<uint8_t> bytes = EncodeBmp24(pixels, w, h);
    std::string why;
    const bool ok = ReplaceFile(s.file, bytes.data(), bytes.size(), &why);
    g_state[k] = ok ? ShotState::Written : ShotState::Failed;
    if (!ok) std::fprintf(stderr, "vorn: cannot write screenshot %s: %s\n", s.file.c_str(), why.c_str());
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

void RequestNumberedScreenshot() { g_numberedPending = true; }

const char* WriteNumberedScreenshot(const uint32_t* pixels, int32_t w, int32_t h) {
  if (!g_numberedPending || !pixels) return nullptr;
  g_numberedPending = false;
  const std::vector<uint8_t> bytes = EncodeBmp24(pixels, w, h);
  char name[16];
  static char line[64];
  auto said = [] {
    line[std::strcspn(line, "\n")] = '\0';
    return line;
  };
  // Probed from the first name each time: the working directory may change
  // under the game, and F12 is far too rare for the probes to matter.
  for (int32_t n = 1; n <= LastNumber; n++) {
    std::snprintf(name, sizeof name, "shot%04d.bmp", int(n));
    const Created c = WriteNew(name, bytes);
    if (c == Created::Taken) continue;
    std::snprintf(line, sizeof line,
                  c == Created::Written ? "Screenshot %s\n" : "Cannot write screenshot %s\n", name);
    c == Created::Written ? PrintMsg(line) : Report(line);
    return said();
  }
  std::snprintf(line, sizeof line, "No screenshot: shot0001.bmp to shot9999.bmp all exist\n");
  Report(line);
  return said();
}
