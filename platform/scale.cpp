/*
 * Places a frame in a window and copies its pixels there, enlarged in whole blocks or shrunk by
 * picking source pixels. DrawFitted gets the rectangle from FitFrame, blackens the strips around
 * it if asked, then hands the picture to ScaleFrame, or to ResampleFrame when the factor is 0.
 * ScaleFrame widens one row at a time through the function its ScalePath selects. The path is
 * meant to be picked beforehand with ChooseScalePath, since drawing does not check what the CPU
 * supports.
 */
#include "platform/scale.h"

#include <immintrin.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace platform {

FrameFit FitFrame(int32_t fw, int32_t fh, int32_t dw, int32_t dh) {
  FrameFit f;
  // An empty frame or window gives the all-zero fit, which also keeps the divisions below from
  // dividing by zero.
  if (fw <= 0 || fh <= 0 || dw <= 0 || dh <= 0) return f;
  // A 640x480 frame in a 1920x1080 window gives min(3, 2, 16) = 2, so a 1280x960 picture at (320,
  // 60).
  f.factor = std::min({dw / fw, dh / fh, MaxScaleFactor});
  if (f.factor >= 1) {
    f.w = fw * f.factor;
    f.h = fh * f.factor;
  } else if (int64_t(dw) * fh <= int64_t(dh) * fw) {  // the width limits
    f.w = dw;
    // The product is taken in 64 bits so that large sizes cannot overflow. A very flat frame would
    // round to no rows at all: 1000x10 in 50x50 gives 50 * 10 / 1000 = 0, raised to 1.
    f.h = std::max<int32_t>(1, int32_t(int64_t(dw) * fh / fw));
  } else {
    f.h = dh;
    f.w = std::max<int32_t>(1, int32_t(int64_t(dh) * fw / fh));
  }
  f.x = (dw - f.w) / 2;
  f.y = (dh - f.h) / 2;
  return f;
}

namespace {

// One source row widened by `factor` into d (n source pixels).
void WidenScalar(uint32_t* d, const uint32_t* s, int32_t n, int32_t factor) {
  for (int32_t x = 0; x < n; x++)
    for (int32_t k = 0; k < factor; k++) *d++ = s[x];
}

void WidenSse2(uint32_t* d, const uint32_t* s, int32_t n, int32_t factor) {
  int32_t x = 0;
  if (factor == 2) {
    for (; x + 4 <= n; x += 4, d += 8) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_unpacklo_epi32(v, v));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 4), _mm_unpackhi_epi32(v, v));
    }
  } else if (factor == 3) {
    for (; x + 4 <= n; x += 4, d += 12) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x));
      // With source pixels 0 to 3, the three stores hold 0 0 0 1, then 1 1 2 2, then 2 3 3 3.
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_shuffle_epi32(v, _MM_SHUFFLE(1, 0, 0, 0)));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 4), _mm_shuffle_epi32(v, _MM_SHUFFLE(2, 2, 1, 1)));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 8), _mm_shuffle_epi32(v, _MM_SHUFFLE(3, 3, 3, 2)));
    }
  } else if (factor >= 4) {
    // Each pixel's block is covered by stores of four, the last one overlapping.
    for (; x < n; x++, d += factor) {
      const __m128i v = _mm_set1_epi32(int(s[x]));
      // Stops before the last four pixels, which the store below covers without writing past the
      // block: factor 9 stores at 0 and 4, then at 5.
      for (int32_t k = 0; k + 4 < factor; k += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(d + k), v);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + factor - 4), v);
    }
  }
  // The one to three pixels left over by factors 2 and 3; nothing is left for factors from 4 up.
  WidenScalar(d, s + x, n - x, factor);
}

// Eight source pixels become `factor` vectors; vector j holds pixels (8j + i) / factor.
__attribute__((target("avx2"))) void WidenAvx2(uint32_t* d, const uint32_t* s, int32_t n, int32_t factor) {
  __m256i index[MaxScaleFactor];
  for (int32_t j = 0; j < factor; j++) {
    alignas(32) int32_t lane[8];
    // For factor 3, vector 0 picks pixels 0 0 0 1 1 1 2 2, vector 1 picks 2 3 3 3 4 4 4 5 and
    // vector 2 picks 5 5 6 6 6 7 7 7.
    for (int32_t i = 0; i < 8; i++) lane[i] = (8 * j + i) / factor;
    index[j] = _mm256_load_si256(reinterpret_cast<const __m256i*>(lane));
  }
  int32_t x = 0;
  for (; x + 8 <= n; x += 8) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + x));
    for (int32_t j = 0; j < factor; j++, d += 8)
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), _mm256_permutevar8x32_epi32(v, index[j]));
  }
  WidenScalar(d, s + x, n - x, factor);
}

using WidenFn = void (*)(uint32_t*, const uint32_t*, int32_t, int32_t);

WidenFn Widen(ScalePath path) {
  switch (path) {
    case ScalePath::Avx2:
      return WidenAvx2;
    case ScalePath::Sse2:
      return WidenSse2;
    case ScalePath::Scalar:
      break;
  }
  return WidenScalar;
}

void FillRows(uint32_t* dst, int32_t pitch, int32_t x, int32_t y, int32_t w, int32_t h) {
  for (int32_t r = 0; r < h; r++) std::fill_n(dst + size_t(y + r) * pitch + x, w, 0u);
}

}  // namespace

bool ScalePathAvailable(ScalePath path) {
  switch (path) {
    case ScalePath::Avx2:
      return __builtin_cpu_supports("avx2");
    case ScalePath::Sse2:
      return __builtin_cpu_supports("sse2");
    case ScalePath::Scalar:
      break;
  }
  return true;
}

const char* ScalePathName(ScalePath path) {
  switch (path) {
    case ScalePath::Avx2:
      return "avx2";
    case ScalePath::Sse2:
      return "sse2";
    case ScalePath::Scalar:
      break;
  }
  return "scalar";
}

ScalePath ChooseScalePath() {
  const ScalePath all[] = {ScalePath::Avx2, ScalePath::Sse2, ScalePath::Scalar};
  // A name that is unknown, or whose path this CPU lacks, is ignored and the normal choice
  // follows.
  if (const char* forced = std::getenv("VORN_BLIT"))
    for (ScalePath p : all)
      if (std::strcmp(forced, ScalePathName(p)) == 0 && ScalePathAvailable(p)) return p;
  for (ScalePath p : all)
    if (ScalePathAvailable(p)) return p;
  return ScalePath::Scalar;
}

void ScaleFrame(ScalePath path, const uint32_t* src, int32_t fw, int32_t fh, uint32_t* dst, int32_t dstPitch,
                int32_t factor) {
  if (factor < 1 || factor > MaxScaleFactor) return;
  const WidenFn widen = Widen(path);
  const size_t rowBytes = size_t(fw) * size_t(factor) * sizeof(uint32_t);
  for (int32_t y = 0; y < fh; y++) {
    uint32_t* first = dst + size_t(y) * size_t(factor) * size_t(dstPitch);
    const uint32_t* row = src + size_t(y) * size_t(fw);
    if (factor == 1) {
      std::memcpy(first, row, rowBytes);
      continue;
    }
    widen(first, row, fw, factor);
    // The other rows of the block are copies of the widened one, so each source row is widened
    // just once. Only the picture's own bytes are copied, leaving whatever lies beyond it in the
    // pitch alone.
    for (int32_t k = 1; k < factor; k++) std::memcpy(first + size_t(k) * size_t(dstPitch), first, rowBytes);
  }
}

void ResampleFrame(const uint32_t* src, int32_t fw, int32_t fh, uint32_t* dst, int32_t dstPitch, int32_t dw,
                   int32_t dh) {
  for (int32_t y = 0; y < dh; y++) {
    // Rounding down keeps the index below fh, as y stays below dh: shrinking 480 rows to 240, row
    // 239 reads source row 478.
    const uint32_t* row = src + size_t(int64_t(y) * fh / dh) * size_t(fw);
    uint32_t* d = dst + size_t(y) * size_t(dstPitch);
    for (int32_t x = 0; x < dw; x++) d[x] = row[int64_t(x) * fw / dw];
  }
}

void DrawFitted(ScalePath path, const uint32_t* src, int32_t fw, int32_t fh, uint32_t* dst, int32_t dstPitch,
                int32_t dw, int32_t dh, bool clearBorder) {
  const FrameFit f = FitFrame(fw, fh, dw, dh);
  if (f.w <= 0 || f.h <= 0) return;
  if (clearBorder) {
    // The top and bottom strips span the window's width and the side strips only the picture's
    // height, so no pixel is cleared twice and the picture's area is not blackened first.
    FillRows(dst, dstPitch, 0, 0, dw, f.y);
    FillRows(dst, dstPitch, 0, f.y + f.h, dw, dh - f.y - f.h);
    FillRows(dst, dstPitch, 0, f.y, f.x, f.h);
    FillRows(dst, dstPitch, f.x + f.w, f.y, dw - f.x - f.w, f.h);
  }
  uint32_t* at = dst + size_t(f.y) * size_t(dstPitch) + size_t(f.x);
  if (f.factor >= 1) {
    ScaleFrame(path, src, fw, fh, at, dstPitch, f.factor);
  } else {
    ResampleFrame(src, fw, fh, at, dstPitch, f.w, f.h);
  }
}

}  // namespace platform
