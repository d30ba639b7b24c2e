// The headless input script: one event per line, "FRAME EVENT ARGS", '#'
// starts a comment. Events: move X Y, press left|right, release left|right,
// key down NAME, key up NAME (up, down, left, right, escape, return, tab,
// f1, f5, f9, f10, f12, alt, shift, space), quit, close (the window is closed), focus lost,
// focus gained, and those that recordings add: the clock's lines, tick MS
// (the clock reads MS from this frame on) and later MS (MS more than at the
// frame before), either followed by +STEP (then STEP more at every frame),
// and message (a window message other than quit waits; later events of the
// frame wait for it to be taken).
// A recording begins with its set-up, before any event: lines of "setup NAME
// VALUE" naming the options that shaped the recorded game (the application
// reads and checks them; VALUE is the rest of the line's words).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/platform.h"

namespace platform {

// The set-up lines of a script, in their order; NAME is lower-case letters
// and '-', each at most once.
struct ScriptSetup {
  std::vector<std::pair<std::string, std::string>> options;
  // The value of `name`, or null when the script does not set it.
  const std::string* Find(const std::string& name) const;
};
constexpr size_t MaxSetupLines = 16;

// Parses the script text; on the first bad line returns false with
// "NAME:LINE: what is wrong" in *error. Events come out ordered by frame.
// The set-up goes to *setup (null: it is parsed and dropped).
bool ParseInputScript(const std::string& text, const std::string& name, std::vector<InputEvent>* events,
                      std::string* error, ScriptSetup* setup = nullptr);
// The script name of a virtual key, or null when scripts cannot name it.
const char* KeyName(uint8_t vk);
// Reads and parses a script file.
bool LoadInputScript(const std::string& path, std::vector<InputEvent>* events, std::string* error,
                     ScriptSetup* setup = nullptr);

}  // namespace platform
