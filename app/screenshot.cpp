#include "app/screenshot.h"

#include <cerrno>
#include <cstdio>
#include <utility>

#include "base/diag.h"
#include "resource/bmp.h"

namespace {

std::vector<Screenshot> g_shots;
bool g_numberedPending = false;
constexpr int32_t LastNumber = 9999;

enum class Created { Written, Taken, Failed };

// Creates `name` only if it does not exist yet and writes the bytes into it.
Created WriteNew(const char* name, const std::vector<uint8_t>& bytes) {
  std::FILE* f = std::fopen(name, "wbx");
  if (!f) return errno == EEXIST ? Created::Taken : Created::Failed;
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

}  // namespace

void SetScreenshots(std::vector<Screenshot> shots) { g_shots = std::move(shots); }

void WriteScreenshots(const uint32_t* pixels, int32_t w, int32_t h, int32_t frame) {
  if (!pixels) return;
  for (const Screenshot& s : g_shots) {
    if (s.frame != frame) continue;
    // A failed screenshot must not stop the game; the message says where it went wrong.
    if (!WriteFileBytes(s.file, EncodeBmp24(pixels, w, h)))
      std::fprintf(stderr, "vorn: cannot write screenshot %s\n", s.file.c_str());
  }
}

void RequestNumberedScreenshot() { g_numberedPending = true; }

void WriteNumberedScreenshot(const uint32_t* pixels, int32_t w, int32_t h) {
  if (!g_numberedPending || !pixels) return;
  g_numberedPending = false;
  const std::vector<uint8_t> bytes = EncodeBmp24(pixels, w, h);
  char name[16];
  char line[64];
  // Probed from the first name each time: the working directory may change
  // under the game, and F12 is far too rare for the probes to matter.
  for (int32_t n = 1; n <= LastNumber; n++) {
    std::snprintf(name, sizeof name, "shot%04d.bmp", int(n));
    const Created c = WriteNew(name, bytes);
    if (c == Created::Taken) continue;
    std::snprintf(line, sizeof line,
                  c == Created::Written ? "Screenshot %s\n" : "Cannot write screenshot %s\n", name);
    c == Created::Written ? PrintMsg(line) : Report(line);
    return;
  }
  Report("No screenshot: shot0001.bmp to shot9999.bmp all exist\n");
}
