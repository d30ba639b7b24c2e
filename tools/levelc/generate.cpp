// Generated level sources for tests and timings: rooms of 10 x 10 tiles
// with walls, doors and windows between them, some rooms void, objects,
// and lamps scattered at random. The level's two sides and five units are
// written as its own roster, the units in the rooms around (30, 10).
#include <cstdio>

#include "tools/levelc/level.h"

namespace {

// Builds a complete level source as one string, in the form that ParseLegend and ReadGrid take in.
// Source drives the work: Tiles picks the void rooms and fills in the tile characters, Edges
// writes the room boundaries, Lamps makes the light lines, and the parts are then joined. Edges
// needs the void rooms that Tiles has chosen. The steps draw from one running seed, so a draw that
// is added, dropped or moved changes what follows it.
struct TGeneratedUnit {
  const char* line;  // the roster line's words after "unit N"
  int32_t i, j;
};
// The numbers i and j repeat the place written in the line: the line goes into the source, the
// numbers let Tiles put a floor there, so both must change together.
constexpr TGeneratedUnit Roster[] = {
    {"30 10 \"Olaf\" \"Foto 2\" \"Hero 1\" side=1 dir=S", 30, 10},
    {"28 16 \"Warrior\" \"Foto 1\" \"Hero 2\" side=1 dir=E", 28, 16},
    {"30 16 \"Knight\" \"Foto 2\" \"Hero 3\" side=1 dir=N", 30, 16},
    {"33 6 \"Bad Olaf1\" \"Foto 2\" \"Hero 1\" side=2 dir=S", 33, 6},
    {"26 6 \"Bad Olaf2\" \"Foto 2\" \"Hero 1\" side=2 dir=S", 26, 6},
};

// UnitRoom, the object margin in Tiles and the offsets in EdgeBetween are literals that assume
// this width.
constexpr int32_t Room = 10;
constexpr int32_t MaxObjects = 4000;  // the map format holds 4095

// The symbols must match the characters that Tiles and Edges write. Neither object gives floor=,
// so its floor is taken from the tiles around it.
const char* const Legend =
    "floor .  \"Floor Flagstone\" \"Floor Flagstone 2\" \"Floor Flagstone 3\"\n"
    "floor ,  \"Floor Flagstone Worn\" \"Floor Flagstone Worn 2\"\n"
    "floor =  \"Floor Planks\" \"Floor Planks 2\"\n"
    "edge |  wall    \"Wall L Brick\" \"Wall R Brick\"\n"
    "edge -  wall    \"Wall L Brick\" \"Wall R Brick\"\n"
    "edge D  door    \"Door L Closed\" \"Door R Closed\"\n"
    "edge O  open    \"Door L Open Far\" \"Door L Open Near\" \"Door R Open Far\" \"Door R Open Near\"\n"
    "edge W  window  \"Window L Far\" \"Window L Near\" \"Window R Far\" \"Window R Near\"\n"
    "object P  pos=0  \"Pillar\"\n"
    "object r  pos=1  \"Rug\"\n";

class TGenerator {
 public:
  TGenerator(int32_t sizeI, int32_t sizeJ, uint32_t seed)
      : si_(sizeI),
        sj_(sizeJ),
        seed_(seed),
        rows_(size_t(2 * sizeJ + 1), std::string(size_t(2 * sizeI + 1), ' ')) {}
  std::string Source(int32_t lamps);

 private:
  uint32_t Next() { return seed_ = seed_ * 1664525u + 1013904223u; }
  // Drops the low 8 bits, which repeat with a short period in a generator of this kind. The result
  // is 0..n-1, and n must be above 0.
  int32_t Below(int32_t n) { return static_cast<int32_t>((Next() >> 8) % static_cast<uint32_t>(n)); }
  // Rooms near the units are never void and hold no objects, so the units can meet.
  bool UnitRoom(int32_t ri, int32_t rj) const { return ri >= 2 && ri <= 3 && rj <= 1; }
  bool RoomVisible(int32_t ri, int32_t rj) const;
  void Tiles();
  void Edges();
  char EdgeBetween(bool here, bool there, int32_t offset);
  std::string Lamps(int32_t lamps);

  int32_t si_, sj_;
  uint32_t seed_;
  std::vector<std::string> rows_;
  std::vector<uint8_t> voidRoom_;
  int32_t roomsI_ = 0, roomsJ_ = 0;
};

bool TGenerator::RoomVisible(int32_t ri, int32_t rj) const {
  return ri >= 0 && rj >= 0 && ri < roomsI_ && rj < roomsJ_ && !voidRoom_[size_t(ri) * roomsJ_ + rj];
}

void TGenerator::Tiles() {
  // Rounds up, so a side of 45 tiles gives (45 + 9) / 10 = 5 rooms, the last one 5 tiles wide.
  roomsI_ = (si_ + Room - 1) / Room;
  roomsJ_ = (sj_ + Room - 1) / Room;
  voidRoom_.assign(size_t(roomsI_) * roomsJ_, 0);
  for (int32_t ri = 0; ri < roomsI_; ++ri)
    for (int32_t rj = 0; rj < roomsJ_; ++rj)
      voidRoom_[size_t(ri) * roomsJ_ + rj] = !UnitRoom(ri, rj) && Below(8) == 0;
  const char floors[3] = {'.', ',', '='};
  int32_t objects = 0;
  for (int32_t i = 0; i < si_; ++i)
    for (int32_t j = 0; j < sj_; ++j) {
      const int32_t ri = i / Room, rj = j / Room;
      if (!RoomVisible(ri, rj)) continue;
      char c = floors[(ri * 7 + rj * 3) % 3];
      // Offsets 2..7 leave two clear tiles along each side of a room, so no object stands in front
      // of a door.
      const bool inner = i % Room >= 2 && i % Room <= 7 && j % Room >= 2 && j % Room <= 7;
      if (inner && !UnitRoom(ri, rj) && objects < MaxObjects && Below(40) == 0) {
        c = Below(3) == 0 ? 'r' : 'P';
        ++objects;
      }
      // Tile (30, 10) lands in row 21, column 61; even rows and columns are left to edges and
      // corners.
      rows_[size_t(2 * j + 1)][size_t(2 * i + 1)] = c;
    }
  for (const TGeneratedUnit& u : Roster) rows_[size_t(2 * u.j + 1)][size_t(2 * u.i + 1)] = '.';
}

// The edge on a room boundary at `offset` along it: doors and windows only
// between two visible rooms, walls where at least one side is visible.
char TGenerator::EdgeBetween(bool here, bool there, int32_t offset) {
  if (!here && !there) return ' ';
  if (here && there) {
    if (offset == 5) return Below(3) == 0 ? 'O' : 'D';
    if (offset == 2 && Below(2) == 0) return 'W';
  }
  return '|';
}

void TGenerator::Edges() {
  // Starts at the first inner boundary and stops before the far side, so nothing is written on the
  // map's border, where ReadGrid refuses east and south walls.
  for (int32_t i = Room; i < si_; i += Room)
    for (int32_t j = 0; j < sj_; ++j) {
      const char e =
          EdgeBetween(RoomVisible(i / Room, j / Room), RoomVisible(i / Room - 1, j / Room), j % Room);
      rows_[size_t(2 * j + 1)][size_t(2 * i)] = e;
    }
  for (int32_t j = Room; j < sj_; j += Room)
    for (int32_t i = 0; i < si_; ++i) {
      const char e =
          EdgeBetween(RoomVisible(i / Room, j / Room), RoomVisible(i / Room, j / Room - 1), i % Room);
      rows_[size_t(2 * j)][size_t(2 * i + 1)] = e == '|' ? '-' : e;
    }
}

std::string TGenerator::Lamps(int32_t lamps) {
  std::string out;
  char line[96];
  for (int32_t k = 0; k < lamps; ++k) {
    // Drawn in tenths of a tile: a side of 64 gives 0..639, so 0.0..63.9.
    const double i = Below(si_ * 10) / 10.0, j = Below(sj_ * 10) / 10.0;
    std::snprintf(line, sizeof line, "light %.1f %.1f %d %d\n", i, j, 90 + Below(61), 5 + Below(5));
    out += line;
  }
  return out;
}

std::string TGenerator::Source(int32_t lamps) {
  Tiles();
  Edges();
  std::string s = "size " + std::to_string(si_) + " " + std::to_string(sj_) + "\nambient 30\n";
  s += Lamps(lamps);
  s += Legend;
  s += "side \"Side 1\"\nside \"Side 2\"\n";
  for (size_t k = 0; k < sizeof Roster / sizeof Roster[0]; ++k)
    s += "unit " + std::to_string(k + 1) + " " + Roster[k].line + "\n";
  s += "view 700 800\ngrid\n";
  for (const std::string& row : rows_) s += row + "\n";
  return s + "end\n";
}

}  // namespace

std::string GenerateLevelSource(int32_t sizeI, int32_t sizeJ, int32_t lamps, uint32_t seed) {
  return TGenerator(sizeI, sizeJ, seed).Source(lamps);
}
