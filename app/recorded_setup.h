// The options that shape a game, carried by its recording: a recording
// begins with them as set-up lines, and its replay takes them on, or refuses
// an option given that contradicts them. A recording without set-up lines
// (made before they were written) replays with the options it is given.
//   players KIND,KIND...  who played the sides (unnamed sides are human)
//   level CRC NAME        the map file's (or level source's) CRC-32 (8 hex
//                         digits) and file name; a dungeon's full specifier
//   level dungeon:S:N:K   in its place
//   load none|CRC         the saved game the session started from
//   rules free|tactics, computer-pace instant|watch, hud off|on
//   title on|off          whether it opened on the title screen
// A choice left at its default on the replay's command line takes the
// recorded one; one given otherwise must agree.
#pragma once

#include <string>
#include <vector>

#include "app/options.h"
#include "platform/input_script.h"

// The set-up lines ("NAME VALUE") of a game started with `o`, in the working
// directory it runs in.
std::vector<std::string> RecordedSetup(const GameOptions& o);

// Takes on the set-up of the recording `script` (its file name, for
// messages): options not given are set as recorded; a given one that
// differs, an unknown set-up name or a malformed value is refused with the
// reason in *error.
bool ApplyRecordedSetup(const platform::ScriptSetup& setup, const std::string& script, GameOptions* o,
                        std::string* error);
