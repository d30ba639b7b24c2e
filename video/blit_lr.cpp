// Keyed drawing with a light ramp from the left to the right end of a wall
// picture (PutSpriteLRShaded).
//
// The ramp spans 29 columns (half a tile): h = trunc(256 (BrRight - BrLeft) / 29)
// is the change of light per column in 1/256 units; the 16-bit multiplier
// (128 per unit of light) starts at the first drawn column and grows by
// h >> 1 after every column, keyed or drawn, the same on every row.
#include "video/blit_local.h"
#include "video/blit_shade_simd.h"

#if VORN_BLIT_SSE2
#include <immintrin.h>
#endif

namespace blit {

namespace {

void LRShadedRowScalar(uint32_t* d, const uint32_t* s, int32_t n, uint32_t key, uint16_t m0, uint16_t step) {
  uint16_t m = m0;
  for (int32_t i = 0; i < n; ++i, m = static_cast<uint16_t>(m + step)) {
    if (s[i] != key) d[i] = ShadePixel(s[i], m);
  }
}

}  // namespace

void LRShadedScalar(const RampBlock& b) {
  for (int32_t v = 0; v < b.h; ++v) {
    LRShadedRowScalar(b.d + static_cast<size_t>(v) * b.dPitch, b.s + static_cast<size_t>(v) * b.sPitch, b.w,
                      b.key, b.m0, b.step);
  }
}

#if VORN_BLIT_SSE2

namespace {

// Four pixels as drawn over dv: keyed ones keep the destination.
inline __m128i Lr4(__m128i sv, __m128i dv, __m128i k, __m128i mlo, __m128i mhi) {
  const __m128i keyed = _mm_cmpeq_epi32(sv, k);
  return _mm_or_si128(_mm_and_si128(keyed, dv), _mm_andnot_si128(keyed, Shade4(sv, mlo, mhi)));
}

inline __m128i Load4(const uint32_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void Store4(uint32_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

#if VORN_BLIT_AVX2
__attribute__((target("avx2"))) inline __m256i Lr8(__m256i sv, __m256i dv, __m256i k, __m256i mlo,
                                                   __m256i mhi) {
  return _mm256_blendv_epi8(Shade8(sv, mlo, mhi), dv, _mm256_cmpeq_epi32(sv, k));
}

__attribute__((target("avx2"))) inline __m256i Load8(const uint32_t* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}
__attribute__((target("avx2"))) inline void Store8(uint32_t* p, __m256i v) {
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
}
#endif

}  // namespace

// Every row has the same multipliers, so they are set up once per block. A
// picture narrower than a group goes to the scalar loop. Otherwise the last,
// partial group of a row is redone as the row's last four (eight) pixels: a
// pixel's result depends only on its source pixel, its multiplier and the
// destination before the row, so drawing it twice changes nothing. That
// group is worked out from the destination before any store of the row and
// stored last: loading it after the stores it overlaps would stall the
// load until they retire (a failed store-to-load forward), every row.
void LRShadedSse2(const RampBlock& b) {
  if (b.w < 4) {
    LRShadedScalar(b);
    return;
  }
  const __m128i k = _mm_set1_epi32(static_cast<int32_t>(b.key));
  const __m128i adv = _mm_set1_epi16(static_cast<int16_t>(4 * b.step));
  __m128i startLo, startHi, tailLo, tailHi;
  QuadLanes(b.m0, b.step, &startLo, &startHi);
  QuadLanes(static_cast<uint16_t>(b.m0 + (b.w - 4) * b.step), b.step, &tailLo, &tailHi);
  const int32_t groups = b.w & ~3;
  for (int32_t v = 0; v < b.h; ++v) {
    uint32_t* d = b.d + static_cast<size_t>(v) * b.dPitch;
    const uint32_t* s = b.s + static_cast<size_t>(v) * b.sPitch;
    const __m128i tail = Lr4(Load4(s + b.w - 4), Load4(d + b.w - 4), k, tailLo, tailHi);
    __m128i mlo = startLo, mhi = startHi;
    for (int32_t i = 0; i < groups; i += 4) {
      Store4(d + i, Lr4(Load4(s + i), Load4(d + i), k, mlo, mhi));
      mlo = _mm_add_epi16(mlo, adv);
      mhi = _mm_add_epi16(mhi, adv);
    }
    if (groups < b.w) Store4(d + b.w - 4, tail);
  }
}

#if VORN_BLIT_AVX2
namespace {

// A ramp whose multipliers all lie in 0..32767 (none wraps or goes below
// 0) can take the doubled lanes; it is linear, so its two ends decide.
inline bool RampStaysNonNegative(const RampBlock& b) {
  const int32_t last = b.m0 + (b.w - 1) * static_cast<int16_t>(b.step);
  return last >= 0 && last <= 32767;
}

// Keyed pixels keep the destination; pixel k of the group has the
// multiplier in both 16-bit lanes of m2, doubled.
__attribute__((target("avx2"))) inline __m256i LrDoubled8(__m256i sv, __m256i dv, __m256i k, __m256i m2) {
  return _mm256_blendv_epi8(ShadeDoubled8(sv, m2), dv, _mm256_cmpeq_epi32(sv, k));
}

// As LRShadedAvx2 below, in the doubled lanes.
__attribute__((target("avx2"))) void LRShadedDoubledAvx2(const RampBlock& b) {
  const __m256i k = _mm256_set1_epi32(static_cast<int32_t>(b.key));
  const __m256i adv = _mm256_set1_epi16(static_cast<int16_t>(16 * b.step));
  const __m256i start = DoubledOctet(b.m0, b.step);
  const __m256i tailM = DoubledOctet(static_cast<uint16_t>(b.m0 + (b.w - 8) * b.step), b.step);
  const int32_t groups = b.w & ~7;
  for (int32_t v = 0; v < b.h; ++v) {
    uint32_t* d = b.d + static_cast<size_t>(v) * b.dPitch;
    const uint32_t* s = b.s + static_cast<size_t>(v) * b.sPitch;
    const __m256i tail = LrDoubled8(Load8(s + b.w - 8), Load8(d + b.w - 8), k, tailM);
    __m256i m2 = start;
    for (int32_t i = 0; i < groups; i += 8) {
      Store8(d + i, LrDoubled8(Load8(s + i), Load8(d + i), k, m2));
      m2 = _mm256_add_epi16(m2, adv);
    }
    if (groups < b.w) Store8(d + b.w - 8, tail);
  }
}

}  // namespace

__attribute__((target("avx2"))) void LRShadedAvx2(const RampBlock& b) {
  if (b.w < 8) {
    LRShadedSse2(b);
    return;
  }
  if (RampStaysNonNegative(b)) {
    LRShadedDoubledAvx2(b);
    return;
  }
  const __m256i k = _mm256_set1_epi32(static_cast<int32_t>(b.key));
  const __m256i adv = _mm256_set1_epi16(static_cast<int16_t>(8 * b.step));
  __m256i startLo, startHi, tailLo, tailHi;
  OctetLanes(b.m0, b.step, &startLo, &startHi);
  OctetLanes(static_cast<uint16_t>(b.m0 + (b.w - 8) * b.step), b.step, &tailLo, &tailHi);
  const int32_t groups = b.w & ~7;
  for (int32_t v = 0; v < b.h; ++v) {
    uint32_t* d = b.d + static_cast<size_t>(v) * b.dPitch;
    const uint32_t* s = b.s + static_cast<size_t>(v) * b.sPitch;
    const __m256i tail = Lr8(Load8(s + b.w - 8), Load8(d + b.w - 8), k, tailLo, tailHi);
    __m256i mlo = startLo, mhi = startHi;
    for (int32_t i = 0; i < groups; i += 8) {
      Store8(d + i, Lr8(Load8(s + i), Load8(d + i), k, mlo, mhi));
      mlo = _mm256_add_epi16(mlo, adv);
      mhi = _mm256_add_epi16(mhi, adv);
    }
    if (groups < b.w) Store8(d + b.w - 8, tail);
  }
}

#endif

#endif

}  // namespace blit

void TVideo::PutSpriteLRShaded(MYSURFACE* dest, int32_t x, int32_t y, int32_t kx, int32_t ky, int32_t BrLeft,
                               int32_t BrRight, const MYSURFACE* surf, const tagRECT* ClipRect) {
  MYSURFACE* target;
  blit::BlitClip c;
  if (!blit::SetUpBlit(this, dest, x, y, kx, ky, surf, ClipRect, &target, &c)) return;
  // Unsigned so that the 16-bit wrap-around is well defined; the first
  // multiplier is the unsigned residue shifted, the step the signed one.
  BrLeft = blit::ClampLight(BrLeft);
  BrRight = blit::ClampLight(BrRight);
  const int32_t h = 256 * (BrRight - BrLeft) / 29;
  const uint32_t start =
      static_cast<uint32_t>(256 * BrLeft) + static_cast<uint32_t>(h) * static_cast<uint32_t>(c.sx);
  const uint16_t m0 = static_cast<uint16_t>((start & 0xFFFF) >> 1);
  const uint16_t step = static_cast<uint16_t>(static_cast<int16_t>(h) >> 1);
  const blit::RampBlock block{target->data + static_cast<size_t>(c.y1) * target->kx + c.x1,
                              surf->data + static_cast<size_t>(c.sy) * surf->kx + c.sx,
                              target->kx,
                              surf->kx,
                              c.kx1,
                              c.ky1,
                              surf->data[0],
                              m0,
                              step};
  blit::Kernels().lrShaded(block);
}
