// The headless input script: one event per line, "FRAME EVENT ARGS", '#'
// starts a comment. Events: move X Y, press left|right, release left|right,
// key down NAME, key up NAME (up, down, left, right, escape, return, f5,
// f9), quit, focus lost, focus gained.
#pragma once

#include <string>
#include <vector>

#include "platform/platform.h"

namespace platform {

// Parses the script text; on the first bad line returns false with
// "NAME:LINE: what is wrong" in *error. Events come out ordered by frame.
bool ParseInputScript(const std::string& text, const std::string& name, std::vector<InputEvent>* events,
                      std::string* error);
// Reads and parses a script file.
bool LoadInputScript(const std::string& path, std::vector<InputEvent>* events, std::string* error);

}  // namespace platform
