// The eight save slots of the title screens. Slot N (1..8) is two files in
// the working directory, beside "save.vsg": "slotN.vsg", an ordinary saved
// game (so --load takes it too), and "slotN.vsi", what the slot screen shows
// of it: the level, the turn, the side on turn, the date, the sides' kinds,
// the rules, the saved game's size and CRC-32, and a 120 x 80 picture of the
// map window.
//
// A slot whose description is unreadable or does not match its saved game
// (its size or CRC) is damaged: it shows so and cannot be loaded. Saving
// writes the description to a temporary first, then the game (a temporary
// renamed over the old one), then renames the description in place, so a
// save that fails leaves the slot as it was.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "battle/match.h"

namespace slots {

constexpr int32_t Count = 8;
constexpr int32_t ThumbW = 120, ThumbH = 80;  // the map window (480 x 320) at a quarter
constexpr size_t MaxInfoBytes = 64 * 1024;    // far beyond any description; bounds reading

std::string GameFile(int32_t slot);  // "slotN.vsg"
std::string InfoFile(int32_t slot);  // "slotN.vsi"

struct TSlotInfo {
  enum class TState : uint8_t { Empty, Ok, Damaged } State = TState::Empty;
  std::string Level;  // the map file the game plays (as --level takes it)
  int32_t Turn = 0;
  std::string Side;  // the name of the side on turn
  std::string Date;  // "YYYY-MM-DD HH:MM", local time
  std::vector<PlayerKind> Kinds;
  TRuleSet Rules = TRuleSet::Free;
  uint32_t GameSize = 0, GameCrc = 0;
  std::vector<uint32_t> Thumb;  // ThumbW x ThumbH pixels, 0x00RRGGBB; empty when damaged or empty
  std::string Why;              // Damaged: what is wrong
};

// The description text and picture of a slot, as written; Parse reads it back
// (false with *why when it is not one).
std::vector<uint8_t> EncodeInfo(const TSlotInfo& info);
bool ParseInfo(const uint8_t* data, size_t size, TSlotInfo* info, std::string* why);

// Reads slot `slot` and checks its description against its saved game.
TSlotInfo ReadSlot(int32_t slot);

// The picture of the map window at a quarter of its size, from a 640-wide
// frame (every fourth pixel of the window at (10, 10), 480 x 320).
std::vector<uint32_t> Thumbnail(const uint32_t* frame, int32_t frameW);

// Saves the running game at game time `now` to the slot; the description
// takes level, turn, side, date, kinds and picture from `info`.
bool SaveSlot(int32_t slot, uint32_t now, TSlotInfo info, std::string* why);

}  // namespace slots
