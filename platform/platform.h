// The operating-system services the game uses: one output window with frame
// presentation, a message queue, the keyboard state, the mouse device and the
// millisecond clock. Three back ends implement them: the desktop (SDL2), the
// headless one (memory output, virtual clock, scripted input) and, in the
// browser build, the page's canvas (platform/web). Nothing above this layer
// includes SDL or calls the browser.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// Virtual key codes of the keys the frame loop reads (index into the 256-byte state).
enum : uint8_t {
  VK_TAB = 0x09,
  VK_RETURN = 0x0D,
  VK_SHIFT = 0x10,  // either Shift key
  VK_MENU = 0x12,   // either Alt key
  VK_ESCAPE = 0x1B,
  VK_SPACE = 0x20,
  VK_LEFT = 0x25,
  VK_UP = 0x26,
  VK_RIGHT = 0x27,
  VK_DOWN = 0x28,
  VK_M = 0x4D,
  VK_F1 = 0x70,
  VK_F5 = 0x74,
  VK_F9 = 0x78,
  VK_F10 = 0x79,
  VK_F12 = 0x7B,
};
constexpr uint8_t KeyDown = 0x80;  // bit of a key's state byte while it is held

// One scripted input event for the headless back end.
struct InputEvent {
  enum Kind {
    Move,
    Press,
    Release,
    KeyPress,
    KeyRelease,
    Quit,
    FocusLost,
    FocusGained,
    Close,
    Tick,
    Message
  };
  int32_t frame = 0;  // applied before the pass that renders this frame (0-based)
  Kind kind = Move;
  int32_t x = 0, y = 0;  // Move: screen position
  int32_t button = 0;    // Press/Release: 0 left, 1 right
  uint8_t key = 0;       // KeyPress/KeyRelease: virtual key
  uint32_t ms = 0;       // Tick: the clock's reading at this frame (later: ms more than at the frame before)
  uint32_t step = 0;     // Tick: ms the clock advances at every frame after this one
  bool later = false;    // Tick: ms counts from the reading of the frame before
};

struct Config {
  bool headless = false;
  bool window = false;          // desktop: a window instead of the whole screen
  int32_t scale = 2;            // desktop window scale factor
  int32_t frames = -1;          // after this many presented frames Escape reads as down; -1 never
  int32_t clockStepUs = 16000;  // headless: virtual microseconds per presented frame (the clock reads ms)
  bool keepFrame = false;       // headless: copy each presented frame for HeadlessFrame (tests)
  int32_t fps = 0;              // desktop: at most this many frames a second, sleeping; 0 uncapped
  bool pageInput = false;       // browser build, headless: the page's events instead of the script
  // Desktop: the longest wait for a window event per frame while the window
  // is in the background (nothing is drawn then). A game over the network
  // waits less, so the other machine's game is not held to this pace.
  int32_t backgroundWaitMs = 100;
  std::vector<InputEvent> input;
};

// Chooses the back end and its settings; call once before OpenOutput.
void Configure(const Config& config);
const Config& GetConfig();

// Zeroed memory for the back buffer, which every frame draws all over: in
// large pages where the system offers them on request (Linux), since with
// small pages the frame's cost varied by up to 1.8x from run to run with
// where its pages happened to lie in the caches. Null when none is left.
void* AllocateFrameMemory(size_t bytes);
void FreeFrameMemory(void* memory);

// Opaque handle of the output window.
struct Window;

// Opens the output of w x h pixels with the given title. On failure prints
// the reason on stderr and returns null.
Window* OpenOutput(const char* title, int32_t w, int32_t h);
// Presents a w x h frame of 0x00RRGGBB pixels (alpha ignored), scaled to fit
// the window. While the window is not focused nothing is shown and the call
// waits for the next window event (at most 100 ms). With a frame cap it
// sleeps until the frame's time has come.
void Present(const uint32_t* pixels);
// Closes the output; safe when nothing is open.
void CloseOutput();
// Number of frames presented since the output was opened.
int32_t PresentedFrames();

// A window message taken from the queue. Closing the window (its close
// button, the window manager, an interrupt) posts the quit message marked
// `closed`: the loop ends as at the quit message, then shuts down in order.
struct Message {
  bool quit = false;
  bool closed = false;
  uint32_t wParam = 0;
};
bool PeekMessage();             // true when a message waits
bool GetMessage(Message* msg);  // takes it; false for the quit message
void DispatchMessage(const Message& msg);

// 256 bytes by virtual key, bit 0x80 = down. Returns false on failure.
// Once --frames frames have been presented Escape reads as down.
bool GetKeyboardState(uint8_t keys[256]);
// True once --frames frames have been presented: the program ends, whatever Escape does on its screen.
bool FrameLimitReached();

// The game clock (platform/game_clock.h) in milliseconds since some fixed
// moment, from the back end's clock read once per presented frame: every read
// until the next Present answers the same, so one value per frame is the whole
// of what a recording needs to replay it. Frames shorter than 16 ms see it
// advance 16 ms at a time.
uint32_t GetTickCount();
// The back end's own clock as this frame reads it, before the game clock
// holds short frames back: what a recording's clock lines replay (tests).
uint32_t BackEndTicks();

// True while the output takes the whole screen; Alt+Enter switches it.
bool FullScreen();
// True while the window has the input focus (the headless one: until a
// scripted focus-lost, and again after a focus-gained).
bool HasFocus();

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
  virtual bool FullScreen() = 0;
  virtual bool HasMouse() = 0;
  virtual bool Acquire() = 0;
  virtual void Unacquire() = 0;
  virtual MouseRead Read(MouseSample* sample) = 0;
  virtual bool HasFocus() { return true; }
};
// Tests: makes backend (owned from now on) the one in use, as Configure would.
void InstallBackend(const Config& config, Backend* backend);
Backend* MakeDesktopBackend(const Config& config);
Backend* MakeHeadlessBackend(const Config& config);
Backend* MakeWebBackend(const Config& config);  // browser build only (platform/web)
}  // namespace detail

// Headless only: the last frame presented while focused, kept when the
// configuration asks for it (keepFrame); otherwise it stays black.
const std::vector<uint32_t>& HeadlessFrame();
// Headless only: adds an input event while the game runs, for drivers that
// choose their input from what they see (the soak). An event of a frame
// already begun takes effect at the next read of the input. False when no
// headless output exists.
bool PushHeadlessInput(const InputEvent& event);

}  // namespace platform
