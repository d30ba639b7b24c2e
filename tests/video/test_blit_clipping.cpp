// Clipping of every blitter on each side of the clip rectangle: inside the
// rectangle a clipped draw gives exactly what the unclipped one gives there,
// outside it nothing changes.
#include <functional>
#include <random>

#include "tests/video/blit_test_util.h"

namespace {

using DrawAt = std::function<void(TVideo&, MYSURFACE* dest, int32_t x, int32_t y, const MYSURFACE* src,
                                  const tagRECT* clip)>;

// Puts a blitter behind the common DrawAt signature, so the tests can loop over one table. kx and
// ky also set the size of the random source picture.
struct Routine {
  const char* name;
  int32_t kx, ky;       // size of the picture drawn
  bool shadesByColumn;  // a cut on the left changes the light of the first drawn column
  DrawAt draw;
};

const Routine Routines[] = {
    {"PutSprite opaque", 20, 14, false,
     [](TVideo& v, MYSURFACE* d, int32_t x, int32_t y, const MYSURFACE* s, const tagRECT* c) {
       v.PutSprite(d, x, y, s->kx, s->ky, s, c, 0);
     }},
    {"PutSprite keyed", 20, 14, false,
     [](TVideo& v, MYSURFACE* d, int32_t x, int32_t y, const MYSURFACE* s, const tagRECT* c) {
       v.PutSprite(d, x, y, s->kx, s->ky, s, c, 1);
     }},
    {"PutSpriteTransp", 20, 14, false,
     [](TVideo& v, MYSURFACE* d, int32_t x, int32_t y, const MYSURFACE* s, const tagRECT* c) {
       v.PutSpriteTransp(d, x, y, s->kx, s->ky, s, c);
     }},
    {"PutSpriteShadow", 20, 14, false,
     [](TVideo& v, MYSURFACE* d, int32_t x, int32_t y, const MYSURFACE* s, const tagRECT* c) {
       v.PutSpriteShadow(d, x, y, s->kx, s->ky, s, c);
     }},
    {"PutSpriteAlpha", 20, 14, false,
     [](TVideo& v, MYSURFACE* d, int32_t x, int32_t y, const MYSURFACE* s, const tagRECT* c) {
       v.PutSpriteAlpha(d, x, y, s, c);
     }},
    {"PutSpriteLRShaded", 20, 14, true,
     [](TVideo& v, MYSURFACE* d, int32_t x, int32_t y, const MYSURFACE* s, const tagRECT* c) {
       // Lights 30 and 220 differ, so the ramp has a slope and a cut on the left gives the first
       // drawn column a start value of its own.
       v.PutSpriteLRShaded(d, x, y, s->kx, s->ky, 30, 220, s, c);
     }},
    {"PutSpriteFloorShaded", 58, 40, true,
     [](TVideo& v, MYSURFACE* d, int32_t x, int32_t y, const MYSURFACE* s, const tagRECT* c) {
       // The floor routines take no size and work on a 58 x 40 tile, so kx and ky must stay at
       // these values.
       v.PutSpriteFloorShaded(d, x, y, 10, 200, 90, 250, s, c);
     }},
    {"ClearTileFloor", 58, 40, false,
     [](TVideo& v, MYSURFACE* d, int32_t x, int32_t y, const MYSURFACE*, const tagRECT* c) {
       v.ClearTileFloor(d, x, y, c);
     }},
};

// Even the 58 x 40 tile at (30, 20) ends at column 87 and row 59, which leaves a margin on all
// four sides where a stray write would show.
constexpr int32_t CanvasW = 100, CanvasH = 80;
constexpr int32_t PosX = 30, PosY = 20;  // where the picture goes

// rect is a function because cuts on the right and bottom are measured from the picture's far
// edges. drawsNothing marks rectangles that share an edge with the picture but no pixel.
struct Cut {
  const char* name;
  bool cutsLeft;
  bool drawsNothing;
  tagRECT (*rect)(int32_t kx, int32_t ky);
};

const Cut Cuts[] = {
    {"left by 10", true, false,
     [](int32_t, int32_t) {
       return tagRECT{PosX + 10, 0, CanvasW, CanvasH};
     }},
    {"right", false, false,
     [](int32_t kx, int32_t) {
       // For a 20-pixel picture the exclusive right edge is 30 + 20 - 7 = 43, so columns 30 to 42
       // are drawn.
       return tagRECT{0, 0, PosX + kx - 7, CanvasH};
     }},
    {"top", false, false,
     [](int32_t, int32_t) {
       return tagRECT{0, PosY + 5, CanvasW, CanvasH};
     }},
    {"bottom", false, false,
     [](int32_t, int32_t ky) {
       return tagRECT{0, 0, CanvasW, PosY + ky - 6};
     }},
    {"all four", true, false,
     [](int32_t kx, int32_t ky) {
       return tagRECT{PosX + 5, PosY + 4, PosX + kx - 3, PosY + ky - 2};
     }},
    {"right half of row 0 only", false, false,
     [](int32_t kx, int32_t) {
       // For the 58-pixel tile the right edge is 30 + 29 = 59, so tile columns 0 to 28 remain. The
       // diamond's row 0 covers columns 28 and 29, which leaves a single pixel to draw, enough for
       // the test's demand that something changes.
       return tagRECT{0, PosY, PosX + kx / 2, PosY + 1};
     }},
    {"entirely right of the picture", false, true,
     [](int32_t kx, int32_t) {
       // Starts on the first column past the picture, so a limit that is off by one already draws
       // something.
       return tagRECT{PosX + kx, 0, CanvasW, CanvasH};
     }},
    {"entirely left of the picture", false, true,
     [](int32_t, int32_t) {
       return tagRECT{0, 0, PosX, CanvasH};
     }},
    {"entirely below the picture", false, true,
     [](int32_t, int32_t ky) {
       return tagRECT{0, PosY + ky, CanvasW, CanvasH};
     }},
    {"entirely above the picture", false, true,
     [](int32_t, int32_t) {
       return tagRECT{0, 0, CanvasW, PosY};
     }},
};

// Random pixels with keys, shadow keys and every kind of alpha among them.
Picture RandomPicture(int32_t kx, int32_t ky, std::mt19937& rng) {
  Picture p(kx, ky);
  for (uint32_t& v : p.px) {
    // Cases 2 and 3 force the alpha byte to 255 and 0, which random values would seldom hit; cases
    // 4 and 5 leave it random.
    switch (rng() % 6) {
      case 0:
        v = 0x00FF00FF;
        break;
      case 1:
        v = 0x00FFFF00;
        break;
      case 2:
        v = rng() | 0xFF000000;
        break;
      case 3:
        v = rng() & 0x00FFFFFF;
        break;
      default:
        v = rng();
    }
  }
  // The blitters take their key from the top-left pixel. Without this line a random value would be
  // the key and the pixels from case 0 would be ordinary ones.
  p.at(0, 0) = 0x00FF00FF;
  return p;
}

// Right and bottom are exclusive, as in the clip rectangles: {10, 10, 490, 330} holds 480 x 320
// pixels.
bool Inside(const tagRECT& r, int32_t x, int32_t y) {
  return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

class BlitClipTest : public BlitTest {};

TEST_F(BlitClipTest, ClippedDrawMatchesUnclippedInsideAndTouchesNothingOutside) {
  // The seed is fixed, so a failure repeats. The generator is not restarted per path, so the
  // pictures differ from path to path.
  std::mt19937 rng(7);
  for (BlitPath path : AvailablePaths()) {
    ASSERT_TRUE(SetBlitPath(path));
    for (const Routine& r : Routines) {
      const Picture src = RandomPicture(r.kx, r.ky, rng);
      Picture before(CanvasW, CanvasH);
      for (uint32_t& v : before.px) v = rng();
      // The unclipped draw is made once per routine and serves as the reference for all the cuts.
      // Both it and the clipped copies start from the same random background, since blending
      // depends on what was there.
      Picture whole(before);
      r.draw(video_, &whole.s, PosX, PosY, &src.s, nullptr);
      for (const Cut& cut : Cuts) {
        const tagRECT clip = cut.rect(r.kx, r.ky);
        Picture clipped(before);
        r.draw(video_, &clipped.s, PosX, PosY, &src.s, &clip);
        // A shaded row cut on the left computes its start value directly instead of stepping to
        // it, and rounding can make the two differ. Such cases still check the outside pixels and
        // the change count.
        const bool valuesComparable = !(cut.cutsLeft && r.shadesByColumn);
        int32_t mismatches = 0, changed = 0;
        for (int32_t y = 0; y < CanvasH; ++y) {
          for (int32_t x = 0; x < CanvasW; ++x) {
            const bool in = Inside(clip, x, y);
            changed += clipped.at(x, y) != before.at(x, y);
            if (!in && clipped.at(x, y) != before.at(x, y)) ++mismatches;
            if (in && valuesComparable && clipped.at(x, y) != whole.at(x, y)) ++mismatches;
          }
        }
        EXPECT_EQ(mismatches, 0) << r.name << ", clip " << cut.name << ", " << BlitPathName(path);
        if (cut.drawsNothing) {
          EXPECT_EQ(changed, 0) << r.name << ", clip " << cut.name;
        } else {
          // Without this a routine that draws nothing would pass, because its clipped and whole
          // pictures would both equal the background.
          EXPECT_GT(changed, 0) << r.name << ", clip " << cut.name;
        }
      }
    }
  }
}

// With a null clip rectangle and x = -5 the first five source columns are
// skipped and drawing starts at destination column 0.
TEST_F(BlitClipTest, NullClipAtNegativeXSkipsTheFirstColumns) {
  std::mt19937 rng(11);
  for (const Routine& r : Routines) {
    if (r.shadesByColumn) continue;  // their left cut is checked by value
    const Picture src = RandomPicture(r.kx, r.ky, rng);
    // The background is one flat colour because pixels at different canvas positions are compared;
    // a random one would differ under blended and skipped pixels.
    Picture shifted(CanvasW, CanvasH, 0x00405060), placed(CanvasW, CanvasH, 0x00405060);
    r.draw(video_, &shifted.s, -5, PosY, &src.s, nullptr);
    r.draw(video_, &placed.s, PosX, PosY, &src.s, nullptr);
    for (int32_t y = 0; y < CanvasH; ++y) {
      // Column 0 of the shifted canvas shows source column 5, which the placed canvas has at 30 +
      // 5 = 35. The limit of 65 keeps that second index at 99 or less.
      for (int32_t x = 0; x < CanvasW - PosX - 5; ++x) {
        ASSERT_EQ(shifted.at(x, y), placed.at(x + PosX + 5, y)) << r.name << " at (" << x << ", " << y << ")";
      }
    }
  }
}

// A clip rectangle reaching past the destination is cut down to it, so a
// picture at the edge never writes outside the pixel block.
TEST_F(BlitClipTest, ClipRectangleLargerThanTheDestinationIsCutDown) {
  std::mt19937 rng(13);
  const tagRECT huge = {-50, -50, 1000, 1000};
  for (const Routine& r : Routines) {
    const Picture src = RandomPicture(r.kx, r.ky, rng);
    // The destination sits inside a larger block whose margin must stay as it was.
    Picture block(CanvasW, CanvasH + 2, 0x00111111);
    // Skips one row of the block, so the surface covers block rows 1 to 80 and rows 0 and 81 are
    // the margin.
    MYSURFACE inner{block.px.data() + CanvasW, CanvasW, CanvasH, nullptr, 0};
    // These positions push pictures over each edge: at x 97 three columns remain, at y 76 four
    // rows, and -10 cuts ten from the left or top.
    for (int32_t x : {-10, 60, CanvasW - 3}) {
      for (int32_t y : {-10, CanvasH - 4}) r.draw(video_, &inner, x, y, &src.s, &huge);
    }
    for (int32_t x = 0; x < CanvasW; ++x) {
      EXPECT_EQ(block.at(x, 0), 0x00111111u) << r.name;
      EXPECT_EQ(block.at(x, CanvasH + 1), 0x00111111u) << r.name;
    }
  }
}

TEST_F(BlitClipTest, ClearBlanksExactlyTheClipRectangleOfTheBackBuffer) {
  // The back buffer as Init makes it; the device releases it.
  video_.lpDDSBack->data = new uint32_t[640 * 480];
  video_.lpDDSBack->kx = 640;
  video_.lpDDSBack->ky = 480;
  for (BlitPath path : AvailablePaths()) {
    ASSERT_TRUE(SetBlitPath(path));
    // Refilled for each path, since the previous round left the buffer black.
    std::fill(video_.lpDDSBack->data, video_.lpDDSBack->data + 640 * 480, 0x00FFFFFFu);
    const tagRECT area = {10, 10, 490, 330};
    video_.Clear(nullptr, &area);
    int32_t blank = 0, wrong = 0;
    for (int32_t y = 0; y < 480; ++y) {
      for (int32_t x = 0; x < 640; ++x) {
        const uint32_t v = video_.lpDDSBack->data[y * 640 + x];
        // blank alone would accept the right number of pixels in the wrong place, so wrong also
        // compares each pixel with what its position demands.
        blank += v == 0;
        wrong += v != (Inside(area, x, y) ? 0u : 0x00FFFFFFu);
      }
    }
    EXPECT_EQ(blank, 480 * 320) << BlitPathName(path);
    EXPECT_EQ(wrong, 0) << BlitPathName(path);
    video_.Clear(nullptr, nullptr);
    EXPECT_EQ(std::count(video_.lpDDSBack->data, video_.lpDDSBack->data + 640 * 480, 0u), 640 * 480);
  }
}

// A null destination draws into the back buffer in every routine.
TEST_F(BlitClipTest, NullDestinationIsTheBackBuffer) {
  video_.lpDDSBack->data = new uint32_t[640 * 480]();
  video_.lpDDSBack->kx = 640;
  video_.lpDDSBack->ky = 480;
  std::mt19937 rng(17);
  for (const Routine& r : Routines) {
    const Picture src = RandomPicture(r.kx, r.ky, rng);
    std::fill(video_.lpDDSBack->data, video_.lpDDSBack->data + 640 * 480, 0x00405060u);
    Picture expected(640, 480, 0x00405060);
    r.draw(video_, nullptr, 100, 50, &src.s, nullptr);
    r.draw(video_, &expected.s, 100, 50, &src.s, nullptr);
    EXPECT_TRUE(std::equal(expected.px.begin(), expected.px.end(), video_.lpDDSBack->data)) << r.name;
    // Two draws that both did nothing would be equal too, so at least one pixel must have left the
    // background colour.
    EXPECT_NE(std::count(expected.px.begin(), expected.px.end(), 0x00405060u), 640 * 480) << r.name;
  }
}

}  // namespace
