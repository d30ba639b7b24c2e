// The grid lines: two characters per tile, edges between them, '+' or blank
// at the corners; then the floors under objects and units.
#include "tools/levelc/level_parts.h"

namespace {

// Turns the grid's characters into arrays of floors, objects and walls by tile, and collects the
// units drawn as digits. Read walks the rows, and Cell uses the parity of row and column to send a
// character to Tile or EdgeCell or to check it as a corner. The legend must be filled in before
// ReadGrid and must outlive the grid, which keeps pointers to its objects and edges.
// SettleObjectFloors needs the filled grid and replaces the placeholder floors that Tile and
// UnitDigit leave.
class TGridReader {
 public:
  TGridReader(TLegend* legend, TLevelGrid* grid, TDiagnostics* diag) : l_(*legend), g_(*grid), diag_(*diag) {}
  void Read();

 private:
  void Error(int32_t line, int32_t column, const std::string& what) { diag_.Error(line, column, what); }
  void Cell(char ch, int32_t r, int32_t c, int32_t line);
  void Tile(char ch, int32_t i, int32_t j, int32_t line, int32_t c);
  void UnitDigit(char ch, int32_t i, int32_t j, int32_t line, int32_t c);
  void EdgeCell(char ch, bool tileRow, int32_t r, int32_t c, int32_t line);

  TLegend& l_;
  TLevelGrid& g_;
  TDiagnostics& diag_;
};

void TGridReader::Read() {
  const size_t s = static_cast<size_t>(l_.sizeI) * l_.sizeJ;
  g_.sizeI = l_.sizeI;
  g_.sizeJ = l_.sizeJ;
  // A blank tile character never reaches Tile, so a void tile keeps this -1.
  g_.floor.assign(s, -1);
  g_.object.assign(s, nullptr);
  g_.unitTile.assign(s, 0);
  g_.west.assign(s, nullptr);
  g_.north.assign(s, nullptr);
  const int32_t rows = 2 * l_.sizeJ + 1, cols = 2 * l_.sizeI + 1;
  if (static_cast<int32_t>(l_.gridLines.size()) != rows)
    Error(l_.gridFirstLine, 1,
          "the grid has " + std::to_string(l_.gridLines.size()) + " lines; size " + std::to_string(l_.sizeI) +
              " " + std::to_string(l_.sizeJ) + " needs " + std::to_string(rows));
  for (int32_t r = 0; r < static_cast<int32_t>(l_.gridLines.size()) && r < rows; ++r) {
    const std::string& text = l_.gridLines[static_cast<size_t>(r)];
    const int32_t line = l_.gridFirstLine + r;
    for (int32_t c = 0; c < static_cast<int32_t>(text.size()); ++c) {
      const char ch = text[static_cast<size_t>(c)];
      // Blanks past the last column are let through; the first other character there gives one
      // error and ends the row.
      if (c >= cols) {
        if (ch == ' ') continue;
        Error(line, c + 1, "grid line longer than " + std::to_string(cols) + " columns");
        break;
      }
      Cell(ch, r, c, line);
    }
  }
}

void TGridReader::Cell(char ch, int32_t r, int32_t c, int32_t line) {
  // Two odd numbers are a tile, one odd an edge, both even a corner: row 21, column 61 is tile
  // (30, 10), and column 60 is its west edge.
  const bool tileRow = r & 1, tileCol = c & 1;
  if (tileRow && tileCol) {
    if (ch != ' ') Tile(ch, c / 2, r / 2, line, c);
  } else if (tileRow || tileCol) {
    if (ch != ' ') EdgeCell(ch, tileRow, r, c, line);
  } else if (ch >= '1' && ch <= '5') {
    Error(line, c + 1, std::string("unit ") + ch + " on a wall: units stand on tiles, not on corners");
  } else if (ch != ' ' && ch != '+' && !l_.edges.count(ch)) {
    Error(line, c + 1, "unknown symbol '" + std::string(1, ch) + "' at a corner (use '+' or blank)");
  }
}

void TGridReader::Tile(char ch, int32_t i, int32_t j, int32_t line, int32_t c) {
  const std::string quoted = std::string("'") + ch + "'";
  if (l_.floors.count(ch)) {
    g_.floor[g_.Idx(i, j)] = l_.floors[ch].At(i, j);
  } else if (l_.objects.count(ch)) {
    const TObjectDef& o = l_.objects[ch];
    // Object has already checked that floor= names a known floor, so this lookup finds one.
    g_.floor[g_.Idx(i, j)] = o.floor ? l_.floors[o.floor].At(i, j) : 0;  // settled later without floor=
    g_.object[g_.Idx(i, j)] = &o;
  } else if (ch >= '1' && ch <= '5') {
    UnitDigit(ch, i, j, line, c);
  } else if (l_.edges.count(ch)) {
    Error(line, c + 1, "edge symbol " + quoted + " where a tile belongs");
  } else {
    Error(line, c + 1, "unknown symbol " + quoted);
  }
}

// A unit's place, on the floor around it.
void TGridReader::UnitDigit(char ch, int32_t i, int32_t j, int32_t line, int32_t c) {
  const int32_t n = ch - '0';
  bool twice = false;
  for (const TUnit& u : l_.units) twice |= u.n == n;
  for (const TRosterUnit& u : l_.part.roster) twice |= u.n == n;
  if (twice)
    Error(line, c + 1, "unit " + std::to_string(n) + " is placed twice");
  else
    l_.units.push_back({n, i, j, line, c + 1});
  // Also done for a unit placed twice. The 0 keeps the tile from staying void, and unitTile tells
  // SettleObjectFloors to replace it.
  g_.floor[g_.Idx(i, j)] = 0;
  g_.unitTile[g_.Idx(i, j)] = 1;
}

void TGridReader::EdgeCell(char ch, bool tileRow, int32_t r, int32_t c, int32_t line) {
  const std::string quoted = std::string("'") + ch + "'";
  if (ch >= '1' && ch <= '5') {
    Error(line, c + 1, std::string("unit ") + ch + " on a wall: units stand on tiles, not on edges");
    return;
  }
  const auto it = l_.edges.find(ch);
  if (it == l_.edges.end()) {
    Error(line, c + 1,
          (l_.floors.count(ch) || l_.objects.count(ch) ? "tile symbol " : "unknown symbol ") + quoted +
              " on an edge");
    return;
  }
  // A vertical edge is the west edge of the tile right of it, a horizontal
  // one the north edge of the tile below it: tile (c / 2, r / 2) either way.
  const int32_t i = c / 2, j = r / 2;
  // With a width of 10 the last column is 20, which gives i = 10, one past the last tile. The west
  // and north borders do have a tile to hold the wall.
  if (i >= g_.sizeI || j >= g_.sizeJ) {
    Error(line, c + 1, "wall on the map's east or south border: leave void around the dungeon");
    return;
  }
  (tileRow ? g_.west : g_.north)[g_.Idx(i, j)] = &it->second;
}

}  // namespace

void ReadGrid(TLegend* legend, TLevelGrid* grid, TDiagnostics* diag) {
  TGridReader(legend, grid, diag).Read();
}

// An object without floor= stands on the floor around it: the most common
// floor among the neighbouring tiles that hold no object (straight
// neighbours first, then diagonal ones), else the first floor.
void SettleObjectFloors(TLevelGrid* grid) {
  const TLevelGrid& g = *grid;
  // Votes are read from the old floors and results go to this copy, so a settled tile cannot sway
  // its neighbour and the scan order does not matter.
  std::vector<int32_t> settled = g.floor;
  const int32_t di[8] = {-1, 1, 0, 0, -1, 1, -1, 1}, dj[8] = {0, 0, -1, 1, -1, -1, 1, 1};
  for (int32_t i = 0; i < g.sizeI; ++i)
    for (int32_t j = 0; j < g.sizeJ; ++j) {
      const TObjectDef* o = g.object[g.Idx(i, j)];
      if (!g.unitTile[g.Idx(i, j)] && (!o || o->floor)) continue;
      // One count for each floor picture; CheckWhole reports more than 32.
      int32_t votes[32] = {0};
      for (int32_t k = 0; k < 8; ++k) {
        const int32_t ni = i + di[k], nj = j + dj[k];
        // Object and unit tiles have no vote, as their floor may still be a placeholder. One
        // straight neighbour (3) beats two diagonal ones (2), but four diagonal ones (4) beat it.
        if (g.Visible(ni, nj) && !g.object[g.Idx(ni, nj)] && !g.unitTile[g.Idx(ni, nj)])
          votes[g.floor[g.Idx(ni, nj)]] += k < 4 ? 3 : 1;
      }
      int32_t best = 0;
      // The strict comparison gives a tie to the lower floor number, and without votes floor 0
      // stays.
      for (int32_t f = 1; f < 32; ++f)
        if (votes[f] > votes[best]) best = f;
      settled[g.Idx(i, j)] = best;
    }
  grid->floor = settled;
}
