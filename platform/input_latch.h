// Button and key states as the game reads them: the mouse once per frame, the
// keyboard once per pass. A press that comes and goes between two reads still
// reads as down once, so a quick click or tap is never lost; held buttons and
// keys read as held. Both back ends feed their events through these.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/platform.h"

namespace platform {

// Remembers, per button or key, a press since the last read.
template <size_t N>
class PressLatch {
 public:
  void Pressed(size_t i) {
    if (i < N) pressed_[i] = true;
  }
  // Down for this read: held now, or pressed since the previous read.
  bool Read(size_t i, bool heldNow) {
    if (i >= N) return heldNow;
    const bool down = heldNow || pressed_[i];
    pressed_[i] = false;
    return down;
  }
  void Clear() { pressed_.fill(false); }

 private:
  std::array<bool, N> pressed_{};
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
    if (vk == VK_RETURN) switchEnter_ = false;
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
