// The screen objects and per-frame requests the start-up owns and the frame
// loop, the input dispatch and the map window reach through globals.
#pragma once

#include <cstdint>

class TGUIObject;
class TStaticImage;
class TAnimatedImage;
class TButton;

constexpr int32_t MaxGUIObjects = 30;
extern TGUIObject* GUIObject[MaxGUIObjects];  // entry 0 is the map window
extern int32_t TotalGUIObjects;

// The scroll request of the current frame per axis, -2..2 (negative left or up).
extern int32_t ScrollX;
extern int32_t ScrollY;

// The end-turn button of the frame around the windows (owned by the start-up), for the input dispatch.
extern TButton* DoneButton;
