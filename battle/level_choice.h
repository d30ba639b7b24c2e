// Level specifiers: what --level, a saved game and the set-up screen name,
// made ready to play. One specifier is one of
//   a map file                   loaded as it is ("test.map", "duel.map", "/x/y.map")
//   a level source               compiled in memory with the level compiler's checks
//   dungeon:SEED[:SIZE[:SIDES]]  a random dungeon (levelc --dungeon), generated and compiled
// A file holding a zero byte among its first bytes is a map file, any other
// a level source. A specifier that cannot be played is refused as a value,
// with every reason, so a screen can show them and go on.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class TResourceManager;

struct TLevelChoice {
  // What the map, the log and saved games call the level: the file's name
  // without its folders, or the dungeon's full specifier ("dungeon:7:60:2").
  std::string Name;
  std::string File;            // the map file to load; empty when Bytes holds the compiled level
  std::vector<uint8_t> Bytes;  // the map file compiled from a source or a dungeon
  // Empty when the level can be played; else its reasons, one a line, a
  // source's as "FILE:LINE:COLUMN: what is wrong".
  std::string Refusal;
  explicit operator bool() const { return Refusal.empty(); }
};

// The dungeon of `levelName` ("dungeon:SEED[:SIZE[:SIDES]]", SIZE 30..200 default
// 60, SIDES 2..4 default 2): true with its numbers when levelName is one; false
// when it is not (*why empty) or names one badly (*why says what is wrong).
bool ParseDungeonName(const std::string& levelName, uint32_t* seed, int32_t* size, int32_t* sides,
                      std::string* why);
// The full specifier of a dungeon, as its levels are named.
std::string DungeonName(uint32_t seed, int32_t size, int32_t sides);

// Resolves `levelName` against the pictures of rm (the archive the level will be
// drawn from): a map file is checked only to be one (the loader checks the
// rest when the match starts); a source or a dungeon is compiled now.
TLevelChoice ResolveLevel(const std::string& levelName, TResourceManager* rm);
