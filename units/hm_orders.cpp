// Unit orders and their processing over time: turning, walking step by step
// along a path planned anew before every step, throwing, dying.
#include <algorithm>
#include <cstdint>

#include "platform/platform.h"
#include "units/bullet.h"
#include "units/hm.h"

namespace {
constexpr int StraightCost = 2;
constexpr int DiagonalCost = 3;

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
  const int cost = (dx == 0 || dy == 0) ? StraightCost : DiagonalCost;
  if (AP >= cost) {
    SmallStep = 0;
    AP -= cost;
  } else {
    ToI = ToJ = -1;
  }
}

int THM::ProcessStep(int time) {
  const int old = SmallStep;
  const bool diagonal = Direction % 2 == 0;
  const int64_t t = time;
  const int64_t grow = diagonal ? (240 * t / 500) / 3 : 120 * t / 500;
  if (grow == 0) return 0;  // too short for progress: the slice is dropped
  SmallStep = static_cast<int>(std::min<int64_t>(old + grow, StepUnits));
  const int delta = SmallStep - old;
  // Diagonal time is half of a whole number of 1/1500 steps; the left-over is truncated.
  const int left = diagonal ? static_cast<int>(time - (delta * 1500 / 120) / 2.0) : time - delta * 500 / 120;

  switch (Direction) {
    case 1:
      ShftI = 0;
      ShftJ += delta;
      break;
    case 2:
      ShftI -= delta;
      ShftJ += delta;
      break;
    case 3:
      ShftI -= delta;
      ShftJ = 0;
      break;
    case 4:
      ShftI -= delta;
      ShftJ -= delta;
      break;
    case 5:
      ShftI = 0;
      ShftJ -= delta;
      break;
    case 6:
      ShftI += delta;
      ShftJ -= delta;
      break;
    case 7:
      ShftI += delta;
      ShftJ = 0;
      break;
    case 8:
      ShftI += delta;
      ShftJ += delta;
      break;
    default:
      break;
  }
  // Past the middle of the step the unit is registered on the tile it enters.
  int di = 0, dj = 0;
  if (ShftI < -60) {
    ShftI += 120;
    di = 1;
  }
  if (ShftI > 60) {
    ShftI -= 120;
    di = -1;
  }
  if (ShftJ < -60) {
    ShftJ += 120;
    dj = 1;
  }
  if (ShftJ > 60) {
    ShftJ -= 120;
    dj = -1;
  }
  if (di != 0 || dj != 0) SetPos(PosI + di, PosJ + dj);
  if (SmallStep == StepUnits) SmallStep = -1;
  return left;
}

void THM::Throw() {
  TBullet* b = Map->AddBullet(this, FireballName, PosI, PosJ);
  if (!b) return;  // all projectile slots in use: the throw is dropped
  b->LoadSkin(Map->RM, FireballSkin);
  b->FlyTo(FireI, FireJ);
  b->Process(TBullet::HeadStartMs);
}

void THM::Process(int time) {
  const uint32_t now = platform::GetTickCount();
  if (time == -1) time = static_cast<int32_t>(now - LastTime);
  LastTime = now;
  while (time > 0) {
    if (SmallStep != -1) {
      time = ProcessStep(time);
      // A completed step goes on to the other orders in this same pass, even with no time left.
      if (SmallStep != -1) continue;
    }
    if (AttackDir != -1) {
      if (Direction == AttackDir) {
        AttackDir = -1;
        Attack = 0;
      } else if (!ValidDir(AttackDir)) {
        AttackDir = -1;
      } else {
        Turn(AttackDir, &time);
      }
      continue;
    }
    if (ToDir != -1) {
      if (Direction == ToDir || !ValidDir(ToDir)) {
        ToDir = -1;
      } else {
        Turn(ToDir, &time);
      }
      continue;
    }
    if (ToI != -1 && ToJ != -1) {
      if (PosI == ToI && PosJ == ToJ) {
        ToI = ToJ = -1;
        continue;
      }
      TPath path;
      int found;
      if (Attack && Map->Inside(ToI, ToJ)) {
        // The enemy's own tile must not block the path to it.
        int32_t& mask = Map->HMMask[ToI * Map->SizeJ + ToJ];
        const int32_t saved = mask;
        mask = 0;
        found = GetPath(&path, ToI, ToJ);
        mask = saved;
      } else {
        found = GetPath(&path, ToI, ToJ);
      }
      if (!found || path.len <= 0) {
        ToI = ToJ = -1;
        Attack = 0;
        return;
      }
      const int d = path.dirs[path.len - 1];
      if (Attack && path.len == 1) {
        ToI = ToJ = -1;
        AttackDir = d;
        continue;
      }
      if (Direction == d)
        StepTo(DirDI[d], DirDJ[d]);
      else
        ToDir = d;
    }
    if (FireI != -1 && FireJ != -1) {
      Throw();
      FireI = FireJ = -1;
      continue;
    }
    return;
  }
}

void THM::ProcessEnemy(int time) {
  const uint32_t now = platform::GetTickCount();
  if (Health <= 0 && Death == 0 && !Dead) {
    Death = DeathSteps;
    LastTime = now;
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
    Direction = Direction % 8 + 1;
    if (--Death == 0) Dead = 1;
  }
}
