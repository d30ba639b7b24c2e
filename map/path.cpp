// Movement rules and the wave search, to one target tile (IsPath,
// GeneratePath) or over the whole map (CostField). The search works in the
// map's work buffers and step cache, sized once at load: no allocation per
// search (a cost field keeps its own buffers, sized once for the map).
#include <algorithm>
#include <cstdlib>

#include "map/map.h"

int Delta2Direction(int di, int dj) {
  const int64_t a = std::abs(static_cast<int64_t>(di));
  const int64_t b = std::abs(static_cast<int64_t>(dj));
  // 0.382 puts the straight/diagonal border about 20.9 degrees off the axis.
  if (a * 382 > b * 1000) return di > 0 ? 3 : 7;
  if (b * 382 > a * 1000) return dj > 0 ? 5 : 1;
  if (di > 0 && dj > 0) return 4;
  if (di > 0 && dj < 0) return 2;
  if (di < 0 && dj < 0) return 8;
  if (di < 0 && dj > 0) return 6;
  return 5;
}

int TMap::CanMoveStrite(int i, int j, int di, int dj, const TMapEntry* MEf, const TMapEntry* MEt) const {
  if (!MEt->Visible) return 0;
  if (MEt->Object != 0 && BlockingObject(*MEt)) return 0;
  if (di == -1 && WallStopsUnit(MEf->LWall, MEf->LWObj)) return 0;
  if (di == 1 && WallStopsUnit(MEt->LWall, MEt->LWObj)) return 0;
  if (dj == -1 && WallStopsUnit(MEf->RWall, MEf->RWObj)) return 0;
  if (dj == 1 && WallStopsUnit(MEt->RWall, MEt->RWObj)) return 0;
  const int ti = i + di, tj = j + dj;
  if (Inside(ti, tj) && HMMask[static_cast<size_t>(ti) * SizeJ + tj] > 0) return 0;
  return 1;
}

// The straight step from tile index f = (i, j) by (di, dj), both tiles inside the map.
inline bool TMap::StraightStep(int32_t f, int i, int j, int di, int dj) const {
  return CanMoveStrite(i, j, di, dj, &Map[f], &Map[f + di * SizeJ + dj]) != 0;
}

int TMap::CanMove(int i, int j, int di, int dj, int res) const {
  const int fail = res ? NoPath : 0;
  if (!Inside(i, j) || !Inside(i + di, j + dj)) return fail;
  const int32_t f = i * SizeJ + j;
  if (di == 0 || dj == 0) return StraightStep(f, i, j, di, dj) ? StraightStepCost : fail;
  // Diagonal: both L-shaped detours around the corner must be open.
  const int32_t a = f + di * SizeJ;  // (i + di, j)
  const int32_t b = f + dj;          // (i, j + dj)
  if (StraightStep(f, i, j, di, 0) && StraightStep(f, i, j, 0, dj) && StraightStep(b, i, j + dj, di, 0) &&
      StraightStep(a, i + di, j, 0, dj))
    return DiagonalStepCost;
  return fail;
}

// Bits of the step cache, in wave order W, E, N, S, NW, NE, SW, SE.
namespace {
constexpr uint8_t BitW = 1, BitE = 2, BitN = 4, BitS = 8;
}  // namespace

// The permitted straight steps from tile p (bits W, E, N, S), computed once per search.
uint8_t TMap::StraightSteps(int32_t p, int32_t i, int32_t j) {
  if (stepStamp4_[p] == searchStamp_) return steps4_[p];
  uint8_t bits = 0;
  if (i > 0 && StraightStep(p, i, j, -1, 0)) bits |= BitW;
  if (i + 1 < SizeI && StraightStep(p, i, j, 1, 0)) bits |= BitE;
  if (j > 0 && StraightStep(p, i, j, 0, -1)) bits |= BitN;
  if (j + 1 < SizeJ && StraightStep(p, i, j, 0, 1)) bits |= BitS;
  stepStamp4_[p] = searchStamp_;
  return steps4_[p] = bits;
}

// All eight permitted steps from tile p, as CanMove decides them, computed once per search.
uint8_t TMap::AllSteps(int32_t p) {
  if (stepStamp8_[p] == searchStamp_) return steps8_[p];
  const int32_t i = p / SizeJ, j = p % SizeJ;
  const uint8_t s = StraightSteps(p, i, j);
  uint8_t bits = s;
  // A diagonal needs F -> A, F -> B, B -> T and A -> T, with A the tile along i and B along j.
  auto diag = [&](uint8_t bitI, uint8_t bitJ, int di, int dj) {
    if (!(s & bitI) || !(s & bitJ)) return false;
    const int32_t a = p + di * SizeJ, b = p + dj;
    return (StraightSteps(b, i, j + dj) & bitI) && (StraightSteps(a, i + di, j) & bitJ);
  };
  if (diag(BitW, BitN, -1, -1)) bits |= 16;  // NW
  if (diag(BitE, BitN, 1, -1)) bits |= 32;   // NE
  if (diag(BitW, BitS, -1, 1)) bits |= 64;   // SW
  if (diag(BitE, BitS, 1, 1)) bits |= 128;   // SE
  stepStamp8_[p] = searchStamp_;
  return steps8_[p] = bits;
}

// A cost field keeps one cost buffer (b1 == b2), so a cost that drops is seen
// at once, bounds its costs by the limit and lists a tile once per pass.
template <bool Field>
[[gnu::always_inline]] inline void TMap::WavePass(int32_t* b1, int32_t* b2, const int32_t* cs1,
                                                  int32_t* cs2) {
  const int32_t room = SizeI * SizeJ;
  const int32_t count = ToCheck;
  const int32_t offset[8] = {-SizeJ, SizeJ, -1, 1, -SizeJ - 1, SizeJ - 1, -SizeJ + 1, SizeJ + 1};
  if constexpr (Field) {
    if (++passStamp_ == 0) {
      std::fill(listStamp_.begin(), listStamp_.end(), 0);
      passStamp_ = 1;
    }
  }
  int32_t n = 0;
  for (int32_t e = 0; e < count; e++) {
    const int32_t p = cs1[e];
    const int32_t cost = b1[p];
    if (cost >= NoPath) continue;
    b2[p] = cost;
    const uint8_t steps = Field ? FieldSteps(p) : AllSteps(p);
    for (int k = 0; k < 8; k++) {
      if (!(steps & (1u << k))) continue;
      const int32_t q = p + offset[k];
      const int32_t c = cost + (k < 4 ? StraightStepCost : DiagonalStepCost);
      if (b2[q] > c && (!Field || c <= field_.limit)) {
        b2[q] = c;
        if (Field && listStamp_[q] == passStamp_) continue;
        if (Field) listStamp_[q] = passStamp_;
        if (n < room) cs2[n++] = q;  // a list never holds more entries than tiles
      }
    }
  }
  ToCheck = n;
}

void TMap::makeonestep(int32_t* b1, int32_t* b2, const int32_t* cs1, int32_t* cs2) {
  WavePass<false>(b1, b2, cs1, cs2);
}

void TMap::SizeSearchCache() {
  const size_t S = static_cast<size_t>(SizeI) * SizeJ;
  if (steps4_.size() == S) return;
  steps4_.assign(S, 0);
  steps8_.assign(S, 0);
  stepStamp4_.assign(S, 0);
  stepStamp8_.assign(S, 0);
  searchStamp_ = 0;
  listStamp_.assign(S, 0);
  passStamp_ = 0;
}

// Sizes the step cache to the map (the loader already has) and starts a new search generation.
void TMap::NewSearch() {
  SizeSearchCache();
  if (++searchStamp_ == 0) {
    std::fill(stepStamp4_.begin(), stepStamp4_.end(), 0);
    std::fill(stepStamp8_.begin(), stepStamp8_.end(), 0);
    searchStamp_ = 1;
  }
}

int TMap::IsPath(int fromi, int fromj, int toi, int toj) {
  if (!Inside(fromi, fromj) || !Inside(toi, toj)) return 0;
  const size_t S = static_cast<size_t>(SizeI) * SizeJ;
  if (buf1.size() < S || buf2.size() < S || buf3.size() < S || buf4.size() < S) return 0;
  NewSearch();
  std::fill(buf1.begin(), buf1.end(), NoPath);
  std::fill(buf2.begin(), buf2.end(), NoPath);
  const int32_t start = fromi * SizeJ + fromj;
  const int32_t target = toi * SizeJ + toj;
  buf1[start] = 0;
  buf3[0] = start;
  ToCheck = 1;
  for (int pass = 0; pass < 80; pass++) {
    makeonestep(buf1.data(), buf2.data(), buf3.data(), buf4.data());
    makeonestep(buf2.data(), buf1.data(), buf4.data(), buf3.data());
    if (buf1[target] < NoPath || ToCheck == 0) break;
  }
  return buf1[target] >= NoPath ? 0 : buf1[target];
}

namespace {
// Backward walk: neighbour P of K in table order, and the direction of the step P -> K.
constexpr int BackDI[8] = {-1, 1, 0, 0, -1, 1, -1, 1};
constexpr int BackDJ[8] = {0, 0, -1, 1, -1, -1, 1, 1};
constexpr int BackDir[8] = {3, 7, 5, 1, 4, 6, 2, 8};
}  // namespace

int TMap::GeneratePath(TPath* path, int fromi, int fromj, int toi, int toj) {
  path->exist = 0;
  path->len = 0;
  if (IsPath(fromi, fromj, toi, toj) == 0) return 0;
  int n = 0;
  int ki = toi, kj = toj;
  while (!(ki == fromi && kj == fromj) && n < MaxPathLen) {
    const int32_t costK = buf1[ki * SizeJ + kj];
    bool found = false;
    for (int k = 0; k < 8; k++) {
      const int pi = ki + BackDI[k], pj = kj + BackDJ[k];
      if (!Inside(pi, pj)) continue;
      if (CanMove(pi, pj, ki - pi, kj - pj, 1) + buf1[pi * SizeJ + pj] != costK) continue;
      path->dirs[n++] = BackDir[k];
      ki = pi;
      kj = pj;
      found = true;
      break;
    }
    if (!found) return 0;
  }
  if (!(ki == fromi && kj == fromj)) return 0;
  path->len = n;
  path->exist = 1;
  return 1;
}

int32_t PathCost(const TPath& path) {
  int32_t cost = 0;
  for (int32_t k = 0; k < path.len; ++k) cost += DirStepCost(path.dirs[k]);
  return cost;
}

// ---- Cost field -------------------------------------------------------------

namespace {
// The steps of the wave order W, E, N, S, NW, NE, SW, SE.
constexpr int WaveDI[8] = {-1, 1, 0, 0, -1, 1, -1, 1};
constexpr int WaveDJ[8] = {0, 0, -1, 1, -1, -1, 1, 1};

bool Enterable(const TFieldRule& rule, int32_t tag) {
  return tag < 32 && ((rule.enterableTags >> tag) & 1u) != 0;
}
}  // namespace

// CanMove's step with the rule's exceptions; 0 when forbidden.
int32_t TMap::FieldStep(int i, int j, int di, int dj, const TFieldRule& rule) {
  const int ni = i + di, nj = j + dj;
  const int32_t m = GetHMMask(ni, nj);
  if (m > 0 && !Enterable(rule, m)) return 0;
  const TMaskLift lift(this, ni, nj);  // an enterable unit's tile is entered as if it were free
  const int32_t c = CanMove(i, j, di, dj, 0);
  if (c != 0 || !rule.closedDoorsOpen || (di != 0 && dj != 0) || !ClosedDoorBetween(i, j, ni, nj)) return c;
  TMapEntry F{}, T{};
  GetMapEntry(&F, i, j);
  GetMapEntry(&T, ni, nj);
  TMapEntry& holder = (di > 0 || dj > 0) ? T : F;  // the record that holds the wall
  if (dj == 0)
    holder.LWObj = WallDoorOpen;
  else
    holder.RWObj = WallDoorOpen;
  return CanMoveStrite(i, j, di, dj, &F, &T) ? StraightStepCost : 0;
}

// The steps a cost field's way takes from tile p (bits in wave order). The
// rule only adds steps to the walking rules': into an enterable unit's tile,
// and straight through a closed door. Those are asked of FieldStep; the rest
// come from the step cache.
uint8_t TMap::FieldSteps(int32_t p) {
  if (p != field_.start && HMMask[p] > 0) return 0;  // a unit's tile ends the way
  const uint8_t plain = AllSteps(p);
  if (PlainRule()) return plain;
  const TFieldRule& rule = *field_.rule;
  const int32_t i = p / SizeJ, j = p % SizeJ;
  uint8_t bits = plain;
  for (int k = 0; k < 8; k++) {
    if (plain & (1u << k)) continue;
    const int di = WaveDI[k], dj = WaveDJ[k];
    if (!Inside(i + di, j + dj)) continue;
    const int32_t m = HMMask[p + di * SizeJ + dj];
    const bool enter = m > 0 && Enterable(rule, m);
    const bool door = k < 4 && rule.closedDoorsOpen && ClosedDoorBetween(i, j, i + di, j + dj);
    if ((enter || (door && m == 0)) && FieldStep(i, j, di, dj, rule) != 0)
      bits |= static_cast<uint8_t>(1u << k);
  }
  return bits;
}

namespace {
// Order = the reached tiles by cost, equal costs by tile index: the tiles in
// index order, then a stable counting sort by cost, 8 bits of it a pass.
void OrderByCost(TCostField* f) {
  const int32_t S = static_cast<int32_t>(f->Cost.size());
  const int32_t* cost = f->Cost.data();
  int32_t n = 0, maxCost = 0;
  for (int32_t t = 0; t < S; t++) {
    if (cost[t] >= NoPath) continue;
    f->Work[n++] = t;
    maxCost = std::max(maxCost, cost[t]);
  }
  f->Reached = n;
  constexpr int Bits = 8, Digits = 1 << Bits;
  for (int shift = 0;; shift += Bits) {
    int32_t at[Digits + 1] = {};
    for (int32_t e = 0; e < n; e++) at[((cost[f->Work[e]] >> shift) & (Digits - 1)) + 1]++;
    for (int d = 0; d < Digits; d++) at[d + 1] += at[d];
    for (int32_t e = 0; e < n; e++) {
      const int32_t t = f->Work[e];
      f->Order[at[(cost[t] >> shift) & (Digits - 1)]++] = t;
    }
    if ((maxCost >> shift) < Digits) break;
    f->Order.swap(f->Work);
  }
}
}  // namespace

int32_t TMap::CostField(TCostField* field, int fromi, int fromj, const TFieldRule& rule, int32_t limit) {
  const size_t S = static_cast<size_t>(SizeI) * SizeJ;
  if (field->Cost.size() != S || field->Order.size() != S || field->Work.size() != S) field->Size(S);
  std::fill(field->Cost.begin(), field->Cost.end(), NoPath);
  field->Reached = 0;
  field->Start = -1;
  field->Rule = rule;
  if (!Inside(fromi, fromj) || buf3.size() < S || buf4.size() < S) return 0;
  NewSearch();
  const int32_t start = fromi * SizeJ + fromj;
  field_ = {&field->Rule, start, limit};
  field->Start = start;
  field->Cost[start] = 0;
  buf3[0] = start;
  ToCheck = 1;
  int32_t* cost = field->Cost.data();
  // A tile is listed only when its cost drops, and costs are whole numbers of at least 0: the wave dies out.
  int32_t* list[2] = {buf3.data(), buf4.data()};
  for (int from = 0; ToCheck > 0; from ^= 1) WavePass<true>(cost, cost, list[from], list[from ^ 1]);
  field_ = {};
  OrderByCost(field);
  return field->Reached;
}

int32_t TMap::WayTo(const TCostField& field, int32_t goal, int32_t* way, int32_t room) {
  const int32_t S = SizeI * SizeJ;
  if (goal < 0 || goal >= S || field.Start < 0 || static_cast<int32_t>(field.Cost.size()) != S) return 0;
  const int32_t* cost = field.Cost.data();
  // The neighbour tile q is entered from on its cheapest way; -1 for none.
  auto from = [&](int32_t q) {
    const int32_t qi = q / SizeJ, qj = q % SizeJ;
    int32_t best = -1;
    for (int k = 0; k < 8; k++) {
      const int32_t pi = qi - WaveDI[k], pj = qj - WaveDJ[k];
      if (!Inside(pi, pj)) continue;
      const int32_t p = pi * SizeJ + pj;
      if (cost[p] + StepCost(WaveDI[k], WaveDJ[k]) != cost[q]) continue;
      if (best >= 0 && (cost[best] < cost[p] || (cost[best] == cost[p] && best < p))) continue;
      if (p != field.Start && HMMask[p] > 0) continue;
      if (FieldStep(pi, pj, WaveDI[k], WaveDJ[k], field.Rule) == 0) continue;
      best = p;
    }
    return best;
  };
  if (cost[goal] >= NoPath || goal == field.Start) return 0;
  int32_t len = 0;
  for (int32_t t = from(goal); t >= 0 && t != field.Start; t = from(t)) len++;
  const int32_t n = std::min(len, room);
  int32_t skip = len - n;  // the tiles nearest the goal that find no room
  int32_t k = n;
  for (int32_t t = from(goal); t >= 0 && t != field.Start; t = from(t)) {
    if (skip > 0) {
      skip--;
      continue;
    }
    way[--k] = t;
  }
  return n;
}
