// SIMD helpers shared by the two light-shading families (wall ramp and floor).
//
// A channel c times a multiplier M is the high 16 bits of (c << 1) * M in a
// signed 16-bit lane (pmulhw), packed back to bytes with unsigned
// saturation: exactly ShadeChannel of blit_local.h, including 0 for M < 0.
// Pixels are widened two per 128-bit register (four 16-bit lanes each), so
// a multiplier register holds pixel k's M in lanes 0..3 and pixel k + 1's M
// in lanes 4..7; every addition wraps modulo 65536 like the scalar M.
#pragma once

#include <cstdint>

#include "video/blit_local.h"

#if VORN_BLIT_SSE2
#include <immintrin.h>

namespace blit {

// The multiplier registers of Shade4 for a ramp whose pixel 0 has m:
// lo = {m x4, m + step x4}, hi = lo + 2 step.
inline void QuadLanes(uint16_t m, uint16_t step, __m128i* lo, __m128i* hi) {
  const __m128i s = _mm_set1_epi16(static_cast<int16_t>(step));
  const __m128i secondPixel = _mm_setr_epi16(0, 0, 0, 0, -1, -1, -1, -1);
  *lo = _mm_add_epi16(_mm_set1_epi16(static_cast<int16_t>(m)), _mm_and_si128(s, secondPixel));
  *hi = _mm_add_epi16(*lo, _mm_add_epi16(s, s));
}

// Four pixels shaded; mlo holds the multipliers of pixels 0 and 1, mhi of 2 and 3.
inline __m128i Shade4(__m128i sv, __m128i mlo, __m128i mhi) {
  const __m128i z = _mm_setzero_si128();
  const __m128i lo = _mm_mulhi_epi16(_mm_slli_epi16(_mm_unpacklo_epi8(sv, z), 1), mlo);
  const __m128i hi = _mm_mulhi_epi16(_mm_slli_epi16(_mm_unpackhi_epi8(sv, z), 1), mhi);
  return _mm_packus_epi16(lo, hi);
}

#if VORN_BLIT_AVX2
// Eight pixels p0..p7: the byte unpacks work inside each 128-bit half, so
// mlo holds the multipliers of p0, p1 | p4, p5 and mhi of p2, p3 | p6, p7.
__attribute__((target("avx2"))) inline __m256i Shade8(__m256i sv, __m256i mlo, __m256i mhi) {
  const __m256i z = _mm256_setzero_si256();
  const __m256i lo = _mm256_mulhi_epi16(_mm256_slli_epi16(_mm256_unpacklo_epi8(sv, z), 1), mlo);
  const __m256i hi = _mm256_mulhi_epi16(_mm256_slli_epi16(_mm256_unpackhi_epi8(sv, z), 1), mhi);
  return _mm256_packus_epi16(lo, hi);
}

// The multiplier registers of Shade8 for a ramp whose pixel 0 has m:
// lo = {m, m + step | m + 4 step, m + 5 step}, hi = lo + 2 step.
__attribute__((target("avx2"))) inline void OctetLanes(uint16_t m, uint16_t step, __m256i* lo, __m256i* hi) {
  const __m256i s = _mm256_set1_epi16(static_cast<int16_t>(step));
  // Pixel k of a half holds k (0, 1, 4 or 5) steps.
  const __m256i steps = _mm256_setr_epi16(0, 0, 0, 0, 1, 1, 1, 1, 4, 4, 4, 4, 5, 5, 5, 5);
  *lo = _mm256_add_epi16(_mm256_set1_epi16(static_cast<int16_t>(m)), _mm256_mullo_epi16(s, steps));
  *hi = _mm256_add_epi16(*lo, _mm256_add_epi16(s, s));
}
#endif

// The doubled lanes, for multipliers known to lie in 0..32767: every
// 16-bit lane of pixel k holds 2 M_k (at most 65534, so unsigned), and a
// byte c times it is the unsigned high product of c and 2 M_k, which is
// floor(c M_k / 32768), at most 254: exactly Shade4's result for such M.
// The even bytes (blue, red) and the odd bytes (green, alpha) each sit in
// the low half of a 16-bit lane, so there is no widening or packing.
inline __m128i ShadeDoubled4(__m128i sv, __m128i m2) {
  const __m128i lowBytes = _mm_set1_epi16(0x00FF);
  const __m128i even = _mm_mulhi_epu16(_mm_and_si128(sv, lowBytes), m2);
  const __m128i odd = _mm_mulhi_epu16(_mm_srli_epi16(sv, 8), m2);
  return _mm_or_si128(even, _mm_slli_epi16(odd, 8));
}

// The doubled lanes of pixels 0..3 of a ramp whose pixel 0 has m; the sums
// wrap modulo 65536, which is exact while every 2 M_k is below 65536.
inline __m128i DoubledQuad(uint16_t m, uint16_t step) {
  const __m128i steps = _mm_setr_epi16(0, 0, 1, 1, 2, 2, 3, 3);
  return _mm_add_epi16(_mm_set1_epi16(static_cast<int16_t>(2 * m)),
                       _mm_mullo_epi16(_mm_set1_epi16(static_cast<int16_t>(2 * step)), steps));
}

#if VORN_BLIT_AVX2
__attribute__((target("avx2"))) inline __m256i ShadeDoubled8(__m256i sv, __m256i m2) {
  const __m256i lowBytes = _mm256_set1_epi16(0x00FF);
  const __m256i even = _mm256_mulhi_epu16(_mm256_and_si256(sv, lowBytes), m2);
  const __m256i odd = _mm256_mulhi_epu16(_mm256_srli_epi16(sv, 8), m2);
  return _mm256_or_si256(even, _mm256_slli_epi16(odd, 8));
}

// The doubled lanes of pixels 0..7.
__attribute__((target("avx2"))) inline __m256i DoubledOctet(uint16_t m, uint16_t step) {
  const __m256i steps = _mm256_setr_epi16(0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7);
  return _mm256_add_epi16(_mm256_set1_epi16(static_cast<int16_t>(2 * m)),
                          _mm256_mullo_epi16(_mm256_set1_epi16(static_cast<int16_t>(2 * step)), steps));
}
#endif

}  // namespace blit

#endif
