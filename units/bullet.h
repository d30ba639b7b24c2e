// A projectile (fireball): flies in a straight line at 1/120 tile per ms,
// is stopped by walls, closed doors, blocking objects, void tiles and the
// map border, and hurts the first unit other than its thrower by 5 health.
//
// Position along i: p = PosI * 120 + ShftI + 60 in 1/120 tile; ShftI is the
// offset from the tile's centre along the axis, -60..59 (j likewise).
// Projectiles live in the map's projectile slots (TMap::Bullet, owned by the map).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "map/map.h"

class TResourceManager;

constexpr int32_t BulletSkinEntries = 5;
constexpr int32_t BulletDamage = 5;
constexpr int32_t BulletMaxSliceMs = 1000;  // most time processed per call
// The fireball a unit throws: its name and the base name of its skin.
inline constexpr const char* FireballName = "Test";
inline constexpr const char* FireballSkin = "Fireball Prototype";

class TBullet {
 public:
  // Only TMap::AddBullet creates projectiles, at the thrower's tile.
  TBullet(TMap* map, THM* fromHM, const char* name, int posi, int posj, int tag);
  ~TBullet();
  TBullet(const TBullet&) = delete;
  TBullet& operator=(const TBullet&) = delete;
  // Projectiles live in a fixed pool, so a throw never touches the heap
  // (beyond the pool, more than two maps' worth, the heap serves).
  static void* operator new(std::size_t size);
  static void operator delete(void* p) noexcept;

  void SetPos(int i, int j);  // both shifts 0; projectiles are not in the unit mask
  void GetPos(int* posi, int* posj) const;
  // Sets the target: the line toward (i, j) extended to about 40 tiles; starts the flight.
  void FlyTo(int i, int j);
  // "<skinname> 01" .. " 05", up to a gap, from the map's picture cache.
  void LoadSkin(TResourceManager* RM, const char* skinname);
  void DeleteSkin();  // lets go of the skin (the map's cache keeps the pictures)
  // The picture to show at game time `now` (ms); null when the skin is empty; 100 ms per picture.
  TSprite* GetCurrentSprite(uint32_t now);
  // Advances the flight by `time` ms (-1: real time since the last call), at most 1000 ms.
  void Process(int time);
  bool Finished() const { return finished != 0; }
  bool InFlight() const { return thrown && !finished; }

  int CanFlyStrite(int i, int j, int di, int dj, const TMapEntry* MEf, const TMapEntry* MEt) const;
  int CanFly(int i, int j, int di, int dj) const;

  // The unit a fireball thrown now by `thrower` from tile (i, j) at tile
  // (ti, tj) would hit first, or null when its flight would end without a
  // hit. The flight is the real one (a throw's head start, then sliceMs ms
  // per call of Process) on the map as it stands; nothing is changed.
  static THM* FirstHit(TMap* map, const THM* thrower, int i, int j, int ti, int tj, int sliceMs);
  // The same flight, with where it ends: the unit hit, or the tile the map
  // stopped it on and the tile it could not enter (its wall, door, object or
  // void), or neither when it flew its whole way.
  struct TFlight {
    THM* Victim = nullptr;
    bool Stopped = false;
    int32_t StopI = -1, StopJ = -1;        // the last tile it reached
    int32_t BlockedI = -1, BlockedJ = -1;  // the next one, which it could not enter
  };
  static TFlight DryFlight(TMap* map, const THM* thrower, int i, int j, int ti, int tj, int sliceMs);

  // Fields, in the order of the projectile record. The record is a required
  // layout: Direction, Speed, Active and Player are part of it although
  // nothing reads them.
  int32_t Direction = 0;  // part of the layout, unused
  int32_t Speed = 0;      // part of the layout, unused
  int32_t Tag = 0;        // the slot it was created in
  int32_t ToI = -1;       // target tile; meaningful only while InFlight()
  int32_t ToJ = -1;
  int32_t Active = 0;  // part of the layout, always 0
  std::string Name;
  int32_t Sprites = 0;              // skin pictures loaded, 0..5
  TSprite Skin[BulletSkinEntries];  // surfaces owned by the map's picture cache
  TMap* Map;                        // not owned
  uint32_t LastTimeMove = 0;        // tick count (ms) of the last Process
  uint32_t LastTimeDraw = 0;        // tick count (ms) at which the current picture began
  int32_t LastFrame = 0;            // current skin picture
  int32_t finished = 0;             // 1 once the flight has ended
  // The thrower. It may die while the projectile flies: never dereferenced,
  // only kept for identity; the hit test compares FromTag.
  THM* FromHM;
  int32_t FromTag = 0;  // the thrower's Tag at creation (0: none)
  int32_t Player = 0;   // part of the layout, unused
  int32_t PosI = -1;    // tile
  int32_t PosJ = -1;
  int32_t ShftI = 0;  // offset from the tile's centre, 1/120 tile, -60..59
  int32_t ShftJ = 0;
  int32_t thrown = 0;  // 1 once FlyTo has set a target (flight state, apart from ToI/ToJ)

  static constexpr int32_t HeadStartMs = 50;  // a thrown fireball starts this far into its flight

 private:
  void Finish();
  bool SubStep(int t, bool* hit);  // false when stopped by the map
  // Reports an effect of the flight in the map's events (not in a dry run).
  void Report(TEventKind kind, int32_t i, int32_t j, int32_t other, int32_t value, int32_t fromI = -1,
              int32_t fromJ = -1) const;
  bool dryRun = false;  // DryFlight's flight: a hit is recorded in flight, not dealt
  TFlight flight;
};

// Fills skin[0..4] with the projectile skin `skinname` of RM through the
// map's picture cache (decoding only what the cache lacks) and returns the
// number of pictures. Loading a skin once at start-up makes every later
// load of it a lookup.
int32_t LoadBulletSkin(TMap* map, TResourceManager* RM, const char* skinname, TSprite* skin);
