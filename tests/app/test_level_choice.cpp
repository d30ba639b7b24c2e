// Level specifiers as --level, the set-up screen and saved games name them:
// map files, level sources compiled at start-up (their errors refused as
// values with file:line:column), random dungeons; a save finds its level
// again, or is refused while the game goes on as it was.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "app/game.h"
#include "battle/level_choice.h"
#include "gui/statuswindow.h"
#include "map/map.h"
#include "resource/resource.h"
#include "save/save.h"
#include "tests/map/map_test_util.h"
#include "tests/support/game_session.h"
#include "tests/support/scenario.h"
#include "view/mapwindow.h"

using namespace vorntest;

namespace {

class LevelChoice : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!gametest::DataBuilt()) GTEST_SKIP() << "the game data has not been built";
  }
};

const char* const GoodSource = R"(name "A small room"
size 6 4
floor .  "Floor Flagstone"
edge |  wall  "Wall L Brick" "Wall R Brick"
edge -  wall  "Wall L Brick" "Wall R Brick"
side "Red"
side "Blue"
unit 1 1 1 "Ann" "Foto 2" "Hero 1" side=1
unit 2 4 2 "Bob" "Foto 1" "Hero 2" side=2
view 30 60
grid


  +-+-+-+-+
  |. . . .|

  |. . . .|
  +-+-+-+-+


end
)";

TEST_F(LevelChoice, ResolvesMapFilesSourcesAndDungeons) {
  TempDir dir;
  UseHeadlessClock();
  VideoFixture vf;
  TResourceManager rm(gametest::DataFile("vornmain.res").c_str(), &vf.video);
  std::ofstream("room.txt") << GoodSource;
  std::string bad = GoodSource;
  bad.replace(bad.find("floor ."), 5, "flour");
  bad.replace(bad.find("view 30 60"), 10, "view 30");
  std::ofstream("bad.txt") << bad;
  std::filesystem::create_directory("folder");
  struct Case {
    std::string levelName;
    std::string name;     // the level's name
    bool file;            // a map file for the loader
    std::string refusal;  // a part of the refusal; empty: none
  };
  const std::vector<Case> cases = {
      {gametest::DataFile("test.map"), "test.map", true, ""},
      {"room.txt", "room.txt", false, ""},
      {"bad.txt", "bad.txt", false,
       "bad.txt:3:1: unknown keyword 'flour'\nbad.txt:10:1: view takes 2 numbers"},
      {"dungeon:5", "dungeon:5:60:2", false, ""},
      {"dungeon:5:30:4", "dungeon:5:30:4", false, ""},
      {"dungeon:5:29", "", false, "the level dungeon:5:29 is no dungeon"},
      {"dungeon:x", "", false, "is no dungeon"},
      {"dungeon:4294967296", "", false, "is no dungeon"},
      {"dungeon:1:60:5", "", false, "is no dungeon"},
      {"dungeon:1:60:2:7", "", false, "is no dungeon"},
      {"missing.map", "missing.map", true, ""},  // the loader's own report
      {"folder", "folder", true, ""},
  };
  for (const Case& c : cases) {
    const TLevelChoice l = ResolveLevel(c.levelName, &rm);
    SCOPED_TRACE(c.levelName);
    EXPECT_EQ(l.Name, c.name);
    EXPECT_EQ(!l.File.empty(), c.file);
    if (c.refusal.empty()) {
      EXPECT_TRUE(l) << l.Refusal;
      EXPECT_EQ(l.Bytes.empty(), c.file);
    } else {
      EXPECT_FALSE(l);
      EXPECT_NE(l.Refusal.find(c.refusal), std::string::npos) << l.Refusal;
      EXPECT_TRUE(l.Bytes.empty());
    }
  }
  // Every error of a source, each with its place.
  const TLevelChoice b = ResolveLevel("bad.txt", &rm);
  EXPECT_NE(b.Refusal.find("bad.txt:"), std::string::npos);
  // A compiled source plays as its map file would.
  TMap map(&vf.video);
  ASSERT_TRUE(map.LoadBytes(ResolveLevel("room.txt", &rm).Bytes, "room.txt", &rm));
  EXPECT_EQ(map.FileName, "room.txt");
  EXPECT_EQ(map.Level.name, "A small room");
  EXPECT_EQ(map.GetHM(1)->Name, "Bob");
  // The folder and the missing file are refused by the loader, as map files always were.
  EXPECT_FALSE(map.Load("folder", &rm));
  EXPECT_FALSE(map.Load("missing.map", &rm));
}

// A game on a dungeon is saved; a game on test.map loading that save starts
// the dungeon again (the same seed, the same level) and goes on from the save.
TEST_F(LevelChoice, ASaveOfADungeonFindsItsDungeonAgain) {
  std::vector<uint8_t> saved;
  int32_t savedI = 0, savedJ = 0;
  {
    GameSetup setup;
    setup.levelFile = "dungeon:11:40:3";
    GameSession game("", 16, setup);
    game.RunFrames(2);
    ASSERT_EQ(Map->FileName, "dungeon:11:40:3");
    ASSERT_EQ(Battle->Players, 3);
    Map->GetHM(2)->Health = 7;  // something a new game would not have
    savedI = Map->GetHM(2)->PosI, savedJ = Map->GetHM(2)->PosJ;
    std::string why;
    ASSERT_TRUE(save::SaveGame("dungeon.vsg", platform::GetTickCount(), &why)) << why;
    EXPECT_EQ(save::SavedLevel("dungeon.vsg"), "dungeon:11:40:3");
    std::ifstream f("dungeon.vsg", std::ios::binary);
    saved.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  }
  GameSession game;
  game.RunFrames(2);
  ASSERT_EQ(Map->FileName, "test.map");
  WriteBytes("dungeon.vsg", saved);
  SetStartSave("dungeon.vsg");
  ASSERT_TRUE(LoadStartSave());
  SetStartSave("");
  EXPECT_EQ(Map->FileName, "dungeon:11:40:3");
  EXPECT_EQ(Battle->Players, 3);
  EXPECT_EQ(Map->GetHM(2)->Health, 7);
  EXPECT_EQ(Map->GetHM(2)->PosI, savedI);
  EXPECT_EQ(Map->GetHM(2)->PosJ, savedJ);
  game.RunFrames(3);
  // A new game goes on with the dungeon.
  GameStartNew();
  EXPECT_EQ(Map->FileName, "dungeon:11:40:3");
  EXPECT_EQ(Map->GetHM(2)->Health, Map->Level.units[2].health);
  SetLevelFile(DefaultLevelFile);
}

// A save of a shipped level is found in the data folder; one whose level
// is nowhere is refused with the reason, and the game goes on unchanged.
TEST_F(LevelChoice, ASaveOfAnotherLevelIsFoundOrRefusedWithTheGameUnchanged) {
  std::vector<uint8_t> duel;
  {
    GameSetup setup;
    setup.levelFile = gametest::DataFile("duel.map");
    GameSession game("", 16, setup);
    game.RunFrames(2);
    ASSERT_EQ(Map->FileName, "duel.map");
    std::string why;
    ASSERT_TRUE(save::SaveGame("duel.vsg", platform::GetTickCount(), &why)) << why;
    std::ifstream f("duel.vsg", std::ios::binary);
    duel.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  }
  GameSession game("0 move 300 200\n10 key down right\n", 16);
  game.RunFrames(20);  // scrolled off the start view
  WriteBytes("duel.vsg", duel);
  const view::TMapViewState view = MW->GetViewState();
  const THM* selected = SW->GetHM();
  SetStartSave("duel.vsg");
  EXPECT_FALSE(LoadStartSave());  // duel.map is not in this folder
  EXPECT_NE(game.Messages().find("Cannot load duel.vsg: its level duel.map cannot be played (Map file "
                                 "duel.map: it cannot be opened)"),
            std::string::npos)
      << game.Messages();
  EXPECT_EQ(Map->FileName, "test.map");
  EXPECT_TRUE(MW->GetViewState() == view);
  EXPECT_EQ(SW->GetHM(), selected);
  EXPECT_EQ(Battle->Players, 2);
  std::filesystem::create_symlink(gametest::DataFile("duel.map"), game.Dir() / "duel.map");
  // A save is outside input: the level it names is looked for only as a
  // file of the data folder, never as a path of its own making.
  for (const std::string& name :
       {std::string("../a.map"), std::string("duel\nmap"), std::string("/tmp/x.")}) {
    std::vector<uint8_t> forged = duel;
    const auto at =
        std::search(forged.begin(), forged.end(), std::begin("duel.map"), std::end("duel.map") - 1);
    ASSERT_NE(at, forged.end());
    std::copy(name.begin(), name.end(), at);
    const uint32_t crc = uint32_t(crc32(crc32(0, Z_NULL, 0), forged.data() + save::HeaderBytes,
                                        uInt(forged.size() - save::HeaderBytes)));
    for (int k = 0; k < 4; k++) forged[16 + size_t(k)] = uint8_t(crc >> (8 * k));
    WriteBytes("forged.vsg", forged);
    SetStartSave("forged.vsg");
    EXPECT_FALSE(LoadStartSave()) << name;
    EXPECT_EQ(Map->FileName, "test.map");
  }
  EXPECT_NE(game.Messages().find(
                "Cannot load forged.vsg: its level is named \"../a.map\", which is no level of the "
                "data folder."),
            std::string::npos)
      << game.Messages();
  SetStartSave("duel.vsg");
  EXPECT_TRUE(LoadStartSave());
  SetStartSave("");
  EXPECT_EQ(Map->FileName, "duel.map");
  EXPECT_EQ(Map->Level.name, "The duel room");
  game.RunFrames(2);
  SetLevelFile(DefaultLevelFile);
}

// The set-up screen's new game: a level that cannot be played is refused as
// a value and the game goes on; a good one is started, and Enter's new games
// keep it.
TEST_F(LevelChoice, ANewGameOnAChosenLevelIsStartedOrRefused) {
  GameSession game;
  game.RunFrames(2);
  std::ofstream("broken.txt") << "size 6 4\nfloor . \"Floor Nowhere\"\n";
  const TMapLoadResult refused = GameStartNewOn("broken.txt");
  EXPECT_FALSE(refused);
  EXPECT_NE(refused.Reason.find("broken.txt:2:1: no grid"), std::string::npos) << refused.Reason;
  EXPECT_EQ(Map->FileName, "test.map");
  EXPECT_NE(Map->GetHM(0), nullptr);
  game.RunFrames(2);
  ASSERT_TRUE(GameStartNewOn("dungeon:3:30:4"));
  EXPECT_EQ(Map->FileName, "dungeon:3:30:4");
  EXPECT_EQ(Battle->Players, 4);
  EXPECT_EQ(SW->GetHM(), Map->GetHM(0));
  game.RunFrames(2);
  GameStartNew();
  EXPECT_EQ(Map->FileName, "dungeon:3:30:4");
  SetLevelFile(DefaultLevelFile);
}

}  // namespace
