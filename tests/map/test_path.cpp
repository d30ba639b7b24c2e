// Direction of a vector, the step rules and costs for units, the unit-mask
// lift, and the wave search to a target and over the whole map.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <stdexcept>
#include <utility>
#include <vector>

#include "map/map.h"
#include "tests/map/map_test_util.h"
#include "tests/map/path_reference.h"

using namespace vorntest;

namespace {

// The smaller component divided by the larger decides between straight and diagonal, with the
// limit at 0.382: 382000 of 1000000 is still diagonal (4), 381999 is straight east (3). Directions
// run clockwise from 1 for north to 8 for northwest, and the zero vector yields 5.
TEST(Delta2Direction, Table) {
  struct {
    int di, dj, dir;
  } cases[] = {
      {0, 0, 5},
      {3, 1, 3},
      {2, 1, 4},
      {5, 2, 4},
      {-1, -5, 1},
      {-2, 2, 6},
      {1, 0, 3},
      {-1, 0, 7},
      {0, 1, 5},
      {0, -1, 1},
      {1, -1, 2},
      {-1, -1, 8},
      {1, 1, 4},
      {-1, 1, 6},
      {-3, 1, 7},
      {1, 3, 5},
      {1, -3, 1},
      {-5, -2, 8},
      {1000000, 382000, 4},
      {1000000, 381999, 3},
  };
  for (const auto& c : cases) EXPECT_EQ(Delta2Direction(c.di, c.dj), c.dir) << c.di << "," << c.dj;
  // The direction table agrees with the step vectors.
  for (int d = 1; d <= 8; d++) EXPECT_EQ(Delta2Direction(DirDI[d], DirDJ[d]), d);
}

// CanMove returns the cost of a step: 2 straight, 3 diagonal, 0 if forbidden. With a last argument
// of 1 a forbidden step gives NoPath instead. The map needs no video here, and HMMask is indexed
// as i * 12 + j.
class PathRules : public ::testing::Test {
 protected:
  void SetUp() override { MakeOpenMap(&map, 12, 12); }
  TMap map{nullptr};
  TMapEntry& T(int i, int j) { return Tile(&map, i, j); }
};

TEST_F(PathRules, WestWallKindsBetweenTwoTiles) {
  struct {
    uint32_t kind;
    int cost;
  } kinds[] = {{WallPlain, 0}, {WallDoorClosed, 0}, {WallDoorOpen, 2}, {WallWindow, 0}};
  // Each pass overwrites the kind on the same tile. The wall is tested from both sides, because
  // stepping west out of (5, 5) crosses the same record as stepping east into it.
  for (const auto& k : kinds) {
    T(5, 5).LWall = 1;
    T(5, 5).LWObj = k.kind;
    EXPECT_EQ(map.CanMove(4, 5, 1, 0, 0), k.cost) << k.kind;
    EXPECT_EQ(map.CanMove(5, 5, -1, 0, 0), k.cost) << k.kind;
    EXPECT_EQ(map.CanMove(4, 5, 1, 0, 1), k.cost ? k.cost : NoPath);
  }
  // A west wall does not touch the north/south steps of its tile.
  EXPECT_EQ(map.CanMove(5, 5, 0, 1, 0), 2);
  // The loop has left a window in the west wall of (5, 5); entering from the north crosses its
  // north edge, which is open.
  EXPECT_EQ(map.CanMove(5, 4, 0, 1, 0), 2);
}

TEST_F(PathRules, NorthWallBetweenTwoTiles) {
  T(5, 5).RWall = 3;
  EXPECT_EQ(map.CanMove(5, 4, 0, 1, 0), 0);
  EXPECT_EQ(map.CanMove(5, 5, 0, -1, 0), 0);
  // RWall stays 3, so the wall is still there; the door kind alone turns the cost from 0 into 2.
  T(5, 5).RWObj = WallDoorOpen;
  EXPECT_EQ(map.CanMove(5, 4, 0, 1, 0), 2);
  EXPECT_EQ(map.CanMove(5, 5, 0, -1, 0), 2);
}

TEST_F(PathRules, VoidBorderUnitsAndObjects) {
  T(3, 3).Visible = 0;
  EXPECT_EQ(map.CanMove(2, 3, 1, 0, 0), 0);
  EXPECT_EQ(map.CanMove(3, 3, 1, 0, 0), 2);  // leaving a void tile is not forbidden by the rules
  EXPECT_EQ(map.CanMove(0, 0, -1, 0, 1), NoPath);
  EXPECT_EQ(map.CanMove(11, 11, 0, 1, 0), 0);
  EXPECT_EQ(map.CanMove(-1, 0, 1, 0, 0), 0);
  map.HMMask[7 * 12 + 7] = 2;
  EXPECT_EQ(map.CanMove(6, 7, 1, 0, 0), 0);
  // A tile with a unit on it can be left, otherwise no unit could take its first step.
  EXPECT_EQ(map.CanMove(7, 7, 1, 0, 0), 2);
  // A blocking object (placement class 0) cannot be entered but can be left.
  map.SC.TotalObjects = 2;
  map.SC.Objects = std::make_unique<TMapObject[]>(2);
  map.SC.Objects[0].Pos = 0;
  map.SC.Objects[1].Pos = 2;
  T(9, 9).Object = 1;
  EXPECT_EQ(map.CanMove(8, 9, 1, 0, 0), 0);
  EXPECT_EQ(map.CanMove(9, 9, -1, 0, 0), 2);
  T(9, 9).Object = 2;
  EXPECT_EQ(map.CanMove(8, 9, 1, 0, 0), 2);
  T(9, 9).Object = 3;  // beyond the table: no object
  EXPECT_EQ(map.CanMove(8, 9, 1, 0, 0), 2);
}

// A diagonal step from (4, 4) to (5, 5) requires that both ways round the corner are free. Through
// (5, 4) it crosses the west wall of (5, 4) and the north wall of (5, 5); through (4, 5) the north
// wall of (4, 5) and the west wall of (5, 5). The north wall of (5, 4) and the west wall of (4, 5)
// lie on neither way, so they do not matter.
TEST_F(PathRules, DiagonalNeedsBothDetours) {
  EXPECT_EQ(map.CanMove(4, 4, 1, 1, 0), 3);
  struct Block {
    const char* what;
    std::function<void(TMap&)> set;
    bool blocks;
  } blocks[] = {
      {"unit on (5,4)", [](TMap& m) { m.HMMask[5 * 12 + 4] = 1; }, true},
      {"unit on (4,5)", [](TMap& m) { m.HMMask[4 * 12 + 5] = 1; }, true},
      {"west wall of (5,4)", [](TMap& m) { Tile(&m, 5, 4).LWall = 1; }, true},
      {"west wall of (5,5)", [](TMap& m) { Tile(&m, 5, 5).LWall = 1; }, true},
      {"north wall of (4,5)", [](TMap& m) { Tile(&m, 4, 5).RWall = 1; }, true},
      {"north wall of (5,5)", [](TMap& m) { Tile(&m, 5, 5).RWall = 1; }, true},
      {"window on (5,5) west", [](TMap& m) { Tile(&m, 5, 5).LWall = 1, Tile(&m, 5, 5).LWObj = WallWindow; },
       true},
      {"open door on (5,5) west",
       [](TMap& m) { Tile(&m, 5, 5).LWall = 1, Tile(&m, 5, 5).LWObj = WallDoorOpen; }, false},
      {"north wall of (5,4)", [](TMap& m) { Tile(&m, 5, 4).RWall = 1; }, false},
      {"west wall of (4,5)", [](TMap& m) { Tile(&m, 4, 5).LWall = 1; }, false},
      {"void (4,5)", [](TMap& m) { Tile(&m, 4, 5).Visible = 0; }, true},
  };
  for (const auto& b : blocks) {
    // The rebuild has to clear unit masks as well as walls, or the units of the first two cases
    // would still block the open door case.
    MakeOpenMap(&map, 12, 12);
    b.set(map);
    EXPECT_EQ(map.CanMove(4, 4, 1, 1, 0), b.blocks ? 0 : 3) << b.what;
  }
}

TEST_F(PathRules, OpenFloorPathEastEastSoutheast) {
  TPath path;
  // Two straight steps and one diagonal: 2 + 2 + 3 = 7.
  EXPECT_EQ(map.IsPath(0, 0, 3, 1), 7);
  ASSERT_EQ(map.GeneratePath(&path, 0, 0, 3, 1), 1);
  EXPECT_EQ(path.exist, 1);
  ASSERT_EQ(path.len, 3);
  // Steps are stored from the target backwards, so a walker reads dirs from len - 1 down to 0.
  // Here it goes through (1, 1) and (2, 1) to (3, 1).
  EXPECT_EQ(path.dirs[0], 3);
  EXPECT_EQ(path.dirs[1], 3);
  EXPECT_EQ(path.dirs[2], 4);  // the first step taken
}

TEST_F(PathRules, NoPathCases) {
  TPath path;
  // Old contents are put in first, so the checks below prove that a failed search resets the path.
  path.exist = 1, path.len = 5;
  EXPECT_EQ(map.GeneratePath(&path, 2, 2, 2, 2), 0);  // start = target
  EXPECT_EQ(path.exist, 0);
  EXPECT_EQ(path.len, 0);
  map.HMMask[6 * 12 + 6] = 3;  // a unit on the target
  EXPECT_EQ(map.IsPath(2, 2, 6, 6), 0);
  EXPECT_EQ(map.GeneratePath(&path, 2, 2, 6, 6), 0);
  map.HMMask[6 * 12 + 6] = 0;
  // With the unit gone the way is four diagonal steps, 4 * 3 = 12.
  EXPECT_EQ(map.IsPath(2, 2, 6, 6), 12);
  // Walled-in target.
  Tile(&map, 9, 9).LWall = Tile(&map, 9, 9).RWall = Tile(&map, 10, 9).LWall = Tile(&map, 9, 10).RWall = 1;
  // Two walls belong to the target itself, the other two to its eastern and southern neighbours.
  // Diagonals offer no way in, since each needs detours that cross these walls.
  EXPECT_EQ(map.GeneratePath(&path, 0, 0, 9, 9), 0);
  // Outside the map.
  EXPECT_EQ(map.IsPath(-1, 0, 3, 3), 0);
  EXPECT_EQ(map.IsPath(0, 0, 12, 3), 0);
}

TEST_F(PathRules, GoesAroundAWall) {
  // The one crossing is the straight step from (4, 11) to (5, 11): eleven steps down, one across
  // and eleven up, at a cost of 46.
  for (int j = 0; j < 11; j++) Tile(&map, 5, j).LWall = 1;  // wall west of column 5, open at j = 11
  TPath path;
  ASSERT_EQ(map.GeneratePath(&path, 4, 0, 5, 0), 1);
  // Follow the path and check every step is permitted and lands on the target.
  int i = 4, j = 0, cost = 0;
  for (int k = path.len - 1; k >= 0; k--) {
    const int d = path.dirs[k];
    const int c = map.CanMove(i, j, DirDI[d], DirDJ[d], 0);
    ASSERT_NE(c, 0);
    cost += c;
    i += DirDI[d], j += DirDJ[d];
  }
  EXPECT_EQ(i, 5);
  EXPECT_EQ(j, 0);
  // The costs of the single steps must add up to what the search reports, which ties the stored
  // path to the cost.
  EXPECT_EQ(cost, map.IsPath(4, 0, 5, 0));
}

TEST(PathCorridor, SeventyNineStepsButNotEighty) {
  // In a corridor one tile wide each step goes east and costs 2, so length and cost can be read
  // off the distance.
  TMap map(nullptr);
  MakeOpenMap(&map, 100, 1);
  TPath path;
  ASSERT_EQ(map.GeneratePath(&path, 0, 0, 79, 0), 1);
  EXPECT_EQ(path.len, 79);
  for (int k = 0; k < 79; k++) EXPECT_EQ(path.dirs[k], 3);
  EXPECT_EQ(map.IsPath(0, 0, 80, 0), 160);             // reached...
  EXPECT_EQ(map.GeneratePath(&path, 0, 0, 80, 0), 0);  // ...but too long to store
  EXPECT_EQ(path.len, 0);
  EXPECT_EQ(path.exist, 0);
}

TEST(PathCorridor, SearchStopsAfter160Passes) {
  TMap map(nullptr);
  MakeOpenMap(&map, 200, 1);
  EXPECT_EQ(map.IsPath(0, 0, 160, 0), 320);
  // The corridor is open, yet the result is 0: from IsPath that can mean too far as well as
  // blocked.
  EXPECT_EQ(map.IsPath(0, 0, 161, 0), 0);
}

TEST(PathSearch, SameCostsAsTheDirectRulesOnRandomLevels) {
  // The fixed seed repeats the same levels on every run. An added or removed draw changes all the
  // levels after it.
  std::mt19937 rng(12345);
  ReferenceSearch ref;
  for (int round = 0; round < 300; round++) {
    TMap map(nullptr);
    const int si = 4 + static_cast<int>(rng() % 20), sj = 4 + static_cast<int>(rng() % 20);
    MakeOpenMap(&map, si, sj);
    map.SC.TotalObjects = 2;
    map.SC.Objects = std::make_unique<TMapObject[]>(2);
    map.SC.Objects[0].Pos = 0;
    map.SC.Objects[1].Pos = 1;
    for (TMapEntry& e : map.Map) {
      const uint32_t r = static_cast<uint32_t>(rng());
      // The low digits of r decide what a tile gets and higher bits choose the variant, so one
      // draw can give a tile several features at once.
      if (r % 9 == 0) e.Visible = 0;
      if (r % 5 == 1) e.LWall = 1 + (r >> 8) % 3, e.LWObj = (r >> 12) % 4;
      if (r % 6 == 2) e.RWall = 1 + (r >> 9) % 3, e.RWObj = (r >> 14) % 4;
      if (r % 17 == 3) e.Object = 1 + (r >> 16) % 3;  // 3: beyond the table
    }
    for (int32_t& m : map.HMMask) m = rng() % 13 == 0 ? 1 : 0;
    const int fi = static_cast<int>(rng() % si), fj = static_cast<int>(rng() % sj);
    const int ti = static_cast<int>(rng() % si), tj = static_cast<int>(rng() % sj);
    SCOPED_TRACE(round);
    ASSERT_EQ(map.IsPath(fi, fj, ti, tj), ref.Run(map, fi, fj, ti, tj));
    // Comparing the working buffers as well finds a search that goes wrong inside but still ends
    // with the right cost.
    ASSERT_EQ(map.buf1, ref.b1);
    ASSERT_EQ(map.buf2, ref.b2);
    // A second search on the same map (the step cache of the first must not leak into it).
    map.HMMask[ti * sj + tj] = 0;
    // Changing the map between the searches makes anything remembered from the first one out of
    // date. The second search runs the opposite way.
    Tile(&map, fi, fj).LWall = 0;
    ASSERT_EQ(map.IsPath(ti, tj, fi, fj), ref.Run(map, ti, tj, fi, fj));
    ASSERT_EQ(map.buf1, ref.b1);
  }
}

// The step costs a unit pays are the costs the rules give every step and
// the searches add up.
TEST(StepCosts, TheRulesAndThePathsCostWhatAUnitPays) {
  TMap map(nullptr);
  MakeOpenMap(&map, 5, 5);
  for (int d = 1; d <= 8; d++) {
    SCOPED_TRACE(d);
    EXPECT_EQ(DirStepCost(d), d % 2 ? StraightStepCost : DiagonalStepCost);
    EXPECT_EQ(StepCost(DirDI[d], DirDJ[d]), DirStepCost(d));
    EXPECT_EQ(map.CanMove(2, 2, DirDI[d], DirDJ[d], 0), DirStepCost(d));
  }
  EXPECT_EQ(StraightStepCost, 2);
  EXPECT_EQ(DiagonalStepCost, 3);
  TPath path;
  ASSERT_TRUE(map.GeneratePath(&path, 0, 0, 3, 1));
  EXPECT_EQ(PathCost(path), 7);
  EXPECT_EQ(PathCost(TPath{}), 0);
}

// The lift clears one tile's mark while it lasts and puts back exactly what
// was there when it ends, however the scope is left.
TEST(MaskLift, ClearsOneTileWhileItLastsAndRestoresIt) {
  TMap map(nullptr);
  MakeOpenMap(&map, 6, 6);
  map.HMMask[2 * 6 + 3] = 7;
  const std::vector<int32_t> before = map.HMMask;
  {
    const TMaskLift lift(&map, 2, 3);
    EXPECT_EQ(map.GetHMMask(2, 3), 0);
    EXPECT_EQ(map.IsPath(0, 0, 2, 3), 8);  // the unit's tile can be reached
    {
      const TMaskLift again(&map, 2, 3);
      EXPECT_EQ(map.GetHMMask(2, 3), 0);
    }
    EXPECT_EQ(map.GetHMMask(2, 3), 0);
  }
  EXPECT_EQ(map.HMMask, before);
  EXPECT_EQ(map.IsPath(0, 0, 2, 3), 0);
  for (const auto& [i, j] : {std::pair{-1, 0}, {0, -1}, {6, 0}, {0, 6}}) {
    const TMaskLift outside(&map, i, j);
    EXPECT_EQ(map.HMMask, before) << i << "," << j;
  }
  EXPECT_EQ(map.HMMask, before);
  auto planWithLift = [&](bool fail) {
    const TMaskLift lift(&map, 2, 3);
    if (fail) throw std::runtime_error("planning failed");
  };
  EXPECT_THROW(planWithLift(true), std::runtime_error);
  EXPECT_EQ(map.HMMask, before);
}

// A random level for the cost field: walls of every kind, void, objects and units.
void RandomLevel(TMap* map, std::mt19937* rng) {
  const int si = 4 + static_cast<int>((*rng)() % 24), sj = 4 + static_cast<int>((*rng)() % 24);
  MakeOpenMap(map, si, sj);
  map->SC.TotalObjects = 2;
  map->SC.Objects = std::make_unique<TMapObject[]>(2);
  map->SC.Objects[0].Pos = 0;
  map->SC.Objects[1].Pos = 1;
  for (TMapEntry& e : map->Map) {
    const uint32_t r = static_cast<uint32_t>((*rng)());
    if (r % 11 == 0) e.Visible = 0;
    if (r % 4 == 1) e.LWall = 1 + (r >> 8) % 3, e.LWObj = (r >> 12) % 4;
    if (r % 5 == 2) e.RWall = 1 + (r >> 9) % 3, e.RWObj = (r >> 14) % 4;
    if (r % 17 == 3) e.Object = 1 + (r >> 16) % 3;
  }
  for (int32_t& m : map->HMMask) m = (*rng)() % 9 == 0 ? 1 + static_cast<int32_t>((*rng)() % 10) : 0;
}

// The wave over the whole map answers what a priority-queue search answers:
// the same costs, the same tiles in the same order, the same ways back.
TEST(CostField, SameAsAPriorityQueueSearchOnRandomLevels) {
  std::mt19937 rng(2024);
  ReferenceField ref;
  ReferenceSearch wave;
  TCostField field;
  const int32_t limits[] = {NoPath - 1, 0, 2, 9, 24, 40};
  for (int round = 0; round < 400; round++) {
    SCOPED_TRACE(round);
    TMap map(nullptr);
    RandomLevel(&map, &rng);
    TFieldRule rule;
    rule.closedDoorsOpen = rng() % 2 == 0;
    rule.enterableTags = rng() % 3 == 0 ? 0 : static_cast<uint32_t>(rng()) & 0x7fe;
    const int32_t limit = limits[rng() % 6];
    const int fi = static_cast<int>(rng() % map.SizeI), fj = static_cast<int>(rng() % map.SizeJ);
    const std::vector<int32_t> mask = map.HMMask;
    const int32_t reached = map.CostField(&field, fi, fj, rule, limit);
    ASSERT_EQ(map.HMMask, mask);
    ASSERT_EQ(reached, ref.Run(map, fi, fj, rule, limit));
    ASSERT_EQ(field.Cost, ref.cost);
    ASSERT_EQ(std::vector<int32_t>(field.Order.begin(), field.Order.begin() + reached),
              std::vector<int32_t>(ref.order.begin(), ref.order.begin() + reached));
    for (int32_t n = 0; n < reached; n++) {
      const int32_t goal = field.Order[n];
      const std::vector<int32_t> expected = ref.Way(goal);
      int32_t way[MaxPathLen + 1];
      const int32_t room = n % 2 ? MaxPathLen + 1 : 3;  // a short room keeps the tiles nearest the start
      const int32_t len = map.WayTo(field, goal, way, room);
      const size_t kept = std::min(expected.size(), static_cast<size_t>(room));
      ASSERT_EQ(std::vector<int32_t>(way, way + len),
                std::vector<int32_t>(expected.begin(), expected.begin() + kept))
          << "goal " << goal;
    }
    ASSERT_EQ(map.HMMask, mask);
    // The field's rule does not leak into the next search to a target.
    const int ti = static_cast<int>(rng() % map.SizeI), tj = static_cast<int>(rng() % map.SizeJ);
    ASSERT_EQ(map.IsPath(fi, fj, ti, tj), wave.Run(map, fi, fj, ti, tj));
    ASSERT_EQ(map.buf1, wave.b1);
  }
}

// Costs of 256 and more are ordered as the small ones are.
TEST(CostField, FarTilesKeepTheOrderOfTheirCosts) {
  std::mt19937 rng(7);
  TMap map(nullptr);
  MakeOpenMap(&map, 130, 100);
  for (TMapEntry& e : map.Map)
    if (rng() % 4 == 0) e.LWall = 1, e.LWObj = rng() % 2 ? WallDoorClosed : WallPlain;
  ReferenceField ref;
  TCostField field;
  for (const bool doors : {false, true}) {
    SCOPED_TRACE(doors);
    TFieldRule rule;
    rule.closedDoorsOpen = doors;
    const int32_t reached = map.CostField(&field, 0, 0, rule, NoPath - 1);
    ASSERT_EQ(reached, ref.Run(map, 0, 0, rule, NoPath - 1));
    ASSERT_GT(field.Cost[field.Order[reached - 1]], 256);
    ASSERT_EQ(field.Cost, ref.cost);
    ASSERT_EQ(std::vector<int32_t>(field.Order.begin(), field.Order.begin() + reached),
              std::vector<int32_t>(ref.order.begin(), ref.order.begin() + reached));
  }
}

TEST(CostField, AStartOutsideTheMapReachesNothing) {
  TMap map(nullptr);
  MakeOpenMap(&map, 4, 4);
  TCostField field;
  EXPECT_EQ(map.CostField(&field, -1, 0, TFieldRule{}, NoPath - 1), 0);
  EXPECT_EQ(field.Cost, std::vector<int32_t>(16, NoPath));
  int32_t way[4];
  EXPECT_EQ(map.WayTo(field, 5, way, 4), 0);
  EXPECT_EQ(map.CostField(&field, 0, 0, TFieldRule{}, NoPath - 1), 16);
  EXPECT_EQ(map.WayTo(field, 0, way, 4), 0);   // the start itself
  EXPECT_EQ(map.WayTo(field, 16, way, 4), 0);  // no tile of the map
  EXPECT_EQ(map.WayTo(field, 15, way, 4), 2);  // (3, 3): (1, 1), (2, 2)
  EXPECT_EQ(way[0], 5);
  EXPECT_EQ(way[1], 10);
}

}  // namespace
