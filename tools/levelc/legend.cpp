// The source's lines outside the grid: settings, lamps, units, the level
// part's sides, torches and view, and the symbols of floors, objects and
// edges. The grid's lines are kept for ReadGrid.
#include <algorithm>
#include <sstream>

#include "tools/levelc/level_parts.h"

namespace {

// Fills the legend from the source text and reports faults with their line and column. ParseLegend
// splits the text into lines, keeps the grid's rows as they are, and passes the words of other
// lines to Line, which picks a handler by the first word. A handler checks its whole line before
// it stores anything, so a refused line leaves the legend as it was, and reading goes on to find
// further errors. Order matters in places: size comes before grid, and a floor before the object
// that names it. CheckWhole then looks for what the source as a whole lacks.
class TLegendReader {
 public:
  TLegendReader(TLegend* legend, TDiagnostics* diag) : l_(*legend), diag_(*diag) {}
  void Line(const std::vector<TToken>& t, int32_t line);

 private:
  void Error(int32_t line, int32_t column, const std::string& what) { diag_.Error(line, column, what); }
  bool Ints(const std::vector<TToken>& t, int32_t line, size_t count, int32_t* out);
  bool DefineSymbol(const TToken& t, int32_t line);
  void Size(const std::vector<TToken>& t, int32_t line);
  void Ambient(const std::vector<TToken>& t, int32_t line);
  void Light(const std::vector<TToken>& t, int32_t line);
  void Unit(const std::vector<TToken>& t, int32_t line);
  void RosterUnit(const std::vector<TToken>& t, int32_t line);
  bool UnitSetting(const TToken& t, int32_t line, TRosterUnit* u);
  bool NumberedOnce(const TToken& t, int32_t line, int32_t n);
  void Side(const std::vector<TToken>& t, int32_t line);
  void Name(const std::vector<TToken>& t, int32_t line);
  void Torch(const std::vector<TToken>& t, int32_t line);
  void View(const std::vector<TToken>& t, int32_t line);
  void PartLine(int32_t line);
  void Floor(const std::vector<TToken>& t, int32_t line);
  void Object(const std::vector<TToken>& t, int32_t line);
  bool ObjectSetting(const TToken& t, int32_t line, TObjectDef* o);
  void Edge(const std::vector<TToken>& t, int32_t line);
  bool EdgeNames(const std::vector<TToken>& t, int32_t line, TEdgeDef* e);
  void ShareEdgeIndex(TEdgeDef* e) const;

  TLegend& l_;
  TDiagnostics& diag_;
};

// Takes the words after the keyword as exactly `count` whole numbers. On false, out may be partly
// filled, so callers use it only after true.
bool TLegendReader::Ints(const std::vector<TToken>& t, int32_t line, size_t count, int32_t* out) {
  if (t.size() != count + 1) {
    Error(line, t[0].column, t[0].text + " takes " + std::to_string(count) + " numbers");
    return false;
  }
  for (size_t k = 0; k < count; ++k)
    if (t[k + 1].quoted || !ParseInt(t[k + 1].text, &out[k])) {
      Error(line, t[k + 1].column, "not a whole number: " + t[k + 1].text);
      return false;
    }
  return true;
}

// Only tests the symbol. The caller stores it once the rest of the line has passed, so a symbol
// from a refused line stays undefined and may be defined again.
bool TLegendReader::DefineSymbol(const TToken& t, int32_t line) {
  // '+' marks corners, '#' starts a comment line and 1..5 are units, while 0 and 6..9 are free for
  // use as symbols.
  if (t.quoted || t.text.size() != 1 || t.text[0] == ' ' || t.text[0] == '+' || t.text[0] == '#' ||
      (t.text[0] >= '1' && t.text[0] <= '5') || static_cast<unsigned char>(t.text[0]) < 33 ||
      static_cast<unsigned char>(t.text[0]) > 126) {
    Error(line, t.column, "a symbol is one printable character other than '+', '#' and the unit digits 1..5");
    return false;
  }
  const char c = t.text[0];
  // Floors, objects and edges share one set of symbols, because the grid reader tells them apart
  // by the character alone.
  if (l_.floors.count(c) || l_.objects.count(c) || l_.edges.count(c)) {
    Error(line, t.column, std::string("symbol '") + c + "' is defined twice");
    return false;
  }
  return true;
}

void TLegendReader::Line(const std::vector<TToken>& t, int32_t line) {
  const std::string& kw = t[0].text;
  if (kw == "size")
    Size(t, line);
  else if (kw == "ambient")
    Ambient(t, line);
  else if (kw == "light")
    Light(t, line);
  else if (kw == "unit")
    Unit(t, line);
  else if (kw == "side")
    Side(t, line);
  else if (kw == "name")
    Name(t, line);
  else if (kw == "torch")
    Torch(t, line);
  else if (kw == "view")
    View(t, line);
  else if (kw == "floor")
    Floor(t, line);
  else if (kw == "object")
    Object(t, line);
  else if (kw == "edge")
    Edge(t, line);
  else
    Error(line, t[0].column, "unknown keyword '" + kw + "'");
}

void TLegendReader::Size(const std::vector<TToken>& t, int32_t line) {
  int32_t v[2];
  if (!Ints(t, line, 2, v)) return;
  // StartGrid takes a sizeI of 0 as no size yet, so 0 must not be stored. A later size line
  // replaces an earlier one.
  if (v[0] < 1 || v[1] < 1 || v[0] > LevelMaxSide || v[1] > LevelMaxSide) {
    Error(line, t[1].column, "size must be 1.." + std::to_string(LevelMaxSide) + " tiles each way");
    return;
  }
  l_.sizeI = v[0];
  l_.sizeJ = v[1];
  l_.sizeLine = line;
}

void TLegendReader::Ambient(const std::vector<TToken>& t, int32_t line) {
  int32_t v;
  if (!Ints(t, line, 1, &v)) return;
  if (v < 0 || v > 255) {
    Error(line, t[1].column, "ambient light must be 0..255");
    return;
  }
  l_.ambient = v;
}

void TLegendReader::Light(const std::vector<TToken>& t, int32_t line) {
  if (t.size() != 5) {
    Error(line, t[0].column, "light takes I J BRIGHT RADIUS");
    return;
  }
  TLight l;
  // One message covers both coordinates and points at the first. The place is not compared with
  // the map's size, which may come later in the source.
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
  l_.lights.push_back(l);
}

// A name the map file can hold: 1..99 bytes before its zero, and none of
// them a control character (a zero would end it early).
bool StorableName(const std::string& s) {
  if (s.empty() || s.size() > size_t(MaxLevelNameBytes)) return false;
  // Where char is signed, the bytes of UTF-8 letters are negative and without the cast would count
  // as below 32. The limit above counts bytes, so fifty two-byte letters make 100 and are too
  // long.
  for (char c : s)
    if (static_cast<unsigned char>(c) < 32 || c == 127) return false;
  return true;
}

// Unit N placed at most once, by a digit, a unit line or a roster line.
bool TLegendReader::NumberedOnce(const TToken& t, int32_t line, int32_t n) {
  // Sees only the units stored so far, so the error falls on the later line. Digits in the grid
  // are read afterwards, and UnitDigit makes the same test for them.
  bool twice = false;
  for (const TUnit& u : l_.units) twice |= u.n == n;
  for (const TRosterUnit& u : l_.part.roster) twice |= u.n == n;
  if (twice) Error(line, t.column, "unit " + std::to_string(n) + " is placed twice");
  return !twice;
}

void TLegendReader::Unit(const std::vector<TToken>& t, int32_t line) {
  // Four words are the short form, the keyword with N I J. A longer line is read as a roster unit,
  // and a shorter one fails in Ints.
  if (t.size() > 4) return RosterUnit(t, line);
  int32_t v[3];
  if (!Ints(t, line, 3, v)) return;
  if (v[0] < 1 || v[0] > 5) {
    Error(line, t[1].column, "unit number must be 1..5");
    return;
  }
  if (!NumberedOnce(t[1], line, v[0])) return;
  l_.units.push_back({v[0], v[1], v[2], line, t[2].column});
}

// Handlers of the level part call this after their checks, so a refused line does not make the
// part wanted. Testing wanted before setting it keeps firstLine at the first accepted line.
void TLegendReader::PartLine(int32_t line) {
  if (!l_.part.wanted) l_.part.firstLine = line;
  l_.part.wanted = true;
}

bool TLegendReader::UnitSetting(const TToken& t, int32_t line, TRosterUnit* u) {
  static const char* const dirs[8] = {"N", "NE", "E", "SE", "S", "SW", "W", "NW"};
  const size_t eq = t.text.find('=');
  // Without '=' the position is npos: the key is then the whole word and the value is empty.
  const std::string key = t.text.substr(0, eq), value = eq == std::string::npos ? "" : t.text.substr(eq + 1);
  // A value of one number, or two as A/M: A of at most M.
  auto pair = [&value](int32_t* a, int32_t* m) {
    // "7" sets both numbers to 7; "3/7" first sets both to 3, then the second to 7.
    const size_t slash = value.find('/');
    if (!ParseInt(value.substr(0, slash), a)) return false;
    *m = *a;
    return slash == std::string::npos || ParseInt(value.substr(slash + 1), m);
  };
  // This branch, and a direction that is not in the table, return nothing and so reach the error
  // below.
  if (t.quoted) {
    // a name where settings belong
  } else if (key == "side" && ParseInt(value, &u->side)) {
    return true;
  } else if (key == "dir") {
    for (int32_t d = 0; d < 8; ++d)
      if (value == dirs[d]) {
        // Directions are stored from 1, clockwise: N is 1, E 3, S 5, NW 8.
        u->dir = d + 1;
        return true;
      }
  } else if (key == "ap" && pair(&u->ap, &u->maxAP)) {
    return true;
  } else if (key == "health" && pair(&u->health, &u->maxHealth)) {
    return true;
  }
  Error(line, t.column,
        "unknown unit setting '" + t.text +
            "' (side=S, dir=N|NE|E|SE|S|SW|W|NW, ap=A[/MOST], health=H[/MOST])");
  return false;
}

// unit N I J "Name" "Portrait" "Skin" side=S [dir=D] [ap=A[/M]] [health=H[/M]]: a unit of the level's own
// roster.
void TLegendReader::RosterUnit(const std::vector<TToken>& t, int32_t line) {
  const char* usage = "unit takes N I J, or N I J \"Name\" \"Portrait\" \"Skin\" side=S and settings";
  // Seven words are the keyword, N I J and three names. A line without side= passes here and is
  // reported further down.
  if (t.size() < 7 || !t[4].quoted || !t[5].quoted || !t[6].quoted) {
    Error(line, t[0].column, usage);
    return;
  }
  TRosterUnit u;
  for (size_t k = 1; k <= 3; ++k)
    if (t[k].quoted || !ParseInt(t[k].text, k == 1 ? &u.n : k == 2 ? &u.i : &u.j)) {
      Error(line, t[k].column, "not a whole number: " + t[k].text);
      return;
    }
  if (u.n < 1 || u.n > MaxLevelUnits) {
    Error(line, t[1].column, "unit number must be 1..10");
    return;
  }
  if (!NumberedOnce(t[1], line, u.n)) return;
  u.name = {t[4].text, line, t[4].column};
  u.foto = {t[5].text, line, t[5].column};
  u.skin = {t[6].text, line, t[6].column};
  // 0 means that no side was given, so side=0 is refused with the same message. Whether the side
  // exists is not tested here, as side lines may come later.
  u.side = 0;
  for (size_t k = 7; k < t.size(); ++k)
    if (!UnitSetting(t[k], line, &u)) return;
  for (const TName* n : {&u.name, &u.foto, &u.skin})
    if (!StorableName(n->text)) {
      Error(line, n->column,
            "a unit's name, portrait and skin have 1..99 characters, none a control character");
      return;
    }
  if (u.side == 0) {
    Error(line, t[1].column, "unit " + std::to_string(u.n) + " needs side=S, the number of its side line");
    return;
  }
  // Action points may be 0 but their most may not: ap=0/10 passes, while ap=0 sets both to 0 and
  // is refused. Health starts at 1.
  if (u.maxAP < 1 || u.maxAP > MaxLevelStat || u.ap < 0 || u.ap > u.maxAP) {
    Error(line, t[1].column, "action points must be A/MOST with MOST 1..1000 and A 0..MOST");
    return;
  }
  if (u.maxHealth < 1 || u.maxHealth > MaxLevelStat || u.health < 1 || u.health > u.maxHealth) {
    Error(line, t[1].column, "health must be H/MOST with MOST 1..1000 and H 1..MOST");
    return;
  }
  u.line = line;
  u.column = t[2].column;
  PartLine(line);
  l_.part.roster.push_back(u);
}

void TLegendReader::Side(const std::vector<TToken>& t, int32_t line) {
  if (t.size() != 2 || !t[1].quoted) {
    Error(line, t[0].column, "side takes one name in quotes");
    return;
  }
  if (!StorableName(t[1].text)) {
    Error(line, t[1].column, "a side's name has 1..99 characters, none a control character");
    return;
  }
  if (static_cast<int32_t>(l_.part.sides.size()) == MaxSides) {
    Error(line, t[0].column, "at most 4 sides");
    return;
  }
  PartLine(line);
  l_.part.sides.push_back({t[1].text, line, t[1].column});
}

void TLegendReader::Name(const std::vector<TToken>& t, int32_t line) {
  if (t.size() != 2 || !t[1].quoted) {
    Error(line, t[0].column, "name takes one name in quotes");
    return;
  }
  if (!StorableName(t[1].text)) {
    Error(line, t[1].column, "a level's name has 1..99 characters, none a control character");
    return;
  }
  // Source lines count from 1, so a nameLine of 0 means no name so far.
  if (l_.part.nameLine != 0) {
    Error(line, t[0].column,
          "the level is named twice (first on line " + std::to_string(l_.part.nameLine) + ")");
    return;
  }
  PartLine(line);
  l_.part.name = t[1].text;
  l_.part.nameLine = line;
}

// A number of at most three decimals, in thousandths: "36.4" is 36400.
bool ParseThousandths(const std::string& s, int32_t* v) {
  size_t k = 0;
  // The sign is kept apart, since the whole part of "-0.5" is 0 and could not carry it.
  const bool minus = !s.empty() && s[0] == '-';
  if (minus) ++k;
  int64_t whole = 0, frac = 0;
  int32_t digits = 0, decimals = 0;
  for (; k < s.size() && s[k] >= '0' && s[k] <= '9'; ++k, ++digits) {
    whole = whole * 10 + (s[k] - '0');
    // Stops a long run of digits before it overflows, and keeps the result within 32 bits: at most
    // 1000000 * 1000 + 999.
    if (whole > 1000000) return false;
  }
  if (k < s.size() && s[k] == '.')
    for (++k; k < s.size() && s[k] >= '0' && s[k] <= '9'; ++k, ++decimals) {
      if (decimals == 3) return false;
      frac = frac * 10 + (s[k] - '0');
    }
  // "5." passes as 5000, but ".5" has no digit before the point and is refused, and so is text
  // left over, as in "3x". *v is untouched on failure.
  if (digits == 0 || k != s.size()) return false;
  // Pads to three decimals: "36.4" has one, so 4 becomes 400 and the sum is 36000 + 400.
  for (int32_t d = decimals; d < 3; ++d) frac *= 10;
  *v = static_cast<int32_t>((whole * 1000 + frac) * (minus ? -1 : 1));
  return true;
}

// torch I J BRIGHT RADIUS I0 J0 I1 J1: a flickering light at (I, J) lighting tiles I0..I1 x J0..J1.
void TLegendReader::Torch(const std::vector<TToken>& t, int32_t line) {
  if (t.size() != 9) {
    Error(line, t[0].column, "torch takes I J BRIGHT RADIUS I0 J0 I1 J1");
    return;
  }
  TTorch l{};
  if (t[1].quoted || t[2].quoted || !ParseThousandths(t[1].text, &l.i) ||
      !ParseThousandths(t[2].text, &l.j)) {
    Error(line, t[1].column, "torch position must be two numbers of at most three decimals");
    return;
  }
  // Keeps the order of the words on the line, I0 J0 before I1 J1, as the loop pairs entry k with
  // word k + 3.
  int32_t* ints[6] = {&l.bright, &l.radius, &l.minI, &l.minJ, &l.maxI, &l.maxJ};
  for (size_t k = 0; k < 6; ++k)
    if (t[k + 3].quoted || !ParseInt(t[k + 3].text, ints[k])) {
      Error(line, t[k + 3].column, "not a whole number: " + t[k + 3].text);
      return;
    }
  if (l.bright < 1 || l.bright > MaxLightBright) {
    Error(line, t[3].column, "torch brightness must be 1..1000");
    return;
  }
  if (l.radius < 1 || l.radius > MaxLightRadius) {
    Error(line, t[4].column, "torch radius must be 1..50 tiles");
    return;
  }
  if (static_cast<int32_t>(l_.part.torches.size()) == MaxFlickerLights) {
    Error(line, t[0].column, "at most 16 torches");
    return;
  }
  l.line = line;
  l.column = t[1].column;
  PartLine(line);
  l_.part.torches.push_back(l);
}

void TLegendReader::View(const std::vector<TToken>& t, int32_t line) {
  int32_t v[2];
  if (!Ints(t, line, 2, v)) return;
  if (l_.part.hasView) {
    Error(line, t[0].column, "a second view");
    return;
  }
  PartLine(line);
  l_.part.hasView = true;
  l_.part.viewX = v[0];
  l_.part.viewY = v[1];
  l_.part.viewLine = line;
  l_.part.viewColumn = t[1].column;
}

void TLegendReader::Floor(const std::vector<TToken>& t, int32_t line) {
  if (t.size() < 3) {
    Error(line, t[0].column, "floor takes a symbol and picture names in quotes");
    return;
  }
  if (!DefineSymbol(t[1], line)) return;
  // Pictures of all floors are numbered in one run, and a floor starts at the count so far: after
  // floors with 3 and 2 pictures, the third starts at 5.
  TFloorDef f{{}, l_.floorPictures};
  for (size_t k = 2; k < t.size(); ++k) {
    if (!t[k].quoted) {
      Error(line, t[k].column, "picture names are written in quotes");
      return;
    }
    f.names.push_back({t[k].text, line, t[k].column});
  }
  // Raised only when the whole line has passed, so a refused floor leaves no gap in the numbering.
  l_.floorPictures += static_cast<int32_t>(f.names.size());
  l_.floors[t[1].text[0]] = f;
  l_.floorOrder.push_back(t[1].text[0]);
}

bool TLegendReader::ObjectSetting(const TToken& t, int32_t line, TObjectDef* o) {
  const size_t eq = t.text.find('=');
  const std::string key = t.text.substr(0, eq), value = eq == std::string::npos ? "" : t.text.substr(eq + 1);
  int32_t v = 0;
  if (key == "floor" && value.size() == 1) {
    o->floor = value[0];
  } else if (key == "pos" && ParseInt(value, &v) && v >= 0 && v <= 2) {
    o->pos = v;
  } else if (key == "delay" && ParseInt(value, &v) && v >= 0 && v <= 255) {
    o->delay = v;
  } else {
    Error(line, t.column, "unknown object setting '" + t.text + "' (pos=0..2, delay=0..255, floor=SYM)");
    return false;
  }
  return true;
}

void TLegendReader::Object(const std::vector<TToken>& t, int32_t line) {
  if (t.size() < 3) {
    Error(line, t[0].column, "object takes a symbol, settings and frame names");
    return;
  }
  if (!DefineSymbol(t[1], line)) return;
  TObjectDef o;
  o.line = line;
  o.column = t[1].column;
  // -1 means that pos= was not given, as 0 is a valid value.
  o.pos = -1;
  for (size_t k = 2; k < t.size(); ++k) {
    // The quotes alone tell frame names from settings, so the two may be mixed on the line; frames
    // keep their written order.
    if (t[k].quoted)
      o.frames.push_back({t[k].text, line, t[k].column});
    else if (!ObjectSetting(t[k], line, &o))
      return;
  }
  if (o.pos < 0) {
    Error(line, t[1].column, "object needs pos=0 (blocks), 1 (flat) or 2 (standing)");
    return;
  }
  if (o.frames.empty() || o.frames.size() > 255) {
    Error(line, t[1].column, "object needs 1..255 frame names");
    return;
  }
  // The grid reader relies on this test when it looks up the floor under an object.
  if (o.floor != 0 && !l_.floors.count(o.floor)) {
    Error(line, t[1].column, "floor=SYM must name a floor defined before the object");
    return;
  }
  l_.objects[t[1].text[0]] = o;
  l_.objectOrder.push_back(t[1].text[0]);
}

// The kind and the picture names of an edge line.
bool TLegendReader::EdgeNames(const std::vector<TToken>& t, int32_t line, TEdgeDef* e) {
  const std::string& kind = t[2].text;
  if (kind == "wall")
    e->kind = TEdgeKind::Wall;
  else if (kind == "door")
    e->kind = TEdgeKind::Door;
  else if (kind == "open")
    e->kind = TEdgeKind::Open;
  else if (kind == "window")
    e->kind = TEdgeKind::Window;
  else {
    Error(line, t[2].column, "edge kind must be wall, door, open or window");
    return false;
  }
  // Pictures for one side: two for an open door or a window, which makes 4 names and 7 words on
  // the line; one for a wall or closed door, which makes 2 names and 5 words.
  const size_t frames = (e->kind == TEdgeKind::Open || e->kind == TEdgeKind::Window) ? 2 : 1;
  if (t.size() != 3 + 2 * frames) {
    Error(line, t[2].column, kind + " needs " + std::to_string(2 * frames) + " picture names");
    return false;
  }
  for (size_t k = 0; k < 2 * frames; ++k) {
    const TToken& n = t[3 + k];
    if (!n.quoted) {
      Error(line, n.column, "picture names are written in quotes");
      return false;
    }
    (k < frames ? e->left : e->right).push_back({n.text, line, n.column});
  }
  return true;
}

// Symbols with the same kind and pictures (say '|' and '-' for one wall)
// share one picture record; otherwise the edge takes the next index.
void TLegendReader::ShareEdgeIndex(TEdgeDef* e) const {
  auto names = [](const std::vector<TName>& v) {
    std::vector<std::string> out;
    for (const TName& n : v) out.push_back(n.text);
    return out;
  };
  // Indexes run from 1 within each kind, and aliases are not counted. If '|' and '-' are the same
  // wall, '-' becomes an alias with index 1, and a different wall after them gets 2.
  int32_t count = 1;
  for (const auto& [sym, other] : l_.edges) {
    if (other.kind != e->kind || other.alias) continue;
    if (names(other.left) == names(e->left) && names(other.right) == names(e->right)) {
      e->index = other.index;
      e->alias = true;
    }
    ++count;
  }
  if (!e->alias) e->index = count;
}

void TLegendReader::Edge(const std::vector<TToken>& t, int32_t line) {
  if (t.size() < 3) {
    Error(line, t[0].column, "edge takes a symbol, a kind and picture names");
    return;
  }
  if (!DefineSymbol(t[1], line)) return;
  TEdgeDef e;
  if (!EdgeNames(t, line, &e)) return;
  ShareEdgeIndex(&e);
  // An alias takes no new index, so it is let in even when all 31 are in use.
  if (!e.alias && e.index > 31) {
    Error(line, t[1].column, "at most 31 edges of one kind");
    return;
  }
  l_.edges[t[1].text[0]] = e;
  l_.edgeOrder.push_back(t[1].text[0]);
}

// A "grid" line starts the grid; its lines are kept until "end".
void StartGrid(const std::vector<TToken>& t, int32_t lineNo, bool* sawGrid, TLegend* legend,
               TDiagnostics* diag) {
  // Neither error stops the grid: ParseLegend still collects its rows, which would otherwise be
  // read as keyword lines.
  if (*sawGrid) diag->Error(lineNo, t[0].column, "a second grid");
  if (legend->sizeI == 0) diag->Error(lineNo, t[0].column, "grid before size");
  *sawGrid = true;
  // Row r of the grid is source line gridFirstLine + r, which the grid reader uses in its
  // messages.
  legend->gridFirstLine = lineNo + 1;
}

// What is missing is reported on the last line; an empty source has line 1 only.
void CheckWhole(const TLegend& legend, int32_t lineNo, bool inGrid, bool sawGrid, TDiagnostics* diag) {
  const int32_t last = std::max(lineNo, 1);
  if (inGrid) diag->Error(last, 1, "grid without its closing 'end'");
  if (!sawGrid) diag->Error(last, 1, "no grid");
  if (legend.floors.empty()) diag->Error(last, 1, "no floor defined");
  // SettleObjectFloors counts its votes in a table of 32 floors.
  if (legend.floorPictures > 32) diag->Error(last, 1, "at most 32 floor pictures");
}

}  // namespace

bool ParseLegend(const std::string& source, TLegend* legend, TDiagnostics* diag) {
  TLegendReader reader(legend, diag);
  std::istringstream in(source);
  std::string line;
  int32_t lineNo = 0;
  bool inGrid = false, sawGrid = false;
  while (std::getline(in, line)) {
    ++lineNo;
    // getline leaves the carriage return of a CRLF ending, which would hide "end" and add a column
    // to each grid row.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (inGrid) {
      // The match is exact: "end" with a blank before or after it is kept as a grid row.
      if (line == "end")
        inGrid = false;
      else
        legend->gridLines.push_back(line);
      // Grid rows skip the tests below, since blank rows and leading blanks are part of the map.
      continue;
    }
    const size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == '#') continue;
    std::vector<TToken> tokens;
    // A line of carriage returns has no words either.
    if (!Tokenize(line, lineNo, &tokens, diag->Raw()) || tokens.empty()) continue;
    if (tokens[0].text == "grid" && !tokens[0].quoted) {
      StartGrid(tokens, lineNo, &sawGrid, legend, diag);
      inGrid = true;
      continue;
    }
    reader.Line(tokens, lineNo);
  }
  CheckWhole(*legend, lineNo, inGrid, sawGrid, diag);
  // Also false for errors that diag held before the call. The grid's rows are only collected here;
  // ReadGrid checks them.
  return diag->Empty();
}
