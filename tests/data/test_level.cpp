// The compiled level "test.map" against what the program expects of it.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <queue>

#include "tests/data/data_files.h"
#include "tests/support/temp_dir.h"

namespace {

// Parses the level once for the suite and checks it as a grid of tile words with objects and light
// values beside it. Room floods outwards from a tile, stopped by walls, void and blocking objects,
// and so tells which units share a room. Other tests look at indices, torches, doors, the opening
// view and light. Many coordinates are fixed in the tests, so moving a unit, room or torch in the
// level means changing them here too.
struct Tile {
  int32_t i, j;
};
// In unit order, so UnitTiles[0] is unit 1.
const Tile UnitTiles[5] = {{30, 10}, {28, 16}, {30, 16}, {33, 6}, {26, 6}};

class LevelTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    map_ = new TestMap;
    ASSERT_TRUE(ParseTestMap(ReadBytes(VORN_DATA_DIR "/test.map"), map_));
  }
  static void TearDownTestSuite() { delete map_; }

  static const TestMap& M() { return *map_; }
  // Only position 0 blocks; an empty tile or an object at 1 or 2 does not. The tile must lie in
  // the grid, since ObjectAt does not check.
  static bool Blocks(int32_t i, int32_t j) {
    const TestMap::Object* o = M().ObjectAt(i, j);
    return o && o->pos == 0;
  }
  // An object whose picture animates (several frames, a delay).
  static bool Animated(int32_t i, int32_t j) {
    const TestMap::Object* o = M().ObjectAt(i, j);
    if (!o) return false;
    // An object's picture number counts from the first object picture: with starts[9] at 60,
    // spriteN 5 means picture 65.
    const TestMap::Picture& p = M().pictures[size_t(o->spriteN + M().starts[9])];
    return p.frames > 1 && p.delay > 0;
  }
  // The tiles one can walk to from (i, j) without crossing any wall, door or
  // window: the unit's room.
  static std::vector<Tile> Room(int32_t i0, int32_t j0) {
    std::vector<uint8_t> seen(M().tiles.size(), 0);
    std::vector<Tile> out;
    std::queue<Tile> todo;
    todo.push({i0, j0});
    seen[size_t(i0) * M().sizeJ + j0] = 1;
    while (!todo.empty()) {
      const Tile t = todo.front();
      todo.pop();
      out.push_back(t);
      const uint32_t here = M().Tile(t.i, t.j);
      // A tile stores only its walls towards i - 1 and j - 1. The wall towards i + 1 or j + 1
      // belongs to the neighbour, so it is read there, after a check that the neighbour exists.
      const struct {
        int32_t di, dj;
        bool walled;
      } steps[4] = {{-1, 0, TestMap::LWall(here) != 0},
                    {1, 0, t.i + 1 < M().sizeI && TestMap::LWall(M().Tile(t.i + 1, t.j)) != 0},
                    {0, -1, TestMap::RWall(here) != 0},
                    {0, 1, t.j + 1 < M().sizeJ && TestMap::RWall(M().Tile(t.i, t.j + 1)) != 0}};
      for (const auto& s : steps) {
        const int32_t ni = t.i + s.di, nj = t.j + s.dj;
        // Visible must come before Blocks and seen, because it is the test that rejects tiles
        // outside the grid.
        if (s.walled || !M().Visible(ni, nj) || Blocks(ni, nj) || seen[size_t(ni) * M().sizeJ + nj]) continue;
        // Marked when queued, not when taken out, so a tile reached from two sides is listed once
        // and the size of the result is the number of tiles.
        seen[size_t(ni) * M().sizeJ + nj] = 1;
        todo.push({ni, nj});
      }
    }
    return out;
  }
  // Averages the four corner values of one tile. Dividing by 4.0 keeps the fraction: 40, 41, 41,
  // 41 gives 40.75.
  static double MeanLight(int32_t i, int32_t j) {
    const size_t k = size_t(i) * M().sizeJ + j;
    return (M().light[0][k] + M().light[1][k] + M().light[2][k] + M().light[3][k]) / 4.0;
  }

  static TestMap* map_;
};

TestMap* LevelTest::map_ = nullptr;

TEST_F(LevelTest, FileIsWholeWithVoidAroundTheDungeon) {
  const std::vector<uint8_t> bytes = ReadBytes(VORN_DATA_DIR "/test.map");
  EXPECT_EQ(M().bytes, bytes.size());  // nothing left over
  // Tests below read tiles up to (38, 27) directly, which needs at least these sizes.
  EXPECT_GE(M().sizeI, 39);
  EXPECT_GE(M().sizeJ, 28);
  // With the border hidden, every visible tile has a neighbour inside the grid on all four sides.
  for (int32_t i = 0; i < M().sizeI; ++i) {
    EXPECT_FALSE(M().Visible(i, 0));
    EXPECT_FALSE(M().Visible(i, M().sizeJ - 1));
  }
  for (int32_t j = 0; j < M().sizeJ; ++j) {
    EXPECT_FALSE(M().Visible(0, j));
    EXPECT_FALSE(M().Visible(M().sizeI - 1, j));
  }
}

// The source gives no level part (the game's default level is this one),
// so "test.map" is byte for byte the file it always was: its CRC-32 is what
// every saved game of it holds.
TEST_F(LevelTest, TheShippedMapIsTheFileItAlwaysWas) {
  const std::vector<uint8_t> bytes = ReadBytes(VORN_DATA_DIR "/test.map");
  EXPECT_EQ(bytes.size(), 26444u);
  EXPECT_EQ(crc32(crc32(0, Z_NULL, 0), bytes.data(), static_cast<uInt>(bytes.size())), 0x5ED1DE6Fu);
}

TEST_F(LevelTest, PicturesAreInTheArchiveAndObjectsAtIndices1To255) {
  ScopedTempDir dir;
  const auto pics = LoadArchive(VORN_DATA_DIR "/vornmain.res");
  for (const TestMap::Picture& p : M().pictures) {
    EXPECT_GE(p.frames, 1);
    EXPECT_EQ(p.names.size(), p.frames);
    for (const std::string& n : p.names) EXPECT_EQ(pics.count(n), 1u) << n;
  }
  // Open doors and windows have a far and a near frame.
  for (int32_t k : {3, 4, 7, 8})
    for (int32_t p = M().starts[k]; p < M().starts[k + 1]; ++p)
      EXPECT_EQ(M().pictures[size_t(p)].frames, 2) << p;
  for (const TestMap::Object& o : M().objects) {
    const int32_t index = o.spriteN + M().starts[9];
    EXPECT_GE(index, 1);
    EXPECT_LE(index, 255);
    EXPECT_LT(index, int32_t(M().pictures.size()));
  }
  // Tile records name only pictures and objects that exist.
  for (uint32_t t : M().tiles) {
    // The low five bits pick the floor picture, counted from the first floor. Void tiles are left
    // out, as they need no floor.
    if (t >> 31) {
      EXPECT_LT(int32_t(t & 31) + M().starts[0], M().starts[1]);
    }
    // Object numbers start at 1 and 0 means none, so a number equal to the count is still valid.
    EXPECT_LE(TestMap::ObjectOf(t), M().objects.size());
  }
}

TEST_F(LevelTest, UnitsStandOnOpenFloorInRoomsOfTheirOwn) {
  for (const Tile& u : UnitTiles) {
    EXPECT_TRUE(M().Visible(u.i, u.j)) << u.i << "," << u.j;
    EXPECT_FALSE(Blocks(u.i, u.j)) << u.i << "," << u.j;
    // The flood stops at doors too, so this is the size of the unit's own room, not of all it
    // could reach.
    EXPECT_GE(Room(u.i, u.j).size(), 40u) << "unit at " << u.i << "," << u.j << " is walled in";
  }
  // The two parties start apart, each together: 1, 4, 5 in the hall; 2, 3 in one room.
  auto inRoom = [](const std::vector<Tile>& room, Tile t) {
    for (const Tile& r : room)
      if (r.i == t.i && r.j == t.j) return true;
    return false;
  };
  const std::vector<Tile> hall = Room(30, 10), store = Room(28, 16);
  EXPECT_TRUE(inRoom(hall, UnitTiles[3]));
  EXPECT_TRUE(inRoom(hall, UnitTiles[4]));
  EXPECT_TRUE(inRoom(store, UnitTiles[2]));
  // Unit 3 shares unit 2's room, so this also keeps unit 3 out of the hall.
  EXPECT_FALSE(inRoom(hall, UnitTiles[1]));
}

TEST_F(LevelTest, HallAndSouthRoomCarryTheFlickeringTorches) {
  for (int32_t i = 20; i <= 38; ++i) {
    EXPECT_TRUE(M().Visible(i, 1)) << i;
    // On row j = 1 this wall faces the void row j = 0. The zero checked next means it has neither
    // door nor window.
    EXPECT_NE(TestMap::RWall(M().Tile(i, 1)), 0u) << "north wall of the hall at " << i;
    EXPECT_EQ(TestMap::RWObj(M().Tile(i, 1)), 0u) << i;
  }
  EXPECT_TRUE(Animated(28, 1));
  for (int32_t i = 25; i <= 38; ++i)
    for (int32_t j = 21; j <= 27; ++j) EXPECT_TRUE(M().Visible(i, j)) << i << "," << j;
  EXPECT_TRUE(Animated(36, 21));
  EXPECT_TRUE(Animated(32, 21));
  EXPECT_NE(TestMap::RWall(M().Tile(36, 21)), 0u);
  EXPECT_NE(TestMap::RWall(M().Tile(32, 21)), 0u);
}

TEST_F(LevelTest, DoorsOfBothSidesWindowsAndObjectsOfEveryKind) {
  int32_t leftDoors = 0, rightDoors = 0, windows = 0, pos[3] = {0, 0, 0};
  for (int32_t i = 0; i < M().sizeI; ++i)
    for (int32_t j = 0; j < M().sizeJ; ++j) {
      const uint32_t t = M().Tile(i, j);
      if (TestMap::LWall(t) && TestMap::LWObj(t) == 1) ++leftDoors;
      if (TestMap::RWall(t) && TestMap::RWObj(t) == 1) ++rightDoors;
      // A window joins two areas: floor on both sides.
      if (TestMap::LWall(t) && TestMap::LWObj(t) == 3) windows += M().Visible(i, j) && M().Visible(i - 1, j);
      // Adds 1 only when both sides are floor. Visible gives false outside the grid, so j - 1 may
      // be -1.
      if (TestMap::RWall(t) && TestMap::RWObj(t) == 3) windows += M().Visible(i, j) && M().Visible(i, j - 1);
      if (const TestMap::Object* o = M().ObjectAt(i, j)) {
        // Must stop the test, since pos is the index into an array of three.
        ASSERT_LE(o->pos, 2);
        ++pos[o->pos];
      }
    }
  EXPECT_GE(leftDoors, 1);
  EXPECT_GE(rightDoors, 1);
  EXPECT_GE(windows, 1);
  EXPECT_GE(pos[0], 4);  // blocking objects to walk around
  EXPECT_GE(pos[1], 1);  // flat on the floor
  EXPECT_GE(pos[2], 1);  // standing, not blocking
}

TEST_F(LevelTest, StartUpViewShowsTheDungeon) {
  // World pixels (700, 800) to (1180, 1120): i + j from 36 to 52 and
  // i - j + SizeJ - 1 from 23 to 39.
  int32_t inView = 0, visible = 0;
  for (int32_t i = 0; i < M().sizeI; ++i)
    for (int32_t j = 0; j < M().sizeJ; ++j) {
      // These sums turn tile numbers into screen directions: a step of d is 30 pixels across and a
      // step of s 20 down, so the 16 steps of each range span 480 by 320.
      const int32_t s = i + j, d = i - j + M().sizeJ - 1;
      if (s < 36 || s > 52 || d < 23 || d > 39) continue;
      ++inView;
      visible += M().Visible(i, j);
    }
  ASSERT_GT(inView, 0);
  // At least half must be floor; doubling avoids rounding in a division.
  EXPECT_GE(visible * 2, inView) << visible << " of " << inView << " tiles in view are floor";
}

TEST_F(LevelTest, RoomsAreLitAndCorridorsDarker) {
  for (const auto& block : M().light)
    for (int32_t v : block) {
      ASSERT_GE(v, 0);
      ASSERT_LE(v, 255);
    }
  // One tile stands for each area, and the margin of 30 below keeps the rooms clearly brighter
  // than the corridor.
  const double hall = MeanLight(29, 5), crypt = MeanLight(17, 21), corridor = MeanLight(21, 12);
  EXPECT_GT(hall, corridor + 30);
  EXPECT_GT(crypt, corridor + 30);
  EXPECT_GT(corridor, 0);
  // Where the units start, one can see them.
  for (const Tile& u : UnitTiles) EXPECT_GT(MeanLight(u.i, u.j), 45) << u.i << "," << u.j;
}

}  // namespace
