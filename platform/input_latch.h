// Button and key states as the game reads them: the mouse once per frame, the
// keyboard once per pass. A press that comes and goes between two reads still
// reads as down once, and a release followed by a new press between two reads
// still reads as up once, so no click or tap is lost; held buttons and keys
// read as held. Both back ends feed their events through these.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/platform.h"

namespace platform {

// Remembers, per button or key, what happened since the last read, so that
// each read shows the game one change it has not seen: a press (down once,
// even if already released), or a release (up once, even if pressed again,
// which the next read then shows).
template <size_t N>
class PressLatch {
 public:
  void Pressed(size_t i) {
    if (i >= N) return;
    if (released_[i] && reported_[i]) pressAfterRelease_[i] = true;
    pressed_[i] = true;
  }
  void Released(size_t i) {
    if (i < N) released_[i] = true;
  }
  // Down or up for this read; heldNow is the device's state now.
  bool Read(size_t i, bool heldNow) {
    if (i >= N) return heldNow;
    bool down;
    if (reported_[i] && released_[i]) {
      down = false;
      pressed_[i] = pressAfterRelease_[i];
    } else {
      down = heldNow || pressed_[i];
      pressed_[i] = false;
    }
    released_[i] = pressAfterRelease_[i] = false;
    reported_[i] = down;
    return down;
  }
  void Clear() {
    pressed_.fill(false);
    released_.fill(false);
    pressAfterRelease_.fill(false);
    reported_.fill(false);
  }

 private:
  std::array<bool, N> pressed_{};            // pressed since the last read
  std::array<bool, N> released_{};           // released since the last read
  std::array<bool, N> pressAfterRelease_{};  // pressed again after that release
  std::array<bool, N> reported_{};           // what the last read gave
};

// The keyboard: the press latch plus Alt+Enter, which belongs to the window
// (it switches full screen) and is never an Enter press: that Enter reads up
// until it is released.
class KeyLatch {
 public:
  // A key went down (repeats excluded). True when it is the full-screen switch.
  bool Press(uint8_t vk, bool altHeld) {
    if (vk == VK_RETURN && altHeld) {
      switchEnter_ = true;
      return true;
    }
    latch_.Pressed(vk);
    return false;
  }
  void Release(uint8_t vk) {
    if (vk == VK_RETURN && switchEnter_) {
      switchEnter_ = false;
      return;
    }
    latch_.Released(vk);
  }
  // KeyDown or 0 for this read of key vk.
  uint8_t Read(uint8_t vk, bool heldNow) {
    if (vk == VK_RETURN && switchEnter_) return 0;
    return latch_.Read(vk, heldNow) ? KeyDown : 0;
  }
  void Clear() {
    latch_.Clear();
    switchEnter_ = false;
  }

 private:
  PressLatch<256> latch_;
  bool switchEnter_ = false;  // the held Enter is that of an Alt+Enter
};

}  // namespace platform
