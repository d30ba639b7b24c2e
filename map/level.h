// What a level holds besides its grid, pictures, objects and static light:
// its sides, the roster of its units, its flickering lights and the view it
// opens with. A map file carries them in its optional level part (written by
// tools/levelc, read by map/map_loader.cpp); a file without it is a level of
// the default ones below, which are those of "test.map".
//
// Level part, little-endian, right after the four light blocks and ending
// the file:
//   u8[4] "LEVL", u32 version (1, or 2 for a named level)
//   version 2 only: the level's name (zero-terminated, 1..99 bytes)
//   i32 side count (2..4), then each side's name (zero-terminated, 1..99 bytes)
//   i32 unit count (sides..10), then per unit, slot 0 first: name, portrait
//     and skin (zero-terminated, 1..99 bytes), then i32 tile i, tile j,
//     direction (1..8), side (0-based), action points, most action points,
//     health, most health
//   i32 flickering-light count (0..16), then per light i32 position i and j
//     (1/1000 tile), brightness, radius (tiles), and the tiles it may light:
//     first i, first j, last i, last j
//   i32 start view x and y (world pixels of the map window's top-left corner)
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr char LevelPartTag[4] = {'L', 'E', 'V', 'L'};
constexpr uint32_t LevelPartVersion = 1;       // a level part without a name
constexpr uint32_t LevelPartNamedVersion = 2;  // the same, with the level's name after the version
constexpr int32_t MinSides = 2, MaxSides = 4;
constexpr int32_t MaxLevelUnits = 10;  // the map's unit slots
constexpr int32_t MaxFlickerLights = 16;
constexpr int32_t MaxLevelStat = 1000;        // most action points or health a unit may start with
constexpr int32_t MaxLightBright = 1000;      // brightness of a light, as the level compiler's lamps
constexpr int32_t MaxLightRadius = 50;        // tiles
constexpr int32_t LightPositionUnits = 1000;  // a light's position in the file: 1/1000 tile
constexpr int32_t MaxLevelNameBytes = 99;     // a name's bytes before its zero, as every name of the file
constexpr int32_t DefaultStartX = 700, DefaultStartY = 800;  // the start view of "test.map"

struct TLevelUnit {
  std::string name;
  std::string foto;    // portrait picture
  std::string skin;    // base name of the skin pictures
  int32_t posi, posj;  // tile
  int32_t dir;         // 1..8, as DirDI / DirDJ
  int32_t side;        // 0-based index of the level's sides, the unit's player
  int32_t ap, maxAP;   // action points at the start, and at every turn's start
  int32_t health, maxHealth;
};

// A flickering light: every redraw it stands up to 0.2 tile off its base and
// shines up to 19 brighter (map/light.cpp), on the tiles of its rectangle only.
struct TFlickerLight {
  float i, j;  // base position, tiles
  int32_t bright, radius;
  int32_t minI, minJ, maxI, maxJ;  // tiles it may light, inclusive
};

struct TLevel {
  std::string name;                // as the source gives it; empty when it gives none
  std::vector<std::string> sides;  // 2..4 names, in turn order
  std::vector<TLevelUnit> units;   // slot k holds units[k]
  std::vector<TFlickerLight> lights;
  int32_t startX = DefaultStartX, startY = DefaultStartY;  // world pixels
};

// The level of a map file without a level part: five units of two sides,
// three torches, the start view of "test.map".
inline const TLevel& DefaultLevel() {
  static const TLevel level = [] {
    TLevel l;
    l.sides = {"Side 1", "Side 2"};
    l.units = {
        {"Olaf", "Foto 2", "Hero 1", 30, 10, 5, 0, 30, 32, 90, 100},
        {"Warrior", "Foto 1", "Hero 2", 28, 16, 3, 0, 30, 32, 90, 100},
        {"Knight", "Foto 2", "Hero 3", 30, 16, 1, 0, 30, 32, 90, 100},
        {"Bad Olaf1", "Foto 2", "Hero 1", 33, 6, 5, 1, 30, 32, 90, 100},
        {"Bad Olaf2", "Foto 2", "Hero 1", 26, 6, 5, 1, 30, 32, 90, 100},
    };
    l.lights = {
        {36.4f, 21.0f, 90, 6, 25, 21, 38, 27},
        {32.4f, 21.0f, 90, 6, 25, 21, 38, 27},
        {28.4f, 1.0f, 110, 6, 20, 1, 38, 10},
    };
    return l;
  }();
  return level;
}
