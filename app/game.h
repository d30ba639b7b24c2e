// The life of the program: start-up, the frame loop and shut-down. The
// pieces are public so that tests can play the real game in process through
// the headless back end, one pass at a time.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "audio/sound.h"
#include "battle/match.h"
#include "net/session.h"

// Who plays each side of the level: "Human N" or "Computer N" (N = 1..4,
// the side's place in turn order).
constexpr int32_t MaxPlayerKinds = 4;  // a level's most sides
// Chosen before start-up (--players): the kinds of the first `count` sides
// (0..4); the level's other sides are human. A level of fewer sides than
// `count` is refused at start-up (exit status 2). Every side human unless set.
void SetPlayerKinds(const PlayerKind* kinds, int32_t count);
// The first two sides' kinds.
void SetPlayerKinds(PlayerKind first, PlayerKind second);

// The seed of the computers' choices (--seed; it varies an easy computer's,
// 0..MaxComputerSeed) and whether they log their decisions (--ai-log), for
// every match from the next start on. 0 and off unless set.
constexpr int32_t MaxComputerSeed = (1 << 29) - 1;  // a saved player's kind carries it
void SetComputerOptions(uint32_t seed, bool logDecisions);

// The level the game plays (--level), at start-up and at every new game: a
// level specifier (battle/level_choice.h); a relative name is found in the
// working directory.
inline constexpr const char* DefaultLevelFile = "test.map";
void SetLevelFile(const std::string& path);

// A game over the network (--host, --join, --watch, --replay-ticks); Off
// unless set. A guest, watcher or replay takes the level (unless --level
// names one) and the sides' kinds from the host's welcome.
void SetNetOptions(const net::TNetOptions& options);
// The page's join (--join, --watch), which cannot wait within a call: before
// GameBegin, BeginNetworkJoin connects (false with *why), then
// NetworkJoinProgress, once a frame, is 1 when the host's welcome is in, 0
// while it is awaited and -1 (with *why) when the join failed.
bool BeginNetworkJoin(std::string* why);
int32_t NetworkJoinProgress(std::string* why);
// From a menu, after start-up: the match played gives way to a game over the
// network as `options` say (the mode, the address, the port, the host's
// side; how long a peer waits stays the command line's). A host starts a new
// match on the level of `levelName` with the kinds and rules set, then listens
// (headless, until the guest comes; else NetworkHostProgress tells). A guest
// or watcher takes the welcome BeginNetworkJoin awaited, else connects and
// waits for it within the call, and plays on its level and kinds. False with
// *why when it failed: the network game is ended, the match stays local.
bool GameStartNetwork(const net::TNetOptions& options, const std::string& levelName, std::string* why);
// The host of GameStartNetwork, asked once a frame while a menu shows: 1
// once the guest has come, 0 while it is awaited, -1 (with *why) when the
// hosting ended; *port: the port listened on.
int32_t NetworkHostProgress(uint16_t* port, std::string* why);
// Ends the game over the network (the other machine is told); the match stays, local.
void GameEndNetwork();
// Headless: a peer waits for the other within the call (GameStartNetwork's
// join too), so that a scripted game plays the same however the network runs.
bool NetworkWaitsWithoutLimit();
// On-screen feedback (--hud): the turn banner, the message line, the rising
// damage numbers, the status window's numbers, the throw mark and the marks
// of spent units and unreachable tiles. Off unless set, so a game started
// directly draws exactly the plain screen; takes effect from the next frame.
void SetFeedback(bool on);
bool FeedbackOn();
// What the feedback shows now (for screens that show it elsewhere, and tests).
const class TFeedback& GameFeedback();
// The rules of the matches started from now on (--rules; free unless set):
// at start-up and at every new game. A loaded game plays by its save's rules.
void SetRules(TRuleSet rules);
// How a computer's turn is shown (--computer-pace; instant unless set): the
// whole turn within one frame, or watched at game speed. Takes effect at once;
// both play the same game.
void SetComputerPace(TComputerPace pace);

// The sound of the game (--audio-out, --volume, --background-mute, and
// whether a device plays), opened at start-up and closed at shut-down; none
// unless set. SoundFailed: the sound asked for could not be written.
void SetSoundSettings(const audio::TSoundSettings& settings);
bool SoundFailed();

// Runs the whole program (start-up, loop, statistics, shut-down); returns the exit code.
int32_t RunGame();
// The exit code for a start-up that failed: 2 when the command line does not
// fit the level (--players names more sides than it has), else 1.
int32_t StartUpFailureStatus();
// The saved game RunGame starts from (--load); empty for a new game. A save
// that cannot be loaded ends the program after start-up with exit code 1.
void SetStartSave(const std::string& path);
// Loads the saved game set by SetStartSave, if any, into the started game;
// false (reported in "messages.txt" and on stderr) when it is refused.
bool LoadStartSave();

// Start-up: banner, every object, the level, the battle, the GUI list.
// Returns false (after a message) when the program cannot go on.
bool GameStartUp();

enum class PassResult {
  Running,  // the loop goes on
  Escape,   // Escape was seen: the pass ran to its end; shut down next
  Quit,     // the quit message: end at once, no statistics, no shut-down
  Closed,   // the window was closed: the loop ends as at the quit message; shut down next
};
// One pass of the frame loop: keyboard, then a window message or one frame.
PassResult GameRunPass();
// Statistics and the deletions in their fixed order.
void GameShutDown();

// RunGame in pieces, for a caller whose loop is driven from outside (the
// browser's frame callback). GameBegin: start-up and the saved game asked
// for; false (after a message, and the shut-down if start-up had finished)
// when the program cannot go on. GameStep: one pass, and the shut-down when
// the loop ends, under RunGame's catch-all; empty while the game goes on,
// else the exit code RunGame would return.
bool GameBegin();
std::optional<int32_t> GameStep();

// Ends the game over and starts a new one as at start-up: the level and its
// units loaded afresh, a new battle with the first player on turn (Enter,
// once a side has won).
void GameStartNew();
// A new game on the level of `levelName` (a level specifier: battle/level_choice.h),
// which the later new games keep; for the set-up screen. A level that cannot
// be played is refused with its reasons (a source's as FILE:LINE:COLUMN
// lines) and the game played goes on untouched.
TMapLoadResult GameStartNewOn(const std::string& levelName);

// The program opens on the title screen (the desktop's default, --title).
void SetTitleStart(bool title);
// The settings the options screen starts from (settings.txt, then the command line).
namespace settings {
struct TSettings;
}
void SetStartSettings(const settings::TSettings& s);
// Ends the loop after this pass with the orderly shut-down, as Escape does in a direct game.
void GameRequestQuit();
// The screen showing (tests).
enum class TScreen : uint8_t;
TScreen GameScreen();

// Frames rendered since the loop began.
int32_t GameTotalFrames();
