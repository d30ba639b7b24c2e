// The wave search written out directly on TMap::CanMove, with no step cache:
// the reference the map's own search must equal (tests) and is measured
// against (benchmarks). The buffers are sized on first use and reused.
#pragma once

#include <algorithm>
#include <cstdint>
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
