// Random dungeons from a seed: rooms in a square of cells, joined by
// corridors of two or three lanes with doors, openings and windows at their
// ends, objects, lamps, braziers with their flickering light, and the sides'
// units in corner rooms. The layout is made symmetric under the turns that
// carry one side's corner to the next (a half turn for two sides, quarter
// turns for three and four), so every side starts as far from its nearest
// enemy as the others; a layout that fails the checks (connected, balanced
// within a fifth) is made again from the generator's next numbers. Only
// integer arithmetic and the generator's own numbers: the same seed gives
// the same bytes on every machine.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "map/level.h"
#include "tools/levelc/level.h"

namespace {

// SplitMix32-style generator: 32-bit state, fully defined arithmetic.
class TRandom {
 public:
  explicit TRandom(uint32_t seed) : s_(seed ^ 0x9E3779B9u) {}
  uint32_t Next() {
    uint32_t z = (s_ += 0x9E3779B9u);
    z = (z ^ (z >> 16)) * 0x85EBCA6Bu;
    z = (z ^ (z >> 13)) * 0xC2B2AE35u;
    return z ^ (z >> 16);
  }
  int32_t Below(int32_t n) { return n <= 1 ? 0 : static_cast<int32_t>(Next() % static_cast<uint32_t>(n)); }
  int32_t Range(int32_t lo, int32_t hi) { return lo + Below(hi - lo + 1); }  // lo..hi
  bool Chance(int32_t percent) { return Below(100) < percent; }

 private:
  uint32_t s_;
};

enum TEdge : uint8_t { NoEdge, Open, Wall, Door, Window };

struct TStyle {
  char floor, wall;
};
// Floor and wall symbols of the legend below; a room takes one pair.
const TStyle Styles[] = {{'.', '|'}, {',', '|'}, {'%', '!'}, {'o', 'x'}, {'=', '|'},
                         {'s', 'x'}, {'k', 'a'}, {'d', 'x'}, {':', 'a'}};

const char* const Legend =
    "floor .  \"Floor Flagstone\" \"Floor Flagstone 2\" \"Floor Flagstone 3\"\n"
    "floor ,  \"Floor Flagstone Worn\" \"Floor Flagstone Worn 2\" \"Floor Flagstone Worn 3\"\n"
    "floor %  \"Floor Flagstone Mossy\" \"Floor Flagstone Mossy 2\" \"Floor Flagstone Mossy 3\"\n"
    "floor o  \"Floor Cobble\"\n"
    "floor =  \"Floor Planks\" \"Floor Planks 2\"\n"
    "floor s  \"Floor Slate\" \"Floor Slate 2\"\n"
    "floor k  \"Floor Checker\"\n"
    "floor d  \"Floor Sand\"\n"
    "floor :  \"Floor Mosaic\"\n"
    "edge |  wall    \"Wall L Brick\" \"Wall R Brick\"\n"
    "edge !  wall    \"Wall L Brick Mossy\" \"Wall R Brick Mossy\"\n"
    "edge x  wall    \"Wall L Rough\" \"Wall R Rough\"\n"
    "edge a  wall    \"Wall L Sandstone\" \"Wall R Sandstone\"\n"
    "edge D  door    \"Door L Closed\" \"Door R Closed\"\n"
    "edge O  open    \"Door L Open Far\" \"Door L Open Near\" \"Door R Open Far\" \"Door R Open Near\"\n"
    "edge W  window  \"Window L Far\" \"Window L Near\" \"Window R Far\" \"Window R Near\"\n"
    "object P  pos=0  \"Pillar\"\n"
    "object C  pos=0  \"Crate\"\n"
    "object S  pos=0  \"Crates Stacked\"\n"
    "object B  pos=0  \"Barrel\"\n"
    "object H  pos=0  \"Chest\"\n"
    "object T  pos=0  \"Table\"\n"
    "object U  pos=0  \"Statue\"\n"
    "object R  pos=0  \"Rubble\"\n"
    "object F  pos=0  delay=7  \"Brazier 00\" \"Brazier 01\" \"Brazier 02\" \"Brazier 03\" \"Brazier 04\" "
    "\"Brazier 05\"\n"
    "object r  pos=1  \"Rug\"\n"
    "object b  pos=1  \"Bones\"\n"
    "object c  pos=2  \"Candelabrum\"\n";
const char BlockingObjects[] = "PCSBHTUR";
const char FlatObjects[] = "rbc";
bool Blocks(char object) {
  return object == 'F' || (object != 0 && std::string(BlockingObjects).find(object) != std::string::npos);
}

// The three hero kinds, each with its own portrait.
struct THeroKind {
  const char *skin, *foto;
};
const THeroKind Heroes[3] = {{"Hero 1", "Foto 2"}, {"Hero 2", "Foto 1"}, {"Hero 3", "Foto 3"}};
const char* const SideNames[MaxSides] = {"The Wardens", "The Raiders", "The Pilgrims", "The Exiles"};
const char* const UnitNames[MaxSides][4] = {{"Olaf", "Brann", "Sigrid", "Tove"},
                                            {"Hakon", "Ulla", "Rurik", "Asa"},
                                            {"Edmund", "Maud", "Osric", "Wynn"},
                                            {"Corin", "Elka", "Dagny", "Ivar"}};
const int32_t UnitsPerSide[MaxSides + 1] = {0, 0, 4, 3, 2};
constexpr int32_t UnitHealth = 40;  // a short fight: 8 fireballs fell a unit

struct TRect {
  int32_t x0, y0, x1, y1;  // inclusive
};

// The dungeon on the tiles of its layout square: the layout lies at
// (offset, offset) in the map, with void all round.
class TDungeon {
 public:
  TDungeon(int32_t size, int32_t sides, TRandom* rnd);
  bool Build();
  std::string Source(uint32_t seed) const;

 private:
  // The turn g (0..3 quarter turns) of layout tile (x, y).
  void Turn(int32_t g, int32_t x, int32_t y, int32_t* tx, int32_t* ty) const;
  int32_t Turns() const { return sides_ == 2 ? 2 : 4; }  // the group's size
  int32_t Step() const { return sides_ == 2 ? 2 : 1; }   // quarter turns per group element
  size_t At(int32_t x, int32_t y) const { return static_cast<size_t>(y) * L_ + x; }
  bool Floor(int32_t x, int32_t y) const {
    return x >= 0 && y >= 0 && x < L_ && y < L_ && region_[At(x, y)] >= 0;
  }
  // Edges between (x, y) and its east (east = true) or south neighbour.
  uint8_t& EdgeAt(int32_t x, int32_t y, bool east) { return (east ? east_ : south_)[At(x, y)]; }
  uint8_t EdgeAt(int32_t x, int32_t y, bool east) const { return (east ? east_ : south_)[At(x, y)]; }
  // Sets the edge between neighbours a and b and its turned copies.
  void SetEdge(int32_t ax, int32_t ay, int32_t bx, int32_t by, TEdge kind);
  void SetTile(int32_t x, int32_t y, int32_t region, int32_t style);
  void SetObject(int32_t x, int32_t y, char object);
  TRect CellRect(int32_t cx, int32_t cy) const;
  bool InBand(int32_t local) const { return std::abs(2 * local - (C_ - 1)) <= 2; }
  void Rooms();
  void Corridors();
  void Corridor(int32_t cx, int32_t cy, bool east);
  void Walls();
  void Objects();
  void Units();
  bool Checks() const;
  std::vector<int32_t> Distances(const std::vector<size_t>& from) const;

  int32_t size_, sides_, M_, C_, L_, offset_;
  TRandom& rnd_;
  std::vector<int32_t> region_;  // per layout tile: -1 void, else room (cell index) or corridor (M*M + k)
  std::vector<int32_t> style_;
  std::vector<char> object_;
  std::vector<uint8_t> east_, south_;
  std::vector<TRect> rooms_;  // per cell
  struct TUnit {
    int32_t x, y, side, kind, dir;
  };
  std::vector<TUnit> units_;
  struct TFlicker {
    int32_t x, y;
    TRect rect;
  };
  std::vector<TFlicker> torches_;
  int32_t corridors_ = 0;
};

TDungeon::TDungeon(int32_t size, int32_t sides, TRandom* rnd) : size_(size), sides_(sides), rnd_(*rnd) {
  M_ = std::max(2, (size - 2) / 13);
  C_ = (size - 2) / M_;
  if (C_ % 2 == 0) C_--;  // odd cells: corridors of three lanes
  L_ = M_ * C_;
  offset_ = (size - L_) / 2;
}

void TDungeon::Turn(int32_t g, int32_t x, int32_t y, int32_t* tx, int32_t* ty) const {
  for (int32_t k = 0; k < g * Step(); k++) {
    const int32_t nx = L_ - 1 - y, ny = x;
    x = nx, y = ny;
  }
  *tx = x, *ty = y;
}

void TDungeon::SetTile(int32_t x, int32_t y, int32_t region, int32_t style) {
  for (int32_t g = 0; g < Turns(); g++) {
    int32_t tx, ty;
    Turn(g, x, y, &tx, &ty);
    // Rooms are numbered by cell, so a turned room carries its cell's
    // number; a corridor's turned copies keep its number (no two corridors touch).
    int32_t r = region;
    if (region < M_ * M_) {
      int32_t cx, cy;
      Turn(g, (region % M_) * C_ + C_ / 2, (region / M_) * C_ + C_ / 2, &cx, &cy);
      r = (cy / C_) * M_ + cx / C_;
    }
    region_[At(tx, ty)] = r;
    style_[At(tx, ty)] = style;
  }
}

void TDungeon::SetObject(int32_t x, int32_t y, char object) {
  for (int32_t g = 0; g < Turns(); g++) {
    int32_t tx, ty;
    Turn(g, x, y, &tx, &ty);
    object_[At(tx, ty)] = object;
  }
}

void TDungeon::SetEdge(int32_t ax, int32_t ay, int32_t bx, int32_t by, TEdge kind) {
  for (int32_t g = 0; g < Turns(); g++) {
    int32_t px, py, qx, qy;
    Turn(g, ax, ay, &px, &py);
    Turn(g, bx, by, &qx, &qy);
    if (qx < px || qy < py) std::swap(px, qx), std::swap(py, qy);
    EdgeAt(px, py, qx > px) = kind;
  }
}

TRect TDungeon::CellRect(int32_t cx, int32_t cy) const {
  return {cx * C_, cy * C_, cx * C_ + C_ - 1, cy * C_ + C_ - 1};
}

// One room per cell, covering the cell's middle lanes, at least one tile
// from the cell's border; a cell and its turned copies hold turned rooms.
void TDungeon::Rooms() {
  rooms_.assign(static_cast<size_t>(M_ * M_), TRect{});
  std::vector<uint8_t> done(rooms_.size(), 0);
  const int32_t lo = (C_ - 1) / 2 - 1, hi = (C_ - 1) / 2 + 1;  // the middle lanes, local
  for (int32_t cy = 0; cy < M_; cy++)
    for (int32_t cx = 0; cx < M_; cx++) {
      if (done[size_t(cy * M_ + cx)]) continue;
      const TRect cell = CellRect(cx, cy);
      TRect r{cell.x0 + rnd_.Range(1, lo - 1), cell.y0 + rnd_.Range(1, lo - 1),
              cell.x0 + rnd_.Range(hi + 1, C_ - 2), cell.y0 + rnd_.Range(hi + 1, C_ - 2)};
      int32_t tx, ty;
      Turn(1, cell.x0 + C_ / 2, cell.y0 + C_ / 2, &tx, &ty);
      if (tx / C_ == cx && ty / C_ == cy) {
        // The middle cell turns into itself: its room is a square about its middle.
        const int32_t a = r.x0 - cell.x0;
        r = {cell.x0 + a, cell.y0 + a, cell.x1 - a, cell.y1 - a};
      }
      const int32_t style = rnd_.Below(int32_t(std::size(Styles)));
      for (int32_t y = r.y0; y <= r.y1; y++)
        for (int32_t x = r.x0; x <= r.x1; x++) SetTile(x, y, cy * M_ + cx, style);
      for (int32_t g = 0; g < Turns(); g++) {
        int32_t ax, ay, bx, by;
        Turn(g, r.x0, r.y0, &ax, &ay);
        Turn(g, r.x1, r.y1, &bx, &by);
        const TRect t{std::min(ax, bx), std::min(ay, by), std::max(ax, bx), std::max(ay, by)};
        const size_t cell2 = size_t((t.y0 / C_) * M_ + t.x0 / C_);
        rooms_[cell2] = t;
        done[cell2] = 1;
      }
    }
}

// The corridor from the room of cell (cx, cy) to its east (or south)
// neighbour's, along the cells' middle lanes, with its ends.
void TDungeon::Corridor(int32_t cx, int32_t cy, bool east) {
  const TRect& a = rooms_[size_t(cy * M_ + cx)];
  const TRect& b = rooms_[size_t((cy + !east) * M_ + cx + east)];
  const int32_t from = east ? a.x1 + 1 : a.y1 + 1, to = east ? b.x0 - 1 : b.y0 - 1;
  const int32_t mid = (east ? cy : cx) * C_ + (C_ - 1) / 2;
  const int32_t region = M_ * M_ + corridors_++;
  const int32_t style = rnd_.Below(int32_t(std::size(Styles)));
  for (int32_t s = from; s <= to; s++)
    for (int32_t lane = mid - 1; lane <= mid + 1; lane++)
      east ? SetTile(s, lane, region, style) : SetTile(lane, s, region, style);
  // Each end: the middle lane a door or an opening, one side lane passable,
  // the other passable or a window.
  for (int32_t end = 0; end < 2; end++) {
    const int32_t in = end ? to : from, out = end ? to + 1 : from - 1;
    const int32_t window = rnd_.Chance(40) ? mid - 1 + 2 * rnd_.Below(2) : -1;
    const TEdge middle = rnd_.Chance(45) ? Door : Open;
    for (int32_t lane = mid - 1; lane <= mid + 1; lane++) {
      const TEdge kind = lane == window ? Window : lane == mid ? middle : rnd_.Chance(25) ? Door : Open;
      if (east)
        SetEdge(in, lane, out, lane, kind);
      else
        SetEdge(lane, in, lane, out, kind);
    }
  }
}

// A spanning tree of the cells' corridors with some loops, chosen by turn
// classes, so the turned copies of a corridor come with it.
void TDungeon::Corridors() {
  struct TLink {
    int32_t cx, cy;
    bool east;
  };
  std::vector<TLink> links;
  for (int32_t cy = 0; cy < M_; cy++)
    for (int32_t cx = 0; cx < M_; cx++) {
      if (cx + 1 < M_) links.push_back({cx, cy, true});
      if (cy + 1 < M_) links.push_back({cx, cy, false});
    }
  for (size_t k = links.size(); k > 1; k--) std::swap(links[k - 1], links[size_t(rnd_.Below(int32_t(k)))]);
  std::vector<int32_t> parent(size_t(M_ * M_));
  for (size_t k = 0; k < parent.size(); k++) parent[k] = int32_t(k);
  auto root = [&parent](int32_t c) {
    while (parent[size_t(c)] != c) c = parent[size_t(c)] = parent[size_t(parent[size_t(c)])];
    return c;
  };
  auto linkId = [this](int32_t cx, int32_t cy, bool east) {
    return size_t((cy * M_ + cx) * 2 + (east ? 0 : 1));
  };
  std::vector<uint8_t> taken(size_t(M_ * M_ * 2), 0);
  for (const TLink& l : links) {
    if (taken[linkId(l.cx, l.cy, l.east)]) continue;
    // The link's turned copies, as links of cells.
    std::vector<TLink> orbit;
    for (int32_t g = 0; g < Turns(); g++) {
      int32_t ax, ay, bx, by;
      Turn(g, l.cx * C_, l.cy * C_, &ax, &ay);
      Turn(g, (l.cx + l.east) * C_, (l.cy + !l.east) * C_, &bx, &by);
      int32_t pcx = ax / C_, pcy = ay / C_, qcx = bx / C_, qcy = by / C_;
      if (qcx < pcx || qcy < pcy) std::swap(pcx, qcx), std::swap(pcy, qcy);
      orbit.push_back({pcx, pcy, qcx > pcx});
    }
    bool joins = false;
    for (const TLink& o : orbit)
      joins |= root(o.cy * M_ + o.cx) != root((o.cy + !o.east) * M_ + o.cx + o.east);
    if (!joins && !rnd_.Chance(20)) continue;
    for (const TLink& o : orbit) {
      taken[linkId(o.cx, o.cy, o.east)] = 1;
      parent[size_t(root(o.cy * M_ + o.cx))] = root((o.cy + !o.east) * M_ + o.cx + o.east);
    }
    Corridor(l.cx, l.cy, l.east);
  }
}

// Plain walls wherever floor meets void or another room or corridor.
void TDungeon::Walls() {
  for (int32_t y = 0; y < L_; y++)
    for (int32_t x = 0; x < L_; x++)
      for (bool east : {true, false}) {
        const int32_t nx = x + east, ny = y + !east;
        if (EdgeAt(x, y, east) != NoEdge) continue;
        const bool a = Floor(x, y), b = Floor(nx, ny);
        if (a != b || (a && b && region_[At(x, y)] != region_[At(nx, ny)])) EdgeAt(x, y, east) = Wall;
      }
}

// Objects in the rooms, away from the middle lanes, the room's border ring
// and each other, so no object closes a way; a brazier with a flickering
// light in some rooms.
void TDungeon::Objects() {
  std::vector<uint8_t> done(rooms_.size(), 0);
  for (size_t c = 0; c < rooms_.size(); c++) {
    if (done[c]) continue;
    const TRect r = rooms_[c];
    for (int32_t g = 0; g < Turns(); g++) {
      int32_t tx, ty;
      Turn(g, r.x0 + (r.x1 - r.x0) / 2, r.y0 + (r.y1 - r.y0) / 2, &tx, &ty);
      done[size_t((ty / C_) * M_ + tx / C_)] = 1;
    }
    const int32_t cx = int32_t(c) % M_, cy = int32_t(c) / M_;
    auto free = [&](int32_t x, int32_t y) {
      if (x <= r.x0 || y <= r.y0 || x >= r.x1 || y >= r.y1) return false;
      if (InBand(x - cx * C_) || InBand(y - cy * C_)) return false;
      for (int32_t dy = -1; dy <= 1; dy++)
        for (int32_t dx = -1; dx <= 1; dx++)
          if (object_[At(x + dx, y + dy)] != 0) return false;
      return true;
    };
    const int32_t area = (r.x1 - r.x0 + 1) * (r.y1 - r.y0 + 1);
    bool brazier = int32_t(torches_.size()) + Turns() <= MaxFlickerLights && rnd_.Chance(35);
    for (int32_t tries = 0; tries < area / 3; tries++) {
      const int32_t x = rnd_.Range(r.x0, r.x1), y = rnd_.Range(r.y0, r.y1);
      if (!free(x, y)) continue;
      if (brazier) {
        SetObject(x, y, 'F');
        for (int32_t g = 0; g < Turns(); g++) {
          int32_t tx, ty, ax, ay, bx, by;
          Turn(g, x, y, &tx, &ty);
          Turn(g, r.x0, r.y0, &ax, &ay);
          Turn(g, r.x1, r.y1, &bx, &by);
          torches_.push_back(
              {tx, ty, {std::min(ax, bx), std::min(ay, by), std::max(ax, bx), std::max(ay, by)}});
        }
        brazier = false;
      } else if (rnd_.Chance(60)) {
        SetObject(x, y, BlockingObjects[rnd_.Below(int32_t(sizeof BlockingObjects - 1))]);
      } else {
        SetObject(x, y, FlatObjects[rnd_.Below(int32_t(sizeof FlatObjects - 1))]);
      }
    }
  }
}

// The first side's units in the first corner room, on its middle lanes;
// each other side's are their turned copies.
void TDungeon::Units() {
  const int32_t n = UnitsPerSide[sides_];
  const TRect& r = rooms_[0];
  const int32_t mid = (C_ - 1) / 2;
  const int32_t spots[4][2] = {{mid, mid}, {mid + 1, mid}, {mid, mid + 1}, {mid + 1, mid + 1}};
  const int32_t kind0 = rnd_.Below(3);
  for (int32_t s = 0; s < sides_; s++)
    for (int32_t k = 0; k < n; k++) {
      int32_t x, y;
      Turn(s, std::clamp(spots[k][0], r.x0, r.x1), std::clamp(spots[k][1], r.y0, r.y1), &x, &y);
      // Facing the middle of the dungeon.
      const int32_t di = (2 * x > L_ - 1) ? -1 : 1, dj = (2 * y > L_ - 1) ? -1 : 1;
      const int32_t dir = di > 0 ? (dj > 0 ? 4 : 2) : (dj > 0 ? 6 : 8);
      units_.push_back({x, y, s, (kind0 + k) % 3, dir});
    }
}

// The walking cost from the tiles `from` to every tile (-1: none), as the
// game's path search counts it: 2 a straight step, 3 a diagonal one whose
// four straight steps round the corner are open; doors count as opened,
// walls, windows and blocking objects stop, units do not.
std::vector<int32_t> TDungeon::Distances(const std::vector<size_t>& from) const {
  auto straight = [this](int32_t x, int32_t y, int32_t dx, int32_t dy) {
    const int32_t nx = x + dx, ny = y + dy;
    if (!Floor(x, y) || !Floor(nx, ny) || Blocks(object_[At(nx, ny)])) return false;
    const uint8_t e = dx > 0   ? EdgeAt(x, y, true)
                      : dx < 0 ? EdgeAt(nx, ny, true)
                      : dy > 0 ? EdgeAt(x, y, false)
                               : EdgeAt(nx, ny, false);
    return e != Wall && e != Window;
  };
  std::vector<int32_t> d(region_.size(), -1);
  // A bucket queue: costs grow by 2 or 3, so three buckets beyond the current one suffice.
  std::array<std::vector<size_t>, 4> bucket;
  for (size_t t : from) d[t] = 0, bucket[0].push_back(t);
  for (int32_t cost = 0, pending = int32_t(from.size()); pending > 0; cost++) {
    std::vector<size_t>& now = bucket[size_t(cost % 4)];
    for (size_t k = 0; k < now.size(); k++) {
      const size_t t = now[k];
      pending--;
      if (d[t] != cost) continue;  // reached cheaper since
      const int32_t x = int32_t(t % size_t(L_)), y = int32_t(t / size_t(L_));
      for (int32_t dy = -1; dy <= 1; dy++)
        for (int32_t dx = -1; dx <= 1; dx++) {
          if (dx == 0 && dy == 0) continue;
          const bool diagonal = dx != 0 && dy != 0;
          if (!diagonal ? !straight(x, y, dx, dy)
                        : !(straight(x, y, dx, 0) && straight(x, y, 0, dy) && straight(x + dx, y, 0, dy) &&
                            straight(x, y + dy, dx, 0)))
            continue;
          const size_t n = At(x + dx, y + dy);
          const int32_t c = cost + (diagonal ? 3 : 2);
          if (d[n] >= 0 && d[n] <= c) continue;
          d[n] = c;
          bucket[size_t(c % 4)].push_back(n);
          pending++;
        }
    }
    now.clear();
  }
  return d;
}

// Every floor tile reachable from the first unit; every side's way to its
// nearest enemy within a fifth of every other side's.
bool TDungeon::Checks() const {
  const std::vector<int32_t> all = Distances({At(units_[0].x, units_[0].y)});
  for (size_t t = 0; t < region_.size(); t++) {
    if (region_[t] >= 0 && !Blocks(object_[t]) && all[t] < 0) return false;
  }
  int32_t shortest = 1 << 30, longest = 0;
  for (int32_t s = 0; s < sides_; s++) {
    std::vector<size_t> own;
    for (const TUnit& u : units_)
      if (u.side == s) own.push_back(At(u.x, u.y));
    const std::vector<int32_t> d = Distances(own);
    int32_t nearest = 1 << 30;
    for (const TUnit& u : units_)
      if (u.side != s) nearest = std::min(nearest, d[At(u.x, u.y)]);
    shortest = std::min(shortest, nearest);
    longest = std::max(longest, nearest);
  }
  return shortest > 0 && 5 * (longest - shortest) <= shortest;
}

bool TDungeon::Build() {
  const size_t tiles = static_cast<size_t>(L_) * L_;
  region_.assign(tiles, -1);
  style_.assign(tiles, 0);
  object_.assign(tiles, 0);
  east_.assign(tiles, NoEdge);
  south_.assign(tiles, NoEdge);
  torches_.clear();
  units_.clear();
  corridors_ = 0;
  Rooms();
  Corridors();
  Walls();
  Objects();
  Units();
  return Checks();
}

std::string TDungeon::Source(uint32_t seed) const {
  const int32_t N = size_;
  std::string out = "# A dungeon of levelc --dungeon " + std::to_string(seed) + " --size " +
                    std::to_string(N) + " --sides " + std::to_string(sides_) + "\n";
  out += "name \"Dungeon " + std::to_string(seed) + "\"\n";
  out += "size " + std::to_string(N) + " " + std::to_string(N) + "\nambient 44\n";
  for (const TRect& r : rooms_) {
    const int32_t w = r.x1 - r.x0 + 1, h = r.y1 - r.y0 + 1;
    // The room's middle, as a grid point with at most one decimal.
    const int32_t x2 = 2 * (r.x0 + offset_) + w, y2 = 2 * (r.y0 + offset_) + h;
    out += "light " + std::to_string(x2 / 2) + (x2 % 2 ? ".5 " : " ") + std::to_string(y2 / 2) +
           (y2 % 2 ? ".5 " : " ") + "135 " + std::to_string(std::min(12, std::max(w, h) / 2 + 4)) + "\n";
  }
  out += Legend;
  for (int32_t s = 0; s < sides_; s++) out += std::string("side \"") + SideNames[s] + "\"\n";
  for (size_t k = 0; k < units_.size(); k++) {
    static const char* const Dir[9] = {"", "N", "NE", "E", "SE", "S", "SW", "W", "NW"};
    const TUnit& u = units_[k];
    const int32_t nth = int32_t(k) % UnitsPerSide[sides_];
    out += "unit " + std::to_string(k + 1) + " " + std::to_string(u.x + offset_) + " " +
           std::to_string(u.y + offset_) + " \"" + UnitNames[u.side][nth] + "\" \"" + Heroes[u.kind].foto +
           "\" \"" + Heroes[u.kind].skin + "\" side=" + std::to_string(u.side + 1) + " dir=" + Dir[u.dir] +
           " health=" + std::to_string(UnitHealth) + "/" + std::to_string(UnitHealth) + "\n";
  }
  for (const TFlicker& t : torches_)
    out += "torch " + std::to_string(t.x + offset_) + ".5 " + std::to_string(t.y + offset_) + ".5 110 7 " +
           std::to_string(t.rect.x0 + offset_) + " " + std::to_string(t.rect.y0 + offset_) + " " +
           std::to_string(t.rect.x1 + offset_) + " " + std::to_string(t.rect.y1 + offset_) + "\n";
  // The view centred on the first unit, inside the map's world.
  const int32_t ui = units_[0].x + offset_, uj = units_[0].y + offset_;
  const int32_t vx = std::clamp(30 * (ui - uj + N - 1) + 30 - 240, 0, 30 * 2 * N);
  const int32_t vy = std::clamp(20 * (ui + uj + 4) + 20 - 160, 0, 20 * (2 * N + 4));
  out += "view " + std::to_string(vx) + " " + std::to_string(vy) + "\n";
  // The grid: line 2j + 1 holds the tiles of row j and their west edges, line 2j their north edges.
  std::vector<std::string> rows(size_t(2 * N + 1), std::string(size_t(2 * N + 1), ' '));
  auto edgeChar = [](uint8_t e, char wall) {
    return e == Wall ? wall : e == Door ? 'D' : e == Window ? 'W' : ' ';
  };
  for (int32_t y = 0; y < L_; y++)
    for (int32_t x = 0; x < L_; x++) {
      const int32_t i = x + offset_, j = y + offset_;
      const size_t t = At(x, y);
      // A wall takes the style of the floor it faces: this tile's, or its west or north neighbour's.
      auto wallOf = [&](int32_t nx, int32_t ny) {
        return Styles[style_[Floor(x, y) || !Floor(nx, ny) ? t : At(nx, ny)]].wall;
      };
      if (region_[t] >= 0)
        rows[size_t(2 * j + 1)][size_t(2 * i + 1)] = object_[t] ? object_[t] : Styles[style_[t]].floor;
      // West edge: between (x - 1, y) and (x, y); north edge: between (x, y - 1) and (x, y).
      const uint8_t west = x > 0 ? EdgeAt(x - 1, y, true) : (Floor(x, y) ? uint8_t(Wall) : uint8_t(NoEdge));
      const uint8_t north = y > 0 ? EdgeAt(x, y - 1, false) : (Floor(x, y) ? uint8_t(Wall) : uint8_t(NoEdge));
      rows[size_t(2 * j + 1)][size_t(2 * i)] = edgeChar(west, wallOf(x - 1, y));
      rows[size_t(2 * j)][size_t(2 * i + 1)] = edgeChar(north, wallOf(x, y - 1));
    }
  out += "grid\n";
  for (std::string& r : rows) {
    while (!r.empty() && r.back() == ' ') r.pop_back();
    out += r + "\n";
  }
  out += "end\n";
  return out;
}

}  // namespace

std::string DungeonSource(uint32_t seed, int32_t size, int32_t sides) {
  size = std::clamp(size, MinDungeonSize, MaxDungeonSize);
  sides = std::clamp(sides, MinSides, MaxSides);
  TRandom rnd(seed);
  TDungeon d(size, sides, &rnd);
  // A layout that fails its checks is made again from the next numbers; the
  // last one is kept only if it passes too (the tests hold every seed to it).
  for (int32_t attempt = 0; attempt < DungeonAttempts; attempt++)
    if (d.Build()) return d.Source(seed);
  return "";
}
