// Back-end selection and the parts common to both back ends: frame counting
// and the --frames Escape.
#include "platform/platform.h"

#include <cstdio>
#include <memory>

namespace platform {
namespace {

Config g_config;
std::unique_ptr<detail::Backend> g_backend;
int32_t g_presented = 0;

detail::Backend& Backend() {
  if (!g_backend) Configure(g_config);
  return *g_backend;
}

}  // namespace

void Configure(const Config& config) {
  g_config = config;
#if defined(__EMSCRIPTEN__)
  // The page's canvas in every case; it takes the headless clock and script when asked.
  g_backend.reset(detail::MakeWebBackend(config));
#else
  g_backend.reset(config.headless ? detail::MakeHeadlessBackend(config) : detail::MakeDesktopBackend(config));
#endif
  g_presented = 0;
}

const Config& GetConfig() { return g_config; }

Window* OpenOutput(const char* title, int32_t w, int32_t h) {
  g_presented = 0;
  return Backend().Open(title, w, h);
}

void Present(const uint32_t* pixels) {
  Backend().Present(pixels);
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
