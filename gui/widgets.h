// The simple screen widgets: a still picture, a picture cycling through
// frames, and a push button. Each prepares its pictures once, when it is made,
// in surfaces of its own size that it owns; a frame then costs one opaque copy
// into the back buffer (TVideo::RefreshSprite: rows the back buffer holds
// already are compared, not written). Pixels a picture does not cover (a
// missing or smaller picture) are black.
//
// Positions and sizes are screen pixels. The start-up creates the widgets and
// deletes them through pointers of their own class (app/globals.h).
#pragma once

#include <cstdint>
#include <vector>

#include "gui/guiobject.h"

class TResourceManager;
struct MYSURFACE;

// One picture, copied from the archive at construction.
class TStaticImage final : public TGUIObject {
 public:
  // A kx x ky widget at screen (x, y) showing the top-left part of picture
  // `name` of RM; a name RM does not know leaves it black.
  TStaticImage(int32_t x, int32_t y, int32_t kx, int32_t ky, TResourceManager* RM, const char* name);
  ~TStaticImage();
  TStaticImage(const TStaticImage&) = delete;
  TStaticImage& operator=(const TStaticImage&) = delete;

  void Draw() override;
  void Update() override;
  void GetClientRect(tagRECT* rect) override;

 private:
  MYSURFACE* lpCache;  // WinKX x WinKY, owned
  int32_t WinX, WinY;
  int32_t WinKX, WinKY;
  int32_t fr = 0;  // further Update calls that report the rectangle; Draw sets 2
};

// The frame an animated image shows at tick count t (ms): frames run
// 0 .. frames-1 and again, or, with pingPong, forward and then backward with
// each end frame shown for two periods. Any nonzero pingPong plays ping-pong;
// a delay below 1 ms counts as 1 ms. frames must be positive.
int32_t AnimationFrame(uint32_t t, int32_t delay, int32_t frames, int32_t pingPong);

// A picture cycling through up to MaxFrames frames, paced by the clock its
// owner hands in only (two images with the same delay and frame count stay in step).
class TAnimatedImage final : public TGUIObject {
 public:
  // Empty: frames come with AddFrame. Delay starts at 100 ms, looping.
  TAnimatedImage(int32_t x, int32_t y, int32_t kx, int32_t ky, TResourceManager* RM, int32_t MaxFrames);
  ~TAnimatedImage();
  TAnimatedImage(const TAnimatedImage&) = delete;
  TAnimatedImage& operator=(const TAnimatedImage&) = delete;

  // Appends picture `name` as the next frame; a full table or a name the
  // archive does not know adds nothing.
  void AddFrame(const char* name);
  void ClearFrames();
  void SetSpeed(int32_t Delay);  // ms per frame
  int32_t FrameCount() const { return Frames; }
  // The frame shown at clock t (ms; 0 when there are no frames).
  int32_t FrameAt(uint32_t t) const;
  // The clock (ms) that Draw and Update show the frame of.
  void SetClock(uint32_t t) { Clock = t; }

  // Draws the current frame (does not report the rectangle).
  void Draw() override;
  // Redraws when the current frame differs from the one drawn last; always
  // reports the rectangle.
  void Update() override;
  void GetClientRect(tagRECT* rect) override;

 private:
  void DrawFrame(int32_t f);

  std::vector<MYSURFACE*> lpCache;  // MaxFrames entries; 0 .. Frames-1 owned, WinKX x WinKY
  int32_t WinX, WinY, WinKX, WinKY;
  int32_t Frames = 0;
  int32_t MaxFrames;
  int32_t Delay = 100;     // ms each frame is shown
  TResourceManager* RM;    // where AddFrame takes pictures from; not owned
  int32_t LastFrame = -1;  // frame drawn last; -1 before the first Draw
  uint32_t Clock = 0;      // ms, from SetClock

 public:
  int32_t PingPong = 0;  // 0: loop; 1: forward then backward
};

// A push button with a picture at rest and one while held. A press counts
// when the left button goes down and comes up over it; leaving while held
// pops it up without a press.
class TButton final : public TGUIObject {
 public:
  TButton(int32_t x, int32_t y, int32_t kx, int32_t ky, TResourceManager* RM, const char* normal,
          const char* pressed);
  ~TButton();
  TButton(const TButton&) = delete;
  TButton& operator=(const TButton&) = delete;

  // True once for each completed press (or Click), which it clears.
  bool WasPressed();
  // Records a press as if one had been completed; the look does not change.
  void Click();
  bool IsDown() const { return Downed != 0; }

  void Draw() override;
  void Update() override;
  void GetClientRect(tagRECT* rect) override;
  void MouseOn(int32_t x, int32_t y, int32_t lb, int32_t rb) override;
  void MouseAway() override;
  void MouseLBDown(int32_t x, int32_t y) override;
  void MouseLBUp(int32_t x, int32_t y) override;

 private:
  void ReportArea();

  MYSURFACE* lpmsNormal;   // owned, WinKX x WinKY
  MYSURFACE* lpmsPressed;  // owned, WinKX x WinKY
  int32_t WinX, WinY, WinKX, WinKY;
  int32_t Downed = 0;   // 1 while the left button holds it down
  int32_t Pressed = 0;  // 1 while a completed press waits for WasPressed
  int32_t Changed = 1;  // the look changed; Update must redraw
  int32_t fr = 0;
};
