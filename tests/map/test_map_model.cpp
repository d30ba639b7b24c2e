// Tile access, the unit registry, the collection's index checks and the
// map objects' animation clock.
#include <gtest/gtest.h>

#include <cstring>

#include "map/map.h"
#include "tests/map/map_test_util.h"
#include "units/hm.h"

using namespace vorntest;

namespace {

// The video object is declared before the map because the map keeps its address from construction
// on; members are destroyed in reverse order, so the map goes first. Each test gets its own grid
// of 8 by 6, with i from 0 to 7 and j from 0 to 5.
class MapModel : public ::testing::Test {
 protected:
  void SetUp() override {
    UseHeadlessClock();
    MakeOpenMap(&map, 8, 6);
  }
  VideoFixture vf;
  TMap map{&vf.video};
};

TEST_F(MapModel, InsideCoversExactlyTheGrid) {
  EXPECT_TRUE(map.Inside(0, 0));
  EXPECT_TRUE(map.Inside(7, 5));
  EXPECT_FALSE(map.Inside(-1, 0));
  EXPECT_FALSE(map.Inside(0, -1));
  EXPECT_FALSE(map.Inside(8, 0));
  EXPECT_FALSE(map.Inside(0, 6));
}

TEST_F(MapModel, TileRecordBitLayout) {
  TMapEntry e = TMapEntry::FromWord(0);
  e.Floor = 31;
  EXPECT_EQ(e.Word(), 0x1Fu);
  e = TMapEntry::FromWord(0);
  e.LWall = 4, e.LWObj = 3;
  EXPECT_EQ(e.Word(), (4u << 5) | (3u << 15));
  e = TMapEntry::FromWord(0);
  // Object fills the twelve bits 19 to 30, so 4095 must stop just below Visible at bit 31. Each
  // part restarts from word 0, which makes a field that spills into its neighbour show up as a
  // wrong word.
  e.RWall = 1, e.RWObj = 2, e.Object = 4095, e.Visible = 1;
  EXPECT_EQ(e.Word(), (1u << 10) | (2u << 17) | (4095u << 19) | (1u << 31));
}

TEST_F(MapModel, GetMapEntryOutsideClearsOnlyVisible) {
  TMapEntry e = TMapEntry::FromWord(0xFFFFFFFFu);
  EXPECT_FALSE(map.GetMapEntry(&e, -1, 0));
  EXPECT_EQ(e.Word(), 0x7FFFFFFFu);
  e = TMapEntry::FromWord(0x80000005u);
  EXPECT_FALSE(map.GetMapEntry(&e, 8, 6));
  EXPECT_EQ(e.Word(), 5u);

  // A successful read replaces the whole record, including the 5 left in e by the failed read
  // before.
  Tile(&map, 3, 2) = TMapEntry::FromWord(0x80012345u);
  EXPECT_TRUE(map.GetMapEntry(&e, 3, 2));
  EXPECT_EQ(e.Word(), 0x80012345u);
}

TEST_F(MapModel, SetMapEntryOutsideChangesNothing) {
  // The copy covers every record, so the byte comparison also catches a rejected write that landed
  // on some other tile. Here j = 6 is one past the last row.
  const std::vector<TMapEntry> before = map.Map;
  TMapEntry e = TMapEntry::FromWord(0x12345678u);
  EXPECT_FALSE(map.SetMapEntry(&e, 0, 6));
  EXPECT_EQ(0, std::memcmp(before.data(), map.Map.data(), before.size() * 4));
  EXPECT_TRUE(map.SetMapEntry(&e, 7, 5));
  EXPECT_EQ(Tile(&map, 7, 5).Word(), 0x12345678u);
}

TEST_F(MapModel, MaskInconsistenciesAreLoggedAndOverwritten) {
  TempDir dir;
  map.PlaceHM(2, 2, 3);
  EXPECT_EQ(ReadWholeFile("messages.txt"), "");
  // A second placement is reported, yet it still wins: mask 3 becomes 4. Messages are appended
  // without a line break, so the later expected strings are simply joined.
  map.PlaceHM(2, 2, 4);
  EXPECT_EQ(ReadWholeFile("messages.txt"), "HM collision in TMap::PlaceHM() !");
  EXPECT_EQ(map.GetHMMask(2, 2), 4);
  map.RemoveHM(2, 2);
  // The first removal clears the 4 silently; this one finds the mask already 0, which is what gets
  // logged.
  map.RemoveHM(2, 2);
  EXPECT_EQ(ReadWholeFile("messages.txt"),
            "HM collision in TMap::PlaceHM() !HM absent in TMap::RemoveHM() !");
  EXPECT_EQ(map.GetHMMask(2, 2), 0);
  // Outside the map nothing happens and nothing is logged.
  map.PlaceHM(-1, -1, 1);
  map.RemoveHM(8, 0);
  EXPECT_EQ(map.GetHMMask(-1, -1), 0);
  EXPECT_EQ(ReadWholeFile("messages.txt"),
            "HM collision in TMap::PlaceHM() !HM absent in TMap::RemoveHM() !");
}

TEST_F(MapModel, UnitSlotsAndKill) {
  EXPECT_EQ(map.GetHM(-1), nullptr);
  EXPECT_EQ(map.GetHM(10), nullptr);
  // The constructor itself puts mask 3, its last argument, on tile (4, 4); no separate PlaceHM
  // call is needed.
  map.HM[2] = new THM(&map, "U", "Foto 1", 4, 4, 5, 3);
  EXPECT_EQ(map.GetHMMask(4, 4), 3);
  // Being static, the variable can be written by a lambda that captures nothing.
  static THM* removed = nullptr;
  map.UnitRemoved = [](THM* hm) { removed = hm; };
  // The pointer is taken before the kill because the slot reads as null afterwards. KillHM has to
  // pass this same unit to UnitRemoved, empty the slot and clear the unit's mask.
  THM* u = map.HM[2];
  map.KillHM(2);
  EXPECT_EQ(removed, u);
  EXPECT_EQ(map.GetHM(2), nullptr);
  EXPECT_EQ(map.GetHMMask(4, 4), 0);
  map.KillHM(2);   // empty slot: nothing
  map.KillHM(11);  // outside: nothing
}

// Object numbers in a tile are one-based: 0 means none and n refers to Objects[n - 1]. With two
// entries, 1 finds Objects[0], whose Pos of 0 blocks, 2 finds an entry with Pos 1 that does not,
// and 3 must yield null rather than read past the table.
TEST_F(MapModel, ObjectIndexBeyondTableMeansNoObject) {
  map.SC.TotalObjects = 2;
  map.SC.Objects = std::make_unique<TMapObject[]>(2);
  map.SC.Objects[0].Pos = 0;
  map.SC.Objects[1].Pos = 1;
  TMapEntry e{};
  e.Object = 1;
  EXPECT_EQ(map.ObjectAt(e), &map.SC.Objects[0]);
  EXPECT_TRUE(map.BlockingObject(e));
  e.Object = 2;
  EXPECT_FALSE(map.BlockingObject(e));
  e.Object = 3;
  EXPECT_EQ(map.ObjectAt(e), nullptr);
  e.Object = 0;
  EXPECT_EQ(map.ObjectAt(e), nullptr);
}

// From (5, 5) toward each straight neighbour the wall between lies in one
// record: the right (north) wall of the southern tile, the left (west) wall
// of the eastern one. Only a closed door there opens, and only once.
TEST_F(MapModel, ADoorBetweenStraightNeighboursOpensOnce) {
  // A step south or east finds its wall in the neighbour's record, a step north or west in the
  // record of (5, 5) itself. So (5, 4) is checked through the right wall of (5, 5).
  const struct {
    int ti, tj;  // the neighbour
    int hi, hj;  // the record that holds the wall
    bool north;  // its right wall, else its left wall
  } cases[] = {{5, 6, 5, 6, true}, {5, 4, 5, 5, true}, {6, 5, 6, 5, false}, {4, 5, 5, 5, false}};
  for (const auto& c : cases) {
    for (uint32_t kind : {WallPlain, WallDoorClosed, WallDoorOpen, WallWindow}) {
      // The map is rebuilt for every pair of neighbour and wall kind, so a door opened in one pass
      // cannot affect the next.
      MakeOpenMap(&map, 10, 10);
      TMapEntry& e = Tile(&map, c.hi, c.hj);
      (c.north ? e.RWall : e.LWall) = 1;
      c.north ? (e.RWObj = kind) : (e.LWObj = kind);
      const bool closed = kind == WallDoorClosed;
      // This query must come before the opening call, which changes the record it looks at.
      EXPECT_EQ(map.ClosedDoorBetween(5, 5, c.ti, c.tj), closed);
      EXPECT_EQ(map.OpenDoorBetween(5, 5, c.ti, c.tj), closed) << c.ti << "," << c.tj << " kind " << kind;
      const TMapEntry& after = Tile(&map, c.hi, c.hj);
      EXPECT_EQ(c.north ? after.RWObj : after.LWObj, closed ? WallDoorOpen : kind);
      EXPECT_FALSE(map.OpenDoorBetween(5, 5, c.ti, c.tj));  // open doors stay open
    }
  }
  MakeOpenMap(&map, 10, 10);
  // A closed door really stands at (6, 6), so the refusals below come from the pair of tiles and
  // not from a lack of doors. The last check confirms that it stayed closed.
  Tile(&map, 6, 6).LWall = 1, Tile(&map, 6, 6).LWObj = WallDoorClosed;
  EXPECT_FALSE(map.OpenDoorBetween(5, 5, 6, 6));   // diagonal
  EXPECT_FALSE(map.OpenDoorBetween(4, 6, 6, 6));   // two tiles apart
  EXPECT_FALSE(map.OpenDoorBetween(-1, 0, 0, 0));  // outside
  EXPECT_EQ(Tile(&map, 6, 6).LWObj, WallDoorClosed);
}

TEST(MapObjectClock, WholePeriodsAdvanceAndTheRestCarries) {
  UseHeadlessClock();
  TPicture pic;
  // A frame lasts ten times the second argument plus one millisecond: 0 gives 1 ms, 9 gives 91 ms
  // and 255 gives 2551 ms.
  pic.CreateFrames(4, 0);  // 1 ms per frame
  TMapObject o;
  o.Sprite = &pic;
  o.LastTime = 1000;
  o.LastFrame = 1;
  EXPECT_EQ(o.GetFrameN(1010), 3);  // 10 frames: (1 + 10) mod 4
  EXPECT_EQ(o.LastTime, 1010u);

  pic.CreateFrames(4, 9);  // 91 ms per frame
  o.LastFrame = 0;
  o.LastTime = 0;
  // 200 ms hold two whole periods of 91, so LastTime moves to 182 and not to 200. At 272 just 90
  // ms have passed since then and the frame stays; at 273 the period is full.
  EXPECT_EQ(o.GetFrameN(200), 2);
  EXPECT_EQ(o.LastTime, 182u);  // 18 ms carried
  EXPECT_EQ(o.GetFrameN(272), 2);
  EXPECT_EQ(o.GetFrameN(273), 3);

  pic.CreateFrames(3, 255);  // 2551 ms per frame
  o.LastFrame = 0;
  o.LastTime = 0;
  EXPECT_EQ(o.GetFrameN(2550), 0);
  EXPECT_EQ(o.GetFrameN(2551), 1);
}

TEST(MapObjectClock, PictureWithoutFramesShowsFrameZero) {
  TPicture pic;
  // With zero frames there is nothing to take the remainder by, so the count has to be tested
  // before the frame is wrapped.
  pic.CreateFrames(0, 0);
  TMapObject o;
  o.Sprite = &pic;
  EXPECT_EQ(o.GetFrameN(12345), 0);
}

// The two sprites have different frame counts, 2 and 1, so frame 1 is valid for the first and out
// of range for the second.
class CollectionDeath : public ::testing::Test {
 protected:
  void SetUp() override {
    sc.TotalSprites = 2;
    sc.Sprites = std::make_unique<TPicture[]>(2);
    sc.Sprites[0].CreateFrames(2, 0);
    sc.Sprites[1].CreateFrames(1, 0);
  }
  TSpriteCollection sc;
};

TEST_F(CollectionDeath, GetSpriteChecksBothIndices) {
  EXPECT_EQ(sc.GetSprite(0, 1), &sc.Sprites[0].Frame[1]);
  EXPECT_EQ(sc.GetSprite(1, 0)->surf, nullptr);
  TempDir dir;
  // The death check runs the call in a child process; its exit leaves this test running, and the
  // message reaches us through the file it wrote.
  EXPECT_EXIT(sc.GetSprite(2, 0), ::testing::ExitedWithCode(1), "");
  EXPECT_NE(ReadWholeFile("errors.txt").find("No sprite !"), std::string::npos);
  EXPECT_EXIT(sc.GetSprite(-1, 0), ::testing::ExitedWithCode(1), "");
  EXPECT_EXIT(sc.GetSprite(1, 1), ::testing::ExitedWithCode(1), "");
  EXPECT_NE(ReadWholeFile("errors.txt").find("No frame !"), std::string::npos);
}

TEST_F(CollectionDeath, LoadFrameChecksTheFrameIndex) {
  TempDir dir;
  // The logged text shows that the index check is what ends the call, although the first argument
  // is null as well.
  EXPECT_EXIT(sc.Sprites[1].LoadFrame(nullptr, 1, "A"), ::testing::ExitedWithCode(1), "");
  EXPECT_NE(ReadWholeFile("errors.txt").find("Frame index out of range.\n"), std::string::npos);
  EXPECT_EXIT(sc.Sprites[1].LoadFrameAlpha(nullptr, -1, "A", "B"), ::testing::ExitedWithCode(1), "");
}

}  // namespace
