// Absolute pointer jumps under an X server. In relative mouse mode SDL
// reports only raw device motion, so a pointer placed at once (a test tool,
// a remote desktop, a tablet or any device that reports places) moves nothing.
// The X server reports every pointer event to the window as XInput2 events,
// which SDL passes on as window-system events when asked: each device event
// as its raw motion first (XI_RawMotion), then the pointer's new place in the
// window (XI_Motion). A place that no relative raw motion explains is a jump.
// Elsewhere (no X server, no XInput2, a build without X11) nothing is seen.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>

#include "platform/pointer.h"

namespace platform {

class X11Pointer {
 public:
  // Starts watching the window's pointer events; false when the window does
  // not lie on an X server with XInput2 (then no window-system events come).
  bool Start(SDL_Window* window);
  void Stop();
  // Every event SDL queues, in order. True for a window-system event, which
  // is handled here and which the caller drops; *jumped then tells whether
  // the pointer jumped to window point (*x, *y).
  bool Filter(const SDL_Event& e, bool* jumped, int32_t* x, int32_t* y);

 private:
  bool MovesRelatively(const void* rawEvent);
  bool RelativeDevice(int32_t id);

  void* display_ = nullptr;   // the X connection SDL opened (Display*), not owned
  unsigned long window_ = 0;  // the window's X id
  int32_t opcode_ = -1;       // XInput2's major opcode
  PointerJumps jumps_;
  // By device id: 0 not yet asked, 1 reports movement, 2 reports places.
  std::array<uint8_t, 256> modes_{};
};

}  // namespace platform
