// The map file loader. The file is outside input: every size, count, index
// and name is checked against the file and the collection before it is used,
// and a damaged file is refused with a reason naming the file.
#include <zlib.h>

#include <bit>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/diag.h"
#include "base/regular_file.h"
#include "map/level_catalogue.h"
#include "map/map.h"
#include "resource/resource.h"
#include "units/hm.h"

namespace {

constexpr int64_t GridBytesPerTile = 5 * 4;
const char* const BlockCursorsNames[2] = {"Select_far", "Select_near"};

// The line codes errors.txt shows for each refusal: fixed numbers, one per
// check, so reports stay comparable between builds.
namespace code {
constexpr int CannotOpen = 29;
constexpr int EndsEarly = 48;
constexpr int NameTooLong = 75;
constexpr int NoArchive = 120;
constexpr int GridNotPositive = 127;
constexpr int GridBeyondFile = 132;
constexpr int PictureCount = 141;
constexpr int StartIndex = 152;
constexpr int PictureNotInArchive = 160;
constexpr int ObjectCount = 165;
constexpr int ObjectPicture = 176;
constexpr int CursorNotInArchive = 190;
constexpr int ObjectFrames = 210;
constexpr int FloorPicture = 218;
constexpr int WallPicture = 225;
constexpr int DoorWithoutOpen = 229;
constexpr int LevelPart = 240;
constexpr int Sides = 244;
constexpr int Roster = 248;
constexpr int UnitTile = 252;
constexpr int FlickerLight = 256;
constexpr int StartView = 260;
}  // namespace code

std::string BaseName(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

// Reads little-endian fields from the file and knows how many bytes remain.
// The first refusal sticks: every later read gives zeros and nothing, so the
// steps after it change nothing that a refused map could not hold.
class TMapReader {
 public:
  // A map file's bytes already in memory (a level compiled at start-up), known by `name`.
  TMapReader(const std::string& name, const std::vector<uint8_t>& bytes)
      : name_(name), mem_(bytes.data()), remaining_(static_cast<int64_t>(bytes.size())) {}
  explicit TMapReader(const char* name) : name_(name) {
    const OpenResult opened = OpenRegularFile(name, &f_);
    if (opened == OpenResult::NotRegular) {
      Fail("not a regular file", code::CannotOpen);
      return;
    }
    if (!f_) {
      // The first line is the message every build has given; the second names the file.
      result_ = {"Cannot open map file.\nMap file " + OneLine(name_) + ": it cannot be opened.\n",
                 code::CannotOpen};
      return;
    }
    if (std::fseek(f_, 0, SEEK_END) == 0) {
      const long size = std::ftell(f_);
      remaining_ = size > 0 ? size : 0;
    }
    std::fseek(f_, 0, SEEK_SET);
  }
  ~TMapReader() {
    if (f_) std::fclose(f_);
  }
  TMapReader(const TMapReader&) = delete;
  TMapReader& operator=(const TMapReader&) = delete;

  bool Ok() const { return static_cast<bool>(result_); }
  const TMapLoadResult& Result() const { return result_; }
  // Refuses the file with `what` (a sentence without its full stop), unless it already is.
  void Fail(const std::string& what, int code) {
    if (Ok()) result_ = {"Map file " + OneLine(name_) + ": " + what + ".\n", code};
  }

  int64_t Remaining() const { return remaining_; }
  const std::string& Name() const { return name_; }

  void Bytes(void* dst, int64_t n, const char* what) {
    if (!Ok()) {
      if (n > 0) std::memset(dst, 0, static_cast<size_t>(n));
      return;
    }
    if (n > 0 && n <= remaining_ && mem_) {
      std::memcpy(dst, mem_, static_cast<size_t>(n));
      mem_ += n;
    } else if (n < 0 || n > remaining_ ||
               (n > 0 && std::fread(dst, 1, static_cast<size_t>(n), f_) != static_cast<size_t>(n))) {
      if (n > 0) std::memset(dst, 0, static_cast<size_t>(n));
      return Fail(std::string("the file ends early (") + what + ")", code::EndsEarly);
    }
    remaining_ -= n;
    if (n > 0) crc_ = crc32(crc_, static_cast<const Bytef*>(dst), static_cast<uInt>(n));
  }
  // Passes over n bytes as Bytes would read them.
  void Skip(int64_t n, const char* what) {
    uint8_t chunk[4096];
    while (Ok() && n > 0) {
      const int64_t part = n < 4096 ? n : 4096;
      Bytes(chunk, part, what);
      n -= part;
    }
  }
  // The CRC-32 of the whole file: the bytes after the last block read are taken in too.
  uint32_t FileCrc() {
    uint8_t chunk[4096];
    while (Ok() && remaining_ > 0) Bytes(chunk, remaining_ < 4096 ? remaining_ : 4096, "trailing bytes");
    return static_cast<uint32_t>(crc_);
  }
  uint8_t U8(const char* what) {
    uint8_t b[1];
    Bytes(b, 1, what);
    return b[0];
  }
  uint16_t U16(const char* what) {
    uint8_t b[2];
    Bytes(b, 2, what);
    return static_cast<uint16_t>(b[0] | b[1] << 8);
  }
  uint32_t U32(const char* what) {
    uint8_t b[4];
    Bytes(b, 4, what);
    return static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
           static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24;
  }
  int32_t I32(const char* what) { return static_cast<int32_t>(U32(what)); }
  // A zero-terminated name of at most 99 bytes.
  std::string Name(const char* what) {
    std::string s;
    while (Ok()) {
      const uint8_t c = U8(what);
      if (!Ok() || c == 0) break;
      if (static_cast<int32_t>(s.size()) == MaxLevelNameBytes) {
        Fail(std::string(what) + " is longer than 99 bytes", code::NameTooLong);
        break;
      }
      s.push_back(static_cast<char>(c));
    }
    return Ok() ? s : std::string();
  }
  // n little-endian 32-bit words, read in one piece.
  template <class T>
  void Words(T* dst, int64_t n, const char* what) {
    static_assert(sizeof(T) == 4);
    if (!Ok()) return;
    if (n < 0 || n > remaining_ / 4)
      return Fail(std::string("the file ends early (") + what + ")", code::EndsEarly);
    Bytes(dst, n * 4, what);
    if constexpr (std::endian::native == std::endian::big) {
      for (int64_t k = 0; k < n; k++) {
        uint8_t b[4];
        std::memcpy(b, &dst[k], 4);
        const uint32_t w = static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
                           static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24;
        std::memcpy(&dst[k], &w, 4);
      }
    }
  }

 private:
  std::FILE* f_ = nullptr;
  std::string name_;
  const uint8_t* mem_ = nullptr;  // the next byte, when reading from memory
  int64_t remaining_ = 0;
  uLong crc_ = crc32(0, Z_NULL, 0);
  TMapLoadResult result_;
};

namespace {

// The archive must hold the picture `name` before it is read, so that a
// missing one is refused naming the map, not as a bad index of the archive.
// False (and the file refused) when it does not.
bool RequirePicture(TMapReader& in, const TResourceManager& rm, const std::string& name,
                    const std::string& who, int line) {
  if (!in.Ok()) return false;
  if (rm.GetIndexByName(name.c_str()) >= 0) return true;
  in.Fail(who + " names \"" + OneLine(name) + "\", which " + rm.FileName() + " does not hold", line);
  return false;
}

// One picture record: delay, frame count, then the frames' names, each
// loaded from the archive as soon as it is read.
void ReadPictureRecord(TMapReader& in, TPicture* p, TResourceManager& rm, const std::string& who) {
  const uint8_t delay = in.U8("picture record");
  const uint8_t frames = in.U8("picture record");
  if (!in.Ok()) return;
  p->CreateFrames(frames, delay);
  for (int f = 0; f < frames && in.Ok(); f++) {
    const std::string name = in.Name("frame name");
    if (RequirePicture(in, rm, name, who, code::PictureNotInArchive)) p->LoadFrame(&rm, f, name.c_str());
  }
}

bool PictureIndexOk(const TSpriteCollection& sc, int64_t index) {
  return index >= 0 && index < sc.TotalSprites;
}

// The frames a tile's wall needs: open doors and windows are drawn in two halves.
int FramesForWall(uint32_t kind) { return (kind == WallDoorOpen || kind == WallWindow) ? 2 : 1; }

int32_t WallStart(const TSpriteCollection& sc, bool west, uint32_t kind) {
  switch (kind) {
    case WallDoorClosed:
      return west ? sc.LDoorCl_start : sc.RDoorCl_start;
    case WallDoorOpen:
      return west ? sc.LDoorOp_start : sc.RDoorOp_start;
    case WallWindow:
      return west ? sc.LWindow_start : sc.RWindow_start;
    default:
      return west ? sc.LWall_start : sc.RWall_start;
  }
}

// The grid size, checked against the file, and the per-tile arrays.
void ReadGridSize(TMapReader& in, TMap* m) {
  in.U32("header");  // leading word: not used
  const int32_t si = in.I32("header");
  const int32_t sj = in.I32("header");
  if (!in.Ok()) return;
  if (si <= 0 || sj <= 0) return in.Fail("the grid size must be positive", code::GridNotPositive);
  const int64_t S = static_cast<int64_t>(si) * sj;
  // The counts and start indices (48 bytes) and the grid's five blocks must fit the rest of the file, which
  // also bounds every allocation.
  if (S > (in.Remaining() - 48) / GridBytesPerTile)
    return in.Fail("the grid size does not fit the file", code::GridBeyondFile);
  m->SizeTiles(si, sj);
}

// The picture count, the ten start indices and the picture records.
void ReadPictures(TMapReader& in, TSpriteCollection* sc, TResourceManager& rm) {
  const int32_t N = in.I32("header");
  if (!in.Ok()) return;
  // Every picture record takes at least 2 bytes.
  if (N < 0 || N > in.Remaining() / 2)
    return in.Fail("the picture count does not fit the file", code::PictureCount);
  sc->BlockCursor_start = N;
  sc->BlockCursor2_start = N + 1;
  sc->TotalSprites = N + 2;
  sc->Sprites = std::make_unique<TPicture[]>(static_cast<size_t>(sc->TotalSprites));
  int32_t* starts[] = {&sc->Floor_start,   &sc->LWall_start,   &sc->RWall_start,   &sc->LDoorOp_start,
                       &sc->RDoorOp_start, &sc->LDoorCl_start, &sc->RDoorCl_start, &sc->LWindow_start,
                       &sc->RWindow_start, &sc->Object_start};
  for (int32_t* s : starts) {
    *s = in.I32("header");
    if (in.Ok() && !PictureIndexOk(*sc, *s))
      return in.Fail("a picture start index lies outside the collection", code::StartIndex);
  }
  for (int32_t k = 0; k < N && in.Ok(); k++)
    ReadPictureRecord(in, &sc->Sprites[k], rm, "picture " + std::to_string(k));
}

void ReadObjects(TMapReader& in, TSpriteCollection* sc, uint32_t now) {
  const int32_t T = in.I32("object count");
  if (!in.Ok()) return;
  // Every object record takes at least 8 bytes.
  if (T < 0 || T > in.Remaining() / 8)
    return in.Fail("the object count does not fit the file", code::ObjectCount);
  sc->TotalObjects = T;
  sc->Objects = std::make_unique<TMapObject[]>(static_cast<size_t>(T));
  for (int32_t t = 0; t < T && in.Ok(); t++) {
    TMapObject& o = sc->Objects[t];
    o.LastTime = now;
    o.SpriteN = in.U16("object record");
    o.ID = in.U16("object record");
    o.Flags = in.U16("object record");
    o.Pos = in.U8("object record");
    o.DataLen = in.U8("object record");
    if (!in.Ok()) return;
    const int64_t full = static_cast<int64_t>(o.SpriteN) + sc->Object_start;
    if (!PictureIndexOk(*sc, full))
      return in.Fail("an object's picture lies outside the collection", code::ObjectPicture);
    o.Sprite = &sc->Sprites[full];
    o.SpriteN = static_cast<uint16_t>(full % 256);
    o.Data.resize(o.DataLen);
    in.Bytes(o.Data.data(), o.DataLen, "object data");
  }
}

// The tile records, then the static light in the file's order NW, NE, SE, SW.
void ReadTiles(TMapReader& in, TMap* m) {
  const int64_t S = static_cast<int64_t>(m->SizeI) * m->SizeJ;
  in.Words(m->Map.data(), S, "tile records");
  in.Words(m->SrcLNW.data(), S, "light");
  in.Words(m->SrcLNE.data(), S, "light");
  in.Words(m->SrcLSE.data(), S, "light");
  in.Words(m->SrcLSW.data(), S, "light");
}

// ---- The level part -------------------------------------------------------

std::string Numbered(const char* what, int32_t k) { return std::string(what) + " " + std::to_string(k + 1); }

void ReadSides(TMapReader& in, TLevel* level) {
  const int32_t n = in.I32("sides");
  if (!in.Ok()) return;
  if (n < MinSides || n > MaxSides)
    return in.Fail("the level has " + std::to_string(n) + " sides; a level has 2 to 4", code::Sides);
  for (int32_t k = 0; k < n && in.Ok(); k++) {
    std::string name = in.Name("a side's name");
    if (in.Ok() && name.empty()) return in.Fail(Numbered("side", k) + " has no name", code::Sides);
    level->sides.push_back(std::move(name));
  }
}

// Where a unit of the roster may stand: on a visible tile of the map, on no
// blocking object and on no other unit of the roster.
std::string UnitTileFault(const TMap& m, const TLevel& level, const TLevelUnit& u) {
  if (!m.Inside(u.posi, u.posj)) return "stands outside the map";
  const TMapEntry& e = m.Map[static_cast<size_t>(u.posi) * m.SizeJ + u.posj];
  if (!e.Visible) return "stands on void";
  if (m.BlockingObject(e)) return "stands on a blocking object";
  for (size_t k = 0; k < level.units.size(); k++)
    if (level.units[k].posi == u.posi && level.units[k].posj == u.posj)
      return "stands on the tile of unit " + std::to_string(k + 1);  // of the roster, counted from 1
  return "";
}

std::string UnitFault(const TLevel& level, const TLevelUnit& u) {
  if (u.name.empty() || u.foto.empty() || u.skin.empty()) return "lacks its name, portrait or skin";
  if (u.dir < 1 || u.dir > 8) return "faces direction " + std::to_string(u.dir) + ", not one of 1..8";
  if (u.side < 0 || u.side >= static_cast<int32_t>(level.sides.size()))
    return "belongs to side " + std::to_string(int64_t{u.side} + 1) + ", which the level lacks";
  if (u.maxAP < 1 || u.maxAP > MaxLevelStat || u.ap < 0 || u.ap > u.maxAP)
    return "has " + std::to_string(u.ap) + " of " + std::to_string(u.maxAP) +
           " action points; a unit has 0..most of 1..1000";
  if (u.maxHealth < 1 || u.maxHealth > MaxLevelStat || u.health < 1 || u.health > u.maxHealth)
    return "has " + std::to_string(u.health) + " of " + std::to_string(u.maxHealth) +
           " health; a unit has 1..most of 1..1000";
  return "";
}

void ReadRoster(TMapReader& in, const TMap& m, TLevel* level) {
  const int32_t n = in.I32("roster");
  if (!in.Ok()) return;
  const int32_t sides = static_cast<int32_t>(level->sides.size());
  if (n < sides || n > MaxLevelUnits)
    return in.Fail("the roster holds " + std::to_string(n) + " units; a level of " + std::to_string(sides) +
                       " sides holds " + std::to_string(sides) + " to 10",
                   code::Roster);
  for (int32_t k = 0; k < n && in.Ok(); k++) {
    TLevelUnit u;
    u.name = in.Name("a unit's name");
    u.foto = in.Name("a unit's portrait");
    u.skin = in.Name("a unit's skin");
    int32_t* fields[] = {&u.posi, &u.posj, &u.dir, &u.side, &u.ap, &u.maxAP, &u.health, &u.maxHealth};
    for (int32_t* f : fields) *f = in.I32("roster");
    if (!in.Ok()) return;
    std::string why = UnitFault(*level, u);
    if (!why.empty()) return in.Fail(Numbered("unit", k) + " of the roster " + why, code::Roster);
    why = UnitTileFault(m, *level, u);
    if (!why.empty()) return in.Fail(Numbered("unit", k) + " of the roster " + why, code::UnitTile);
    level->units.push_back(std::move(u));
  }
  for (int32_t s = 0; s < sides && in.Ok(); s++) {
    bool has = false;
    for (const TLevelUnit& u : level->units) has |= u.side == s;
    if (!has) return in.Fail(Numbered("side", s) + " has no unit", code::Roster);
  }
}

std::string FlickerLightFault(const TMap& m, const int32_t (&v)[8]) {
  const int64_t i = v[0], j = v[1];
  if (i < 0 || j < 0 || i > int64_t{m.SizeI} * LightPositionUnits ||
      j > int64_t{m.SizeJ} * LightPositionUnits)
    return "stands outside the map";
  if (v[2] < 1 || v[2] > MaxLightBright) return "has a brightness outside 1..1000";
  if (v[3] < 1 || v[3] > MaxLightRadius) return "has a radius outside 1..50 tiles";
  if (v[4] < 0 || v[5] < 0 || v[4] > v[6] || v[5] > v[7] || v[6] >= m.SizeI || v[7] >= m.SizeJ)
    return "may light tiles outside the map";
  return "";
}

void ReadFlickerLights(TMapReader& in, const TMap& m, TLevel* level) {
  const int32_t n = in.I32("flickering lights");
  if (!in.Ok()) return;
  if (n < 0 || n > MaxFlickerLights)
    return in.Fail("the level has " + std::to_string(n) + " flickering lights; at most 16",
                   code::FlickerLight);
  for (int32_t k = 0; k < n && in.Ok(); k++) {
    int32_t v[8];
    for (int32_t& x : v) x = in.I32("flickering light");
    if (!in.Ok()) return;
    const std::string why = FlickerLightFault(m, v);
    if (!why.empty()) return in.Fail(Numbered("flickering light", k) + " " + why, code::FlickerLight);
    const float unit = static_cast<float>(LightPositionUnits);
    level->lights.push_back({static_cast<float>(v[0]) / unit, static_cast<float>(v[1]) / unit, v[2], v[3],
                             v[4], v[5], v[6], v[7]});
  }
}

// The start view lies within the map's world: the boxes of its tiles span
// x 0..30 (SizeI + SizeJ) and y 0..20 (SizeI + SizeJ + 4) (view/projection.h).
void ReadStartView(TMapReader& in, const TMap& m, TLevel* level) {
  level->startX = in.I32("start view");
  level->startY = in.I32("start view");
  if (!in.Ok()) return;
  const int64_t tiles = int64_t{m.SizeI} + m.SizeJ;
  if (level->startX < 0 || level->startY < 0 || level->startX > 30 * tiles ||
      level->startY > 20 * (tiles + 4))
    in.Fail("the start view lies outside the map's world", code::StartView);
}

// The level part's tag, its version and, from version 2 on, the level's name.
void ReadPartHead(TMapReader& in, std::string* name) {
  char tag[4];
  in.Bytes(tag, 4, "level part");
  if (!in.Ok()) return;
  if (std::memcmp(tag, LevelPartTag, 4) != 0)
    return in.Fail("the bytes after the light blocks are no level part", code::LevelPart);
  const uint32_t version = in.U32("level part");
  if (in.Ok() && version != LevelPartVersion && version != LevelPartNamedVersion)
    return in.Fail(
        "its level part is of version " + std::to_string(version) + "; this game reads versions 1 and 2",
        code::LevelPart);
  if (version != LevelPartNamedVersion) return;
  *name = in.Name("the level's name");
  if (in.Ok() && name->empty()) in.Fail("the level's name is empty", code::LevelPart);
}

// The optional part after the light blocks: sides, roster, flickering lights, start view.
void ReadLevelPart(TMapReader& in, const TMap& m, TLevel* level) {
  *level = TLevel{};
  ReadPartHead(in, &level->name);
  ReadSides(in, level);
  ReadRoster(in, m, level);
  ReadFlickerLights(in, m, level);
  ReadStartView(in, m, level);
  if (in.Ok() && in.Remaining() != 0) in.Fail("the file goes on after its level part", code::LevelPart);
}

// ---- Pictures the file names ----------------------------------------------

// The far and near tile cursors: "Select" with each of the two masks.
void LoadCursors(TMapReader& in, TSpriteCollection* sc, TResourceManager& rm) {
  for (int c = 0; c < 2 && in.Ok(); c++) {
    TPicture& p = sc->Sprites[sc->BlockCursor_start + c];
    p.CreateFrames(1, 1);
    for (const char* picture : {"Select", BlockCursorsNames[c]})
      RequirePicture(in, rm, picture, "the tile cursor", code::CursorNotInArchive);
    if (in.Ok()) p.LoadFrameAlpha(&rm, 0, "Select", BlockCursorsNames[c]);
  }
}

// What is wrong with the pictures a tile record names: a text and its code,
// or no text when nothing is.
struct TileFault {
  const char* text;
  int code;
};

TileFault FindTileFault(const TMap& map, const TMapEntry& e) {
  const TSpriteCollection& sc = map.SC;
  const int64_t floor = static_cast<int64_t>(sc.Floor_start) + e.Floor;
  if (e.Visible && (!PictureIndexOk(sc, floor) || sc.Sprites[floor].Frames < 1))
    return {" names a floor picture outside the collection", code::FloorPicture};
  for (int west = 0; west < 2; west++) {
    const uint32_t n = west ? e.LWall : e.RWall;
    if (n == 0) continue;
    const uint32_t kind = west ? e.LWObj : e.RWObj;
    if (!map.WallPictureExists(e, west != 0))
      return {" names a wall picture outside the collection", code::WallPicture};
    // A closed door can be opened in play: its open picture must exist too.
    const int64_t open = static_cast<int64_t>(WallStart(sc, west != 0, WallDoorOpen)) + n - 1;
    if (kind == WallDoorClosed && (!PictureIndexOk(sc, open) || sc.Sprites[open].Frames < 2))
      return {" has a closed door without an open picture", code::DoorWithoutOpen};
  }
  return {nullptr, 0};
}

// Every picture a tile record or a drawn object names must exist with the
// frames the renderer draws from it, so that drawing never fails later.
void CheckPictures(TMapReader& in, const TMap& m) {
  const TSpriteCollection& SC = m.SC;
  for (int32_t t = 0; t < SC.TotalObjects && in.Ok(); t++) {
    const TMapObject& o = SC.Objects[t];
    if (o.Pos > 2 || o.SpriteN == 0) continue;  // not drawn
    if (o.Sprite->Frames == 0 || !PictureIndexOk(SC, o.SpriteN) ||
        SC.Sprites[o.SpriteN].Frames < o.Sprite->Frames)
      return in.Fail("object " + std::to_string(t + 1) + " shows a picture without the frames it animates",
                     code::ObjectFrames);
  }
  for (int32_t i = 0; i < m.SizeI && in.Ok(); i++) {
    for (int32_t j = 0; j < m.SizeJ; j++) {
      const TileFault fault = FindTileFault(m, m.Map[i * m.SizeJ + j]);
      if (fault.text)
        return in.Fail("tile (" + std::to_string(i) + ", " + std::to_string(j) + ")" + fault.text,
                       fault.code);
    }
  }
}

}  // namespace

TMapLoadResult TMap::Load(const char* name, TResourceManager* rm) {
  if (!rm) return LoadFrom(nullptr, name, rm);
  TMapReader in(name);
  return LoadFrom(&in, BaseName(name), rm);
}

TMapLoadResult TMap::LoadBytes(const std::vector<uint8_t>& bytes, const std::string& name,
                               TResourceManager* rm) {
  if (!rm) return LoadFrom(nullptr, name, rm);
  TMapReader in(name, bytes);
  return LoadFrom(&in, name, rm);
}

TMapLoadResult TMap::LoadFrom(TMapReader* reader, const std::string& name, TResourceManager* rm) {
  Clear();
  SizeTiles(0, 0);
  Level = DefaultLevel();
  FileName.clear();
  FileCrc = 0;
  RM = rm;
  if (!RM) return {"No resource archive for the map's pictures.\n", code::NoArchive};
  TMapReader& in = *reader;
  TLevel level = DefaultLevel();
  ReadGridSize(in, this);
  ReadPictures(in, &SC, *RM);
  ReadObjects(in, &SC, Now);
  ReadTiles(in, this);
  if (in.Ok() && in.Remaining() > 0) ReadLevelPart(in, *this, &level);
  const uint32_t crc = in.FileCrc();
  LoadCursors(in, &SC, *RM);
  CheckPictures(in, *this);
  if (!in.Ok()) {
    // Nothing of the refused file stays: no pictures, no tiles.
    Clear();
    SizeTiles(0, 0);
    return in.Result();
  }
  FileCrc = crc;
  FileName = name;
  Level = std::move(level);
  CreateUnits();
  PreloadThrowPictures(this);
  Bullets = 0;
  PrintMsg("Map loaded\n");
  return {};
}

TMapLoadResult ReadLevelInfo(const std::string& path, TLevelInfo* info) {
  *info = TLevelInfo{BaseName(path), "", 0, 0, 0};
  TMapReader in(path.c_str());
  in.U32("header");
  const int32_t si = in.I32("header"), sj = in.I32("header");
  if (in.Ok() && (si <= 0 || sj <= 0)) in.Fail("the grid size must be positive", code::GridNotPositive);
  const int32_t pictures = in.I32("header");
  if (in.Ok() && (pictures < 0 || pictures > in.Remaining() / 2))
    in.Fail("the picture count does not fit the file", code::PictureCount);
  in.Skip(10 * 4, "header");
  for (int32_t k = 0; k < pictures && in.Ok(); k++) {
    in.U8("picture record");
    const uint8_t frames = in.U8("picture record");
    for (int f = 0; f < frames && in.Ok(); f++) in.Name("frame name");
  }
  const int32_t objects = in.I32("object count");
  if (in.Ok() && (objects < 0 || objects > in.Remaining() / 8))
    in.Fail("the object count does not fit the file", code::ObjectCount);
  for (int32_t t = 0; t < objects && in.Ok(); t++) {
    in.Skip(7, "object record");
    in.Skip(in.U8("object record"), "object data");
  }
  const int64_t tiles = int64_t{si} * sj;
  if (in.Ok() && tiles > in.Remaining() / GridBytesPerTile)
    in.Fail("the grid size does not fit the file", code::GridBeyondFile);
  in.Skip(tiles * GridBytesPerTile, "tile records");
  int32_t sides = static_cast<int32_t>(DefaultLevel().sides.size());
  if (in.Ok() && in.Remaining() > 0) {
    ReadPartHead(in, &info->Name);
    TLevel level;
    ReadSides(in, &level);
    sides = static_cast<int32_t>(level.sides.size());
    // The rest is read for its length only: the loader checks it against the map.
    const int32_t units = in.I32("roster");
    if (in.Ok() && (units < sides || units > MaxLevelUnits))
      in.Fail("the roster's size is wrong", code::Roster);
    for (int32_t k = 0; k < units && in.Ok(); k++) {
      for (const char* what : {"a unit's name", "a unit's portrait", "a unit's skin"}) in.Name(what);
      in.Skip(8 * 4, "roster");
    }
    const int32_t lights = in.I32("flickering lights");
    if (in.Ok() && (lights < 0 || lights > MaxFlickerLights))
      in.Fail("the flickering lights' count is wrong", code::FlickerLight);
    in.Skip(int64_t{lights} * 8 * 4 + 2 * 4, "flickering lights and start view");
    if (in.Ok() && in.Remaining() != 0) in.Fail("the file goes on after its level part", code::LevelPart);
  }
  if (!in.Ok()) {
    *info = TLevelInfo{BaseName(path), "", 0, 0, 0};
    return in.Result();
  }
  info->SizeI = si;
  info->SizeJ = sj;
  info->Sides = sides;
  return {};
}

void TMap::LoadFromFile(const char* name, TResourceManager* _RM) {
  const TMapLoadResult loaded = Load(name, _RM);
  if (!loaded) FailLoad(loaded);
}

void FailLoad(const TMapLoadResult& refused) { _assert(refused.Reason.c_str(), __FILE__, refused.Code); }

bool TMap::WallPictureExists(const TMapEntry& e, bool west) const {
  const uint32_t n = west ? e.LWall : e.RWall;
  if (n == 0) return true;
  const uint32_t kind = west ? e.LWObj : e.RWObj;
  const int64_t pic = static_cast<int64_t>(WallStart(SC, west, kind)) + n - 1;
  return PictureIndexOk(SC, pic) && SC.Sprites[pic].Frames >= FramesForWall(kind);
}

void TMap::CreateUnits() {
  for (int s = 0; s < static_cast<int>(Level.units.size()); s++) CreateLevelUnit(s);
}

THM* TMap::CreateLevelUnit(int slot) {
  if (slot < 0 || slot >= static_cast<int>(Level.units.size()) || slot >= MaxHM || HM[slot]) return nullptr;
  const TLevelUnit& u = Level.units[static_cast<size_t>(slot)];
  HM[slot] = new THM(this, u.name.c_str(), u.foto.c_str(), u.posi, u.posj, u.dir, slot + 1);
  HM[slot]->LoadSkin(RM, u.skin.c_str());
  HM[slot]->Player = u.side;
  HM[slot]->AP = u.ap;
  HM[slot]->MaxAP = u.maxAP;
  HM[slot]->Health = u.health;
  HM[slot]->MaxHealth = u.maxHealth;
  // The status window shows the portrait from the cache whenever the unit is selected.
  const int32_t portrait = Pictures.IndexOf(RM, u.foto.c_str());
  if (portrait >= 0) Pictures.Get(RM, portrait);
  return HM[slot];
}
