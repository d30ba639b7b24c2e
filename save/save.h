// Saved games: everything of the running game that changes in play, kept in
// one file and put back so that the game goes on exactly as it would have.
//
// The module sits above the view (it reads and writes the map, the units,
// the battle, the map window and the status window through their globals)
// and below the frame loop, which calls it.
//
// File format, little-endian throughout:
//   header, 20 bytes: magic "VSAV", u32 version (2), u32 CRC-32 of the map
//   file the game was played on, u32 body length, u32 CRC-32 of the body;
//   body: seven sections in this order, each a 4-character tag, a u32 payload
//   length and the payload of i32 fields (doors as one byte per tile):
//     "TILE" grid size, door state of every tile, unit mask, then the file
//            name of the level (u32 length 1..255, its bytes)
//     "OBJS" animation clock of every map object
//     "UNIT" the units on the map, one record per occupied slot
//     "BULL" the projectiles in their slot order
//     "BATL" players, turn state, turn count, winner, armies
//     "VIEW" scroll position and motion, tile cursor, selection, wall mode
//     "LOOK" what the view shows of its own: its clock and the torches'
//            flicker (its clock, its last numbers, three for each of the
//            level's flickering lights, and its generator's state)
//   then optional sections, each a tag, a u32 length and its payload, in any
//   order, each at most once; a tag this game does not know is refused:
//     "RULE" the rule set the match is played by (1 tactics), for a match
//            of other rules than the free ones; a file without it is a
//            game of the free rules
// Version 1 files, which end after "VIEW", load too: their look goes on from
// where the loading game's stands. Files written before the level's name was
// kept end the tile section after the mask: the map's CRC alone tells their
// level.
// Clocks are stored as the milliseconds elapsed since they were last set,
// 0..2^31-1 (a clock ahead of the game's time is kept as 0).
// Besides its fields' ranges, a loaded game must make sense as play leaves
// it: every unit on a visible tile free of blocking objects, one unit per
// tile and marked there in the unit mask (no other marks), each army naming
// only units of its own side, a winner only when the units of one side alone
// are left, the turn count 1..MaxTurns.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "battle/battle.h"
#include "gui/statuswindow.h"
#include "map/map.h"
#include "view/mapwindow.h"

namespace save {

constexpr uint32_t FormatVersion = 2;
constexpr uint32_t OldestFormatVersion = 1;  // the oldest version this game reads
constexpr size_t HeaderBytes = 20;
// The largest file a game on a map of sizeI × sizeJ tiles writes (every
// section at its most, the optional ones included): bounds reading.
size_t MaxSaveBytes(int32_t sizeI, int32_t sizeJ);
// The largest file of any save (its body's length is a u32).
constexpr uint64_t LargestSaveBytes = HeaderBytes + 0xFFFFFFFFull;
// Bytes the optional sections after "LOOK" may take together.
constexpr size_t MaxOptionalSectionBytes = size_t(64) << 10;
inline constexpr const char* SaveFileName = "save.vsg";

// The highest maximum of action points, health or mana a saved unit may
// have: keeps the bars' arithmetic far from overflow.
constexpr int32_t MaxStat = 10000;

struct TSavedUnit {
  int32_t Slot = 0;
  int32_t PosI = 0, PosJ = 0, Direction = 5, ToDir = -1, ToI = -1, ToJ = -1, FireI = -1, FireJ = -1;
  int32_t Attack = 0, AttackDir = -1, SmallStep = -1, Dead = 0, Death = 0;
  int32_t AP = 0, MaxAP = 1, Health = 0, MaxHealth = 1, Mana = 0, MaxMana = 1, Player = 0;
  int32_t ShftI = 0, ShftJ = 0;
  int32_t Clock = 0;  // ms since THM::LastTime
  bool operator==(const TSavedUnit&) const = default;
};

struct TSavedBullet {
  int32_t Tag = 0, ToI = -1, ToJ = -1, LastFrame = 0, Finished = 0, Thrown = 0, FromTag = 0;
  int32_t PosI = 0, PosJ = 0, ShftI = 0, ShftJ = 0;
  int32_t MoveClock = 0, DrawClock = 0;  // ms since LastTimeMove, LastTimeDraw
  bool operator==(const TSavedBullet&) const = default;
};

struct TSavedObject {
  int32_t LastFrame = 0;
  int32_t Clock = 0;  // ms since LastTime
  bool operator==(const TSavedObject&) const = default;
};

// A player's kind value: 0 a human; a computer's names its strength in the
// two low bits (1 normal, which every computer of older saves is, 2 easy,
// 3 hard) and carries its seed above them.
enum : int32_t { PlayerHuman = 0, PlayerComputer = 1, PlayerComputerEasy = 2, PlayerComputerHard = 3 };
constexpr int32_t ComputerKind(int32_t strengthCode, uint32_t seed) {
  return strengthCode | static_cast<int32_t>(seed << 2);
}

struct TSavedPlayer {
  int32_t Kind = PlayerHuman;
  int32_t TurnState = 0;  // human: 1 once its turn is over; computer: slices used this turn
  // A computer's plan of this turn; 0 for a human.
  int32_t PlanDone = 0;
  int32_t Throws[MaxHM] = {}, Actions[MaxHM] = {}, Done[MaxHM] = {};
  int32_t InArmy = 0;
  int32_t Army[MaxArmy] = {};
  bool operator==(const TSavedPlayer&) const = default;
};

// A whole saved game, parsed and checked, apart from the running game.
struct TSavedGame {
  int32_t SizeI = 0, SizeJ = 0;
  std::vector<uint8_t> Doors;  // per tile: bit 0 the west door is open, bit 1 the north door
  std::vector<int32_t> Mask;   // the unit mask
  std::vector<TSavedObject> Objects;
  std::vector<TSavedUnit> Units;  // ascending slots
  std::vector<TSavedBullet> Bullets;
  int32_t ActivePlayer = 0, ActiveHumanPlayer = 0;
  int32_t Turns = 1, Winner = -1;
  std::vector<TSavedPlayer> Players;
  view::TMapViewState View;  // ScrollLastTick holds the ms since the last scroll
  int32_t Selected = -1;     // slot of the selected unit; -1 none
  int32_t TransparentWalls = 0;
  TStatusWindow::TBars Bars;
  bool HasLook = false;  // false for a version 1 file
  TMapWindow::TLookState Look;
  int32_t FlickerLights = 0;        // the lights of the look's flicker numbers (Look.Flicker.Draw[0..n-1])
  std::string Level;                // the level's file name, without its folders; empty in older files
  TRuleSet Rules = TRuleSet::Free;  // the free rules in files without a rule section
  bool operator==(const TSavedGame&) const;
};

enum : uint8_t { DoorWestOpen = 1, DoorNorthOpen = 2 };

// The running game (the globals Map, MW, SW, Battle) at tick `now`.
TSavedGame CaptureGame(uint32_t now);
// The file image of a saved game, for the map file with CRC `mapCrc`.
std::vector<uint8_t> EncodeSave(const TSavedGame& game, uint32_t mapCrc);
// The match's state as a number: the CRC-32 of the sections of a saved game
// that hold the match (tiles, units, projectiles, battle, rules), not the view's nor
// the map objects' animation, which follows where the view draws. Two
// machines playing the same match at the same game time have the same.
uint32_t MatchStateHash(const TSavedGame& game);
// Parses a file image and checks it against the running game. On failure
// returns false with what is wrong in *why; *out is then unspecified.
bool DecodeSave(const uint8_t* data, size_t size, TSavedGame* out, std::string* why);
// The level a whole saved game names (a map file's name or a dungeon's
// specifier), without checking it against the running game; empty when the
// file is no whole save or names none.
std::string SavedLevelOf(const uint8_t* data, size_t size);
// SavedLevelOf the file at path; empty when it cannot be read.
std::string SavedLevel(const std::string& path);
// Puts a decoded game into the running game at tick `now`; cannot fail.
void ApplyGame(const TSavedGame& game, uint32_t now);

// The running game at game time `now` to `path`, written only when the file
// loads again (DecodeSave), to a temporary file of its own beside it and
// renamed (ReplaceFile), so a failed save leaves the previous file as it was.
bool SaveGame(const std::string& path, uint32_t now, std::string* why);
// Reads, checks and applies `path` at game time `now`; on failure the game is unchanged.
bool LoadGame(const std::string& path, uint32_t now, std::string* why);

// The rule set of a saved game, whatever its level and without a running
// game (for a list of saves): the file's header and body checksum are
// checked, then its sections walked to the rule section; none means the free
// rules. False, with the reason in *why, for a file that is not a whole save.
bool ReadSaveRules(const uint8_t* data, size_t size, TRuleSet* rules, std::string* why);
bool ReadSaveRules(const std::string& path, TRuleSet* rules, std::string* why);

}  // namespace save
