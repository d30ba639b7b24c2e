// The map file loader. The file is outside input: every size, count, index
// and name is checked against the file and the collection before it is used,
// and a damaged file ends the program through _assert naming the file.
#include <bit>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/diag.h"
#include "map/map.h"
#include "resource/resource.h"
#include "units/hm.h"

namespace {

constexpr int32_t MaxNameLen = 99;  // bytes of a frame name before its 0
constexpr int64_t GridBytesPerTile = 5 * 4;
const char* const BlockCursorsNames[2] = {"Select_far", "Select_near"};

[[noreturn]] void Fail(const std::string& file, const std::string& what, int line) {
  const std::string msg = "Map file " + file + ": " + what + ".\n";
  _assert(msg.c_str(), __FILE__, line);
}

// Reads little-endian fields from the file and knows how many bytes remain.
class TMapReader {
 public:
  explicit TMapReader(const char* name) : name_(name) {
    f_ = std::fopen(name, "rb");
    if (!f_) _assert("Cannot open map file.\n", __FILE__, __LINE__);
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
      Fail(name_, std::string("the file ends early (") + what + ")", __LINE__);
    remaining_ -= n;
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
        Fail(name_, std::string(what) + " is longer than 99 bytes", __LINE__);
      s.push_back(static_cast<char>(c));
    }
  }
  // n little-endian 32-bit words, read in one piece.
  template <class T>
  void Words(T* dst, int64_t n, const char* what) {
    static_assert(sizeof(T) == 4);
    if (n < 0 || n > remaining_ / 4) Fail(name_, std::string("the file ends early (") + what + ")", __LINE__);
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
};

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

// The header's grid size, checked against the file: returns the tile count.
int64_t ReadGridSize(TMapReader& in, int32_t* sizeI, int32_t* sizeJ) {
  in.U32("header");  // leading word: not used
  *sizeI = in.I32("header");
  *sizeJ = in.I32("header");
  if (*sizeI <= 0 || *sizeJ <= 0) Fail(in.Name(), "the grid size must be positive", __LINE__);
  const int64_t S = static_cast<int64_t>(*sizeI) * *sizeJ;
  // The counts and start indices (48 bytes) and the grid's five blocks must fit the rest of the file, which
  // also bounds every allocation.
  if (S > (in.Remaining() - 48) / GridBytesPerTile)
    Fail(in.Name(), "the grid size does not fit the file", __LINE__);
  return S;
}

// The picture count, the start index of every kind and the picture records,
// whose frames are loaded from rm.
void ReadPictures(TMapReader& in, TSpriteCollection& sc, TResourceManager* rm) {
  const int32_t N = in.I32("header");
  // Every picture record takes at least 2 bytes.
  if (N < 0 || N > in.Remaining() / 2) Fail(in.Name(), "the picture count does not fit the file", __LINE__);
  sc.BlockCursor_start = N;
  sc.BlockCursor2_start = N + 1;
  sc.TotalSprites = N + 2;
  sc.Sprites = std::make_unique<TPicture[]>(static_cast<size_t>(sc.TotalSprites));

  int32_t* starts[] = {&sc.Floor_start,   &sc.LWall_start,   &sc.RWall_start,   &sc.LDoorOp_start,
                       &sc.RDoorOp_start, &sc.LDoorCl_start, &sc.RDoorCl_start, &sc.LWindow_start,
                       &sc.RWindow_start, &sc.Object_start};
  for (int32_t* s : starts) {
    *s = in.I32("header");
    if (!PictureIndexOk(sc, *s))
      Fail(in.Name(), "a picture start index lies outside the collection", __LINE__);
  }
  for (int32_t k = 0; k < N; k++) {
    const uint8_t delay = in.U8("picture record");
    const uint8_t frames = in.U8("picture record");
    TPicture& p = sc.Sprites[k];
    p.CreateFrames(frames, delay);
    for (int f = 0; f < frames; f++) p.LoadFrame(rm, f, in.Name("frame name").c_str());
  }
}

// The object table; every object's picture must lie in the collection.
void ReadObjects(TMapReader& in, TSpriteCollection& sc) {
  const int32_t T = in.I32("object count");
  // Every object record takes at least 8 bytes.
  if (T < 0 || T > in.Remaining() / 8) Fail(in.Name(), "the object count does not fit the file", __LINE__);
  sc.TotalObjects = T;
  sc.Objects = std::make_unique<TMapObject[]>(static_cast<size_t>(T));
  for (int32_t t = 0; t < T; t++) {
    TMapObject& o = sc.Objects[t];
    o.SpriteN = in.U16("object record");
    o.ID = in.U16("object record");
    o.Flags = in.U16("object record");
    o.Pos = in.U8("object record");
    o.DataLen = in.U8("object record");
    const int64_t full = static_cast<int64_t>(o.SpriteN) + sc.Object_start;
    if (!PictureIndexOk(sc, full))
      Fail(in.Name(), "an object's picture lies outside the collection", __LINE__);
    o.Sprite = &sc.Sprites[full];
    o.SpriteN = static_cast<uint16_t>(full % 256);
    o.Data.resize(o.DataLen);
    in.Bytes(o.Data.data(), o.DataLen, "object data");
  }
}

// The grid's five blocks: tile records, then the static light of the NW, NE, SE and SW corners.
void ReadGrid(TMapReader& in, TMap& map, int64_t S) {
  in.Words(map.Map.data(), S, "tile records");
  in.Words(map.SrcLNW.data(), S, "light");
  in.Words(map.SrcLNE.data(), S, "light");
  in.Words(map.SrcLSE.data(), S, "light");
  in.Words(map.SrcLSW.data(), S, "light");
}

// The two tile cursors follow the file's pictures: "Select" with the far and the near mask.
void LoadBlockCursors(TSpriteCollection& sc, TResourceManager* rm) {
  for (int c = 0; c < 2; c++) {
    TPicture& p = sc.Sprites[sc.BlockCursor_start + c];
    p.CreateFrames(1, 1);
    p.LoadFrameAlpha(rm, 0, "Select", BlockCursorsNames[c]);
  }
}

// What is wrong with the pictures a tile record names, or null when nothing is.
const char* TileFault(const TSpriteCollection& sc, const TMapEntry& e) {
  const int64_t floor = static_cast<int64_t>(sc.Floor_start) + e.Floor;
  if (e.Visible && (!PictureIndexOk(sc, floor) || sc.Sprites[floor].Frames < 1))
    return " names a floor picture outside the collection";
  for (int west = 0; west < 2; west++) {
    const uint32_t n = west ? e.LWall : e.RWall;
    if (n == 0) continue;
    const uint32_t kind = west ? e.LWObj : e.RWObj;
    const int64_t pic = static_cast<int64_t>(WallStart(sc, west != 0, kind)) + n - 1;
    if (!PictureIndexOk(sc, pic) || sc.Sprites[pic].Frames < FramesForWall(kind))
      return " names a wall picture outside the collection";
    // A closed door can be opened in play: its open picture must exist too.
    const int64_t open = static_cast<int64_t>(WallStart(sc, west != 0, WallDoorOpen)) + n - 1;
    if (kind == WallDoorClosed && (!PictureIndexOk(sc, open) || sc.Sprites[open].Frames < 2))
      return " has a closed door without an open picture";
  }
  return nullptr;
}

}  // namespace

void TMap::LoadFromFile(const char* name, TResourceManager* _RM) {
  Clear();
  RM = _RM;
  if (!RM) _assert("No resource archive for the map's pictures.\n", __FILE__, __LINE__);
  TMapReader in(name);
  const int64_t S = ReadGridSize(in, &SizeI, &SizeJ);
  SizeBuffers(S);
  ReadPictures(in, SC, RM);
  ReadObjects(in, SC);
  ReadGrid(in, *this, S);
  LoadBlockCursors(SC, RM);
  CheckPictures(in.Name());

  CreateUnits();
  PreloadThrowPictures(this);
  Bullets = 0;
  PrintMsg("Map loaded\n");
}

// Every per-tile array, zeroed, S tiles long.
void TMap::SizeBuffers(int64_t S) {
  for (auto* a :
       {&SrcLNW, &SrcLNE, &SrcLSW, &SrcLSE, &LNW, &LNE, &LSW, &LSE, &HMMask, &buf1, &buf2, &buf3, &buf4})
    a->assign(static_cast<size_t>(S), 0);
  Map.assign(static_cast<size_t>(S), TMapEntry{});
  SizeSearchCache();
  ResetLight();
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
           __LINE__);
  }
  for (int32_t i = 0; i < SizeI; i++) {
    for (int32_t j = 0; j < SizeJ; j++) {
      if (const char* fault = TileFault(SC, Map[i * SizeJ + j]))
        Fail(file, "tile (" + std::to_string(i) + ", " + std::to_string(j) + ")" + fault, __LINE__);
    }
  }
}

void TMap::CreateUnits() {
  struct UnitDef {
    const char* name;
    const char* foto;
    int posi, posj, dir;
    const char* skin;
    int player;
  };
  static const UnitDef units[5] = {
      {"Olaf", "Foto 2", 30, 10, 5, "Hero 1", 0},     {"Warrior", "Foto 1", 28, 16, 3, "Hero 2", 0},
      {"Knight", "Foto 2", 30, 16, 1, "Hero 3", 0},   {"Bad Olaf1", "Foto 2", 33, 6, 5, "Hero 1", 1},
      {"Bad Olaf2", "Foto 2", 26, 6, 5, "Hero 1", 1},
  };
  for (int s = 0; s < 5; s++) {
    const UnitDef& u = units[s];
    HM[s] = new THM(this, u.name, u.foto, u.posi, u.posj, u.dir, s + 1);
    HM[s]->LoadSkin(RM, u.skin);
    HM[s]->Player = u.player;
    // The status window shows the portrait from the cache whenever the unit is selected.
    const int32_t portrait = Pictures.IndexOf(RM, u.foto);
    if (portrait >= 0) Pictures.Get(RM, portrait);
  }
}
