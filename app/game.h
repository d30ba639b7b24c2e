// The life of the program: start-up, the frame loop and shut-down. The
// pieces are public so that tests can play the real game in process through
// the headless back end, one pass at a time.
#pragma once

#include <cstdint>
#include <optional>

// Runs the whole program (start-up, loop, statistics, shut-down); returns the exit code.
int32_t RunGame();

// Start-up: banner, every object, the level, the battle, the GUI list.
// Returns false (after a message) when the program cannot go on.
bool GameStartUp();

enum class PassResult {
  Running,  // the loop goes on
  Escape,   // Escape was seen: the pass ran to its end; shut down next
  Quit,     // the quit message: end at once, no statistics, no shut-down
};
// One pass of the frame loop: keyboard, then a window message or one frame.
PassResult GameRunPass();
// Statistics and the deletions in their fixed order.
void GameShutDown();

// One step of RunGame's loop for a caller whose loop is driven from outside
// (the browser's frame callback), after GameStartUp: one pass, and after
// Escape the shut-down, under RunGame's catch-all. Empty while the game goes
// on, else the exit code RunGame would return.
std::optional<int32_t> GameStep();

// Frames rendered since the loop began.
int32_t GameTotalFrames();
