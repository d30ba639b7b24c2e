// The map's searches written out directly on TMap::CanMove, with no step
// cache: the references the map's own searches must equal (tests) and are
// measured against (benchmarks). The buffers are sized on first use and reused.
#pragma once

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "map/map.h"

struct ReferenceSearch {
  std::vector<int32_t> b1, b2, l1, l2;
  int toCheck = 0;

  void Pass(const TMap& m, std::vector<int32_t>& c1, std::vector<int32_t>& c2,
            const std::vector<int32_t>& cs1, std::vector<int32_t>& cs2) {
    static const int di[8] = {-1, 1, 0, 0, -1, 1, -1, 1}, dj[8] = {0, 0, -1, 1, -1, -1, 1, 1};
    int n = 0;
    for (int e = 0; e < toCheck; e++) {
      const int p = cs1[e];
      if (c1[p] >= NoPath) continue;
      const int i = p / m.SizeJ, j = p % m.SizeJ;
      c2[p] = c1[p];
      for (int k = 0; k < 8; k++) {
        const int c = m.CanMove(i, j, di[k], dj[k], 0);
        const int q = (i + di[k]) * m.SizeJ + j + dj[k];
        if (c != 0 && c2[q] > c1[p] + c) {
          c2[q] = c1[p] + c;
          if (n < m.SizeI * m.SizeJ) cs2[n++] = q;
        }
      }
    }
    toCheck = n;
  }

  // The cost with which (ti, tj) is reached from (fi, fj), 0 when it is not.
  int Run(const TMap& m, int fi, int fj, int ti, int tj) {
    const size_t S = static_cast<size_t>(m.SizeI) * m.SizeJ;
    if (b1.size() != S) {
      for (auto* v : {&l1, &l2}) v->assign(S, 0);
      for (auto* v : {&b1, &b2}) v->resize(S);
    }
    std::fill(b1.begin(), b1.end(), NoPath);
    std::fill(b2.begin(), b2.end(), NoPath);
    const int t = ti * m.SizeJ + tj;
    b1[fi * m.SizeJ + fj] = 0;
    l1[0] = fi * m.SizeJ + fj;
    toCheck = 1;
    for (int k = 0; k < 80; k++) {
      Pass(m, b1, b2, l1, l2);
      Pass(m, b2, b1, l2, l1);
      if (b1[t] < NoPath || toCheck == 0) break;
    }
    return b1[t] >= NoPath ? 0 : b1[t];
  }
};

// The cheapest costs from one tile under CanMove and a field rule, written
// out as a priority-queue search that asks the rules anew at every step: the
// reference TMap::CostField and TMap::WayTo must equal (tests) and are
// measured against (benchmarks). Prev is the tile each one was first reached
// from at its final cost; ties in the queue go to the lower tile index.
struct ReferenceField {
  std::vector<int32_t> cost, prev, order;
  std::vector<std::pair<int32_t, int32_t>> heap;  // (cost, tile)
  int32_t reached = 0;

  static int32_t Step(TMap& m, int i, int j, int di, int dj, const TFieldRule& rule) {
    const int ni = i + di, nj = j + dj;
    const int32_t mask = m.GetHMMask(ni, nj);
    if (mask > 0 && !(mask < 32 && ((rule.enterableTags >> mask) & 1u))) return 0;
    const TMaskLift lift(&m, ni, nj);
    const int32_t c = m.CanMove(i, j, di, dj, 0);
    if (c != 0 || !rule.closedDoorsOpen || (di != 0 && dj != 0) || !m.ClosedDoorBetween(i, j, ni, nj))
      return c;
    TMapEntry f{}, t{};
    m.GetMapEntry(&f, i, j);
    m.GetMapEntry(&t, ni, nj);
    TMapEntry& holder = (di > 0 || dj > 0) ? t : f;
    if (dj == 0)
      holder.LWObj = WallDoorOpen;
    else
      holder.RWObj = WallDoorOpen;
    return m.CanMoveStrite(i, j, di, dj, &f, &t) ? StraightStepCost : 0;
  }

  int32_t Run(TMap& m, int fi, int fj, const TFieldRule& rule, int32_t limit) {
    const size_t S = static_cast<size_t>(m.SizeI) * m.SizeJ;
    cost.assign(S, NoPath);
    prev.assign(S, -1);
    order.assign(S, -1);
    heap.clear();
    const int32_t start = fi * m.SizeJ + fj;
    cost[start] = 0;
    heap.push_back({0, start});
    const auto later = [](const std::pair<int32_t, int32_t>& a, const std::pair<int32_t, int32_t>& b) {
      return a > b;
    };
    reached = 0;
    while (!heap.empty()) {
      std::pop_heap(heap.begin(), heap.end(), later);
      const auto [c, p] = heap.back();
      heap.pop_back();
      if (c != cost[p]) continue;
      order[reached++] = p;
      if (p != start && m.HMMask[p] > 0) continue;
      const int i = p / m.SizeJ, j = p % m.SizeJ;
      for (int d = 1; d <= 8; d++) {
        const int ni = i + DirDI[d], nj = j + DirDJ[d];
        if (!m.Inside(ni, nj)) continue;
        const int32_t q = ni * m.SizeJ + nj;
        const int32_t step = Step(m, i, j, DirDI[d], DirDJ[d], rule);
        if (step == 0 || c + step > limit || c + step >= cost[q]) continue;
        cost[q] = c + step;
        prev[q] = p;
        heap.push_back({c + step, q});
        std::push_heap(heap.begin(), heap.end(), later);
      }
    }
    return reached;
  }

  // The tiles between the start and `goal`, both excluded, from the start on.
  std::vector<int32_t> Way(int32_t goal) const {
    std::vector<int32_t> way;
    for (int32_t t = prev[goal]; t >= 0 && prev[t] >= 0; t = prev[t]) way.insert(way.begin(), t);
    return way;
  }
};
