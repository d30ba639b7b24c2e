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

// Every row has the same multipliers, so they are set up once per block. A
// picture narrower than a group goes to the scalar loop. Otherwise a row is
// drawn in groups of four (eight) pixels: a group whose pixels are all keyed
// is skipped, and one with no keyed pixel is stored without reading the
// destination (wall pictures are keyed above and below the slanted wall).
// The last, partial group of a row is redone as the row's last four (eight)
// pixels: a pixel's result depends only on its source pixel, its multiplier
// and the destination before the row, so drawing it twice changes nothing.
// That group is worked out from the destination before any store of the row
// and stored last: loading it after the stores it overlaps would stall the
// load until they retire (a failed store-to-load forward), every row.
//
// A ramp type holds the multipliers of one group: Shade(sv) shades the
// group, Next() moves them on to the following group.
namespace {

inline __m128i Load4(const uint32_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void Store4(uint32_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

// The widened lanes of Shade4, for any multipliers.
struct SplitRamp4 {
  __m128i lo, hi, adv;
  SplitRamp4(uint16_t m, uint16_t step) : adv(_mm_set1_epi16(static_cast<int16_t>(4 * step))) {
    QuadLanes(m, step, &lo, &hi);
  }
  __m128i Shade(__m128i sv) const { return Shade4(sv, lo, hi); }
  void Next() {
    lo = _mm_add_epi16(lo, adv);
    hi = _mm_add_epi16(hi, adv);
  }
};

// The doubled lanes of ShadeDoubled4, for multipliers in 0..32767.
struct DoubledRamp4 {
  __m128i m2, adv;
  DoubledRamp4(uint16_t m, uint16_t step)
      : m2(DoubledQuad(m, step)), adv(_mm_set1_epi16(static_cast<int16_t>(8 * step))) {}
  __m128i Shade(__m128i sv) const { return ShadeDoubled4(sv, m2); }
  void Next() { m2 = _mm_add_epi16(m2, adv); }
};

// Four pixels as drawn over d into *out; false when all are keyed.
template <class Ramp>
inline bool Lr4(const uint32_t* s, const uint32_t* d, __m128i k, const Ramp& m, __m128i* out) {
  const __m128i sv = Load4(s);
  const __m128i keyed = _mm_cmpeq_epi32(sv, k);
  const int32_t bits = _mm_movemask_epi8(keyed);
  if (bits == 0xFFFF) return false;
  *out = m.Shade(sv);
  if (bits != 0) *out = _mm_or_si128(_mm_and_si128(keyed, Load4(d)), _mm_andnot_si128(keyed, *out));
  return true;
}

template <class Ramp>
void LRShadedRowsSse2(const RampBlock& b) {
  const __m128i k = _mm_set1_epi32(static_cast<int32_t>(b.key));
  const Ramp start(b.m0, b.step);
  const Ramp tailM(static_cast<uint16_t>(b.m0 + (b.w - 4) * b.step), b.step);
  const int32_t w = b.w, groups = w & ~3;
  const size_t dPitch = b.dPitch, sPitch = b.sPitch;
  uint32_t* d = b.d;
  const uint32_t* s = b.s;
  for (int32_t v = b.h; v > 0; --v, d += dPitch, s += sPitch) {
    __m128i tail, g;
    const bool drawTail = groups < w && Lr4(s + w - 4, d + w - 4, k, tailM, &tail);
    Ramp m = start;
    for (int32_t i = 0; i < groups; i += 4, m.Next()) {
      if (Lr4(s + i, d + i, k, m, &g)) Store4(d + i, g);
    }
    if (drawTail) Store4(d + w - 4, tail);
  }
}

// A ramp whose multipliers all lie in 0..32767 (none wraps or goes below
// 0) can take the doubled lanes; it is linear and starts in that range, so
// its last multiplier decides.
inline bool RampStaysNonNegative(const RampBlock& b) {
  const int32_t last = b.m0 + (b.w - 1) * static_cast<int16_t>(b.step);
  return last >= 0 && last <= 32767;
}

}  // namespace

void LRShadedSse2(const RampBlock& b) {
  if (b.w < 4) {
    LRShadedScalar(b);
  } else if (RampStaysNonNegative(b)) {
    LRShadedRowsSse2<DoubledRamp4>(b);
  } else {
    LRShadedRowsSse2<SplitRamp4>(b);
  }
}

#if VORN_BLIT_AVX2
namespace {

__attribute__((target("avx2"))) inline __m256i Load8(const uint32_t* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}
__attribute__((target("avx2"))) inline void Store8(uint32_t* p, __m256i v) {
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
}

// As SplitRamp4 and DoubledRamp4, eight pixels.
struct SplitRamp8 {
  __m256i lo, hi, adv;
  __attribute__((target("avx2"))) SplitRamp8(uint16_t m, uint16_t step)
      : adv(_mm256_set1_epi16(static_cast<int16_t>(8 * step))) {
    OctetLanes(m, step, &lo, &hi);
  }
  __attribute__((target("avx2"))) __m256i Shade(__m256i sv) const { return Shade8(sv, lo, hi); }
  __attribute__((target("avx2"))) void Next() {
    lo = _mm256_add_epi16(lo, adv);
    hi = _mm256_add_epi16(hi, adv);
  }
};

struct DoubledRamp8 {
  __m256i m2, adv;
  __attribute__((target("avx2"))) DoubledRamp8(uint16_t m, uint16_t step)
      : m2(DoubledOctet(m, step)), adv(_mm256_set1_epi16(static_cast<int16_t>(16 * step))) {}
  __attribute__((target("avx2"))) __m256i Shade(__m256i sv) const { return ShadeDoubled8(sv, m2); }
  __attribute__((target("avx2"))) void Next() { m2 = _mm256_add_epi16(m2, adv); }
};

// As Lr4, eight pixels.
template <class Ramp>
__attribute__((target("avx2"))) inline bool Lr8(const uint32_t* s, const uint32_t* d, __m256i k,
                                                const Ramp& m, __m256i* out) {
  const __m256i sv = Load8(s);
  const __m256i keyed = _mm256_cmpeq_epi32(sv, k);
  const int32_t bits = _mm256_movemask_ps(_mm256_castsi256_ps(keyed));
  if (bits == 0xFF) return false;
  *out = m.Shade(sv);
  if (bits != 0) *out = _mm256_blendv_epi8(*out, Load8(d), keyed);
  return true;
}

template <class Ramp>
__attribute__((target("avx2"))) void LRShadedRowsAvx2(const RampBlock& b) {
  const __m256i k = _mm256_set1_epi32(static_cast<int32_t>(b.key));
  const Ramp start(b.m0, b.step);
  const Ramp tailM(static_cast<uint16_t>(b.m0 + (b.w - 8) * b.step), b.step);
  const int32_t w = b.w, groups = w & ~7;
  const size_t dPitch = b.dPitch, sPitch = b.sPitch;
  uint32_t* d = b.d;
  const uint32_t* s = b.s;
  for (int32_t v = b.h; v > 0; --v, d += dPitch, s += sPitch) {
    __m256i tail, g;
    const bool drawTail = groups < w && Lr8(s + w - 8, d + w - 8, k, tailM, &tail);
    Ramp m = start;
    for (int32_t i = 0; i < groups; i += 8, m.Next()) {
      if (Lr8(s + i, d + i, k, m, &g)) Store8(d + i, g);
    }
    if (drawTail) Store8(d + w - 8, tail);
  }
}

}  // namespace

__attribute__((target("avx2"))) void LRShadedAvx2(const RampBlock& b) {
  if (b.w < 8) {
    LRShadedSse2(b);
  } else if (RampStaysNonNegative(b)) {
    LRShadedRowsAvx2<DoubledRamp8>(b);
  } else {
    LRShadedRowsAvx2<SplitRamp8>(b);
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
