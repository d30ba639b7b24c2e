// The map model: one level's tile grid of packed tile records, corner light,
// the unit mask, path-finding work buffers, unit and projectile slots, and the
// sprite collection with every picture and map object of the level.
//
// Tile (i, j) is element i * SizeJ + j of every per-tile array; -j is north,
// +i east, +j south, -i west. Tile (i, j) covers the square between grid
// points (i, j) and (i + 1, j + 1).
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "map/event.h"
#include "map/level.h"

class TVideo;
class TResourceManager;
class THM;
class TBullet;
struct MYSURFACE;

// One tile record: a single 32-bit word of bit fields, least significant bit
// first. Map files carry these words as they are.
struct TMapEntry {
  uint32_t Floor : 5;    // floor picture Floor_start + Floor (0 names a picture too)
  uint32_t LWall : 5;    // west-edge wall: 0 none; n = picture n - 1 of the range LWObj selects
  uint32_t RWall : 5;    // north-edge wall: 0 none; n as for LWall with RWObj
  uint32_t LWObj : 2;    // west wall kind: 0 wall, 1 closed door, 2 open door, 3 window
  uint32_t RWObj : 2;    // north wall kind, as LWObj
  uint32_t Object : 12;  // 0 none; n = TSpriteCollection::Objects[n - 1] (see TMap::ObjectAt)
  uint32_t Visible : 1;  // 1: part of the level (drawn, enterable); 0: void

  static TMapEntry FromWord(uint32_t w);
  uint32_t Word() const;
};
static_assert(sizeof(TMapEntry) == 4, "TMapEntry is one 32-bit word");

// Wall kinds of LWObj / RWObj.
enum : uint32_t { WallPlain = 0, WallDoorClosed = 1, WallDoorOpen = 2, WallWindow = 3 };

// A west or north wall (LWall / RWall number and its kind) stops a unit
// unless it is an open door.
constexpr bool WallStopsUnit(uint32_t wall, uint32_t kind) { return wall != 0 && kind != WallDoorOpen; }

// One drawable image. Does not own its surface: whoever loaded it releases it.
struct TSprite {
  int32_t kx = 0;             // width in pixels
  int32_t ky = 0;             // height in pixels
  MYSURFACE* surf = nullptr;  // null: nothing to draw
};

// One picture of the collection: a sequence of frames.
class TPicture {
 public:
  TPicture() = default;

  // Sets Frames and Delay and makes `frames` empty frames. Called once per picture.
  void CreateFrames(unsigned char frames, unsigned char delay);
  // Loads frame `frame` from the archive (fatal "Frame index out of range.\n"
  // for a bad index; a name the archive lacks is fatal in the archive reader).
  void LoadFrame(TResourceManager* RM, int frame, const char* name);
  // As LoadFrame, with `alpha` as the frame's mask image. FrameName records `name`.
  void LoadFrameAlpha(TResourceManager* RM, int frame, const char* name, const char* alpha);

  uint8_t Frames = 0;                  // number of frames
  uint8_t Delay = 0;                   // frame period in 10 ms: a frame lasts Delay * 10 + 1 ms
  std::unique_ptr<TSprite[]> Frame;    // Frames entries, owned (their surfaces are released by ~TMap)
  std::vector<std::string> FrameName;  // resource name of every frame

 private:
  void CheckFrame(int frame) const;
};

// One map object: an entry of the object table that tile records point to.
class TMapObject {
 public:
  // Advances the animation clock to game time `now` (ms) and returns the
  // frame to show; whole periods elapsed since LastTime advance the frame,
  // the rest carries over.
  unsigned char GetFrameN(uint32_t now);

  uint8_t LastFrame = 0;      // frame shown now
  uint32_t LastTime = 0;      // game time (ms) at which LastFrame began; the loader sets it
  uint16_t SpriteN = 0;       // collection index of the picture, kept mod 256; 0: not drawn
  uint16_t ID = 0;            // kept from the file, not interpreted
  uint16_t Flags = 0;         // kept from the file, not interpreted
  uint8_t Pos = 0;            // 0 blocks the tile, layer 2; 1 layer 1; 2 layer 2; other: not drawn
  uint8_t DataLen = 0;        // length of Data in bytes
  std::vector<uint8_t> Data;  // kept from the file, not interpreted
  TPicture* Sprite =
      nullptr;  // the picture shown (full index), into the collection; never null after loading
};

// Every picture and object of a level. Each kind of picture occupies a range
// of Sprites beginning at its start index.
class TSpriteCollection {
 public:
  TSpriteCollection() = default;

  // Frame `frame` of picture `index`: fatal "No sprite !" / "No frame !" for a bad index.
  TSprite* GetSprite(int index, int frame);

  int32_t Floor_start = 0;
  int32_t LWall_start = 0;
  int32_t RWall_start = 0;
  int32_t LDoorOp_start = 0;
  int32_t RDoorOp_start = 0;
  int32_t LDoorCl_start = 0;
  int32_t RDoorCl_start = 0;
  int32_t LWindow_start = 0;
  int32_t RWindow_start = 0;
  int32_t Object_start = 0;
  int32_t BlockCursor_start = 0;        // far-side tile cursor; equals the file's picture count
  int32_t BlockCursor2_start = 0;       // near-side tile cursor; BlockCursor_start + 1
  int32_t TotalSprites = 0;             // the file's pictures plus the two cursors
  std::unique_ptr<TPicture[]> Sprites;  // TotalSprites pictures, owned
  int32_t TotalObjects = 0;
  std::unique_ptr<TMapObject[]> Objects;  // TotalObjects objects, owned
};

// Pictures decoded once per archive entry and shared by every unit and
// projectile that shows them, so that a skin worn by several units, or
// thrown again and again, is read from the archive once. Owns the surfaces;
// its map releases them (TMap::Clear).
class TPictureCache {
 public:
  TPictureCache() = default;
  TPictureCache(const TPictureCache&) = delete;
  TPictureCache& operator=(const TPictureCache&) = delete;

  // The picture of entry `index` of rm (an index from rm->GetIndexByName),
  // decoded on the first request and the same surface on every later one.
  MYSURFACE* Get(TResourceManager* rm, int32_t index);
  // rm->GetIndexByName(name), looked up once per archive and name.
  int32_t IndexOf(TResourceManager* rm, const char* name);
  // Releases every picture through `video`; surfaces handed out become invalid.
  void Release(TVideo* video);
  size_t Size() const { return pictures_.size(); }

 private:
  std::map<std::pair<uint64_t, int32_t>, MYSURFACE*> pictures_;            // by archive serial and entry
  std::map<uint64_t, std::map<std::string, int32_t, std::less<>>> names_;  // by archive serial, then name
};

// A path found by TMap::GeneratePath, stored backwards: dirs[len - 1] is the
// first step from the start, dirs[0] the step that enters the target.
struct TPath {
  // Part of the path record's required layout; the search does not use them.
  int32_t fromi = -1, fromj = -1, toi = -1, toj = -1;
  int32_t exist = 0;      // 1 when the last search found a path
  int32_t len = 0;        // steps, 0..79
  int32_t dirs[80] = {};  // directions 1..8
};

// Directions 1..8 clockwise from N: 1 N (0,-1), 2 NE (+1,-1), 3 E (+1,0),
// 4 SE (+1,+1), 5 S (0,+1), 6 SW (-1,+1), 7 W (-1,0), 8 NW (-1,-1).
// Odd numbers are straight steps, even ones diagonal.
constexpr int32_t DirDI[9] = {0, 0, 1, 1, 1, 0, -1, -1, -1};
constexpr int32_t DirDJ[9] = {0, -1, -1, 0, 1, 1, 1, 0, -1};

// The direction (1..8) closest to the vector (di, dj); (0, 0) gives 5 (S).
int Delta2Direction(int di, int dj);

// The cost of one step, in action points: what a walking unit pays for it
// and what every path search adds for it.
constexpr int32_t StraightStepCost = 2;
constexpr int32_t DiagonalStepCost = 3;
// The step by (di, dj), each in -1..1: straight when one of them is 0.
constexpr int32_t StepCost(int32_t di, int32_t dj) {
  return di == 0 || dj == 0 ? StraightStepCost : DiagonalStepCost;
}
// The step in direction dir (1..8).
constexpr int32_t DirStepCost(int32_t dir) { return dir % 2 == 0 ? DiagonalStepCost : StraightStepCost; }
// The action points of walking the whole path.
int32_t PathCost(const TPath& path);

constexpr int32_t MaxHM = MaxLevelUnits;  // unit slots
constexpr int32_t MaxBullets = 10;        // projectile slots
constexpr int32_t NoPath = 100000;        // cost of an unreachable tile
constexpr int32_t MaxPathLen = 79;        // steps a path may hold

// What loading a level gave: nothing, or its refusal. The reason names the
// file ("Map file NAME: what is wrong.\n"); Code is the line number the
// fatal report of that refusal shows, one fixed number per check.
struct TMapLoadResult {
  std::string Reason;  // empty: the level was loaded
  int32_t Code = 0;
  explicit operator bool() const { return Reason.empty(); }
};
// Ends the program with the fatal report of a refused load, as LoadFromFile does.
void FailLoad(const TMapLoadResult& refused);

// What the ways of a cost field may pass beyond the movement rules (TMap::CostField).
struct TFieldRule {
  bool closedDoorsOpen = false;  // a closed door lets a straight step through as an open one would
  uint32_t enterableTags = 0;    // bit t: the tile of the unit with Tag t may be entered; the way ends there
};

// The cheapest cost of every tile from one start tile, as TMap::CostField
// leaves it: a search's answer that the caller keeps while other searches run.
struct TCostField {
  // Sizes the buffers for `tiles` tiles (CostField does when the map's size differs).
  void Size(size_t tiles) {
    Cost.assign(tiles, NoPath);
    Order.assign(tiles, -1);
    Work.assign(tiles, -1);
    Reached = 0;
  }
  std::vector<int32_t> Cost;  // per tile: NoPath when unreachable within the limit
  // Entries 0..Reached-1: the tiles reached, cheapest first, equal costs by tile index.
  std::vector<int32_t> Order;
  std::vector<int32_t> Work;  // CostField's scratch for ordering, one entry per tile
  int32_t Reached = 0;        // tiles reached, the start included; 0 when the start is outside the map
  int32_t Start = -1;         // tile index of the start
  TFieldRule Rule;            // the rule the field was searched with
};

class TMapReader;

class TMap {
 public:
  explicit TMap(TVideo* video);  // an empty map; LoadFromFile fills it
  ~TMap();                       // deletes units, projectiles, picture surfaces
  TMap(const TMap&) = delete;
  TMap& operator=(const TMap&) = delete;

  // Loads the level file `name` and its pictures from `rm` (kept as RM),
  // then creates the units of the level's roster in slots 0..n-1. A map
  // loaded before is emptied first (units, projectiles and pictures
  // released). A file that is not a level, or not one these pictures can
  // show, is refused: the map is then left empty (no tiles, no units, the
  // default level) and can be loaded again.
  TMapLoadResult Load(const char* name, TResourceManager* rm);
  // Load from a map file's bytes in memory (a level compiled at start-up);
  // `name` is what FileName, the refusals and the saves call it.
  TMapLoadResult LoadBytes(const std::vector<uint8_t>& bytes, const std::string& name, TResourceManager* rm);
  // Load, with a refusal ending the program through _assert (its reason and code).
  void LoadFromFile(const char* name, TResourceManager* _RM);

  // Sets the grid size and sizes the fourteen per-tile arrays, every element
  // zero: void tiles, no light, no units, empty work buffers; the light is
  // computed afresh by the next CalculateLight.
  void SizeTiles(int32_t sizeI, int32_t sizeJ);

  // Tile access.
  bool Inside(int i, int j) const { return i >= 0 && i < SizeI && j >= 0 && j < SizeJ; }
  // Inside: copies the record and returns true. Outside: clears only ME->Visible.
  bool GetMapEntry(TMapEntry* ME, int i, int j) const;
  bool SetMapEntry(TMapEntry* ME, int i, int j);  // false (no change) outside
  // True when the wall on the record's west (or north) edge has its picture,
  // with the frames it is drawn from, in the collection (or there is no wall).
  bool WallPictureExists(const TMapEntry& ME, bool west) const;
  // The map object a record names, or null (none, or an index beyond TotalObjects).
  const TMapObject* ObjectAt(const TMapEntry& ME) const;
  TMapObject* ObjectAt(const TMapEntry& ME);
  // True when the record holds an object of placement class 0.
  bool BlockingObject(const TMapEntry& ME) const;
  // Doors (map/doors.cpp), between the straight neighbours (fi, fj) and (ti, tj):
  // opens a closed door in the wall between them (true when one was opened);
  // any other wall, a diagonal or farther pair, or a tile outside changes nothing.
  bool OpenDoorBetween(int fi, int fj, int ti, int tj);
  bool ClosedDoorBetween(int fi, int fj, int ti, int tj) const;

  // Unit registry; the mask holds a unit's Tag (slot + 1), 0 for none.
  void PlaceHM(int i, int j, int tag);  // logs "HM collision in TMap::PlaceHM() !" over a mark
  void RemoveHM(int i, int j);          // logs "HM absent in TMap::RemoveHM() !" on an empty tile
  int GetHMMask(int i, int j) const;    // 0 outside
  THM* GetHM(int i) const;              // slot i, null when empty or i outside 0..9
  void KillHM(int i);                   // deletes the unit of slot i and empties the slot
  // Makes the roster's unit of slot 0..Level.units.size()-1 as the loader
  // does (at its starting tile, with its skin, side, action points and
  // health) in that slot, which must be empty; null otherwise.
  THM* CreateLevelUnit(int slot);
  // Called by KillHM with a unit just before it is deleted, so
  // holders of unit pointers (the status window) can let go of it. May be null.
  void (*UnitRemoved)(THM* hm) = nullptr;

  // Projectiles: a new projectile at tile (i, j) in slot Bullets, or null when all 10 are in use.
  TBullet* AddBullet(THM* FromHM, const char* name, int i, int j);

  // Movement rules and path finding (map/path.cpp).
  // StepCost(di, dj) of one step by (di, dj) in -1..1 when permitted; forbidden: res ? NoPath : 0.
  int CanMove(int i, int j, int di, int dj, int res) const;
  // 1 when the straight step from (i, j), record MEf, by (di, dj) into the record MEt is permitted, else 0.
  int CanMoveStrite(int i, int j, int di, int dj, const TMapEntry* MEf, const TMapEntry* MEt) const;
  // Cost with which the wave search from `from` reached `to`, 0 when unreachable (or to == from).
  // The search stops in the first pair of passes that reaches the target, after 160 passes at most.
  int IsPath(int fromi, int fromj, int toi, int toj);
  // 1 and a filled path, or 0 with exist 0 and len 0.
  int GeneratePath(TPath* path, int fromi, int fromj, int toi, int toj);
  // The cheapest cost of every tile from (fromi, fromj), as far as `limit`,
  // into `field` (sized for the map if it is not): the wave search run in one
  // cost buffer until its wave dies out. The steps are CanMove's, and the
  // rule's: a unit's tile is left only by the start, entered only where the
  // rule lets it be. Returns field->Reached. Uses the work lists, not buf1/buf2.
  int32_t CostField(TCostField* field, int fromi, int fromj, const TFieldRule& rule, int32_t limit);
  // The tiles of the field's cheapest way from its start to `goal`, both
  // excluded: the first `room` of them from the start on, into `way`; returns
  // how many were written. Each tile is entered from its cheapest neighbour
  // that the field's rule lets it be entered from, the lower tile index among
  // equals. Needs the map as it was when the field was searched.
  int32_t WayTo(const TCostField& field, int32_t goal, int32_t* way, int32_t room);

  // Lighting: static light plus flickering lights, units and projectiles, capped at 255.
  // The result equals a fresh copy of the static light with every light added,
  // but only the tiles that the previous lights touched are restored, so the
  // cost follows the lights, not the size of the map. The level's
  // flickering lights stand where `flicker` puts them; without it, at their base.
  // Per flickering light of the level (entry k for Level.lights[k]; the
  // entries beyond them unused) three random numbers (0..2^31-1): brightness, j, i.
  using TFlickerDraw = std::array<std::array<int32_t, 3>, MaxFlickerLights>;
  void CalculateLight(const TFlickerDraw& flicker);
  void CalculateLight() { CalculateLight(TFlickerDraw{}); }
  // Makes the next CalculateLight start from a full copy of the static light
  // and compute every light afresh: needed after the static arrays change (the loader calls it).
  void ResetLight();
  void AddLightSource(float i, float j, int Bright, int Radius);
  // Adds a point light (position in tiles) to the corners of tiles MinI..MaxI x MinJ..MaxJ only.
  void AddLightSourceRect(float i, float j, int Bright, int Radius, int MinI, int MinJ, int MaxI, int MaxJ);

  // A light's inputs; its contributions are a function of these alone.
  struct LightKey {
    float i, j;
    int32_t bright, radius;
    int32_t minI, minJ, maxI, maxJ;  // tiles it may light, before clipping to the map
    int32_t sizeI, sizeJ;
    bool operator==(const LightKey&) const = default;
  };

  int32_t SizeI = 0;           // tiles along i
  int32_t SizeJ = 0;           // tiles along j
  std::vector<TMapEntry> Map;  // tile records
  // Current light of each tile's corners, 0..255 after CalculateLight.
  std::vector<int32_t> LNW, LNE, LSW, LSE;
  // Static light of the same corners, from the map file.
  std::vector<int32_t> SrcLNW, SrcLNE, SrcLSW, SrcLSE;
  std::vector<int32_t> HMMask;  // unit mask: 0 or the Tag of the unit on the tile
  TVideo* Video;                // not owned; releases the pictures' surfaces
  // Path-finding work buffers, one element per tile, sized once at load:
  // buf1/buf2 costs of IsPath, buf3/buf4 wave lists of tile indices.
  std::vector<int32_t> buf1, buf2, buf3, buf4;
  int32_t ToCheck = 0;               // entries in the current wave list
  THM* HM[MaxHM] = {};               // unit slots, owned; null = empty
  TBullet* Bullet[MaxBullets] = {};  // projectile slots, owned; 0..Bullets-1 in use, never null
  int32_t Bullets = 0;               // projectiles in flight, 0..10
  TResourceManager* RM = nullptr;    // the level's archive, not owned
  TSpriteCollection SC;              // the level's pictures and objects
  TPictureCache Pictures;            // the skins of units and projectiles, shared
  uint32_t FileCrc = 0;              // CRC-32 (zlib) of the whole map file loaded
  std::string FileName;              // the file name of the map file loaded, without its folders
  // The loaded level's sides, roster, flickering lights and start view; a
  // map not loaded from a file has the default level.
  TLevel Level = DefaultLevel();
  // The game time (ms) of the match played on the map: what its units,
  // projectiles and objects pace themselves by. The game moves it once per
  // frame; no rule reads a clock of its own.
  uint32_t Now = 0;
  // What happened on the map since the frame loop last cleared it (map/event.h).
  TEventLog Events;

 private:
  // Load's work on an open reader (null only without an archive).
  TMapLoadResult LoadFrom(TMapReader* reader, const std::string& name, TResourceManager* rm);
  // One wave pass: costs b1 -> b2, list cs1 (ToCheck entries) -> cs2.
  void makeonestep(int32_t* b1, int32_t* b2, const int32_t* cs1, int32_t* cs2);
  // The wave pass of both searches; Field: CostField's, with b1 == b2.
  template <bool Field>
  void WavePass(int32_t* b1, int32_t* b2, const int32_t* cs1, int32_t* cs2);
  void Clear();  // deletes units, projectiles and pictures (releasing their surfaces)
  void AddFlickeringLights(const TFlickerDraw& flicker);
  // Tiles some light added to since the last CalculateLight, kept so the
  // next one restores just them; on overflow the whole map is restored.
  struct LitRect {
    int32_t i0, j0, i1, j1;  // inclusive tile bounds
  };
  static constexpr int MaxLitRects = 64;
  LitRect litRects_[MaxLitRects];
  int litCount_ = 0;
  bool litOverflow_ = false;
  bool lightBaseValid_ = false;
  // Consecutive grid points (i, j .. j + n - 1) of a light's visited square.
  struct LitRow {
    int32_t i, j, n;
  };
  // The contributions of a unit's light in the last frame, replayed while
  // the unit stands still instead of computing their exponentials again.
  static constexpr int MaxReplayRows = 14, MaxReplayCols = 14;  // a unit's light visits at most 14 x 14
  struct LightReplay {
    LightKey key;
    bool valid = false;
    bool noted = false;  // whether `rect` was noted as lit
    LitRect rect;
    LitRect clip;  // the tiles it may light
    int32_t rows = 0;
    LitRow row[MaxReplayRows];
    int32_t x[MaxReplayRows][MaxReplayCols];
  };
  LightReplay unitLight_[MaxHM];
  void AddLight(const LightKey& in, LightReplay* record);
  static void Record(LightReplay* r, const LitRow& row, const int32_t* x);
  void AddLitRow(const LitRect& clip, const LitRow& row, const int32_t* x);
  void AddUnitLight(int slot, float i, float j);
  void NoteLit(int32_t i0, int32_t j0, int32_t i1, int32_t j1);
  void RestoreStaticLight(int32_t i0, int32_t i1, int32_t j0, int32_t j1);
  void CapLight(int32_t i0, int32_t i1, int32_t j0, int32_t j1);
  bool StraightStep(int32_t f, int i, int j, int di, int dj) const;
  // Step cache of one search: the map does not change while a search runs.
  void SizeSearchCache();  // one entry per tile, sized when the grid is
  void NewSearch();
  uint8_t StraightSteps(int32_t p, int32_t i, int32_t j);
  uint8_t AllSteps(int32_t p);
  std::vector<uint8_t> steps4_, steps8_;
  std::vector<uint32_t> stepStamp4_, stepStamp8_;
  uint32_t searchStamp_ = 0;
  // The cost field's search: its steps from tile p (wave order), and the one step by (di, dj).
  uint8_t FieldSteps(int32_t p);
  int32_t FieldStep(int i, int j, int di, int dj, const TFieldRule& rule);
  bool PlainRule() const { return !field_.rule->closedDoorsOpen && field_.rule->enterableTags == 0; }
  struct FieldSearch {
    const TFieldRule* rule = nullptr;
    int32_t start = -1;
    int32_t limit = 0;
  };
  FieldSearch field_;
  // A tile enters a cost field's next list once per pass: listStamp_[q] is the pass that listed it.
  std::vector<uint32_t> listStamp_;
  uint32_t passStamp_ = 0;
  void CreateUnits();
};

// Clears the unit mask of one tile for the life of the object and then puts
// back the value it had, so that a search can plan a way onto a unit's own
// tile (a unit walking up to an enemy). A tile outside the map: nothing.
// Lifts of one tile must end in reverse order; the map's grid must not be
// resized while one lasts.
class TMaskLift {
 public:
  TMaskLift(TMap* map, int i, int j)
      : cell_(map->Inside(i, j) ? &map->HMMask[static_cast<size_t>(i) * map->SizeJ + j] : nullptr) {
    if (cell_) saved_ = *cell_, *cell_ = 0;
  }
  ~TMaskLift() {
    if (cell_) *cell_ = saved_;
  }
  TMaskLift(const TMaskLift&) = delete;
  TMaskLift& operator=(const TMaskLift&) = delete;

 private:
  int32_t* cell_;
  int32_t saved_ = 0;
};

// The one map, created and deleted by the start-up.
extern TMap* Map;
