// The protocol of every screen object: nine operations in a fixed slot order.
// Coordinates of the mouse operations are relative to the object's rectangle;
// lb and rb are the MBSTATE values of the left and right button.
#pragma once

#include <cstdint>

#include "video/video.h"

class TGUIObject {
 public:
  virtual void Draw() {}
  virtual void Update() {}
  // The object's screen rectangle; the base gives an empty one, which contains no point.
  virtual void GetClientRect(tagRECT* rect) { *rect = tagRECT{0, 0, 0, 0}; }
  virtual void MouseOn(int32_t x, int32_t y, int32_t lb, int32_t rb) { (void)x, (void)y, (void)lb, (void)rb; }
  virtual void MouseAway() {}
  virtual void MouseLBDown(int32_t x, int32_t y) { (void)x, (void)y; }
  virtual void MouseLBUp(int32_t x, int32_t y) { (void)x, (void)y; }
  virtual void MouseRBDown(int32_t x, int32_t y) { (void)x, (void)y; }
  virtual void MouseRBUp(int32_t x, int32_t y) { (void)x, (void)y; }

  // Last, so the nine operations keep their slots: whoever owns a screen
  // object may delete it through this protocol.
  virtual ~TGUIObject() = default;
};

// True when (x, y) lies in rect (right and bottom edges outside).
inline bool PtInRect(const tagRECT& rect, int32_t x, int32_t y) {
  return x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
}
