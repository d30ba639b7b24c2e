/*
 * Checks the diagnostics by their exact output: the assert report and error names as strings, and
 * the logs by reading back "messages.txt" and "errors.txt". Both are opened by relative name, so
 * each test that logs creates its ScopedTempDir before the first call and keeps it until the last
 * read. The death tests run the assert in a child process, where only its exit code, stderr and
 * files can be seen from outside.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "base/diag.h"
#include "tests/support/temp_dir.h"

TEST(Diagnostics, AssertReportHasFourLines) {
  std::tm when{};
  when.tm_wday = 0;  // Sunday
  when.tm_mday = 1;
  when.tm_mon = 0;
  when.tm_year = 2023 - 1900;
  when.tm_hour = 9;
  when.tm_min = 5;
  when.tm_sec = 3;
  // Month, minutes and seconds are padded to two digits while day and hour are not, hence
  // "1.01.2023 9:05:03"; tm_mon counts from 0, so 0 prints as 01.
  EXPECT_EQ(FormatAssertReport("No sprite !", "map", 12, when),
            "Abnormal termination at Sun 1.01.2023 9:05:03.\n"
            "Error: No sprite !\n"
            "File map on line 12.\n"
            "\n");
}

TEST(DiagnosticsDeathTest, AssertAppendsReportAndExitsWithOne) {
  ScopedTempDir dir;
  MessageLog("earlier\n");
  EXPECT_EXIT(_assert("Index out of range.", "resource", 131), testing::ExitedWithCode(1),
              "Abnormal termination at .*\nError: Index out of range.\nFile resource on line 131.\n\n");
  std::string log = ReadWholeFile("errors.txt");
  EXPECT_EQ(log.rfind("earlier\nAbnormal termination at ", 0), 0u) << log;
  EXPECT_NE(log.find("Error: Index out of range.\nFile resource on line 131.\n\n"), std::string::npos);
}

// The report reaches the terminal even where "errors.txt" cannot be written.
TEST(DiagnosticsDeathTest, AssertReportsOnStderrWhenTheLogCannotBeWritten) {
  ScopedTempDir dir;
  // A directory of that name makes opening the log for writing fail, whatever rights the user
  // running the test has.
  std::filesystem::create_directory("errors.txt");
  EXPECT_EXIT(_assert("Cannot open map file.", "map/map_loader.cpp", 29), testing::ExitedWithCode(1),
              "Error: Cannot open map file.\nFile map/map_loader.cpp on line 29.\n");
}

TEST(Diagnostics, DecodeErrorNames) {
  const struct {
    uint32_t code;
    const char* name;
  } cases[] = {
      {0x8876017C, "DDERR_OUTOFVIDEOMEMORY"},
      {0x8007001E, "DIERR_INPUTLOST"},
      {0, "DD_OK"},
      {0x88760001, "Unknown"},
      {1, "Unknown"},
      {0x80004001, "DDERR_UNSUPPORTED"},
      {0x80070005, "DIERR_OTHERAPPHASPRIO"},
      {0x800401F0, "DDERR_NOTINITIALIZED"},
      {0x887602BB, "DDERR_DEVICEDOESNTOWNSURFACE"},
  };
  // 0x88760001 shares its upper half with 0x8876017C yet must give "Unknown", so the whole code
  // has to match.
  for (const auto& c : cases) EXPECT_STREQ(DecodeError(c.code), c.name) << std::hex << c.code;
}

TEST(Diagnostics, MessagesAreEmptiedPerRunWhileErrorsAccumulate) {
  ScopedTempDir dir;
  for (const char* run : {"first", "second"}) {
    // Empties "messages.txt" but leaves "errors.txt", so after two runs one holds only the second
    // run and the other holds both.
    ClearMsg("");
    PrintMsg(run);
    PrintMsg(" run\n");
    MessageLog(run);
    MessageLog(7);
  }
  EXPECT_EQ(ReadWholeFile("messages.txt"), "second run\n");
  EXPECT_EQ(ReadWholeFile("errors.txt"), "first7second7");
}

TEST(Diagnostics, MemLogReportsOnlyADecrease) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer's allocator is not the heap the probe measures";
#endif
  ScopedTempDir dir;
  ClearMsg("");
  MemCheck();
  MemLog("nothing");
  EXPECT_EQ(ReadWholeFile("messages.txt"), "");
  // The volatile pointer and the write below keep the compiler from dropping the allocation, which
  // must still be held when MemLog measures.
  char* volatile block = static_cast<char*>(std::malloc(1 << 20));
  block[0] = 1;
  MemLog("work");
  std::free(block);
  std::string log = ReadWholeFile("messages.txt");
  EXPECT_EQ(log.rfind("Memory leak in work (", 0), 0u) << log;
  int lost = std::atoi(log.c_str() + std::string("Memory leak in work (").size());
  // The heap may take more than the 1048576 bytes asked for, so this is a lower bound.
  EXPECT_GE(lost, 1 << 20);
}

namespace {
std::string g_echoed;
void RecordEcho(const char* file, const char* txt) { g_echoed += std::string(file) + "|" + txt + ";"; }
}  // namespace

// The second reader sees every text with its file, after the file has it;
// the files themselves are written as without it.
TEST(Diagnostics, LogEchoSeesEveryTextAfterItsFile) {
  ScopedTempDir dir;
  g_echoed.clear();
  SetLogEcho(RecordEcho);
  ClearMsg("");
  PrintMsg("Creating Map\n");
  PrintMsg("no line end");
  MessageLog("report\n");
  MessageLog(42);
  // Detached before the last message, which must reach the file but not g_echoed.
  SetLogEcho(nullptr);
  PrintMsg("unseen\n");
  EXPECT_EQ(g_echoed,
            "messages.txt|Creating Map\n;messages.txt|no line end;errors.txt|report\n;errors.txt|42;");
  EXPECT_EQ(ReadWholeFile("messages.txt"), "Creating Map\nno line endunseen\n");
  EXPECT_EQ(ReadWholeFile("errors.txt"), "report\n42");
}
