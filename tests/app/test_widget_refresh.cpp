// The widgets are drawn again every frame but redrawn only where something
// covered them: over a scripted game in which the pointer crosses every
// widget, units are selected, walk and throw, the end-turn button is
// pressed with the mouse and the map scrolls, every widget the device took
// to be unchanged on the screen was exactly its picture.
#include <gtest/gtest.h>

#include "tests/support/scenario.h"
#include "video/video.h"

namespace {

using gametest::GameSession;
using gametest::Script;

TEST(WidgetRefresh, EveryPlaceTakenAsUnchangedHoldsItsPicture) {
  if (!gametest::DataBuilt()) GTEST_SKIP() << "the game data has not been built";
  Script script(gametest::LevelSizeJ());
  // Over the panels, the status window, the weapons, the logo and the button.
  const int32_t over[][2] = {{4, 200},   {300, 4},   {560, 100}, {560, 420}, {50, 400},
                             {250, 360}, {450, 400}, {337, 422}, {636, 300}, {300, 476}};
  int32_t frame = 2;
  for (const auto& p : over) script.Move(frame += 6, p[0], p[1]);
  script.ClickTile(80, 27, 13, 0);           // walk a step
  script.ClickTile(140, 29, 12, 0);          // a fireball
  script.ClickTile(200, 28, 9, 0);           // select another unit
  script.Move(230, 337, 422).Click(232, 0);  // end the turn with the button
  script.ClickTile(280, 26, 6, 0);           // the other side selects its unit
  script.Key(300, "tab", true).Key(302, "tab", false);
  script.Move(320, 2, 240).Move(350, 320, 4);  // scroll by the edges
  GameSession game(script);
  GameSession::Place(0, 26, 12, 5);
  GameSession::Place(1, 28, 9, 5);
  GameSession::Place(3, 29, 12, 5);
  GameSession::Place(4, 26, 6, 5);
  Video->CheckKept = true;
  const int32_t firstPlayer = Battle->ActivePlayer;
  game.Run(400);
  EXPECT_NE(Battle->ActivePlayer, firstPlayer) << "the button ended the turn";
  EXPECT_GT(Video->Kept.skipped, 1000u);
  EXPECT_EQ(Video->Kept.mismatches, 0u);
}

}  // namespace
