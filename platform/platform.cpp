// Back-end selection and the parts common to both back ends: frame counting,
// the --frames Escape, the clock read once per frame, and the recording of
// what the game read.
#include "platform/platform.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "base/regular_file.h"
#include "platform/game_clock.h"
#include "platform/record.h"

namespace platform {
namespace {

Config g_config;
// Never destroyed at exit: the window system's fatal-error handler (a lost
// display) ends the process through exit(), and a back end torn down then
// would call into the broken connection again, which can hang the process.
// The game closes the output itself; the operating system takes the rest.
std::unique_ptr<detail::Backend>& g_backend = *new std::unique_ptr<detail::Backend>;
int32_t g_presented = 0;
int32_t g_tickFrame = -1;  // the frame g_tick was read in; -1 none yet
uint32_t g_tick = 0;
GameClock g_clock;
std::unique_ptr<Recorder> g_recorder;

detail::Backend& Backend() {
  if (!g_backend) Configure(g_config);
  return *g_backend;
}

}  // namespace

void Configure(const Config& config) {
#if defined(__EMSCRIPTEN__)
  // The page's canvas in every case; it takes the headless clock and script when asked.
  detail::InstallBackend(config, detail::MakeWebBackend(config));
#else
  detail::InstallBackend(
      config, config.headless ? detail::MakeHeadlessBackend(config) : detail::MakeDesktopBackend(config));
#endif
}

void detail::InstallBackend(const Config& config, Backend* backend) {
  g_config = config;
  g_backend.reset(backend);
  g_presented = 0;
  g_tickFrame = -1;
  g_clock = GameClock{};
}

bool StartRecording(const std::string& path, std::string* error, const std::vector<std::string>& setup) {
  std::FILE* f = nullptr;
  const OpenResult opened = OpenRegularFileForWriting(path.c_str(), WriteMode::Truncate, &f);
  if (opened != OpenResult::Ok) {
    *error = path + ": cannot create the recording (" + DescribeOpenFailure(opened, errno) + ")";
    return false;
  }
  g_recorder = std::make_unique<Recorder>(f, path, setup);
  return true;
}

void NoteInRecording(const std::string& text) {
  if (g_recorder) g_recorder->Comment(text);
}

bool StopRecording(std::string* error) {
  if (!g_recorder) return true;
  const bool ok = g_recorder->Close(error);
  g_recorder.reset();
  return ok;
}

const Config& GetConfig() { return g_config; }

Window* OpenOutput(const char* title, int32_t w, int32_t h) {
  g_presented = 0;
  Window* window = Backend().Open(title, w, h);
  if (window && g_recorder) g_recorder->Opened(w, h);
  return window;
}

void Present(const uint32_t* pixels) {
  Backend().Present(pixels);
  g_presented++;
  if (g_recorder) g_recorder->EndOfFrame();
}

void CloseOutput() {
  if (g_backend) g_backend->Close();
}

int32_t PresentedFrames() { return g_presented; }

bool PeekMessage() { return Backend().Peek(); }
bool GetMessage(Message* msg) {
  const bool taken = Backend().Get(msg);
  if (g_recorder) g_recorder->Taken(g_presented, taken, *msg);
  return taken;
}
void DispatchMessage(const Message& msg) { Backend().Dispatch(msg); }

bool FrameLimitReached() { return g_config.frames >= 0 && g_presented >= g_config.frames; }

bool GetKeyboardState(uint8_t keys[256]) {
  Backend().Keyboard(keys);
  if (FrameLimitReached()) keys[VK_ESCAPE] |= KeyDown;
  if (g_recorder) g_recorder->Keys(g_presented, keys);
  return true;
}

uint32_t GetTickCount() {
  if (g_tickFrame != g_presented) {
    g_tick = g_clock.Advance(Backend().Ticks());
    g_tickFrame = g_presented;
    if (g_recorder) g_recorder->Tick(g_presented, g_tick);
  }
  return g_tick;
}

uint32_t BackEndTicks() { return Backend().Ticks(); }

bool FullScreen() { return Backend().FullScreen(); }

bool HasFocus() { return Backend().HasFocus(); }

bool HasMouse() { return Backend().HasMouse(); }

bool AcquireMouse() {
  const bool ok = Backend().Acquire();
  if (g_recorder) g_recorder->Acquired(g_presented, ok);
  return ok;
}

void UnacquireMouse() { Backend().Unacquire(); }

MouseRead ReadMouse(MouseSample* sample) {
  const MouseRead result = Backend().Read(sample);
  if (g_recorder) g_recorder->Mouse(g_presented, result, *sample);
  return result;
}

}  // namespace platform
