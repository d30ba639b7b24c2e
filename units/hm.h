// A unit (hero or monster): stands on one tile, faces one of eight directions,
// spends action points on steps, carries health and mana, belongs to one
// player, and is drawn from a skin of up to 88 pictures.
//
// Units live in the map's unit slots (TMap::HM, owned by the map). A unit's
// Tag is its slot + 1 and is what it writes into the map's unit mask.
// Sub-tile offsets and step progress are in 1/120 of a tile; times in ms.
#pragma once

#include <cstdint>
#include <string>

#include "map/map.h"

class TResourceManager;
struct tagRECT;

// Skin layout: entry d - 1 (d = 1..8) is the standing picture facing d;
// entry 8 + (d - 1) * 10 + (f - 1) is walking frame f (1..10) facing d.
constexpr int32_t SkinEntries = 88;
constexpr int32_t MaxMoveSprites = 10;

// Unit timing and costs.
constexpr int32_t StepUnits = 120;       // progress units per step
constexpr int32_t StraightStepMs = 500;  // one straight step
constexpr int32_t DiagonalStepMs = 750;  // one diagonal step
constexpr int32_t TurnMs = 80;           // one eighth of a turn
constexpr int32_t DeathStepMs = 500;     // one death-animation turn of a call with a given time
constexpr int32_t DeathSteps = 8;

class THM {
 public:
  // Places the unit at (posi, posj) facing dir with the given tag (marks the
  // map's unit mask, which must exist). The caller then sets Player and calls LoadSkin.
  THM(TMap* map, const char* name, const char* foto, int posi, int posj, int dir, int tag);
  ~THM();  // takes the mark off the unit mask
  THM(const THM&) = delete;
  THM& operator=(const THM&) = delete;

  // Position and direction. SetPos is the only writer of PosI/PosJ and keeps
  // the unit mask in step; (-1, -1) takes the unit off the map.
  void SetPos(int posi, int posj);
  void GetPos(int* posi, int* posj) const;
  void SetDir(int dir) { Direction = dir; }
  int GetDir() const { return Direction; }

  // Skin: the 88 pictures "<skinname><suffix>" (missing ones stay empty),
  // decoded once per archive entry into the map's picture cache and shared
  // with every unit wearing the same skin.
  void LoadSkin(TResourceManager* RM, const char* skinname);
  void DeleteSkin();            // lets go of the skin (the map's cache keeps the pictures)
  TSprite* GetCurrentSprite();  // never null; its surf may be null

  void NewTurn() { AP = MaxAP; }
  int IsDead() const { return Dead; }
  // True when the unit has no order and no step under way.
  bool IsIdle() const;

  // Orders: each only records the order; Process carries it out.
  void GoTo(int i, int j);
  void AttackTo(int i, int j);
  void FireTo(int i, int j);
  void RotateTo(int dir);
  int GetPath(TPath* path, int i, int j);

  // Advances the unit by `time` ms (-1: the time since the last processing).
  void Process(int time);
  // Processing while the unit's player is not on turn: only dying goes on.
  // A given time turns a dying unit once per started 500 ms; -1 (the time
  // since the last processing) once per 16 ms of it, the rest kept.
  void ProcessEnemy(int time);

  // The small status box above the unit (units/hm_status.cpp), placed at
  // x + 5, y in the 32-bit pixels of buf_ (kx pixels per row, ky rows). Only
  // pixels inside clip and inside the buffer are written; a null clip means
  // the whole buffer, and ky <= 0 leaves the bottom to clip alone. `enemy`
  // (the unit's player is not on turn) chooses the small red box; `clock` is
  // the view's clock (ms), which animates the box of a selected unit.
  void DrawMinStatus(uint32_t* buf_, int kx, int ky, int x, int y, const tagRECT* clip, bool enemy,
                     uint32_t clock);

  // Fields, in the order of the unit record. The record is a required layout:
  // it keeps every field the game's unit record names, so Speed and Belong
  // stay although nothing reads or writes them.
  int32_t PosI = -1;       // tile i, -1 while off the map
  int32_t PosJ = -1;       // tile j
  int32_t Direction = -1;  // facing, 1..8
  int32_t Speed = 0;       // part of the layout, unused
  int32_t Tag = 0;         // slot + 1, written into the unit mask (never 0)
  int32_t ToDir = -1;      // direction to turn to; -1 none
  int32_t ToI = -1;        // walk target tile; -1 none
  int32_t ToJ = -1;
  int32_t FireI = -1;  // fireball target tile; -1 none
  int32_t FireJ = -1;
  int32_t Attack = 0;         // 1 while the walk target is an enemy to approach
  int32_t AttackDir = -1;     // direction to face the adjacent attack target; -1 none
  int32_t SmallStep = -1;     // progress of the step under way, 0..120; -1 none
  std::string Name;           // display name
  std::string FotoResName;    // resource name of the portrait
  int32_t Belong = 0;         // part of the layout, unused
  int32_t MoveSprites = 0;    // walking frames per direction, 0..10
  TSprite Skin[SkinEntries];  // surfaces owned by the map's picture cache
  TMap* Map;                  // the unit's map, not owned
  uint32_t LastTime = 0;      // tick count (ms) of the last processing
  int32_t Selected = 0;       // 1 while shown in the status window (written by it)
  int32_t Dead = 0;           // 1 once the death animation has ended
  int32_t Death = 0;          // death-animation steps left
  int32_t AP = 30;            // action points left this turn
  int32_t MaxAP = 32;         // action points given at every turn start
  int32_t Health = 90;
  int32_t MaxHealth = 100;
  int32_t Mana = 50;
  int32_t MaxMana = 100;
  int32_t Player = 0;  // index into TBattle::Player, set by the creator
  int32_t ShftI = 0;   // drawn at i = PosI - ShftI / 120, 1/120 tile, -60..60
  int32_t ShftJ = 0;   // drawn at j = PosJ - ShftJ / 120

 private:
  // Reports what the unit did in the map's events.
  void Report(TEventKind kind, int32_t i, int32_t j, int32_t fromI = -1, int32_t fromJ = -1) const;
  // One turn of the death animation; the last one makes the unit dead.
  void DeathTurn();
  // One eighth toward `target`, or (time <= 80) save the time and end the call.
  bool Turn(int target, int* time);
  void StepTo(int dx, int dy);
  // Advances the step under way by `time` ms and returns the time left over;
  // a slice too short for progress is kept (LastTime moves back by it).
  int ProcessStep(int time);
  void ShiftAlongStep(int delta);
  void Throw();
  enum class WalkResult { NextPass, EndCall, ThenThrow };
  bool ProcessPass(int* time);
  void FaceAttackTarget(int* time);
  WalkResult WalkPass();
  bool PlanWalk(TPath* path);
  // True when another unit is in the first half of a step into tile (i, j),
  // registered in the mask only from the middle of the step on.
  bool TileBeingEntered(int i, int j) const;
};

// Decodes what a unit's throw shows into the map's picture cache, so that
// throwing reads nothing from the archive. Called by the map loader.
void PreloadThrowPictures(TMap* map);

// The suffix of skin entry k (0..87): " N", ..., " NW", " N 01", ..., " NW 10".
const char* SkinSuffix(int k);
