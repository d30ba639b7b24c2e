// The map file: header, picture records kind by kind, object instances, the
// tile records, the four light blocks and the optional level part, in the
// order the loader reads them.
#include <cmath>

#include "tools/levelc/level_parts.h"

namespace {

void PutU8(std::vector<uint8_t>* b, uint32_t v) { b->push_back(static_cast<uint8_t>(v)); }
void PutU16(std::vector<uint8_t>* b, uint32_t v) {
  PutU8(b, v & 255);
  PutU8(b, (v >> 8) & 255);
}
// Least significant byte first, whatever the host's byte order: 258 becomes 2, 1, 0, 0. The cast
// to unsigned keeps the bits of negative values.
void PutI32(std::vector<uint8_t>* b, int32_t v) {
  const uint32_t u = static_cast<uint32_t>(v);
  PutU16(b, u & 0xFFFF);
  PutU16(b, u >> 16);
}

// Appends one side's records for one kind in definition order. An alias shares an earlier symbol's
// index, so a record of its own would shift the records after it away from their indices.
void AddEdgeRecords(const TLegend& legend, TEdgeKind kind, bool left, TMapRecords* out) {
  for (char c : legend.edgeOrder) {
    const TEdgeDef& e = legend.edges.at(c);
    if (e.kind != kind || e.alias) continue;
    TMapRecords::TRecord r{0, {}};
    for (const TName& n : left ? e.left : e.right) r.frames.push_back(n.text);
    out->records.push_back(r);
  }
}

// Picture records, kind by kind in the header's order; objects learn their picture.
void AddRecords(TLegend* legend, TMapRecords* out) {
  // One record per picture, so a floor with several pictures takes consecutive records, as
  // TFloorDef::At needs.
  for (char c : legend->floorOrder)
    for (const TName& n : legend->floors.at(c).names) out->records.push_back({0, {n.text}});
  out->starts[0] = 0;
  // LWall, RWall, LDoorOp, RDoorOp, LDoorCl, RDoorCl, LWindow, RWindow.
  const TEdgeKind order[4] = {TEdgeKind::Wall, TEdgeKind::Open, TEdgeKind::Door, TEdgeKind::Window};
  // Even k is the left side, odd k the right. With 3 floor pictures and 2 walls, starts[1] is 3,
  // starts[2] is 5 and starts[3] is 7. A kind without edges gets the same start as the block after
  // it.
  for (int k = 0; k < 8; ++k) {
    out->starts[k + 1] = static_cast<int32_t>(out->records.size());
    AddEdgeRecords(*legend, order[k / 2], (k & 1) == 0, out);
  }
  out->starts[9] = static_cast<int32_t>(out->records.size());
  for (char c : legend->objectOrder) {
    TObjectDef& o = legend->objects.at(c);
    // Stored in the legend's own definition, relative to the first object record, so the first
    // object gets 0. WriteMapFile reads it later through the instance pointers.
    o.picture = static_cast<int32_t>(out->records.size()) - out->starts[9];
    TMapRecords::TRecord r{static_cast<uint8_t>(o.delay), {}};
    for (const TName& n : o.frames) r.frames.push_back(n.text);
    out->records.push_back(r);
  }
}

void CheckRecordLimits(const TLegend& legend, const TMapRecords& r, TDiagnostics* diag) {
  if (legend.objectOrder.empty()) return;
  const TObjectDef& last = legend.objects.at(legend.objectOrder.back());
  const TObjectDef& first = legend.objects.at(legend.objectOrder[0]);
  // Object records come last, so testing the final index covers them all: 256 records pass, 257
  // fail.
  if (static_cast<int32_t>(r.records.size()) - 1 > 255)
    diag->Error(last.line, last.column,
                "object pictures must lie at collection indices 1..255; there are too many pictures");
  // Zero here means that no floor or edge record precedes the objects.
  if (r.starts[9] == 0)
    diag->Error(first.line, first.column,
                "the first object picture would be collection index 0, which the renderer never draws");
}

// Packs one tile: floor in bits 0-4, west index 5-9, north index 10-14, west kind 15-16, north
// kind 17-18, object number 19-30, and bit 31 for a tile with a floor. Values must fit their
// fields, as nothing is masked here. Floor 2 with wall 3 to the west and object 1 gives
// 0x80080062.
uint32_t TileWord(const TLevelGrid& grid, const TMapRecords& r, size_t t) {
  uint32_t w = 0;
  if (grid.floor[t] >= 0) w |= static_cast<uint32_t>(grid.floor[t]) | 1u << 31;
  // Edge indices start at 1, so index 0 means no edge, although kind 0 is a wall.
  if (const TEdgeDef* e = grid.west[t])
    w |= static_cast<uint32_t>(e->index) << 5 | static_cast<uint32_t>(e->kind) << 15;
  if (const TEdgeDef* e = grid.north[t])
    w |= static_cast<uint32_t>(e->index) << 10 | static_cast<uint32_t>(e->kind) << 17;
  return w | static_cast<uint32_t>(r.objectField[t]) << 19;
}

void WriteHeaderAndRecords(const TLevelGrid& grid, const TMapRecords& r, std::vector<uint8_t>* map) {
  PutI32(map, 1);  // leading word: the format's version; the game ignores it
  PutI32(map, grid.sizeI);
  PutI32(map, grid.sizeJ);
  PutI32(map, static_cast<int32_t>(r.records.size()));
  for (int32_t s : r.starts) PutI32(map, s);
  for (const TMapRecords::TRecord& rec : r.records) {
    PutU8(map, rec.delay);
    // The frame count is one byte, and each name after it ends with a zero byte.
    PutU8(map, static_cast<uint32_t>(rec.frames.size()));
    for (const std::string& n : rec.frames) {
      map->insert(map->end(), n.begin(), n.end());
      PutU8(map, 0);
    }
  }
}

void PutName(std::vector<uint8_t>* b, const std::string& s) {
  b->insert(b->end(), s.begin(), s.end());
  PutU8(b, 0);
}

// The level part (map/level.h), from a level the checks have passed.
void WriteLevelPart(const TLevel& l, std::vector<uint8_t>* map) {
  map->insert(map->end(), LevelPartTag, LevelPartTag + 4);
  // An unnamed level keeps the first version, so its file is what it was before levels had names.
  PutI32(map, static_cast<int32_t>(l.name.empty() ? LevelPartVersion : LevelPartNamedVersion));
  if (!l.name.empty()) PutName(map, l.name);
  PutI32(map, static_cast<int32_t>(l.sides.size()));
  for (const std::string& s : l.sides) PutName(map, s);
  PutI32(map, static_cast<int32_t>(l.units.size()));
  for (const TLevelUnit& u : l.units) {
    for (const std::string* s : {&u.name, &u.foto, &u.skin}) PutName(map, *s);
    for (int32_t v : {u.posi, u.posj, u.dir, u.side, u.ap, u.maxAP, u.health, u.maxHealth}) PutI32(map, v);
  }
  PutI32(map, static_cast<int32_t>(l.lights.size()));
  for (const TFlickerLight& f : l.lights) {
    // Thousandths as the source gave them: the float holds them to far better than half a unit.
    PutI32(map, static_cast<int32_t>(std::lround(double{f.i} * LightPositionUnits)));
    PutI32(map, static_cast<int32_t>(std::lround(double{f.j} * LightPositionUnits)));
    for (int32_t v : {f.bright, f.radius, f.minI, f.minJ, f.maxI, f.maxJ}) PutI32(map, v);
  }
  PutI32(map, l.startX);
  PutI32(map, l.startY);
}

}  // namespace

TMapRecords CollectRecords(TLegend* legend, const TLevelGrid& grid, TDiagnostics* diag) {
  TMapRecords out;
  AddRecords(legend, &out);
  CheckRecordLimits(*legend, out, diag);
  // Object instances in tile order.
  out.objectField.assign(grid.floor.size(), 0);
  // Walks tiles in index order, i * sizeJ + j. The size after the push is the 1-based number,
  // which leaves 0 for tiles without an object.
  for (size_t t = 0; t < grid.floor.size(); ++t)
    if (grid.object[t]) {
      out.instances.push_back(grid.object[t]);
      out.objectField[t] = static_cast<int32_t>(out.instances.size());
    }
  // The object number has 12 bits in the tile word; 4096 shifted by 19 would land on bit 31, the
  // floor flag.
  if (out.instances.size() > 4095) diag->Error(legend->gridFirstLine, 1, "more than 4095 objects");
  return out;
}

void WriteMapFile(const TLevelGrid& grid, const TMapRecords& r, const TBakedLight& light, const TLevel* part,
                  std::vector<uint8_t>* map) {
  map->clear();
  WriteHeaderAndRecords(grid, r, map);
  PutI32(map, static_cast<int32_t>(r.instances.size()));
  for (size_t k = 0; k < r.instances.size(); ++k) {
    PutU16(map, static_cast<uint32_t>(r.instances[k]->picture));
    PutU16(map, static_cast<uint32_t>(k + 1));  // ID
    PutU16(map, 0);                             // Flags
    PutU8(map, static_cast<uint32_t>(r.instances[k]->pos));
    PutU8(map, 0);  // DataLen
  }
  for (int32_t i = 0; i < grid.sizeI; ++i)
    for (int32_t j = 0; j < grid.sizeJ; ++j)
      PutI32(map, static_cast<int32_t>(TileWord(grid, r, grid.Idx(i, j))));
  // The blocks in the order the loader reads them: NW, NE, SE, SW.
  for (int32_t k = 0; k < 4; ++k)
    for (int32_t v : light.corner[k]) PutI32(map, v);
  if (part) WriteLevelPart(*part, map);
}
