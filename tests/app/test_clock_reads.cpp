// Only the frame loop reads a clock: the rules (map, units, battle), the
// presentation (video, input, gui, view) and the save are handed the game
// time, and draw their random numbers from generators of their own, so a
// match plays the same whatever clock or C library it runs on.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

TEST(ClockReads, NoClockOrCLibraryRandomOutsideThePlatformAndTheFrameLoop) {
  const std::filesystem::path root = VORN_SOURCE_DIR;
  const char* const folders[] = {"base",   "video", "resource", "map",  "units",
                                 "battle", "input", "gui",      "view", "save"};
  const char* const reads[] = {"GetTickCount", "SDL_GetTicks", "std::chrono", "clock_gettime",
                               "gettimeofday", "std::rand",    "srand("};
  int32_t files = 0;
  for (const char* folder : folders) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root / folder)) {
      const std::string ext = entry.path().extension().string();
      if (ext != ".cpp" && ext != ".h") continue;
      std::ifstream in(entry.path());
      std::stringstream text;
      text << in.rdbuf();
      const std::string s = text.str();
      ++files;
      for (const char* r : reads)
        EXPECT_EQ(s.find(r), std::string::npos)
            << std::filesystem::relative(entry.path(), root).string() << " reads " << r;
    }
  }
  EXPECT_GT(files, 50);
}

}  // namespace
