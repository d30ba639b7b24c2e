// The desktop back end over SDL2: the whole screen (or a scaled window), the
// picture scaled with its aspect kept, nearest-neighbour, integer factors
// where the screen allows; SDL's event queue as the message queue; the mouse
// in relative mode while the window has the focus.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/platform.h"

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

class DesktopBackend final : public detail::Backend {
 public:
  explicit DesktopBackend(const Config& config) : config_(config) {}
  ~DesktopBackend() override { Close(); }

  Window* Open(const char* title, int32_t w, int32_t h) override {
    if (!HaveDisplay()) {
      std::fprintf(stderr, "vorn: no display to open the %dx%d output on (DISPLAY is not set); use --headless\n", w, h);
      return nullptr;
    }
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return Fail("cannot start the video system");
    sdlStarted_ = true;
    if (!std::getenv("SDL_VIDEODRIVER") && IsInvisibleDriver(SDL_GetCurrentVideoDriver())) {
      // The display named in the environment did not answer and SDL fell back to
      // a driver that shows nothing.
      const char* display = std::getenv("DISPLAY");
      std::fprintf(stderr, "vorn: no display to open the %dx%d output on (%s%s does not answer); use --headless\n", w, h,
                   display ? "DISPLAY=" : "the display", display ? display : "");
      Close();
      return nullptr;
    }
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");

    // Whole-number factors keep every pixel the same size; on a screen too small
    // for twice the picture a fractional fit is the better use of it.
    SDL_DisplayMode desktop{};
    bool integer = config_.window ||
                   (SDL_GetDesktopDisplayMode(0, &desktop) == 0 && desktop.w >= 2 * w && desktop.h >= 2 * h);
    Uint32 flags = SDL_WINDOW_SHOWN;
    int32_t ww = w, wh = h;
    if (config_.window) {
      int32_t scale = config_.scale > 0 ? config_.scale : 1;
      ww = w * scale;
      wh = h * scale;
    } else {
      flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    }
    window_ = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, ww, wh, flags);
    if (!window_) return Fail("cannot open the window");
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) return Fail("cannot create a renderer");
    SDL_RenderSetLogicalSize(renderer_, w, h);
    SDL_RenderSetIntegerScale(renderer_, integer ? SDL_TRUE : SDL_FALSE);
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h);
    if (!texture_) return Fail("cannot create the frame texture");
    SDL_ShowCursor(SDL_DISABLE);
    w_ = w;
    h_ = h;
    return reinterpret_cast<Window*>(window_);
  }

  void Present(const uint32_t* pixels) override {
    if (!window_) return;
    SDL_PumpEvents();
    if (!(SDL_GetWindowFlags(window_) & SDL_WINDOW_INPUT_FOCUS)) {
      SDL_Delay(1);  // in the background: show nothing, do not spin
      return;
    }
    SDL_UpdateTexture(texture_, nullptr, pixels, w_ * 4);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
  }

  void Close() override {
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    texture_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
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
      // Closing the window ends the process at once, as the player asked.
      Close();
      std::exit(0);
    }
    if (e.type == SDL_WINDOWEVENT) {
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        lostPending_ = acquired_;
        acquired_ = false;
      }
    }
    return true;
  }

  void Dispatch(const Message&) override {}

  void Keyboard(uint8_t keys[256]) override {
    std::memset(keys, 0, 256);
    const Uint8* s = SDL_GetKeyboardState(nullptr);
    auto set = [&](uint8_t vk, bool down) { keys[vk] |= down ? KeyDown : 0; };
    set(VK_UP, s[SDL_SCANCODE_UP]);
    set(VK_DOWN, s[SDL_SCANCODE_DOWN]);
    set(VK_LEFT, s[SDL_SCANCODE_LEFT]);
    set(VK_RIGHT, s[SDL_SCANCODE_RIGHT]);
    set(VK_ESCAPE, s[SDL_SCANCODE_ESCAPE]);
    set(VK_RETURN, s[SDL_SCANCODE_RETURN] || s[SDL_SCANCODE_KP_ENTER]);
    set(VK_TAB, s[SDL_SCANCODE_TAB]);
    set(VK_F5, s[SDL_SCANCODE_F5]);
    set(VK_F9, s[SDL_SCANCODE_F9]);
  }

  // Counts from a fixed moment well before the start, as an uptime counter does
  // (the frame loop's measuring windows are timed against such a counter), yet
  // small enough that seconds in single precision keep whole milliseconds for hours.
  uint32_t Ticks() override { return ClockStart + SDL_GetTicks(); }

  bool HasMouse() override { return true; }

  bool Acquire() override {
    if (!window_ || !(SDL_GetWindowFlags(window_) & SDL_WINDOW_INPUT_FOCUS)) {
      acquired_ = false;
      return false;
    }
    SDL_SetRelativeMouseMode(SDL_TRUE);
    SDL_GetRelativeMouseState(nullptr, nullptr);  // movement while away does not count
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
    Uint32 b = SDL_GetRelativeMouseState(&dx, &dy);
    s->dx = dx;
    s->dy = dy;
    s->left = (b & SDL_BUTTON_LMASK) != 0;
    s->right = (b & SDL_BUTTON_RMASK) != 0;
    return MouseRead::Ok;
  }

 private:
  Window* Fail(const char* what) {
    std::fprintf(stderr, "vorn: %s: %s\n", what, SDL_GetError());
    Close();
    return nullptr;
  }

  Config config_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  bool sdlStarted_ = false;
  int32_t w_ = 0, h_ = 0;
  bool acquired_ = false;
  bool lostPending_ = false;
};

}  // namespace

detail::Backend* detail::MakeDesktopBackend(const Config& config) { return new DesktopBackend(config); }

}  // namespace platform
