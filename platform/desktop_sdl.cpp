// The desktop back end over SDL2: the whole screen or a resizable window, the
// picture scaled by the largest whole factor that fits (platform/scale.h) into
// the window's own surface; SDL's renderer only where that surface cannot be
// had. SDL's event queue is the message queue; the mouse is in relative mode
// while the window has the focus, and the system pointer shows while it has not.
// A pointer that jumps (placed at once rather than moved: platform/x11_pointer.h)
// takes the game cursor with it to the frame pixel under it.
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/input_latch.h"
#include "platform/pace.h"
#include "platform/platform.h"
#include "platform/pointer.h"
#include "platform/scale.h"
#include "platform/x11_pointer.h"

namespace platform {
namespace {

bool HaveDisplay() {
  // SDL falls back to an invisible off-screen driver by itself; a player
  // without a display must hear about it instead of a silent success.
  if (std::getenv("SDL_VIDEODRIVER")) return true;
  return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
}

constexpr uint32_t ClockStart = 10000000;  // ms, the same start as the headless clock

bool IsInvisibleDriver(const char* driver) {
  return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

// The keys the game reads and the physical keys that make them.
const struct {
  uint8_t vk;
  SDL_Scancode a, b;
} kKeys[] = {
    {VK_UP, SDL_SCANCODE_UP, SDL_SCANCODE_UP},
    {VK_DOWN, SDL_SCANCODE_DOWN, SDL_SCANCODE_DOWN},
    {VK_LEFT, SDL_SCANCODE_LEFT, SDL_SCANCODE_LEFT},
    {VK_RIGHT, SDL_SCANCODE_RIGHT, SDL_SCANCODE_RIGHT},
    {VK_ESCAPE, SDL_SCANCODE_ESCAPE, SDL_SCANCODE_ESCAPE},
    {VK_RETURN, SDL_SCANCODE_RETURN, SDL_SCANCODE_KP_ENTER},
    {VK_TAB, SDL_SCANCODE_TAB, SDL_SCANCODE_TAB},
    {VK_MENU, SDL_SCANCODE_LALT, SDL_SCANCODE_RALT},
    {VK_F1, SDL_SCANCODE_F1, SDL_SCANCODE_F1},
    {VK_F5, SDL_SCANCODE_F5, SDL_SCANCODE_F5},
    {VK_F9, SDL_SCANCODE_F9, SDL_SCANCODE_F9},
    {VK_F10, SDL_SCANCODE_F10, SDL_SCANCODE_F10},
    {VK_F12, SDL_SCANCODE_F12, SDL_SCANCODE_F12},
    {VK_SHIFT, SDL_SCANCODE_LSHIFT, SDL_SCANCODE_RSHIFT},
    {VK_SPACE, SDL_SCANCODE_SPACE, SDL_SCANCODE_SPACE},
    {VK_M, SDL_SCANCODE_M, SDL_SCANCODE_M},
};

uint8_t VirtualKey(SDL_Scancode sc) {
  for (const auto& k : kKeys)
    if (k.a == sc || k.b == sc) return k.vk;
  return 0;
}

int64_t NowMicroseconds() {
  using namespace std::chrono;
  return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

class DesktopBackend final : public detail::Backend {
 public:
  explicit DesktopBackend(const Config& config) : config_(config), pacer_(config.fps) {}
  ~DesktopBackend() override { Close(); }

  Window* Open(const char* title, int32_t w, int32_t h) override {
    if (!HaveDisplay()) {
      std::fprintf(stderr,
                   "vorn: no display to open the %dx%d output on (DISPLAY is not set); use --headless\n", w,
                   h);
      return nullptr;
    }
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return Fail("cannot start the video system");
    sdlStarted_ = true;
    // Before there is a window: setting a filter discards the events queued.
    SDL_SetEventFilter(&DesktopBackend::Filter, this);
    filtering_ = true;
    if (!std::getenv("SDL_VIDEODRIVER") && IsInvisibleDriver(SDL_GetCurrentVideoDriver())) {
      // The display named in the environment did not answer and SDL fell back to
      // a driver that shows nothing.
      const char* display = std::getenv("DISPLAY");
      std::fprintf(stderr,
                   "vorn: no display to open the %dx%d output on (%s%s does not answer); use --headless\n", w,
                   h, display ? "DISPLAY=" : "the display", display ? display : "");
      Close();
      return nullptr;
    }
    w_ = w;
    h_ = h;
    // The picture is scaled on the processor already; what remains is one copy
    // to the screen, which the window system's own image path does best. SDL's
    // default puts an OpenGL texture in between, a software rasteriser under a
    // virtual X server. The environment (SDL_FRAMEBUFFER_ACCELERATION) still wins.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "software");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    if (!CreateWindow(title)) return Fail("cannot open the window");
    if (!UsableSurface() && !OpenRenderer(title)) return nullptr;
    cursor_.Reset(w_, h_);
    UpdateFit();
    SDL_AddEventWatch(&DesktopBackend::Watch, this);
    watching_ = true;
    x11_.Start(window_);
    return reinterpret_cast<Window*>(window_);
  }

  void Present(const uint32_t* pixels) override {
    if (!window_) return;
    SDL_PumpEvents();
    ApplyWindowChanges();
    if (!Focused()) {
      SDL_WaitEventTimeout(nullptr,
                           config_.backgroundWaitMs);  // in the background: show nothing, do not spin
      return;
    }
    if (renderer_) {
      PresentRenderer(pixels);
    } else {
      PresentSurface(pixels);
    }
    if (const int64_t sleep = pacer_.Delay(NowMicroseconds()); sleep > 0)
      std::this_thread::sleep_for(std::chrono::microseconds(sleep));
  }

  void Close() override {
    if (watching_) SDL_DelEventWatch(&DesktopBackend::Watch, this);
    watching_ = false;
    x11_.Stop();
    if (filtering_) SDL_SetEventFilter(nullptr, nullptr);
    filtering_ = false;
    DestroyWindow();
    if (sdlStarted_) SDL_Quit();
    sdlStarted_ = false;
  }

  bool Peek() override {
    if (!window_) return false;
    SDL_PumpEvents();
    SDL_Event e;
    return SDL_PeepEvents(&e, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0;
  }

  bool Get(Message* msg) override {
    SDL_Event e;
    *msg = Message{};
    if (!SDL_PollEvent(&e)) return true;
    if (e.type == SDL_QUIT) {
      msg->quit = true;
      msg->closed = true;
      return false;
    }
    if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) LoseFocus();
    return true;
  }

  void Dispatch(const Message&) override {}

  void Keyboard(uint8_t keys[256]) override {
    std::memset(keys, 0, 256);
    const Uint8* s = SDL_GetKeyboardState(nullptr);
    for (const auto& k : kKeys) keys[k.vk] = keyLatch_.Read(k.vk, s[k.a] || s[k.b]);
  }

  // Counts from a fixed moment well before the start, as an uptime counter does
  // (the frame loop's measuring windows are timed against such a counter), yet
  // small enough that seconds in single precision keep whole milliseconds for hours.
  uint32_t Ticks() override { return ClockStart + SDL_GetTicks(); }

  bool FullScreen() override { return fullScreen_; }

  bool HasFocus() override { return window_ && Focused(); }

  bool HasMouse() override { return true; }

  bool Acquire() override {
    if (!window_ || !Focused()) {
      acquired_ = false;
      return false;
    }
    SDL_SetRelativeMouseMode(SDL_TRUE);
    SDL_GetRelativeMouseState(nullptr, nullptr);  // movement while away does not count
    cursor_.Place(cursor_.X(), cursor_.Y());      // nor a jump
    buttonLatch_.Clear();                         // nor the click that brought the focus
    acquired_ = true;
    return true;
  }

  void Unacquire() override {
    if (window_) SDL_SetRelativeMouseMode(SDL_FALSE);
    acquired_ = false;
  }

  MouseRead Read(MouseSample* s) override {
    SDL_PumpEvents();
    if (lostPending_) {
      lostPending_ = false;
      return MouseRead::InputLost;
    }
    if (!acquired_) return MouseRead::NotAcquired;
    int dx = 0, dy = 0;
    Uint32 b = SDL_GetRelativeMouseState(&dx, &dy);  // the motion since the last read or jump
    cursor_.Move(motionX_.Convert(dx), motionY_.Convert(dy));
    cursor_.Take(&s->dx, &s->dy);
    s->left = buttonLatch_.Read(0, (b & SDL_BUTTON_LMASK) != 0);
    s->right = buttonLatch_.Read(1, (b & SDL_BUTTON_RMASK) != 0);
    return MouseRead::Ok;
  }

 private:
  bool CreateWindow(const char* title) {
    const int32_t scale = config_.window && config_.scale > 0 ? config_.scale : 1;
    Uint32 flags = SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE;
    if (!config_.window) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w_ * scale, h_ * scale,
                               flags);
    if (!window_) return false;
    SDL_SetWindowMinimumSize(window_, w_, h_);
    fullScreen_ = !config_.window;
    surfaceChanged_ = true;
    return true;
  }

  // The window's own surface, when it holds pixels as the frame does.
  bool UsableSurface() {
    SDL_Surface* s = SDL_GetWindowSurface(window_);
    return s && s->format->format == SDL_PIXELFORMAT_RGB888;
  }

  // The fallback: SDL's renderer with a streaming texture, in a new window
  // (one that has handed out its surface must not get a renderer).
  bool OpenRenderer(const char* title) {
    DestroyWindow();
    if (!CreateWindow(title)) {
      Fail("cannot open the window");
      return false;
    }
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) {
      Fail("cannot create a renderer");
      return false;
    }
    SDL_RenderSetLogicalSize(renderer_, w_, h_);
    SDL_RenderSetIntegerScale(renderer_, SDL_TRUE);
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w_, h_);
    if (!texture_) {
      Fail("cannot create the frame texture");
      return false;
    }
    return true;
  }

  void DestroyWindow() {
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    texture_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
  }

  bool Focused() const { return (SDL_GetWindowFlags(window_) & SDL_WINDOW_INPUT_FOCUS) != 0; }

  void LoseFocus() {
    lostPending_ = acquired_;
    acquired_ = false;
    SDL_SetRelativeMouseMode(SDL_FALSE);  // the system pointer shows over the window
    keyLatch_.Clear();
    buttonLatch_.Clear();
  }

  // Alt+Enter and resizing, seen by the event watch, take effect between frames.
  void ApplyWindowChanges() {
    if (switchPending_) {
      switchPending_ = false;
      fullScreen_ = !fullScreen_;
      SDL_SetWindowFullscreen(window_, fullScreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
      surfaceChanged_ = true;
    }
    if (surfaceChanged_) UpdateFit();
  }

  // Where the picture lies in the window now, for the pointer.
  void UpdateFit() {
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    fit_ = FitFrame(w_, h_, ww, wh);
    motionX_.Set(w_, fit_.w);
    motionY_.Set(h_, fit_.h);
  }

  void PresentSurface(const uint32_t* pixels) {
    SDL_Surface* s = SDL_GetWindowSurface(window_);  // a new one after a resize
    if (!s || s->format->format != SDL_PIXELFORMAT_RGB888) return;
    if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0) return;
    const bool clear = surfaceChanged_ || s != lastSurface_ || s->w != lastW_ || s->h != lastH_;
    DrawFitted(path_, pixels, w_, h_, static_cast<uint32_t*>(s->pixels), s->pitch / 4, s->w, s->h, clear);
    if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
    surfaceChanged_ = false;
    lastSurface_ = s;
    lastW_ = s->w;
    lastH_ = s->h;
    SDL_UpdateWindowSurface(window_);
  }

  void PresentRenderer(const uint32_t* pixels) {
    surfaceChanged_ = false;
    SDL_UpdateTexture(texture_, nullptr, pixels, w_ * 4);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
  }

  // Runs inside SDL_PumpEvents as each event is queued, so a press is seen
  // even when its release follows before the game reads the state.
  static int SDLCALL Watch(void* self, SDL_Event* e) {
    static_cast<DesktopBackend*>(self)->OnEvent(*e);
    return 0;
  }

  // Runs as each event is queued, before the watch: drops the window
  // system's own events once the jumps among them are taken.
  static int SDLCALL Filter(void* self, SDL_Event* e) {
    return static_cast<DesktopBackend*>(self)->OnFilter(*e) ? 0 : 1;
  }

  bool OnFilter(const SDL_Event& e) {
    bool jumped = false;
    int32_t x = 0, y = 0;
    if (!x11_.Filter(e, &jumped, &x, &y)) return false;
    if (jumped && acquired_) Jumped(x, y);
    return true;
  }

  // The game cursor goes to the frame pixel under window point (x, y); the
  // relative motion before the jump no longer counts, and the motion after
  // it goes on from the pointer's place within that pixel.
  void Jumped(int32_t x, int32_t y) {
    UpdateFit();  // a resize may not have been applied yet
    SDL_GetRelativeMouseState(nullptr, nullptr);
    cursor_.Place(motionX_.Locate(x - fit_.x), motionY_.Locate(y - fit_.y));
  }

  void OnEvent(const SDL_Event& e) {
    if (e.type == SDL_MOUSEBUTTONDOWN) {
      if (e.button.button == SDL_BUTTON_LEFT) buttonLatch_.Pressed(0);
      if (e.button.button == SDL_BUTTON_RIGHT) buttonLatch_.Pressed(1);
    } else if (e.type == SDL_KEYDOWN && !e.key.repeat) {
      const uint8_t vk = VirtualKey(e.key.keysym.scancode);
      if (vk && keyLatch_.Press(vk, (e.key.keysym.mod & KMOD_ALT) != 0)) switchPending_ = true;
    } else if (e.type == SDL_KEYUP) {
      if (const uint8_t vk = VirtualKey(e.key.keysym.scancode)) keyLatch_.Release(vk);
    } else if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
      surfaceChanged_ = true;
    }
  }

  Window* Fail(const char* what) {
    std::fprintf(stderr, "vorn: %s: %s\n", what, SDL_GetError());
    Close();
    return nullptr;
  }

  Config config_;
  FramePacer pacer_;
  ScalePath path_ = ChooseScalePath();
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;  // only on the fallback path
  SDL_Texture* texture_ = nullptr;
  bool sdlStarted_ = false;
  bool watching_ = false;
  int32_t w_ = 0, h_ = 0;  // frame size
  bool fullScreen_ = false;
  bool switchPending_ = false;   // Alt+Enter seen, not yet applied
  bool surfaceChanged_ = false;  // size or mode changed: new fit, border to clear
  SDL_Surface* lastSurface_ = nullptr;
  int lastW_ = 0, lastH_ = 0;
  FrameFit fit_;  // the picture in the window
  MotionScale motionX_, motionY_;
  CursorTrack cursor_;  // the game's cursor, for jumps
  X11Pointer x11_;
  bool filtering_ = false;
  KeyLatch keyLatch_;
  PressLatch<2> buttonLatch_;
  bool acquired_ = false;
  bool lostPending_ = false;
};

}  // namespace

detail::Backend* detail::MakeDesktopBackend(const Config& config) { return new DesktopBackend(config); }

}  // namespace platform
