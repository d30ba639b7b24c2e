// A human's turn begins with one of its units selected and in view when the
// feedback is on (a game from the set-up), also after a computer's watched
// turn has taken the view elsewhere; a direct game (feedback off) moves
// neither the view nor the selection.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/game.h"
#include "app/title.h"
#include "battle/battle.h"
#include "map/map.h"
#include "tests/support/game_session.h"
#include "units/hm.h"
#include "view/mapwindow.h"

namespace {

std::string Keys(int32_t frame, const char* key) {
  return std::to_string(frame) + " key down " + key + "\n" + std::to_string(frame + 1) + " key up " + key +
         "\n";
}

bool DataThere() {
  for (const char* f : {"vornmain.res", "demo.res", "test.map"})
    if (!std::filesystem::exists(std::filesystem::path(VORN_DATA_DIR) / f)) return false;
  return true;
}

// The middle of the unit's tile lies inside the map window.
bool InView(const THM* u) {
  int32_t x, y;
  MW->TileOnScreen(u->PosI, u->PosJ, &x, &y);
  const tagRECT r = MW->ScreenRect();
  return x + 30 >= r.left && x + 30 < r.right && y + 20 >= r.top && y + 20 < r.bottom;
}

// The selected unit is a living one of the side on turn, in view.
::testing::AssertionResult OwnUnitSelectedInView() {
  const THM* s = MW->SelectedUnit();
  if (!s) return ::testing::AssertionFailure() << "no unit is selected";
  if (s->Player != Battle->ActivePlayer || s->IsDead())
    return ::testing::AssertionFailure() << s->Name << " is no living unit of the side on turn";
  if (!InView(s)) return ::testing::AssertionFailure() << s->Name << " is out of view";
  return ::testing::AssertionSuccess();
}

// Keeps the view in the level's far corner, away from the human's units.
void ScrollAway() {
  MW->Scroll(-100000, -100000);
  MW->Scroll(100000, 100000);
}

class TurnView : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!DataThere()) GTEST_SKIP() << "no game data";
  }
  // A game from the set-up leaves its feedback and pace to the next session.
  void TearDown() override {
    SetTitleStart(false);
    SetFeedback(false);
    SetComputerPace(TComputerPace::Instant);
    SetRules(TRuleSet::Free);
  }
};

TEST_F(TurnView, AGameFromTheSetUpBeginsEachHumanTurnOnOneOfItsUnits) {
  SetTitleStart(true);
  // New game; Back, Start: a human against the computer, watched.
  GameSession game("0 move 600 20\n" + Keys(2, "return") + Keys(5, "up") + Keys(8, "up") +
                   Keys(11, "return") + Keys(20, "return") + Keys(30, "space"));
  game.RunFrames(16);
  ASSERT_EQ(GameScreen(), TScreen::Match);
  ASSERT_TRUE(Battle->HumanOnTurn());
  EXPECT_TRUE(OwnUnitSelectedInView());
  EXPECT_EQ(MW->SelectedUnit()->Player, 0);
  // The computer's turn (ended at once by Space); the view is kept away from the human's units meanwhile.
  game.RunFrames(6);
  ASSERT_FALSE(Battle->HumanOnTurn());
  int32_t frames = 0;
  for (; frames < 600 && !Battle->HumanOnTurn(); frames++) {
    ScrollAway();
    ASSERT_FALSE(InView(MW->SelectedUnit())) << "the far corner shows the selected unit";
    game.RunFrames(1);
  }
  ASSERT_TRUE(Battle->HumanOnTurn()) << "the computer's turn did not end";
  EXPECT_EQ(Battle->ActivePlayer, 0);
  EXPECT_TRUE(OwnUnitSelectedInView());
}

TEST_F(TurnView, ADirectGameMovesNeitherTheViewNorTheSelection) {
  GameSetup setup;
  setup.players[1] = PlayerKind::Computer;
  GameSession game("0 move 600 20\n" + Keys(10, "return"), 16, setup);
  const int32_t x = MW->GetMapPosX(), y = MW->GetMapPosY();
  const THM* selected = MW->SelectedUnit();
  game.RunFrames(8);
  EXPECT_EQ(MW->GetMapPosX(), x);
  EXPECT_EQ(MW->GetMapPosY(), y);
  ScrollAway();
  game.RunFrames(1);  // the view within its limits
  const int32_t awayX = MW->GetMapPosX(), awayY = MW->GetMapPosY();
  ASSERT_NE(awayX, x);
  game.RunFrames(20);  // the human's turn ends, the computer's is played at once, the human's begins
  ASSERT_TRUE(Battle->HumanOnTurn());
  EXPECT_GE(Battle->Turns, 2);
  EXPECT_EQ(MW->GetMapPosX(), awayX);
  EXPECT_EQ(MW->GetMapPosY(), awayY);
  EXPECT_EQ(MW->SelectedUnit(), selected);
}

}  // namespace
