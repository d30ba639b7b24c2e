// The defined results of every blitter, each checked on every path.
#include <functional>
#include <string>

#include "tests/video/blit_test_util.h"

namespace {

// A destination pixel and its exact value, alpha byte included. All draws go to (0, 0), so the
// coordinates are also those of the source pixel.
struct Probe {
  int32_t x, y;
  uint32_t expected;
};

using DrawFn = std::function<void(TVideo&, MYSURFACE* dest, const MYSURFACE* src)>;

struct Example {
  const char* what;
  Picture src;
  uint32_t destFill;  // the 64 x 48 destination's colour before drawing
  DrawFn draw;
  std::vector<Probe> probes;
};

constexpr uint32_t Fill = 0x00ABCDEF;
// Both cuts keep the full 64 x 48 destination apart from the left columns. The draw functions
// store only a pointer to them, so they need static lifetime.
constexpr tagRECT LeftCut10 = {10, 0, 64, 48};
constexpr tagRECT LeftCut20 = {20, 0, 64, 48};

DrawFn Sprite(int32_t transp) {
  return [transp](TVideo& v, MYSURFACE* d, const MYSURFACE* s) {
    v.PutSprite(d, 0, 0, s->kx, s->ky, s, nullptr, transp);
  };
}
DrawFn Transp() {
  return [](TVideo& v, MYSURFACE* d, const MYSURFACE* s) {
    v.PutSpriteTransp(d, 0, 0, s->kx, s->ky, s, nullptr);
  };
}
DrawFn Shadow() {
  return [](TVideo& v, MYSURFACE* d, const MYSURFACE* s) {
    v.PutSpriteShadow(d, 0, 0, s->kx, s->ky, s, nullptr);
  };
}
DrawFn Alpha() {
  return [](TVideo& v, MYSURFACE* d, const MYSURFACE* s) { v.PutSpriteAlpha(d, 0, 0, s, nullptr); };
}
// The lambda copies the pointer, not the rectangle, so clip must outlive the call that later runs
// it.
DrawFn Wall(int32_t left, int32_t right, const tagRECT* clip = nullptr) {
  return [=](TVideo& v, MYSURFACE* d, const MYSURFACE* s) {
    v.PutSpriteLRShaded(d, 0, 0, s->kx, s->ky, left, right, s, clip);
  };
}
DrawFn Floor(int32_t top, int32_t left, int32_t right, int32_t bottom, const tagRECT* clip = nullptr) {
  return [=](TVideo& v, MYSURFACE* d, const MYSURFACE* s) {
    v.PutSpriteFloorShaded(d, 0, 0, top, left, right, bottom, s, clip);
  };
}
DrawFn ClearFloor() {
  return [](TVideo& v, MYSURFACE* d, const MYSURFACE*) { v.ClearTileFloor(d, 0, 0, nullptr); };
}

// One byte value in all four bytes of a pixel.
constexpr uint32_t All(uint32_t b) { return b * 0x01010101u; }

// Works on its own copy. Picture declares a copy constructor and therefore has no move, so the
// returned surface points at its own pixels and not at those of the parameter.
Picture WithPixel(Picture p, int32_t x, int32_t y, uint32_t v) {
  p.at(x, y) = v;
  return p;
}

std::vector<Example> Examples() {
  const Picture white = Keyed(30, 10, 0x00FFFFFF);
  const Picture wallWhite = Keyed(30, 10, All(255));
  const Picture floorWhite(58, 40, All(255));
  // Growing the vector copies the examples already in it, which is fine because each copied
  // Picture gets a surface for its new pixels.
  std::vector<Example> e;
  e.push_back({"opaque copy draws every pixel, key included",
               Keyed(4, 2, 0x00112233),
               Fill,
               Sprite(0),
               {{0, 0, 0x00FF00FF}, {3, 1, 0x00112233}, {4, 1, Fill}}});
  e.push_back({"keyed copy skips the key",
               Keyed(4, 2, 0x00112233),
               Fill,
               Sprite(1),
               {{0, 0, Fill}, {1, 0, 0x00112233}, {3, 1, 0x00112233}}});
  // The key is whatever value the top-left pixel has, here 0, so the second black pixel at (2, 1)
  // must be skipped as well.
  e.push_back({"black key: keyed copy skips every black pixel",
               WithPixel(Keyed(4, 2, 0x00112233, 0), 2, 1, 0),
               Fill,
               Sprite(1),
               {{0, 0, Fill}, {2, 1, Fill}, {1, 1, 0x00112233}}});
  e.push_back({"black key: opaque copy draws black",
               WithPixel(Keyed(4, 2, 0x00112233, 0), 2, 1, 0),
               Fill,
               Sprite(0),
               {{0, 0, 0}, {2, 1, 0}}});
  e.push_back({"black key: transparent skips black",
               WithPixel(Keyed(4, 2, 0x00FFFFFF, 0), 2, 1, 0),
               0,
               Transp(),
               {{2, 1, 0}, {1, 1, 0x007F7F7F}}});
  e.push_back({"black key: shadow skips black",
               WithPixel(Keyed(4, 2, 0x00123456, 0), 2, 1, 0),
               Fill,
               Shadow(),
               {{2, 1, Fill}, {1, 1, 0x00123456}}});
  e.push_back({"black key: alpha skips black",
               WithPixel(Keyed(4, 2, 0xFF123456, 0), 2, 1, 0),
               Fill,
               Alpha(),
               {{2, 1, Fill}, {1, 1, 0xFF123456}}});
  e.push_back({"black key: wall skips black",
               WithPixel(Keyed(4, 2, All(255), 0), 2, 1, 0),
               Fill,
               Wall(128, 128),
               {{2, 1, Fill}, {1, 1, All(127)}}});
  e.push_back({"transparent white over black", white, 0x00000000, Transp(), {{1, 0, 0x007F7F7F}, {0, 0, 0}}});
  // Tells halving before adding from averaging: 255 / 2 + 1 / 2 is 127 + 0 = 0x7F in integers,
  // while (255 + 1) / 2 would be 0x80.
  e.push_back({"transparent white over 010101", white, 0x00010101, Transp(), {{1, 0, 0x007F7F7F}}});
  e.push_back({"transparent drops the alpha byte",
               Keyed(4, 2, 0xFFFFFFFF),
               0xFF000000,
               Transp(),
               {{1, 0, 0x007F7F7F}}});
  // Each byte is halved and rounded down: 0xFF becomes 0x7F, 0x80 becomes 0x40 and 0x40 becomes
  // 0x20. The key at (0, 0) leaves the destination as it was.
  e.push_back({"shadow key halves the destination",
               Keyed(4, 2, 0x00FFFF00),
               0x00FF8040,
               Shadow(),
               {{1, 0, 0x007F4020}, {0, 0, 0x00FF8040}}});
  // The shadow value is compared with its alpha byte, so the same yellow with alpha 255 is an
  // ordinary pixel.
  e.push_back({"opaque yellow is copied, not shadow",
               Keyed(4, 2, 0xFFFFFF00),
               0x00FF8040,
               Shadow(),
               {{1, 0, 0xFFFFFF00}}});
  e.push_back(
      {"shadow copies other pixels", Keyed(4, 2, 0x00123456), 0x00FF8040, Shadow(), {{1, 0, 0x00123456}}});
  // The colour bytes match (200 * 128 + 100 * 127) / 256 = 149, or 0x95, rounded down.
  e.push_back(
      {"alpha 128: 200 over 100", Keyed(4, 2, 0x80C8C8C8), 0x00646464, Alpha(), {{1, 0, 0x40959595}}});
  // The two weights add up to 255 but the divisor is 256, so white over white comes out as 65025 /
  // 256 = 254.
  e.push_back(
      {"alpha 128: 255 over 255", Keyed(4, 2, 0x80FFFFFF), 0xFFFFFFFF, Alpha(), {{1, 0, 0xBFFEFEFE}}});
  e.push_back({"alpha 254: 255 over 0", Keyed(4, 2, 0xFEFFFFFF), 0x00000000, Alpha(), {{1, 0, 0xFCFDFDFD}}});
  // Even the weakest blend darkens: 255 * 254 / 256 is 253, or 0xFD.
  e.push_back({"alpha 1: 0 over 255", Keyed(4, 2, 0x01000000), 0x00FFFFFF, Alpha(), {{1, 0, 0x00FDFDFD}}});
  e.push_back({"alpha 0 never writes", Keyed(4, 2, 0x00ABCDEF), 0x00123456, Alpha(), {{1, 0, 0x00123456}}});
  e.push_back({"alpha 255 copies, alpha byte included",
               Keyed(4, 2, 0xFF102030),
               0x00123456,
               Alpha(),
               {{1, 0, 0xFF102030}}});
  e.push_back({"wall 128..128: M 16384 halves",
               wallWhite,
               Fill,
               Wall(128, 128),
               {{1, 1, All(127)}, {29, 1, All(127)}, {0, 0, Fill}}});
  // The step is 2251 / 2 = 1125, so column 28 has M 28 * 1125 = 31500 and white becomes 255 *
  // 31500 / 32768 = 245.
  e.push_back({"wall 0..255: M 0 at column 0, 31500 at 28",
               wallWhite,
               Fill,
               Wall(0, 255),
               {{0, 1, 0}, {28, 1, All(245)}}});
  // A falling ramp: M starts at 25600 and changes by -441 per column, which leaves 13252 at column
  // 28 and 103 for white.
  e.push_back({"wall 200..100: white 199 at the left, 103 at column 28",
               wallWhite,
               Fill,
               Wall(200, 100),
               {{0, 1, All(199)}, {28, 1, All(103)}}});
  // Light 255 gives M 32640, short of the 32768 that would keep a byte unchanged.
  e.push_back({"light 255 on 255 gives 254", wallWhite, Fill, Wall(255, 255), {{5, 1, All(254)}}});
  e.push_back({"light 0 gives black", wallWhite, Fill, Wall(0, 0), {{5, 1, 0}}});
  // 198 tells M 11255 (the defined first multiplier) from 10 steps of 1125.
  e.push_back({"wall clipped 10 columns on the left starts at M 11255",
               Keyed(30, 10, All(198)),
               Fill,
               Wall(0, 255, &LeftCut10),
               {{9, 1, Fill}, {10, 1, All(68)}}});
  // Column 6 has M 6 * 1125 = 6750, which gives 52. A ramp that paused on the key would be at 5625
  // there and give 43.
  e.push_back({"a keyed wall pixel still advances the ramp",
               WithPixel(wallWhite, 5, 1, 0x00FF00FF),
               Fill,
               Wall(0, 255),
               {{5, 1, Fill}, {6, 1, All(52)}}});
  e.push_back({"floor all 128: M 16384 everywhere",
               floorWhite,
               Fill,
               Floor(128, 128, 128, 128),
               {{28, 0, All(127)}, {0, 19, All(127)}, {57, 20, All(127)}, {29, 39, All(127)}}});
  // On row 10 the step is 554, so M at column 44, 31 columns after the row's start, is 17174 and
  // gives 133. Row 20 starts one twentieth of the way from the left light to the bottom light, at
  // M 1632, which gives 12.
  e.push_back({"floor 0,0,255,255: rows 0, 10, 19, 20, 39",
               floorWhite,
               Fill,
               Floor(0, 0, 255, 255),
               {{28, 0, 0},
                {29, 0, 0},
                {13, 10, 0},
                {44, 10, All(133)},
                {0, 19, 0},
                {57, 19, All(253)},
                {0, 20, All(12)},
                {57, 20, All(249)},
                {28, 39, All(254)},
                {29, 39, All(254)}}});
  // Row 19 starts at M 32640 and falls by 573 per column: 552 at column 56 gives 4, and -21 at
  // column 57 must be clamped to 0 rather than wrap to a bright value.
  e.push_back({"floor 255,255,0,0: M -21 at the end of row 19 gives black",
               floorWhite,
               Fill,
               Floor(255, 255, 0, 0),
               {{56, 19, All(4)}, {57, 19, 0}, {0, 19, All(254)}}});
  // 245 tells the clipped row's own start (M 3879) from 7 steps of 554.
  e.push_back({"floor clipped on the left starts its rows from the edge light",
               Picture(58, 40, All(245)),
               Fill,
               Floor(0, 0, 255, 255, &LeftCut20),
               {{19, 10, Fill}, {20, 10, All(29)}}});
  // All source pixels are equal, the top-left one included, so a routine that honoured a key would
  // draw nothing. Row 0 of the diamond is columns 28 and 29, hence the probes on 27 and 30.
  e.push_back({"floor draws only the diamond, no key",
               floorWhite,
               Fill,
               Floor(255, 255, 255, 255),
               {{27, 0, Fill},
                {30, 0, Fill},
                {28, 0, All(254)},
                {0, 0, Fill},
                {57, 0, Fill},
                {0, 39, Fill},
                {57, 39, Fill},
                {0, 19, All(254)},
                {57, 20, All(254)},
                {27, 39, Fill}}});
  e.push_back({"cleared floor: diamond black, corners untouched",
               floorWhite,
               Fill,
               ClearFloor(),
               {{28, 0, 0},
                {27, 0, Fill},
                {0, 19, 0},
                {57, 20, 0},
                {0, 0, Fill},
                {57, 0, Fill},
                {0, 39, Fill},
                {57, 39, Fill},
                {58, 20, Fill}}});
  return e;
}

TEST_F(BlitTest, DefinedResultsOnEveryPath) {
  for (const Example& ex : Examples()) {
    for (BlitPath path : AvailablePaths()) {
      ASSERT_TRUE(SetBlitPath(path));
      // A new destination for each path, so a blend never starts from an earlier path's result.
      Picture dest(64, 48, ex.destFill);
      ex.draw(video_, &dest.s, &ex.src.s);
      for (const Probe& p : ex.probes) {
        // EXPECT lets the remaining probes run after a failure. std::hex comes after the
        // coordinates in the message, so those print in decimal and the pixel values in
        // hexadecimal.
        EXPECT_EQ(dest.at(p.x, p.y), p.expected)
            << ex.what << " at (" << p.x << ", " << p.y << ") on " << BlitPathName(path) << std::hex
            << ": got 0x" << dest.at(p.x, p.y) << ", want 0x" << p.expected;
      }
    }
  }
}

}  // namespace
