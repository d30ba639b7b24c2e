// The sound archive "sound.res": an archive of the resource format
// (resource/archive_format.h) whose entries are sound effects, each stored raw
// as 16-bit little-endian mono PCM samples at SoundRate, nothing else. The
// generator (tools/sfxgen) writes one entry per TSoundId, named as
// SoundNames says; the game reads them by name.
#pragma once

#include <cstdint>

constexpr int32_t SoundRate = 22050;  // samples a second, of the entries and the mixer
constexpr const char* SoundArchiveName = "sound.res";
// Entries longer than this are not sounds of this game (damage, not data).
constexpr int32_t SoundMaxSamples = 10 * SoundRate;

enum class TSoundId : uint8_t {
  Throw,
  Flight,  // played as a loop while a fireball flies
  Hit,
  Stopped,  // a fireball stopped by a wall, a door or an object
  Fizzle,   // a fireball that reached its target tile without a hit
  Door,
  Step1,
  Step2,
  Step3,
  Death,
  Turn,
  Win,
  Refused,
  MenuMove,
  MenuChoice,
  Save,
  Load,
  Screenshot,
  Torch,  // one crackle of a torch
  Count
};
constexpr int32_t SoundCount = static_cast<int32_t>(TSoundId::Count);

inline constexpr const char* SoundNames[SoundCount] = {
    "throw", "flight", "hit",     "stopped",   "fizzle",      "door", "step1", "step2",      "step3", "death",
    "turn",  "win",    "refused", "menu move", "menu choice", "save", "load",  "screenshot", "torch"};
