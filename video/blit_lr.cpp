// Keyed drawing with a light ramp from the left to the right end of a wall
// picture (PutSpriteLRShaded).
//
// The ramp spans 29 columns (half a tile): h = trunc(256 (BrRight - BrLeft) / 29)
// is the change of light per column in 1/256 units; the 16-bit multiplier
// (128 per unit of light) starts at the first drawn column and grows by
// h >> 1 after every column, keyed or drawn, the same on every row.
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "video/blit_local.h"
#include "video/blit_shade_simd.h"

namespace blit {

void LRShadedRowScalar(uint32_t* d, const uint32_t* s, int32_t n, uint32_t key, uint16_t m0, uint16_t step) {
  uint16_t m = m0;
  for (int32_t i = 0; i < n; ++i, m = static_cast<uint16_t>(m + step)) {
    if (s[i] != key) d[i] = ShadePixel(s[i], m);
  }
}

#if defined(__x86_64__)

namespace {

inline void Lr4(uint32_t* d, const uint32_t* s, __m128i k, __m128i mlo, __m128i mhi) {
  const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
  const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d));
  const __m128i keyed = _mm_cmpeq_epi32(sv, k);
  const __m128i lit = Shade4(sv, mlo, mhi);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(d),
                   _mm_or_si128(_mm_and_si128(keyed, dv), _mm_andnot_si128(keyed, lit)));
}

__attribute__((target("avx2"))) inline void Lr8(uint32_t* d, const uint32_t* s, __m256i k, __m256i mlo,
                                                __m256i mhi) {
  const __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s));
  const __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(d),
                      _mm256_blendv_epi8(Shade8(sv, mlo, mhi), dv, _mm256_cmpeq_epi32(sv, k)));
}

}  // namespace

// A short row goes to the scalar loop. Otherwise the last, partial group is
// redone as the row's last four (eight) pixels: a pixel's result depends only
// on its source pixel and its multiplier, so drawing it twice changes nothing.
void LRShadedRowSse2(uint32_t* d, const uint32_t* s, int32_t n, uint32_t key, uint16_t m0, uint16_t step) {
  if (n < 4) {
    LRShadedRowScalar(d, s, n, key, m0, step);
    return;
  }
  const __m128i k = _mm_set1_epi32(static_cast<int32_t>(key));
  const __m128i adv = _mm_set1_epi16(static_cast<int16_t>(4 * step));
  __m128i mlo, mhi;
  QuadLanes(m0, step, &mlo, &mhi);
  int32_t i = 0;
  for (; i + 4 <= n; i += 4) {
    Lr4(d + i, s + i, k, mlo, mhi);
    mlo = _mm_add_epi16(mlo, adv);
    mhi = _mm_add_epi16(mhi, adv);
  }
  if (i < n) {
    // Back to pixel n - 4, (i + 4 - n) pixels before pixel i.
    const __m128i back = _mm_set1_epi16(static_cast<int16_t>((i + 4 - n) * step));
    Lr4(d + n - 4, s + n - 4, k, _mm_sub_epi16(mlo, back), _mm_sub_epi16(mhi, back));
  }
}

__attribute__((target("avx2"))) void LRShadedRowAvx2(uint32_t* d, const uint32_t* s, int32_t n, uint32_t key,
                                                     uint16_t m0, uint16_t step) {
  if (n < 8) {
    LRShadedRowSse2(d, s, n, key, m0, step);
    return;
  }
  const __m256i k = _mm256_set1_epi32(static_cast<int32_t>(key));
  const __m256i adv = _mm256_set1_epi16(static_cast<int16_t>(8 * step));
  __m256i mlo, mhi;
  OctetLanes(m0, step, &mlo, &mhi);
  int32_t i = 0;
  for (; i + 8 <= n; i += 8) {
    Lr8(d + i, s + i, k, mlo, mhi);
    mlo = _mm256_add_epi16(mlo, adv);
    mhi = _mm256_add_epi16(mhi, adv);
  }
  if (i < n) {
    // Back to pixel n - 8, (i + 8 - n) pixels before pixel i.
    const __m256i back = _mm256_set1_epi16(static_cast<int16_t>((i + 8 - n) * step));
    mlo = _mm256_sub_epi16(mlo, back);
    mhi = _mm256_sub_epi16(mhi, back);
    i = n - 8;
    Lr8(d + i, s + i, k, mlo, mhi);
  }
}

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
  const blit::RampRowFn row = blit::Kernels().lrShaded;
  const uint32_t key = surf->data[0];
  blit::ForEachRow(target, surf, c,
                   [&](uint32_t* d, const uint32_t* s, int32_t n) { row(d, s, n, key, m0, step); });
}
