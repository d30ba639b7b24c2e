// Unit orders and their processing over time: turning, walking step by step
// along a path planned anew before every step, throwing, dying.
#include <algorithm>
#include <cstdint>

#include "base/game_frame.h"
#include "units/bullet.h"
#include "units/hm.h"

namespace {
constexpr int32_t HalfStep = StepUnits / 2;  // the registration moves beyond this offset

bool ValidDir(int d) { return d >= 1 && d <= 8; }
}  // namespace

void THM::GoTo(int i, int j) {
  ToI = i;
  ToJ = j;
  FireI = FireJ = -1;
  // A plain walk is never an attack, even after an attack that ran out of action points.
  Attack = 0;
}

void THM::AttackTo(int i, int j) {
  GoTo(i, j);
  Attack = 1;
}

void THM::FireTo(int i, int j) {
  ToDir = Delta2Direction(i - PosI, j - PosJ);
  FireI = i;
  FireJ = j;
  ToI = ToJ = -1;
  Attack = 0;
}

void THM::RotateTo(int dir) {
  // Turning toward a direction outside 1..8 would never end.
  ToDir = ValidDir(dir) ? dir : -1;
  ToI = ToJ = FireI = FireJ = -1;
  Attack = 0;
}

int THM::GetPath(TPath* path, int i, int j) { return Map->GeneratePath(path, PosI, PosJ, i, j); }

bool THM::Turn(int target, int* time) {
  if (*time <= TurnMs) {
    // Too short for a turn: the next measured call counts this time again.
    LastTime -= static_cast<uint32_t>(*time);
    *time = 0;
    return false;
  }
  *time -= TurnMs;
  const int diff = target - Direction;
  const int step = ((diff > 0 && diff <= 4) || diff < -4) ? 1 : -1;
  Direction += step;
  if (Direction > 8) Direction = 1;
  if (Direction < 1) Direction = 8;
  return true;
}

void THM::StepTo(int dx, int dy) {
  const int cost = StepCost(dx, dy);
  if (AP >= cost) {
    SmallStep = 0;
    AP -= cost;
  } else {
    ToI = ToJ = -1;
  }
}

// Diagonal steps take 3/2 of the straight time: the diagonal formulas below
// divide the straight progress by 3 after doubling it.
static_assert(2 * DiagonalStepMs == 3 * StraightStepMs);

int THM::ProcessStep(int time) {
  const int old = SmallStep;
  const bool diagonal = Direction % 2 == 0;
  const int64_t t = time;
  const int64_t grow = diagonal ? (2 * StepUnits * t / StraightStepMs) / 3 : StepUnits * t / StraightStepMs;
  if (grow == 0) {
    // Too short for progress: as with a short turn, the next measured call counts this time again.
    LastTime -= static_cast<uint32_t>(time);
    return 0;
  }
  SmallStep = static_cast<int>(std::min<int64_t>(old + grow, StepUnits));
  const int delta = SmallStep - old;
  // Diagonal time is half of a whole number of 1/(2 * 750) steps; the left-over is truncated.
  const int left = diagonal ? static_cast<int>(time - (delta * 2 * DiagonalStepMs / StepUnits) / 2.0)
                            : time - delta * StraightStepMs / StepUnits;
  ShiftAlongStep(delta);
  if (SmallStep == StepUnits) {
    SmallStep = -1;
    const int32_t di = ValidDir(Direction) ? DirDI[Direction] : 0,
                  dj = ValidDir(Direction) ? DirDJ[Direction] : 0;
    Report(TEventKind::Step, PosI, PosJ, PosI - di, PosJ - dj);
  }
  return left;
}

// The drawn offset trails the motion: it moves against the step vector, and
// the axis a straight step does not use is held at 0. Past the middle of the
// step the unit is registered on the tile it enters.
void THM::ShiftAlongStep(int delta) {
  if (ValidDir(Direction)) {
    const int32_t di = DirDI[Direction], dj = DirDJ[Direction];
    ShftI = di == 0 ? 0 : ShftI - di * delta;
    ShftJ = dj == 0 ? 0 : ShftJ - dj * delta;
  }
  const int32_t moveI = ShftI < -HalfStep ? 1 : (ShftI > HalfStep ? -1 : 0);
  const int32_t moveJ = ShftJ < -HalfStep ? 1 : (ShftJ > HalfStep ? -1 : 0);
  ShftI += moveI * StepUnits;
  ShftJ += moveJ * StepUnits;
  if (moveI != 0 || moveJ != 0) SetPos(PosI + moveI, PosJ + moveJ);
}

void PreloadThrowPictures(TMap* map) {
  TSprite skin[BulletSkinEntries];
  LoadBulletSkin(map, map->RM, FireballSkin, skin);
}

void THM::Throw() {
  TBullet* b = Map->AddBullet(this, FireballName, PosI, PosJ);
  if (!b) return;  // all projectile slots in use: the throw is dropped
  b->LoadSkin(Map->RM, FireballSkin);
  b->FlyTo(FireI, FireJ);
  Report(TEventKind::Throw, FireI, FireJ, PosI, PosJ);
  b->Process(TBullet::HeadStartMs);
}

void THM::Process(int time) {
  const uint32_t now = Map->Now;
  if (time == -1) time = static_cast<int32_t>(now - LastTime);
  LastTime = now;
  while (time > 0 && ProcessPass(&time)) {
  }
}

// One pass takes the first order of the priority: finish the step, face the
// attack target, turn, walk, throw. False ends the call.
bool THM::ProcessPass(int* time) {
  if (SmallStep != -1) {
    *time = ProcessStep(*time);
    // A completed step goes on to the other orders in this same pass, even with no time left.
    if (SmallStep != -1) return true;
  }
  if (AttackDir != -1) {
    FaceAttackTarget(time);
    return true;
  }
  if (ToDir != -1) {
    if (Direction == ToDir || !ValidDir(ToDir))
      ToDir = -1;
    else
      Turn(ToDir, time);
    return true;
  }
  if (ToI != -1 && ToJ != -1) {
    const WalkResult walk = WalkPass();
    if (walk != WalkResult::ThenThrow) return walk == WalkResult::NextPass;
  }
  if (FireI != -1 && FireJ != -1) {
    Throw();
    FireI = FireJ = -1;
    return true;
  }
  return false;
}

void THM::FaceAttackTarget(int* time) {
  if (Direction == AttackDir) {
    AttackDir = -1;
    Attack = 0;
  } else if (!ValidDir(AttackDir)) {
    AttackDir = -1;
  } else {
    Turn(AttackDir, time);
  }
}

// Plans the way anew and starts the step or the turn toward it.
THM::WalkResult THM::WalkPass() {
  if (PosI == ToI && PosJ == ToJ) {
    ToI = ToJ = -1;
    return WalkResult::NextPass;
  }
  TPath path;
  if (!PlanWalk(&path)) {
    ToI = ToJ = -1;
    Attack = 0;
    return WalkResult::EndCall;
  }
  const int d = path.dirs[path.len - 1];
  if (Attack && path.len == 1) {
    ToI = ToJ = -1;
    AttackDir = d;
    return WalkResult::NextPass;
  }
  if (Direction == d) {
    // The path sees units where the mask has them: one still in the first
    // half of a step into the tile ahead is not there yet. Wait for it.
    if (TileBeingEntered(PosI + DirDI[d], PosJ + DirDJ[d])) return WalkResult::EndCall;
    StepTo(DirDI[d], DirDJ[d]);
  } else
    ToDir = d;
  return WalkResult::ThenThrow;
}

bool THM::TileBeingEntered(int i, int j) const {
  for (const THM* o : Map->HM) {
    if (!o || o == this || o->SmallStep < 0 || o->SmallStep > HalfStep || !ValidDir(o->Direction)) continue;
    if (o->PosI + DirDI[o->Direction] == i && o->PosJ + DirDJ[o->Direction] == j) return true;
  }
  return false;
}

// True with a path of at least one step to the walk target.
bool THM::PlanWalk(TPath* path) {
  int found;
  if (Attack) {
    const TMaskLift lift(Map, ToI, ToJ);  // the enemy's own tile must not block the path to it
    found = GetPath(path, ToI, ToJ);
  } else {
    found = GetPath(path, ToI, ToJ);
  }
  return found && path->len > 0;
}

void THM::ProcessEnemy(int time) {
  const uint32_t now = Map->Now;
  if (Health <= 0 && Death == 0 && !Dead) {
    Death = DeathSteps;
    LastTime = now;
    Report(TEventKind::Death, PosI, PosJ);
  }
  if (time == -1 && Death > 0) {
    // The frame's time: one turn per 16 ms, so dying lasts as long at every frame rate.
    uint32_t elapsed = now - LastTime;
    for (; elapsed >= GameFrameMs && Death > 0; elapsed -= GameFrameMs) {
      LastTime += GameFrameMs;
      DeathTurn();
    }
    return;
  }
  if (time == -1) time = static_cast<int32_t>(now - LastTime);
  LastTime = now;
  while (time > 0) {
    if (Death <= 0) {
      // Not dying: its own next Process counts all the time since it was last processed.
      LastTime -= static_cast<uint32_t>(time);
      return;
    }
    time -= DeathStepMs;
    DeathTurn();
  }
}

void THM::Report(TEventKind kind, int32_t i, int32_t j, int32_t fromI, int32_t fromJ) const {
  Map->Events.Push(
      {.Kind = kind, .Player = Player, .Unit = Tag - 1, .I = i, .J = j, .FromI = fromI, .FromJ = fromJ});
}

void THM::DeathTurn() {
  Direction = Direction % 8 + 1;
  if (--Death == 0) Dead = 1;
}
