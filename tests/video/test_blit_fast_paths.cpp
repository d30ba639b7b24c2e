// The shortcuts of the SIMD kernels against the scalar reference, where the
// random comparison meets them only now and then: whole floor tiles (their
// light is set up four rows at a time, most rows in doubled lanes), floor
// rows cut down to 1..5 pixels, alpha rows of every width with groups that
// are all left alone, all copied or mixed, wall rows whose last group
// redraws pixels, wall and shadow groups that are skipped or stored without
// reading the destination, the refresh that skips equal rows; and the row
// divisions done by a multiply.
#include <array>
#include <random>
#include <string>
#include <vector>

#include "tests/video/blit_test_util.h"
#include "video/blit_local.h"

namespace {

class BlitFastPathTest : public BlitTest {
 protected:
  int32_t Between(int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(rng_); }
  int32_t Light() {
    const int32_t pick = Between(0, 4);
    return pick == 0 ? 0 : pick == 1 ? 255 : Between(0, 255);
  }
  Picture Noise(int32_t kx, int32_t ky) {
    Picture p(kx, ky);
    for (uint32_t& v : p.px) v = rng_();
    return p;
  }

  // Draws with every path onto copies of the same destination and expects
  // each to give what the scalar reference gives.
  template <class Draw>
  void ExpectPathsAgree(const Picture& before, Draw draw, const std::string& what) {
    Picture reference(before);
    ASSERT_TRUE(SetBlitPath(BlitPath::Scalar));
    draw(&reference.s);
    for (BlitPath path : AvailablePaths()) {
      Picture got(before);
      ASSERT_TRUE(SetBlitPath(path));
      draw(&got.s);
      ASSERT_EQ(got.px, reference.px) << what << " on " << BlitPathName(path);
    }
  }

  std::mt19937 rng_{27182818};
};

TEST_F(BlitFastPathTest, WholeFloorTilesMatchTheReference) {
  const Picture tile = Noise(58, 40);
  const Picture before = Noise(80, 60);
  // Corner sets that are flat, extreme, or make a row's multiplier fall
  // below 0 at its end (255, 255, 0, 0), then random ones.
  std::vector<std::array<int32_t, 4>> lights = {{0, 0, 0, 0},     {255, 255, 255, 255}, {128, 128, 128, 128},
                                                {0, 0, 255, 255}, {255, 255, 0, 0},     {255, 0, 255, 0},
                                                {0, 255, 0, 255}, {255, 0, 0, 255},     {1, 254, 2, 253}};
  for (int32_t n = 0; n < 400; ++n) lights.push_back({Light(), Light(), Light(), Light()});
  for (const auto& l : lights) {
    ExpectPathsAgree(
        before,
        [&](MYSURFACE* d) {
          video_.PutSpriteFloorShaded(d, 11, 7, l[0], l[1], l[2], l[3], &tile.s, nullptr);
        },
        "whole tile, lights " + std::to_string(l[0]) + " " + std::to_string(l[1]) + " " +
            std::to_string(l[2]) + " " + std::to_string(l[3]));
  }
}

TEST_F(BlitFastPathTest, FloorRowsCutToAFewPixelsMatchTheReference) {
  const Picture tile = Noise(58, 40);
  const Picture before = Noise(80, 60);
  for (int32_t width = 1; width <= 5; ++width) {
    for (int32_t left = 0; left + width <= 58; left += 3) {
      // A clip as narrow as width, and one that also cuts off the top rows.
      for (int32_t top : {0, 13}) {
        const tagRECT clip = {10 + left, 5 + top, 10 + left + width, 60};
        const int32_t l[4] = {Light(), Light(), Light(), Light()};
        ExpectPathsAgree(
            before,
            [&](MYSURFACE* d) {
              video_.PutSpriteFloorShaded(d, 10, 5, l[0], l[1], l[2], l[3], &tile.s, &clip);
            },
            "floor cut to columns " + std::to_string(left) + ".." + std::to_string(left + width - 1) +
                " from row " + std::to_string(top));
      }
    }
  }
}

// A tile the clip leaves whole takes its rows from the diamond's fixed
// layout and its light for all rows at once; one pixel cut on any side
// sends it back to the general rows. Whole and cut by one pixel on each
// side, cut by rows so that whole halves, a band or a single row remain,
// by a clip or by the canvas's own edge; under lights at 0 and 255 and
// mixes whose rows fall below 0 near a dark corner (they leave the doubled
// lanes), then random.
TEST_F(BlitFastPathTest, WholeAndBarelyCutFloorTilesMatchTheReference) {
  struct Cut {
    const char* what;
    int32_t x, y;
    tagRECT clip;
  };
  const Cut cuts[] = {
      {"whole", 11, 7, {11, 7, 69, 47}},
      {"top row cut", 11, 7, {11, 8, 69, 47}},
      {"bottom row cut", 11, 7, {11, 7, 69, 46}},
      {"left column cut", 11, 7, {12, 7, 69, 47}},
      {"right column cut", 11, 7, {11, 7, 68, 47}},
      {"top half cut", 11, 7, {11, 27, 69, 47}},
      {"bottom 25 rows cut", 11, 7, {11, 7, 69, 22}},
      {"band of rows 15..22", 11, 7, {11, 22, 69, 30}},
      {"row 33 alone", 11, 7, {11, 40, 69, 41}},
      {"above the canvas", 11, -13, {0, 0, 80, 60}},
      {"below the canvas", 11, 31, {0, 0, 80, 60}},
  };
  std::vector<std::array<int32_t, 4>> lights = {{0, 0, 0, 0},     {255, 255, 255, 255}, {255, 255, 0, 0},
                                                {0, 0, 255, 255}, {255, 0, 255, 0},     {0, 255, 0, 255},
                                                {255, 0, 0, 255}, {1, 254, 2, 253},     {3, 0, 0, 0},
                                                {0, 3, 0, 0},     {0, 0, 3, 0},         {0, 0, 0, 3}};
  for (int32_t n = 0; n < 40; ++n) lights.push_back({Light(), Light(), Light(), Light()});
  const Picture tile = Noise(58, 40);
  const Picture before = Noise(80, 60);
  for (const Cut& c : cuts) {
    for (const auto& l : lights) {
      ExpectPathsAgree(
          before,
          [&](MYSURFACE* d) {
            video_.PutSpriteFloorShaded(d, c.x, c.y, l[0], l[1], l[2], l[3], &tile.s, &c.clip);
          },
          std::string(c.what) + ", lights " + std::to_string(l[0]) + " " + std::to_string(l[1]) + " " +
              std::to_string(l[2]) + " " + std::to_string(l[3]));
    }
  }
}

// Alpha rows 1..13 pixels wide whose pixels follow a pattern of classes,
// so that SIMD groups of every kind and every tail length occur; with a key
// of alpha 0 (keyed pixels are then also transparent) and one of alpha 128.
TEST_F(BlitFastPathTest, AlphaRowsOfEveryWidthAndGroupKindMatchTheReference) {
  uint32_t key = 0;
  const auto pixel = [&](char kind) -> uint32_t {
    switch (kind) {
      case 'k':
        return key;
      case 'K':
        return 0xFFFF00FF;  // the key's colour with alpha 255: drawn, not keyed
      case '.':
        return rng_() & 0x00FFFFFF;  // alpha 0
      case '#':
        return rng_() | 0xFF000000;  // alpha 255
      default:
        return (rng_() & 0x00FFFFFF) | static_cast<uint32_t>(Between(1, 254)) << 24;
    }
  };
  const char* const patterns[] = {"kkkkkkkkkkkkk", "#############", ".............", "xxxxxxxxxxxxx",
                                  "k...####xxxx.", "##k#..#.x#k#x", "....xxxx####k", "kK#.xkK#.xkK#"};
  const Picture before = Noise(20, 4);
  for (uint32_t k : {0x00FF00FFu, 0x80FF00FFu}) {
    key = k;
    for (const char* pattern : patterns) {
      for (int32_t width = 1; width <= 13; ++width) {
        Picture src(width, 3);
        for (int32_t y = 0; y < 3; ++y) {
          for (int32_t x = 0; x < width; ++x) src.at(x, y) = pixel(pattern[(x + y) % 13]);
        }
        src.at(0, 0) = key;
        ExpectPathsAgree(
            before, [&](MYSURFACE* d) { video_.PutSpriteAlpha(d, 3, 1, &src.s, nullptr); },
            std::string("alpha pattern ") + pattern + " width " + std::to_string(width) + " key " +
                std::to_string(key));
      }
    }
  }
}

// Wall rows of 1..40 pixels whose last SIMD group is partial and redraws
// columns the groups before it drew: keyed and drawn pixels in those
// columns, whole rows keyed or drawn, over a destination the rows are drawn
// into one after the other (pitch = width, so each row's start follows the
// previous row's end).
TEST_F(BlitFastPathTest, WallRowsWithARedrawnLastGroupMatchTheReference) {
  constexpr uint32_t key = 0x00FF00FF;
  const char* const patterns[] = {"########", "kkkkkkkk", "k#k#k#k#", "##kk##kk", "#######k", "k#######"};
  const int32_t lights[][2] = {{0, 255}, {255, 0}, {128, 128}, {37, 201}};
  for (const char* pattern : patterns) {
    for (int32_t width = 1; width <= 40; ++width) {
      Picture src(width, 3);
      for (int32_t y = 0; y < 3; ++y) {
        for (int32_t x = 0; x < width; ++x) src.at(x, y) = pattern[(x + y) % 8] == 'k' ? key : rng_() | 1;
      }
      src.at(0, 0) = key;
      const Picture before = Noise(width, 3);
      for (const auto& l : lights) {
        ExpectPathsAgree(
            before,
            [&](MYSURFACE* d) { video_.PutSpriteLRShaded(d, 0, 0, width, 3, l[0], l[1], &src.s, nullptr); },
            std::string("wall pattern ") + pattern + " width " + std::to_string(width) + " lights " +
                std::to_string(l[0]) + " " + std::to_string(l[1]));
      }
    }
  }
}

// Wall and shadow pictures whose rows follow a pattern of keyed (k), drawn
// (#) and shadow (s) pixels, shifted by one column per row so that every
// alignment to the SIMD groups occurs: groups all keyed, with one drawn
// pixel at either end, with nothing keyed, with shadow pixels, keyed
// borders around a body; 1..40 pixels wide, so that the rows end in every
// kind of partial group; placed inside (the rows of the destination follow
// each other), cut off on the left and the top, and on the right. Each wall
// has a ramp that stays in 0..32767 and one that falls below 0.
TEST_F(BlitFastPathTest, KeyedGroupsOfWallsAndShadowsMatchTheReference) {
  constexpr uint32_t key = 0x00FF00FF;
  const char* const patterns[] = {
      "k", "#", "s", "kkkkkkk#", "kkk#", "kkkkkkkkkkkkkkk#", "##s#####", "kkkkkkkkssss############", "k#s"};
  const int32_t places[][2] = {{0, 0}, {-3, -1}, {2, 0}};
  const int32_t lights[][2] = {{0, 255}, {255, 0}};
  constexpr int32_t rows = 9;
  for (const char* pattern : patterns) {
    const auto period = static_cast<int32_t>(std::string(pattern).size());
    for (int32_t width = 1; width <= 40; ++width) {
      Picture src(width, rows);
      for (int32_t y = 0; y < rows; ++y) {
        for (int32_t x = 0; x < width; ++x) {
          const char c = pattern[(x + y) % period];
          src.at(x, y) = c == 'k' ? key : c == 's' ? blit::ShadowKey : rng_() & 0x00FFFFFF;
        }
      }
      src.at(0, 0) = key;
      const Picture before = Noise(width, rows);
      for (const auto& at : places) {
        const std::string what = std::string("pattern ") + pattern + " width " + std::to_string(width) +
                                 " at " + std::to_string(at[0]) + ", " + std::to_string(at[1]);
        ExpectPathsAgree(
            before,
            [&](MYSURFACE* d) { video_.PutSpriteShadow(d, at[0], at[1], width, rows, &src.s, nullptr); },
            "shadow " + what);
        for (const auto& l : lights) {
          ExpectPathsAgree(
              before,
              [&](MYSURFACE* d) {
                video_.PutSpriteLRShaded(d, at[0], at[1], width, rows, l[0], l[1], &src.s, nullptr);
              },
              "wall " + what + " lights " + std::to_string(l[0]) + " " + std::to_string(l[1]));
        }
      }
    }
  }
}

// The widgets' refresh gives what the opaque copy gives, on every path:
// over a target that holds the picture already or differs from it in one
// pixel (first, last, inner row or column), placed inside, across the
// edges and clipped.
TEST_F(BlitFastPathTest, RefreshEqualsTheOpaqueCopy) {
  const Picture src = Noise(37, 23);
  struct Place {
    int32_t x, y, kx, ky;
    bool clipped;
  };
  const Place places[] = {{5, 4, 37, 23, false},  {-7, -3, 37, 23, false}, {50, 40, 37, 23, false},
                          {5, 4, 40, 30, false},  {5, 4, 12, 9, false},    {5, 4, 37, 23, true},
                          {-30, 4, 37, 23, true}, {200, 4, 37, 23, false}};
  const int32_t differs[][2] = {{-1, -1}, {0, 0}, {36, 22}, {36, 0}, {0, 22}, {17, 11}};
  const tagRECT clip = {9, 6, 30, 20};
  for (const Place& p : places) {
    for (const auto& at : differs) {
      Picture before = Noise(80, 60);
      video_.PutSprite(&before.s, p.x, p.y, p.kx, p.ky, &src.s, nullptr, 0);
      const int32_t dx = p.x + at[0], dy = p.y + at[1];
      if (at[0] >= 0 && dx >= 0 && dy >= 0 && dx < 80 && dy < 60) before.at(dx, dy) ^= 0x00010000;
      const tagRECT* c = p.clipped ? &clip : nullptr;
      Picture want(before);
      ASSERT_TRUE(SetBlitPath(BlitPath::Scalar));
      video_.PutSprite(&want.s, p.x, p.y, p.kx, p.ky, &src.s, c, 0);
      for (BlitPath path : AvailablePaths()) {
        Picture got(before);
        ASSERT_TRUE(SetBlitPath(path));
        video_.RefreshSprite(&got.s, p.x, p.y, p.kx, p.ky, &src.s, c);
        ASSERT_EQ(got.px, want.px) << "at (" << p.x << ", " << p.y << ") size " << p.kx << "x" << p.ky
                                   << (p.clipped ? " clipped" : "") << ", pixel (" << at[0] << ", " << at[1]
                                   << ") changed, on " << BlitPathName(path);
      }
    }
  }
}

// The multiply equals the division on both sides of every multiple of each
// row length, up to the largest light difference a row can have, and at
// the edge of its stated range.
TEST(BlitRowDivision, MultiplyEqualsTruncatingDivision) {
  std::mt19937 rng(161803);
  int32_t wrong = 0;
  for (int32_t den = 1; den <= 64; ++den) {
    std::vector<int32_t> nums = {0, 1, -1, blit::TruncDivSmallLimit - 1, -(blit::TruncDivSmallLimit - 1)};
    for (int32_t q : {1, 2, 255, 65535, 255 * 65536 / den, (blit::TruncDivSmallLimit - 1) / den}) {
      for (int32_t off = -1; off <= 1; ++off) nums.push_back(q * den + off);
    }
    for (int32_t k = 0; k < 2000; ++k) {
      nums.push_back(static_cast<int32_t>(rng() % (2 * blit::TruncDivSmallLimit - 1)) -
                     (blit::TruncDivSmallLimit - 1));
    }
    for (int32_t num : nums) {
      for (int32_t v : {num, -num}) {
        if (v <= -blit::TruncDivSmallLimit || v >= blit::TruncDivSmallLimit) continue;
        wrong += blit::TruncDivSmall(v, den) != v / den;
      }
    }
  }
  EXPECT_EQ(wrong, 0);
}

}  // namespace
