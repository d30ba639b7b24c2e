// Every SIMD path against the scalar reference, bit for bit, on random
// cases; the lane multiply against its definition; the choice of path.
#include <cstdlib>
#include <ostream>
#include <random>

#include "tests/video/blit_test_util.h"
#include "video/blit_local.h"

#if VORN_BLIT_SSE2
#include <immintrin.h>
#endif

namespace {

// Order matters here: the values index RoutineNames, and RandomCase draws from 0 to RoutineCount -
// 1. A new routine goes before RoutineCount, with its name at the same place in that table and a
// branch in Draw.
enum Routine : int32_t {
  Opaque,
  KeyedCopy,
  Transp,
  Shadow,
  Alpha,
  LRShaded,
  FloorShaded,
  ClearFloor,
  Clear,
  RoutineCount
};
const char* const RoutineNames[] = {"PutSprite opaque",     "PutSprite keyed", "PutSpriteTransp",
                                    "PutSpriteShadow",      "PutSpriteAlpha",  "PutSpriteLRShaded",
                                    "PutSpriteFloorShaded", "ClearTileFloor",  "Clear"};

// Everything that decides a draw apart from the pixels, so that a failure message can show it
// whole. Not every routine reads every field: only LRShaded and FloorShaded use light, and Alpha
// takes no kx and ky.
struct Case {
  int32_t index;
  Routine routine;
  int32_t srcW, srcH, dstW, dstH;
  int32_t x, y, kx, ky;
  bool nullClip;
  tagRECT clip;
  uint32_t key;
  int32_t light[4];
};

std::ostream& operator<<(std::ostream& os, const Case& c) {
  os << "case " << c.index << ": " << RoutineNames[c.routine] << " src " << c.srcW << "x" << c.srcH
     << " dest " << c.dstW << "x" << c.dstH << " at (" << c.x << ", " << c.y << ") size " << c.kx << "x"
     << c.ky << " clip ";
  if (c.nullClip) {
    os << "null";
  } else {
    os << "{" << c.clip.left << ", " << c.clip.top << ", " << c.clip.right << ", " << c.clip.bottom << "}";
  }
  // std::dec puts the stream back, since the lights here and the pixel position the test appends
  // are meant to be decimal.
  return os << " key 0x" << std::hex << c.key << std::dec << " lights " << c.light[0] << " " << c.light[1]
            << " " << c.light[2] << " " << c.light[3];
}

// Both ends are included; lo must not exceed hi, which callers with computed bounds have to
// ensure.
int32_t Between(std::mt19937& rng, int32_t lo, int32_t hi) {
  return std::uniform_int_distribution<int32_t>(lo, hi)(rng);
}

// The two extremes get a tenth of the draws each, on top of their small share in the even range.
int32_t Light(std::mt19937& rng) {
  const int32_t pick = Between(rng, 0, 9);
  return pick == 0 ? 0 : pick == 1 ? 255 : Between(rng, 0, 255);
}

// Positions mostly near the destination, sometimes far outside it.
int32_t Position(std::mt19937& rng, int32_t size, int32_t extent) {
  if (Between(rng, 0, 19) == 0) return Between(rng, 0, 1) ? 100000 : -100000;
  if (Between(rng, 0, 4) == 0) return Between(rng, -size - 5, extent + 5);
  // Leaves roughly half the picture or more inside along this axis when the destination is the
  // larger: size 58 in extent 100 gives -29..71, and at 71 columns 71..99 are still hit.
  return Between(rng, -size / 2, extent - size / 2);
}

Case RandomCase(std::mt19937& rng, int32_t index) {
  Case c{};
  c.index = index;
  c.routine = static_cast<Routine>(Between(rng, 0, RoutineCount - 1));
  const bool floor = c.routine == FloorShaded || c.routine == ClearFloor;
  // Three quarters of the floor cases get a 58x40 source; the rest get any size, so a source that
  // is not a full tile is tried too. Position is given 58x40 for both kinds.
  const bool tileSized = floor && Between(rng, 0, 3) != 0;
  c.srcW = tileSized ? 58 : Between(rng, 1, 70);
  c.srcH = tileSized ? 40 : Between(rng, 1, 70);
  c.dstW = Between(rng, 1, 120);
  c.dstH = Between(rng, 1, 100);
  c.x = Position(rng, floor ? 58 : c.srcW, c.dstW);
  c.y = Position(rng, floor ? 40 : c.srcH, c.dstH);
  // The wall routine may draw a top-left part; now and then a size larger
  // than the source, which must not read past it.
  c.kx = c.srcW;
  c.ky = c.srcH;
  if (c.routine == LRShaded && Between(rng, 0, 1)) {
    c.kx = Between(rng, 1, c.srcW + 3);
    c.ky = Between(rng, 1, c.srcH + 3);
  }
  c.nullClip = Between(rng, 0, 3) == 0;
  // Inside the destination; now and then empty.
  const int32_t l = Between(rng, 0, c.dstW / 3), t = Between(rng, 0, c.dstH / 3);
  // For a destination 90 wide, left is 0..30 and right 60..90. The clip can be empty only along a
  // side of length 1, where right may come out as 0. std::max keeps the lower bound valid for
  // Between, and the braces evaluate left to right, so the random draws keep their order.
  c.clip = {l, t, Between(rng, std::max(l, 2 * c.dstW / 3), c.dstW),
            Between(rng, std::max(t, 2 * c.dstH / 3), c.dstH)};
  const int32_t keyKind = Between(rng, 0, 3);
  // Choosing ShadowKey as the key makes keyed and shadow pixels the same value, so the order in
  // which a routine tests for them shows.
  c.key = keyKind == 0 ? 0 : keyKind == 1 ? 0x00FF00FF : keyKind == 2 ? blit::ShadowKey : rng();
  for (int32_t& v : c.light) v = Light(rng);
  return c;
}

// Pixels of every class the routines tell apart; in a third of the cases
// in runs, so that whole SIMD groups of one class occur as well.
Picture Source(const Case& c, std::mt19937& rng) {
  Picture p(c.srcW, c.srcH);
  const bool runs = Between(rng, 0, 2) == 0;
  int32_t kind = 0;
  for (uint32_t& v : p.px) {
    // Without runs each pixel picks a new kind. With runs a pick happens at one pixel in ten, and
    // may repeat the kind. Kinds 5 to 7 share the default branch, so three picks in eight give
    // fully random pixels.
    if (!runs || Between(rng, 0, 9) == 0) kind = Between(rng, 0, 7);
    switch (kind) {
      case 0:
        v = c.key;
        break;
      case 1:
        v = blit::ShadowKey;
        break;
      case 2:
        v = rng() | 0xFF000000;  // opaque
        break;
      case 3:
        v = rng() & 0x00FFFFFF;  // fully transparent
        break;
      case 4:
        v = 0;
        break;
      default:
        v = rng();
    }
  }
  // Draw passes no key, so c.key reaches the routines only through the pixels; the top-left one is
  // set last to hold it whatever the loop put there.
  p.at(0, 0) = c.key;
  return p;
}

void Draw(TVideo& v, const Case& c, MYSURFACE* dest, const MYSURFACE* src) {
  const tagRECT* clip = c.nullClip ? nullptr : &c.clip;
  switch (c.routine) {
    case Opaque:
    case KeyedCopy:
      // The comparison becomes the last argument: 1 for the keyed copy, 0 for the opaque one.
      v.PutSprite(dest, c.x, c.y, c.kx, c.ky, src, clip, c.routine == KeyedCopy);
      break;
    case Transp:
      v.PutSpriteTransp(dest, c.x, c.y, c.kx, c.ky, src, clip);
      break;
    case Shadow:
      v.PutSpriteShadow(dest, c.x, c.y, c.kx, c.ky, src, clip);
      break;
    case Alpha:
      v.PutSpriteAlpha(dest, c.x, c.y, src, clip);
      break;
    case LRShaded:
      v.PutSpriteLRShaded(dest, c.x, c.y, c.kx, c.ky, c.light[0], c.light[1], src, clip);
      break;
    case FloorShaded:
      v.PutSpriteFloorShaded(dest, c.x, c.y, c.light[0], c.light[1], c.light[2], c.light[3], src, clip);
      break;
    case ClearFloor:
      v.ClearTileFloor(dest, c.x, c.y, clip);
      break;
    case Clear:
      v.Clear(dest, clip);
      break;
    // RandomCase never yields this value; the branch only completes the switch.
    case RoutineCount:
      break;
  }
}

// Each case is drawn by the scalar path and then by the others, all onto copies of one random
// destination. The loop over paths starts at 1, which relies on AvailablePaths listing Scalar
// first.
TEST_F(BlitTest, EverySimdPathEqualsTheScalarReference) {
  const std::vector<BlitPath> paths = AvailablePaths();
  if (paths.size() < 2) GTEST_SKIP() << "no SIMD path on this processor";
  // A fixed seed repeats the same cases on each run with the same standard library, so a reported
  // index can be found again. An added or removed random draw changes all that follows it.
  std::mt19937 rng(20261218);
  constexpr int32_t Cases = 4000;
  int32_t drawn = 0;
  for (int32_t i = 0; i < Cases; ++i) {
    const Case c = RandomCase(rng, i);
    const Picture src = Source(c, rng);
    Picture before(c.dstW, c.dstH);
    for (uint32_t& v : before.px) v = rng();

    Picture reference(before);
    ASSERT_TRUE(SetBlitPath(BlitPath::Scalar));
    Draw(video_, c, &reference.s, &src.s);
    drawn += reference.px != before.px;
    for (size_t p = 1; p < paths.size(); ++p) {
      Picture got(before);
      ASSERT_TRUE(SetBlitPath(paths[p]));
      Draw(video_, c, &got.s, &src.s);
      if (got.px == reference.px) continue;
      const auto first = std::mismatch(got.px.begin(), got.px.end(), reference.px.begin());
      // The flat index splits into column and row: with dstW 50, index 123 is (23, 2).
      const auto at = first.first - got.px.begin();
      FAIL() << BlitPathName(paths[p]) << " differs from scalar, " << c << "; first at (" << at % c.dstW
             << ", " << at / c.dstW << "): 0x" << std::hex << *first.first << " instead of 0x"
             << *first.second;
    }
  }
  // Most cases must draw something, or the comparison proves little.
  EXPECT_GT(drawn, Cases / 2) << drawn;
}

#if VORN_BLIT_SSE2
// The lane multiply (high half of (c << 1) * M, packed with saturation) is
// the defined floor(c * M / 32768), and 0 for M < 0, for every c and M.
TEST(BlitLaneArithmetic, HighProductEqualsTheDefinedMultiply) {
  int32_t wrong = 0;
  for (int32_t c = 0; c < 256; ++c) {
    // Doubling c turns the shift by 16 of the high product into one by 15. For c = 255, M = 32767:
    // 510 * 32767 >> 16 = 254, the same as 255 * 32767 / 32768. For M = -1 the high half is -1,
    // which the unsigned pack raises to 0.
    const __m128i cv = _mm_slli_epi16(_mm_set1_epi16(static_cast<int16_t>(c)), 1);
    for (int32_t m = -32768; m < 32768; m += 8) {
      const __m128i mv = _mm_setr_epi16(static_cast<int16_t>(m), static_cast<int16_t>(m + 1),
                                        static_cast<int16_t>(m + 2), static_cast<int16_t>(m + 3),
                                        static_cast<int16_t>(m + 4), static_cast<int16_t>(m + 5),
                                        static_cast<int16_t>(m + 6), static_cast<int16_t>(m + 7));
      alignas(16) uint8_t out[16];
      _mm_store_si128(reinterpret_cast<__m128i*>(out),
                      _mm_packus_epi16(_mm_mulhi_epi16(cv, mv), _mm_setzero_si128()));
      // Only the low eight bytes hold products; the upper eight come from the zero operand of the
      // pack.
      for (int32_t k = 0; k < 8; ++k) {
        const int32_t want = m + k < 0 ? 0 : c * (m + k) / 32768;
        // The scalar ShadeChannel is held to the same definition, so both sides of the path
        // comparison are tied to it.
        wrong += out[k] != want ||
                 blit::ShadeChannel(c, static_cast<int16_t>(m + k)) != static_cast<uint32_t>(want);
      }
    }
  }
  EXPECT_EQ(wrong, 0);
}
#endif

TEST_F(BlitTest, PathCanBeForcedAndChosenByEnvironment) {
  for (BlitPath p : AvailablePaths()) {
    ASSERT_TRUE(SetBlitPath(p));
    EXPECT_EQ(GetBlitPath(), p);
  }
  if (!BlitPathAvailable(BlitPath::Avx2)) {
    EXPECT_FALSE(SetBlitPath(BlitPath::Avx2));
  }
  // Taken as the fastest because it is last in the list, which the two checks of the automatic
  // choice below depend on.
  const BlitPath best = AvailablePaths().back();
  ASSERT_EQ(setenv("VORN_BLIT", "scalar", 1), 0);
  ASSERT_TRUE(SetBlitPath(BlitPath::Auto));
  EXPECT_EQ(GetBlitPath(), BlitPath::Scalar);
  // A name of no path falls back to the fastest and says so in the log.
  ASSERT_EQ(setenv("VORN_BLIT", "mmx", 1), 0);
  // Auto has to read the variable anew at each call, or the scalar choice made above would
  // persist.
  ASSERT_TRUE(SetBlitPath(BlitPath::Auto));
  EXPECT_EQ(GetBlitPath(), best);
  EXPECT_NE(ReadWholeFile("messages.txt").find("VORN_BLIT=mmx names no available blit path; using"),
            std::string::npos);
  // The environment belongs to the whole process, so the variable is removed before the last
  // automatic choice, leaving later tests on the default path.
  ASSERT_EQ(unsetenv("VORN_BLIT"), 0);
  ASSERT_TRUE(SetBlitPath(BlitPath::Auto));
  EXPECT_EQ(GetBlitPath(), best);
}

}  // namespace
