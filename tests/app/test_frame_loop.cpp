#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "app/screenshot.h"
#include "battle/battle.h"
#include "platform/platform.h"
#include "resource/bmp.h"
#include "tests/support/game_session.h"

namespace {

const char* const kBanner =
    "*********************************\n"
    "*        Vorn test build        *\n"
    "*********************************\n"
    "Compiled at ";

const char* const kShutDownLines =
    "Shutting down...\n"
    "SW deleted\n"
    "MW deleted\n"
    "Map deleted\n"
    "RM2 deleted\n"
    "RM deleted\n"
    "Mouse deleted\n"
    "TVideo::~TVideo\n"
    "lpDDSBack->data deleted\n"
    "lpDDSBack deleted\n"
    "TinyPTC closed\n"
    "Video deleted\n"
    "Exiting\n";

bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

TEST(FrameLoop, StartUpEscapeAndShutDownLog) {
  {
    std::ofstream old("messages.txt");  // not the session's directory: it starts empty anyway
  }
  GameSession game("5 key down escape\n");
  EXPECT_EQ(game.RunFrames(100), PassResult::Escape);
  EXPECT_EQ(GameTotalFrames(), 6);  // the pass that saw Escape still renders its frame
  game.ShutDown();
  std::string log = game.Messages();
  EXPECT_EQ(log.rfind(kBanner, 0), 0u) << log;
  for (const char* line :
       {"Opening resource file (vornmain.res).\n", "Opening resource file (demo.res).\n", "Creating Map\n",
        "Creating MapWindow\n", "Creating StatusWindow\n", "Creating Panels\n", "Loading default cursor.\n",
        "Loading map.\n", "Map loaded\n", "Entering game loop\n"})
    EXPECT_NE(log.find(line), std::string::npos) << line;
  EXPECT_LT(log.find("Creating Map\n"), log.find("Entering game loop\n"));
  // A run of six frames closes fewer than three measuring windows.
  EXPECT_NE(log.find("MIN FPS = 10000.00 fps  MAX FPS =    0.00 fps\nTotal frames = 6\n"), std::string::npos)
      << log;
  EXPECT_TRUE(EndsWith(log, kShutDownLines)) << log;
}

TEST(FrameLoop, StatisticsOverALongRun) {
  GameSession game("", 16);
  game.RunFrames(1000);  // 16 s of virtual time at 62.5 frames per second
  game.ShutDown();
  std::string log = game.Messages();
  float avg = 0, mn = 0, mx = 0;
  size_t at = log.find("AVG FPS");
  ASSERT_NE(at, std::string::npos);
  ASSERT_EQ(
      std::sscanf(log.c_str() + at, "AVG FPS = %f fps  MIN FPS = %f fps  MAX FPS = %f fps", &avg, &mn, &mx),
      3);
  EXPECT_NEAR(avg, 62.5, 0.1);
  EXPECT_NEAR(mn, 62.5, 0.5);
  EXPECT_NEAR(mx, 62.5, 0.5);
}

TEST(FrameLoop, QuitMessageEndsWithoutStatistics) {
  GameSession game("3 quit\n");
  EXPECT_EQ(game.RunFrames(50), PassResult::Quit);
  EXPECT_EQ(GameTotalFrames(), 3);  // the pass that takes the message renders nothing
  game.Abandon();
  std::string log = game.Messages();
  EXPECT_EQ(log.find("AVG FPS"), std::string::npos);
  EXPECT_EQ(log.find("Shutting down"), std::string::npos);
}

// Closing the window ends the loop as the quit message does (the pass that
// takes it renders nothing), but the statistics and shut-down lines follow.
TEST(FrameLoop, ClosingTheWindowEndsInOrder) {
  GameSession game("3 close\n");
  EXPECT_EQ(game.RunFrames(50), PassResult::Closed);
  EXPECT_EQ(GameTotalFrames(), 3);
  game.ShutDown();
  std::string log = game.Messages();
  EXPECT_NE(log.find("Total frames = 3\n"), std::string::npos) << log;
  EXPECT_TRUE(EndsWith(log, kShutDownLines)) << log;
}

// An Enter tap between two reads of the keyboard is seen for one pass: one
// end of turn, as a held Enter gives.
TEST(FrameLoop, AQuickEnterTapEndsOneTurn) {
  GameSession game(
      "2 key down return\n"
      "2 key up return\n"
      "9 key down return\n"
      "9 key up return\n");
  game.RunFrames(8);
  EXPECT_EQ(Battle->ActivePlayer, 1);
  game.RunFrames(6);
  EXPECT_EQ(Battle->ActivePlayer, 0);
}

// Alt+Enter switches full screen and is never an Enter press, however the
// two keys are let go; Enter alone afterwards ends the turn.
TEST(FrameLoop, AltEnterSwitchesFullScreenAndNeverEndsTheTurn) {
  GameSession game(
      "2 key down alt\n"
      "3 key down return\n"
      "5 key up return\n"
      "6 key down return\n"  // Alt still held: the second switch
      "7 key up alt\n"
      "9 key up return\n"
      "12 key down return\n"
      "13 key up return\n");
  EXPECT_FALSE(platform::FullScreen());
  game.RunFrames(5);
  EXPECT_TRUE(platform::FullScreen());
  game.RunFrames(6);
  EXPECT_FALSE(platform::FullScreen());
  EXPECT_EQ(Battle->ActivePlayer, 0);
  game.RunFrames(6);
  EXPECT_EQ(Battle->ActivePlayer, 1);
  EXPECT_FALSE(platform::FullScreen());
}

// F12 writes the composed frame under the first free name, never over an
// existing file, once per press however long it is held.
TEST(FrameLoop, F12WritesNumberedScreenshots) {
  GameSession game(
      "0 move 330 200\n"
      "3 key down f12\n"
      "3 key up f12\n"
      "8 key down f12\n"
      "20 key up f12\n");
  {
    std::ofstream keep(game.Dir() / "shot0001.bmp");
    keep << "keep";
  }
  const auto shot = [&](const char* name) { return ReadWholeFile((game.Dir() / name).string()); };
  // The frame presented in the pass that wrote each new picture.
  const char* const names[] = {"shot0002.bmp", "shot0003.bmp"};
  std::vector<std::string> presented;
  for (int32_t f = 0; f < 24; f++) {
    game.RunFrames(1);
    if (presented.size() < 2 && std::filesystem::exists(game.Dir() / names[presented.size()])) {
      const std::vector<uint8_t> bmp = EncodeBmp24(platform::HeadlessFrame().data(), 640, 480);
      presented.emplace_back(bmp.begin(), bmp.end());
    }
  }
  EXPECT_EQ(shot("shot0001.bmp"), "keep");
  ASSERT_EQ(presented.size(), 2u);
  EXPECT_EQ(shot("shot0002.bmp"), presented[0]);
  EXPECT_EQ(shot("shot0003.bmp"), presented[1]);
  EXPECT_FALSE(std::filesystem::exists(game.Dir() / "shot0004.bmp"));
  const std::string log = game.Messages();
  EXPECT_NE(log.find("Screenshot shot0002.bmp\nScreenshot shot0003.bmp\n"), std::string::npos) << log;
}

TEST(FrameLoop, HeldEnterEndsOneTurnAFreshPressAnother) {
  GameSession game(
      "2 key down return\n"
      "12 key up return\n"
      "14 key down return\n"
      "15 key up return\n");
  game.RunFrames(12);
  EXPECT_EQ(Battle->ActivePlayer, 1);  // held for ten frames: one click
  EXPECT_EQ(Battle->ActiveHumanPlayer, 1);
  game.RunFrames(6);
  EXPECT_EQ(Battle->ActivePlayer, 0);
}

// A requested screenshot holds the composed frame, cursor included: the very
// pixels presented for that frame.
TEST(FrameLoop, ScreenshotIsThePresentedFrame) {
  GameSession game("0 move 330 200\n");
  const std::string file = (game.Dir() / "one.bmp").string();
  SetScreenshots({{1, file}});
  game.RunFrames(2);
  SetScreenshots({});
  const std::vector<uint32_t>& frame = platform::HeadlessFrame();
  std::vector<uint8_t> expected = EncodeBmp24(frame.data(), 640, 480);
  EXPECT_EQ(ReadWholeFile(file), std::string(expected.begin(), expected.end()));
}
