// Back-end selection and the parts common to both back ends: frame counting,
// the --frames Escape and the screenshots.
#include "platform/platform.h"

#include <cstdio>
#include <memory>

#include "resource/bmp.h"

namespace platform {
namespace {

Config g_config;
std::unique_ptr<detail::Backend> g_backend;
int32_t g_presented = 0;
int32_t g_width = 0;
int32_t g_height = 0;

detail::Backend& Backend() {
  if (!g_backend) Configure(g_config);
  return *g_backend;
}

void WriteScreenshots(const uint32_t* pixels) {
  for (const Screenshot& s : g_config.screenshots) {
    if (s.frame != g_presented) continue;
    // A failed screenshot must not stop the game; the message says where it went wrong.
    if (!WriteFileBytes(s.file, EncodeBmp24(pixels, g_width, g_height)))
      std::fprintf(stderr, "vorn: cannot write screenshot %s\n", s.file.c_str());
  }
}

}  // namespace

void Configure(const Config& config) {
  g_config = config;
  g_backend.reset(config.headless ? detail::MakeHeadlessBackend(config) : detail::MakeDesktopBackend(config));
  g_presented = 0;
}

const Config& GetConfig() { return g_config; }

Window* OpenOutput(const char* title, int32_t w, int32_t h) {
  g_presented = 0;
  g_width = w;
  g_height = h;
  return Backend().Open(title, w, h);
}

void Present(const uint32_t* pixels) {
  Backend().Present(pixels);
  if (pixels) WriteScreenshots(pixels);
  g_presented++;
}

void CloseOutput() {
  if (g_backend) g_backend->Close();
}

int32_t PresentedFrames() { return g_presented; }

bool PeekMessage() { return Backend().Peek(); }
bool GetMessage(Message* msg) { return Backend().Get(msg); }
void DispatchMessage(const Message& msg) { Backend().Dispatch(msg); }

bool GetKeyboardState(uint8_t keys[256]) {
  Backend().Keyboard(keys);
  if (g_config.frames >= 0 && g_presented >= g_config.frames) keys[VK_ESCAPE] |= KeyDown;
  return true;
}

uint32_t GetTickCount() { return Backend().Ticks(); }

bool HasMouse() { return Backend().HasMouse(); }
bool AcquireMouse() { return Backend().Acquire(); }
void UnacquireMouse() { Backend().Unacquire(); }
MouseRead ReadMouse(MouseSample* sample) { return Backend().Read(sample); }

}  // namespace platform
