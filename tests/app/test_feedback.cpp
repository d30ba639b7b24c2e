// The on-screen feedback (--hud) in scripted games: the turn banner, the
// events in words, the damage numbers, the throw mark, refused orders, the
// status window's numbers, the cursor and its label, Shift+Tab. A game
// without it keeps the plain screen (the golden-picture tests).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/support/scenario.h"
#include "video/text.h"
#include "view/feedback.h"

namespace {

using gametest::GameSession;
using gametest::Script;

uint32_t ViewNow() { return MW->ViewClock(platform::GetTickCount()); }

std::string Lines() {
  std::string all;
  for (int32_t k = 0; k < GameFeedback().LinesShown(ViewNow()); k++)
    all += std::string(GameFeedback().Line(k, ViewNow())) + "\n";
  return all;
}

class Feedback : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!gametest::DataBuilt()) GTEST_SKIP() << "the game data has not been built";
    script = std::make_unique<Script>(gametest::LevelSizeJ());
  }
  void TearDown() override {
    game.reset();
    SetFeedback(false);
    SetRules(TRuleSet::Free);
  }
  // Unit 0 (Human 1, selected) at (26, 12) facing its enemy, unit 3, at (30, 12).
  void Start(bool feedback, TRuleSet rules = TRuleSet::Free) {
    SetFeedback(feedback);
    SetRules(rules);
    game = std::make_unique<GameSession>(*script);
    GameSession::Place(0, 26, 12, 5);
    GameSession::Place(3, 30, 12, 5);
  }
  static std::string Name(int32_t slot) { return GameSession::Unit(slot)->Name; }
  std::unique_ptr<Script> script;
  std::unique_ptr<GameSession> game;
};

TEST_F(Feedback, ABannerAtEveryTurnAndTheThrowInWords) {
  script->ClickTile(2, 30, 12, 0);                             // a throw at the enemy
  script->Key(150, "return", true).Key(152, "return", false);  // the turn passes
  Start(true);
  game->RunTo(1);
  EXPECT_EQ(std::string(GameFeedback().Banner(ViewNow())), std::string("Turn 1 ") + TextDash + " Human 1");
  ASSERT_TRUE(game->RunUntil([] { return GameSession::Unit(3)->Health < 90; }, 100));
  EXPECT_EQ(GameFeedback().Rising(ViewNow()), 1);
  EXPECT_EQ(Lines(),
            Name(0) + " throws a fireball.\n" + Name(0) + " hits " + Name(3) + " for 5 (health 85).\n");
  game->RunTo(120);  // 1.9 s in
  EXPECT_STREQ(GameFeedback().Banner(ViewNow()), "");
  EXPECT_EQ(GameFeedback().Rising(ViewNow()), 0);
  game->RunTo(155);
  EXPECT_EQ(std::string(GameFeedback().Banner(ViewNow())), std::string("Turn 2 ") + TextDash + " Human 2");
  game->RunTo(700);  // the lines fade after 8 s
  EXPECT_EQ(GameFeedback().LinesShown(ViewNow()), 0);
}

// A computer's turn within one frame: two hits and a death in the same
// frame are told in order, each with the health it left, and the unit that
// died and left the map is still named.
TEST_F(Feedback, AOneFrameComputerTurnIsToldInOrder) {
  script->Key(2, "return", true).Key(4, "return", false);
  SetFeedback(true);
  GameSetup setup;
  setup.players[1] = PlayerKind::Computer;
  game = std::make_unique<GameSession>(*script, setup);
  GameSession::Place(0, 26, 12, 5);
  GameSession::Place(3, 30, 12, 5);
  GameSession::Place(4, 30, 11, 5);
  GameSession::Unit(0)->Health = 10;
  const std::string victim = Name(0);
  ASSERT_TRUE(game->RunUntil([] { return Battle->ActivePlayer == 0 && Battle->Turns == 3; }, 20));
  EXPECT_EQ(GameSession::Unit(0), nullptr);
  const std::string lines = Lines();
  const size_t first = lines.find("hits " + victim + " for 5 (health 5).");
  const size_t second = lines.find("hits " + victim + " for 5 (health 0).");
  const size_t death = lines.find(victim + " dies.");
  EXPECT_NE(first, std::string::npos) << lines;
  EXPECT_LT(first, second) << lines;
  EXPECT_LT(second, death) << lines;
  EXPECT_NE(death, std::string::npos) << lines;
}

TEST_F(Feedback, TheThrowMarkTellsWhatTheFlightMeets) {
  Start(true);
  game->RunTo(1);
  const struct {
    const char* what;
    void (*setup)();
    const char* mark;
  } cases[] = {
      {"a clear line", [] {}, "hits"},
      {"a wall", [] { GameSession::SetWall(28, 12, true, WallPlain); }, "stopped by a wall"},
      {"a closed door", [] { GameSession::SetWall(28, 12, true, WallDoorClosed); },
       "stopped by a closed door"},
      {"a window", [] { GameSession::SetWall(28, 12, true, WallWindow); }, "hits"},
      {"its own side", [] { GameSession::Place(1, 28, 12, 5); }, "own unit in the way"},
      {"another enemy", [] { GameSession::Place(4, 28, 12, 5); }, "another enemy first"},
      {"tactics, too few points",
       [] {
         Battle->Rules.Set = TRuleSet::Tactics;
         GameSession::Unit(0)->AP = TRules::TacticsThrowCost - 1;
       },
       "needs 12 points"},
  };
  TFeedback f;
  for (const auto& c : cases) {
    const TMapEntry clear = GameSession::Entry(28, 12);
    c.setup();
    EXPECT_STREQ(f.ThrowMark(*Map, *Battle, *GameSession::Unit(0), *GameSession::Unit(3)), c.mark) << c.what;
    GameSession::SetEntry(28, 12, clear);
    for (int32_t slot : {1, 4}) GameSession::Place(slot, 34, 4 + slot, 5);
    Battle->Rules.Set = TRuleSet::Free;
    GameSession::Unit(0)->AP = 30;
  }
}

TEST_F(Feedback, AStoppedFireballSaysWhatStoppedIt) {
  script->ClickTile(2, 30, 12, 0);
  Start(true);
  GameSession::SetWall(28, 12, true, WallDoorClosed);
  ASSERT_TRUE(game->RunUntil([] { return GameFeedback().LinesShown(ViewNow()) == 2; }, 100));
  EXPECT_EQ(Lines(),
            Name(0) + " throws a fireball.\nThe fireball of " + Name(0) + " is stopped by a closed door.\n");
  EXPECT_EQ(GameSession::Unit(3)->Health, 90);
}

TEST_F(Feedback, ARefusedThrowIsSaidWithItsReason) {
  script->ClickTile(2, 30, 12, 0);
  Start(true, TRuleSet::Tactics);
  GameSession::Unit(0)->AP = 5;
  game->RunTo(20);
  EXPECT_EQ(Lines(), "Refused: not enough action points to throw.\n");
  EXPECT_EQ(GameSession::Unit(3)->Health, 90);
  EXPECT_EQ(Map->Bullets, 0);
}

// With the feedback the health bar follows the health at once; without it
// the window keeps its defined repaint on action-point changes only.
TEST_F(Feedback, TheStatusWindowShowsNumbersAndFollowsHealth) {
  for (const bool on : {false, true}) {
    Start(on);
    game->RunTo(2);
    const int32_t before = SW->PaintedBars().HealthColumns;
    GameSession::Unit(0)->Health -= 40;
    game->RunTo(4);
    EXPECT_EQ(SW->PaintedBars().HealthColumns != before, on) << on;
    game.reset();
  }
}

// No tile cursor over void; the cost label cleared once the unit stands on
// the tile; a tile without a way marked.
TEST_F(Feedback, TheCursorAndItsLabel) {
  script->MoveToTile(2, 30, 15);                // void (made so below)
  script->MoveToTile(10, 27, 13).Click(12, 0);  // a walk of one diagonal step
  script->MoveToTile(80, 28, 10);               // walled in below
  for (const bool on : {false, true}) {
    Start(on);
    TMapEntry e = GameSession::Entry(30, 15);
    e.Visible = 0;
    GameSession::SetEntry(30, 15, e);
    // Tile (28, 10) walled in on its four edges.
    GameSession::SetWall(28, 10, true, WallPlain);
    GameSession::SetWall(29, 10, true, WallPlain);
    GameSession::SetWall(28, 10, false, WallPlain);
    GameSession::SetWall(28, 11, false, WallPlain);
    game->RunTo(4);
    auto trace = std::make_unique<view::TDrawTrace>();
    MW->SetDrawTrace(trace.get());
    game->Frame();
    int32_t cursors = 0;
    for (int32_t k = 0; k < trace->Count; k++) cursors += trace->Events[k].Kind == view::TDrawKind::Cursor;
    EXPECT_EQ(cursors > 0, !on) << "a cursor over void, feedback " << on;
    MW->SetDrawTrace(nullptr);
    if (!on) {
      game.reset();
      continue;
    }
    game->RunTo(12);
    EXPECT_EQ(GameFeedback().Label(), 3) << "one diagonal step";
    ASSERT_TRUE(game->RunUntil(
        [] { return GameSession::Unit(0)->IsIdle() && GameSession::Unit(0)->PosI == 27; }, 100));
    game->Frame();
    EXPECT_EQ(GameFeedback().Label(), 0) << "arrived";
    game->RunTo(84);
    EXPECT_EQ(GameFeedback().Label(), TFeedback::NoWay);
    game.reset();
  }
}

// Shift+Tab goes backwards through the units with the feedback on; without
// it Tab keeps its one meaning.
TEST_F(Feedback, ShiftTabCyclesBackwards) {
  script->Key(2, "shift", true).Key(3, "tab", true).Key(4, "tab", false).Key(5, "shift", false);
  for (const bool on : {false, true}) {
    Start(on);
    game->RunTo(8);
    EXPECT_EQ(SW->GetHM(), GameSession::Unit(on ? 2 : 1)) << on;
    game.reset();
  }
}

}  // namespace
