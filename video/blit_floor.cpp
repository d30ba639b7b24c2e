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

#if VORN_BLIT_X86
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

// The multiplier of pixel c0 of row i and its step. Division truncates
// toward zero; >> 8 of a signed value rounds toward minus infinity. The
// first multiplier is the unsigned 16-bit residue halved, the step the
// signed one halved (arithmetic shift).
void RowLight(const FloorEdges& e, int32_t i, int32_t c0, FloorSpan* span) {
  int32_t el, er;
  if (i < 20) {
    el = e.topBase + i * e.topLeftStep;
    er = e.topBase + i * e.topRightStep;
  } else {
    el = e.leftBase + (i - 19) * e.bottomLeftStep;
    er = e.rightBase + (i - 19) * e.bottomRightStep;
  }
  const int32_t dist = er - el;
  const int32_t step = TruncDiv(dist, lenx[i]);
  // An unclipped row starts at its left edge: no second division.
  const int32_t v = c0 == leftx[i] ? el : TruncDiv(dist * (c0 - leftx[i]), lenx[i]) + el;
  span->m0 = static_cast<uint16_t>(static_cast<uint16_t>(v >> 8) >> 1);
  span->step = static_cast<uint16_t>(static_cast<int16_t>(static_cast<uint16_t>(step >> 8)) >> 1);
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

#if VORN_BLIT_X86

namespace {

inline void Floor4(uint32_t* d, const uint32_t* s, __m128i mlo, __m128i mhi) {
  const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(d), Shade4(sv, mlo, mhi));
}

__attribute__((target("avx2"))) inline void Floor8(uint32_t* d, const uint32_t* s, __m256i mlo, __m256i mhi) {
  const __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), Shade8(sv, mlo, mhi));
}

// A row shorter than a group goes to the scalar loop; otherwise the last,
// partial group is redone as the row's last four (eight) pixels, which
// rewrites the same values (the result does not depend on the destination).
inline void FloorShadedRowSse2(uint32_t* d, const uint32_t* s, int32_t n, uint16_t m0, uint16_t step) {
  if (n < 4) {
    FloorShadedRowScalar(d, s, n, m0, step);
    return;
  }
  const __m128i adv = _mm_set1_epi16(static_cast<int16_t>(4 * step));
  __m128i mlo, mhi;
  QuadLanes(m0, step, &mlo, &mhi);
  int32_t i = 0;
  for (; i + 4 <= n; i += 4) {
    Floor4(d + i, s + i, mlo, mhi);
    mlo = _mm_add_epi16(mlo, adv);
    mhi = _mm_add_epi16(mhi, adv);
  }
  if (i < n) {
    // Back to pixel n - 4, (i + 4 - n) pixels before pixel i.
    const __m128i back = _mm_set1_epi16(static_cast<int16_t>((i + 4 - n) * step));
    Floor4(d + n - 4, s + n - 4, _mm_sub_epi16(mlo, back), _mm_sub_epi16(mhi, back));
  }
}

__attribute__((target("avx2"))) inline void FloorShadedRowAvx2(uint32_t* d, const uint32_t* s, int32_t n,
                                                               uint16_t m0, uint16_t step) {
  if (n < 8) {
    FloorShadedRowSse2(d, s, n, m0, step);
    return;
  }
  const __m256i adv = _mm256_set1_epi16(static_cast<int16_t>(8 * step));
  __m256i mlo, mhi;
  OctetLanes(m0, step, &mlo, &mhi);
  int32_t i = 0;
  for (; i + 8 <= n; i += 8) {
    Floor8(d + i, s + i, mlo, mhi);
    mlo = _mm256_add_epi16(mlo, adv);
    mhi = _mm256_add_epi16(mhi, adv);
  }
  if (i < n) {
    // Back to pixel n - 8, (i + 8 - n) pixels before pixel i.
    const __m256i back = _mm256_set1_epi16(static_cast<int16_t>((i + 8 - n) * step));
    mlo = _mm256_sub_epi16(mlo, back);
    mhi = _mm256_sub_epi16(mhi, back);
    i = n - 8;
    Floor8(d + i, s + i, mlo, mhi);
  }
}

}  // namespace

void FloorShadedSse2(const FloorJob& job) { FloorRows(job, FloorShadedRowSse2); }
__attribute__((target("avx2"))) void FloorShadedAvx2(const FloorJob& job) {
  FloorRows(job, FloorShadedRowAvx2);
}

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
  blit::Kernels().floorShaded(
      blit::FloorJob{target, surf, fc, blit::EdgesOf(BrTop, BrLeft, BrRight, BrBottom)});
}

void TVideo::ClearTileFloor(MYSURFACE* dest, int32_t x, int32_t y, const tagRECT* ClipRect) {
  MYSURFACE* target = blit::TargetOf(this, dest);
  if (target == nullptr || target->data == nullptr) return;
  blit::FloorClip fc;
  if (!blit::ClipFloor(blit::ClipRectOf(target, ClipRect), x, y, blit::TileW, blit::TileH, &fc)) return;
  const blit::FillRowFn fill = blit::Kernels().fill;
  for (int32_t i = fc.row0; i <= fc.row1; ++i) {
    int32_t c0, c1;
    if (!blit::RowColumns(fc, i, &c0, &c1)) continue;
    fill(target->data + static_cast<size_t>(fc.y + i) * target->kx + (fc.x + c0), c1 - c0 + 1);
  }
}
