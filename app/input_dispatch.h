// Once per frame the mouse state reaches the screen: the cursor shows an
// arrow while the pointer rests on the screen's outer frame, that frame adds
// a scroll request, every screen object gets the mouse events that concern
// it, and a press of the end-turn button ends a human player's turn.
#pragma once

#include <cstdint>

// The mouse part and then the end-turn button. Called by the frame loop after
// TBattle::Process and before TMapWindow::ScrollDirection; reads the mouse
// state read by TMouse::OneFrame at the end of the previous frame.
void ProcessInput();

// Decodes the ordinary and the eight edge cursors once, at start-up, so that
// the pointer crossing the frame in play decodes nothing.
void PreloadEdgeCursors();

// Edge cursor and scroll request (added to ScrollX, ScrollY), then every GUI
// object in list order: objects under the pointer get MouseOn and the button
// edges with coordinates relative to their rectangle, the others MouseAway.
void ProcessMouse();

// Which part of the outer frame (x, y) lies on: 0 not on the frame, 1 up,
// 2 left, 3 right, 4 down, 5 up-left, 6 up-right, 7 down-left, 8 down-right;
// dx, dy receive the scroll request of that case (-1, 0 or 1 each).
int32_t EdgeCase(int32_t x, int32_t y, int32_t* dx, int32_t* dy);
