// The levels the game ships in its data folder, as the set-up screen and
// --level list them: each map file's name, grid size and number of sides,
// read from the file itself without its pictures.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "map/map.h"

struct TLevelInfo {
  std::string File;      // the map file's name in the data folder ("test.map")
  std::string Name;      // the level's name as its source gives it (its level part), for the screens
  int32_t SizeI, SizeJ;  // tiles
  int32_t Sides;         // 2..4
};

// The shipped map files in the order the screens list them, "test.map" first.
const std::vector<std::string>& ShippedLevelFiles();

// The shipped levels found in dataDir, in ShippedLevelFiles' order; a file
// that is missing or cannot be read is left out.
std::vector<TLevelInfo> ShippedLevels(const std::string& dataDir);

// What the catalogue shows of the map file at `path`: its grid size, and
// the name and sides of its level part (the default level's two sides and
// no name when it has none). Reads the header, skips the pictures' names,
// the objects and the grid, checking only what it reads; a file it cannot
// read is refused with a reason naming it, as the loader does. info->File
// is the file's name without folders.
TMapLoadResult ReadLevelInfo(const std::string& path, TLevelInfo* info);
