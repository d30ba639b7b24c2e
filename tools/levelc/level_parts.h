// The level compiler's parts and what they hand each other: the legend
// (settings and symbols, from the source's lines), the grid (per tile, from
// the grid lines), the checks, the baked light and the map file writer.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "map/level.h"
#include "tools/levelc/level.h"

constexpr int32_t LevelMaxSide = 1000;
constexpr int32_t FloorW = 58, FloorH = 40, WallW = 30;

// Collects the errors of one compile; reports beyond the first hundred add
// nothing a reader can use.
class TDiagnostics {
 public:
  explicit TDiagnostics(std::vector<TLevelError>* errors) : errors_(errors) {}
  void Error(int32_t line, int32_t column, const std::string& what);
  bool Empty() const { return errors_->empty(); }
  std::vector<TLevelError>* Raw() { return errors_; }  // for errors past the limit (tokens)

 private:
  std::vector<TLevelError>* errors_;
};

enum class TEdgeKind : int32_t { Wall = 0, Door = 1, Open = 2, Window = 3 };

struct TName {
  std::string text;
  int32_t line, column;
};

struct TEdgeDef {
  TEdgeKind kind;
  std::vector<TName> left, right;  // frames of the west-edge and north-edge pictures
  int32_t index = 0;               // 1-based among the edges of its kind
  bool alias = false;              // shares the index of an earlier symbol
};

// A floor symbol with one or more pictures; tiles take one of them by a
// hash of their position, so large floors do not repeat one tile.
struct TFloorDef {
  std::vector<TName> names;
  int32_t index;  // floor number of the first picture
  int32_t At(int32_t i, int32_t j) const {
    uint32_t h = static_cast<uint32_t>(i) * 0x9E3779B1u ^ static_cast<uint32_t>(j) * 0x85EBCA77u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return index + static_cast<int32_t>(h % names.size());
  }
};

struct TObjectDef {
  int32_t pos = 0, delay = 0;
  char floor = 0;
  int32_t line = 0, column = 0;
  std::vector<TName> frames;
  int32_t picture = 0;  // counted from Object_start
};

// A static lamp at tile coordinates (i, j).
struct TLight {
  float i, j;
  int32_t bright, radius;
};

// A unit placed by a digit or a unit line of three numbers: one of the
// default roster, which must stand where the game puts it.
struct TUnit {
  int32_t n, i, j, line, column;
};

// The level's own roster, sides, flickering lights and start view: what the
// map file's level part holds (map/level.h). A source without any of these
// lines gives no level part; the game then plays the default level.
struct TSideDef {
  std::string name;
  int32_t line, column;
};
struct TRosterUnit {
  int32_t n, i, j;  // unit number (1-based, its slot + 1) and tile
  TName name, foto, skin;
  int32_t dir = 5, side = 0;  // side 1-based, as written
  int32_t ap = 30, maxAP = 32, health = 90, maxHealth = 100;
  int32_t line, column;
};
struct TTorch {
  int32_t i, j;  // 1/1000 tile
  int32_t bright, radius, minI, minJ, maxI, maxJ;
  int32_t line, column;
};
struct TLevelPartDef {
  bool wanted = false;  // some line of the level part was given
  int32_t firstLine = 0;
  std::string name;  // the level's name, empty when no name line gives one
  int32_t nameLine = 0;
  std::vector<TSideDef> sides;
  std::vector<TRosterUnit> roster;
  std::vector<TTorch> torches;
  bool hasView = false;
  int32_t viewX = 0, viewY = 0, viewLine = 0, viewColumn = 0;
};

// Everything the source says outside the grid, and the grid's lines.
struct TLegend {
  int32_t sizeI = 0, sizeJ = 0, sizeLine = 0;
  int32_t ambient = 0;
  std::vector<TLight> lights;
  std::vector<TUnit> units;  // from unit lines and, after ReadGrid, from digits in the grid
  TLevelPartDef part;
  std::map<char, TFloorDef> floors;
  std::map<char, TObjectDef> objects;
  std::map<char, TEdgeDef> edges;
  std::vector<char> floorOrder, objectOrder, edgeOrder;  // definition order
  int32_t floorPictures = 0;
  std::vector<std::string> gridLines;
  int32_t gridFirstLine = 0;
};

// The level per tile (tile (i, j) at i * sizeJ + j); tiles outside are void.
struct TLevelGrid {
  int32_t sizeI = 0, sizeJ = 0;
  std::vector<int32_t> floor;             // floor index per tile, -1 void
  std::vector<const TObjectDef*> object;  // per tile
  std::vector<uint8_t> unitTile;          // per tile: a unit's digit stands there
  std::vector<const TEdgeDef*> west, north;

  size_t Idx(int32_t i, int32_t j) const { return static_cast<size_t>(i) * sizeJ + j; }
  bool Inside(int32_t i, int32_t j) const { return i >= 0 && j >= 0 && i < sizeI && j < sizeJ; }
  bool Visible(int32_t i, int32_t j) const { return Inside(i, j) && floor[Idx(i, j)] >= 0; }
  const TEdgeDef* West(int32_t i, int32_t j) const { return Inside(i, j) ? west[Idx(i, j)] : nullptr; }
  const TEdgeDef* North(int32_t i, int32_t j) const { return Inside(i, j) ? north[Idx(i, j)] : nullptr; }
};

// tokens.cpp: one source line in words and quoted names.
struct TToken {
  std::string text;
  bool quoted;
  int32_t column;
};
bool Tokenize(const std::string& line, int32_t lineNo, std::vector<TToken>* out,
              std::vector<TLevelError>* errors);
bool ParseInt(const std::string& s, int32_t* v);
bool ParseFloat(const std::string& s, float* v);

// legend.cpp: reads every line of the source; false when any error was found.
bool ParseLegend(const std::string& source, TLegend* legend, TDiagnostics* diag);

// grid.cpp: the grid lines into tiles and edges (units written as digits
// join legend->units), then the floors under objects and units.
void ReadGrid(TLegend* legend, TLevelGrid* grid, TDiagnostics* diag);
void SettleObjectFloors(TLevelGrid* grid);

// checks.cpp: the legend against the archive (names, sizes) and itself
// (door twins, a size), then the grid's edges and the units' tiles.
void CheckLegend(const TLegend& legend, const std::vector<TPictureInfo>& pictures, TDiagnostics* diag);
void CheckGridEdges(const TLegend& legend, const TLevelGrid& grid, TDiagnostics* diag);
void CheckUnits(const TLegend& legend, const TLevelGrid& grid, TDiagnostics* diag);
// The level part's lines against each other, the grid and the archive; fills
// *level with what the part holds (the default roster and sides where the
// source gives none).
void CheckLevelPart(const TLegend& legend, const TLevelGrid& grid, const std::vector<TPictureInfo>& pictures,
                    TLevel* level, TDiagnostics* diag);

// light.cpp: the static light of every tile corner, blocks NW, NE, SE, SW.
struct TBakedLight {
  std::vector<int32_t> corner[4];
};
// The grid point of corner k (NW, NE, SE, SW) of tile (i, j) is (i + CornerI[k], j + CornerJ[k]).
constexpr int32_t CornerI[4] = {0, 1, 1, 0}, CornerJ[4] = {0, 0, 1, 1};
// Whether a lamp lights a tile: the straight line from the lamp to the
// tile's centre crosses no plain wall or closed door and no void tile.
bool LightReaches(const TLevelGrid& grid, const TLight& l, int32_t ti, int32_t tj);
// What lamp l adds to grid point (gi, gj) of tile (ti, tj), before the
// visibility test: 0 beyond its reach.
int32_t LampLight(const TLight& l, float gi, float gj);
// The corners of visible tiles: the ambient level plus every lamp that
// reaches the tile, capped to 0..255. Each lamp visits only the tiles within
// its radius. Void tiles' corners stay 0.
TBakedLight BakeLight(const TLevelGrid& grid, const std::vector<TLight>& lights, int32_t ambient);
// Void tiles next to the dungeon carry walls on their edges, so their
// corners take the brightest copy of the same grid point among the visible
// tiles around it.
void SpreadLightToVoid(const TLevelGrid& grid, TBakedLight* light);

// writer.cpp: the picture records and object instances, checked against the
// map format's limits, then the whole map file.
struct TMapRecords {
  struct TRecord {
    uint8_t delay;
    std::vector<std::string> frames;
  };
  std::vector<TRecord> records;
  int32_t starts[10] = {};
  std::vector<const TObjectDef*> instances;  // in tile order
  std::vector<int32_t> objectField;          // per tile: 1-based instance, 0 none
};
TMapRecords CollectRecords(TLegend* legend, const TLevelGrid& grid, TDiagnostics* diag);
// With `part`, the level part follows the light blocks.
void WriteMapFile(const TLevelGrid& grid, const TMapRecords& records, const TBakedLight& light,
                  const TLevel* part, std::vector<uint8_t>* map);
