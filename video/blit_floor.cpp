// The floor diamond: shading from the four corner lights
// (PutSpriteFloorShaded) and blanking (ClearTileFloor).
//
// Light is interpolated in 16.16 fixed point (65536 per unit of light):
// down the left and right edges of the diamond once per call, across each
// row once per row (the only divisions), then the 16-bit multiplier of the
// lane arithmetic (128 per unit of light) only adds its step per pixel.
#include <algorithm>

#include "video/blit_local.h"
#include "video/blit_shade_simd.h"

#if VORN_BLIT_SSE2
#include <immintrin.h>
#endif

namespace blit {
namespace {

// Clipping of the 58 x 40 tile, worked out once per call: the tile's origin
// in the target, the rows drawn and the tile columns visible.
struct FloorClip {
  int32_t x, y;        // where tile pixel (0, 0) goes
  int32_t row0, row1;  // tile rows drawn, inclusive
  int32_t col0, col1;  // tile columns inside the clip, inclusive
};

// Light down the diamond's edges in 16.16: row i's left edge is
// base + i * step over the top half and base + (i - 19) * step below.
struct FloorEdges {
  int32_t topBase, topLeftStep, topRightStep;
  int32_t leftBase, rightBase, bottomLeftStep, bottomRightStep;
};

// One row of the diamond as drawn: tile columns c0..c1 and the multiplier.
struct FloorSpan {
  int32_t c0, c1;
  uint16_t m0, step;
};

// The clip leaves the tile whole and the tables are filled (then they hold
// the layout of TileRowAt).
inline bool IsWholeTile(const FloorClip& fc) {
  return lenx[0] > 0 && fc.row0 == 0 && fc.row1 == TileH - 1 && fc.col0 == 0 && fc.col1 == TileW - 1;
}

// The box of the tile that a call may draw into.
tagRECT FloorRect(const FloorClip& fc) {
  return tagRECT{fc.x + fc.col0, fc.y + fc.row0, fc.x + fc.col1 + 1, fc.y + fc.row1 + 1};
}

bool ClipFloor(const tagRECT& clip, int32_t x, int32_t y, int32_t kx, int32_t ky, FloorClip* out) {
  BlitClip c;
  if (!ClipSprite(clip, x, y, kx, ky, &c)) return false;
  *out = FloorClip{x, y, c.sy, std::min(TileH - 1, c.sy + c.ky1 - 1), c.sx, c.sx + c.kx1 - 1};
  return true;
}

// Columns of row i that are inside both the diamond and the clip; false
// when none are (or when the tables were never filled).
bool RowColumns(const FloorClip& fc, int32_t i, int32_t* c0, int32_t* c1) {
  if (lenx[i] <= 0) return false;
  *c0 = std::max(leftx[i], fc.col0);
  *c1 = std::min(rightx[i], fc.col1);
  return *c0 <= *c1;
}

// Lights are cut to 0..255 (callers pass no others), which keeps every
// value below and every product of the row set-up within 32 bits.
FloorEdges EdgesOf(int32_t BrTop, int32_t BrLeft, int32_t BrRight, int32_t BrBottom) {
  const int32_t t = ClampLight(BrTop), l = ClampLight(BrLeft), r = ClampLight(BrRight),
                b = ClampLight(BrBottom);
  return FloorEdges{65536 * t, 65536 * (l - t) / 19, 65536 * (r - t) / 19, 65536 * l,
                    65536 * r, 65536 * (b - l) / 20, 65536 * (b - r) / 20};
}

// num / den rounded toward zero, for |num| < 2^31 and 0 < den <= 58. The
// quotient of two doubles is correctly rounded: an exact integer quotient
// comes out exact, any other lies at least 1/58 from an integer, far more
// than the rounding error (below 2^-22), so truncation gives the integer
// quotient. Much cheaper than an integer division, twice per row.
inline int32_t TruncDiv(int32_t num, int32_t den) {
  return static_cast<int32_t>(static_cast<double>(num) / static_cast<double>(den));
}

#if VORN_BLIT_SSE2
// The same quotient by a multiply with a table (TruncDivSmall of
// blit_local.h), for the SIMD paths' row set-up. A row's light difference
// (below 2^24 for lights 0..255) and length (at most 58) are in its range;
// the product for a clipped row's start may not be, and takes the division.
inline int32_t TruncDivRecip(int32_t num, int32_t den) {
  if (num > -TruncDivSmallLimit && num < TruncDivSmallLimit && den <= 64) return TruncDivSmall(num, den);
  return num / den;
}
#endif

// The light of row i's left and right edges (16.16).
inline void RowEdges(const FloorEdges& e, int32_t i, int32_t* el, int32_t* er) {
  if (i < 20) {
    *el = e.topBase + i * e.topLeftStep;
    *er = e.topBase + i * e.topRightStep;
  } else {
    *el = e.leftBase + (i - 19) * e.bottomLeftStep;
    *er = e.rightBase + (i - 19) * e.bottomRightStep;
  }
}

// The multiplier of the pixel offset columns right of the left edge of a
// row of length len with edge lights el and er, and its step. Division
// truncates toward zero; >> 8 of a signed value rounds toward minus
// infinity. The first multiplier is the unsigned 16-bit residue halved,
// the step the signed one halved (arithmetic shift).
template <int32_t (*Div)(int32_t, int32_t)>
inline void SpanLight(int32_t el, int32_t er, int32_t len, int32_t offset, FloorSpan* span) {
  const int32_t dist = er - el;
  const int32_t step = Div(dist, len);
  // An unclipped row starts at its left edge: no second division.
  const int32_t v = offset == 0 ? el : Div(dist * offset, len) + el;
  span->m0 = static_cast<uint16_t>(static_cast<uint16_t>(v >> 8) >> 1);
  span->step = static_cast<uint16_t>(static_cast<int16_t>(static_cast<uint16_t>(step >> 8)) >> 1);
}

// The multiplier of pixel c0 of row i and its step.
void RowLight(const FloorEdges& e, int32_t i, int32_t c0, FloorSpan* span) {
  int32_t el, er;
  RowEdges(e, i, &el, &er);
  SpanLight<TruncDiv>(el, er, lenx[i], c0 - leftx[i], span);
}

}  // namespace

// Everything a floor blit needs, worked out once per call.
struct FloorJob {
  MYSURFACE* target;
  const MYSURFACE* surf;
  FloorClip clip;
  FloorEdges edges;
};

namespace {

void FloorShadedRowScalar(uint32_t* d, const uint32_t* s, int32_t n, uint16_t m0, uint16_t step) {
  uint16_t m = m0;
  for (int32_t i = 0; i < n; ++i, m = static_cast<uint16_t>(m + step)) d[i] = ShadePixel(s[i], m);
}

// The rows of the diamond, each set up (spans and light: the only
// divisions) and drawn by the path's row kernel, which is inlined here.
template <class RowKernel>
inline __attribute__((always_inline)) void FloorRows(const FloorJob& job, RowKernel row) {
  const FloorClip& fc = job.clip;
  for (int32_t i = fc.row0; i <= fc.row1; ++i) {
    FloorSpan span;
    if (!RowColumns(fc, i, &span.c0, &span.c1)) continue;
    RowLight(job.edges, i, span.c0, &span);
    row(job.target->data + static_cast<size_t>(fc.y + i) * job.target->kx + (fc.x + span.c0),
        job.surf->data + static_cast<size_t>(i) * job.surf->kx + span.c0, span.c1 - span.c0 + 1, span.m0,
        span.step);
  }
}

}  // namespace

void FloorShadedScalar(const FloorJob& job) { FloorRows(job, FloorShadedRowScalar); }

#if VORN_BLIT_SSE2

namespace {

// One drawn row as the SIMD kernels see it: n >= 1 pixels from s to d, the
// first with multiplier m0, each next one step more.
struct PlannedRow {
  uint32_t* d;
  const uint32_t* s;
  int32_t n;
  uint16_t m0, step;
};

// The light and columns of every row of a call, worked out before any
// pixel is drawn (a short loop with little to keep in registers): tile
// columns c0 .. c0 + n - 1, n = 0 for a row that draws nothing.
struct TilePlan {
  int32_t c0[TileH], n[TileH];
  uint16_t m0[TileH], step[TileH];
};

// Rows first..last of one half of the diamond, whose edge lights are
// el, er at row first and grow by dl, dr per row.
inline void PlanHalf(const FloorClip& fc, int32_t first, int32_t last, int32_t el, int32_t er, int32_t dl,
                     int32_t dr, TilePlan* plan) {
  for (int32_t i = first; i <= last; ++i, el += dl, er += dr) {
    int32_t c0, c1;
    if (i < fc.row0 || i > fc.row1 || !RowColumns(fc, i, &c0, &c1)) {
      plan->n[i] = 0;
      continue;
    }
    FloorSpan span;
    SpanLight<TruncDivRecip>(el, er, lenx[i], c0 - leftx[i], &span);
    plan->c0[i] = c0;
    plan->n[i] = c1 - c0 + 1;
    plan->m0[i] = span.m0;
    plan->step[i] = span.step;
  }
}

inline void PlanTile(const FloorJob& job, TilePlan* plan) {
  const FloorEdges& e = job.edges;
  PlanHalf(job.clip, 0, 19, e.topBase, e.topBase, e.topLeftStep, e.topRightStep, plan);
  PlanHalf(job.clip, 20, 39, e.leftBase + e.bottomLeftStep, e.rightBase + e.bottomRightStep, e.bottomLeftStep,
           e.bottomRightStep, plan);
}

// The whole diamond as TileRowAt lays it out (FillTileTables copies it), the only layout the
// tables ever hold once filled: row i's first column and pixel count, the
// multiplier of TruncDivSmall for the denominator of its light (lenx) and,
// for the range check of PlanQuad, the pairs (1, n - 1). Row 0's
// denominator is 1, whose multiplier needs 33 bits; its edge lights are
// always equal, and any multiplier divides their difference 0 right.
struct WholeDiamond {
  int32_t c0[TileH], n[TileH];
  uint32_t recip[TileH];
  int16_t lastWeights[2 * TileH];
};

constexpr WholeDiamond MakeWholeDiamond() {
  WholeDiamond w{};
  for (int32_t i = 0; i < TileH; ++i) {
    const TileRow row = TileRowAt(i);
    const int32_t c0 = row.left, c1 = row.right, len = row.len;
    w.c0[i] = c0;
    w.n[i] = c1 - c0 + 1;
    w.recip[i] = len == 1 ? 0 : static_cast<uint32_t>(RowRecip.r[len]);
    w.lastWeights[2 * i] = 1;
    w.lastWeights[2 * i + 1] = static_cast<int16_t>(c1 - c0);
  }
  return w;
}

alignas(16) constexpr WholeDiamond Whole = MakeWholeDiamond();

// TruncDivSmall of four rows' light differences by their denominators,
// rows i .. i + 3 of the whole diamond.
inline __m128i RowSteps(__m128i dist, int32_t i) {
  const __m128i recip = _mm_load_si128(reinterpret_cast<const __m128i*>(Whole.recip + i));
  const __m128i sign = _mm_srai_epi32(dist, 31);
  const __m128i mag = _mm_sub_epi32(_mm_xor_si128(dist, sign), sign);
  // The high halves of the 64-bit products: rows i, i + 2 from the even
  // lanes, rows i + 1, i + 3 from the odd ones.
  const __m128i even = _mm_srli_epi64(_mm_mul_epu32(mag, recip), 32);
  const __m128i odd = _mm_mul_epu32(_mm_srli_epi64(mag, 32), _mm_srli_epi64(recip, 32));
  const __m128i q =
      _mm_or_si128(even, _mm_and_si128(odd, _mm_set1_epi64x(static_cast<int64_t>(0xFFFFFFFF00000000))));
  return _mm_sub_epi32(_mm_xor_si128(q, sign), sign);
}

// The light of every row of a whole tile: m0 and step as RowLight gives
// them, for the general kernels, and for the doubled lanes in groups of W
// pixels the 16-bit words 2 m0, 2 step, the advance per group 2 W step and
// 2 M of the first pixel of the row's last group (pixel n - W), modulo
// 65536 like the lanes.
struct WholePlan {
  uint16_t m0[TileH], step[TileH];
  uint16_t m2[TileH], s2[TileH], adv[TileH], tail[TileH];
};

inline void StoreQuad(uint16_t* at, __m128i v) { _mm_storel_epi64(reinterpret_cast<__m128i*>(at), v); }

// Four rows' light at once, rows i .. i + 3: edge lights el (left) and
// the light difference dist (right minus left), 16.16; the rest is
// RowLight's arithmetic lane by lane. Returns a bit per row (bit 0 for row
// i) whose multiplier leaves 0..32767 by its last pixel, the test of
// StaysNonNegative: m0 + (n - 1) step as one multiply-add of the pairs
// (m0, step) and (1, n - 1), exact in 32 bits. The lanes' words of such a
// row are of no use and not right.
template <int32_t Log2W>
inline uint32_t PlanQuad(__m128i el, __m128i dist, int32_t i, WholePlan* plan) {
  const __m128i step = RowSteps(dist, i);
  // m0: the unsigned 16-bit residue of el >> 8, halved; the step: the
  // signed residue of step >> 8, halved.
  const __m128i m0 = _mm_srli_epi32(_mm_and_si128(_mm_srai_epi32(el, 8), _mm_set1_epi32(0xFFFF)), 1);
  const __m128i st = _mm_srai_epi32(_mm_slli_epi32(_mm_srai_epi32(step, 8), 16), 17);
  const __m128i both = _mm_packs_epi32(m0, st);  // m0 0..32767, step -16384..16383
  const __m128i steps = _mm_unpackhi_epi64(both, both);
  StoreQuad(plan->m0 + i, both);
  StoreQuad(plan->step + i, steps);
  const __m128i last =
      _mm_madd_epi16(_mm_unpacklo_epi16(both, steps),
                     _mm_load_si128(reinterpret_cast<const __m128i*>(Whole.lastWeights + 2 * i)));
  const __m128i out =
      _mm_or_si128(_mm_cmplt_epi32(last, _mm_setzero_si128()), _mm_cmpgt_epi32(last, _mm_set1_epi32(32767)));
  // The last group starts W - 1 steps before the last pixel.
  const __m128i twice = _mm_add_epi16(both, both), s2 = _mm_add_epi16(steps, steps);
  const __m128i last16 = _mm_packs_epi32(last, last);
  const __m128i adv = _mm_slli_epi16(s2, Log2W);
  StoreQuad(plan->m2 + i, twice);
  StoreQuad(plan->s2 + i, s2);
  StoreQuad(plan->adv + i, adv);
  StoreQuad(plan->tail + i, _mm_add_epi16(_mm_sub_epi16(_mm_add_epi16(last16, last16), adv), s2));
  return static_cast<uint32_t>(_mm_movemask_ps(_mm_castsi128_ps(out)));
}

// One half of the diamond, rows first .. first + 19, whose edge lights at
// row first are el0, er0 and grow by dl, dr per row; PlanQuad's bits.
template <int32_t Log2W>
inline uint64_t PlanHalfQuads(int32_t first, int32_t el0, int32_t er0, int32_t dl, int32_t dr,
                              WholePlan* plan) {
  __m128i el = _mm_setr_epi32(el0, el0 + dl, el0 + 2 * dl, el0 + 3 * dl);
  __m128i er = _mm_setr_epi32(er0, er0 + dr, er0 + 2 * dr, er0 + 3 * dr);
  const __m128i dl4 = _mm_set1_epi32(4 * dl), dr4 = _mm_set1_epi32(4 * dr);
  uint64_t out = 0;
  for (int32_t i = first; i < first + TileH / 2; i += 4) {
    out |= uint64_t{PlanQuad<Log2W>(el, _mm_sub_epi32(er, el), i, plan)} << i;
    el = _mm_add_epi32(el, dl4);
    er = _mm_add_epi32(er, dr4);
  }
  return out;
}

// The plan of a whole tile (its columns are Whole's). Returns a bit per
// row (bit i for row i) that leaves the doubled lanes' range.
template <int32_t Log2W>
inline uint64_t PlanWholeTile(const FloorEdges& e, WholePlan* plan) {
  return PlanHalfQuads<Log2W>(0, e.topBase, e.topBase, e.topLeftStep, e.topRightStep, plan) |
         PlanHalfQuads<Log2W>(20, e.leftBase + e.bottomLeftStep, e.rightBase + e.bottomRightStep,
                              e.bottomLeftStep, e.bottomRightStep, plan);
}

// Runs drawOne(row) for every drawn row, or drawTwo(row, twin) for two rows
// of the same length. The diamond is symmetric: row i spans the same
// columns as row 39 - i, and the clip cuts both alike, so the rows are taken
// in these pairs, most of them drawn by one loop as two independent chains.
template <class One, class Two>
inline __attribute__((always_inline)) void ForRowPairs(const FloorJob& job, One drawOne, Two drawTwo) {
  TilePlan plan;
  PlanTile(job, &plan);
  const int64_t dPitch = job.target->kx, sPitch = job.surf->kx;
  // Offsets, so that no pointer is formed to a row that is not drawn (it
  // may lie outside the target).
  const int64_t origin = static_cast<int64_t>(job.clip.y) * dPitch + job.clip.x;
  const auto row = [&](int32_t i) {
    return PlannedRow{job.target->data + (origin + i * dPitch + plan.c0[i]),
                      job.surf->data + (i * sPitch + plan.c0[i]), plan.n[i], plan.m0[i], plan.step[i]};
  };
  for (int32_t top = 0; top < TileH / 2; ++top) {
    const int32_t bottom = TileH - 1 - top;
    if (plan.n[top] == plan.n[bottom]) {
      if (plan.n[top] > 0) drawTwo(row(top), row(bottom));
      continue;
    }
    if (plan.n[top] > 0) drawOne(row(top));
    if (plan.n[bottom] > 0) drawOne(row(bottom));
  }
}

// Rows a and b of a whole tile, of n pixels each, for the pair kernels.
struct WholePairRows {
  uint32_t* dA;
  const uint32_t* sA;
  uint32_t* dB;
  const uint32_t* sB;
  int32_t a, b, n;
};

// A whole tile in row pairs (see ForRowPairs) with one test per pair:
// pairs of at least 1 << Log2W pixels whose rows both stay in the doubled
// lanes take drawPair, the others the general drawTwo.
template <int32_t Log2W, class Pair, class Two>
inline __attribute__((always_inline)) void WholeTile(const FloorJob& job, Pair drawPair, Two drawTwo) {
  WholePlan plan;
  const uint64_t out = PlanWholeTile<Log2W>(job.edges, &plan);
  const int64_t dPitch = job.target->kx, sPitch = job.surf->kx;
  uint32_t* const d = job.target->data + (static_cast<int64_t>(job.clip.y) * dPitch + job.clip.x);
  const uint32_t* const s = job.surf->data;
  // Bit 0 of topOut is the top row's, bit 63 of bottomOut the bottom row's.
  uint64_t topOut = out, bottomOut = out << (63 - (TileH - 1));
  for (int32_t a = 0; a < TileH / 2; ++a, topOut >>= 1, bottomOut <<= 1) {
    const int32_t b = TileH - 1 - a, c0 = Whole.c0[a], n = Whole.n[a];
    const WholePairRows r{
        d + (a * dPitch + c0), s + (a * sPitch + c0), d + (b * dPitch + c0), s + (b * sPitch + c0), a, b, n};
    if (n >= (1 << Log2W) && ((topOut & 1) | (bottomOut >> 63)) == 0) {
      drawPair(r, plan);
    } else {
      drawTwo(PlannedRow{r.dA, r.sA, n, plan.m0[a], plan.step[a]},
              PlannedRow{r.dB, r.sB, n, plan.m0[b], plan.step[b]});
    }
  }
}

// A row's multipliers all lie in 0..32767 (none wraps or goes below 0): it
// can take the doubled lanes. M is linear along the row, so its two ends
// decide.
inline bool StaysNonNegative(const PlannedRow& r) {
  const int32_t last = r.m0 + (r.n - 1) * static_cast<int16_t>(r.step);
  return last >= 0 && last <= 32767;
}

// The lanes of the signed lane product (Shade4): any multiplier, negative
// ones giving 0 like ShadeChannel. Pixels 0, 1 in lo and 2, 3 in hi.
struct SignedLanes {
  __m128i lo, hi, adv;
  void Start(uint16_t m, uint16_t step) {
    QuadLanes(m, step, &lo, &hi);
    adv = _mm_set1_epi16(static_cast<int16_t>(4 * step));
  }
  void Draw(uint32_t* d, const uint32_t* s) const {
    const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), Shade4(sv, lo, hi));
  }
  void Next() {
    lo = _mm_add_epi16(lo, adv);
    hi = _mm_add_epi16(hi, adv);
  }
  // Moves k pixels on; k * step wraps like the multiplier.
  void Skip(int32_t k, uint16_t step) {
    const __m128i by = _mm_set1_epi16(static_cast<int16_t>(k * step));
    lo = _mm_add_epi16(lo, by);
    hi = _mm_add_epi16(hi, by);
  }
};

// The doubled lanes (ShadeDoubled4), for rows that stay non-negative.
struct DoubledLanes {
  __m128i m2, adv;
  void Start(uint16_t m, uint16_t step) {
    m2 = DoubledQuad(m, step);
    adv = _mm_set1_epi16(static_cast<int16_t>(8 * step));
  }
  void Draw(uint32_t* d, const uint32_t* s) const {
    const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), ShadeDoubled4(sv, m2));
  }
  void Next() { m2 = _mm_add_epi16(m2, adv); }
  void Skip(int32_t k, uint16_t step) {
    m2 = _mm_add_epi16(m2, _mm_set1_epi16(static_cast<int16_t>(2 * k * step)));
  }
};

// Rows of at least 4 pixels, Count of them (1 or 2) of the same length n,
// drawn side by side. Groups of four run up to the last whole group before
// the end; the row's last four pixels are then drawn as one more group,
// which may redo up to three pixels: a pixel's result depends only on its
// source pixel and its multiplier, so drawing it twice changes nothing.
template <class Lanes, int Count>
inline __attribute__((always_inline)) void FloorRowsSse2(const PlannedRow* const (&r)[Count]) {
  // Locals: the pixel stores may alias anything in memory, so nothing the
  // loop reads may live there.
  const int32_t n = r[0]->n;
  uint32_t* d[Count];
  const uint32_t* s[Count];
  Lanes m[Count], first[Count];
  for (int k = 0; k < Count; ++k) {
    d[k] = r[k]->d;
    s[k] = r[k]->s;
    m[k].Start(r[k]->m0, r[k]->step);
    first[k] = m[k];
  }
  int32_t i = 0;
#pragma GCC unroll 2
  for (; i < n - 4; i += 4) {
    for (int k = 0; k < Count; ++k) {
      m[k].Draw(d[k] + i, s[k] + i);
      m[k].Next();
    }
  }
  // From the row's first lanes rather than the loop's, which then end with
  // the loop.
  for (int k = 0; k < Count; ++k) {
    Lanes last = first[k];
    last.Skip(n - 4, r[k]->step);
    last.Draw(d[k] + n - 4, s[k] + n - 4);
  }
}

// Two pixels from the low half of sv shaded, in the low half of the result.
inline __m128i Shade2(__m128i sv, __m128i mlo) {
  const __m128i z = _mm_setzero_si128();
  const __m128i lo = _mm_mulhi_epi16(_mm_slli_epi16(_mm_unpacklo_epi8(sv, z), 1), mlo);
  return _mm_packus_epi16(lo, lo);
}

// The multipliers of pixels at and at + 1 of a row, as Shade2 takes them.
inline __m128i PairLanes(const PlannedRow& r, int32_t at) {
  __m128i lo, hi;
  QuadLanes(static_cast<uint16_t>(r.m0 + at * r.step), r.step, &lo, &hi);
  return lo;
}

// Rows of 1 to 3 pixels: two pixels at the start and two at the end (the
// same two when n = 2; overlapping when n = 3), or the one pixel.
inline void FloorShortRowSse2(const PlannedRow& r) {
  if (r.n == 1) {
    const __m128i sv = _mm_cvtsi32_si128(static_cast<int32_t>(*r.s));
    *r.d = static_cast<uint32_t>(_mm_cvtsi128_si32(Shade2(sv, PairLanes(r, 0))));
    return;
  }
  const __m128i first = Shade2(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(r.s)), PairLanes(r, 0));
  const __m128i last =
      Shade2(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(r.s + r.n - 2)), PairLanes(r, r.n - 2));
  _mm_storel_epi64(reinterpret_cast<__m128i*>(r.d), first);
  _mm_storel_epi64(reinterpret_cast<__m128i*>(r.d + r.n - 2), last);
}

inline __attribute__((always_inline)) void FloorOneSse2(const PlannedRow& r) {
  const PlannedRow* const rows[1] = {&r};
  if (r.n < 4) {
    FloorShortRowSse2(r);
  } else if (StaysNonNegative(r)) {
    FloorRowsSse2<DoubledLanes>(rows);
  } else {
    FloorRowsSse2<SignedLanes>(rows);
  }
}

inline __attribute__((always_inline)) void FloorTwoSse2(const PlannedRow& a, const PlannedRow& b) {
  const PlannedRow* const rows[2] = {&a, &b};
  if (a.n < 4) {
    FloorShortRowSse2(a);
    FloorShortRowSse2(b);
  } else if (StaysNonNegative(a) && StaysNonNegative(b)) {
    FloorRowsSse2<DoubledLanes>(rows);
  } else {
    FloorRowsSse2<SignedLanes>(rows);
  }
}

#if VORN_BLIT_AVX2
// As FloorRowsSse2 with the doubled lanes, eight pixels per group, for rows
// of at least 8 pixels.
template <int Count>
__attribute__((target("avx2"))) inline __attribute__((always_inline)) void FloorRowsAvx2(
    const PlannedRow* const (&r)[Count]) {
  const int32_t n = r[0]->n;
  uint32_t* d[Count];
  const uint32_t* s[Count];
  __m256i m2[Count], adv[Count];
  for (int k = 0; k < Count; ++k) {
    d[k] = r[k]->d;
    s[k] = r[k]->s;
    m2[k] = DoubledOctet(r[k]->m0, r[k]->step);
    adv[k] = _mm256_set1_epi16(static_cast<int16_t>(16 * r[k]->step));
  }
  int32_t i = 0;
  for (; i < n - 8; i += 8) {
    for (int k = 0; k < Count; ++k) {
      const __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s[k] + i));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(d[k] + i), ShadeDoubled8(sv, m2[k]));
      m2[k] = _mm256_add_epi16(m2[k], adv[k]);
    }
  }
  for (int k = 0; k < Count; ++k) {
    const __m256i back = _mm256_set1_epi16(static_cast<int16_t>(2 * (i + 8 - n) * r[k]->step));
    const __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s[k] + n - 8));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d[k] + n - 8),
                        ShadeDoubled8(sv, _mm256_sub_epi16(m2[k], back)));
  }
}

// Short rows and rows that go below 0 (rare) take the SSE2 kernels.
__attribute__((target("avx2"))) inline __attribute__((always_inline)) void FloorOneAvx2(const PlannedRow& r) {
  if (r.n < 8 || !StaysNonNegative(r)) {
    FloorOneSse2(r);
    return;
  }
  const PlannedRow* const rows[1] = {&r};
  FloorRowsAvx2<1>(rows);
}

__attribute__((target("avx2"))) inline __attribute__((always_inline)) void FloorTwoAvx2(const PlannedRow& a,
                                                                                        const PlannedRow& b) {
  if (a.n < 8 || !StaysNonNegative(a) || !StaysNonNegative(b)) {
    FloorTwoSse2(a, b);
    return;
  }
  const PlannedRow* const rows[2] = {&a, &b};
  FloorRowsAvx2<2>(rows);
}
#endif

}  // namespace

// The doubled lanes of a whole tile's row pair (WholeTile), n >= 4:
// FloorRowsSse2's order with the lanes' words taken from the plan.
inline __attribute__((always_inline)) void WholePairSse2(const WholePairRows& r, const WholePlan& p) {
  // Locals: the pixel stores may alias anything in memory.
  uint32_t* const dA = r.dA;
  uint32_t* const dB = r.dB;
  const uint32_t* const sA = r.sA;
  const uint32_t* const sB = r.sB;
  const int32_t n = r.n;
  const __m128i ramp = _mm_setr_epi16(0, 0, 1, 1, 2, 2, 3, 3);
  const __m128i rampA = _mm_mullo_epi16(_mm_set1_epi16(static_cast<int16_t>(p.s2[r.a])), ramp);
  const __m128i rampB = _mm_mullo_epi16(_mm_set1_epi16(static_cast<int16_t>(p.s2[r.b])), ramp);
  const __m128i advA = _mm_set1_epi16(static_cast<int16_t>(p.adv[r.a]));
  const __m128i advB = _mm_set1_epi16(static_cast<int16_t>(p.adv[r.b]));
  const __m128i tailA = _mm_add_epi16(_mm_set1_epi16(static_cast<int16_t>(p.tail[r.a])), rampA);
  const __m128i tailB = _mm_add_epi16(_mm_set1_epi16(static_cast<int16_t>(p.tail[r.b])), rampB);
  __m128i mA = _mm_add_epi16(_mm_set1_epi16(static_cast<int16_t>(p.m2[r.a])), rampA);
  __m128i mB = _mm_add_epi16(_mm_set1_epi16(static_cast<int16_t>(p.m2[r.b])), rampB);
  const auto draw = [](uint32_t* d, const uint32_t* s, __m128i m2) {
    const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), ShadeDoubled4(sv, m2));
  };
  for (int32_t i = 0; i < n - 4; i += 4) {
    draw(dA + i, sA + i, mA);
    draw(dB + i, sB + i, mB);
    mA = _mm_add_epi16(mA, advA);
    mB = _mm_add_epi16(mB, advB);
  }
  draw(dA + n - 4, sA + n - 4, tailA);
  draw(dB + n - 4, sB + n - 4, tailB);
}

__attribute__((aligned(64))) void FloorShadedSse2(const FloorJob& job) {
  if (IsWholeTile(job.clip)) {
    WholeTile<2>(job, WholePairSse2, FloorTwoSse2);
  } else {
    ForRowPairs(job, FloorOneSse2, FloorTwoSse2);
  }
}

#if VORN_BLIT_AVX2
// WholePairSse2 eight pixels at a time, n >= 8.
__attribute__((target("avx2"))) inline void Draw8(uint32_t* d, const uint32_t* s, __m256i m2) {
  const __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), ShadeDoubled8(sv, m2));
}

__attribute__((target("avx2"))) inline __attribute__((always_inline)) void WholePairAvx2(
    const WholePairRows& r, const WholePlan& p) {
  uint32_t* const dA = r.dA;
  uint32_t* const dB = r.dB;
  const uint32_t* const sA = r.sA;
  const uint32_t* const sB = r.sB;
  const int32_t n = r.n;
  const __m256i ramp = _mm256_setr_epi16(0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7);
  const __m256i rampA = _mm256_mullo_epi16(_mm256_set1_epi16(static_cast<int16_t>(p.s2[r.a])), ramp);
  const __m256i rampB = _mm256_mullo_epi16(_mm256_set1_epi16(static_cast<int16_t>(p.s2[r.b])), ramp);
  const __m256i advA = _mm256_set1_epi16(static_cast<int16_t>(p.adv[r.a]));
  const __m256i advB = _mm256_set1_epi16(static_cast<int16_t>(p.adv[r.b]));
  const __m256i tailA = _mm256_add_epi16(_mm256_set1_epi16(static_cast<int16_t>(p.tail[r.a])), rampA);
  const __m256i tailB = _mm256_add_epi16(_mm256_set1_epi16(static_cast<int16_t>(p.tail[r.b])), rampB);
  __m256i mA = _mm256_add_epi16(_mm256_set1_epi16(static_cast<int16_t>(p.m2[r.a])), rampA);
  __m256i mB = _mm256_add_epi16(_mm256_set1_epi16(static_cast<int16_t>(p.m2[r.b])), rampB);
  for (int32_t i = 0; i < n - 8; i += 8) {
    Draw8(dA + i, sA + i, mA);
    Draw8(dB + i, sB + i, mB);
    mA = _mm256_add_epi16(mA, advA);
    mB = _mm256_add_epi16(mB, advB);
  }
  Draw8(dA + n - 8, sA + n - 8, tailA);
  Draw8(dB + n - 8, sB + n - 8, tailB);
}

__attribute__((target("avx2"))) void FloorShadedAvx2(const FloorJob& job) {
  if (IsWholeTile(job.clip)) {
    WholeTile<3>(job, WholePairAvx2, FloorTwoAvx2);
  } else {
    ForRowPairs(job, FloorOneAvx2, FloorTwoAvx2);
  }
}
#endif

#endif

}  // namespace blit

// The source is a 58 x 40 floor picture; only its diamond is drawn.
void TVideo::PutSpriteFloorShaded(MYSURFACE* dest, int32_t x, int32_t y, int32_t BrTop, int32_t BrLeft,
                                  int32_t BrRight, int32_t BrBottom, const MYSURFACE* surf,
                                  const tagRECT* ClipRect) {
  MYSURFACE* target = blit::TargetOf(this, dest);
  if (target == nullptr || target->data == nullptr || surf == nullptr || surf->data == nullptr) return;
  blit::FloorClip fc;
  const int32_t kx = std::min(blit::TileW, surf->kx), ky = std::min(blit::TileH, surf->ky);
  if (!blit::ClipFloor(blit::ClipRectOf(target, ClipRect), x, y, kx, ky, &fc)) return;
  NoteDrawn(target, blit::FloorRect(fc));
  blit::Kernels().floorShaded(
      blit::FloorJob{target, surf, fc, blit::EdgesOf(BrTop, BrLeft, BrRight, BrBottom)});
}

void TVideo::ClearTileFloor(MYSURFACE* dest, int32_t x, int32_t y, const tagRECT* ClipRect) {
  MYSURFACE* target = blit::TargetOf(this, dest);
  if (target == nullptr || target->data == nullptr) return;
  blit::FloorClip fc;
  if (!blit::ClipFloor(blit::ClipRectOf(target, ClipRect), x, y, blit::TileW, blit::TileH, &fc)) return;
  NoteDrawn(target, blit::FloorRect(fc));
  if (blit::IsWholeTile(fc)) {
    blit::Kernels().clearTile(target->data + static_cast<ptrdiff_t>(fc.y) * target->kx + fc.x, target->kx);
    return;
  }
  const blit::FillRowFn fill = blit::Kernels().fill;
  for (int32_t i = fc.row0; i <= fc.row1; ++i) {
    int32_t c0, c1;
    if (!blit::RowColumns(fc, i, &c0, &c1)) continue;
    fill(target->data + static_cast<size_t>(fc.y + i) * target->kx + (fc.x + c0), c1 - c0 + 1);
  }
}
