// The headless back end: frames go to memory, the clock is virtual and
// advances by a fixed step per presented frame (the script's tick events set
// the reading and the step), input comes from a script.
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/input_latch.h"
#include "platform/platform.h"

namespace platform {
namespace {

// The virtual clock starts well away from 0, as an uptime counter would.
constexpr uint32_t HeadlessClockStart = 10000000;

std::vector<uint32_t> g_lastFrame;
class HeadlessBackend;
HeadlessBackend* g_live = nullptr;  // the back end in use, for PushHeadlessInput

class HeadlessBackend final : public detail::Backend {
 public:
  explicit HeadlessBackend(const Config& config)
      : events_(config.input),
        stepMs_(uint32_t(config.clockStepUs) / 1000),
        stepUs_(uint32_t(config.clockStepUs) % 1000),
        clock_(HeadlessClockStart),
        lastReading_(HeadlessClockStart),
        keepFrame_(config.keepFrame) {
    g_live = this;
  }
  ~HeadlessBackend() override {
    if (g_live == this) g_live = nullptr;
  }
  HeadlessBackend(const HeadlessBackend&) = delete;
  HeadlessBackend& operator=(const HeadlessBackend&) = delete;

  // Events of frames already begun take effect at the next read of the input.
  // Events already applied are dropped now and then, so a driver that
  // pushes input for ever keeps the queue small.
  void Push(InputEvent e) {
    if (next_ >= 4096) {
      events_.erase(events_.begin(), events_.begin() + std::ptrdiff_t(next_));
      next_ = 0;
    }
    e.frame = std::max(e.frame, frames_);
    auto at = std::upper_bound(events_.begin() + std::ptrdiff_t(next_), events_.end(), e.frame,
                               [](int32_t f, const InputEvent& x) { return f < x.frame; });
    events_.insert(at, e);
  }

  Window* Open(const char*, int32_t w, int32_t h) override {
    w_ = w;
    h_ = h;
    g_lastFrame.assign(size_t(w) * size_t(h), 0);
    targetX_ = reportedX_ = w / 2;
    targetY_ = reportedY_ = h / 2;
    open_ = true;
    return reinterpret_cast<Window*>(this);
  }

  void Present(const uint32_t* pixels) override {
    Apply();
    if (keepFrame_ && focused_ && pixels)
      std::memcpy(g_lastFrame.data(), pixels, g_lastFrame.size() * sizeof(uint32_t));
    frames_++;
    lastReading_ = clock_;
    // Parts of a millisecond add up: 250 us a frame reads 0, 0, 0, 1 ms.
    subUs_ += stepUs_;
    clock_ += stepMs_ + subUs_ / 1000;
    subUs_ %= 1000;
  }

  void Close() override { open_ = false; }

  bool Peek() override {
    Apply();
    return quitPosted_ || messagePending_;
  }

  bool Get(Message* msg) override {
    Apply();
    *msg = Message{};
    if (!quitPosted_) {
      messagePending_ = false;
      return true;
    }
    quitPosted_ = false;
    msg->quit = true;
    msg->closed = closed_;
    msg->wParam = 0;
    return false;
  }

  void Dispatch(const Message&) override {}

  void Keyboard(uint8_t keys[256]) override {
    Apply();
    for (int vk = 0; vk < 256; vk++) keys[vk] = keyLatch_.Read(uint8_t(vk), keys_[vk] != 0);
  }

  uint32_t Ticks() override {
    Apply();
    return clock_;
  }

  bool FullScreen() override { return fullScreen_; }

  bool HasFocus() override {
    Apply();
    return focused_;
  }

  bool HasMouse() override { return true; }

  bool Acquire() override {
    acquired_ = focused_;
    return acquired_;
  }

  void Unacquire() override { acquired_ = false; }

  MouseRead Read(MouseSample* s) override {
    Apply();
    if (lostPending_) {
      lostPending_ = false;
      return MouseRead::InputLost;
    }
    if (!acquired_) return MouseRead::NotAcquired;
    s->dx = targetX_ - reportedX_;
    s->dy = targetY_ - reportedY_;
    // The whole movement is reported, but the pointer cannot leave the screen:
    // it rests on the edge, so the next move is measured from there.
    targetX_ = reportedX_ = std::clamp(targetX_, 0, std::max(w_ - 1, 0));
    targetY_ = reportedY_ = std::clamp(targetY_, 0, std::max(h_ - 1, 0));
    s->left = buttonLatch_.Read(0, buttons_[0]);
    s->right = buttonLatch_.Read(1, buttons_[1]);
    return MouseRead::Ok;
  }

 private:
  // Applies every scripted event whose frame has begun, in order; a message
  // holds back the events after it until the game has taken it, so each pass
  // of a recorded frame reads what the recorded pass read.
  void Apply() {
    while (!messagePending_ && next_ < events_.size() && events_[next_].frame <= frames_) {
      const InputEvent& e = events_[next_++];
      switch (e.kind) {
        case InputEvent::Move:
          targetX_ = e.x;
          targetY_ = e.y;
          break;
        case InputEvent::Press:
          buttons_[e.button & 1] = true;
          buttonLatch_.Pressed(e.button & 1);
          break;
        case InputEvent::Release:
          buttons_[e.button & 1] = false;
          break;
        case InputEvent::KeyPress:
          if (keyLatch_.Press(e.key, keys_[VK_MENU] != 0)) fullScreen_ = !fullScreen_;
          keys_[e.key] = KeyDown;
          break;
        case InputEvent::KeyRelease:
          keys_[e.key] = 0;
          keyLatch_.Release(e.key);
          break;
        case InputEvent::Quit:
        case InputEvent::Close:
          quitPosted_ = true;
          closed_ = e.kind == InputEvent::Close;
          break;
        case InputEvent::FocusLost:
          if (focused_) lostPending_ = true;
          focused_ = false;
          acquired_ = false;
          break;
        case InputEvent::FocusGained:
          focused_ = true;
          break;
        case InputEvent::Tick:  // in place of --clock-step from now on
          clock_ = e.later ? lastReading_ + e.ms : e.ms;
          stepMs_ = e.step;
          stepUs_ = subUs_ = 0;
          break;
        case InputEvent::Message:
          messagePending_ = true;
          break;
      }
    }
  }

  std::vector<InputEvent> events_;
  size_t next_ = 0;
  // The step per presented frame, --clock-step's and then the script's: whole
  // ms (wrapping) and the microseconds beyond them.
  uint32_t stepMs_, stepUs_;
  uint32_t subUs_ = 0;    // microseconds of the clock below its last whole millisecond
  uint32_t clock_;        // the reading of the frame being composed
  uint32_t lastReading_;  // the reading of the frame before (at frame 0, the start)
  int32_t frames_ = 0;
  int32_t w_ = 0, h_ = 0;
  bool open_ = false;
  bool quitPosted_ = false;
  bool messagePending_ = false;
  bool closed_ = false;      // the posted quit message is the window being closed
  bool fullScreen_ = false;  // switched by Alt+Enter; nothing else changes headless
  uint8_t keys_[256] = {};   // held keys, KeyDown or 0
  KeyLatch keyLatch_;
  // The scripted pointer starts where the program puts its own: the screen centre.
  int32_t targetX_ = 0, targetY_ = 0;
  int32_t reportedX_ = 0, reportedY_ = 0;
  bool buttons_[2] = {false, false};
  PressLatch<2> buttonLatch_;
  bool focused_ = true;
  bool keepFrame_ = false;
  bool acquired_ = false;
  bool lostPending_ = false;
};

}  // namespace

detail::Backend* detail::MakeHeadlessBackend(const Config& config) { return new HeadlessBackend(config); }

const std::vector<uint32_t>& HeadlessFrame() { return g_lastFrame; }

bool PushHeadlessInput(const InputEvent& event) {
  if (!g_live) return false;
  g_live->Push(event);
  return true;
}

}  // namespace platform
