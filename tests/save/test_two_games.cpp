// Two games in one folder pressing F5 over and over: every state of
// "save.vsg" a reader meets meanwhile is one whole save, and no temporary
// file is left behind.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "save/save.h"
#include "tests/support/scenario.h"
#include "tests/support/temp_dir.h"

// Starts two headless processes of the built game on one directory and one input script, then
// reads "save.vsg" again and again while they run. Each snapshot is judged from its bytes alone,
// without the game's decoder. The same loop collects the exit statuses, which are checked with the
// tallies once both processes are gone.
extern char** environ;

namespace {

uint32_t U32(const std::vector<uint8_t>& f, size_t at) {
  return uint32_t(f[at]) | uint32_t(f[at + 1]) << 8 | uint32_t(f[at + 2]) << 16 | uint32_t(f[at + 3]) << 24;
}

// A whole save by its header: the magic, the body's length and its CRC.
bool Whole(const std::vector<uint8_t>& f) {
  // The size test comes first, so an empty or cut file is rejected before its header bytes are
  // read.
  if (f.size() < save::HeaderBytes || std::string(f.begin(), f.begin() + 4) != "VSAV") return false;
  const uint32_t len = U32(f, 12);
  return len == f.size() - save::HeaderBytes &&
         U32(f, 16) == uint32_t(crc32(crc32(0, Z_NULL, 0), f.data() + save::HeaderBytes, len));
}

pid_t Spawn(std::vector<std::string> args) {
  // The pointers lead into the strings of `args`, which must outlive the spawn call; the list ends
  // with a null.
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  EXPECT_EQ(posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ), 0);
  return pid;
}

TEST(TwoGames, InOneFolderNeverCorruptASave) {
  if (!gametest::DataBuilt()) GTEST_SKIP() << "the game data has not been built";
  ScopedTempDir dir;
  for (const char* f : {"vornmain.res", "demo.res", "test.map"})
    std::filesystem::create_symlink(gametest::DataFile(f), dir.path() / f);
  constexpr int32_t Frames = 900;
  std::ofstream script(dir.path() / "f5.txt");
  // Presses fall at frames 2, 6, ... 894, each released two frames later, which makes 224 within
  // the 900 frames.
  for (int32_t k = 2; k + 2 < Frames; k += 4) script << k << " key down f5\n" << k + 2 << " key up f5\n";
  script.close();
  const std::string vorn = std::string(VORN_BINARY_DIR) + "/vorn";
  const std::vector<std::string> args = {
      vorn,       "-C",  dir.path().string(), "--headless",
      "--frames", "900", "--input",           (dir.path() / "f5.txt").string()};
  pid_t games[2] = {Spawn(args), Spawn(args)};
  int32_t snapshots = 0, broken = 0, running = 2;
  int status[2] = {-1, -1};
  while (running > 0) {
    std::ifstream in(dir.path() / "save.vsg", std::ios::binary);
    if (in) {
      const std::vector<uint8_t> f((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      snapshots++;
      broken += !Whole(f);
    }
    // WNOHANG keeps the reading going; a collected process becomes -1 so that it is not waited for
    // twice.
    for (int32_t g = 0; g < 2; g++)
      if (games[g] > 0 && waitpid(games[g], &status[g], WNOHANG) == games[g]) {
        games[g] = -1;
        running--;
      }
  }
  for (int s : status) EXPECT_TRUE(WIFEXITED(s) && WEXITSTATUS(s) == 0) << s;
  // Without enough snapshots, zero broken ones would prove nothing.
  EXPECT_GT(snapshots, 20);
  EXPECT_EQ(broken, 0) << "of " << snapshots << " snapshots";
  for (const auto& e : std::filesystem::directory_iterator(dir.path()))
    EXPECT_NE(e.path().extension(), ".tmp") << e.path();
}

}  // namespace
