// Alpha-blended keyed drawing (PutSpriteAlpha): the cursors.
//
// With a the source pixel's alpha byte, each byte (alpha included) becomes
// floor(s * a / 256) + floor(d * (32767 - 128 a) / 32768): the 16-bit lane
// arithmetic of a high product with the multipliers 128 a and 32767 - 128 a.
// The sum never exceeds 254. Alpha 0 leaves the destination, 255 copies.
#include "video/blit_local.h"

#if VORN_BLIT_SSE2
#include <immintrin.h>
#endif

namespace blit {
namespace {

inline uint32_t BlendPixel(uint32_t d, uint32_t s, uint32_t a) {
  const uint32_t back = 32767 - 128 * a;
  uint32_t r = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const uint32_t sb = (s >> shift) & 0xFF, db = (d >> shift) & 0xFF;
    r |= (((sb * a) >> 8) + ((db * back) >> 15)) << shift;
  }
  return r;
}

void AlphaRowScalar(uint32_t* d, const uint32_t* s, int32_t n, uint32_t key) {
  for (int32_t i = 0; i < n; ++i) {
    if (s[i] == key) continue;
    const uint32_t a = s[i] >> 24;
    if (a == 0) continue;
    d[i] = a == 255 ? s[i] : BlendPixel(d[i], s[i], a);
  }
}

// Calls row(d, s) for every row of the block.
template <class Row>
inline __attribute__((always_inline)) void ForBlockRows(const RowBlock& b, Row row) {
  for (int32_t v = 0; v < b.h; ++v) {
    row(b.d + static_cast<size_t>(v) * b.dPitch, b.s + static_cast<size_t>(v) * b.sPitch);
  }
}

}  // namespace

void AlphaScalar(const RowBlock& b) {
  ForBlockRows(b, [&](uint32_t* d, const uint32_t* s) { AlphaRowScalar(d, s, b.w, b.key); });
}

#if VORN_BLIT_SSE2

namespace {

// Four pixels blended without widening: the even bytes (blue, red) and the
// odd bytes (green, alpha) each sit in the low half of a 16-bit lane, and
// every lane of a pixel gets that pixel's two multipliers, doubled and
// unsigned: 256 a and 65534 - 256 a. The unsigned high product of c and 2 F
// is floor(c F / 32768), so the terms are exactly floor(s a / 256) and
// floor(d (32767 - 128 a) / 32768); their sum (at most 254) fits a byte.
// high is the source with only its alpha bytes (a << 24).
inline __m128i Blend4(__m128i sv, __m128i dv, __m128i high) {
  const __m128i lowBytes = _mm_set1_epi16(0x00FF);
  const __m128i front = _mm_or_si128(high, _mm_srli_epi32(high, 16));  // 256 a in both halves
  const __m128i back = _mm_sub_epi16(_mm_set1_epi16(-2), front);       // 65534 - 256 a
  const __m128i even = _mm_add_epi16(_mm_mulhi_epu16(_mm_and_si128(sv, lowBytes), front),
                                     _mm_mulhi_epu16(_mm_and_si128(dv, lowBytes), back));
  const __m128i odd = _mm_add_epi16(_mm_mulhi_epu16(_mm_srli_epi16(sv, 8), front),
                                    _mm_mulhi_epu16(_mm_srli_epi16(dv, 8), back));
  return _mm_or_si128(even, _mm_slli_epi16(odd, 8));
}

#if VORN_BLIT_AVX2
__attribute__((target("avx2"))) inline __m256i Blend8(__m256i sv, __m256i dv) {
  const __m256i lowBytes = _mm256_set1_epi16(0x00FF);
  const __m256i front =
      _mm256_or_si256(_mm256_and_si256(sv, _mm256_set1_epi32(static_cast<int32_t>(0xFF000000))),
                      _mm256_and_si256(_mm256_srli_epi32(sv, 16), _mm256_set1_epi32(0x0000FF00)));
  const __m256i back = _mm256_sub_epi16(_mm256_set1_epi16(-2), front);
  const __m256i even = _mm256_add_epi16(_mm256_mulhi_epu16(_mm256_and_si256(sv, lowBytes), front),
                                        _mm256_mulhi_epu16(_mm256_and_si256(dv, lowBytes), back));
  const __m256i odd = _mm256_add_epi16(_mm256_mulhi_epu16(_mm256_srli_epi16(sv, 8), front),
                                       _mm256_mulhi_epu16(_mm256_srli_epi16(dv, 8), back));
  return _mm256_or_si256(even, _mm256_slli_epi16(odd, 8));
}

// Eight pixels blended, those with alpha 255 (full) copied instead.
__attribute__((target("avx2"))) inline __m256i Alpha8(__m256i sv, __m256i dv, __m256i full) {
  return _mm256_blendv_epi8(Blend8(sv, dv), sv, full);
}
#endif

// a where the mask is clear, b where it is set.
inline __m128i Select(__m128i a, __m128i b, __m128i where) {
  return _mm_xor_si128(a, _mm_and_si128(_mm_xor_si128(a, b), where));
}
// Four pixels at a time, each left alone (key or alpha 0), copied (alpha
// 255) or blended. A group whose pixels are all left alone is skipped and
// one with nothing to blend is only copied (cursors are mostly transparent
// around an opaque shape); otherwise all three results are formed and the
// masks pick, with no branch per pixel.
// When the key's own alpha is 0, a keyed pixel has alpha 0 as well and the
// alpha test alone finds every pixel left alone.
template <bool KeyHasAlpha>
inline void AlphaRowSse2(uint32_t* d, const uint32_t* s, int32_t n, uint32_t key, __m128i k,
                         __m128i alphaBytes) {
  int32_t i = 0;
  for (; i + 4 <= n; i += 4) {
    const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    const __m128i high = _mm_and_si128(sv, alphaBytes);
    __m128i keep = _mm_cmpeq_epi32(high, _mm_setzero_si128());
    if (KeyHasAlpha) keep = _mm_or_si128(keep, _mm_cmpeq_epi32(sv, k));
    const int32_t keepBits = _mm_movemask_epi8(keep);
    if (keepBits == 0xFFFF) continue;
    const __m128i full = _mm_cmpeq_epi32(high, alphaBytes);
    __m128i* const out = reinterpret_cast<__m128i*>(d + i);
    if ((keepBits | _mm_movemask_epi8(full)) == 0xFFFF) {
      // Copies, and perhaps pixels left alone.
      _mm_storeu_si128(out, keepBits == 0 ? sv : Select(sv, _mm_loadu_si128(out), keep));
      continue;
    }
    const __m128i dv = _mm_loadu_si128(out);
    // Alpha 255 takes the source, then the key and alpha 0 the destination.
    _mm_storeu_si128(out, Select(Select(Blend4(sv, dv, high), sv, full), dv, keep));
  }
  AlphaRowScalar(d + i, s + i, n - i, key);
}

}  // namespace

// The constants are set up once per block.
__attribute__((aligned(64))) void AlphaSse2(const RowBlock& b) {
  const __m128i k = _mm_set1_epi32(static_cast<int32_t>(b.key));
  const __m128i alphaBytes = _mm_set1_epi32(static_cast<int32_t>(0xFF000000));
  if ((b.key >> 24) == 0) {
    ForBlockRows(
        b, [&](uint32_t* d, const uint32_t* s) { AlphaRowSse2<false>(d, s, b.w, b.key, k, alphaBytes); });
  } else {
    ForBlockRows(
        b, [&](uint32_t* d, const uint32_t* s) { AlphaRowSse2<true>(d, s, b.w, b.key, k, alphaBytes); });
  }
}

namespace {

#if VORN_BLIT_AVX2
__attribute__((target("avx2"))) inline void AlphaRowAvx2(uint32_t* d, const uint32_t* s, int32_t n,
                                                         uint32_t key) {
  const __m256i k = _mm256_set1_epi32(static_cast<int32_t>(key));
  const __m256i z = _mm256_setzero_si256();
  const __m256i opaque = _mm256_set1_epi32(255);
  int32_t i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
    const __m256i a = _mm256_srli_epi32(sv, 24);
    const __m256i keep = _mm256_or_si256(_mm256_cmpeq_epi32(sv, k), _mm256_cmpeq_epi32(a, z));
    if (_mm256_movemask_epi8(keep) == -1) continue;
    const __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
    const __m256i full = _mm256_cmpeq_epi32(a, opaque);
    __m256i drawn = sv;
    if (_mm256_movemask_epi8(_mm256_or_si256(keep, full)) != -1) drawn = Alpha8(sv, dv, full);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), _mm256_blendv_epi8(drawn, dv, keep));
  }
  if (i < n) {
    const __m256i m = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(TailMask + 8 - (n - i)));
    const __m256i sv = _mm256_maskload_epi32(reinterpret_cast<const int*>(s + i), m);
    const __m256i dv = _mm256_maskload_epi32(reinterpret_cast<const int*>(d + i), m);
    const __m256i a = _mm256_srli_epi32(sv, 24);
    const __m256i keep = _mm256_or_si256(_mm256_cmpeq_epi32(sv, k), _mm256_cmpeq_epi32(a, z));
    const __m256i drawn = Alpha8(sv, dv, _mm256_cmpeq_epi32(a, opaque));
    _mm256_maskstore_epi32(reinterpret_cast<int*>(d + i), _mm256_andnot_si256(keep, m), drawn);
  }
}
#endif

}  // namespace

#if VORN_BLIT_AVX2
__attribute__((target("avx2"))) void AlphaAvx2(const RowBlock& b) {
  ForBlockRows(b, [&](uint32_t* d, const uint32_t* s) { AlphaRowAvx2(d, s, b.w, b.key); });
}
#endif

#endif

}  // namespace blit

// The picture's own size is drawn.
void TVideo::PutSpriteAlpha(MYSURFACE* dest, int32_t x, int32_t y, const MYSURFACE* surf,
                            const tagRECT* ClipRect) {
  if (surf == nullptr) return;
  MYSURFACE* target;
  blit::BlitClip c;
  if (!blit::SetUpBlit(this, dest, x, y, surf->kx, surf->ky, surf, ClipRect, &target, &c)) return;
  blit::Kernels().alpha(blit::RowBlock{target->data + static_cast<size_t>(c.y1) * target->kx + c.x1,
                                       surf->data + static_cast<size_t>(c.sy) * surf->kx + c.sx, target->kx,
                                       surf->kx, c.kx1, c.ky1, surf->data[0]});
}
