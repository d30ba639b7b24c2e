// The command line of the game.
#pragma once

#include <string>
#include <vector>

#include "app/game.h"
#include "app/screenshot.h"
#include "audio/sound.h"
#include "platform/platform.h"

struct GameOptions {
  platform::Config config;
  std::vector<std::string> directories;  // -C DIR, applied in order
  // Where relative paths are taken from; empty: the current directory. A
  // second reading after -C has moved sets the directory the game was started from.
  std::string startDir;
  std::string inputFile;                // --input, already made absolute
  std::string recordFile;               // --record, already made absolute; empty: no recording
  std::vector<Screenshot> screenshots;  // --screenshot, files already made absolute
  std::string loadFile;                 // --load, already made absolute
  // --level: a dungeon's specifier or a shipped level's file name as given,
  // any other file made absolute; empty: "test.map".
  std::string levelFile;
  // --players: the kinds of the first playersGiven sides (0 when not given); the rest human.
  PlayerKind players[MaxPlayerKinds] = {PlayerKind::Human, PlayerKind::Human, PlayerKind::Human,
                                        PlayerKind::Human};
  int32_t playersGiven = 0;
  net::TNetOptions net;   // --host, --join, --watch, --side, --replay-ticks (the file made absolute)
  int32_t seed = 0;       // --seed: varies an easy computer's choices
  bool aiLog = false;     // --ai-log: the computers' decisions in "messages.txt"
  bool feedback = false;  // --hud
  TRuleSet rules = TRuleSet::Free;              // --rules
  TComputerPace pace = TComputerPace::Instant;  // --computer-pace
  // --audio-out (made absolute), --volume, --background-mute; whether a
  // device plays is the back end's choice (main).
  audio::TSoundSettings sound;
  bool title = false;  // --title: open on the title screen, headless too
  bool play = false;   // --play: straight into the match, no title
  bool help = false;
};

// Parses argv[1..argc-1]. On a bad command line returns false with the
// reason in *error. Paths given for --input, --record, --load, --level, --audio-out and --screenshot are made
// absolute against the current directory, so -C does not move them (a
// shipped level's name given to --level stays the data folder's file).
bool ParseOptions(int argc, char** argv, GameOptions* options, std::string* error);
// Whether the game opens on the title screen: with --title; on the desktop
// unless --play or an option that names the match (--players, --load,
// --level) is given; never headless without --title.
bool StartsAtTitle(const GameOptions& options);
const char* UsageText();
// "--players human,computer:hard --seed 5" when a computer of a named
// strength or a seed is given; empty for a game that --players alone
// (plain human and computer) describes.
std::string ComputerOptionsText(const GameOptions& o);
// True when word ("--frames", "-C") names an option ParseOptions knows.
bool IsOptionName(const std::string& word);
