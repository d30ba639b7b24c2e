// The computer opponent: per-turn planning of its units over the real
// orders, movement rules and flight of the game.
#include <algorithm>
#include <cstdio>

#include "base/diag.h"
#include "battle/battle.h"
#include "map/map.h"
#include "units/bullet.h"
#include "units/hm.h"

namespace {

constexpr int32_t Unlimited = NoPath - 1;

}  // namespace

TComputerPlayer::TComputerPlayer(TMap* map, const char* name, TStrength strength, uint32_t seed)
    : strength_(strength), seed_(seed) {
  Map = map;
  Name = name ? name : "";
  if (!Map) return;
  Field.Size(static_cast<size_t>(Map->SizeI) * static_cast<size_t>(Map->SizeJ));
  SizeHardBuffers();
}

void TComputerPlayer::SetStrength(TStrength s, uint32_t seed) {
  strength_ = s, seed_ = seed;
  SizeHardBuffers();
}

void TComputerPlayer::SizeHardBuffers() {
  const size_t tiles = Map ? static_cast<size_t>(Map->SizeI) * static_cast<size_t>(Map->SizeJ) : 0;
  if (strength_ != TStrength::Hard || nearest_.size() == tiles) return;
  // Everything a hard decision works in, made once so that a turn allocates nothing.
  enemyField_.Size(tiles);
  nearest_.assign(tiles, NoPath);
  exposure_.assign(tiles, -1);
  exposed_.reserve(tiles);
  options_.reserve(
      std::min(tiles, size_t(4096)));  // a reach of 32 action points covers at most 33 x 33 tiles
  enemySamples_.reserve(size_t(MaxHM) * (MaxSamples + 2));
}

// ---- Turn -------------------------------------------------------------------

void TComputerPlayer::NewTurn() {
  Slices = 0;
  PlanDone = false;
  preparedTurn_ = -1;  // the enemies have moved since
  std::fill(std::begin(Throws), std::end(Throws), 0);
  std::fill(std::begin(Actions), std::end(Actions), 0);
  std::fill(std::begin(Done), std::end(Done), false);
  if (!Map) return;
  for (int k = 0; k < InArmy && k < MaxArmy; k++)
    if (THM* hm = Army[k] != -1 ? Map->GetHM(Army[k]) : nullptr) hm->NewTurn();
}

TComputerPlayer::TTurnState TComputerPlayer::GetTurnState() const {
  TTurnState s;
  s.Slices = Slices;
  s.PlanDone = PlanDone;
  std::copy(std::begin(Throws), std::end(Throws), s.Throws);
  std::copy(std::begin(Actions), std::end(Actions), s.Actions);
  std::copy(std::begin(Done), std::end(Done), s.Done);
  return s;
}

void TComputerPlayer::SetTurnState(const TTurnState& s) {
  Slices = s.Slices;
  PlanDone = s.PlanDone;
  std::copy(std::begin(s.Throws), std::end(s.Throws), Throws);
  std::copy(std::begin(s.Actions), std::end(s.Actions), Actions);
  std::copy(std::begin(s.Done), std::end(s.Done), Done);
}

bool TComputerPlayer::TurnFinished() {
  if (Slices >= MaxSlices) return true;
  return PlanDone && Settled();
}

void TComputerPlayer::Process(int time) {
  // After a win the battle goes on calling the player on turn every frame.
  if (Slices < MaxSlices) Slices++;
  if (Settled()) Plan();
  ProcessArmy(time);
  ProcessOthers(time);
  ProcessBullets(time);
  RemoveDeadUnits();
  DropLostUnits();
  RemoveSpentBullets();
}

bool TComputerPlayer::Settled() const {
  if (!Map) return true;
  if (Map->Bullets > 0) return false;
  for (int s = 0; s < MaxHM; s++) {
    const THM* hm = Map->GetHM(s);
    if (!hm) continue;
    // An enemy without health starts dying in this slice: the map changes until it is gone.
    if (IsEnemyUnit(hm) ? (hm->Health <= 0 || hm->Death > 0 || hm->IsDead()) : !hm->IsIdle()) return false;
  }
  return true;
}

void TComputerPlayer::Plan() {
  if (!Map) {
    PlanDone = true;
    return;
  }
  for (int k = 0; k < InArmy && k < MaxArmy; k++) {
    const int32_t slot = Army[k];
    THM* hm = slot >= 0 && slot < MaxHM ? Map->GetHM(slot) : nullptr;
    if (!hm || Done[slot]) continue;
    if (Decide(hm, slot)) return;
    Done[slot] = true;
  }
  PlanDone = true;
}

// ---- Decisions ----------------------------------------------------------------

bool TComputerPlayer::Decide(THM* hm, int32_t slot) {
  if (strength_ == TStrength::Hard) return DecideHard(hm, slot);
  // A unit without health is as good as dead; one that has thrown all its
  // fireballs has nothing left to walk for.
  if (hm->Health <= 0 || Actions[slot] >= MaxActionsPerUnit || Throws[slot] >= ThrowsPerUnit) return false;
  if (!Map->Inside(hm->PosI, hm->PosJ)) return false;
  Actions[slot]++;
  if (strength_ == TStrength::Easy) return DecideEasy(hm, slot);
  if (ThrowFromHere(hm, slot)) return LogRule(hm, "1, a throw from where it stands"), true;
  if (WalkToFiringTile(hm)) return LogRule(hm, "2, a walk to a tile to throw from"), true;
  if (CloseIn(hm)) return LogRule(hm, "3, closing in"), true;
  return false;
}

void TComputerPlayer::LogRule(const THM* hm, const char* rule) const {
  if (!LogDecisions) return;
  char line[160];
  std::snprintf(line, sizeof line, "%s decides for unit %d: rule %s.\n", Name, hm->Tag - 1, rule);
  PrintMsg(line);
}

// ---- Easy -------------------------------------------------------------------------

int32_t TComputerPlayer::Chance(int32_t slot, int32_t salt) const {
  // A mix of the seed and where the game stands (splitmix64's finaliser):
  // no state, so a saved game goes on with the same choices.
  uint64_t x = uint64_t(seed_) * 0x9E3779B97F4A7C15ull;
  x ^= uint64_t(uint32_t(Battle ? Battle->Turns : 0)) << 32 | uint32_t(slot) << 16 | uint32_t(salt & 0xffff);
  x += uint64_t(uint32_t(slot < MaxHM && slot >= 0 ? Actions[slot] : 0)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  x ^= x >> 31;
  return static_cast<int32_t>(x % 100);
}

bool TComputerPlayer::DecideEasy(THM* hm, int32_t slot) {
  // Some of its turns a unit waits from the start.
  if (Actions[slot] == 1 && Chance(slot, 1) < EasyWaitPercent) {
    LogEasy(hm, slot, "waits");
    return false;
  }
  // Any enemy a throw from here would hit, the seed choosing among them
  // (it may hit another on the way).
  int32_t ti[MaxHM], tj[MaxHM], n = 0;
  for (int32_t s = 0; s < MaxHM; s++) {
    const THM* e = Map->GetHM(s);
    if (!e || !IsEnemyUnit(e) || e->Health <= 0) continue;
    const THM* v = TBullet::FirstHit(Map, hm, hm->PosI, hm->PosJ, e->PosI, e->PosJ, SliceMs);
    if (v && IsEnemyUnit(v) && v->Health > 0) ti[n] = e->PosI, tj[n++] = e->PosJ;
  }
  if (n > 0) {
    const int32_t k = Chance(slot, 2) % n;
    if (!Command(TCommandKind::Throw, hm, ti[k], tj[k])) return false;
    Throws[slot]++;
    LogEasy(hm, slot, "throws from where it stands");
    return true;
  }
  if (Chance(slot, 3) < EasyCloseInPercent && CloseIn(hm)) return LogEasy(hm, slot, "closes in"), true;
  LogEasy(hm, slot, "waits");
  return false;
}

void TComputerPlayer::LogEasy(const THM* hm, int32_t slot, const char* what) const {
  if (!LogDecisions) return;
  char line[160];
  std::snprintf(line, sizeof line, "%s decides for unit %d: it %s (chances %d, %d, %d).\n", Name, hm->Tag - 1,
                what, Chance(slot, 1), Chance(slot, 2), Chance(slot, 3));
  PrintMsg(line);
}

bool TComputerPlayer::ThrowFromHere(THM* hm, int32_t slot) {
  int32_t ti = -1, tj = -1;
  if (Battle && Battle->PointsForThrow(*hm) < Battle->Rules.ThrowCost()) return false;
  if (!VictimFrom(hm, hm->PosI, hm->PosJ, &ti, &tj)) return false;
  if (!Command(TCommandKind::Throw, hm, ti, tj)) return false;
  Throws[slot]++;
  return true;
}

// The cheapest tile within the unit's action points from which a throw hits,
// with the points for the throw left over.
bool TComputerPlayer::WalkToFiringTile(THM* hm) {
  const int32_t budget = hm->AP - (Battle ? Battle->Rules.ThrowCost() : 0);
  if (budget <= 0) return false;
  const int32_t reached = Search(hm, false, budget);
  const int32_t start = hm->PosI * Map->SizeJ + hm->PosJ;
  for (int32_t n = 0; n < reached; n++) {
    const int32_t t = Field.Order[n];
    if (t == start) continue;
    const int32_t i = t / Map->SizeJ, j = t % Map->SizeJ;
    int32_t ti = -1, tj = -1;
    if (!VictimFrom(hm, i, j, &ti, &tj) || WalkCost(hm, i, j, budget) < 0) continue;
    return Command(TCommandKind::Walk, hm, i, j);
  }
  return false;
}

// Toward the nearest enemy, as far as the action points go, up to the first
// closed door on the way, which is then opened.
bool TComputerPlayer::CloseIn(THM* hm) {
  const int32_t reached = Search(hm, true, Unlimited);
  int32_t goal = -1;
  for (int32_t n = 0; n < reached && goal < 0; n++) {
    const int32_t m = Map->HMMask[Field.Order[n]];
    const THM* u = m > 0 ? Map->GetHM(m - 1) : nullptr;
    if (u && IsEnemyUnit(u) && u->Health > 0) goal = Field.Order[n];
  }
  if (goal < 0) return false;
  int32_t way[MaxPathLen + 1];  // the tiles from the unit to the enemy, both excluded
  const int32_t len = Map->WayTo(Field, goal, way, MaxPathLen + 1);
  const int32_t sj = Map->SizeJ;
  // The first closed door on the way: the unit walks up to it, then opens it.
  int32_t walkable = len, from = hm->PosI * sj + hm->PosJ;
  for (int32_t k = 0; k <= len; k++) {
    const int32_t to = k < len ? way[k] : goal;
    if (Map->ClosedDoorBetween(from / sj, from % sj, to / sj, to % sj)) {
      if (k == 0) return OpenDoorAhead(hm, to / sj, to % sj);
      walkable = k;
      break;
    }
    from = to;
  }
  for (int32_t k = walkable - 1; k >= 0; k--) {
    const int32_t i = way[k] / sj, j = way[k] % sj;
    if (WalkCost(hm, i, j, hm->AP) < 0) continue;
    return Command(TCommandKind::Walk, hm, i, j);
  }
  return false;
}

// As the right button does: turn toward the door first, open it once facing it.
bool TComputerPlayer::OpenDoorAhead(THM* hm, int32_t ti, int32_t tj) {
  const int32_t d = Delta2Direction(ti - hm->PosI, tj - hm->PosJ);
  return Command(hm->GetDir() != d ? TCommandKind::Turn : TCommandKind::OpenDoor, hm, ti, tj);
}

bool TComputerPlayer::Command(TCommandKind kind, const THM* hm, int32_t i, int32_t j) {
  return Battle && Battle->Issue({kind, hm->Player, hm->Tag - 1, i, j}) == TRefusal::None;
}

// ---- Rules ----------------------------------------------------------------------

bool TComputerPlayer::IsEnemyUnit(const THM* hm) const {
  const int32_t me = Battle ? Battle->ActivePlayer : -1;
  return hm && me >= 0 && TBattle::IsEnemys(me, hm->Player);
}

THM* TComputerPlayer::VictimFrom(const THM* hm, int32_t i, int32_t j, int32_t* ti, int32_t* tj) {
  THM* best = nullptr;
  for (int32_t s = 0; s < MaxHM; s++) {
    const THM* e = Map->GetHM(s);
    if (!e || !IsEnemyUnit(e) || e->Health <= 0 || (e->PosI == i && e->PosJ == j)) continue;
    THM* v = TBullet::FirstHit(Map, hm, i, j, e->PosI, e->PosJ, SliceMs);
    // The weakest enemy first: it is the nearest to falling.
    if (!v || !IsEnemyUnit(v) || v->Health <= 0 || (best && best->Health <= v->Health)) continue;
    best = v;
    *ti = e->PosI, *tj = e->PosJ;
  }
  return best;
}

int32_t TComputerPlayer::WalkCost(THM* hm, int32_t ti, int32_t tj, int32_t limit) {
  // While walking, the tile left behind is free and the tile the unit
  // stands on is the start of every search: lifting its mark once is the same.
  TMaskLift lift(Map, hm->PosI, hm->PosJ);
  int32_t i = hm->PosI, j = hm->PosJ, cost = 0;
  for (int32_t steps = 0; !(i == ti && j == tj); steps++) {
    TPath path;
    if (steps > MaxPathLen || !Map->GeneratePath(&path, i, j, ti, tj) || path.len <= 0) return -1;
    const int32_t d = path.dirs[path.len - 1];
    cost += DirStepCost(d);
    if (cost > limit) return -1;
    i += DirDI[d], j += DirDJ[d];
  }
  return cost;
}

// With doors, closed doors count as open and the enemies' tiles may be
// entered (each one ends the way: it is a goal).
int32_t TComputerPlayer::Search(const THM* hm, bool doors, int32_t limit) {
  TFieldRule rule;
  if (doors) {
    rule.closedDoorsOpen = true;
    for (int32_t s = 0; s < MaxHM; s++)
      if (IsEnemyUnit(Map->GetHM(s))) rule.enterableTags |= 1u << (s + 1);  // the mask holds slot + 1
  }
  return Map->CostField(&Field, hm->PosI, hm->PosJ, rule, limit);
}
