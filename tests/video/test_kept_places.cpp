// A picture refreshed into the back buffer again and again (a widget) is
// redrawn only where something has been drawn over it since: whatever drew
// there, the next refresh shows the whole picture again, and a changed or
// replaced picture shows at once.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "tests/support/screen_fixture.h"
#include "video/video.h"

namespace {

using screen_test::ScreenTest;

constexpr int32_t PlaceX = 100, PlaceY = 80, PlaceW = 60, PlaceH = 90;

class KeptPlaceTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    FillTileTables();
    Video->CheckKept = true;
    picture_ = Filled(PlaceW, PlaceH, 0x00102030);
    other_ = Filled(58, 100, 0x80C0B0A0);       // half opaque for the alpha blit
    other_->data[0] = 0x00FF00FF;               // its colour key
    other_->data[PlaceW * 3 + 5] = 0x00FFFF00;  // a shadow pixel
  }
  void TearDown() override {
    Video->DeleteSurface(&picture_);
    Video->DeleteSurface(&other_);
    ScreenTest::TearDown();
  }

  // A surface of the device, each pixel a colour of its own.
  static MYSURFACE* Filled(int32_t kx, int32_t ky, uint32_t base) {
    MYSURFACE* s = nullptr;
    Video->CreateSurface(&s, kx, ky);
    for (int32_t k = 0; k < kx * ky; ++k) s->data[k] = base + static_cast<uint32_t>(k);
    Video->NoteDrawn(s, tagRECT{0, 0, kx, ky});
    return s;
  }
  void Refresh(const MYSURFACE* surf, int32_t x = PlaceX, int32_t y = PlaceY) {
    Video->RefreshSprite(nullptr, x, y, surf->kx, surf->ky, surf, nullptr);
  }
  // The pixels of the back buffer in the place are surf's.
  static bool Shows(const MYSURFACE* surf, int32_t x = PlaceX, int32_t y = PlaceY) {
    for (int32_t v = 0; v < surf->ky; ++v)
      for (int32_t u = 0; u < surf->kx; ++u)
        if (Video->lpDDSBack->data[(y + v) * 640 + x + u] != surf->data[v * surf->kx + u]) return false;
    return true;
  }

  MYSURFACE* picture_ = nullptr;
  MYSURFACE* other_ = nullptr;
};

TEST_F(KeptPlaceTest, TheNextRefreshShowsThePictureWhateverDrewOverIt) {
  const tagRECT clip{0, 0, 640, 480};
  const int32_t x = PlaceX + 30, y = PlaceY + 40;  // half over the place, half beside it
  const struct {
    const char* what;
    std::function<void(MYSURFACE*)> draw;
  } writers[] = {
      {"opaque copy", [&](MYSURFACE* s) { Video->PutSprite(nullptr, x, y, 58, 100, s, nullptr, 0); }},
      {"keyed copy", [&](MYSURFACE* s) { Video->PutSprite(nullptr, x, y, 58, 100, s, &clip, 1); }},
      {"refresh of another picture",
       [&](MYSURFACE* s) { Video->RefreshSprite(nullptr, x, y, 58, 100, s, &clip); }},
      {"half-transparent", [&](MYSURFACE* s) { Video->PutSpriteTransp(nullptr, x, y, 58, 100, s, &clip); }},
      {"shadowed", [&](MYSURFACE* s) { Video->PutSpriteShadow(nullptr, x, y, 58, 100, s, &clip); }},
      {"alpha", [&](MYSURFACE* s) { Video->PutSpriteAlpha(nullptr, x, y, s, &clip); }},
      {"light ramp",
       [&](MYSURFACE* s) { Video->PutSpriteLRShaded(nullptr, x, y, 58, 100, 40, 200, s, &clip); }},
      {"floor",
       [&](MYSURFACE* s) { Video->PutSpriteFloorShaded(nullptr, x, y, 10, 90, 160, 250, s, &clip); }},
      {"cleared diamond", [&](MYSURFACE*) { Video->ClearTileFloor(nullptr, x, y, &clip); }},
      {"cleared rectangle",
       [&](MYSURFACE*) {
         const tagRECT r{x, y, x + 7, y + 3};
         Video->Clear(nullptr, &r);
       }},
      {"own pixels, told",
       [&](MYSURFACE*) {
         Video->lpDDSBack->data[(PlaceY + 5) * 640 + PlaceX + 9] = 0x00ABCDEF;
         Video->NoteDrawn(nullptr, tagRECT{PlaceX + 9, PlaceY + 5, PlaceX + 10, PlaceY + 6});
       }},
  };
  for (const auto& w : writers) {
    FillBack(0x00777777);
    Refresh(picture_);
    Refresh(picture_);  // unchanged: nothing drawn
    ASSERT_TRUE(Shows(picture_)) << w.what;
    w.draw(other_);
    ASSERT_FALSE(Shows(picture_)) << w.what << " did not draw over the place";
    const std::vector<uint32_t> drawn(Video->lpDDSBack->data, Video->lpDDSBack->data + 640 * 480);
    Refresh(picture_);
    EXPECT_TRUE(Shows(picture_)) << w.what;
    // Outside the place the other drawing stays.
    for (int32_t k = 0; k < 640 * 480; ++k) {
      const int32_t px = k % 640, py = k / 640;
      if (px >= PlaceX && px < PlaceX + PlaceW && py >= PlaceY && py < PlaceY + PlaceH) continue;
      ASSERT_EQ(Video->lpDDSBack->data[k], drawn[k]) << w.what << " at " << px << "," << py;
    }
  }
  EXPECT_GT(Video->Kept.skipped, 0u);
  EXPECT_EQ(Video->Kept.mismatches, 0u);
}

TEST_F(KeptPlaceTest, AChangedOrReplacedPictureShowsAtOnce) {
  Refresh(picture_);
  // Drawn into through the device, and written directly and told.
  Video->PutSprite(picture_, 3, 4, 10, 10, other_, nullptr, 0);
  Refresh(picture_);
  EXPECT_TRUE(Shows(picture_));
  picture_->data[PlaceW * 7 + 2] ^= 0x00FFFFFF;
  Video->NoteDrawn(picture_, tagRECT{2, 7, 3, 8});
  Refresh(picture_);
  EXPECT_TRUE(Shows(picture_));
  // Another picture in its place, whatever its memory.
  Video->DeleteSurface(&picture_);
  picture_ = Filled(PlaceW, PlaceH, 0x00405060);
  Refresh(picture_);
  EXPECT_TRUE(Shows(picture_));
  // A surface the device did not make is always copied in full.
  std::vector<uint32_t> px(PlaceW * PlaceH, 0x00010101);
  MYSURFACE outside{px.data(), PlaceW, PlaceH, nullptr, 0};
  Refresh(&outside);
  px[0] = 0x00020202;
  Refresh(&outside);
  EXPECT_TRUE(Shows(&outside));
  EXPECT_EQ(Video->Kept.mismatches, 0u);
}

// A button over a panel, both refreshed every frame: the panel restores the
// part under the button, the button draws itself again, and once the
// button is no longer drawn the panel is whole.
TEST_F(KeptPlaceTest, OverlappingPicturesEachShowTheirPart) {
  MYSURFACE* button = Filled(20, 10, 0x00F00000);
  for (int32_t frame = 0; frame < 4; ++frame) {
    Refresh(picture_);
    Refresh(button, PlaceX + 10, PlaceY + 30);
    ASSERT_TRUE(Shows(button, PlaceX + 10, PlaceY + 30)) << frame;
    ASSERT_EQ(Video->lpDDSBack->data[(PlaceY + 29) * 640 + PlaceX + 10], picture_->data[29 * PlaceW + 10]);
  }
  Refresh(picture_);
  EXPECT_TRUE(Shows(picture_));
  EXPECT_EQ(Video->Kept.mismatches, 0u);
  Video->DeleteSurface(&button);
}

// The check the tests rely on finds a write the device was not told of.
TEST_F(KeptPlaceTest, TheCheckFindsAnUntoldWrite) {
  Refresh(picture_);
  Video->lpDDSBack->data[(PlaceY + 1) * 640 + PlaceX + 1] ^= 1;
  Refresh(picture_);
  EXPECT_EQ(Video->Kept.skipped, 1u);
  EXPECT_EQ(Video->Kept.mismatches, 1u);
}

}  // namespace
