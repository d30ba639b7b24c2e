#include <gtest/gtest.h>

#include "tests/view/view_fixture.h"

namespace {

using viewtest::ViewFixture;

class CommandsTest : public ViewFixture {
 protected:
  void SetUp() override {
    ViewFixture::SetUp();
    own = AddUnit(0, 2, 2, 0);
    mate = AddUnit(1, 8, 2, 0);
    enemy = AddUnit(3, 6, 6, 1);
    sw->SetHM(own);
  }
  THM* own = nullptr;
  THM* mate = nullptr;
  THM* enemy = nullptr;
};

TEST_F(CommandsTest, CursorFollowsTheTileUnderThePointer) {
  PointAt(7, 4);
  EXPECT_EQ(mw->GetBlockCursorI(), 7);
  EXPECT_EQ(mw->GetBlockCursorJ(), 4);
  mw->MouseOn(2, 2, 0, 0);  // the window's corner lies in the void above the map
  EXPECT_EQ(mw->GetBlockCursorI(), -1);
  EXPECT_EQ(mw->GetBlockCursorJ(), -1);
  EXPECT_EQ(mw->GetPathLen(), 0);
  PointAt(7, 4);
  mw->MouseAway();
  EXPECT_EQ(mw->GetBlockCursorI(), -1);
  EXPECT_EQ(mw->GetBlockCursorJ(), -1);
}

TEST_F(CommandsTest, PathPreviewCostsTwoPerStraightAndThreePerDiagonalStep) {
  PointAt(5, 3);  // from (2, 2): two straight steps and one diagonal
  EXPECT_EQ(mw->GetPathLen(), 7);
  own->AP = 6;
  mw->MouseOn(WinXOf(5, 3) + 3, WinYOf(5, 3) + 2, 0, 0);  // same tile: not recomputed
  EXPECT_EQ(mw->GetPathLen(), 7);
  PointAt(5, 4);
  PointAt(5, 3);
  EXPECT_EQ(mw->GetPathLen(), -7);  // unaffordable
  PointAt(2, 2);                    // the unit's own tile: no path
  EXPECT_EQ(mw->GetPathLen(), 0);
  PointAt(6, 6);  // a tile taken by a unit cannot be reached
  EXPECT_EQ(mw->GetPathLen(), 0);
}

TEST_F(CommandsTest, UnaffordablePathIsDrawnFromTheSecondBand) {
  own->AP = 6;
  PointAt(5, 3);
  mw->Draw();
  // The digits picture's pixel (84, 13), the left cap of the second band, is 13085.
  const int32_t x = 10 + WinXOf(5, 3) - 30 + 30 - 13 / 2, y = 10 + WinYOf(5, 3) - 20 - 50;
  EXPECT_EQ(BackPixel(x, y), 13085u);
  EXPECT_EQ(BackPixel(x + 3, y), 13000u + 7 * 7 + 1);  // the digit 7
}

TEST_F(CommandsTest, NoPreviewOutsideTheActivePlayersTurnOrUnit) {
  sw->SetHM(enemy);  // a unit of the player not on turn
  PointAt(5, 3);
  EXPECT_EQ(mw->GetPathLen(), 0);
  sw->SetHM(own);
  battle->ActivePlayer = 1;  // a computer player on turn (no human)
  battle->ActiveHumanPlayer = 0;
  PointAt(5, 4);
  EXPECT_EQ(mw->GetPathLen(), 0);
}

TEST_F(CommandsTest, LeftClickSelectsWalksOrFires) {
  PointAt(8, 2);
  mw->MouseLBDown(0, 0);
  EXPECT_EQ(sw->GetHM(), mate);  // an own unit: selected
  sw->SetHM(own);

  PointAt(4, 5);
  mw->MouseLBDown(0, 0);
  EXPECT_EQ(own->ToI, 4);  // an empty tile: walk there
  EXPECT_EQ(own->ToJ, 5);

  PointAt(6, 6);
  mw->MouseLBDown(0, 0);
  EXPECT_EQ(sw->GetHM(), own);  // an enemy is not selected: fired at
  EXPECT_EQ(own->FireI, 6);
  EXPECT_EQ(own->FireJ, 6);
  EXPECT_EQ(own->ToI, -1);  // the fireball cancels the walk
  EXPECT_EQ(own->AP, 30);   // and costs nothing

  own->FireI = own->FireJ = -1;
  PointAt(2, 2);
  mw->MouseLBDown(0, 0);  // its own tile: reselects itself, no order
  EXPECT_EQ(sw->GetHM(), own);
  EXPECT_EQ(own->ToI, -1);
  EXPECT_EQ(own->FireI, -1);
}

TEST_F(CommandsTest, OwnUnitIsSelectedEvenWhileTheSelectedOneWalks) {
  PointAt(4, 5);
  mw->MouseLBDown(0, 0);
  own->Process(100);  // turning or stepping under way
  PointAt(8, 2);
  mw->MouseLBDown(0, 0);
  EXPECT_EQ(sw->GetHM(), mate);
}

// After the turn passes, the previous player's unit stays selected: the left
// button does nothing with it until the new player selects a unit of theirs.
TEST_F(CommandsTest, AfterTheTurnPassesOnlySelectionWorks) {
  battle->ActivePlayer = battle->ActiveHumanPlayer = 1;
  PointAt(4, 5);
  mw->MouseLBDown(0, 0);
  EXPECT_EQ(own->ToI, -1);
  PointAt(8, 2);  // a unit of the waiting player
  mw->MouseLBDown(0, 0);
  EXPECT_EQ(sw->GetHM(), own);
  EXPECT_EQ(own->FireI, -1);
  PointAt(6, 6);
  mw->MouseLBDown(0, 0);
  EXPECT_EQ(sw->GetHM(), enemy);  // a unit of the player on turn is selected
  PointAt(2, 2);
  mw->MouseLBDown(0, 0);
  EXPECT_EQ(enemy->FireI, 2);  // and fires at the other side
}

TEST_F(CommandsTest, RightClickTurnsThenOpensTheDoorThenDoesNothing) {
  struct Case {
    int32_t ti, tj;     // target, a straight neighbour of (2, 2)
    int32_t hi, hj;     // tile whose record holds the wall
    bool northEdge;     // the wall is a right (north-edge) wall
    int32_t direction;  // the direction the unit turns to
  };
  const Case cases[] = {
      {2, 3, 2, 3, true, 5},   // S: the right wall of the target
      {2, 1, 2, 2, true, 1},   // N: the right wall of the unit's tile
      {3, 2, 3, 2, false, 3},  // E: the left wall of the target
      {1, 2, 2, 2, false, 7},  // W: the left wall of the unit's tile
  };
  for (const Case& c : cases) {
    own->SetDir(c.direction == 1 ? 5 : 1);
    own->ToDir = -1;
    if (c.northEdge)
      SetRightWall(c.hi, c.hj, WallDoorClosed);
    else
      SetLeftWall(c.hi, c.hj, WallDoorClosed);
    PointAt(c.ti, c.tj);

    mw->MouseRBDown(0, 0);  // first: turn only
    EXPECT_EQ(own->ToDir, c.direction);
    const TMapEntry before = Entry(c.hi, c.hj);
    EXPECT_EQ(c.northEdge ? before.RWObj : before.LWObj, WallDoorClosed);

    own->SetDir(c.direction);  // the turn is done
    own->ToDir = -1;
    mw->MouseRBDown(0, 0);  // second: the door opens
    const TMapEntry opened = Entry(c.hi, c.hj);
    EXPECT_EQ(c.northEdge ? opened.RWObj : opened.LWObj, WallDoorOpen) << c.ti << "," << c.tj;
    EXPECT_EQ(own->ToDir, -1);
    EXPECT_EQ(own->AP, 30);

    mw->MouseRBDown(0, 0);  // third: nothing
    EXPECT_EQ(Entry(c.hi, c.hj).Word(), opened.Word());
    EXPECT_EQ(own->ToDir, -1);
    SetEntry(c.hi, c.hj, Entry(9, 9));
  }
}

TEST_F(CommandsTest, RightClickOpensNoWindowWallOrFarDoor) {
  SetLeftWall(3, 2, WallWindow);
  SetLeftWall(2, 3, WallDoorClosed);
  own->SetDir(3);
  PointAt(3, 2);
  mw->MouseRBDown(0, 0);
  EXPECT_EQ(Entry(3, 2).LWObj, WallWindow);
  own->SetDir(4);
  PointAt(3, 3);  // diagonal
  mw->MouseRBDown(0, 0);
  EXPECT_EQ(Entry(2, 3).LWObj, WallDoorClosed);
  EXPECT_EQ(own->ToDir, -1);
}

TEST_F(CommandsTest, RightClickNeedsNoTurnAndNoOwnership) {
  battle->ActivePlayer = battle->ActiveHumanPlayer = 1;
  own->SetDir(1);
  PointAt(2, 5);
  mw->MouseRBDown(0, 0);
  EXPECT_EQ(own->ToDir, 5);
}

TEST_F(CommandsTest, WithNoSelectedUnitNothingHappens) {
  sw->SetHM(nullptr);
  const TMapEntry door = [&] {
    SetRightWall(2, 3, WallDoorClosed);
    return Entry(2, 3);
  }();
  for (int32_t k = 0; k < 2; ++k) {
    PointAt(4, 5);
    EXPECT_EQ(mw->GetPathLen(), 0);
    mw->MouseLBDown(0, 0);
    PointAt(2, 3);
    mw->MouseRBDown(0, 0);
    mw->MouseRBDown(0, 0);
    PointAt(6, 6);
    mw->MouseLBDown(0, 0);  // not even a unit under the cursor gets selected
    EXPECT_EQ(sw->GetHM(), nullptr);
    EXPECT_EQ(own->ToI, -1);
    EXPECT_EQ(own->ToDir, -1);
    EXPECT_EQ(Entry(2, 3).Word(), door.Word());
    mw->SetSW(nullptr);  // and with no status window at all
  }
}

// A selected unit that dies and leaves the map is never commanded again: the
// status window stops returning it and the map window asks it every time.
TEST_F(CommandsTest, DeadSelectedUnitIsNeverUsed) {
  sw->SetHM(mate);
  map->KillHM(1);
  mate = nullptr;
  EXPECT_EQ(sw->GetHM(), own);  // the next living unit of the player on turn
  map->KillHM(0);
  own = nullptr;
  EXPECT_EQ(sw->GetHM(), nullptr);
  PointAt(4, 5);
  EXPECT_EQ(mw->GetPathLen(), 0);
  mw->MouseLBDown(0, 0);
  mw->MouseRBDown(0, 0);
  mw->Draw();
  EXPECT_EQ(enemy->FireI, -1);
}

TEST_F(CommandsTest, WithNoMapOrNoBattleNothingHappens) {
  ::Battle = nullptr;
  PointAt(4, 5);
  EXPECT_EQ(mw->GetPathLen(), 0);
  mw->MouseLBDown(0, 0);
  EXPECT_EQ(own->ToI, -1);
  ::Battle = battle.get();
  mw->SetMap(nullptr);
  mw->MouseOn(100, 100, 0, 0);
  EXPECT_EQ(mw->GetBlockCursorI(), -1);
  mw->MouseLBDown(0, 0);
  mw->MouseRBDown(0, 0);
  EXPECT_EQ(own->ToI, -1);
  EXPECT_EQ(own->ToDir, -1);
}

}  // namespace

namespace {

// The mouse selects any unit but orders only units of a human on turn, and
// none at all once a side has won.
TEST_F(CommandsTest, NoOrdersForAComputersUnitsNorAfterTheWin) {
  TComputerPlayer computer(map.get(), "Computer 1");
  const struct {
    const char* what;
    bool computerOnTurn;
    int32_t winner;
    bool rightButtonTurns;
  } cases[] = {
      {"a computer on turn", true, -1, true},
      {"the game over", false, 0, false},
  };
  for (const auto& c : cases) {
    battle->Player[0] = c.computerOnTurn ? static_cast<TVornPlayer*>(&computer) : human1.get();
    battle->Winner = c.winner;
    own->ToI = own->ToJ = own->FireI = own->FireJ = own->ToDir = -1;
    sw->SetHM(own);
    PointAt(4, 5);
    mw->MouseLBDown(0, 0);  // floor: no walk
    EXPECT_EQ(own->ToI, -1) << c.what;
    PointAt(6, 6);
    mw->MouseLBDown(0, 0);  // enemy: no throw
    EXPECT_EQ(own->FireI, -1) << c.what;
    EXPECT_EQ(mw->GetPathLen(), 0) << c.what;
    PointAt(5, 2);
    mw->MouseRBDown(0, 0);  // the right button turns a unit only while the game goes on
    EXPECT_EQ(own->ToDir != -1, c.rightButtonTurns) << c.what;
    PointAt(8, 2);
    mw->MouseLBDown(0, 0);  // selecting still works
    EXPECT_EQ(sw->GetHM(), mate) << c.what;
  }
  battle->Player[0] = human1.get();
  battle->Winner = -1;
}

}  // namespace
