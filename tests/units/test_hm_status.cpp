#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "map/map.h"
#include "platform/platform.h"
#include "units/hm.h"
#include "video/video.h"

namespace {

constexpr int32_t KX = 70, KY = 20;
constexpr uint32_t Untouched = 0xDEADBEEF;
constexpr uint32_t Grey = 0x7F7F7F;

// A unit on a map without tiles, drawing its box into a 70 x 20 buffer.
class StatusBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    map_ = std::make_unique<TMap>(nullptr);
    unit_ = new THM(map_.get(), "Unit", "Foto 1", -1, -1, 5, 1);
    map_->HM[0] = unit_;
  }
  void TearDown() override { map_.reset(); }

  void Draw(int32_t x, int32_t y, tagRECT clip = tagRECT{0, 0, KX, KY}, bool enemy = false) {
    unit_->DrawMinStatus(buf_.data(), KX, KY, x, y, &clip, enemy, platform::GetTickCount());
  }
  uint32_t At(int32_t x, int32_t y) const { return buf_[static_cast<size_t>(y) * KX + x]; }
  // Lit columns of a box row at (x0, y): bar columns 1.. that are not grey.
  int32_t Lit(int32_t x0, int32_t y) const {
    int32_t n = 0;
    while (n < 48 && At(x0 + 1 + n, y) != Grey) n++;
    return n;
  }

  std::unique_ptr<TMap> map_;
  THM* unit_ = nullptr;
  std::vector<uint32_t> buf_ = std::vector<uint32_t>(KX * KY, Untouched);
};

TEST_F(StatusBoxTest, ANewUnitShows45ActionPoint43HealthAnd24ManaColumns) {
  Draw(0, 2);  // box at x 5 .. 54, rows 2 .. 8
  EXPECT_EQ(Lit(5, 3), 45);
  EXPECT_EQ(Lit(5, 5), 43);
  EXPECT_EQ(Lit(5, 7), 24);
  EXPECT_EQ(At(6, 3), 0xFFFFFFu);
  EXPECT_EQ(At(6, 7), 0x00FFFFu);
  EXPECT_EQ(At(6, 5), 0xFF0000u);       // health ramp starts red
  EXPECT_EQ(At(5 + 24, 5), 0xFFFF00u);  // column 24 is entry 23: yellow
  // The frame of an unselected unit is black: columns 0 and 49, rows 0, 2, 4, 6.
  for (int32_t r : {0, 2, 4, 6}) EXPECT_EQ(At(20, 2 + r), 0u) << r;
  EXPECT_EQ(At(5, 3), 0u);
  EXPECT_EQ(At(54, 7), 0u);
  EXPECT_EQ(At(4, 3), Untouched);
  EXPECT_EQ(At(55, 3), Untouched);
  EXPECT_EQ(At(20, 9), Untouched);
}

TEST_F(StatusBoxTest, FullAndEmptyBars) {
  unit_->AP = 0;
  unit_->Health = unit_->MaxHealth;
  Draw(0, 0);
  EXPECT_EQ(Lit(5, 1), 0);
  EXPECT_EQ(Lit(5, 3), 48);
  EXPECT_EQ(At(5 + 48, 3), 0x00FF00u);  // column 48 is entry 47: green
  unit_->MaxMana = 0;                   // a bar without a maximum shows nothing
  Draw(0, 0);
  EXPECT_EQ(Lit(5, 5), 0);
}

TEST_F(StatusBoxTest, TheSelectedUnitsFrameGlows) {
  unit_->Selected = 1;
  Draw(0, 0);
  const uint32_t t = platform::GetTickCount();
  for (int32_t c : {0, 7, 30, 49}) {
    uint32_t m = (static_cast<uint32_t>(c) - t / 30) % 50;
    if (m >= 25) m = 50 - m;
    EXPECT_EQ(At(5 + c, 0), 0x535300u + m * 0x040400u) << c;
  }
}

TEST_F(StatusBoxTest, AnEnemyShowsThreeRowsInARedFrame) {
  Draw(0, 2, tagRECT{0, 0, KX, KY}, true);
  EXPECT_EQ(At(5, 2), 0xFF0000u);
  EXPECT_EQ(At(30, 4), 0xFF0000u);
  EXPECT_EQ(At(54, 3), 0xFF0000u);
  EXPECT_EQ(Lit(5, 3), 43);  // the health bar
  for (int32_t y = 5; y < 9; y++) EXPECT_EQ(At(30, y), Untouched) << y;
}

struct ClipCase {
  const char* what;
  tagRECT clip;
};

TEST_F(StatusBoxTest, PixelsOutsideTheClipRectangleAreNeverWritten) {
  const ClipCase cases[] = {
      {"cut on the left and top", {20, 4, KX, KY}},
      {"cut on the right and bottom", {0, 0, 30, 6}},
      {"wholly left of the box", {0, 0, 5, KY}},
      {"wholly below the box", {0, 9, KX, KY}},
      {"reaching outside the buffer", {-10, -10, KX + 50, KY + 50}},
  };
  for (const ClipCase& c : cases) {
    std::fill(buf_.begin(), buf_.end(), Untouched);
    Draw(0, 2, c.clip);
    for (int32_t y = 0; y < KY; y++)
      for (int32_t x = 0; x < KX; x++) {
        const bool inClip = x >= c.clip.left && x < c.clip.right && y >= c.clip.top && y < c.clip.bottom;
        const bool inBox = x >= 5 && x < 55 && y >= 2 && y < 9;
        ASSERT_EQ(At(x, y) != Untouched, inClip && inBox) << c.what << " at " << x << "," << y;
      }
  }
}

TEST_F(StatusBoxTest, ABoxPartlyOffTheBufferEdgeIsCut) {
  Draw(-20, -3);                   // box at x -15 .. 34, rows -3 .. 3
  EXPECT_EQ(At(0, 0), 0xFF9B00u);  // box column 15 of the health row: ramp entry 14
  EXPECT_EQ(At(34, 3), 0u);        // the bottom frame row meets the right frame column
  EXPECT_EQ(At(35, 0), Untouched);
  EXPECT_EQ(At(0, 4), Untouched);
}

}  // namespace
