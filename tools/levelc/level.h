// The level source and its compiler to the map file "test.map".
//
// Source: a text file of lines; outside the grid and quotes, a word that
// begins with '#' starts a comment.
//   size I J                      tiles along i and j
//   ambient A                     light of every corner before lamps, 0..255
//   light I J BRIGHT RADIUS       a static lamp at tile coordinates (I, J)
//   unit N I J                    unit N (1..5) of the default roster stands
//                                 on tile (I, J), where the game puts it; or
//                                 write the digit N in the grid on its tile
// The level part (map/level.h), all optional; a source with none of these
// lines is a level of the game's default sides, roster, torches and view:
//   name "Name"                   the level's name, as the game lists it
//   side "Name"                   a side, in turn order (2..4 side lines)
//   unit N I J "Name" "Portrait" "Skin" side=S [dir=D] [ap=A[/M]] [health=H[/M]]
//                                 unit N (1..10, numbered without gaps) of the
//                                 level's own roster on tile (I, J), of side
//                                 S (1-based), facing D (N NE E SE S SW W NW;
//                                 default S), with A of M action points
//                                 (default 30/32) and H of M health (90/100)
//   torch I J BRIGHT RADIUS I0 J0 I1 J1
//                                 a flickering light at (I, J) (three
//                                 decimals at most) lighting only the tiles
//                                 I0..I1 x J0..J1; at most 16
//   view X Y                      the start view: the world pixel at the map
//                                 window's top-left corner (default 700 800)
// Sides and the roster's units come together; torch and view lines without
// them keep the default roster, whose tiles must then be free. A level with
// a level part has only the torches its source lists.
//   floor SYM "Name" ...          a floor; with several pictures each tile
//                                 takes one by a hash of its position
//   object SYM pos=P [delay=D] [floor=F] "Frame" ...
//                                 a map object (pos 0 blocks, 1 lies flat, 2
//                                 stands), on floor F or the floor around it
//   edge SYM KIND "Left" "Right"  KIND wall or door (one frame per side)
//   edge SYM KIND "LFar" "LNear" "RFar" "RNear"      KIND open or window
//   grid ... end                  the map, 2J + 1 lines
// The grid has two characters per tile: tile (i, j) is column 2i + 1 of line
// 2j + 1; the character left of it is its west edge, the one above it (line
// 2j, same column) its north edge; corners (even line, even column) are
// drawn with '+' or blank. North is up, east to the right. A closed door
// opens into the open door of the same number (both counted in the order
// they are defined), so every closed door needs its open twin.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TLevelError {
  int32_t line;    // 1-based
  int32_t column;  // 1-based
  std::string what;
};

// Names of pictures the archive holds, with their sizes, for checking.
struct TPictureInfo {
  std::string name;
  int32_t width, height;
};

// The names and sizes of the pictures in the archive at path (entries that
// are no picture are left out); false, with *error set, when it cannot be read.
bool ArchivePictures(const std::string& path, std::vector<TPictureInfo>* pictures, std::string* error);

// Compiles the source text; on success fills *map with the map file's bytes.
// Every error found is appended to *errors (the compile fails when any is).
bool CompileLevel(const std::string& source, const std::vector<TPictureInfo>& pictures,
                  std::vector<uint8_t>* map, std::vector<TLevelError>* errors);

// A level source of sizeI x sizeJ tiles (at least 34 x 17, where the units
// stand) with `lamps` lamps, the same for the same arguments: rooms of
// 10 x 10 tiles, walls, doors and windows between them, some rooms void.
std::string GenerateLevelSource(int32_t sizeI, int32_t sizeJ, int32_t lamps, uint32_t seed);

// A random dungeon's level source: size x size tiles (clamped to
// MinDungeonSize..MaxDungeonSize) for `sides` sides (2..4), the same bytes
// for the same arguments on every machine. Rooms in a square of cells,
// corridors with doors, openings and windows, objects, lamps, braziers with
// flickering light, and the sides' units (4, 3 or 2 each) in corner rooms.
// Every unit can walk to every enemy (doors opened), every side's walk to
// its nearest enemy is within a fifth of every other's, and the source
// compiles. Empty only if no layout of DungeonAttempts passed its checks.
constexpr int32_t MinDungeonSize = 30, MaxDungeonSize = 200, DefaultDungeonSize = 60;
constexpr int32_t DungeonAttempts = 64;
std::string DungeonSource(uint32_t seed, int32_t size, int32_t sides);
