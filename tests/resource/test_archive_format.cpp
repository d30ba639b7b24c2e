// The archive format's reader, shared by the game and the tools: the whole
// directory is checked when the archive is opened, so a damaged directory
// ends the game at start-up naming the archive, and every reader agrees on
// the name limit.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/game.h"
#include "platform/platform.h"
#include "resource/archive_writer.h"
#include "resource/bmp.h"
#include "resource/resource.h"
#include "tests/support/archive_bytes.h"
#include "tests/support/temp_dir.h"
#include "video/video.h"

namespace {

std::vector<uint8_t> Picture(int32_t w, int32_t h) {
  std::vector<uint32_t> px(size_t(w) * h, 0x336699);
  return EncodeBmp24(px.data(), w, h);
}

// Directory position of entry `index`'s Offset field.
size_t OffsetFieldOf(const std::vector<uint8_t>& archive, int32_t index) {
  size_t at = ArchiveHeaderSize;
  for (int32_t k = 0; k < index; ++k) {
    at += sizeof(TArchiveRecordHead);
    while (archive[at] != 0) ++at;
    ++at;
  }
  return at;
}

// The damage of the probe: 00 00 00 80 over one entry's Offset field.
std::vector<uint8_t> WithOffsetOutside(std::vector<uint8_t> archive, int32_t index) {
  const size_t at = OffsetFieldOf(archive, index);
  const uint8_t damage[4] = {0x00, 0x00, 0x00, 0x80};
  std::copy(damage, damage + 4, archive.begin() + long(at));
  return archive;
}

std::vector<uint8_t> FileBytes(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

int RunVornres(const std::string& args, std::string* err) {
  const std::string cmd =
      std::string("\"") + VORN_BINARY_DIR + "/tools/vornres/vornres\" " + args + " > out.txt 2> err.txt";
  const int raw = std::system(cmd.c_str());
  *err = ReadWholeFile("err.txt");
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

class ArchiveFormat : public testing::Test {
 protected:
  void SetUp() override { Video = &video_; }
  void TearDown() override { Video = nullptr; }
  ScopedTempDir dir_;
  TVideo video_{640, 480, 32};
};

TEST_F(ArchiveFormat, WriterAndReaderAgreeOnEveryField) {
  TArchiveWriter w;
  ASSERT_TRUE(w.Add("raw", Picture(3, 2), ArchiveMethodRaw, 7));
  ASSERT_TRUE(w.Add(std::string(ArchiveMaxNameLength, 'n'), Picture(5, 1), ArchiveMethodZlib, -3));
  ASSERT_TRUE(w.Write("a.res"));
  TArchiveReader r;
  ASSERT_FALSE(r.Open("a.res")) << "a sound archive opens";
  ASSERT_EQ(r.Entries().size(), 2u);
  const TResourceEntry& e = r.Entries()[1];
  EXPECT_EQ(r.Entries()[0].Type, 7);
  EXPECT_EQ(e.Method, ArchiveMethodZlib);
  EXPECT_EQ(e.Type, -3);
  EXPECT_EQ(e.Length, int32_t(Picture(5, 1).size()));
  EXPECT_EQ(e.Offset,
            int32_t(ArchiveHeaderSize + ArchiveRecordSize(3) + ArchiveRecordSize(99) + Picture(3, 2).size()));
  std::vector<uint8_t> data;
  ASSERT_FALSE(r.Read(r.Find(e.Name), &data));
  EXPECT_EQ(data, Picture(5, 1));
  EXPECT_EQ(BuildArchive({{"raw", Picture(3, 2)}}), [] {
    TArchiveWriter one;
    one.Add("raw", Picture(3, 2), ArchiveMethodRaw);
    return one.Serialize();
  }());
}

// A name of 100 bytes is refused alike by the writer, the game and the tools.
TEST_F(ArchiveFormat, EveryReaderRefusesANameOver99Bytes) {
  const std::string name(ArchiveMaxNameLength + 1, 'x');
  TArchiveWriter w;
  EXPECT_FALSE(w.Add(name, Picture(1, 1)));
  ASSERT_TRUE(WriteFileBytes("long.res", BuildArchive({{name, Picture(1, 1)}})));
  TArchiveReader r;
  EXPECT_EQ(r.Open("long.res").fault, TArchiveFault::NameTooLong);
  std::string err;
  EXPECT_EQ(RunVornres("list long.res", &err), 1);
  EXPECT_NE(err.find("longer than 99 bytes"), std::string::npos) << err;
  EXPECT_EXIT(TResourceManager("long.res"), testing::ExitedWithCode(1), "");
  EXPECT_NE(ReadWholeFile("errors.txt").find("Resource name longer than 99 bytes (long.res)."),
            std::string::npos);
}

// An entry whose stored bytes lie outside the file ends the opening, though
// the entry is never read; the tools refuse the same file.
TEST_F(ArchiveFormat, DirectoryDamageEndsTheOpening) {
  const auto sound = BuildArchive({{"a", Picture(2, 2)}, {"b", Picture(2, 2), 2}, {"c", Picture(1, 1)}});
  for (int32_t index : {0, 1, 2}) {
    SCOPED_TRACE(index);
    ASSERT_TRUE(WriteFileBytes("a.res", WithOffsetOutside(sound, index)));
    std::remove("errors.txt");
    TArchiveReader r;
    const TArchiveError e = r.Open("a.res");
    EXPECT_EQ(e.fault, TArchiveFault::OutsideFile);
    EXPECT_EQ(e.entry, index);
    EXPECT_EXIT(TResourceManager("a.res"), testing::ExitedWithCode(1), "");
    EXPECT_NE(ReadWholeFile("errors.txt")
                  .find("Error: Error reading resource file (a.res).\nFile resource on line 136."),
              std::string::npos)
        << ReadWholeFile("errors.txt");
    std::string err;
    EXPECT_EQ(RunVornres("list a.res", &err), 1);
    EXPECT_NE(err.find("lies outside the file"), std::string::npos) << err;
  }
}

// The stream itself is checked only when the entry is first used, with the
// report it always had.
TEST_F(ArchiveFormat, ABrokenZlibStreamEndsAtItsFirstUse) {
  auto bytes = BuildArchive({{"p", Picture(4, 4), 2}});
  bytes.back() ^= 0xFF;  // the Adler-32 trailer no longer matches
  ASSERT_TRUE(WriteFileBytes("a.res", bytes));
  TResourceManager rm("a.res", &video_);
  ASSERT_EQ(rm.Items, 1);
  EXPECT_EXIT(rm.GetBitmap(0), testing::ExitedWithCode(1), "");
  EXPECT_NE(
      ReadWholeFile("errors.txt").find("Error: Resource decompression error.\nFile resource on line 147."),
      std::string::npos);
}

// The probe's case on the shipped archive: the real start-up ends with
// status 1 and a report naming the archive, before the map is loaded.
TEST_F(ArchiveFormat, GameStartUpRefusesTheShippedArchiveWithADamagedEntry) {
  const std::filesystem::path data(VORN_DATA_DIR);
  const auto shipped = FileBytes(data / "vornmain.res");
  ASSERT_TRUE(WriteFileBytes("vornmain.res", WithOffsetOutside(shipped, 5)));
  for (const char* f : {"demo.res", "test.map"}) std::filesystem::create_symlink(data / f, f);
  platform::Config cfg;
  cfg.headless = true;
  platform::Configure(cfg);
  EXPECT_EXIT(GameStartUp(), testing::ExitedWithCode(1), "");
  EXPECT_NE(ReadWholeFile("errors.txt").find("Error: Error reading resource file (vornmain.res)."),
            std::string::npos)
      << ReadWholeFile("errors.txt");
  EXPECT_EQ(ReadWholeFile("messages.txt").find("Map loaded"), std::string::npos);
}

}  // namespace
