// The hard computer: each decision scores what the unit may do (throw from
// here, walk and throw, hold, pull back, close in) by the damage it deals
// less the damage it risks, the risk coming from a threat map of the tiles
// the enemies could hit in their next turn, by the real flight.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/diag.h"
#include "battle/battle.h"
#include "map/map.h"
#include "units/bullet.h"
#include "units/hm.h"

namespace {

constexpr int32_t BestByGain = 12;      // options scored for their gain
constexpr int32_t Spread = 24;          // options scored as spread over the reach
constexpr int32_t ApproachLimit = 400;  // action points the closing-in costs are searched to
constexpr float CostWeight = 0.02f;     // per action point walked
constexpr float ApproachWeight = 0.1f;  // per action point of the way to the nearest enemy
// A side that only waits in cover never ends a game: from this turn on the
// way to the enemy weighs more every PressureTurns turns.
constexpr int32_t PatientTurns = 12, PressureTurns = 4;
constexpr float BlockPenalty = 3.0f;  // standing in a throw of a unit of its own side
constexpr float FellBonus = 40.0f;    // a throw that fells its victim: one thrower fewer
constexpr float HurtBonus = 10.0f;    // times the share of health the victim has lost
constexpr float DeathRisk = 20.0f;    // standing where the enemies' throws would fell the unit
constexpr float HurtCaution = 2.0f;   // a unit's risk grows by this times its lost share of health

bool Better(const TComputerPlayer::TOption& a, const TComputerPlayer::TOption& b, bool byScore) {
  const float x = byScore ? a.Score : a.Gain, y = byScore ? b.Score : b.Gain;
  if (x != y) return x > y;
  if (a.Cost != b.Cost) return a.Cost < b.Cost;
  return a.Tile < b.Tile;
}

}  // namespace

float TComputerPlayer::ThrowValue(const THM* v) {
  float value = float(BulletDamage);
  if (v->Health <= BulletDamage) value += FellBonus;
  value += HurtBonus * (1.0f - float(v->Health) / float(std::max(v->MaxHealth, 1)));
  return value;
}

void TComputerPlayer::PrepareTurn() {
  SizeHardBuffers();  // again only if the map's size has changed
  preparedTurn_ = Battle->Turns;
  for (int32_t t : exposed_) exposure_[size_t(t)] = -1;
  exposed_.clear();
  threatEnemies_ = 0;
  enemySamples_.clear();
  std::fill(nearest_.begin(), nearest_.end(), NoPath);
  const int32_t throwCost = Battle->Rules.ThrowCost();
  TFieldRule plain, closingIn;
  closingIn.closedDoorsOpen = true;
  for (int32_t s = 0; s < MaxHM; s++)
    if (const THM* u = Map->GetHM(s); u && !IsEnemyUnit(u)) closingIn.enterableTags |= 1u << u->Tag;
  for (int32_t s = 0; s < MaxHM; s++) {
    sampleFrom_[s] = sampleTo_[s] = static_cast<int32_t>(enemySamples_.size());
    const THM* e = Map->GetHM(s);
    if (!e || !IsEnemyUnit(e) || e->Health <= 0 || !Map->Inside(e->PosI, e->PosJ)) continue;
    // Where it may throw from next turn: its tile and tiles spread over what
    // its action points reach, cheapest first, the farthest included.
    const int32_t reach = std::max(e->MaxAP - throwCost, 0);
    const int32_t n = Map->CostField(&enemyField_, e->PosI, e->PosJ, plain, reach);
    const int32_t step = std::max(1, (n + MaxSamples - 1) / MaxSamples);
    for (int32_t k = 0; k < n; k += step) enemySamples_.push_back(enemyField_.Order[size_t(k)]);
    if (n > 1 && (n - 1) % step != 0) enemySamples_.push_back(enemyField_.Order[size_t(n - 1)]);
    sampleTo_[s] = static_cast<int32_t>(enemySamples_.size());
    // What closing in on it costs from any tile (the way ends at the units of this side).
    const int32_t m = Map->CostField(&enemyField_, e->PosI, e->PosJ, closingIn, ApproachLimit);
    for (int32_t k = 0; k < m; k++) {
      const int32_t t = enemyField_.Order[size_t(k)];
      nearest_[size_t(t)] = std::min(nearest_[size_t(t)], enemyField_.Cost[size_t(t)]);
    }
  }
}

int32_t TComputerPlayer::Exposure(THM* hm, int32_t t) {
  if (exposure_[size_t(t)] >= 0) return exposure_[size_t(t)];
  const int32_t sj = Map->SizeJ, ti = t / sj, tj = t % sj;
  int32_t count = 0;
  {
    // The unit stands on t for the flights (and on its own tile no more).
    TMaskLift lift(Map, hm->PosI, hm->PosJ);
    int32_t& cell = Map->HMMask[size_t(t)];
    const int32_t saved = cell;
    if (saved == 0) cell = hm->Tag;
    for (int32_t s = 0; s < MaxHM && cell == hm->Tag; s++) {
      const THM* e = Map->GetHM(s);
      for (int32_t k = sampleFrom_[s]; e && e->Health > 0 && k < sampleTo_[s]; k++) {
        const int32_t r = enemySamples_[size_t(k)];
        if (r != t && TBullet::FirstHit(Map, e, r / sj, r % sj, ti, tj, SliceMs) == hm) {
          count++;
          break;
        }
      }
    }
    cell = saved;
  }
  exposure_[size_t(t)] = static_cast<int8_t>(std::min(count, 127));
  exposed_.push_back(t);
  return count;
}

bool TComputerPlayer::BlocksFriend(const THM* hm, int32_t t) const {
  const float pi = float(t / Map->SizeJ), pj = float(t % Map->SizeJ);
  for (int32_t f = 0; f < MaxHM; f++) {
    const THM* a = Map->GetHM(f);
    if (!a || a == hm || IsEnemyUnit(a) || a->Health <= 0 || Throws[f] >= ThrowsPerUnit) continue;
    for (int32_t s = 0; s < MaxHM; s++) {
      const THM* e = Map->GetHM(s);
      if (!e || !IsEnemyUnit(e) || e->Health <= 0) continue;
      const float di = float(e->PosI - a->PosI), dj = float(e->PosJ - a->PosJ);
      const float len2 = di * di + dj * dj;
      if (len2 <= 0) continue;
      const float u = ((pi - float(a->PosI)) * di + (pj - float(a->PosJ)) * dj) / len2;
      if (u <= 0 || u >= 1) continue;
      const float qi = float(a->PosI) + u * di - pi, qj = float(a->PosJ) + u * dj - pj;
      if (qi * qi + qj * qj < 0.6f) return true;
    }
  }
  return false;
}

void TComputerPlayer::GatherOptions(THM* hm, bool canThrow, int32_t throwCost) {
  options_.clear();
  const int32_t sj = Map->SizeJ;
  const int32_t reached = Search(hm, false, hm->AP);
  const int32_t spreadStep = std::max(1, reached / Spread);
  const float approach =
      ApproachWeight * float(1 + std::max(0, Battle->Turns - PatientTurns) / PressureTurns);
  for (int32_t n = 0; n < reached; n++) {
    TOption o;
    o.Tile = Field.Order[size_t(n)];
    o.Cost = Field.Cost[size_t(o.Tile)];
    o.Spread = n == 0 || n % spreadStep == 0;  // entry 0 is the unit's own tile
    const int32_t near = nearest_[size_t(o.Tile)];
    o.Gain = -CostWeight * float(o.Cost) - approach * float(std::min(near, ApproachLimit));
    if (canThrow && o.Cost + throwCost <= hm->AP) {
      float best = 0;
      for (int32_t s = 0; s < MaxHM; s++) {
        const THM* e = Map->GetHM(s);
        if (!e || !IsEnemyUnit(e) || e->Health <= 0) continue;
        const THM* v = TBullet::FirstHit(Map, hm, o.Tile / sj, o.Tile % sj, e->PosI, e->PosJ, SliceMs);
        if (!v || !IsEnemyUnit(v) || v->Health <= 0 || ThrowValue(v) <= best) continue;
        best = ThrowValue(v);
        o.Throw = true, o.TI = e->PosI, o.TJ = e->PosJ;
      }
      o.Gain += best;
    }
    if (BlocksFriend(hm, o.Tile)) o.Gain -= BlockPenalty;
    options_.push_back(o);
  }
  std::sort(options_.begin(), options_.end(),
            [](const TOption& a, const TOption& b) { return Better(a, b, false); });
  // Only the best by gain and the spread ones are worth the flights of their risk.
  int32_t kept = 0;
  for (size_t k = 0; k < options_.size(); k++)
    if (int32_t(k) < BestByGain || options_[k].Spread) options_[size_t(kept++)] = options_[k];
  options_.resize(size_t(kept));
  const float caution = 1.0f + HurtCaution * (1.0f - float(hm->Health) / float(std::max(hm->MaxHealth, 1)));
  for (TOption& o : options_) {
    const int32_t threats = Exposure(hm, o.Tile);
    o.Risk = caution * float(BulletDamage * threats);
    if (threats > 0 && hm->Health <= BulletDamage * threats) o.Risk += DeathRisk;
  }
  // A unit that throws walks on with what its action points leave: what it
  // risks is the least risk of a scored tile it reaches from there.
  int32_t followed = 0;
  for (TOption& o : options_) {
    if (!o.Throw || o.Risk <= 0 || followed++ == BestByGain) continue;
    const int32_t left = hm->AP - o.Cost - throwCost;
    if (left < StraightStepCost) continue;
    Map->CostField(&enemyField_, o.Tile / sj, o.Tile % sj, TFieldRule{}, left);
    for (const TOption& to : options_)
      if (enemyField_.Cost[size_t(to.Tile)] <= left && to.Risk < o.Risk) o.Risk = to.Risk;
  }
  for (TOption& o : options_) o.Score = o.Gain - o.Risk;
  std::sort(options_.begin(), options_.end(),
            [](const TOption& a, const TOption& b) { return Better(a, b, true); });
}

bool TComputerPlayer::DecideHard(THM* hm, int32_t slot) {
  if (hm->Health <= 0 || Actions[slot] >= MaxActionsPerUnit || !Map->Inside(hm->PosI, hm->PosJ)) return false;
  if (preparedTurn_ != Battle->Turns) PrepareTurn();
  Actions[slot]++;
  // The threat map holds for the turn while the same enemies stand.
  uint32_t standing = 0;
  for (int32_t s = 0; s < MaxHM; s++)
    if (const THM* e = Map->GetHM(s); e && IsEnemyUnit(e) && e->Health > 0) standing |= 1u << s;
  if (standing != threatEnemies_) {
    for (int32_t t : exposed_) exposure_[size_t(t)] = -1;
    exposed_.clear();
    threatEnemies_ = standing;
  }
  const int32_t throwCost = Battle->Rules.ThrowCost();
  const bool canThrow = Throws[slot] < ThrowsPerUnit && hm->AP >= throwCost;
  GatherOptions(hm, canThrow, throwCost);
  LogOptions(hm, 3);
  const int32_t sj = Map->SizeJ, here = hm->PosI * sj + hm->PosJ;
  for (const TOption& o : options_) {
    if (o.Tile != here) {
      // The walk as its orders pay for it, which may differ from the field's cheapest way.
      const int32_t limit = hm->AP - (o.Throw ? throwCost : 0);
      if (WalkCost(hm, o.Tile / sj, o.Tile % sj, limit) < 0) continue;
      return Command(TCommandKind::Walk, hm, o.Tile / sj, o.Tile % sj);
    }
    if (o.Throw) {
      if (!Command(TCommandKind::Throw, hm, o.TI, o.TJ)) return false;
      Throws[slot]++;
      return true;
    }
    // Holding while no tile in reach leads nearer: a closed door may be in the way.
    bool nearer = false;
    for (const TOption& p : options_) nearer |= nearest_[size_t(p.Tile)] < nearest_[size_t(here)];
    const bool fought = Throws[slot] > 0;
    if (!fought && !nearer && nearest_[size_t(here)] < NoPath && !Exposure(hm, here)) return CloseIn(hm);
    return false;
  }
  return false;
}

void TComputerPlayer::LogOptions(const THM* hm, int32_t count) const {
  if (!LogDecisions) return;
  char line[512];
  int32_t len = std::snprintf(line, sizeof line, "%s decides for unit %d:", Name, hm->Tag - 1);
  const int32_t sj = Map->SizeJ, here = hm->PosI * sj + hm->PosJ;
  for (int32_t k = 0; k < count && size_t(k) < options_.size() && len < int32_t(sizeof line); k++) {
    const TOption& o = options_[size_t(k)];
    char what[96];
    if (o.Tile == here)
      std::snprintf(what, sizeof what, o.Throw ? "throw at (%d, %d)" : "hold", o.TI, o.TJ);
    else if (o.Throw)
      std::snprintf(what, sizeof what, "walk to (%d, %d), throw at (%d, %d)", o.Tile / sj, o.Tile % sj, o.TI,
                    o.TJ);
    else
      std::snprintf(what, sizeof what, "walk to (%d, %d)", o.Tile / sj, o.Tile % sj);
    len += std::snprintf(line + len, sizeof line - size_t(len), " %d. %s %.2f (gain %.2f, risk %.2f)%s",
                         k + 1, what, double(o.Score), double(o.Gain), double(o.Risk),
                         size_t(k + 1) < options_.size() && k + 1 < count ? ";" : ".");
  }
  if (len < int32_t(sizeof line) - 1) line[len] = '\n', line[len + 1] = '\0';
  PrintMsg(line);
}
