// The pointing device and the program's own cursor.
//
// TMouse polls the platform's mouse once per frame (OneFrame), keeps the
// pointer inside the screen in back-buffer pixels, turns the raw button
// states into per-frame edge states, and draws the current cursor picture on
// top of the finished frame. The rest of the program reads `State` directly.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "video/video.h"

class TResourceManager;

// The state of one button in the current frame.
enum MBSTATE : int32_t {
  mbFree = 0,      // up, and up in the previous frame
  mbDown = 1,      // down, and already down in the previous frame
  mbReleased = 2,  // up now, down in the previous frame (release edge)
  mbPressed = 3,   // down now, up in the previous frame (press edge)
};

// The state of the mouse after the most recent OneFrame.
struct MYMOUSESTRUCT {
  int32_t OldX, OldY;  // position before this frame's movement, pixels
  int32_t X, Y;        // position, pixels, inside the screen
  int32_t _x, _y;      // this frame's movement as read from the device
  MBSTATE button[2];   // 0 left, 1 right
};

// The next state of a button from its state in the previous frame and
// whether it is down now.
MBSTATE NextButtonState(MBSTATE previous, bool down);

class TMouse {
 public:
  // Takes the mouse for the program (platform::AcquireMouse) when there is
  // one; without a device the pointer stays put and the buttons keep their
  // state. Starts at the screen centre, buttons free, no cursor, cursor off.
  TMouse(platform::Window* hwnd, TVideo* video);
  // Releases the cursor pictures and gives the device back.
  ~TMouse();
  TMouse(const TMouse&) = delete;
  TMouse& operator=(const TMouse&) = delete;

  // Reads the device and moves the pointer, clamped to the screen.
  void OneFrame();
  // Draws the cursor into the back buffer with its hot spot on (X, Y), if
  // it is shown and a picture is set.
  void DrawCursor();
  // Makes picture `name` of rm the cursor, faded from opaque at the top to
  // invisible at row 31. Nothing happens when rm and name are those of the
  // cursor set last (by either setter). A name rm does not know is fatal.
  // Each picture is decoded once, on its first use or by PreloadCursor, and
  // kept until the mouse is deleted: changing the cursor in play decodes nothing.
  void SetCursor(TResourceManager* rm, const char* name, int32_t HSX, int32_t HSY);
  // Makes picture `name` with the alpha mask `alpha` the cursor (no fade).
  void SetAlphaCursor(TResourceManager* rm, const char* name, const char* alpha, int32_t HSX, int32_t HSY);
  // Decodes the cursor that SetCursor (alpha null) or SetAlphaCursor would
  // show, without showing it.
  void PreloadCursor(TResourceManager* rm, const char* name, const char* alpha);
  void ShowCursor(int32_t OnOff) { _Show = OnOff; }
  void HideCursor() { _Show = 0; }

  // The cursor set last: its picture name ("" before any) and hot spot.
  const std::string& CursorName() const;
  int32_t HotSpotX() const { return CursorSurfHSX; }
  int32_t HotSpotY() const { return CursorSurfHSY; }
  const MYSURFACE* CursorPicture() const { return CursorSurf; }
  bool HasDevice() const { return hasDevice; }

 private:
  void Get(MYMOUSESTRUCT* state);
  // One decoded cursor picture; alpha is "" for a faded one.
  struct CursorPictureEntry {
    uint64_t rm;  // TResourceManager::Serial of its archive
    std::string name, alpha;
    MYSURFACE* surf;  // owned
  };
  const CursorPictureEntry* FindCursor(TResourceManager* rm, const char* name, const char* alpha) const;
  const CursorPictureEntry* Cursor(TResourceManager* rm, const char* name, const char* alpha);
  void Show(const CursorPictureEntry* c, int32_t HSX, int32_t HSY);

  TVideo* Video;                                // bounds come from its XRes, YRes; draws the cursor
  platform::Window* hwnd;                       // the output window the device belongs to
  bool hasDevice;                               // a mouse device exists
  tagRECT Bounds;                               // limits of X and Y, all four inclusive
  std::vector<CursorPictureEntry> Cursors;      // every cursor decoded so far
  const CursorPictureEntry* Current = nullptr;  // the cursor set last; null before any
  int32_t _Show = 0;                            // nonzero: the cursor is drawn
  MYSURFACE* CursorSurf = nullptr;              // current cursor picture, owned by Cursors
  int32_t CursorSurfKX = 0, CursorSurfKY = 0;
  int32_t CursorSurfHSX = 0, CursorSurfHSY = 0;  // picture pixel that sits on (X, Y)

 public:
  MYMOUSESTRUCT State;
};

// The one mouse, created and deleted by the start-up.
extern TMouse* Mouse;
