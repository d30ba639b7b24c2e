// The operating-system services the game uses: one output window with frame
// presentation, a message queue, the keyboard state, the mouse device and the
// millisecond clock. Three back ends implement them: the desktop (SDL2), the
// headless one (memory output, virtual clock, scripted input) and, in the
// browser build, the page's canvas (platform/web). Nothing above this layer
// includes SDL or calls the browser.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// Virtual key codes of the keys the frame loop reads (index into the 256-byte state).
enum : uint8_t {
  VK_RETURN = 0x0D,
  VK_ESCAPE = 0x1B,
  VK_LEFT = 0x25,
  VK_UP = 0x26,
  VK_RIGHT = 0x27,
  VK_DOWN = 0x28,
};
constexpr uint8_t KeyDown = 0x80;  // bit of a key's state byte while it is held

// One scripted input event for the headless back end.
struct InputEvent {
  enum Kind { Move, Press, Release, KeyPress, KeyRelease, Quit, FocusLost, FocusGained };
  int32_t frame = 0;  // applied before the pass that renders this frame (0-based)
  Kind kind = Move;
  int32_t x = 0, y = 0;  // Move: screen position
  int32_t button = 0;    // Press/Release: 0 left, 1 right
  uint8_t key = 0;       // KeyPress/KeyRelease: virtual key
};

struct Config {
  bool headless = false;
  bool window = false;       // desktop: a window instead of the whole screen
  int32_t scale = 2;         // desktop window scale factor
  int32_t frames = -1;       // after this many presented frames Escape reads as down; -1 never
  int32_t clockStepMs = 16;  // headless: virtual milliseconds per presented frame
  bool pageInput = false;    // browser build, headless: the page's events instead of the script
  std::vector<InputEvent> input;
};

// Chooses the back end and its settings; call once before OpenOutput.
void Configure(const Config& config);
const Config& GetConfig();

// Opaque handle of the output window.
struct Window;

// Opens the output of w x h pixels with the given title. On failure prints
// the reason on stderr and returns null.
Window* OpenOutput(const char* title, int32_t w, int32_t h);
// Presents a w x h frame of 0x00RRGGBB pixels (alpha ignored). While the
// window is not focused nothing is shown and the call waits about 1 ms.
void Present(const uint32_t* pixels);
// Closes the output; safe when nothing is open.
void CloseOutput();
// Number of frames presented since the output was opened.
int32_t PresentedFrames();

// A window message taken from the queue. Closing the desktop window ends the
// process at once with exit code 0 and never becomes a message.
struct Message {
  bool quit = false;
  uint32_t wParam = 0;
};
bool PeekMessage();             // true when a message waits
bool GetMessage(Message* msg);  // takes it; false for the quit message
void DispatchMessage(const Message& msg);

// 256 bytes by virtual key, bit 0x80 = down. Returns false on failure.
bool GetKeyboardState(uint8_t keys[256]);

// Milliseconds since some fixed moment.
uint32_t GetTickCount();

// The mouse device: relative movement since the last read and the two buttons.
enum class MouseRead { Ok, InputLost, NotAcquired };
struct MouseSample {
  int32_t dx = 0, dy = 0;
  bool left = false, right = false;
};
bool HasMouse();
bool AcquireMouse();  // true when the program now owns the device (window focused)
void UnacquireMouse();
MouseRead ReadMouse(MouseSample* sample);

// Back-end entry points used by the functions above.
namespace detail {
struct Backend {
  virtual ~Backend() = default;
  virtual Window* Open(const char* title, int32_t w, int32_t h) = 0;
  virtual void Present(const uint32_t* pixels) = 0;
  virtual void Close() = 0;
  virtual bool Peek() = 0;
  virtual bool Get(Message* msg) = 0;
  virtual void Dispatch(const Message& msg) = 0;
  virtual void Keyboard(uint8_t keys[256]) = 0;
  virtual uint32_t Ticks() = 0;
  virtual bool HasMouse() = 0;
  virtual bool Acquire() = 0;
  virtual void Unacquire() = 0;
  virtual MouseRead Read(MouseSample* sample) = 0;
};
Backend* MakeDesktopBackend(const Config& config);
Backend* MakeHeadlessBackend(const Config& config);
Backend* MakeWebBackend(const Config& config);  // browser build only (platform/web)
}  // namespace detail

// Headless only: the last presented frame and its size, for tests.
const std::vector<uint32_t>& HeadlessFrame();

}  // namespace platform
