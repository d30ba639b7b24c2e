// Opaque and colour-keyed copies (PutSprite) and blanking (Clear).
#include <cstring>

#include "video/blit_local.h"
#include "video/kept.h"

#if VORN_BLIT_SSE2
#include <immintrin.h>
#endif

namespace blit {

void CopyRowScalar(uint32_t* d, const uint32_t* s, int32_t n, uint32_t) {
  for (int32_t i = 0; i < n; ++i) d[i] = s[i];
}

void CopyKeyedRowScalar(uint32_t* d, const uint32_t* s, int32_t n, uint32_t key) {
  for (int32_t i = 0; i < n; ++i) {
    if (s[i] != key) d[i] = s[i];
  }
}

void FillRowScalar(uint32_t* d, int32_t n) {
  for (int32_t i = 0; i < n; ++i) d[i] = 0;
}

void ClearTileScalar(uint32_t* origin, int32_t pitch) {
  for (int32_t i = 0; i < TileH; ++i)
    FillRowScalar(origin + static_cast<ptrdiff_t>(i) * pitch + leftx[i], rightx[i] - leftx[i] + 1);
}

#if VORN_BLIT_SSE2

const int32_t TailMask[16] = {-1, -1, -1, -1, -1, -1, -1, -1, 0, 0, 0, 0, 0, 0, 0, 0};

// Blocks of 16 pixels, then 4, then single pixels.
void CopyRowSse2(uint32_t* d, const uint32_t* s, int32_t n, uint32_t) {
  int32_t i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + 4));
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + 8));
    const __m128i e = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + 12));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), a);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i + 4), b);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i + 8), c);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i + 12), e);
  }
  for (; i + 4 <= n; i += 4) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i),
                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i)));
  }
  for (; i < n; ++i) d[i] = s[i];
}

void CopyKeyedRowSse2(uint32_t* d, const uint32_t* s, int32_t n, uint32_t key) {
  const __m128i k = _mm_set1_epi32(static_cast<int32_t>(key));
  int32_t i = 0;
  for (; i + 4 <= n; i += 4) {
    const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
    const __m128i keyed = _mm_cmpeq_epi32(sv, k);
    const __m128i r = _mm_or_si128(_mm_and_si128(keyed, dv), _mm_andnot_si128(keyed, sv));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), r);
  }
  CopyKeyedRowScalar(d + i, s + i, n - i, key);
}

// The C library's fill is the fastest for long rows (a window's); the rows
// of a floor diamond (at most 58 pixels) cost less as a few stores than as a
// call that first works out its method: whole groups, then one more group
// that ends at the row's end and may overlap the last.
constexpr int32_t LongFill = 128;

// The zero register is hidden from the compiler (an empty asm): otherwise it
// turns the store loops back into a call of the C library's fill.
#if defined(__x86_64__)
#define VORN_HIDE_ZERO(z) asm("" : "+x"(z))
#else
#define VORN_HIDE_ZERO(z) (void)0
#endif

// 1 to 3 pixels.
inline void ZeroShortRow(uint32_t* d, int32_t n) {
  d[0] = 0;
  d[n - 1] = 0;
  d[n / 2] = 0;
}

// 1 <= n < LongFill pixels, z zero.
inline void ZeroRowSse2(uint32_t* d, int32_t n, __m128i z) {
  if (n < 4) {
    ZeroShortRow(d, n);
    return;
  }
  for (int32_t i = 0; i < n - 4; i += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), z);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(d + n - 4), z);
}

void FillRowSse2(uint32_t* d, int32_t n) {
  if (n >= LongFill) {
    std::memset(d, 0, static_cast<size_t>(n) * 4);
    return;
  }
  __m128i z = _mm_setzero_si128();
  VORN_HIDE_ZERO(z);
  ZeroRowSse2(d, n, z);
}

void ClearTileSse2(uint32_t* origin, int32_t pitch) {
  __m128i z = _mm_setzero_si128();
  VORN_HIDE_ZERO(z);
  for (int32_t i = 0; i < TileH; ++i)
    ZeroRowSse2(origin + static_cast<ptrdiff_t>(i) * pitch + leftx[i], rightx[i] - leftx[i] + 1, z);
}

#if VORN_BLIT_AVX2
__attribute__((target("avx2"))) inline void ZeroRowAvx2(uint32_t* d, int32_t n, __m256i z) {
  if (n < 8) {
    ZeroRowSse2(d, n, _mm256_castsi256_si128(z));
    return;
  }
  for (int32_t i = 0; i < n - 8; i += 8) _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), z);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + n - 8), z);
}

__attribute__((target("avx2"))) void FillRowAvx2(uint32_t* d, int32_t n) {
  if (n >= LongFill) {
    std::memset(d, 0, static_cast<size_t>(n) * 4);
    return;
  }
  __m256i z = _mm256_setzero_si256();
  VORN_HIDE_ZERO(z);
  ZeroRowAvx2(d, n, z);
}

__attribute__((target("avx2"))) void ClearTileAvx2(uint32_t* origin, int32_t pitch) {
  __m256i z = _mm256_setzero_si256();
  VORN_HIDE_ZERO(z);
  for (int32_t i = 0; i < TileH; ++i)
    ZeroRowAvx2(origin + static_cast<ptrdiff_t>(i) * pitch + leftx[i], rightx[i] - leftx[i] + 1, z);
}

// The C library's copy uses the widest registers itself; measured, it beats
// a hand loop of 256-bit moves on these row lengths.
void CopyRowAvx2(uint32_t* d, const uint32_t* s, int32_t n, uint32_t) {
  std::memcpy(d, s, static_cast<size_t>(n) * 4);
}

__attribute__((target("avx2"))) void CopyKeyedRowAvx2(uint32_t* d, const uint32_t* s, int32_t n,
                                                      uint32_t key) {
  const __m256i k = _mm256_set1_epi32(static_cast<int32_t>(key));
  int32_t i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
    const __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
    const __m256i r = _mm256_blendv_epi8(sv, dv, _mm256_cmpeq_epi32(sv, k));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), r);
  }
  if (i < n) {
    const __m256i m = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(TailMask + 8 - (n - i)));
    const __m256i sv = _mm256_maskload_epi32(reinterpret_cast<const int*>(s + i), m);
    const __m256i write = _mm256_andnot_si256(_mm256_cmpeq_epi32(sv, k), m);
    _mm256_maskstore_epi32(reinterpret_cast<int*>(d + i), write, sv);
  }
}
#endif

#endif

}  // namespace blit

void TVideo::PutSprite(MYSURFACE* dest, int32_t x, int32_t y, int32_t kx, int32_t ky, const MYSURFACE* surf,
                       const tagRECT* ClipRect, int32_t transp) {
  MYSURFACE* target;
  blit::BlitClip c;
  if (!blit::SetUpBlit(this, dest, x, y, kx, ky, surf, ClipRect, &target, &c)) return;
  const blit::RowFn row = transp != 0 ? blit::Kernels().copyKeyed : blit::Kernels().copy;
  const uint32_t key = surf->data[0];
  blit::ForEachRow(target, surf, c, [&](uint32_t* d, const uint32_t* s, int32_t n) { row(d, s, n, key); });
}

namespace {

// Copies the rows and columns of area (in the target) whose pixels differ
// from the source's; the box of the rows written, empty when none were.
// Comparing first costs a read of the target; writing a row that is equal
// costs as much and leaves its cache lines to be written back to memory.
tagRECT CopyChangedRows(MYSURFACE* target, const MYSURFACE* surf, const blit::BlitClip& c,
                        const tagRECT& area) {
  const blit::RowFn row = blit::Kernels().copy;
  const int32_t n = area.right - area.left;
  const size_t bytes = static_cast<size_t>(n) * sizeof(uint32_t);
  tagRECT written{};
  for (int32_t y = area.top; y < area.bottom; ++y) {
    uint32_t* d = target->data + static_cast<size_t>(y) * target->kx + area.left;
    const uint32_t* s =
        surf->data + static_cast<size_t>(c.sy + y - c.y1) * surf->kx + (c.sx + area.left - c.x1);
    if (std::memcmp(d, s, bytes) == 0) continue;
    row(d, s, n, 0);
    written = blit::Union(written, tagRECT{area.left, y, area.right, y + 1});
  }
  return written;
}

bool HoldsPicture(const MYSURFACE* target, const MYSURFACE* surf, const blit::BlitClip& c) {
  for (int32_t v = 0; v < c.ky1; ++v) {
    const uint32_t* d = target->data + static_cast<size_t>(c.y1 + v) * target->kx + c.x1;
    const uint32_t* s = surf->data + static_cast<size_t>(c.sy + v) * surf->kx + c.sx;
    if (std::memcmp(d, s, static_cast<size_t>(c.kx1) * sizeof(uint32_t)) != 0) return false;
  }
  return true;
}

}  // namespace

void TVideo::RefreshSprite(MYSURFACE* dest, int32_t x, int32_t y, int32_t kx, int32_t ky,
                           const MYSURFACE* surf, const tagRECT* ClipRect) {
  MYSURFACE* target;
  blit::BlitClip c;
  if (!blit::ClipBlit(this, dest, x, y, kx, ky, surf, ClipRect, &target, &c)) return;
  const tagRECT place = blit::DrawnRect(c);
  if (target != lpDDSBack) {
    NoteDrawn(target, place);
    CopyChangedRows(target, surf, c, place);
    return;
  }
  blit::KeptPlace* slot = kept->Slot(place);
  const bool unchanged = slot != nullptr && surf->Version != 0 && slot->surf == surf &&
                         slot->version == surf->Version && slot->sx == c.sx && slot->sy == c.sy;
  const tagRECT area = unchanged ? slot->dirty : place;
  if (!blit::IsEmpty(area)) {
    const tagRECT written = CopyChangedRows(target, surf, c, area);
    if (!blit::IsEmpty(written)) kept->Damage(written, slot);
  }
  if (unchanged && CheckKept) {
    ++Kept.skipped;
    if (!HoldsPicture(target, surf, c)) ++Kept.mismatches;
  }
  if (slot != nullptr) {
    *slot = surf->Version != 0 ? blit::KeptPlace{surf, surf->Version, c.sx, c.sy, place, tagRECT{}}
                               : blit::KeptPlace{};
  }
}

void TVideo::Clear(MYSURFACE* dest, const tagRECT* ClipRect) {
  MYSURFACE* target = blit::TargetOf(this, dest);
  if (target == nullptr || target->data == nullptr) return;
  const tagRECT r = blit::ClipRectOf(target, ClipRect);
  if (r.right <= r.left || r.bottom <= r.top) return;
  NoteDrawn(target, r);
  const blit::FillRowFn fill = blit::Kernels().fill;
  for (int32_t y = r.top; y < r.bottom; ++y) {
    fill(target->data + static_cast<size_t>(y) * target->kx + r.left, r.right - r.left);
  }
}
