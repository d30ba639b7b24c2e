// Keyed drawing with shadow pixels (PutSpriteShadow): objects, units and
// projectiles. Source pixels equal to the shadow key darken the destination.
#include "video/blit_local.h"

#if VORN_BLIT_SSE2
#include <immintrin.h>
#endif

namespace blit {

void ShadowRowScalar(uint32_t* d, const uint32_t* s, int32_t n, uint32_t key) {
  for (int32_t i = 0; i < n; ++i) {
    if (s[i] == key) continue;
    d[i] = s[i] == ShadowKey ? (d[i] >> 1) & HalfMask : s[i];
  }
}

#if VORN_BLIT_SSE2

void ShadowRowSse2(uint32_t* d, const uint32_t* s, int32_t n, uint32_t key) {
  const __m128i k = _mm_set1_epi32(static_cast<int32_t>(key));
  const __m128i shadow = _mm_set1_epi32(static_cast<int32_t>(ShadowKey));
  const __m128i half = _mm_set1_epi32(static_cast<int32_t>(HalfMask));
  int32_t i = 0;
  for (; i + 4 <= n; i += 4) {
    const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
    const __m128i dark = _mm_and_si128(_mm_srli_epi32(dv, 1), half);
    const __m128i isShadow = _mm_cmpeq_epi32(sv, shadow);
    const __m128i drawn = _mm_or_si128(_mm_and_si128(isShadow, dark), _mm_andnot_si128(isShadow, sv));
    const __m128i keyed = _mm_cmpeq_epi32(sv, k);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i),
                     _mm_or_si128(_mm_and_si128(keyed, dv), _mm_andnot_si128(keyed, drawn)));
  }
  ShadowRowScalar(d + i, s + i, n - i, key);
}

namespace {

#if VORN_BLIT_AVX2
// The shadow-keyed pixels darken the destination, the others replace it.
__attribute__((target("avx2"))) inline __m256i Drawn8(__m256i dv, __m256i sv, __m256i shadow, __m256i half) {
  const __m256i dark = _mm256_and_si256(_mm256_srli_epi32(dv, 1), half);
  return _mm256_blendv_epi8(sv, dark, _mm256_cmpeq_epi32(sv, shadow));
}
#endif

}  // namespace

#if VORN_BLIT_AVX2
__attribute__((target("avx2"))) void ShadowRowAvx2(uint32_t* d, const uint32_t* s, int32_t n, uint32_t key) {
  const __m256i k = _mm256_set1_epi32(static_cast<int32_t>(key));
  const __m256i shadow = _mm256_set1_epi32(static_cast<int32_t>(ShadowKey));
  const __m256i half = _mm256_set1_epi32(static_cast<int32_t>(HalfMask));
  int32_t i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
    const __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i),
                        _mm256_blendv_epi8(Drawn8(dv, sv, shadow, half), dv, _mm256_cmpeq_epi32(sv, k)));
  }
  if (i < n) {
    const __m256i m = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(TailMask + 8 - (n - i)));
    const __m256i sv = _mm256_maskload_epi32(reinterpret_cast<const int*>(s + i), m);
    const __m256i dv = _mm256_maskload_epi32(reinterpret_cast<const int*>(d + i), m);
    const __m256i write = _mm256_andnot_si256(_mm256_cmpeq_epi32(sv, k), m);
    _mm256_maskstore_epi32(reinterpret_cast<int*>(d + i), write, Drawn8(dv, sv, shadow, half));
  }
}
#endif

#endif

}  // namespace blit

void TVideo::PutSpriteShadow(MYSURFACE* dest, int32_t x, int32_t y, int32_t kx, int32_t ky,
                             const MYSURFACE* surf, const tagRECT* ClipRect) {
  MYSURFACE* target;
  blit::BlitClip c;
  if (!blit::SetUpBlit(this, dest, x, y, kx, ky, surf, ClipRect, &target, &c)) return;
  const blit::RowFn row = blit::Kernels().shadow;
  const uint32_t key = surf->data[0];
  blit::ForEachRow(target, surf, c, [&](uint32_t* d, const uint32_t* s, int32_t n) { row(d, s, n, key); });
}
