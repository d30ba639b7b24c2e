// The headless input script: one event per line, "FRAME EVENT ARGS", '#'
// starts a comment. Events: move X Y, press left|right, release left|right,
// key down NAME, key up NAME (up, down, left, right, escape, return, tab,
// f1, f5, f9, f10, f12, alt, shift, space), quit, close (the window is closed), focus lost,
// focus gained, and those that recordings add: the clock's lines, tick MS
// (the clock reads MS from this frame on) and later MS (MS more than at the
// frame before), either followed by +STEP (then STEP more at every frame),
// and message (a window message other than quit waits; later events of the
// frame wait for it to be taken).
#pragma once

#include <string>
#include <vector>

#include "platform/platform.h"

namespace platform {

// Parses the script text; on the first bad line returns false with
// "NAME:LINE: what is wrong" in *error. Events come out ordered by frame.
bool ParseInputScript(const std::string& text, const std::string& name, std::vector<InputEvent>* events,
                      std::string* error);
// The script name of a virtual key, or null when scripts cannot name it.
const char* KeyName(uint8_t vk);
// Reads and parses a script file.
bool LoadInputScript(const std::string& path, std::vector<InputEvent>* events, std::string* error);

}  // namespace platform
