// The map file loader. The file is outside input: every size, count, index
// and name is checked against the file and the collection before it is used,
// and a damaged file ends the program through _assert naming the file.
#include <zlib.h>

#include <bit>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/diag.h"
#include "base/regular_file.h"
#include "map/level_units.h"
#include "map/map.h"
#include "resource/resource.h"
#include "units/hm.h"

namespace {

constexpr int32_t MaxNameLen = 99;  // bytes of a frame name before its 0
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
}  // namespace code

[[noreturn]] void Fail(const std::string& file, const std::string& what, int line) {
  const std::string msg = "Map file " + file + ": " + what + ".\n";
  _assert(msg.c_str(), __FILE__, line);
}

// The archive must hold the picture `name` before it is read, so that a
// missing one is refused naming the map, not as a bad index of the archive.
void RequirePicture(const std::string& file, const TResourceManager& rm, const std::string& name,
                    const std::string& who, int line) {
  if (rm.GetIndexByName(name.c_str()) < 0)
    Fail(file, who + " names \"" + name + "\", which " + rm.FileName() + " does not hold", line);
}

// Reads little-endian fields from the file and knows how many bytes remain.
class TMapReader {
 public:
  explicit TMapReader(const char* name) : name_(name) {
    if (OpenRegularFile(name, &f_) == OpenResult::NotRegular)
      Fail(name_, "not a regular file", code::CannotOpen);
    if (!f_) {
      // The first line is the message every build has given; the second names the file.
      const std::string msg = "Cannot open map file.\nMap file " + name_ + ": it cannot be opened.\n";
      _assert(msg.c_str(), __FILE__, code::CannotOpen);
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

  int64_t Remaining() const { return remaining_; }
  const std::string& Name() const { return name_; }

  void Bytes(void* dst, int64_t n, const char* what) {
    if (n < 0 || n > remaining_ ||
        (n > 0 && std::fread(dst, 1, static_cast<size_t>(n), f_) != static_cast<size_t>(n)))
      Fail(name_, std::string("the file ends early (") + what + ")", code::EndsEarly);
    remaining_ -= n;
    if (n > 0) crc_ = crc32(crc_, static_cast<const Bytef*>(dst), static_cast<uInt>(n));
  }
  // The CRC-32 of the whole file: the bytes after the last block read are taken in too.
  uint32_t FileCrc() {
    uint8_t chunk[4096];
    while (remaining_ > 0) Bytes(chunk, remaining_ < 4096 ? remaining_ : 4096, "trailing bytes");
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
    for (;;) {
      const uint8_t c = U8(what);
      if (c == 0) return s;
      if (static_cast<int32_t>(s.size()) == MaxNameLen)
        Fail(name_, std::string(what) + " is longer than 99 bytes", code::NameTooLong);
      s.push_back(static_cast<char>(c));
    }
  }
  // n little-endian 32-bit words, read in one piece.
  template <class T>
  void Words(T* dst, int64_t n, const char* what) {
    static_assert(sizeof(T) == 4);
    if (n < 0 || n > remaining_ / 4)
      Fail(name_, std::string("the file ends early (") + what + ")", code::EndsEarly);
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
  int64_t remaining_ = 0;
  uLong crc_ = crc32(0, Z_NULL, 0);
};

// One picture record: delay, frame count, then the frames' names, each
// loaded from the archive as soon as it is read.
void ReadPictureRecord(TMapReader& in, TPicture* p, TResourceManager& rm, const std::string& who) {
  const uint8_t delay = in.U8("picture record");
  const uint8_t frames = in.U8("picture record");
  p->CreateFrames(frames, delay);
  for (int f = 0; f < frames; f++) {
    const std::string name = in.Name("frame name");
    RequirePicture(in.Name(), rm, name, who, code::PictureNotInArchive);
    p->LoadFrame(&rm, f, name.c_str());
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

}  // namespace

namespace {

// The grid size, checked against the file, and the per-tile arrays.
void ReadGridSize(TMapReader& in, TMap* m) {
  in.U32("header");  // leading word: not used
  const int32_t si = in.I32("header");
  const int32_t sj = in.I32("header");
  m->SizeI = si;
  m->SizeJ = sj;
  if (si <= 0 || sj <= 0) Fail(in.Name(), "the grid size must be positive", code::GridNotPositive);
  const int64_t S = static_cast<int64_t>(si) * sj;
  // The counts and start indices (48 bytes) and the grid's five blocks must fit the rest of the file, which
  // also bounds every allocation.
  if (S > (in.Remaining() - 48) / GridBytesPerTile)
    Fail(in.Name(), "the grid size does not fit the file", code::GridBeyondFile);
  m->SizeTiles(si, sj);
}

// The picture count, the ten start indices and the picture records.
void ReadPictures(TMapReader& in, TSpriteCollection* sc, TResourceManager& rm) {
  const int32_t N = in.I32("header");
  // Every picture record takes at least 2 bytes.
  if (N < 0 || N > in.Remaining() / 2)
    Fail(in.Name(), "the picture count does not fit the file", code::PictureCount);
  sc->BlockCursor_start = N;
  sc->BlockCursor2_start = N + 1;
  sc->TotalSprites = N + 2;
  sc->Sprites = std::make_unique<TPicture[]>(static_cast<size_t>(sc->TotalSprites));
  int32_t* starts[] = {&sc->Floor_start,   &sc->LWall_start,   &sc->RWall_start,   &sc->LDoorOp_start,
                       &sc->RDoorOp_start, &sc->LDoorCl_start, &sc->RDoorCl_start, &sc->LWindow_start,
                       &sc->RWindow_start, &sc->Object_start};
  for (int32_t* s : starts) {
    *s = in.I32("header");
    if (!PictureIndexOk(*sc, *s))
      Fail(in.Name(), "a picture start index lies outside the collection", code::StartIndex);
  }
  for (int32_t k = 0; k < N; k++) ReadPictureRecord(in, &sc->Sprites[k], rm, "picture " + std::to_string(k));
}

void ReadObjects(TMapReader& in, TSpriteCollection* sc, uint32_t now) {
  const int32_t T = in.I32("object count");
  // Every object record takes at least 8 bytes.
  if (T < 0 || T > in.Remaining() / 8)
    Fail(in.Name(), "the object count does not fit the file", code::ObjectCount);
  sc->TotalObjects = T;
  sc->Objects = std::make_unique<TMapObject[]>(static_cast<size_t>(T));
  for (int32_t t = 0; t < T; t++) {
    TMapObject& o = sc->Objects[t];
    o.LastTime = now;
    o.SpriteN = in.U16("object record");
    o.ID = in.U16("object record");
    o.Flags = in.U16("object record");
    o.Pos = in.U8("object record");
    o.DataLen = in.U8("object record");
    const int64_t full = static_cast<int64_t>(o.SpriteN) + sc->Object_start;
    if (!PictureIndexOk(*sc, full))
      Fail(in.Name(), "an object's picture lies outside the collection", code::ObjectPicture);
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

// The far and near tile cursors: "Select" with each of the two masks.
void LoadCursors(const std::string& file, TSpriteCollection* sc, TResourceManager& rm) {
  for (int c = 0; c < 2; c++) {
    TPicture& p = sc->Sprites[sc->BlockCursor_start + c];
    p.CreateFrames(1, 1);
    for (const char* picture : {"Select", BlockCursorsNames[c]})
      RequirePicture(file, rm, picture, "the tile cursor", code::CursorNotInArchive);
    p.LoadFrameAlpha(&rm, 0, "Select", BlockCursorsNames[c]);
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

}  // namespace

void TMap::LoadFromFile(const char* name, TResourceManager* _RM) {
  Clear();
  RM = _RM;
  if (!RM) _assert("No resource archive for the map's pictures.\n", __FILE__, code::NoArchive);
  TMapReader in(name);
  ReadGridSize(in, this);
  ReadPictures(in, &SC, *RM);
  ReadObjects(in, &SC, Now);
  ReadTiles(in, this);
  FileCrc = in.FileCrc();
  LoadCursors(in.Name(), &SC, *RM);
  CheckPictures(in.Name());
  CreateUnits();
  PreloadThrowPictures(this);
  Bullets = 0;
  PrintMsg("Map loaded\n");
}

// Every picture a tile record or a drawn object names must exist with the
// frames the renderer draws from it, so that drawing never fails later.
void TMap::CheckPictures(const std::string& file) const {
  for (int32_t t = 0; t < SC.TotalObjects; t++) {
    const TMapObject& o = SC.Objects[t];
    if (o.Pos > 2 || o.SpriteN == 0) continue;  // not drawn
    if (o.Sprite->Frames == 0 || !PictureIndexOk(SC, o.SpriteN) ||
        SC.Sprites[o.SpriteN].Frames < o.Sprite->Frames)
      Fail(file, "object " + std::to_string(t + 1) + " shows a picture without the frames it animates",
           code::ObjectFrames);
  }
  for (int32_t i = 0; i < SizeI; i++) {
    for (int32_t j = 0; j < SizeJ; j++) {
      const TileFault fault = FindTileFault(*this, Map[i * SizeJ + j]);
      if (fault.text)
        Fail(file, "tile (" + std::to_string(i) + ", " + std::to_string(j) + ")" + fault.text, fault.code);
    }
  }
}

bool TMap::WallPictureExists(const TMapEntry& e, bool west) const {
  const uint32_t n = west ? e.LWall : e.RWall;
  if (n == 0) return true;
  const uint32_t kind = west ? e.LWObj : e.RWObj;
  const int64_t pic = static_cast<int64_t>(WallStart(SC, west, kind)) + n - 1;
  return PictureIndexOk(SC, pic) && SC.Sprites[pic].Frames >= FramesForWall(kind);
}

void TMap::CreateUnits() {
  for (int s = 0; s < LevelUnitCount; s++) CreateLevelUnit(s);
}

THM* TMap::CreateLevelUnit(int slot) {
  if (slot < 0 || slot >= LevelUnitCount || HM[slot]) return nullptr;
  const TLevelUnit& u = LevelUnits[slot];
  HM[slot] = new THM(this, u.name, u.foto, u.posi, u.posj, u.dir, slot + 1);
  HM[slot]->LoadSkin(RM, u.skin);
  HM[slot]->Player = u.player;
  // The status window shows the portrait from the cache whenever the unit is selected.
  const int32_t portrait = Pictures.IndexOf(RM, u.foto);
  if (portrait >= 0) Pictures.Get(RM, portrait);
  return HM[slot];
}
