/*
 * Checks the diamond row tables, surfaces built from packed 3-byte pixels, and the log a TVideo
 * leaves on destruction. FillTileTables must run before the shared tables are read. Surfaces go
 * back through DeleteSurface, which nulls the caller's pointer.
 */
#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"
#include "video/video.h"

TEST(TileTables, DiamondRows) {
  FillTileTables();
  const struct {
    int row, left, right, len;
  } rows[] = {{0, 28, 29, 1},  {1, 27, 30, 3},  {10, 13, 44, 31}, {19, 0, 57, 57},
              {20, 0, 57, 58}, {21, 1, 56, 56}, {30, 15, 42, 28}, {39, 28, 29, 2}};
  for (const auto& r : rows) {
    EXPECT_EQ(leftx[r.row], r.left) << r.row;
    EXPECT_EQ(rightx[r.row], r.right) << r.row;
    EXPECT_EQ(lenx[r.row], r.len) << r.row;
  }
  // The upper half leaves the right end out of the length and the lower half counts it: row 19
  // gives 57 - 0 = 57, row 20 gives 57 - 0 + 1 = 58.
  for (int i = 0; i < 20; i++) EXPECT_EQ(lenx[i], rightx[i] - leftx[i]);
  for (int i = 20; i < 40; i++) EXPECT_EQ(lenx[i], rightx[i] - leftx[i] + 1);
}

TEST(Surfaces, FromPaddedRowsAndMasks) {
  TVideo video(640, 480, 32);
  // Two rows of a 1-pixel-wide picture lie 4 bytes apart; of a 4-pixel-wide one, 12.
  const uint8_t narrow[8] = {1, 2, 3, 99, 4, 5, 6, 99};
  MYSURFACE* s = video.CreateSurfaceFromData(1, 2, narrow, nullptr, 7);
  // The first byte lands in the low bits, and the padding byte 99 is skipped.
  EXPECT_EQ(s->data[0], 0x030201u);
  EXPECT_EQ(s->data[1], 0x060504u);
  EXPECT_EQ(s->Index, 7);
  video.DeleteSurface(&s);
  EXPECT_EQ(s, nullptr);
  video.DeleteSurface(&s);  // a null pointer is left alone

  uint8_t wide[24] = {};
  wide[12] = 0xAA;  // first pixel of row 1
  s = video.CreateSurfaceFromData(4, 2, wide, nullptr, 0);
  EXPECT_EQ(s->data[4], 0xAAu);
  const uint8_t mask[8] = {0, 128, 255, 0, 9, 9, 9, 9};
  video.AddSurfaceAlphaFromData(s, 3, 1, mask);
  // Alpha is 255 minus the mask byte, so 128 gives 127.
  EXPECT_EQ(s->data[0] >> 24, 255u);
  EXPECT_EQ(s->data[1] >> 24, 127u);
  EXPECT_EQ(s->data[2] >> 24, 0u);
  video.DeleteSurface(&s);
}

TEST(VideoDevice, DestructionLogsItsSteps) {
  ScopedTempDir dir;
  {
    // The inner scope destroys the TVideo before its log is read.
    TVideo video(640, 480, 32);
    EXPECT_EQ(video.lpDDSBack->data, nullptr);
  }
  EXPECT_EQ(ReadWholeFile("messages.txt"),
            "TVideo::~TVideo\nlpDDSBack->data deleted\nlpDDSBack deleted\nTinyPTC closed\n");
}
