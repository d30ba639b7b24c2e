// Keyed drawing with shadow pixels (PutSpriteShadow): objects, units and
// projectiles. Source pixels equal to the shadow key darken the destination.
#include "video/blit_local.h"

#if VORN_BLIT_SSE2
#include <immintrin.h>
#endif

namespace blit {

namespace {

void ShadowRowScalar(uint32_t* d, const uint32_t* s, int32_t n, uint32_t key) {
  for (int32_t i = 0; i < n; ++i) {
    if (s[i] == key) continue;
    d[i] = s[i] == ShadowKey ? (d[i] >> 1) & HalfMask : s[i];
  }
}

}  // namespace

void ShadowScalar(const RowBlock& b) {
  for (int32_t v = 0; v < b.h; ++v) {
    ShadowRowScalar(b.d + static_cast<size_t>(v) * b.dPitch, b.s + static_cast<size_t>(v) * b.sPitch, b.w,
                    b.key);
  }
}

#if VORN_BLIT_SSE2

// The SIMD kernels work a row in groups; a group whose pixels are all keyed
// is skipped, and one with neither keyed nor shadow pixels is stored without
// reading the destination (units and objects have wide keyed borders around
// a solid body). A partial last group is redone as the row's last group, as
// in the wall ramp (blit_lr.cpp): it is worked out from the destination
// before the row's other stores and stored last, so that the pixels it
// shares with the group before it come out the same.
namespace {

inline __m128i Load4(const uint32_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }

// a where the mask is clear, b where it is set.
inline __m128i Select(__m128i a, __m128i b, __m128i where) {
  return _mm_xor_si128(a, _mm_and_si128(_mm_xor_si128(a, b), where));
}

// Four pixels as drawn over d; false when all are keyed (nothing to store).
inline bool Shadow4(const uint32_t* s, const uint32_t* d, __m128i k, __m128i shadow, __m128i* out) {
  const __m128i sv = Load4(s);
  const __m128i keyed = _mm_cmpeq_epi32(sv, k);
  const int32_t keyedBits = _mm_movemask_epi8(keyed);
  if (keyedBits == 0xFFFF) return false;
  const __m128i dark = _mm_cmpeq_epi32(sv, shadow);
  if ((keyedBits | _mm_movemask_epi8(dark)) == 0) {
    *out = sv;
    return true;
  }
  const __m128i dv = Load4(d);
  const __m128i half = _mm_and_si128(_mm_srli_epi32(dv, 1), _mm_set1_epi32(static_cast<int32_t>(HalfMask)));
  *out = Select(Select(sv, half, dark), dv, keyed);
  return true;
}

}  // namespace

void ShadowSse2(const RowBlock& b) {
  if (b.w < 4) {
    ShadowScalar(b);
    return;
  }
  const __m128i k = _mm_set1_epi32(static_cast<int32_t>(b.key));
  const __m128i shadow = _mm_set1_epi32(static_cast<int32_t>(ShadowKey));
  const int32_t w = b.w, groups = w & ~3;
  const size_t dPitch = b.dPitch, sPitch = b.sPitch;
  uint32_t* d = b.d;
  const uint32_t* s = b.s;
  for (int32_t v = b.h; v > 0; --v, d += dPitch, s += sPitch) {
    __m128i tail, g;
    const bool drawTail = groups < w && Shadow4(s + w - 4, d + w - 4, k, shadow, &tail);
    for (int32_t i = 0; i < groups; i += 4) {
      if (Shadow4(s + i, d + i, k, shadow, &g)) _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), g);
    }
    if (drawTail) _mm_storeu_si128(reinterpret_cast<__m128i*>(d + w - 4), tail);
  }
}

#if VORN_BLIT_AVX2
namespace {

__attribute__((target("avx2"))) inline __m256i Load8(const uint32_t* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

// As Shadow4, eight pixels.
__attribute__((target("avx2"))) inline bool Shadow8(const uint32_t* s, const uint32_t* d, __m256i k,
                                                    __m256i shadow, __m256i* out) {
  const __m256i sv = Load8(s);
  const __m256i keyed = _mm256_cmpeq_epi32(sv, k);
  const int32_t keyedBits = _mm256_movemask_ps(_mm256_castsi256_ps(keyed));
  if (keyedBits == 0xFF) return false;
  const __m256i dark = _mm256_cmpeq_epi32(sv, shadow);
  if ((keyedBits | _mm256_movemask_ps(_mm256_castsi256_ps(dark))) == 0) {
    *out = sv;
    return true;
  }
  const __m256i dv = Load8(d);
  const __m256i half =
      _mm256_and_si256(_mm256_srli_epi32(dv, 1), _mm256_set1_epi32(static_cast<int32_t>(HalfMask)));
  *out = _mm256_blendv_epi8(_mm256_blendv_epi8(sv, half, dark), dv, keyed);
  return true;
}

}  // namespace

__attribute__((target("avx2"))) void ShadowAvx2(const RowBlock& b) {
  if (b.w < 8) {
    ShadowSse2(b);
    return;
  }
  const __m256i k = _mm256_set1_epi32(static_cast<int32_t>(b.key));
  const __m256i shadow = _mm256_set1_epi32(static_cast<int32_t>(ShadowKey));
  const int32_t w = b.w, groups = w & ~7;
  const size_t dPitch = b.dPitch, sPitch = b.sPitch;
  uint32_t* d = b.d;
  const uint32_t* s = b.s;
  for (int32_t v = b.h; v > 0; --v, d += dPitch, s += sPitch) {
    __m256i tail, g;
    const bool drawTail = groups < w && Shadow8(s + w - 8, d + w - 8, k, shadow, &tail);
    for (int32_t i = 0; i < groups; i += 8) {
      if (Shadow8(s + i, d + i, k, shadow, &g)) _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), g);
    }
    if (drawTail) _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + w - 8), tail);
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
  blit::Kernels().shadow(blit::RowBlock{target->data + static_cast<size_t>(c.y1) * target->kx + c.x1,
                                        surf->data + static_cast<size_t>(c.sy) * surf->kx + c.sx, target->kx,
                                        surf->kx, c.kx1, c.ky1, surf->data[0]});
}
