#include "tools/levelc/level.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>

namespace {

// The game places its five units at fixed tiles; a level must agree.
struct TFixedUnit {
  int32_t i, j;
};
constexpr TFixedUnit GameUnits[5] = {{30, 10}, {28, 16}, {30, 16}, {33, 6}, {26, 6}};

constexpr int32_t MaxSide = 1000;
constexpr size_t MaxErrors = 100;
constexpr int32_t FloorW = 58, FloorH = 40, WallW = 30;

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

struct TLight {
  float i, j;
  int32_t bright, radius;
};

struct TUnit {
  int32_t n, i, j, line, column;
};

struct TToken {
  std::string text;
  bool quoted;
  int32_t column;
};

bool Tokenize(const std::string& line, int32_t lineNo, std::vector<TToken>* out, std::vector<TLevelError>* errors) {
  out->clear();
  size_t k = 0;
  while (k < line.size()) {
    if (line[k] == ' ' || line[k] == '\t' || line[k] == '\r') {
      ++k;
      continue;
    }
    const int32_t col = static_cast<int32_t>(k) + 1;
    if (line[k] == '"') {
      const size_t end = line.find('"', k + 1);
      if (end == std::string::npos) {
        errors->push_back({lineNo, col, "unterminated name (missing '\"')"});
        return false;
      }
      out->push_back({line.substr(k + 1, end - k - 1), true, col});
      k = end + 1;
      continue;
    }
    if (line[k] == '#') break;  // a comment to the end of the line
    size_t end = k;
    while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '\r') ++end;
    out->push_back({line.substr(k, end - k), false, col});
    k = end;
  }
  return true;
}

bool ParseInt(const std::string& s, int32_t* v) {
  if (s.empty()) return false;
  char* end = nullptr;
  const long x = std::strtol(s.c_str(), &end, 10);
  if (*end != 0 || x < -1000000 || x > 1000000) return false;
  *v = static_cast<int32_t>(x);
  return true;
}

bool ParseFloat(const std::string& s, float* v) {
  if (s.empty()) return false;
  char* end = nullptr;
  const float x = std::strtof(s.c_str(), &end);
  if (*end != 0 || !std::isfinite(x)) return false;
  *v = x;
  return true;
}

class TCompiler {
 public:
  TCompiler(const std::vector<TPictureInfo>& pictures, std::vector<TLevelError>* errors)
      : errors_(errors) {
    for (const TPictureInfo& p : pictures) pictures_.emplace(p.name, p);
  }

  bool Parse(const std::string& source);
  bool Build(std::vector<uint8_t>* map);

 private:
  // Reports beyond the first hundred add nothing a reader can use.
  void Error(int32_t line, int32_t column, const std::string& what) {
    if (errors_->size() < MaxErrors) errors_->push_back({line, column, what});
    else if (errors_->size() == MaxErrors) errors_->push_back({line, column, "too many errors; stopping here"});
  }
  void ParseLine(const std::vector<TToken>& t, int32_t line);
  bool DefineSymbol(const TToken& t, int32_t line);
  const TPictureInfo* CheckName(const TName& n);
  void ReadGrid();
  void SettleObjectFloors();
  void CheckGridEdges();
  void CheckUnits();
  bool Reachable(int32_t from, int32_t to) const;

  // Grid access; tiles outside the map are void.
  bool Visible(int32_t i, int32_t j) const {
    return i >= 0 && j >= 0 && i < sizeI_ && j < sizeJ_ && floor_[Idx(i, j)] >= 0;
  }
  size_t Idx(int32_t i, int32_t j) const { return static_cast<size_t>(i) * sizeJ_ + j; }
  const TEdgeDef* West(int32_t i, int32_t j) const {
    return (i >= 0 && j >= 0 && i < sizeI_ && j < sizeJ_) ? west_[Idx(i, j)] : nullptr;
  }
  const TEdgeDef* North(int32_t i, int32_t j) const {
    return (i >= 0 && j >= 0 && i < sizeI_ && j < sizeJ_) ? north_[Idx(i, j)] : nullptr;
  }
  bool BlocksLight(const TEdgeDef* e) const {
    return e && (e->kind == TEdgeKind::Wall || e->kind == TEdgeKind::Door);
  }
  bool LightReaches(const TLight& l, int32_t ti, int32_t tj) const;
  int32_t CornerLight(float gi, float gj, int32_t ti, int32_t tj) const;

  std::vector<TLevelError>* errors_;
  std::map<std::string, TPictureInfo> pictures_;
  int32_t sizeI_ = 0, sizeJ_ = 0, sizeLine_ = 0;
  int32_t ambient_ = 0;
  std::vector<TLight> lights_;
  std::vector<TUnit> units_;
  std::map<char, TFloorDef> floors_;
  std::map<char, TObjectDef> objects_;
  std::map<char, TEdgeDef> edges_;
  std::vector<char> floorOrder_, objectOrder_, edgeOrder_;
  int32_t floorPictures_ = 0;
  std::vector<std::string> gridLines_;
  int32_t gridFirstLine_ = 0;
  std::vector<int32_t> floor_;               // floor index per tile, -1 void
  std::vector<const TObjectDef*> object_;    // per tile
  std::vector<uint8_t> unitTile_;            // per tile: a unit's digit stands there
  std::vector<const TEdgeDef*> west_, north_;
};

bool TCompiler::DefineSymbol(const TToken& t, int32_t line) {
  if (t.quoted || t.text.size() != 1 || t.text[0] == ' ' || t.text[0] == '+' || t.text[0] == '#' ||
      (t.text[0] >= '1' && t.text[0] <= '5') ||
      static_cast<unsigned char>(t.text[0]) < 33 || static_cast<unsigned char>(t.text[0]) > 126) {
    Error(line, t.column, "a symbol is one printable character other than '+', '#' and the unit digits 1..5");
    return false;
  }
  const char c = t.text[0];
  if (floors_.count(c) || objects_.count(c) || edges_.count(c)) {
    Error(line, t.column, std::string("symbol '") + c + "' is defined twice");
    return false;
  }
  return true;
}

void TCompiler::ParseLine(const std::vector<TToken>& t, int32_t line) {
  const std::string& kw = t[0].text;
  auto ints = [&](size_t count, int32_t* out) {
    if (t.size() != count + 1) {
      Error(line, t[0].column, kw + " takes " + std::to_string(count) + " numbers");
      return false;
    }
    for (size_t k = 0; k < count; ++k)
      if (t[k + 1].quoted || !ParseInt(t[k + 1].text, &out[k])) {
        Error(line, t[k + 1].column, "not a whole number: " + t[k + 1].text);
        return false;
      }
    return true;
  };
  if (kw == "size") {
    int32_t v[2];
    if (!ints(2, v)) return;
    if (v[0] < 1 || v[1] < 1 || v[0] > MaxSide || v[1] > MaxSide) {
      Error(line, t[1].column, "size must be 1.." + std::to_string(MaxSide) + " tiles each way");
      return;
    }
    sizeI_ = v[0];
    sizeJ_ = v[1];
    sizeLine_ = line;
  } else if (kw == "ambient") {
    int32_t v;
    if (!ints(1, &v)) return;
    if (v < 0 || v > 255) {
      Error(line, t[1].column, "ambient light must be 0..255");
      return;
    }
    ambient_ = v;
  } else if (kw == "light") {
    if (t.size() != 5) {
      Error(line, t[0].column, "light takes I J BRIGHT RADIUS");
      return;
    }
    TLight l;
    if (!ParseFloat(t[1].text, &l.i) || !ParseFloat(t[2].text, &l.j)) {
      Error(line, t[1].column, "light position must be two numbers");
      return;
    }
    if (!ParseInt(t[3].text, &l.bright) || l.bright < 1 || l.bright > 1000) {
      Error(line, t[3].column, "light brightness must be 1..1000");
      return;
    }
    if (!ParseInt(t[4].text, &l.radius) || l.radius < 1 || l.radius > 50) {
      Error(line, t[4].column, "light radius must be 1..50 tiles");
      return;
    }
    lights_.push_back(l);
  } else if (kw == "unit") {
    int32_t v[3];
    if (!ints(3, v)) return;
    if (v[0] < 1 || v[0] > 5) {
      Error(line, t[1].column, "unit number must be 1..5");
      return;
    }
    for (const TUnit& u : units_)
      if (u.n == v[0]) {
        Error(line, t[1].column, "unit " + std::to_string(v[0]) + " is placed twice");
        return;
      }
    units_.push_back({v[0], v[1], v[2], line, t[2].column});
  } else if (kw == "floor") {
    if (t.size() < 3) {
      Error(line, t[0].column, "floor takes a symbol and picture names in quotes");
      return;
    }
    if (!DefineSymbol(t[1], line)) return;
    TFloorDef f{{}, floorPictures_};
    for (size_t k = 2; k < t.size(); ++k) {
      if (!t[k].quoted) {
        Error(line, t[k].column, "picture names are written in quotes");
        return;
      }
      f.names.push_back({t[k].text, line, t[k].column});
    }
    floorPictures_ += static_cast<int32_t>(f.names.size());
    floors_[t[1].text[0]] = f;
    floorOrder_.push_back(t[1].text[0]);
  } else if (kw == "object") {
    if (t.size() < 3) {
      Error(line, t[0].column, "object takes a symbol, settings and frame names");
      return;
    }
    if (!DefineSymbol(t[1], line)) return;
    TObjectDef o;
    o.line = line;
    o.column = t[1].column;
    o.pos = -1;
    for (size_t k = 2; k < t.size(); ++k) {
      if (t[k].quoted) {
        o.frames.push_back({t[k].text, line, t[k].column});
        continue;
      }
      const size_t eq = t[k].text.find('=');
      const std::string key = t[k].text.substr(0, eq), value = eq == std::string::npos ? "" : t[k].text.substr(eq + 1);
      int32_t v = 0;
      if (key == "floor" && value.size() == 1) {
        o.floor = value[0];
      } else if (key == "pos" && ParseInt(value, &v) && v >= 0 && v <= 2) {
        o.pos = v;
      } else if (key == "delay" && ParseInt(value, &v) && v >= 0 && v <= 255) {
        o.delay = v;
      } else {
        Error(line, t[k].column, "unknown object setting '" + t[k].text + "' (pos=0..2, delay=0..255, floor=SYM)");
        return;
      }
    }
    if (o.pos < 0) {
      Error(line, t[1].column, "object needs pos=0 (blocks), 1 (flat) or 2 (standing)");
      return;
    }
    if (o.frames.empty() || o.frames.size() > 255) {
      Error(line, t[1].column, "object needs 1..255 frame names");
      return;
    }
    if (o.floor != 0 && !floors_.count(o.floor)) {
      Error(line, t[1].column, "floor=SYM must name a floor defined before the object");
      return;
    }
    objects_[t[1].text[0]] = o;
    objectOrder_.push_back(t[1].text[0]);
  } else if (kw == "edge") {
    if (t.size() < 3) {
      Error(line, t[0].column, "edge takes a symbol, a kind and picture names");
      return;
    }
    if (!DefineSymbol(t[1], line)) return;
    TEdgeDef e;
    const std::string& kind = t[2].text;
    if (kind == "wall") e.kind = TEdgeKind::Wall;
    else if (kind == "door") e.kind = TEdgeKind::Door;
    else if (kind == "open") e.kind = TEdgeKind::Open;
    else if (kind == "window") e.kind = TEdgeKind::Window;
    else {
      Error(line, t[2].column, "edge kind must be wall, door, open or window");
      return;
    }
    const size_t frames = (e.kind == TEdgeKind::Open || e.kind == TEdgeKind::Window) ? 2 : 1;
    if (t.size() != 3 + 2 * frames) {
      Error(line, t[2].column, kind + " needs " + std::to_string(2 * frames) + " picture names");
      return;
    }
    for (size_t k = 0; k < 2 * frames; ++k) {
      const TToken& n = t[3 + k];
      if (!n.quoted) {
        Error(line, n.column, "picture names are written in quotes");
        return;
      }
      (k < frames ? e.left : e.right).push_back({n.text, line, n.column});
    }
    // Symbols with the same kind and pictures (say '|' and '-' for one wall)
    // share one picture record.
    int32_t count = 1;
    for (const auto& [sym, other] : edges_) {
      if (other.kind != e.kind || other.alias) continue;
      auto names = [](const std::vector<TName>& v) {
        std::vector<std::string> out;
        for (const TName& n : v) out.push_back(n.text);
        return out;
      };
      if (names(other.left) == names(e.left) && names(other.right) == names(e.right)) {
        e.index = other.index;
        e.alias = true;
      }
      ++count;
    }
    if (!e.alias) e.index = count;
    if (!e.alias && count > 31) {
      Error(line, t[1].column, "at most 31 edges of one kind");
      return;
    }
    edges_[t[1].text[0]] = e;
    edgeOrder_.push_back(t[1].text[0]);
  } else {
    Error(line, t[0].column, "unknown keyword '" + kw + "'");
  }
}

bool TCompiler::Parse(const std::string& source) {
  std::istringstream in(source);
  std::string line;
  int32_t lineNo = 0;
  bool inGrid = false, sawGrid = false;
  while (std::getline(in, line)) {
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (inGrid) {
      if (line == "end") {
        inGrid = false;
        continue;
      }
      gridLines_.push_back(line);
      continue;
    }
    const size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == '#') continue;
    std::vector<TToken> tokens;
    // A line of carriage returns has no words either.
    if (!Tokenize(line, lineNo, &tokens, errors_) || tokens.empty()) continue;
    if (tokens[0].text == "grid" && !tokens[0].quoted) {
      if (sawGrid) Error(lineNo, tokens[0].column, "a second grid");
      if (sizeI_ == 0) Error(lineNo, tokens[0].column, "grid before size");
      inGrid = sawGrid = true;
      gridFirstLine_ = lineNo + 1;
      continue;
    }
    ParseLine(tokens, lineNo);
  }
  // What is missing is reported on the last line; an empty source has line 1 only.
  const int32_t last = std::max(lineNo, 1);
  if (inGrid) Error(last, 1, "grid without its closing 'end'");
  if (!sawGrid) Error(last, 1, "no grid");
  if (floors_.empty()) Error(last, 1, "no floor defined");
  if (floorPictures_ > 32) Error(last, 1, "at most 32 floor pictures");
  return errors_->empty();
}

const TPictureInfo* TCompiler::CheckName(const TName& n) {
  if (n.text.empty() || n.text.size() > 99) {
    Error(n.line, n.column, "a picture name has 1..99 characters");
    return nullptr;
  }
  const auto it = pictures_.find(n.text);
  if (it == pictures_.end()) {
    Error(n.line, n.column, "no picture named \"" + n.text + "\" in the archive");
    return nullptr;
  }
  return &it->second;
}

void TCompiler::ReadGrid() {
  const size_t s = static_cast<size_t>(sizeI_) * sizeJ_;
  floor_.assign(s, -1);
  object_.assign(s, nullptr);
  unitTile_.assign(s, 0);
  west_.assign(s, nullptr);
  north_.assign(s, nullptr);
  const int32_t rows = 2 * sizeJ_ + 1, cols = 2 * sizeI_ + 1;
  if (static_cast<int32_t>(gridLines_.size()) != rows)
    Error(gridFirstLine_, 1,
          "the grid has " + std::to_string(gridLines_.size()) + " lines; size " + std::to_string(sizeI_) + " " +
              std::to_string(sizeJ_) + " needs " + std::to_string(rows));
  for (int32_t r = 0; r < static_cast<int32_t>(gridLines_.size()) && r < rows; ++r) {
    const std::string& text = gridLines_[static_cast<size_t>(r)];
    const int32_t line = gridFirstLine_ + r;
    for (int32_t c = 0; c < static_cast<int32_t>(text.size()); ++c) {
      const char ch = text[static_cast<size_t>(c)];
      if (c >= cols) {
        if (ch == ' ') continue;
        Error(line, c + 1, "grid line longer than " + std::to_string(cols) + " columns");
        break;
      }
      const bool tileRow = r & 1, tileCol = c & 1;
      const std::string quoted = std::string("'") + ch + "'";
      if (tileRow && tileCol) {  // a tile
        const int32_t i = c / 2, j = r / 2;
        if (ch == ' ') continue;
        if (floors_.count(ch)) {
          floor_[Idx(i, j)] = floors_[ch].At(i, j);
        } else if (objects_.count(ch)) {
          const TObjectDef& o = objects_[ch];
          floor_[Idx(i, j)] = o.floor ? floors_[o.floor].At(i, j) : 0;  // settled below without floor=
          object_[Idx(i, j)] = &o;
        } else if (ch >= '1' && ch <= '5') {
          // A unit's place, on the floor around it.
          const int32_t n = ch - '0';
          bool twice = false;
          for (const TUnit& u : units_) twice |= u.n == n;
          if (twice) Error(line, c + 1, "unit " + std::to_string(n) + " is placed twice");
          else units_.push_back({n, i, j, line, c + 1});
          floor_[Idx(i, j)] = 0;
          unitTile_[Idx(i, j)] = 1;
        } else if (edges_.count(ch)) {
          Error(line, c + 1, "edge symbol " + quoted + " where a tile belongs");
        } else {
          Error(line, c + 1, "unknown symbol " + quoted);
        }
      } else if (tileRow || tileCol) {  // an edge
        if (ch == ' ') continue;
        if (ch >= '1' && ch <= '5') {
          Error(line, c + 1, std::string("unit ") + ch + " on a wall: units stand on tiles, not on edges");
          continue;
        }
        const auto it = edges_.find(ch);
        if (it == edges_.end()) {
          Error(line, c + 1, (floors_.count(ch) || objects_.count(ch) ? "tile symbol " : "unknown symbol ") + quoted +
                                 " on an edge");
          continue;
        }
        // A vertical edge is the west edge of the tile right of it, a
        // horizontal one the north edge of the tile below it: tile (c / 2, r / 2) either way.
        const int32_t i = c / 2, j = r / 2;
        if (i >= sizeI_ || j >= sizeJ_) {
          Error(line, c + 1, "wall on the map's east or south border: leave void around the dungeon");
          continue;
        }
        (tileRow ? west_ : north_)[Idx(i, j)] = &it->second;
      } else if (ch >= '1' && ch <= '5') {
        Error(line, c + 1, std::string("unit ") + ch + " on a wall: units stand on tiles, not on corners");
      } else if (ch != ' ' && ch != '+' && !edges_.count(ch)) {
        Error(line, c + 1, "unknown symbol " + quoted + " at a corner (use '+' or blank)");
      }
    }
  }
}

// An object without floor= stands on the floor around it: the most common
// floor among the neighbouring tiles that hold no object (straight
// neighbours first, then diagonal ones), else the first floor.
void TCompiler::SettleObjectFloors() {
  std::vector<int32_t> settled = floor_;
  for (int32_t i = 0; i < sizeI_; ++i)
    for (int32_t j = 0; j < sizeJ_; ++j) {
      const TObjectDef* o = object_[Idx(i, j)];
      if (!unitTile_[Idx(i, j)] && (!o || o->floor)) continue;
      int32_t votes[32] = {0};
      const int32_t di[8] = {-1, 1, 0, 0, -1, 1, -1, 1}, dj[8] = {0, 0, -1, 1, -1, -1, 1, 1};
      for (int32_t k = 0; k < 8; ++k) {
        const int32_t ni = i + di[k], nj = j + dj[k];
        if (Visible(ni, nj) && !object_[Idx(ni, nj)] && !unitTile_[Idx(ni, nj)]) votes[floor_[Idx(ni, nj)]] += k < 4 ? 3 : 1;
      }
      int32_t best = 0;
      for (int32_t f = 1; f < 32; ++f)
        if (votes[f] > votes[best]) best = f;
      settled[Idx(i, j)] = best;
    }
  floor_ = settled;
}

void TCompiler::CheckGridEdges() {
  for (int32_t i = 0; i < sizeI_; ++i)
    for (int32_t j = 0; j < sizeJ_; ++j)
      for (int32_t side = 0; side < 2; ++side) {
        const TEdgeDef* e = side ? north_[Idx(i, j)] : west_[Idx(i, j)];
        if (!e) continue;
        const bool here = Visible(i, j), there = side ? Visible(i, j - 1) : Visible(i - 1, j);
        const int32_t line = gridFirstLine_ + (side ? 2 * j : 2 * j + 1);
        const int32_t column = (side ? 2 * i + 1 : 2 * i) + 1;
        if (!here && !there) Error(line, column, "wall on void: no floor on either side");
        else if (e->kind != TEdgeKind::Wall && !(here && there))
          Error(line, column, "door or window leads into void");
      }
}

// Walking connectivity: plain walls and windows stop units, doors (which can
// be opened) and open doors do not; blocking objects fill their tile.
bool TCompiler::Reachable(int32_t from, int32_t to) const {
  std::vector<uint8_t> seen(floor_.size(), 0);
  std::vector<int32_t> todo{from};
  seen[static_cast<size_t>(from)] = 1;
  auto passable = [](const TEdgeDef* e) { return !e || e->kind == TEdgeKind::Door || e->kind == TEdgeKind::Open; };
  while (!todo.empty()) {
    const int32_t t = todo.back();
    todo.pop_back();
    if (t == to) return true;
    const int32_t i = t / sizeJ_, j = t % sizeJ_;
    const int32_t ni[4] = {i - 1, i + 1, i, i}, nj[4] = {j, j, j - 1, j + 1};
    const TEdgeDef* edge[4] = {West(i, j), West(i + 1, j), North(i, j), North(i, j + 1)};
    for (int k = 0; k < 4; ++k) {
      if (!Visible(ni[k], nj[k]) || !passable(edge[k])) continue;
      const size_t n = Idx(ni[k], nj[k]);
      if (seen[n] || (object_[n] && object_[n]->pos == 0)) continue;
      seen[n] = 1;
      todo.push_back(static_cast<int32_t>(n));
    }
  }
  return false;
}

void TCompiler::CheckUnits() {
  for (const TUnit& u : units_) {
    const std::string who = "unit " + std::to_string(u.n);
    const TFixedUnit& g = GameUnits[u.n - 1];
    if (u.i != g.i || u.j != g.j) {
      Error(u.line, u.column,
            who + " is at (" + std::to_string(u.i) + ", " + std::to_string(u.j) + ") but the game places it at (" +
                std::to_string(g.i) + ", " + std::to_string(g.j) + ")");
      continue;
    }
    if (!Visible(u.i, u.j)) {
      Error(u.line, u.column, who + " stands on void");
      continue;
    }
    const TObjectDef* o = object_[Idx(u.i, u.j)];
    if (o && o->pos == 0) Error(u.line, u.column, who + " stands on a blocking object (\"" + o->frames[0].text + "\")");
  }
  if (!errors_->empty()) return;
  for (size_t k = 1; k < units_.size(); ++k)
    if (!Reachable(static_cast<int32_t>(Idx(units_[k].i, units_[k].j)),
                   static_cast<int32_t>(Idx(units_[0].i, units_[0].j))))
      Error(units_[k].line, units_[k].column,
            "unit " + std::to_string(units_[k].n) + " cannot reach unit " + std::to_string(units_[0].n) +
                ", even through doors");
}

// Whether a lamp lights a tile: the straight line from the lamp to the
// tile's centre crosses no plain wall or closed door and no void tile.
bool TCompiler::LightReaches(const TLight& l, int32_t ti, int32_t tj) const {
  const float ci = ti + 0.5f, cj = tj + 0.5f;
  // Start just off the lamp toward the tile, so a lamp on a wall line lights its own side.
  const float i0 = l.i + (ci - l.i) * 0.002f, j0 = l.j + (cj - l.j) * 0.002f;
  const float di = ci - i0, dj = cj - j0;
  std::vector<float> ts{0.0f, 1.0f};
  for (int32_t k = static_cast<int32_t>(std::floor(std::min(i0, ci))) + 1; k <= std::floor(std::max(i0, ci)); ++k)
    if (di != 0) ts.push_back((k - i0) / di);
  for (int32_t k = static_cast<int32_t>(std::floor(std::min(j0, cj))) + 1; k <= std::floor(std::max(j0, cj)); ++k)
    if (dj != 0) ts.push_back((k - j0) / dj);
  std::sort(ts.begin(), ts.end());
  for (size_t k = 0; k + 1 < ts.size(); ++k) {
    const float ta = ts[k], tb = ts[k + 1];
    const float mi = i0 + di * (ta + tb) / 2, mj = j0 + dj * (ta + tb) / 2;
    if (!Visible(static_cast<int32_t>(std::floor(mi)), static_cast<int32_t>(std::floor(mj)))) return false;
    if (k + 2 < ts.size()) {
      // The boundary at tb between this segment and the next.
      const float ni = i0 + di * (tb + ts[k + 2]) / 2, nj = j0 + dj * (tb + ts[k + 2]) / 2;
      const int32_t ai = static_cast<int32_t>(std::floor(mi)), aj = static_cast<int32_t>(std::floor(mj));
      const int32_t bi = static_cast<int32_t>(std::floor(ni)), bj = static_cast<int32_t>(std::floor(nj));
      if (bi != ai && BlocksLight(West(std::max(ai, bi), aj))) return false;
      if (bj != aj && BlocksLight(North(bi, std::max(aj, bj)))) return false;
    }
  }
  return true;
}

// The static light of one corner (grid point gi, gj) of tile (ti, tj): the
// ambient level plus every lamp that reaches the tile, with the falloff the
// game uses for its moving lights.
int32_t TCompiler::CornerLight(float gi, float gj, int32_t ti, int32_t tj) const {
  double sum = ambient_;
  for (const TLight& l : lights_) {
    const double at = l.bright / std::exp(0.4 * l.radius) + 5;
    const double d = std::hypot(gi - l.i, gj - l.j);
    const double x = l.bright / std::exp(0.4 * d) - at;
    if (x > 0 && LightReaches(l, ti, tj)) sum += std::trunc(x);
  }
  return static_cast<int32_t>(std::clamp(sum, 0.0, 255.0));
}

void PutU8(std::vector<uint8_t>* b, uint32_t v) { b->push_back(static_cast<uint8_t>(v)); }
void PutU16(std::vector<uint8_t>* b, uint32_t v) {
  PutU8(b, v & 255);
  PutU8(b, (v >> 8) & 255);
}
void PutI32(std::vector<uint8_t>* b, int32_t v) {
  const uint32_t u = static_cast<uint32_t>(v);
  PutU16(b, u & 0xFFFF);
  PutU16(b, u >> 16);
}

bool TCompiler::Build(std::vector<uint8_t>* map) {
  // Pictures: their names must be in the archive with the sizes the renderer needs.
  for (char c : floorOrder_)
    for (const TName& n : floors_[c].names)
      if (const TPictureInfo* p = CheckName(n))
        if (p->width != FloorW || p->height != FloorH)
          Error(n.line, n.column, "floor picture \"" + p->name + "\" is not 58 x 40");
  for (char c : edgeOrder_)
    for (const auto* side : {&edges_[c].left, &edges_[c].right})
      for (const TName& n : *side)
        if (const TPictureInfo* p = CheckName(n))
          if (p->width != WallW) Error(n.line, n.column, "wall picture \"" + p->name + "\" is not 30 wide");
  for (char c : objectOrder_)
    for (const TName& n : objects_[c].frames) CheckName(n);
  // Opening a door keeps its number and changes its kind, so closed door n
  // is shown opened with open door n.
  int32_t openDoors = 0;
  for (char c : edgeOrder_)
    if (edges_[c].kind == TEdgeKind::Open && !edges_[c].alias) ++openDoors;
  for (char c : edgeOrder_) {
    const TEdgeDef& e = edges_[c];
    if (e.kind == TEdgeKind::Door && e.index > openDoors)
      Error(e.left[0].line, e.left[0].column,
            std::string("closed door '") + c + "' opens into open door " + std::to_string(e.index) +
                ", which is not defined: define the open doors in the order of the closed ones");
  }
  if (sizeI_ == 0) Error(1, 1, "no size");
  if (!errors_->empty()) return false;
  ReadGrid();
  if (!errors_->empty()) return false;
  SettleObjectFloors();
  CheckGridEdges();
  CheckUnits();

  // Picture records, kind by kind in the header's order.
  struct TRecord {
    uint8_t delay;
    std::vector<std::string> frames;
  };
  std::vector<TRecord> records;
  for (char c : floorOrder_)
    for (const TName& n : floors_[c].names) records.push_back({0, {n.text}});
  int32_t starts[10];
  starts[0] = 0;
  auto addEdges = [&](TEdgeKind kind, bool left) {
    for (char c : edgeOrder_) {
      const TEdgeDef& e = edges_[c];
      if (e.kind != kind || e.alias) continue;
      TRecord r{0, {}};
      for (const TName& n : left ? e.left : e.right) r.frames.push_back(n.text);
      records.push_back(r);
    }
  };
  // LWall, RWall, LDoorOp, RDoorOp, LDoorCl, RDoorCl, LWindow, RWindow.
  const TEdgeKind order[4] = {TEdgeKind::Wall, TEdgeKind::Open, TEdgeKind::Door, TEdgeKind::Window};
  for (int k = 0; k < 8; ++k) {
    starts[k + 1] = static_cast<int32_t>(records.size());
    addEdges(order[k / 2], (k & 1) == 0);
  }
  starts[9] = static_cast<int32_t>(records.size());
  for (char c : objectOrder_) {
    TObjectDef& o = objects_[c];
    o.picture = static_cast<int32_t>(records.size()) - starts[9];
    TRecord r{static_cast<uint8_t>(o.delay), {}};
    for (const TName& n : o.frames) r.frames.push_back(n.text);
    records.push_back(r);
  }
  if (static_cast<int32_t>(records.size()) - 1 > 255 && !objectOrder_.empty())
    Error(objects_[objectOrder_.back()].line, objects_[objectOrder_.back()].column,
          "object pictures must lie at collection indices 1..255; there are too many pictures");
  if (starts[9] == 0 && !objectOrder_.empty())
    Error(objects_[objectOrder_[0]].line, objects_[objectOrder_[0]].column,
          "the first object picture would be collection index 0, which the renderer never draws");

  // Object instances in tile order.
  std::vector<const TObjectDef*> instances;
  std::vector<int32_t> objectField(floor_.size(), 0);
  for (size_t t = 0; t < floor_.size(); ++t)
    if (object_[t]) {
      instances.push_back(object_[t]);
      objectField[t] = static_cast<int32_t>(instances.size());
    }
  if (instances.size() > 4095) Error(gridFirstLine_, 1, "more than 4095 objects");
  if (!errors_->empty()) return false;

  map->clear();
  PutI32(map, 1);  // leading word: the format's version; the game ignores it
  PutI32(map, sizeI_);
  PutI32(map, sizeJ_);
  PutI32(map, static_cast<int32_t>(records.size()));
  for (int32_t s : starts) PutI32(map, s);
  for (const TRecord& r : records) {
    PutU8(map, r.delay);
    PutU8(map, static_cast<uint32_t>(r.frames.size()));
    for (const std::string& n : r.frames) {
      map->insert(map->end(), n.begin(), n.end());
      PutU8(map, 0);
    }
  }
  PutI32(map, static_cast<int32_t>(instances.size()));
  for (size_t k = 0; k < instances.size(); ++k) {
    PutU16(map, static_cast<uint32_t>(instances[k]->picture));
    PutU16(map, static_cast<uint32_t>(k + 1));  // ID
    PutU16(map, 0);                             // Flags
    PutU8(map, static_cast<uint32_t>(instances[k]->pos));
    PutU8(map, 0);  // DataLen
  }
  for (int32_t i = 0; i < sizeI_; ++i)
    for (int32_t j = 0; j < sizeJ_; ++j) {
      const size_t t = Idx(i, j);
      uint32_t w = 0;
      if (floor_[t] >= 0) w |= static_cast<uint32_t>(floor_[t]) | 1u << 31;
      if (const TEdgeDef* e = west_[t]) w |= static_cast<uint32_t>(e->index) << 5 | static_cast<uint32_t>(e->kind) << 15;
      if (const TEdgeDef* e = north_[t]) w |= static_cast<uint32_t>(e->index) << 10 | static_cast<uint32_t>(e->kind) << 17;
      w |= static_cast<uint32_t>(objectField[t]) << 19;
      PutI32(map, static_cast<int32_t>(w));
    }
  // Static light per corner. Void tiles next to the dungeon carry walls on
  // their edges, so their corners take the brightest copy of the same grid
  // point among the visible tiles around it.
  const int32_t cornerI[4] = {0, 1, 1, 0}, cornerJ[4] = {0, 0, 1, 1};  // NW, NE, SE, SW
  std::vector<int32_t> light[4];
  for (int32_t k = 0; k < 4; ++k) {
    light[k].assign(floor_.size(), 0);
    for (int32_t i = 0; i < sizeI_; ++i)
      for (int32_t j = 0; j < sizeJ_; ++j)
        if (Visible(i, j))
          light[k][Idx(i, j)] =
              CornerLight(static_cast<float>(i + cornerI[k]), static_cast<float>(j + cornerJ[k]), i, j);
  }
  for (int32_t k = 0; k < 4; ++k)
    for (int32_t i = 0; i < sizeI_; ++i)
      for (int32_t j = 0; j < sizeJ_; ++j) {
        if (Visible(i, j)) continue;
        const int32_t gi = i + cornerI[k], gj = j + cornerJ[k];
        int32_t best = 0;
        for (int32_t m = 0; m < 4; ++m) {
          const int32_t ti = gi - cornerI[m], tj = gj - cornerJ[m];
          if (Visible(ti, tj)) best = std::max(best, light[m][Idx(ti, tj)]);
        }
        light[k][Idx(i, j)] = best;
      }
  // The blocks in the order the loader reads them: NW, NE, SE, SW.
  for (int32_t k = 0; k < 4; ++k)
    for (int32_t v : light[k]) PutI32(map, v);
  return true;
}

}  // namespace

bool CompileLevel(const std::string& source, const std::vector<TPictureInfo>& pictures, std::vector<uint8_t>* map,
                  std::vector<TLevelError>* errors) {
  TCompiler compiler(pictures, errors);
  if (!compiler.Parse(source)) return false;
  return compiler.Build(map);
}
