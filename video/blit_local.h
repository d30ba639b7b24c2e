// Internals shared by the blitter families (video/blit_*.cpp).
//
// A blit is worked out once per call into a small record (BlitClip: what
// part of the source lands where; for the shaded routines also the light
// set-up); the pixel work is then done by a kernel taken from the table of
// the selected path (video/blit.h): row by row for the plain families, one
// call per block for the shadow, alpha and wall ramp families and per tile
// for the floor. Each family file holds its scalar reference kernel beside
// its SIMD twins.
#pragma once

#include <algorithm>
#include <cstdint>

#include "video/blit.h"
#include "video/video.h"

// The SSE2 kernels are built for x86-64 and for WebAssembly with SIMD (whose
// compiler maps the SSE2 intrinsics onto its own), the AVX2 kernels for
// x86-64 only; elsewhere, or with VORN_BLIT_PORTABLE defined, only the scalar
// path exists.
#if !defined(VORN_BLIT_PORTABLE) && defined(__x86_64__)
#define VORN_BLIT_SSE2 1
#define VORN_BLIT_AVX2 1
#elif !defined(VORN_BLIT_PORTABLE) && defined(__wasm_simd128__) && defined(__SSE2__)
#define VORN_BLIT_SSE2 1
#define VORN_BLIT_AVX2 0
#else
#define VORN_BLIT_SSE2 0
#define VORN_BLIT_AVX2 0
#endif

namespace blit {

// Shadow pixels of objects and units: pure yellow with alpha 0.
constexpr uint32_t ShadowKey = 0x00FFFF00;
// Keeps the low seven bits of red, green and blue after a shift by one.
constexpr uint32_t HalfMask = 0x007F7F7F;
// The floor diamond's bounding box, in pixels.
constexpr int32_t TileW = 58;
constexpr int32_t TileH = 40;

// The part of a picture that survives clipping: source pixel (sx + u, sy + v)
// goes to destination pixel (x1 + u, y1 + v), 0 <= u < kx1, 0 <= v < ky1.
struct BlitClip {
  int32_t sx, sy;
  int32_t x1, y1;
  int32_t kx1, ky1;
};

// The surface a blit draws into: dest, or the back buffer when dest is null.
MYSURFACE* TargetOf(TVideo* video, MYSURFACE* dest);
// The clip rectangle (the whole surface when null), cut down to the surface
// so that no pixel outside it is ever written. May come out empty.
tagRECT ClipRectOf(const MYSURFACE* target, const tagRECT* ClipRect);
// Clips a kx x ky picture placed at (x, y). False when nothing is drawn.
bool ClipSprite(const tagRECT& clip, int32_t x, int32_t y, int32_t kx, int32_t ky, BlitClip* out);
// The pixels a clipped blit covers in its target.
inline tagRECT DrawnRect(const BlitClip& c) { return tagRECT{c.x1, c.y1, c.x1 + c.kx1, c.y1 + c.ky1}; }
// Everything a rectangular blit needs: target and clip resolved, the
// picture's size cut down to the source's own. False when nothing is drawn.
bool ClipBlit(TVideo* video, MYSURFACE* dest, int32_t x, int32_t y, int32_t kx, int32_t ky,
              const MYSURFACE* surf, const tagRECT* ClipRect, MYSURFACE** target, BlitClip* out);
// ClipBlit, and the device told what the blit is about to draw.
bool SetUpBlit(TVideo* video, MYSURFACE* dest, int32_t x, int32_t y, int32_t kx, int32_t ky,
               const MYSURFACE* surf, const tagRECT* ClipRect, MYSURFACE** target, BlitClip* out);

// Light values are 0..255; others (which callers never pass) are cut to that range.
inline int32_t ClampLight(int32_t v) { return std::clamp(v, 0, 255); }

// One channel (0..255) times a light multiplier M (a signed 16-bit value,
// 32768 = 1): floor(c * M / 32768), saturated to 0..255 as the packed lane
// arithmetic does. This equals the high 16 bits of the signed product
// (c << 1) * M. A negative M therefore gives 0 (black).
inline uint32_t ShadeChannel(uint32_t c, int16_t m) {
  const int32_t v = (static_cast<int32_t>(c) * m) >> 15;
  return static_cast<uint32_t>(std::clamp(v, 0, 255));
}
// All four bytes of a pixel, alpha included, shaded by the same multiplier.
inline uint32_t ShadePixel(uint32_t p, uint16_t m) {
  const int16_t sm = static_cast<int16_t>(m);
  return ShadeChannel(p & 0xFF, sm) | ShadeChannel((p >> 8) & 0xFF, sm) << 8 |
         ShadeChannel((p >> 16) & 0xFF, sm) << 16 | ShadeChannel(p >> 24, sm) << 24;
}

// num / den rounded toward zero by a multiply instead of a division, for
// |num| < 2^26 and 1 <= den <= 64 (a floor row's light difference and
// length). With R = floor(2^32 / den) + 1, R den = 2^32 + e for some
// 0 < e <= den, so |num| R / 2^32 exceeds |num| / den by
// |num| e / (den 2^32) < 1 / den (as |num| e < 2^26 * 64): never enough to
// reach the next integer, so the integer part is exact.
struct RowReciprocals {
  uint64_t r[65];
  constexpr RowReciprocals() : r{} {
    for (uint64_t d = 1; d <= 64; ++d) r[d] = (uint64_t{1} << 32) / d + 1;
  }
};
inline constexpr RowReciprocals RowRecip{};
constexpr int32_t TruncDivSmallLimit = 1 << 26;
// Branch-free: the sign of num varies from row to row.
inline int32_t TruncDivSmall(int32_t num, int32_t den) {
  const int32_t sign = num >> 31;  // 0 or -1
  const auto mag = static_cast<uint32_t>((num ^ sign) - sign);
  const auto q = static_cast<int32_t>((mag * RowRecip.r[den]) >> 32);
  return (q ^ sign) - sign;
}

// Row kernels: n >= 1 pixels from s to d (rows never overlap); key is the
// source's colour key.
using RowFn = void (*)(uint32_t* d, const uint32_t* s, int32_t n, uint32_t key);
// A block of h rows of w >= 1 pixels: d and s point at the first drawn
// pixel of the first row; pitches and size are in pixels.
struct RowBlock {
  uint32_t* d;
  const uint32_t* s;
  int32_t dPitch, sPitch;
  int32_t w, h;
  uint32_t key;
};
using BlockFn = void (*)(const RowBlock& block);
// A block of rows that all start with the 16-bit multiplier m0 and add step
// (modulo 65536) after every pixel: the wall ramp. d and s point at the first
// drawn pixel of the first row; pitches and size are in pixels.
struct RampBlock {
  uint32_t* d;
  const uint32_t* s;
  int32_t dPitch, sPitch;
  int32_t w, h;
  uint32_t key;
  uint16_t m0, step;
};
using RampFn = void (*)(const RampBlock& block);
// A whole floor tile (video/blit_floor.cpp).
struct FloorJob;
using FloorFn = void (*)(const FloorJob& job);
using FillRowFn = void (*)(uint32_t* d, int32_t n);
// A whole floor diamond blanked; origin is where tile pixel (0, 0) goes and
// every row of the diamond lies inside the target.
using ClearTileFn = void (*)(uint32_t* origin, int32_t pitch);

struct BlitKernels {
  RowFn copy;           // d := s
  RowFn copyKeyed;      // d := s unless s = key
  RowFn transp;         // half-transparent, keyed
  BlockFn shadow;       // keyed, shadow key darkens
  BlockFn alpha;        // keyed, alpha-blended
  RampFn lrShaded;      // keyed, light ramp (the ramp advances over keyed pixels)
  FloorFn floorShaded;  // no key
  FillRowFn fill;       // d := 0
  ClearTileFn clearTile;
};

// The table of the selected path, chosen at the first call.
const BlitKernels& Kernels();
// The table of a given path (Scalar when the path is not available).
const BlitKernels& KernelsFor(BlitPath path);

// The kernels of every family and path (defined in the family files).
void CopyRowScalar(uint32_t* d, const uint32_t* s, int32_t n, uint32_t key);
void CopyKeyedRowScalar(uint32_t* d, const uint32_t* s, int32_t n, uint32_t key);
void TranspRowScalar(uint32_t* d, const uint32_t* s, int32_t n, uint32_t key);
void ShadowScalar(const RowBlock& block);
void AlphaScalar(const RowBlock& block);
void LRShadedScalar(const RampBlock& block);
void FloorShadedScalar(const FloorJob& job);
void FillRowScalar(uint32_t* d, int32_t n);
void ClearTileScalar(uint32_t* origin, int32_t pitch);

#if VORN_BLIT_SSE2
void CopyRowSse2(uint32_t* d, const uint32_t* s, int32_t n, uint32_t key);
void CopyKeyedRowSse2(uint32_t* d, const uint32_t* s, int32_t n, uint32_t key);
void TranspRowSse2(uint32_t* d, const uint32_t* s, int32_t n, uint32_t key);
void ShadowSse2(const RowBlock& block);
void AlphaSse2(const RowBlock& block);
void LRShadedSse2(const RampBlock& block);
void FloorShadedSse2(const FloorJob& job);
void FillRowSse2(uint32_t* d, int32_t n);
void ClearTileSse2(uint32_t* origin, int32_t pitch);
#endif

#if VORN_BLIT_AVX2
void CopyRowAvx2(uint32_t* d, const uint32_t* s, int32_t n, uint32_t key);
void CopyKeyedRowAvx2(uint32_t* d, const uint32_t* s, int32_t n, uint32_t key);
void TranspRowAvx2(uint32_t* d, const uint32_t* s, int32_t n, uint32_t key);
void ShadowAvx2(const RowBlock& block);
void AlphaAvx2(const RowBlock& block);
void LRShadedAvx2(const RampBlock& block);
void FloorShadedAvx2(const FloorJob& job);
void FillRowAvx2(uint32_t* d, int32_t n);
void ClearTileAvx2(uint32_t* origin, int32_t pitch);
#endif

// Runs a row kernel over every clipped row: op(d, s, n) with d and s at the
// first drawn pixel of the row and n = kx1.
template <class RowOp>
void ForEachRow(MYSURFACE* target, const MYSURFACE* surf, const BlitClip& c, RowOp op) {
  for (int32_t v = 0; v < c.ky1; ++v) {
    op(target->data + static_cast<size_t>(c.y1 + v) * target->kx + c.x1,
       surf->data + static_cast<size_t>(c.sy + v) * surf->kx + c.sx, c.kx1);
  }
}

#if VORN_BLIT_SSE2
// TailMask[8 - n .. 15 - n] selects the first n of eight 32-bit lanes.
extern const int32_t TailMask[16];
#endif

}  // namespace blit
