// A match starts on a level it is given, refuses one it cannot play without
// ending anything, and can then start on another.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "battle/match.h"
#include "resource/resource.h"
#include "tests/map/map_test_util.h"
#include "tests/support/scenario.h"
#include "tests/support/temp_dir.h"
#include "units/hm.h"

using namespace vorntest;

namespace {

TEST(MatchObject, RefusesALevelItCannotPlayAndStartsOnAnother) {
  if (!gametest::DataBuilt()) GTEST_SKIP() << "the game data has not been built";
  ScopedTempDir dir;  // the working directory: the loader logs to "messages.txt" here
  UseHeadlessClock();
  {
    VideoFixture vf;
    TResourceManager rm(gametest::DataFile("vornmain.res").c_str(), &vf.video);
    std::ofstream("broken.map", std::ios::binary) << "not a level";
    const PlayerKind kinds[2] = {PlayerKind::Human, PlayerKind::Computer};
    TMatch match(&vf.video);

    const TMapLoadResult refused = match.Start("broken.map", &rm, kinds, 2, 1000);
    EXPECT_FALSE(refused);
    EXPECT_NE(refused.Reason.find("broken.map"), std::string::npos) << refused.Reason;
    EXPECT_EQ(match.Battle().Players, 0);
    EXPECT_EQ(match.Map().GetHM(0), nullptr);

    ASSERT_TRUE(match.Start(gametest::DataFile("test.map").c_str(), &rm, kinds, 2, 5000));
    EXPECT_EQ(match.Battle().Players, 2);
    EXPECT_TRUE(match.Battle().Player[0]->IsHuman());
    EXPECT_FALSE(match.Battle().Player[1]->IsHuman());
    EXPECT_EQ(match.Now(), 5000u);
    ASSERT_NE(match.Map().GetHM(0), nullptr);

    // Time handed in moves the match; commands go through its battle.
    EXPECT_EQ(match.Issue({TCommandKind::EndTurn, 1}), TRefusal::NotOnTurn);
    EXPECT_EQ(match.Issue({TCommandKind::EndTurn, 0}), TRefusal::None);
    match.AdvanceTo(5016);
    EXPECT_EQ(match.Now(), 5016u);
    EXPECT_EQ(match.Battle().ActivePlayer, 1);
    bool turnBegun = false;
    for (const TEvent& e : match.Events()) turnBegun |= e.Kind == TEventKind::TurnBegun && e.Player == 1;
    EXPECT_TRUE(turnBegun);
  }
}

}  // namespace
