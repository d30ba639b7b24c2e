// Movement rules and the wave search for paths. The search works in the map's
// four work buffers, sized once at load: no allocation per search.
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

namespace {
// A west or north wall stops a unit unless it is an open door.
inline bool WallStopsUnit(uint32_t wall, uint32_t kind) { return wall != 0 && kind != WallDoorOpen; }
}  // namespace

int TMap::CanMoveStrite(int i, int j, int di, int dj, const TMapEntry* MEf, const TMapEntry* MEt) const {
  if (!MEt->Visible) return 0;
  if (BlockingObject(*MEt)) return 0;
  if (di == -1 && WallStopsUnit(MEf->LWall, MEf->LWObj)) return 0;
  if (di == 1 && WallStopsUnit(MEt->LWall, MEt->LWObj)) return 0;
  if (dj == -1 && WallStopsUnit(MEf->RWall, MEf->RWObj)) return 0;
  if (dj == 1 && WallStopsUnit(MEt->RWall, MEt->RWObj)) return 0;
  if (GetHMMask(i + di, j + dj) > 0) return 0;
  return 1;
}

int TMap::CanMove(int i, int j, int di, int dj, int res) const {
  const int fail = res ? NoPath : 0;
  if (!Inside(i, j) || !Inside(i + di, j + dj)) return fail;
  const TMapEntry* F = &Map[i * SizeJ + j];
  const TMapEntry* T = &Map[(i + di) * SizeJ + j + dj];
  if (di == 0 || dj == 0) return CanMoveStrite(i, j, di, dj, F, T) ? 2 : fail;
  // Diagonal: both L-shaped detours around the corner must be open.
  const TMapEntry* A = &Map[(i + di) * SizeJ + j];
  const TMapEntry* B = &Map[i * SizeJ + j + dj];
  if (CanMoveStrite(i, j, di, 0, F, A) && CanMoveStrite(i, j, 0, dj, F, B) &&
      CanMoveStrite(i, j + dj, di, 0, B, T) && CanMoveStrite(i + di, j, 0, dj, A, T))
    return 3;
  return fail;
}

namespace {
// Neighbour order of the wave pass: W, E, N, S, NW, NE, SW, SE.
constexpr int WaveDI[8] = {-1, 1, 0, 0, -1, 1, -1, 1};
constexpr int WaveDJ[8] = {0, 0, -1, 1, -1, -1, 1, 1};
}  // namespace

void TMap::makeonestep(int32_t* b1, int32_t* b2, const int32_t* cs1, int32_t* cs2) {
  const int32_t room = SizeI * SizeJ;
  const int32_t count = ToCheck;
  int32_t n = 0;
  for (int32_t e = 0; e < count; e++) {
    const int32_t p = cs1[e];
    const int32_t cost = b1[p];
    if (cost >= NoPath) continue;
    const int32_t i = p / SizeJ, j = p % SizeJ;
    b2[p] = cost;
    for (int k = 0; k < 8; k++) {
      const int c = CanMove(i, j, WaveDI[k], WaveDJ[k], 0);
      if (c == 0) continue;
      const int32_t q = p + WaveDI[k] * SizeJ + WaveDJ[k];
      if (b2[q] > cost + c) {
        b2[q] = cost + c;
        if (n < room) cs2[n++] = q;  // a list never holds more entries than tiles
      }
    }
  }
  ToCheck = n;
}

int TMap::IsPath(int fromi, int fromj, int toi, int toj) {
  if (!Inside(fromi, fromj) || !Inside(toi, toj)) return 0;
  const size_t S = static_cast<size_t>(SizeI) * SizeJ;
  if (buf1.size() < S || buf2.size() < S || buf3.size() < S || buf4.size() < S) return 0;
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
