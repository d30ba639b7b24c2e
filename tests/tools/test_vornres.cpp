// The archive tool (tools/vornres) on good and bad input: packing and
// extracting round-trip, listing shows sizes and depths, and bad input ends
// with a message and a non-zero status.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "resource/bmp.h"
#include "tests/data/data_files.h"
#include "tests/support/temp_dir.h"

namespace {

// Each test runs the built vornres program through the shell and judges it by its exit status, its
// captured text and the files it leaves. Vornres gathers the status and both output streams into a
// ToolRun. The fixture first writes two small pictures, and the tests pack from these the archive
// they then read.
struct ToolRun {
  int status;
  std::string out, err;
};

// The arguments reach the shell unquoted, so they split at spaces. A run that does not exit
// normally gets status -1, which no test expects.
ToolRun Vornres(const std::string& args) {
  const std::string cmd =
      std::string("\"") + VORN_BINARY_DIR + "/tools/vornres/vornres\" " + args + " > out.txt 2> err.txt";
  const int raw = std::system(cmd.c_str());
  ToolRun r{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, {}, {}};
  std::ifstream o("out.txt"), e("err.txt");
  r.out.assign(std::istreambuf_iterator<char>(o), {});
  r.err.assign(std::istreambuf_iterator<char>(e), {});
  return r;
}

class VornresTest : public testing::Test {
 protected:
  // Both widths need BMP row padding: 7 pixels of 24 bits fill 21 bytes, stored as 24.
  void SetUp() override {
    std::vector<uint32_t> px(7 * 3, 0x123456);
    ASSERT_TRUE(WriteFileBytes("stone.bmp", EncodeBmp24(px.data(), 7, 3)));
    std::vector<uint8_t> mask(5 * 2, 128);
    ASSERT_TRUE(WriteFileBytes("shade.bmp", EncodeBmp8(mask.data(), 5, 2)));
  }
  ScopedTempDir dir_;
};

TEST_F(VornresTest, PackListExtractRoundTrip) {
  // The trailing space keeps "-z" apart from the archive name. The second pass overwrites a.res,
  // so the sheet below is made from the compressed archive.
  for (const char* flag : {"", "-z "}) {
    ASSERT_EQ(Vornres(std::string("pack ") + flag + "a.res stone.bmp shade.bmp").status, 0);
    const ToolRun list = Vornres("list a.res");
    ASSERT_EQ(list.status, 0) << list.err;
    EXPECT_NE(list.out.find("stone"), std::string::npos);
    EXPECT_NE(list.out.find("7 x 3, 24 bit"), std::string::npos) << list.out;
    EXPECT_NE(list.out.find("5 x 2, 8 bit"), std::string::npos) << list.out;
    EXPECT_NE(list.out.find(*flag ? "zlib" : "raw"), std::string::npos) << list.out;
    ASSERT_EQ(Vornres("extract a.res stone back.bmp").status, 0);
    EXPECT_EQ(ReadBytes("back.bmp"), ReadBytes("stone.bmp"));
  }
  ASSERT_EQ(Vornres("sheet a.res sheet.bmp").status, 0);
  const std::vector<uint8_t> sheet = ReadBytes("sheet.bmp");
  ASSERT_GT(sheet.size(), 54u);
  EXPECT_EQ(sheet[0], 'B');
  EXPECT_EQ(sheet[1], 'M');
}

// Status 1 means bad data, 2 a bad command line. The valid a.res makes "extract" fail on the entry
// name, not on opening the archive.
TEST_F(VornresTest, BadInputFailsWithAMessage) {
  { std::ofstream("junk.res") << "not an archive"; }
  { std::ofstream("junk.bmp") << "BMnot really"; }
  ASSERT_EQ(Vornres("pack a.res stone.bmp").status, 0);
  struct Case {
    std::string args;
    int status;
    const char* message;
  };
  const Case cases[] = {
      {"list junk.res", 1, "no \"RDF1\" header"},
      {"list missing.res", 1, "cannot open missing.res"},
      {"extract a.res nothing x.bmp", 1, "no entry named \"nothing\""},
      {"pack b.res junk.bmp", 1, "junk.bmp"},
      {"pack b.res stone.bmp stone.bmp", 1, "duplicate entry name"},
      {"pack b.res", 2, "usage"},
      {"frobnicate", 2, "usage"},
  };
  for (const Case& c : cases) {
    const ToolRun r = Vornres(c.args);
    EXPECT_EQ(r.status, c.status) << c.args;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << ": " << r.err;
  }
}

}  // namespace
