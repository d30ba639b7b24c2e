// The browser back end: frames go to the page's <canvas id="canvas"> with
// putImageData, keyboard, mouse and touch come from the page's events, the
// clock is the page's high-resolution timer. Headless, the clock is the
// headless back end's virtual one and so is the input (its script) unless
// pageInput asks for the page's events; the frames still go to the canvas.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/input_latch.h"
#include "platform/platform.h"
#include "platform/pointer.h"
#include "platform/web/web_local.h"

namespace platform {
namespace {

constexpr uint32_t ClockStart = 10000000;  // ms, the same start as the other back ends
constexpr const char* Canvas = "#canvas";
// Page pixels are counted in 1/256 so that the canvas's fractional sizes
// (a scale that is not whole, a device pixel ratio of 1.25) map exactly.
constexpr int32_t SubPixels = 256;
// A touch that stays within this many frame pixels of where it began is a
// tap, or once held this long a right click; beyond, it drags the map.
constexpr int32_t TouchSlop = 12;
constexpr double LongPressMs = 500;
// An Escape this soon after the pointer lock ended is the one that ended it
// (browsers tell the lock's end and the key in either order).
constexpr double LockEscapeMs = 500;

// clang-format off
EM_JS(void, JsOpenCanvas, (const char* title, int w, int h), {
  if (!document.title) document.title = UTF8ToString(title);  // the page's own title stays
  var canvas = document.getElementById('canvas');
  canvas.width = w;
  canvas.height = h;
  Module.vornContext = canvas.getContext('2d', {alpha: false});
  Module.vornImage = null;
  // The pointer's place over the canvas in page pixels with their fractions,
  // which the mouse events round: pointer events come just before them.
  var pointer = Module.vornPointer = {x: NaN, y: NaN};
  var at = function(e) {
    pointer.x = e.offsetX;
    pointer.y = e.offsetY;
  };
  canvas.addEventListener('pointermove', at, true);
  canvas.addEventListener('pointerdown', at, true);
  Module.vornStopListening = function() {
    canvas.removeEventListener('pointermove', at, true);
    canvas.removeEventListener('pointerdown', at, true);
  };
});

// The pointer's place of JsOpenCanvas's listener; 0 before any pointer event.
EM_JS(int, JsPointerOffset, (double* x, double* y), {
  var p = Module.vornPointer;
  if (!p || isNaN(p.x)) return 0;
  HEAPF64[x >> 3] = p.x;
  HEAPF64[y >> 3] = p.y;
  return 1;
});

// The image is a view of the frame in the module's memory, made again only
// when the memory has grown (and so moved): nothing is copied but by putImageData.
EM_JS(void, JsPutImage, (const uint8_t* rgba, int w, int h), {
  var image = Module.vornImage;
  if (!image || image.data.buffer !== HEAPU8.buffer || image.data.byteOffset !== rgba) {
    image = Module.vornImage = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, rgba, w * h * 4), w, h);
  }
  Module.vornContext.putImageData(image, 0, 0);
});

// The time of each presentation, beside the frame times of page.cpp.
EM_JS(void, JsPresentTime, (double ms), {
  var s = Module.vornFrames || (Module.vornFrames = {count: 0, ms: 0, presentMs: 0});
  s.presentMs = (s.presentMs || 0) + ms;
});
// clang-format on

// 0xAARRGGBB in memory is B, G, R, A; the canvas wants R, G, B, A, opaque.
inline uint32_t ToCanvas(uint32_t p) {
  return 0xFF000000u | ((p & 0xFFu) << 16) | (p & 0xFF00u) | ((p >> 16) & 0xFFu);
}

// The page's key codes of the keys the game reads.
constexpr struct {
  const char* code;
  uint8_t vk;
} kKeys[] = {{"Enter", VK_RETURN},
             {"NumpadEnter", VK_RETURN},
             {"Escape", VK_ESCAPE},
             {"ArrowLeft", VK_LEFT},
             {"ArrowUp", VK_UP},
             {"ArrowRight", VK_RIGHT},
             {"ArrowDown", VK_DOWN},
             {"Tab", VK_TAB},
             {"AltLeft", VK_MENU},
             {"AltRight", VK_MENU},
             {"F1", VK_F1},
             {"F5", VK_F5},
             {"F9", VK_F9},
             {"F10", VK_F10},
             {"F12", VK_F12},
             {"ShiftLeft", VK_SHIFT},
             {"ShiftRight", VK_SHIFT},
             {"Space", VK_SPACE},
             {"KeyM", VK_M}};

uint8_t KeyFromCode(const char* code) {
  for (const auto& k : kKeys)
    if (std::strcmp(code, k.code) == 0) return k.vk;
  return 0;
}

class WebBackend final : public detail::Backend {
 public:
  explicit WebBackend(const Config& config)
      : headless_(config.headless ? detail::MakeHeadlessBackend(config) : nullptr),
        scripted_(config.headless && !config.pageInput ? headless_.get() : nullptr) {
    web::detail::EchoLogsToPage();
  }

  Window* Open(const char* title, int32_t w, int32_t h) override {
    w_ = w;
    h_ = h;
    rgba_.assign(size_t(w) * size_t(h), 0);
    JsOpenCanvas(title, w, h);
    if (headless_) headless_->Open(title, w, h);
    cursor_.Reset(w, h);  // the game's cursor starts at the centre: the first move
    pageX_ = w / 2;       // brings it to where the page's pointer is
    pageY_ = h / 2;
    if (!scripted_) ListenToPage();
    start_ = emscripten_get_now();
    return reinterpret_cast<Window*>(this);
  }

  void Present(const uint32_t* pixels) override {
    if (headless_) headless_->Present(pixels);
    if (!pixels || rgba_.empty()) return;
    const double start = emscripten_get_now();
    std::transform(pixels, pixels + rgba_.size(), rgba_.begin(), ToCanvas);
    JsPutImage(reinterpret_cast<const uint8_t*>(rgba_.data()), w_, h_);
    JsPresentTime(emscripten_get_now() - start);
  }

  void Close() override {}

  // The page has no message queue; a scripted quit comes from the script.
  bool Peek() override { return scripted_ && scripted_->Peek(); }
  bool Get(Message* msg) override { return scripted_ ? scripted_->Get(msg) : (*msg = Message{}, true); }
  void Dispatch(const Message&) override {}

  void Keyboard(uint8_t keys[256]) override {
    if (scripted_) return scripted_->Keyboard(keys);
    std::memset(keys, 0, 256);
    for (const auto& k : kKeys) keys[k.vk] |= keyLatch_.Read(k.vk, held_[k.vk]);  // two codes may share a key
    // A drag holds the arrows that move the map the finger's way.
    if (touch_.mode == TouchMode::Drag) {
      const int32_t dx = touch_.x - touch_.startX, dy = touch_.y - touch_.startY;
      if (dx > TouchSlop) keys[VK_LEFT] |= KeyDown;
      if (dx < -TouchSlop) keys[VK_RIGHT] |= KeyDown;
      if (dy > TouchSlop) keys[VK_UP] |= KeyDown;
      if (dy < -TouchSlop) keys[VK_DOWN] |= KeyDown;
    }
  }

  uint32_t Ticks() override {
    if (headless_) return headless_->Ticks();
    return ClockStart + uint32_t(emscripten_get_now() - start_);
  }

  // The page has no full-screen switch of its own; Alt+Enter is no Enter press.
  bool FullScreen() override { return scripted_ && scripted_->FullScreen(); }

  bool HasFocus() override { return scripted_ ? scripted_->HasFocus() : focused_; }
  bool HasMouse() override { return true; }
  bool Acquire() override {
    if (scripted_) return scripted_->Acquire();
    acquired_ = focused_;
    return acquired_;
  }
  void Unacquire() override {
    if (scripted_) return scripted_->Unacquire();
    acquired_ = false;
  }
  MouseRead Read(MouseSample* s) override;

 private:
  void ListenToPage();
  void Moved(const EmscriptenMouseEvent& e);
  void MeasureCanvas();
  void LockIs(bool active);
  bool LockEscape();
  void Touched(int type, const EmscriptenTouchEvent& e);
  static EM_BOOL OnKey(int type, const EmscriptenKeyboardEvent* e, void* self);
  static EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void* self);
  static EM_BOOL OnFocus(int type, const EmscriptenFocusEvent* e, void* self);
  static EM_BOOL OnLock(int type, const EmscriptenPointerlockChangeEvent* e, void* self);
  static EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* e, void* self);

  std::unique_ptr<detail::Backend> headless_;  // the virtual clock (and script), when asked for
  detail::Backend* scripted_;                  // the input's source when it is the script
  int32_t w_ = 0, h_ = 0;
  std::vector<uint32_t> rgba_;  // the frame in the canvas's byte order, sized once
  double start_ = 0;
  bool held_[256] = {};  // keys held now, by virtual key
  KeyLatch keyLatch_;    // and pressed since the last read
  // The game's cursor, moved by locked motion (page pixels divided by the
  // canvas's scale, nothing lost) and placed under the page's pointer by its
  // other events; pageX_, pageY_ is the frame pixel under the page's pointer
  // at the last of those.
  CursorTrack cursor_;
  MotionScale motionX_, motionY_;
  int32_t pageX_ = 0, pageY_ = 0;
  bool buttonHeld_[2] = {false, false};
  PressLatch<2> buttonLatch_;  // a click shorter than a frame still counts
  bool focused_ = true, acquired_ = false, lostPending_ = false;
  bool locked_ = false;
  double lockEndedAt_ = -1e9;   // page time (ms) the lock last ended with no Escape seen
  bool lockEscaped_ = false;    // an Escape under this lock was the lock's
  bool escapeForLock_ = false;  // the Escape held now is the lock's
  // The one finger the game follows: a tap is a left click where it
  // touched, a long press a right click, a drag scrolls the map.
  enum class TouchMode : uint8_t { None, Pending, Drag, LongPress };
  struct {
    TouchMode mode = TouchMode::None;
    long id = 0;
    double startedAt = 0;            // page time (ms)
    int32_t startX = 0, startY = 0;  // frame pixels
    int32_t x = 0, y = 0;
  } touch_;
};

MouseRead WebBackend::Read(MouseSample* s) {
  if (scripted_) return scripted_->Read(s);
  if (lostPending_) {
    lostPending_ = false;
    return MouseRead::InputLost;
  }
  if (!acquired_) return MouseRead::NotAcquired;
  if (touch_.mode == TouchMode::Pending && emscripten_get_now() - touch_.startedAt >= LongPressMs) {
    touch_.mode = TouchMode::LongPress;
    buttonHeld_[1] = true;
    buttonLatch_.Pressed(1);
  }
  cursor_.Take(&s->dx, &s->dy);
  s->left = buttonLatch_.Read(0, buttonHeld_[0]);
  s->right = buttonLatch_.Read(1, buttonHeld_[1]);
  return MouseRead::Ok;
}

void WebBackend::ListenToPage() {
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, OnKey);
  emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, OnKey);
  emscripten_set_mousedown_callback(Canvas, this, true, OnMouse);
  emscripten_set_mousemove_callback(Canvas, this, true, OnMouse);
  emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, this, true, OnMouse);
  // The window's own focus only (not captured): a page button taking the
  // focus from the canvas is no leaving of the page.
  emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, false, OnFocus);
  emscripten_set_focus_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, false, OnFocus);
  emscripten_set_pointerlockchange_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, this, true, OnLock);
  emscripten_set_touchstart_callback(Canvas, this, true, OnTouch);
  emscripten_set_touchmove_callback(Canvas, this, true, OnTouch);
  emscripten_set_touchend_callback(Canvas, this, true, OnTouch);
  emscripten_set_touchcancel_callback(Canvas, this, true, OnTouch);
}

EM_BOOL WebBackend::OnLock(int, const EmscriptenPointerlockChangeEvent* e, void* self) {
  static_cast<WebBackend*>(self)->LockIs(e->isActive);
  return EM_FALSE;
}

// When the lock ends, the browser shows its pointer again where the lock
// began, which is where the page's pointer was at its last event before it.
void WebBackend::LockIs(bool active) {
  if (locked_ && !active) {
    cursor_.Place(pageX_, pageY_);
    // A lock that an Escape has ended already has no Escape to come.
    lockEndedAt_ = lockEscaped_ ? -1e9 : emscripten_get_now();
    lockEscaped_ = false;
  }
  locked_ = active;
}

// Escape under the pointer lock gives the pointer back and is not the game's
// (where the browser does not end the lock on Escape itself, this does).
bool WebBackend::LockEscape() {
  EmscriptenPointerlockChangeEvent lock;
  if (emscripten_get_pointerlock_status(&lock) == EMSCRIPTEN_RESULT_SUCCESS) LockIs(lock.isActive);
  if (locked_) {
    lockEscaped_ = true;
    emscripten_exit_pointerlock();
    return true;
  }
  if (emscripten_get_now() - lockEndedAt_ >= LockEscapeMs) return false;
  lockEndedAt_ = -1e9;  // one Escape for one lock
  return true;
}

EM_BOOL WebBackend::OnKey(int type, const EmscriptenKeyboardEvent* e, void* self) {
  auto* b = static_cast<WebBackend*>(self);
  const uint8_t vk = KeyFromCode(e->code);
  if (vk == 0) return EM_FALSE;  // not the game's: the page keeps its meaning
  // The game's keys are its alone: the arrows do not scroll the page, Tab does
  // not move the focus, F5 does not reload it.
  const bool down = type == EMSCRIPTEN_EVENT_KEYDOWN;
  // The lock's Escape is not the game's, held or repeated, until it is released.
  if (vk == VK_ESCAPE && down && (b->escapeForLock_ || (!e->repeat && b->LockEscape()))) {
    b->escapeForLock_ = true;
    return EM_TRUE;
  }
  if (vk == VK_ESCAPE && !down) b->escapeForLock_ = false;
  b->held_[vk] = down;
  if (down && !e->repeat)
    b->keyLatch_.Press(vk, e->altKey);
  else if (!down)
    b->keyLatch_.Release(vk);
  return EM_TRUE;
}

// The canvas's size in 1/SubPixels page pixels, as the page sets it (any scale).
void WebBackend::MeasureCanvas() {
  double cssW = 0, cssH = 0;
  emscripten_get_element_css_size(Canvas, &cssW, &cssH);
  motionX_.Set(w_, std::max(1, int32_t(std::lround(cssW * SubPixels))));
  motionY_.Set(h_, std::max(1, int32_t(std::lround(cssH * SubPixels))));
}

void WebBackend::Moved(const EmscriptenMouseEvent& e) {
  // The lock as it is now: the first events under a new lock may come before its change event.
  EmscriptenPointerlockChangeEvent lock;
  if (emscripten_get_pointerlock_status(&lock) == EMSCRIPTEN_RESULT_SUCCESS) LockIs(lock.isActive);
  MeasureCanvas();
  if (locked_) {
    cursor_.Move(motionX_.Convert(e.movementX * SubPixels), motionY_.Convert(e.movementY * SubPixels));
    return;
  }
  // The page's pointer relative to the canvas (targetX is clientX less the
  // canvas's left edge, rounded; the pointer event's place keeps its
  // fractions): the game's cursor goes to the frame pixel under it, and
  // locked motion after it goes on from the pointer's place inside that pixel.
  double x = e.targetX + 0.5, y = e.targetY + 0.5;
  JsPointerOffset(&x, &y);
  pageX_ = motionX_.Locate(int32_t(std::floor(x * SubPixels)));
  pageY_ = motionY_.Locate(int32_t(std::floor(y * SubPixels)));
  cursor_.Place(pageX_, pageY_);
}

EM_BOOL WebBackend::OnTouch(int type, const EmscriptenTouchEvent* e, void* self) {
  static_cast<WebBackend*>(self)->Touched(type, *e);
  return EM_TRUE;  // no mouse events made up after it, no page scrolling or zoom
}

void WebBackend::Touched(int type, const EmscriptenTouchEvent& e) {
  MeasureCanvas();
  for (int i = 0; i < e.numTouches; i++) {
    const EmscriptenTouchPoint& t = e.touches[i];
    if (!t.isChanged) continue;
    const int32_t x = motionX_.Locate(int32_t(t.targetX) * SubPixels + SubPixels / 2);
    const int32_t y = motionY_.Locate(int32_t(t.targetY) * SubPixels + SubPixels / 2);
    if (type == EMSCRIPTEN_EVENT_TOUCHSTART) {
      if (touch_.mode != TouchMode::None) continue;  // a second finger is not followed
      touch_ = {TouchMode::Pending, t.identifier, emscripten_get_now(), x, y, x, y};
      pageX_ = x;
      pageY_ = y;
      cursor_.Place(x, y);
      continue;
    }
    if (touch_.mode == TouchMode::None || t.identifier != touch_.id) continue;
    touch_.x = x;
    touch_.y = y;
    if (type == EMSCRIPTEN_EVENT_TOUCHMOVE) {
      if (touch_.mode == TouchMode::Pending &&
          std::max(std::abs(x - touch_.startX), std::abs(y - touch_.startY)) > TouchSlop)
        touch_.mode = TouchMode::Drag;
      continue;
    }
    // The finger is lifted (or the touch cancelled): a tap clicks once.
    if (touch_.mode == TouchMode::Pending && type == EMSCRIPTEN_EVENT_TOUCHEND) buttonLatch_.Pressed(0);
    if (touch_.mode == TouchMode::LongPress) buttonHeld_[1] = false;
    touch_.mode = TouchMode::None;
  }
}

EM_BOOL WebBackend::OnMouse(int type, const EmscriptenMouseEvent* e, void* self) {
  auto* b = static_cast<WebBackend*>(self);
  if (type == EMSCRIPTEN_EVENT_MOUSEMOVE) {
    b->Moved(*e);
    return EM_TRUE;
  }
  const int button = e->button == 0 ? 0 : e->button == 2 ? 1 : -1;
  if (type == EMSCRIPTEN_EVENT_MOUSEDOWN) {
    b->Moved(*e);
    // Where the browser allows it, the pointer is the game's alone from the first click.
    if (!b->locked_) emscripten_request_pointerlock(Canvas, EM_FALSE);
  }
  if (button < 0) return EM_FALSE;
  const bool down = type == EMSCRIPTEN_EVENT_MOUSEDOWN;
  b->buttonHeld_[button] = down;
  if (down) b->buttonLatch_.Pressed(size_t(button));
  return EM_TRUE;
}

EM_BOOL WebBackend::OnFocus(int type, const EmscriptenFocusEvent*, void* self) {
  auto* b = static_cast<WebBackend*>(self);
  if (type == EMSCRIPTEN_EVENT_FOCUS) {
    b->focused_ = true;
    return EM_FALSE;
  }
  // Keys and buttons released while away would otherwise stay down.
  std::memset(b->held_, 0, sizeof b->held_);
  b->keyLatch_.Clear();
  b->buttonLatch_.Clear();
  b->buttonHeld_[0] = b->buttonHeld_[1] = false;
  b->touch_.mode = TouchMode::None;
  b->escapeForLock_ = false;
  b->lostPending_ = b->acquired_;
  b->focused_ = b->acquired_ = false;
  return EM_FALSE;
}

}  // namespace

detail::Backend* detail::MakeWebBackend(const Config& config) { return new WebBackend(config); }

}  // namespace platform
