/*
 * Builds small archives in memory, writes them to a.res and checks what TResourceManager makes of
 * them: lookups, pictures, masks and fatal reports. Damage is made by patching or cutting the
 * bytes of a sound archive, or by building one around a broken bitmap. A fatal report ends the
 * process, so those cases run in a child through EXPECT_EXIT, and the parent then reads the report
 * from errors.txt in the shared working directory. Table-driven cases remove that file first, so
 * that an earlier report cannot satisfy a later check.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "resource/bmp.h"
#include "resource/resource.h"
#include "tests/support/archive_bytes.h"
#include "tests/support/temp_dir.h"
#include "video/video.h"

namespace {

// Gives every test a working directory of its own and a device behind the global Video. Tests also
// hand video_ to the manager directly when they need pictures; the global alone is not enough, as
// PicturesAreMadeOnlyOnTheDeviceHandedIn shows.
class ResourceTest : public testing::Test {
 protected:
  void SetUp() override { Video = &video_; }
  void TearDown() override { Video = nullptr; }

  // Writes the archive to "a.res" in the test's directory.
  void Write(const std::vector<uint8_t>& bytes) { ASSERT_TRUE(WriteFileBytes("a.res", bytes)); }

  ScopedTempDir dir_;
  TVideo video_{640, 480, 32};
};

// Column goes into the low byte, row into the next, and the third is fixed at 0x40, so a flipped
// or shifted picture differs. Pixel (2, 1) is 20 | 20 << 8 | 0x400000 = 0x401414. Columns up to 25
// and rows up to 12 stay within their bytes; larger ones would spill into the next. The top byte
// stays 0, which the alpha checks rely on.
std::vector<uint32_t> Gradient(int32_t w, int32_t h) {
  std::vector<uint32_t> px(size_t(w) * h);
  for (int32_t y = 0; y < h; y++)
    for (int32_t x = 0; x < w; x++)
      px[size_t(y) * w + x] = uint32_t(x * 10) | uint32_t(y * 20) << 8 | 0x400000u;
  return px;
}

// The bitmap file for Gradient(w, h), so a test can compare a decoded surface directly with
// Gradient's pixels.
std::vector<uint8_t> Picture(int32_t w, int32_t h) {
  auto px = Gradient(w, h);
  return EncodeBmp24(px.data(), w, h);
}

}  // namespace

TEST_F(ResourceTest, EmptyArchiveOpensAndFindsNothing) {
  Write(BuildArchive({}));
  TResourceManager rm("a.res");
  EXPECT_EQ(rm.Items, 0);
  EXPECT_EQ(rm.GetIndexByName("Cursor"), -1);
  // Lookups with an index outside the directory answer with an empty name or -1, whereas GetBitmap
  // ends the program for one.
  EXPECT_STREQ(rm.GetNameByIndex(-1), "");
  EXPECT_EQ(rm.GetLength(0), -1);
  EXPECT_EQ(ReadWholeFile("messages.txt"), "Opening resource file (a.res).\n");
}

TEST_F(ResourceTest, NamesAreMatchedExactlyAndFirstWins) {
  std::string longName(99, 'n');
  // BuildArchive lets a name appear twice, which TArchiveWriter::Add refuses, so the rule for
  // duplicates has to be tested with it.
  Write(BuildArchive({{"Cursor", Picture(2, 2)}, {longName, Picture(1, 1)}, {"Cursor", Picture(3, 3)}}));
  TResourceManager rm("a.res");
  EXPECT_EQ(rm.GetIndexByName("Cursor"), 0);
  EXPECT_EQ(rm.GetIndexByName("cursor"), -1);
  EXPECT_EQ(rm.GetIndexByName(longName.c_str()), 1);
  // Items is 3 here, one past the last valid index.
  EXPECT_EQ(rm.GetLength(rm.Items), -1);
  EXPECT_EQ(rm.GetArchLength(1), int32_t(Picture(1, 1).size()));
}

TEST_F(ResourceTest, RawAndZlibPicturesComeOutTopRowFirst) {
  for (int32_t h : {1, 3, 4}) {
    // Rows of 1, 4 and 5 pixels take 3, 12 and 15 bytes and are padded to 4, 12 and 16, so the
    // decoder meets rows with and without padding.
    for (int32_t w : {1, 4, 5}) {
      // Method 1 has to give the same pixels as raw 0 and zlib 2.
      for (int8_t method : {int8_t(0), int8_t(1), int8_t(2)}) {
        Write(BuildArchive({{"p", Picture(w, h), method}}));
        TResourceManager rm("a.res", &video_);
        MYSURFACE* s = rm.GetBitmap(0);
        ASSERT_EQ(s->kx, w);
        ASSERT_EQ(s->ky, h);
        auto want = Gradient(w, h);
        // Comparing the whole block also requires the surface's rows to follow each other without
        // gaps and the top byte of each pixel to be 0.
        EXPECT_EQ(std::memcmp(s->data, want.data(), want.size() * 4), 0)
            << w << "x" << h << " m" << int(method);
        Video->DeleteSurface(&s);
        // DeleteSurface also clears the caller's pointer.
        EXPECT_EQ(s, nullptr);
      }
    }
  }
}

TEST_F(ResourceTest, MaskSetsAlpha) {
  const uint8_t mask[3] = {0, 128, 255};
  Write(BuildArchive({{"p", Picture(3, 1)}, {"m", EncodeBmp8(mask, 3, 1), 2}}));
  TResourceManager rm("a.res", &video_);
  MYSURFACE* s = rm.GetSurfaceWithAlpha(0, 1);
  // Alpha is 255 minus the mask value: 0 gives 255, 128 gives 127 and 255 gives 0. The colour
  // below it must stay as it was.
  EXPECT_EQ(s->data[0] >> 24, 255u);
  EXPECT_EQ(s->data[1] >> 24, 127u);
  EXPECT_EQ(s->data[2] >> 24, 0u);
  EXPECT_EQ(s->data[1] & 0xFFFFFF, Gradient(3, 1)[1]);
  Video->DeleteSurface(&s);
}

// Every damaged archive ends the program with a report naming what is wrong.
TEST_F(ResourceTest, DamagedArchivesEndWithAClearReport) {
  // With the one-byte name "p", the count is at byte 4, Offset at 8, Length at 12, ArchLength at
  // 16, the name at 22 and the stored bitmap at 24. The patches below depend on this layout.
  auto good = BuildArchive({{"p", Picture(2, 2)}});
  // Overwrites four bytes of a copy, low byte first. The cast to unsigned makes negative values
  // well defined: -4 is written as FC FF FF FF.
  auto patched = [&](size_t at, int32_t v) {
    auto b = good;
    for (int k = 0; k < 4; k++) b[at + k] = uint8_t(uint32_t(v) >> (8 * k));
    return b;
  };
  auto truncated = [&](size_t n) { return std::vector<uint8_t>(good.begin(), good.begin() + long(n)); };
  auto withPicture = [&](std::vector<uint8_t> bmp) { return BuildArchive({{"p", std::move(bmp)}}); };
  auto bmp = Picture(2, 2);
  // Patches the bitmap before the archive is built around it, so the directory stays sound and the
  // fault lies in the picture alone. In a bitmap file, byte 10 holds the offset of the pixels, 18
  // the width and 22 the height.
  auto setBmp = [&](size_t at, int32_t v) {
    auto b = bmp;
    for (int k = 0; k < 4; k++) b[at + k] = uint8_t(uint32_t(v) >> (8 * k));
    return withPicture(b);
  };
  auto zlibGood = BuildArchive({{"p", Picture(2, 2), 2}});
  auto zlibWrongLength = zlibGood;
  zlibWrongLength[12] ^= 1;  // Length no longer matches what the stream holds
  // Replaces the Length field of the zlib entry, the size its stream should unpack to, to try
  // values that are negative or far too large.
  auto zlibLength = [&](int32_t v) {
    auto b = zlibGood;
    for (int k = 0; k < 4; k++) b[12 + k] = uint8_t(uint32_t(v) >> (8 * k));
    return b;
  };
  // One record with its 14 bytes of fixed fields zeroed and a name of 120 bytes. The name does end
  // with a zero, so the limit of 99 is what refuses it.
  std::vector<uint8_t> nameWithoutEnd = {'R', 'D', 'F', '1', 1, 0, 0, 0};
  nameWithoutEnd.resize(8 + 14, 0);
  nameWithoutEnd.insert(nameWithoutEnd.end(), 120, 'x');
  nameWithoutEnd.push_back(0);
  // The file stops after "abc" with no closing zero. The name is far below 99 bytes, so the report
  // must be about the directory's end and not the name's length.
  std::vector<uint8_t> endsInName = {'R', 'D', 'F', '1', 1, 0, 0, 0};
  endsInName.resize(8 + 14, 0);
  endsInName.insert(endsInName.end(), {'a', 'b', 'c'});

  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
    // When false, the child also calls GetBitmap(0) after opening. The test accepts the report
    // from either step, so faults in an entry's range may already end the opening.
    bool atOpen;
    const char* message;
  } cases[] = {
      {"bad magic", {'R', 'D', 'F', '2', 0, 0, 0, 0}, true, "Incorrect resource file header (a.res)."},
      {"directory ends early", endsInName, true, "Resource directory ends early (a.res)."},
      {"count beyond file", truncated(14), true, "Resource directory count is not valid (a.res)."},
      {"negative count", patched(4, -1), true, "Resource directory count is not valid (a.res)."},
      {"huge count", patched(4, 0x7FFFFFFF), true, "Resource directory count is not valid (a.res)."},
      {"name over 99 bytes", nameWithoutEnd, true, "Resource name longer than 99 bytes (a.res)."},
      {"offset beyond file", patched(8, 1 << 30), false, "Error reading resource file (a.res)."},
      {"negative offset", patched(8, -4), false, "Error reading resource file (a.res)."},
      {"negative stored size", patched(16, -5), false, "Error reading resource file (a.res)."},
      {"stored size beyond file", patched(16, int32_t(good.size())), false,
       "Error reading resource file (a.res)."},
      {"zlib length differs", zlibWrongLength, false, "Resource decompression error."},
      {"negative zlib length", zlibLength(-1), false, "Resource decompression error (a.res)."},
      {"huge zlib length", zlibLength(0x7FFFFFF0), false, "Resource decompression error (a.res)."},
      {"not a bitmap", withPicture({'X', 'Y', 0, 0}), false, "Resource bitmap header corrupt."},
      {"short header", withPicture({'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0}), false,
       "Resource bitmap header too short (a.res)."},
      {"zero width", setBmp(18, 0), false, "Resource bitmap size is not valid (a.res)."},
      {"negative height", setBmp(22, -2), false, "Resource bitmap size is not valid (a.res)."},
      {"rows beyond data", setBmp(22, 500), false, "Resource bitmap rows lie beyond its data (a.res)."},
      {"offset bits beyond data", setBmp(10, 4000), false,
       "Resource bitmap rows lie beyond its data (a.res)."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Write(c.bytes);
    std::remove("errors.txt");
    // The child exits with 0 if it gets through the block, so damage that goes unnoticed fails the
    // expected status of 1.
    EXPECT_EXIT(
        {
          TResourceManager rm("a.res", &video_);
          if (!c.atOpen) rm.GetBitmap(0);
          std::exit(0);
        },
        testing::ExitedWithCode(1), "");
    // The match stops before the number; FatalReportsCarryTheirFixedCodes checks the numbers.
    EXPECT_NE(
        ReadWholeFile("errors.txt").find(std::string("Error: ") + c.message + "\nFile resource on line "),
        std::string::npos)
        << ReadWholeFile("errors.txt");
  }
}

TEST_F(ResourceTest, MissingFileAndBadIndexAndMismatchedMask) {
  const uint8_t mask[4] = {0, 0, 0, 0};
  // The mask is 2 x 2 and the picture 3 x 1, so they cannot be laid over each other pixel by
  // pixel.
  Write(BuildArchive({{"p", Picture(3, 1)}, {"m", EncodeBmp8(mask, 2, 2)}}));
  EXPECT_EXIT(TResourceManager("missing.res"), testing::ExitedWithCode(1), "");
  EXPECT_NE(ReadWholeFile("errors.txt")
                .find("Error: Resource file not found (missing.res).\nFile resource on line 40."),
            std::string::npos);
  // The archive holds two entries, so index 2 is the first one out of range.
  EXPECT_EXIT(
      {
        TResourceManager rm("a.res", &video_);
        rm.GetBitmap(2);
      },
      testing::ExitedWithCode(1), "");
  EXPECT_NE(ReadWholeFile("errors.txt").find("Error: Index out of range.\nFile resource on line 131."),
            std::string::npos);
  EXPECT_EXIT(
      {
        TResourceManager rm("a.res", &video_);
        rm.GetSurfaceWithAlpha(0, 1);
      },
      testing::ExitedWithCode(1), "");
  EXPECT_NE(ReadWholeFile("errors.txt").find("Resource mask size differs from its picture (a.res)."),
            std::string::npos);
}

// A manager without a device reads entries and their bytes but makes no
// picture: each call that would make one ends the program with a report
// naming the archive, as a missing picture does. One handed a device makes
// its pictures there, with or without the global device.
TEST_F(ResourceTest, PicturesAreMadeOnlyOnTheDeviceHandedIn) {
  const uint8_t mask[2] = {0, 255};
  Write(BuildArchive({{"p", Picture(2, 1)}, {"m", EncodeBmp8(mask, 2, 1), 2}}));
  TResourceManager reader("a.res");
  EXPECT_EQ(reader.GetIndexByName("m"), 1);
  EXPECT_EQ(reader.ReadEntryData(0), Picture(2, 1));
  // AddMaskBitmap needs a surface to work on, and the reader cannot make one, so it comes straight
  // from the fixture's device.
  MYSURFACE* blank = nullptr;
  video_.CreateSurface(&blank, 2, 1);
  const struct {
    const char* what;
    // A plain function pointer is enough because the lambdas capture nothing; the manager and the
    // surface come in as arguments.
    void (*make)(TResourceManager& rm, MYSURFACE* blank);
  } calls[] = {
      {"GetBitmap", [](TResourceManager& rm, MYSURFACE*) { rm.GetBitmap(0); }},
      {"GetSurface", [](TResourceManager& rm, MYSURFACE*) { rm.GetSurface(0); }},
      {"GetSurfaceWithAlpha", [](TResourceManager& rm, MYSURFACE*) { rm.GetSurfaceWithAlpha(0, 1); }},
      {"AddMaskBitmap", [](TResourceManager& rm, MYSURFACE* s) { rm.AddMaskBitmap(s, 1); }},
  };
  for (const auto& c : calls) {
    SCOPED_TRACE(c.what);
    std::remove("errors.txt");
    EXPECT_EXIT(
        {
          c.make(reader, blank);
          std::exit(0);
        },
        testing::ExitedWithCode(1), "");
    EXPECT_NE(ReadWholeFile("errors.txt")
                  .find("Error: Resource pictures need a video device (a.res).\nFile resource on line 125."),
              std::string::npos)
        << ReadWholeFile("errors.txt");
  }
  video_.DeleteSurface(&blank);

  // With the global cleared, the surface below can come only from the device passed to the
  // constructor. Deleting it goes through video_ for the same reason.
  Video = nullptr;
  TResourceManager drawing("a.res", &video_);
  MYSURFACE* s = drawing.GetSurfaceWithAlpha(0, 1);
  ASSERT_NE(s, nullptr);
  // Mask 0 makes the first pixel opaque. Mask 255 gives the second alpha 0, so its whole value
  // equals the plain gradient pixel.
  EXPECT_EQ(s->data[0], 0xFF000000u | Gradient(2, 1)[0]);
  EXPECT_EQ(s->data[1], Gradient(2, 1)[1]);
  video_.DeleteSurface(&s);
}

// Each fixed-code report carries its own number, a picture's read and a mask's
// read each their own.
TEST_F(ResourceTest, FatalReportsCarryTheirFixedCodes) {
  const uint8_t maskPixels[4] = {0, 0, 0, 0};
  const auto mask = EncodeBmp8(maskPixels, 2, 2);
  // Entry 0 is a sound 2 x 2 picture; entry 1 is read as the picture or as its mask.
  auto archive = [&](std::vector<uint8_t> second, int8_t method = 0) {
    return BuildArchive({{"p", Picture(2, 2)}, {"m", std::move(second), method}});
  };
  auto patchedLe32 = [](std::vector<uint8_t> b, size_t at, int32_t v) {
    for (int k = 0; k < 4; k++) b[at + k] = uint8_t(uint32_t(v) >> (8 * k));
    return b;
  };
  // This comes to 24: 8 header bytes, 14 of fixed fields, then "p" and its closing zero. Entry 1's
  // Offset is therefore at 24 and its Length at 28.
  const size_t secondRecord = 8 + 15 + 1;  // directory record of entry 1 ("p" is one byte)
  const auto farOffset = patchedLe32(archive(mask), secondRecord, 1 << 30);
  // The zlib stream itself is sound, but the directory claims one byte more than it unpacks to.
  const auto wrongLength = patchedLe32(archive(mask, 2), secondRecord + 4, int32_t(mask.size()) + 1);
  const auto notBitmap = archive({'X', 'Y', 0, 0});
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
    bool asMask;    // entry `index` read as entry 0's mask, else as a picture
    int32_t index;  // -1: only the archive is opened
    const char* report;
  } cases[] = {
      {"bad magic",
       {'R', 'D', 'F', '0', 0, 0, 0, 0},
       false,
       -1,
       "Error: Incorrect resource file header (a.res).\nFile resource on line 47."},
      {"picture index", archive(mask), false, 5, "Error: Index out of range.\nFile resource on line 131."},
      {"mask index", archive(mask), true, 5, "Error: Index out of range.\nFile resource on line 185."},
      // Damage in the directory is found when the archive opens and reported as a picture read.
      {"entry beyond the file", farOffset, false, -1,
       "Error: Error reading resource file (a.res).\nFile resource on line 136."},
      {"picture zlib", wrongLength, false, 1,
       "Error: Resource decompression error.\nFile resource on line 147."},
      {"mask zlib", wrongLength, true, 1, "Error: Resource decompression error.\nFile resource on line 201."},
      {"picture header", notBitmap, false, 1,
       "Error: Resource bitmap header corrupt.\nFile resource on line 154."},
      {"mask header", notBitmap, true, 1,
       "Error: Resource bitmap header corrupt.\nFile resource on line 208."},
  };
  // Unpacking ahead leaves every report to the entry's own read.
  for (const bool ahead : {false, true})
    for (const auto& c : cases) {
      SCOPED_TRACE(c.what);
      SCOPED_TRACE(ahead ? "unpacked ahead" : "read as needed");
      Write(c.bytes);
      std::remove("errors.txt");
      // With index -1 neither read runs, so the constructor alone has to end the child. For the
      // zlib cases, UnpackAllAhead must pass over the failure without ending the program, or the
      // picture and mask reads could not report their own numbers.
      EXPECT_EXIT(
          {
            TResourceManager rm("a.res", &video_);
            if (ahead) rm.UnpackAllAhead();
            if (c.index >= 0 && c.asMask) rm.GetSurfaceWithAlpha(0, c.index);
            if (c.index >= 0 && !c.asMask) rm.GetBitmap(c.index);
            std::exit(0);
          },
          testing::ExitedWithCode(1), "");
      EXPECT_NE(ReadWholeFile("errors.txt").find(c.report), std::string::npos) << ReadWholeFile("errors.txt");
    }
}

TEST_F(ResourceTest, EntriesUnpackedAheadReadAsTheyWouldWithout) {
  const uint8_t maskPixels[6] = {0, 40, 80, 120, 160, 200};
  std::vector<TestEntry> entries;
  // Sizes run from 3 x 2 to 14 x 4, so an entry handed back in another's place would not compare
  // equal. Odd indices are zlib, even ones raw.
  for (int32_t k = 0; k < 12; k++)  // more entries than threads, raw and zlib alternating
    entries.push_back({std::string(1, char('a' + k)), Picture(3 + k, 2 + k % 3), int8_t(k % 2 ? 2 : 0)});
  entries.push_back({"m", EncodeBmp8(maskPixels, 3, 2), 2});
  Write(BuildArchive(entries));
  TResourceManager plain("a.res");
  TResourceManager ahead("a.res");
  // Index 12 is the mask added last, 3 is listed twice, and -1 and 99 lie outside the 13 entries.
  // UnpackAllAhead then asks again for entries already requested, which must do no harm.
  ahead.UnpackAhead({12, 3, 3, 0, 7, -1, 99});  // repeats and bad indices are passed over
  ahead.UnpackAllAhead();
  // The plain manager never unpacks ahead, so its bytes are the reference for all 13 entries.
  for (int32_t k = 0; k < 13; k++) {
    for (int32_t read = 0; read < 2; read++)  // the second read of an entry reads the file again
      EXPECT_EQ(ahead.ReadEntryData(k), plain.ReadEntryData(k)) << k << " read " << read;
  }
}
