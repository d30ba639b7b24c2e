// The archive writer against the game's reader: what one writes, the other reads.
#include <gtest/gtest.h>

#include "resource/archive_writer.h"
#include "resource/bmp.h"
#include "resource/resource.h"
#include "tests/support/temp_dir.h"
#include "video/video.h"

namespace {

// Points the global Video at the fixture's own 640 x 480 device for one test. TearDown clears it
// before the members are destroyed, so the global never outlives the device it names.
class ArchiveWriterTest : public testing::Test {
 protected:
  void SetUp() override { Video = &video_; }
  void TearDown() override { Video = nullptr; }

  ScopedTempDir dir_;
  TVideo video_{640, 480, 32};
};

// Multiplying the pixel index by a large odd number makes neighbouring pixels differ, so a shifted
// or swapped row shows up in a comparison. The top byte is masked off because a 24-bit bitmap has
// no room for it.
std::vector<uint8_t> Picture(int32_t w, int32_t h, uint32_t seed) {
  std::vector<uint32_t> px(size_t(w) * h);
  for (size_t k = 0; k < px.size(); ++k) px[k] = uint32_t(k * 2654435761u + seed) & 0xFFFFFFu;
  return EncodeBmp24(px.data(), w, h);
}

}  // namespace

TEST_F(ArchiveWriterTest, RawAndZlibEntriesReadBackThroughTheReader) {
  // Widths 5 and 31 take 15 and 93 bytes a row, which the bitmap format pads to 16 and 96, so
  // padding goes through the round trip too.
  const auto a = Picture(5, 3, 1), b = Picture(31, 7, 2);
  std::vector<uint8_t> maskPx(9 * 4, 200);
  const auto mask = EncodeBmp8(maskPx.data(), 9, 4);
  // 99 bytes is the longest name accepted; BadNamesAreRefused tries 100.
  const std::string longName(99, 'x');
  TArchiveWriter w;
  ASSERT_TRUE(w.Add("raw", a, ArchiveMethodRaw));
  ASSERT_TRUE(w.Add("packed", b, ArchiveMethodZlib));
  ASSERT_TRUE(w.Add(longName, mask, ArchiveMethodZlib, 5));
  ASSERT_TRUE(w.Write("t.res"));

  TResourceManager rm("t.res", &video_);
  ASSERT_EQ(rm.Items, 3);
  EXPECT_EQ(rm.GetIndexByName("raw"), 0);
  EXPECT_EQ(rm.GetIndexByName("packed"), 1);
  EXPECT_EQ(rm.GetIndexByName(longName.c_str()), 2);
  EXPECT_EQ(rm.Entries()[0].Method, 0);
  EXPECT_EQ(rm.Entries()[1].Method, 2);
  EXPECT_EQ(rm.Entries()[2].Type, 5);
  EXPECT_EQ(rm.GetArchLength(0), int32_t(a.size()));
  EXPECT_LT(rm.GetArchLength(2), rm.GetLength(2));  // a flat mask compresses
  EXPECT_EQ(rm.ReadEntryData(0), a);
  EXPECT_EQ(rm.ReadEntryData(1), b);
  EXPECT_EQ(rm.ReadEntryData(2), mask);

  MYSURFACE* s = rm.GetBitmap(1);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->kx, 31);
  EXPECT_EQ(s->ky, 7);
  Video->DeleteSurface(&s);
}

TEST_F(ArchiveWriterTest, EmptyArchiveIsJustTheHeader) {
  TArchiveWriter w;
  EXPECT_EQ(w.Serialize(), (std::vector<uint8_t>{'R', 'D', 'F', '1', 0, 0, 0, 0}));
}

TEST_F(ArchiveWriterTest, DirectoryLayoutIsByteExact) {
  TArchiveWriter w;
  ASSERT_TRUE(w.Add("AB", {1, 2, 3}, ArchiveMethodRaw, 7));
  // Offset is 25: 8 header bytes, 14 bytes of fixed fields, then "AB" with its closing zero.
  // Numbers are stored low byte first.
  const std::vector<uint8_t> expect = {'R', 'D', 'F', '1', 1, 0, 0, 0,  // magic, Items
                                       25,  0,   0,   0,   3, 0, 0, 0,
                                       3,   0,   0,   0,       // Offset, Length, ArchLength
                                       0,   7,   'A', 'B', 0,  // Method, Type, Name
                                       1,   2,   3};
  EXPECT_EQ(w.Serialize(), expect);
}

TEST_F(ArchiveWriterTest, BadNamesAreRefused) {
  TArchiveWriter w;
  EXPECT_FALSE(w.Add("", {1}));
  EXPECT_FALSE(w.Add(std::string(100, 'n'), {1}));
  // The explicit length 3 keeps the inner zero in the string; in the directory a zero ends the
  // name, so this one could not be read back.
  EXPECT_FALSE(w.Add(std::string("a\0b", 3), {1}));
  EXPECT_TRUE(w.Add("dup", {1}));
  EXPECT_FALSE(w.Add("dup", {2}));
  EXPECT_NE(w.LastError().find("duplicate"), std::string::npos);
  // The four refused calls left no entry behind.
  EXPECT_EQ(w.Count(), 1u);
}

TEST_F(ArchiveWriterTest, UnwritablePathFails) {
  TArchiveWriter w;
  EXPECT_FALSE(w.Write("no/such/dir/x.res"));
  EXPECT_FALSE(w.LastError().empty());
}
