// Checks of the legend against the archive and itself, of the grid's edges
// and of the units' tiles.
#include <map>

#include "map/level_units.h"
#include "tools/levelc/level_parts.h"

namespace {

// The picture's archive entry, or null (with an error) when the name is bad or absent.
const TPictureInfo* CheckName(const std::map<std::string, TPictureInfo>& pictures, const TName& n,
                              TDiagnostics* diag) {
  // Every null return has already been reported here, so callers only add their size checks for a
  // picture that was found.
  if (n.text.empty() || n.text.size() > 99) {
    diag->Error(n.line, n.column, "a picture name has 1..99 characters");
    return nullptr;
  }
  const auto it = pictures.find(n.text);
  if (it == pictures.end()) {
    diag->Error(n.line, n.column, "no picture named \"" + n.text + "\" in the archive");
    return nullptr;
  }
  return &it->second;
}

// Pictures: their names must be in the archive with the sizes the renderer needs.
void CheckPictureNames(const TLegend& legend, const std::map<std::string, TPictureInfo>& pictures,
                       TDiagnostics* diag) {
  // The order lists hold exactly the symbols stored in the maps, so at() finds each one, and
  // errors follow the order of definition.
  for (char c : legend.floorOrder)
    for (const TName& n : legend.floors.at(c).names)
      if (const TPictureInfo* p = CheckName(pictures, n, diag))
        if (p->width != FloorW || p->height != FloorH)
          diag->Error(n.line, n.column, "floor picture \"" + p->name + "\" is not 58 x 40");
  // Only the width of a wall picture is checked. Symbols that share pictures are each checked, so
  // an error is reported at every place the name is written.
  for (char c : legend.edgeOrder)
    for (const auto* side : {&legend.edges.at(c).left, &legend.edges.at(c).right})
      for (const TName& n : *side)
        if (const TPictureInfo* p = CheckName(pictures, n, diag))
          if (p->width != WallW)
            diag->Error(n.line, n.column, "wall picture \"" + p->name + "\" is not 30 wide");
  // Frames may have any size; here only the name has to exist.
  for (char c : legend.objectOrder)
    for (const TName& n : legend.objects.at(c).frames) CheckName(pictures, n, diag);
}

// Opening a door keeps its number and changes its kind, so closed door n
// is shown opened with open door n.
void CheckDoorTwins(const TLegend& legend, TDiagnostics* diag) {
  // Aliases share the number of an earlier symbol and are not counted, so openDoors is also the
  // highest open door index.
  int32_t openDoors = 0;
  for (char c : legend.edgeOrder)
    if (legend.edges.at(c).kind == TEdgeKind::Open && !legend.edges.at(c).alias) ++openDoors;
  for (char c : legend.edgeOrder) {
    const TEdgeDef& e = legend.edges.at(c);
    // With two open doors defined, closed door 3 is reported. left[0] exists because EdgeNames
    // stores at least one left name for every edge it accepts.
    if (e.kind == TEdgeKind::Door && e.index > openDoors)
      diag->Error(e.left[0].line, e.left[0].column,
                  std::string("closed door '") + c + "' opens into open door " + std::to_string(e.index) +
                      ", which is not defined: define the open doors in the order of the closed ones");
  }
}

// Walking connectivity: plain walls and windows stop units, doors (which can
// be opened) and open doors do not; blocking objects fill their tile.
bool Reachable(const TLevelGrid& g, int32_t from, int32_t to) {
  std::vector<uint8_t> seen(g.floor.size(), 0);
  std::vector<int32_t> todo{from};
  seen[static_cast<size_t>(from)] = 1;
  auto passable = [](const TEdgeDef* e) {
    return !e || e->kind == TEdgeKind::Door || e->kind == TEdgeKind::Open;
  };
  while (!todo.empty()) {
    const int32_t t = todo.back();
    todo.pop_back();
    if (t == to) return true;
    // Undoes the tile index: with sizeJ 10, t = 23 is tile (2, 3).
    const int32_t i = t / g.sizeJ, j = t % g.sizeJ;
    const int32_t ni[4] = {i - 1, i + 1, i, i}, nj[4] = {j, j, j - 1, j + 1};
    // Tiles store only their west and north edges, so the east edge is the west edge of tile i + 1
    // and the south edge the north edge of tile j + 1. The order must match ni and nj.
    const TEdgeDef* edge[4] = {g.West(i, j), g.West(i + 1, j), g.North(i, j), g.North(i, j + 1)};
    for (int k = 0; k < 4; ++k) {
      if (!g.Visible(ni[k], nj[k]) || !passable(edge[k])) continue;
      const size_t n = g.Idx(ni[k], nj[k]);
      // Only objects with pos 0 stop a walk. The start tile is not tested; CheckUnits has ruled
      // out a blocked one before.
      if (seen[n] || (g.object[n] && g.object[n]->pos == 0)) continue;
      seen[n] = 1;
      todo.push_back(static_cast<int32_t>(n));
    }
  }
  return false;
}

// A unit must stand where the game places it, on floor, on no blocking object.
void CheckUnitTile(const TUnit& u, const TLevelGrid& g, TDiagnostics* diag) {
  const std::string who = "unit " + std::to_string(u.n);
  // u.n is 1..5: the "unit" line checks that range and a grid digit is only accepted from '1' to
  // '5'.
  const TLevelUnit& game = LevelUnits[u.n - 1];
  if (u.i != game.posi || u.j != game.posj) {
    diag->Error(u.line, u.column,
                who + " is at (" + std::to_string(u.i) + ", " + std::to_string(u.j) +
                    ") but the game places it at (" + std::to_string(game.posi) + ", " +
                    std::to_string(game.posj) + ")");
    return;
  }
  // Void has to be ruled out before the object lookup below indexes the grid.
  if (!g.Visible(u.i, u.j)) {
    diag->Error(u.line, u.column, who + " stands on void");
    return;
  }
  const TObjectDef* o = g.object[g.Idx(u.i, u.j)];
  if (o && o->pos == 0)
    diag->Error(u.line, u.column, who + " stands on a blocking object (\"" + o->frames[0].text + "\")");
}

}  // namespace

void CheckLegend(const TLegend& legend, const std::vector<TPictureInfo>& pictures, TDiagnostics* diag) {
  std::map<std::string, TPictureInfo> byName;
  // emplace keeps the first of two pictures with the same name, the same choice as
  // TArchiveFile::Find makes.
  for (const TPictureInfo& p : pictures) byName.emplace(p.name, p);
  CheckPictureNames(legend, byName, diag);
  CheckDoorTwins(legend, diag);
  if (legend.sizeI == 0) diag->Error(1, 1, "no size");
}

void CheckGridEdges(const TLegend& legend, const TLevelGrid& g, TDiagnostics* diag) {
  for (int32_t i = 0; i < g.sizeI; ++i)
    for (int32_t j = 0; j < g.sizeJ; ++j)
      for (int32_t side = 0; side < 2; ++side) {
        // Looking only at west and north visits each stored edge once; the tile on its other side
        // is then i - 1 or j - 1.
        const TEdgeDef* e = side ? g.north[g.Idx(i, j)] : g.west[g.Idx(i, j)];
        if (!e) continue;
        const bool here = g.Visible(i, j), there = side ? g.Visible(i, j - 1) : g.Visible(i - 1, j);
        // Turns the tile back into its place in the source. For tile (3, 2) the west edge is on
        // grid row 5, column 7, and the north edge on row 4, column 8, with rows counted from 0
        // and columns from 1.
        const int32_t line = legend.gridFirstLine + (side ? 2 * j : 2 * j + 1);
        const int32_t column = (side ? 2 * i + 1 : 2 * i) + 1;
        // A wall may border void on one side, while doors and windows need floor on both.
        if (!here && !there)
          diag->Error(line, column, "wall on void: no floor on either side");
        else if (e->kind != TEdgeKind::Wall && !(here && there))
          diag->Error(line, column, "door or window leads into void");
      }
}

void CheckUnits(const TLegend& legend, const TLevelGrid& g, TDiagnostics* diag) {
  for (const TUnit& u : legend.units) CheckUnitTile(u, g, diag);
  // The walk needs every unit on a valid tile, so it is skipped when anything has been reported,
  // by earlier checks as well.
  if (!diag->Empty()) return;
  const std::vector<TUnit>& units = legend.units;
  // Edges can be passed both ways, so reaching the first unit from each of the others proves that
  // all can meet. With fewer than two units nothing is tested.
  for (size_t k = 1; k < units.size(); ++k)
    if (!Reachable(g, static_cast<int32_t>(g.Idx(units[k].i, units[k].j)),
                   static_cast<int32_t>(g.Idx(units[0].i, units[0].j))))
      diag->Error(units[k].line, units[k].column,
                  "unit " + std::to_string(units[k].n) + " cannot reach unit " + std::to_string(units[0].n) +
                      ", even through doors");
}
