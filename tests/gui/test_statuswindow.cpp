/*
 * Checks the unit status window by reading pixels back from two places: the window's own cache,
 * which SetHM repaints and Update repaints when action points change, and the screen's back
 * buffer, which Update and Draw fill. Cache coordinates are relative to the window, so a back
 * buffer position adds the window's origin (490, 10). The global Battle is null unless a test sets
 * its own, because it decides who replaces a removed unit.
 */
#include <gtest/gtest.h>

#include "battle/battle.h"
#include "gui/statuswindow.h"
#include "map/map.h"
#include "tests/support/screen_fixture.h"
#include "units/hm.h"

namespace {

using screen_test::ScreenTest;
using screen_test::Solid;

constexpr uint32_t PanelColour = 0x00303030;
constexpr uint32_t FotoColour = 0x00123456;
constexpr uint32_t Foto2Colour = 0x00654321;

// A map without tiles holding units in chosen slots; the status window shows
// them. The map's archive has the panel and two portraits.
class StatusWindowTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    rm_ = MakeArchive({Solid("StatusPanel", 140, 250, PanelColour), Solid("Foto 1", 140, 210, FotoColour),
                       Solid("Foto 2", 140, 210, Foto2Colour)});
    map_ = std::make_unique<TMap>(Video);
    map_->RM = rm_;
    sw_ = std::make_unique<TStatusWindow>(490, 10, 140, 460, rm_, "StatusPanel");
    previousBattle_ = Battle;
    Battle = nullptr;
  }
  void TearDown() override {
    // A test may have pointed Battle at an object on its own stack, which is gone by now, so the
    // pointer is restored before the window and the map are destroyed. The window goes before the
    // map whose unit it may still show.
    Battle = previousBattle_;
    sw_.reset();
    map_.reset();
    ScreenTest::TearDown();
  }

  THM* AddUnit(int32_t slot, const char* foto = "Foto 1") {
    THM* unit = new THM(map_.get(), "Unit", foto, -1, -1, 5, slot + 1);
    map_->HM[slot] = unit;
    return unit;
  }

  // Lit columns of a bar row: the first column, from the left, that is black.
  int32_t LitColumns(int32_t row) const {
    // The count stops at the bar's full width, so the panel to the right of a full bar is not
    // counted.
    int32_t c = 0;
    while (c < StatusBarColumns && sw_->CachePixel(StatusBarColumn + c, row) != 0) c++;
    return c;
  }

  TResourceManager* rm_ = nullptr;
  std::unique_ptr<TMap> map_;
  std::unique_ptr<TStatusWindow> sw_;
  TBattle* previousBattle_ = nullptr;
};

TEST_F(StatusWindowTest, NewWindowIsBlackWithThePanelAtRow210) {
  EXPECT_EQ(sw_->GetHM(), nullptr);
  EXPECT_EQ(sw_->CachePixel(0, 209), 0u);
  EXPECT_EQ(sw_->CachePixel(0, 210), PanelColour);
  EXPECT_EQ(sw_->CachePixel(139, 459), PanelColour);
  sw_->Update();  // safe without a unit
  EXPECT_EQ(Back(490, 10), 0u);
  EXPECT_EQ(Back(490, 220), PanelColour);
}

// Lit columns expected for a unit's values. Action points give AP * 80 / 32 rounded down: 13 gives
// 32.5, so 32. Health gives health * 76 / 100 + 1: 90 gives 68 + 1 = 69, and even health 0 leaves
// one column lit. Both stop at 80, where AP 40 would give 100 and health 150 would give 115.
struct BarCase {
  int32_t ap, health;
  int32_t apColumns, healthColumns;
};

TEST_F(StatusWindowTest, BarsMeasureActionPointsAgainst32AndHealthOver76Columns) {
  const BarCase cases[] = {
      {32, 100, 80, 77}, {13, 90, 32, 69},  {0, 0, 0, 1},
      {30, 50, 75, 39},  {40, 150, 80, 80},  // beyond the maxima: the bar is full and no more
  };
  THM* unit = AddUnit(0);
  for (const BarCase& c : cases) {
    unit->AP = c.ap;
    unit->Health = c.health;
    // The unit is the same in each round, so SetHM has to repaint even for a unit that is already
    // shown.
    sw_->SetHM(unit);
    for (int32_t r = 0; r < StatusBarRows; r++) {
      EXPECT_EQ(LitColumns(StatusAPRow + r), c.apColumns) << "AP " << c.ap;
      EXPECT_EQ(LitColumns(StatusHealthRow + r), c.healthColumns) << "health " << c.health;
    }
  }
}

TEST_F(StatusWindowTest, BarColours) {
  THM* unit = AddUnit(0);
  unit->AP = 32;
  unit->Health = 100;
  sw_->SetHM(unit);
  EXPECT_EQ(sw_->CachePixel(StatusBarColumn, StatusAPRow), 0x585858u);
  // Each column adds 2 to all three channels: 0x58 + 158 = 0xF6 in the last one, so no channel
  // carries into the next.
  EXPECT_EQ(sw_->CachePixel(StatusBarColumn + 79, StatusAPRow + 3), 0x585858u + 79 * 0x020202u);
  EXPECT_EQ(sw_->CachePixel(StatusBarColumn, StatusHealthRow), 0xFF0000u);
  EXPECT_EQ(sw_->CachePixel(StatusBarColumn + 33, StatusHealthRow), 0xFFFF00u);
  EXPECT_EQ(sw_->CachePixel(StatusBarColumn + 68, StatusHealthRow), 0x00FF00u);
  // The decorations are narrower than the bars: the first has 64 columns and ends at blue 128 +
  // 126 = 254, the second has 74 and ends at green 102 + 146 = 248.
  EXPECT_EQ(sw_->CachePixel(StatusBarColumn + 63, StatusDeco1Row), 0x000080u + 126);
  EXPECT_EQ(sw_->CachePixel(StatusBarColumn + 64, StatusDeco1Row), PanelColour);
  EXPECT_EQ(sw_->CachePixel(StatusBarColumn + 73, StatusDeco2Row + 3), (0x66u + 146) << 8);
  EXPECT_EQ(sw_->CachePixel(StatusBarColumn + 74, StatusDeco2Row), PanelColour);
}

TEST_F(StatusWindowTest, UpdateRepaintsTheBarsWhenActionPointsChangeButNotForHealthAlone) {
  THM* unit = AddUnit(0);
  unit->AP = 32;
  sw_->SetHM(unit);
  sw_->Update();
  unit->Health = 10;
  sw_->Update();
  // Health 10 is not painted yet: 69 columns belong to the 90 a new unit starts with.
  EXPECT_EQ(LitColumns(StatusHealthRow), 69);
  unit->AP = 13;
  sw_->Update();
  EXPECT_EQ(LitColumns(StatusAPRow), 32);
  EXPECT_EQ(LitColumns(StatusHealthRow), 8);  // 10 * 76 / 100 + 1
  // Columns 31 and 32 are the last lit and the first black one for AP 13, so the repaint reached
  // the back buffer too.
  EXPECT_EQ(Back(490 + StatusBarColumn + 31, 10 + StatusAPRow),
            sw_->CachePixel(StatusBarColumn + 31, StatusAPRow));
  EXPECT_EQ(Back(490 + StatusBarColumn + 32, 10 + StatusAPRow), 0u);
}

TEST_F(StatusWindowTest, LeftClicksToggleSeeThroughWalls) {
  EXPECT_EQ(sw_->TransparentWalls, 0);
  sw_->MouseLBDown(3, 400);
  EXPECT_EQ(sw_->TransparentWalls, 1);
  sw_->MouseLBDown(130, 2);
  EXPECT_EQ(sw_->TransparentWalls, 0);
}

TEST_F(StatusWindowTest, SelectingMovesTheSelectedMarkAndPaintsThePortrait) {
  THM* a = AddUnit(0, "Foto 1");
  THM* b = AddUnit(1, "Foto 2");
  sw_->SetHM(a);
  EXPECT_EQ(a->Selected, 1);
  EXPECT_EQ(sw_->CachePixel(70, 100), FotoColour);
  sw_->SetHM(b);
  EXPECT_EQ(a->Selected, 0);
  EXPECT_EQ(b->Selected, 1);
  EXPECT_EQ(sw_->CachePixel(70, 100), Foto2Colour);
  EXPECT_EQ(sw_->GetHM(), b);
  // A portrait that is not found keeps the previous one.
  THM* c = AddUnit(2, "No portrait");
  sw_->SetHM(c);
  EXPECT_EQ(sw_->CachePixel(70, 100), Foto2Colour);
}

TEST_F(StatusWindowTest, ARemovedUnitIsReplacedByTheNextLivingUnitOfThePlayerOnTurn) {
  TBattle battle;
  THumanPlayer human1(map_.get(), "Human 1");
  human1.Army[0] = 0;
  human1.Army[1] = 1;
  human1.Army[2] = 2;
  human1.InArmy = 3;
  battle.Player[0] = &human1;
  battle.Players = 1;
  Battle = &battle;

  THM* a = AddUnit(0, "Foto 1");
  THM* dying = AddUnit(1, "Foto 1");
  dying->Health = 0;  // still on the map, but not a unit to show
  THM* c = AddUnit(2, "Foto 2");
  sw_->SetHM(a);
  map_->KillHM(0);  // deletes a
  sw_->Update();    // notices at once, touching nothing of the deleted unit
  EXPECT_EQ(sw_->GetHM(), c);
  EXPECT_EQ(c->Selected, 1);
  EXPECT_EQ(sw_->CachePixel(70, 100), Foto2Colour);
  EXPECT_EQ(Back(490 + 70, 10 + 100), Foto2Colour);
}

TEST_F(StatusWindowTest, WithoutALivingUnitTheWindowShowsNone) {
  THM* a = AddUnit(3);
  a->AP = 32;
  sw_->SetHM(a);
  map_->KillHM(3);  // no battle: nobody to show instead
  // The selection is gone as soon as KillHM returns, without an Update in between.
  EXPECT_EQ(sw_->GetHM(), nullptr);
  EXPECT_EQ(sw_->CachePixel(70, 100), 0u);
  EXPECT_EQ(LitColumns(StatusAPRow), 0);
  EXPECT_EQ(LitColumns(StatusHealthRow), 0);
  EXPECT_EQ(sw_->CachePixel(StatusBarColumn, StatusDeco1Row), 0x000080u);  // decoration stays
  sw_->Update();
  sw_->Draw();
  EXPECT_EQ(Back(490 + 70, 10 + 100), 0u);
  EXPECT_EQ(Back(490 + StatusBarColumn, 10 + StatusAPRow), 0u);
  sw_->SetHM(nullptr);  // selecting nothing is safe too
  EXPECT_EQ(sw_->GetHM(), nullptr);
}

}  // namespace
