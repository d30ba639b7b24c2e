// Checks of the legend against the archive and itself, of the grid's edges,
// of the units' tiles and of the level part.
#include <algorithm>
#include <map>

#include "tools/levelc/level_parts.h"

namespace {

// The picture's archive entry, or null (with an error) when the name is bad or absent.
const TPictureInfo* CheckName(const std::map<std::string, TPictureInfo>& pictures, const TName& n,
                              TDiagnostics* diag) {
  // Both limits are reported at the name's own place in the source, so a caller that gets null has
  // nothing left to report.
  if (n.text.empty() || n.text.size() > 99) {
    diag->Error(n.line, n.column, "a picture name has 1..99 characters");
    return nullptr;
  }
  const auto it = pictures.find(n.text);
  if (it == pictures.end()) {
    diag->Error(n.line, n.column, "no picture named \"" + n.text + "\" in the archive");
    return nullptr;
  }
  // Points into the caller's map, so it is good only while that map lives.
  return &it->second;
}

// Pictures: their names must be in the archive with the sizes the renderer needs.
void CheckPictureNames(const TLegend& legend, const std::map<std::string, TPictureInfo>& pictures,
                       TDiagnostics* diag) {
  // The order list fixes the sequence of the errors; each symbol in it must be a key of the map,
  // as at() does not add a missing one.
  for (char c : legend.floorOrder)
    for (const TName& n : legend.floors.at(c).names)
      if (const TPictureInfo* p = CheckName(pictures, n, diag))
        if (p->width != FloorW || p->height != FloorH)
          diag->Error(n.line, n.column, "floor picture \"" + p->name + "\" is not 58 x 40");
  // Only the width of a wall picture is fixed, its height is free. Left and right pictures go
  // through the same test.
  for (char c : legend.edgeOrder)
    for (const auto* side : {&legend.edges.at(c).left, &legend.edges.at(c).right})
      for (const TName& n : *side)
        if (const TPictureInfo* p = CheckName(pictures, n, diag))
          if (p->width != WallW)
            diag->Error(n.line, n.column, "wall picture \"" + p->name + "\" is not 30 wide");
  // Object frames may have any size, so the returned entry is dropped: CheckName is called for the
  // errors it reports.
  for (char c : legend.objectOrder)
    for (const TName& n : legend.objects.at(c).frames) CheckName(pictures, n, diag);
}

// Opening a door keeps its number and changes its kind, so closed door n
// is shown opened with open door n.
void CheckDoorTwins(const TLegend& legend, TDiagnostics* diag) {
  // Aliases do not count as open doors of their own. With one open door defined, closed door 1
  // passes (1 > 1 is false) and closed door 2 is reported (2 > 1).
  int32_t openDoors = 0;
  for (char c : legend.edgeOrder)
    if (legend.edges.at(c).kind == TEdgeKind::Open && !legend.edges.at(c).alias) ++openDoors;
  for (char c : legend.edgeOrder) {
    const TEdgeDef& e = legend.edges.at(c);
    if (e.kind == TEdgeKind::Door && e.index > openDoors)
      diag->Error(e.left[0].line, e.left[0].column,
                  std::string("closed door '") + c + "' opens into open door " + std::to_string(e.index) +
                      ", which is not defined: define the open doors in the order of the closed ones");
  }
}

// Walking connectivity: plain walls and windows stop units, doors (which can
// be opened) and open doors do not; blocking objects fill their tile.
bool Reachable(const TLevelGrid& g, int32_t from, int32_t to) {
  // One flag per tile, set when the tile is pushed rather than when it is popped, so no tile
  // enters the list twice and the walk ends even on maps with loops.
  std::vector<uint8_t> seen(g.floor.size(), 0);
  std::vector<int32_t> todo{from};
  seen[static_cast<size_t>(from)] = 1;
  // No edge at all counts as passable; walls and windows are what is left to stop the walk.
  auto passable = [](const TEdgeDef* e) {
    return !e || e->kind == TEdgeKind::Door || e->kind == TEdgeKind::Open;
  };
  while (!todo.empty()) {
    const int32_t t = todo.back();
    todo.pop_back();
    if (t == to) return true;
    // Undoes the tile numbering i * sizeJ + j: with sizeJ = 10, tile 37 is i = 3, j = 7.
    const int32_t i = t / g.sizeJ, j = t % g.sizeJ;
    const int32_t ni[4] = {i - 1, i + 1, i, i}, nj[4] = {j, j, j - 1, j + 1};
    // Same order as ni and nj: the edge towards i + 1 is the west edge of that neighbour, the one
    // towards j + 1 its north edge. These calls come before the Visible test, so West is asked for
    // i + 1 == sizeI and North for j + 1 == sizeJ at the map's far borders.
    const TEdgeDef* edge[4] = {g.West(i, j), g.West(i + 1, j), g.North(i, j), g.North(i, j + 1)};
    for (int k = 0; k < 4; ++k) {
      // Visible gets coordinates one step off the map here and has to refuse them, since Idx below
      // is only meant for tiles of the map.
      if (!g.Visible(ni[k], nj[k]) || !passable(edge[k])) continue;
      const size_t n = g.Idx(ni[k], nj[k]);
      // Only objects with pos 0 block. The starting tile is never tested, so callers check the
      // units' tiles first.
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
  // The unit's number, counted from 1, picks its default slot, so u.n must lie in 1..units.size().
  const TLevelUnit& game = DefaultLevel().units[static_cast<size_t>(u.n - 1)];
  if (u.i != game.posi || u.j != game.posj) {
    diag->Error(u.line, u.column,
                who + " is at (" + std::to_string(u.i) + ", " + std::to_string(u.j) +
                    ") but the game places it at (" + std::to_string(game.posi) + ", " +
                    std::to_string(game.posj) + ")");
    // One error per unit: the floor and object under a wrong position would say nothing useful.
    return;
  }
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
  // emplace keeps the first entry of a name, so a later picture with the same name does not change
  // the size that is checked.
  for (const TPictureInfo& p : pictures) byName.emplace(p.name, p);
  CheckPictureNames(legend, byName, diag);
  CheckDoorTwins(legend, diag);
  // A missing size has no line to point at, so the error goes to the start of the source.
  if (legend.sizeI == 0) diag->Error(1, 1, "no size");
}

void CheckGridEdges(const TLegend& legend, const TLevelGrid& g, TDiagnostics* diag) {
  // Each tile answers for its west edge (side 0) and its north edge (side 1), so an edge between
  // two tiles is looked at once.
  for (int32_t i = 0; i < g.sizeI; ++i)
    for (int32_t j = 0; j < g.sizeJ; ++j)
      for (int32_t side = 0; side < 2; ++side) {
        const TEdgeDef* e = side ? g.north[g.Idx(i, j)] : g.west[g.Idx(i, j)];
        if (!e) continue;
        const bool here = g.Visible(i, j), there = side ? g.Visible(i, j - 1) : g.Visible(i - 1, j);
        const int32_t line = legend.gridFirstLine + (side ? 2 * j : 2 * j + 1);
        const int32_t column = (side ? 2 * i + 1 : 2 * i) + 1;
        // A wall needs floor on one side only, so it may close off a room against void; doors,
        // open doors and windows need floor on both sides.
        if (!here && !there)
          diag->Error(line, column, "wall on void: no floor on either side");
        else if (e->kind != TEdgeKind::Wall && !(here && there))
          diag->Error(line, column, "door or window leads into void");
      }
}

void CheckUnits(const TLegend& legend, const TLevelGrid& g, TDiagnostics* diag) {
  // A level with a roster of its own refuses default units altogether (CheckLevelPart).
  if (!legend.part.sides.empty() || !legend.part.roster.empty()) return;
  for (const TUnit& u : legend.units) CheckUnitTile(u, g, diag);
  // Stops on any error in diag, also one from an earlier check: Reachable uses the units' tiles as
  // indices and expects them to be on the map.
  if (!diag->Empty()) return;
  const std::vector<TUnit>& units = legend.units;
  for (size_t k = 1; k < units.size(); ++k)
    if (!Reachable(g, static_cast<int32_t>(g.Idx(units[k].i, units[k].j)),
                   static_cast<int32_t>(g.Idx(units[0].i, units[0].j))))
      diag->Error(units[k].line, units[k].column,
                  "unit " + std::to_string(units[k].n) + " cannot reach unit " + std::to_string(units[0].n) +
                      ", even through doors");
}

// ---- The level part -------------------------------------------------------

namespace {

// Where a unit of the level part's roster may stand (as the loader demands):
// on visible floor, on no blocking object, on no other unit's tile. Empty when it may.
std::string RosterTileFault(const TLevelGrid& g, const std::vector<TLevelUnit>& before, int32_t i,
                            int32_t j) {
  // The order matters: the object lookup needs a tile on the map. Only units placed earlier are
  // compared, so of two units on one tile the later one gets the error.
  if (!g.Inside(i, j)) return "stands outside the map";
  if (!g.Visible(i, j)) return "stands on void";
  const TObjectDef* o = g.object[g.Idx(i, j)];
  if (o && o->pos == 0) return "stands on a blocking object (\"" + o->frames[0].text + "\")";
  for (size_t k = 0; k < before.size(); ++k)
    if (before[k].posi == i && before[k].posj == j)
      return "stands on the tile of unit " + std::to_string(k + 1);
  return "";
}

// Every unit of the roster can walk to the first one, through doors.
void CheckRosterMeets(const TLevelGrid& g, const std::vector<TLevelUnit>& units,
                      const std::vector<int32_t>& lines, TDiagnostics* diag) {
  // Comparing with the first unit is enough: edges let units through both ways, so two units that
  // both reach it also reach each other. lines runs parallel to units.
  for (size_t k = 1; k < units.size(); ++k)
    if (!Reachable(g, static_cast<int32_t>(g.Idx(units[k].posi, units[k].posj)),
                   static_cast<int32_t>(g.Idx(units[0].posi, units[0].posj))))
      diag->Error(lines[k], 1, "unit " + std::to_string(k + 1) + " cannot reach unit 1, even through doors");
}

// The level's own sides and roster, in slot order.
void CheckOwnRoster(const TLegend& legend, const TLevelGrid& g,
                    const std::map<std::string, TPictureInfo>& pictures, TLevel* level, TDiagnostics* diag) {
  // Needs at least one side, as the error below points at sides[0]; CheckLevelPart calls this only
  // then.
  const TLevelPartDef& p = legend.part;
  if (p.sides.size() < size_t(MinSides))
    diag->Error(p.sides[0].line, p.sides[0].column,
                "a level has 2 to 4 sides; this one has " + std::to_string(p.sides.size()));
  for (const TUnit& u : legend.units)
    diag->Error(
        u.line, u.column,
        "unit " + std::to_string(u.n) +
            " is placed without its name, portrait, skin and side: a level with sides of its own gives "
            "every unit as unit N I J \"Name\" \"Portrait\" \"Skin\" side=S");
  // A sorted copy, because the source may list the units in any order while their slots follow
  // their numbers.
  std::vector<TRosterUnit> roster = p.roster;
  std::sort(roster.begin(), roster.end(),
            [](const TRosterUnit& a, const TRosterUnit& b) { return a.n < b.n; });
  for (size_t k = 0; k < roster.size(); ++k)
    if (roster[k].n != static_cast<int32_t>(k) + 1) {
      // After sorting, slot k must hold unit k + 1. Units 1, 2, 4 fail at k = 2, so unit 3 is
      // reported on the line of unit 4.
      diag->Error(roster[k].line, roster[k].column,
                  "unit " + std::to_string(k + 1) +
                      " is missing: the roster's units are numbered from 1 without gaps");
      return;
    }
  for (const TSideDef& s : p.sides) level->sides.push_back(s.name);
  std::vector<int32_t> lines;
  for (const TRosterUnit& r : roster) {
    const std::string who = "unit " + std::to_string(r.n);
    if (r.side < 1 || r.side > static_cast<int32_t>(p.sides.size()))
      diag->Error(r.line, r.column,
                  who + " belongs to side " + std::to_string(r.side) + ", but the level has " +
                      std::to_string(p.sides.size()) + " sides");
    const std::string tile = RosterTileFault(g, level->units, r.i, r.j);
    if (!tile.empty()) diag->Error(r.line, r.column, who + " " + tile);
    // A unit without a valid portrait is left out of the level and its skin is not looked at. The
    // error in diag then keeps the walking check below from running on the shortened list.
    if (CheckName(pictures, r.foto, diag) == nullptr) continue;
    // A skin is the unit's pictures "<skin> N" .. "<skin> NW" and its walk.
    for (const char* d : {" N", " NE", " E", " SE", " S", " SW", " W", " NW"})
      if (!pictures.count(r.skin.text + d)) {
        diag->Error(
            r.skin.line, r.skin.column,
            "no skin named \"" + r.skin.text + "\" in the archive (no picture \"" + r.skin.text + d + "\")");
        // One missing direction is enough; going on could give up to eight errors for one wrong
        // skin name.
        break;
      }
    // Sides count from 1 in the source and from 0 in the level, hence r.side - 1.
    level->units.push_back({r.name.text, r.foto.text, r.skin.text, r.i, r.j, r.dir, r.side - 1, r.ap, r.maxAP,
                            r.health, r.maxHealth});
    // Pushed together with the unit, so lines[k] stays the source line of level->units[k].
    lines.push_back(r.line);
  }
  // Counts in the roster, not in level->units, so a unit left out for its portrait still counts
  // for its side.
  for (size_t s = 0; s < p.sides.size(); ++s) {
    bool has = false;
    for (const TRosterUnit& r : roster) has |= r.side == static_cast<int32_t>(s) + 1;
    if (!has)
      diag->Error(p.sides[s].line, p.sides[s].column,
                  "side " + std::to_string(s + 1) + " (\"" + p.sides[s].name + "\") has no unit");
  }
  if (diag->Empty()) CheckRosterMeets(g, level->units, lines, diag);
}

// Without sides of its own the level part holds the default roster, whose
// units must then find their tiles free as well.
void CheckDefaultRoster(const TLegend& legend, const TLevelGrid& g, TLevel* level, TDiagnostics* diag) {
  const TLevel& d = DefaultLevel();
  level->sides = d.sides;
  for (size_t k = 0; k < d.units.size(); ++k) {
    const TLevelUnit& u = d.units[k];
    const std::string tile = RosterTileFault(g, level->units, u.posi, u.posj);
    // Default units have no line in the source, so their errors point at the first line of the
    // level part.
    if (!tile.empty())
      diag->Error(legend.part.firstLine, 1,
                  "unit " + std::to_string(k + 1) + " of the default roster " + tile + " at (" +
                      std::to_string(u.posi) + ", " + std::to_string(u.posj) +
                      "): a level with torches or a view of its own needs the default units' tiles free, or "
                      "sides and units of its own");
    // Added even when its tile is at fault, so the unit numbers in later messages still match the
    // default slots.
    level->units.push_back(u);
  }
  if (diag->Empty())
    CheckRosterMeets(g, level->units, std::vector<int32_t>(level->units.size(), legend.part.firstLine), diag);
}

void CheckTorches(const TLegend& legend, const TLevelGrid& g, TLevel* level, TDiagnostics* diag) {
  for (const TTorch& t : legend.part.torches) {
    // Positions are whole numbers of 1/LightPositionUnits tile; the products are taken in 64 bits
    // so they cannot overflow. The far border itself is allowed, while the lit tiles must stay
    // below sizeI and sizeJ.
    if (t.i < 0 || t.j < 0 || int64_t{t.i} > int64_t{g.sizeI} * LightPositionUnits ||
        int64_t{t.j} > int64_t{g.sizeJ} * LightPositionUnits)
      diag->Error(t.line, t.column, "torch stands outside the map");
    else if (t.minI < 0 || t.minJ < 0 || t.minI > t.maxI || t.minJ > t.maxJ || t.maxI >= g.sizeI ||
             t.maxJ >= g.sizeJ)
      diag->Error(t.line, t.column,
                  "a torch lights the tiles I0..I1 x J0..J1 of the map, I0 <= I1 and J0 <= J1");
    const float unit = static_cast<float>(LightPositionUnits);
    // The light is added even after an error, so diag and not the level tells whether the torches
    // are good.
    level->lights.push_back({static_cast<float>(t.i) / unit, static_cast<float>(t.j) / unit, t.bright,
                             t.radius, t.minI, t.minJ, t.maxI, t.maxJ});
  }
}

// The start view lies within the map's world (as the loader demands):
// x 0..30 (I + J), y 0..20 (I + J + 4) for a map of I x J tiles.
void CheckView(const TLegend& legend, const TLevelGrid& g, TLevel* level, TDiagnostics* diag) {
  const TLevelPartDef& p = legend.part;
  level->startX = p.hasView ? p.viewX : DefaultStartX;
  level->startY = p.hasView ? p.viewY : DefaultStartY;
  // A 20 x 20 map gives tiles = 40, maxX = 1200 and maxY = 880, so a view at (700, 800) fits; a 10
  // x 10 map gives 600 and 480, and it does not.
  const int32_t tiles = g.sizeI + g.sizeJ, maxX = 30 * tiles, maxY = 20 * (tiles + 4);
  if (level->startX >= 0 && level->startY >= 0 && level->startX <= maxX && level->startY <= maxY) return;
  const std::string range = " lies outside the map's world: x 0.." + std::to_string(maxX) + ", y 0.." +
                            std::to_string(maxY) + " (world pixels of the map window's top-left corner)";
  // A view from the source is blamed on its own line, the default one on the start of the level
  // part.
  if (p.hasView)
    diag->Error(p.viewLine, p.viewColumn, "the view" + range);
  else
    diag->Error(p.firstLine, 1, "the default view (700, 800)" + range + ": give a view line");
}

}  // namespace

// Fills the level from scratch in steps: name, sides and units, lights, start view. The result is
// fit for use only if diag is still empty afterwards.
void CheckLevelPart(const TLegend& legend, const TLevelGrid& g, const std::vector<TPictureInfo>& pictures,
                    TLevel* level, TDiagnostics* diag) {
  const TLevelPartDef& p = legend.part;
  *level = TLevel{};
  level->name = p.name;
  if (!p.sides.empty() && p.roster.empty())
    diag->Error(p.sides[0].line, p.sides[0].column,
                "sides need the level's own roster: unit N I J \"Name\" \"Portrait\" \"Skin\" side=S lines");
  if (p.sides.empty() && !p.roster.empty())
    diag->Error(p.roster[0].line, p.roster[0].column, "a roster needs its sides: 2 to 4 side lines");
  // Past this point sides and roster are either both given or both absent, so testing the sides
  // alone picks the right branch below. After an earlier error the level keeps only its name.
  if (!diag->Empty()) return;
  std::map<std::string, TPictureInfo> byName;
  for (const TPictureInfo& pic : pictures) byName.emplace(pic.name, pic);
  if (p.sides.empty())
    CheckDefaultRoster(legend, g, level, diag);
  else
    CheckOwnRoster(legend, g, byName, level, diag);
  // Runs whatever the roster checks found, so torch and view errors show up in the same pass.
  CheckTorches(legend, g, level, diag);
  CheckView(legend, g, level, diag);
}
