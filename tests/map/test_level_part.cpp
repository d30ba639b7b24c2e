// The level part of map files: the loader takes the sides, the roster, the
// flickering lights and the start view from it, and refuses a damaged one
// with a reason naming the file, leaving the map empty.
#include <gtest/gtest.h>

#include <functional>

#include "map/map.h"
#include "resource/resource.h"
#include "tests/map/map_test_util.h"
#include "units/hm.h"

using namespace vorntest;

namespace {

// Counts written in place of the true ones; -1 writes the true one.
struct PartCounts {
  // A version set here beats the one the level's name would call for, so a test can write version
  // 3, or the named version for a level that has no name.
  uint32_t version = 0;  // 0: the version the level calls for (2 when it has a name)
  // 64 bits keep -1 apart from a count of 0xFFFFFFFF: the latter is 4294967295 here, so it passes
  // the `>= 0` test and goes into the file as four 0xFF bytes, which the loader reports as -1
  // units.
  int64_t sides = -1, units = -1, lights = -1;
};

// The level part as map/level.h lays it out, written here apart from the level compiler.
std::vector<uint8_t> PartBytes(const TLevel& l, const PartCounts& c = {}) {
  ByteWriter w;
  for (char ch : LevelPartTag) w.U8(static_cast<uint8_t>(ch));
  // An explicit version wins; otherwise an empty name gives the plain version and a name gives the
  // named one.
  const uint32_t version = c.version ? c.version : l.name.empty() ? LevelPartVersion : LevelPartNamedVersion;
  w.U32(version);
  // The name goes in on an exact match of the version, so a part written as version 3 has none,
  // and the named version with an empty name still writes the empty string that the EmptyName case
  // needs.
  if (version == LevelPartNamedVersion) w.Str(l.name);
  // A forced count changes this number alone. The entries after it stay those of the level, so
  // such a part disagrees with itself on purpose.
  w.U32(static_cast<uint32_t>(c.sides >= 0 ? c.sides : int64_t(l.sides.size())));
  for (const std::string& s : l.sides) w.Str(s);
  w.U32(static_cast<uint32_t>(c.units >= 0 ? c.units : int64_t(l.units.size())));
  for (const TLevelUnit& u : l.units) {
    w.Str(u.name), w.Str(u.foto), w.Str(u.skin);
    // Eight numbers of four bytes end each unit, 32 bytes in all; the cut offsets in kDamages
    // count on this size and order.
    for (int32_t v : {u.posi, u.posj, u.dir, u.side, u.ap, u.maxAP, u.health, u.maxHealth})
      w.U32(static_cast<uint32_t>(v));
  }
  w.U32(static_cast<uint32_t>(c.lights >= 0 ? c.lights : int64_t(l.lights.size())));
  for (const TFlickerLight& f : l.lights) {
    // Light positions are stored as whole thousandths of a tile. The half is added away from zero
    // before the cast drops the fraction, so 2.5 gives 2500, -0.5 gives -500, and a product that
    // lands just under a whole number is not stored one too low.
    w.U32(static_cast<uint32_t>(static_cast<int32_t>(f.i * 1000.0f + (f.i < 0 ? -0.5f : 0.5f))));
    w.U32(static_cast<uint32_t>(static_cast<int32_t>(f.j * 1000.0f + (f.j < 0 ? -0.5f : 0.5f))));
    // With the two positions, a light takes eight numbers, or 32 bytes.
    for (int32_t v : {f.bright, f.radius, f.minI, f.minJ, f.maxI, f.maxJ}) w.U32(static_cast<uint32_t>(v));
  }
  w.U32(static_cast<uint32_t>(l.startX)), w.U32(static_cast<uint32_t>(l.startY));
  return w.b;
}

// The tile at (i, j) has the index i * SJ + j, so j runs fastest: (4, 4) is 24 and (5, 0) is 25.
constexpr int32_t SI = 6, SJ = 5;
constexpr uint32_t Floor = 0x80000000u;

// Three sides and four units on a 6 x 5 map whose tile (5, 0) is void and
// whose tile (4, 4) holds a blocking object.
TLevel GoodLevel() {
  TLevel l;
  l.sides = {"North", "South", "East"};
  // Ann, Bob, Cid and Dan belong to sides 0, 1, 2 and 0. Cid is the only unit of the third side,
  // so handing him to side 0 leaves that side empty, while Dan can be moved or changed without
  // robbing the first side of its last unit. Bob's 0 action points show that none left is a legal
  // value.
  l.units = {{"Ann", "A", "B", 0, 0, 3, 0, 10, 12, 7, 9},
             {"Bob", "B", "Skin", 1, 0, 5, 1, 0, 20, 30, 30},
             {"Cid", "A", "Skin", 2, 0, 8, 2, 5, 5, 1, 1},
             {"Dan", "A", "Skin", 3, 2, 1, 0, 12, 12, 9, 9}};
  // The second light sits on the limits that must still pass: i = 6.0 equals SI, brightness is
  // 1000, radius is 50, and its rectangle is the single tile (3, 1). The first one's rectangle
  // covers the whole map, 0..5 by 0..4, both ends included.
  l.lights = {{2.5f, 1.25f, 100, 5, 0, 0, 5, 4}, {6.0f, 0.001f, 1000, 50, 3, 1, 3, 1}};
  l.startX = 30, l.startY = 40;
  return l;
}

// Wraps a part in a file that is otherwise good, so a refusal comes from the part. An empty part
// gives a file that ends with its light blocks.
MapFileLayout LayoutWith(const std::vector<uint8_t>& part) {
  MapFileLayout layout;
  layout.sizeI = SI, layout.sizeJ = SJ;
  layout.pictures = {{0, {"A"}}};
  layout.objects = {{0, 0, 0, 0, {}}};  // blocks its tile, drawn from no picture
  layout.tiles.assign(SI * SJ, Floor);
  layout.tiles[5 * SJ + 0] = 0;          // (5, 0) void
  layout.tiles[4 * SJ + 4] |= 1u << 19;  // (4, 4) the object
  layout.tail = part;
  return layout;
}

// Loads level files built in memory through a real file on disk. Members are destroyed in reverse
// order, so the map goes before the resource manager and the video it was given, and the temporary
// folder goes last.
class LevelPart : public ::testing::Test {
 protected:
  void SetUp() override {
    UseHeadlessClock();
    WriteLevelArchive("level.res", {"A", "B"});
    // The archive must be on disk before the manager opens it, which is why the manager is made
    // here and not as a plain member.
    rm = std::make_unique<TResourceManager>("level.res", &vf.video);
  }
  // Each call overwrites the same file and loads into the same map, so a second call in a test
  // also checks that nothing of the first load stays behind.
  TMapLoadResult Load(const std::vector<uint8_t>& bytes) {
    WriteBytes("level.map", bytes);
    return map.Load("level.map", rm.get());
  }
  TempDir dir;
  VideoFixture vf;
  std::unique_ptr<TResourceManager> rm;
  TMap map{&vf.video};
};

TEST_F(LevelPart, GivesTheSidesRosterLightsAndStartView) {
  const TLevel want = GoodLevel();
  ASSERT_TRUE(Load(LayoutWith(PartBytes(want)).Build()));
  EXPECT_EQ(map.FileName, "level.map");
  EXPECT_EQ(map.Level.sides, want.sides);
  ASSERT_EQ(map.Level.units.size(), 4u);
  // A unit's place in the roster is its slot, while its tag and the mask on its tile are one
  // higher: Ann in slot 0 has tag 1.
  for (size_t s = 0; s < 4; s++) {
    SCOPED_TRACE(s);
    const TLevelUnit& u = want.units[s];
    const THM* hm = map.GetHM(static_cast<int>(s));
    ASSERT_NE(hm, nullptr);
    EXPECT_EQ(hm->Name, u.name);
    EXPECT_EQ(hm->FotoResName, u.foto);
    EXPECT_EQ(hm->Tag, int32_t(s) + 1);
    EXPECT_EQ(map.GetHMMask(u.posi, u.posj), int32_t(s) + 1);
    EXPECT_EQ(hm->Direction, u.dir);
    EXPECT_EQ(hm->Player, u.side);
    EXPECT_EQ(hm->AP, u.ap);
    EXPECT_EQ(hm->MaxAP, u.maxAP);
    EXPECT_EQ(hm->Health, u.health);
    EXPECT_EQ(hm->MaxHealth, u.maxHealth);
  }
  for (int s = 4; s < MaxHM; s++) EXPECT_EQ(map.GetHM(s), nullptr) << s;
  ASSERT_EQ(map.Level.lights.size(), 2u);
  EXPECT_EQ(map.Level.lights[0].i, 2.5f);
  EXPECT_EQ(map.Level.lights[0].j, 1.25f);
  EXPECT_EQ(map.Level.lights[1].j, 0.001f);  // thousandths of a tile, as a float of the same value
  EXPECT_EQ(map.Level.lights[1].bright, 1000);
  EXPECT_EQ(map.Level.lights[1].maxI, 3);
  EXPECT_EQ(map.Level.startX, 30);
  EXPECT_EQ(map.Level.startY, 40);
  // A slot the save puts back is made as the loader made it.
  map.KillHM(1);
  // The unit is made from the roster kept in map.Level, so no file is read again; 30 is Bob's most
  // health.
  ASSERT_NE(map.CreateLevelUnit(1), nullptr);
  EXPECT_EQ(map.GetHM(1)->MaxHealth, 30);
  EXPECT_EQ(map.CreateLevelUnit(4), nullptr);  // beyond the roster
}

TEST_F(LevelPart, TheSecondVersionNamesTheLevel) {
  TLevel named = GoodLevel();
  named.name = "The three rooms";
  ASSERT_TRUE(Load(LayoutWith(PartBytes(named)).Build()));
  EXPECT_EQ(map.Level.name, "The three rooms");
  EXPECT_EQ(map.Level.sides, named.sides);
  EXPECT_EQ(map.GetHM(3)->Name, "Dan");
  // The plain version carries no name, so the name of the level loaded before must be cleared and
  // not merely left unread.
  ASSERT_TRUE(Load(LayoutWith(PartBytes(GoodLevel())).Build()));
  EXPECT_EQ(map.Level.name, "");
}

TEST_F(LevelPart, AFileWithoutItIsTheDefaultLevel) {
  ASSERT_TRUE(Load(LayoutWith({}).Build()));
  const TLevel& d = DefaultLevel();
  EXPECT_EQ(map.Level.sides, d.sides);
  EXPECT_EQ(map.Level.units.size(), 5u);
  EXPECT_EQ(map.Level.lights.size(), 3u);
  // The default level's start view is not held to the limit a level part must keep: on this 6 x 5
  // map a part with a startY of 301 is refused, yet 800 loads here.
  EXPECT_EQ(map.Level.startX, 700);
  EXPECT_EQ(map.Level.startY, 800);
  EXPECT_EQ(map.GetHM(3)->Name, "Bad Olaf1");
  EXPECT_EQ(map.GetHM(3)->Player, 1);
}

// One damaged part and the refusal expected for it. The part is a function, so its bytes are built
// when the test runs and not while the program's globals are being set up. The message is a
// fragment of the reason; the code is the number the error report prints as the line.
struct PartDamage {
  const char* name;
  std::function<std::vector<uint8_t>()> part;
  const char* message;
  int32_t code;
};

// GoogleTest finds this by its name and prints the case's name in place of the raw bytes of the
// struct.
void PrintTo(const PartDamage& c, std::ostream* os) { *os << c.name; }

// Applies one change to a fresh good level and writes it out, so each case breaks what it names
// and the cases do not affect one another.
std::vector<uint8_t> With(const std::function<void(TLevel&)>& change, const PartCounts& counts = {}) {
  TLevel l = GoodLevel();
  change(l);
  return PartBytes(l, counts);
}
std::vector<uint8_t> Counts(const PartCounts& counts) {
  return With([](TLevel&) {}, counts);
}
// Drops bytes from the end, where the sizes are fixed: 8 for the start view, 32 for a light, 4 for
// the count of lights. The drop must not exceed the part's size, or the subtraction wraps round.
std::vector<uint8_t> Cut(size_t drop) {
  std::vector<uint8_t> b = PartBytes(GoodLevel());
  b.resize(b.size() - drop);
  return b;
}

// Messages count from 1 while the fields count from 0: units[2] is "unit 3" and side = 3 is "side
// 4". A bad count must be refused before its entries are read, or a huge one would end as "the
// file ends early". CutInTheRoster drops 8 + 64 + 4 + 2 = 78 bytes, which splits Dan's last
// number; CutInAName also drops his 32 bytes of numbers and 3 bytes of his skin.
// StartViewBeyondTheWorld uses 20 * (6 + 5 + 4) + 1 = 301, one past the limit.
const PartDamage kDamages[] = {
    {"BytesThatAreNoPart",
     [] {
       return std::vector<uint8_t>{1, 2, 3, 4, 5};
     },
     "the bytes after the light blocks are no level part", 240},
    {"TagAlone",
     [] {
       return std::vector<uint8_t>{'L', 'E', 'V', 'L'};
     },
     "the file ends early (level part)", 48},
    {"LaterVersion", [] { return Counts({.version = 3}); },
     "its level part is of version 3; this game reads versions 1 and 2", 240},
    {"EmptyName", [] { return Counts({.version = LevelPartNamedVersion}); }, "the level's name is empty",
     240},
    {"OneSide", [] { return With([](TLevel& l) { l.sides = {"North"}; }); },
     "the level has 1 sides; a level has 2 to 4", 244},
    {"FiveSides", [] { return With([](TLevel& l) { l.sides.resize(5, "More"); }); },
     "the level has 5 sides; a level has 2 to 4", 244},
    {"SideCountHuge", [] { return Counts({.sides = 0x7FFFFFFF}); },
     "the level has 2147483647 sides; a level has 2 to 4", 244},
    {"SideWithoutAName", [] { return With([](TLevel& l) { l.sides[1] = ""; }); }, "side 2 has no name", 244},
    {"ElevenUnits", [] { return Counts({.units = 11}); },
     "the roster holds 11 units; a level of 3 sides holds 3 to 10", 248},
    {"UnitCountNegative", [] { return Counts({.units = 0xFFFFFFFF}); },
     "the roster holds -1 units; a level of 3 sides holds 3 to 10", 248},
    {"FewerUnitsThanSides", [] { return With([](TLevel& l) { l.units.resize(2); }); },
     "the roster holds 2 units; a level of 3 sides holds 3 to 10", 248},
    {"UnitWithoutASkin", [] { return With([](TLevel& l) { l.units[2].skin = ""; }); },
     "unit 3 of the roster lacks its name, portrait or skin", 248},
    {"NameOver99Bytes", [] { return With([](TLevel& l) { l.units[0].name = std::string(100, 'n'); }); },
     "a unit's name is longer than 99 bytes", 75},
    {"UnitFacingNoDirection", [] { return With([](TLevel& l) { l.units[1].dir = 9; }); },
     "unit 2 of the roster faces direction 9, not one of 1..8", 248},
    {"UnitOfNoSide", [] { return With([](TLevel& l) { l.units[3].side = 3; }); },
     "unit 4 of the roster belongs to side 4, which the level lacks", 248},
    {"MoreActionPointsThanMost", [] { return With([](TLevel& l) { l.units[0].ap = 13; }); },
     "unit 1 of the roster has 13 of 12 action points", 248},
    {"MostActionPointsBeyond1000", [] { return With([](TLevel& l) { l.units[0].maxAP = 1001; }); },
     "unit 1 of the roster has 10 of 1001 action points", 248},
    {"NoHealth", [] { return With([](TLevel& l) { l.units[2].health = 0; }); },
     "unit 3 of the roster has 0 of 1 health", 248},
    {"UnitOutsideTheMap", [] { return With([](TLevel& l) { l.units[1].posi = SI; }); },
     "unit 2 of the roster stands outside the map", 252},
    {"UnitOnVoid", [] { return With([](TLevel& l) { l.units[1].posi = 5, l.units[1].posj = 0; }); },
     "unit 2 of the roster stands on void", 252},
    {"UnitOnABlockingObject",
     [] { return With([](TLevel& l) { l.units[3].posi = 4, l.units[3].posj = 4; }); },
     "unit 4 of the roster stands on a blocking object", 252},
    {"TwoUnitsOnOneTile", [] { return With([](TLevel& l) { l.units[3].posi = 1, l.units[3].posj = 0; }); },
     "unit 4 of the roster stands on the tile of unit 2", 252},
    {"SideWithoutAUnit", [] { return With([](TLevel& l) { l.units[2].side = 0; }); }, "side 3 has no unit",
     248},
    {"SeventeenLights", [] { return Counts({.lights = 17}); },
     "the level has 17 flickering lights; at most 16", 256},
    {"LightOutsideTheMap", [] { return With([](TLevel& l) { l.lights[1].i = 6.001f; }); },
     "flickering light 2 stands outside the map", 256},
    {"LightBeforeTheMap", [] { return With([](TLevel& l) { l.lights[0].j = -0.5f; }); },
     "flickering light 1 stands outside the map", 256},
    {"LightWithoutBrightness", [] { return With([](TLevel& l) { l.lights[0].bright = 0; }); },
     "flickering light 1 has a brightness outside 1..1000", 256},
    {"LightOfRadius51", [] { return With([](TLevel& l) { l.lights[1].radius = 51; }); },
     "flickering light 2 has a radius outside 1..50 tiles", 256},
    {"LightRectangleBeyondTheMap", [] { return With([](TLevel& l) { l.lights[0].maxJ = SJ; }); },
     "flickering light 1 may light tiles outside the map", 256},
    {"LightRectangleTurnedOver", [] { return With([](TLevel& l) { l.lights[1].minI = 4; }); },
     "flickering light 2 may light tiles outside the map", 256},
    {"StartViewBeyondTheWorld", [] { return With([](TLevel& l) { l.startY = 20 * (SI + SJ + 4) + 1; }); },
     "the start view lies outside the map's world", 260},
    {"NegativeStartView", [] { return With([](TLevel& l) { l.startX = -1; }); },
     "the start view lies outside the map's world", 260},
    {"CutInTheRoster", [] { return Cut(8 + 2 * 32 + 4 + 2); }, "the file ends early (roster)", 48},
    {"CutInAName", [] { return Cut(8 + 2 * 32 + 4 + 4 * 8 + 3); }, "the file ends early (a unit's skin)", 48},
    {"CutInTheView", [] { return Cut(2); }, "the file ends early (start view)", 48},
    {"AByteAfterThePart",
     [] {
       // The part itself is whole; one spare byte is enough, since the loader demands that the
       // file end exactly where the part does.
       std::vector<uint8_t> b = PartBytes(GoodLevel());
       b.push_back(0);
       return b;
     },
     "the file goes on after its level part", 240},
};

class LevelPartRefusal : public LevelPart, public ::testing::WithParamInterface<PartDamage> {};

TEST_P(LevelPartRefusal, IsARefusalNamingTheFileAndLeavesTheMapEmpty) {
  const PartDamage& c = GetParam();
  const TMapLoadResult r = Load(LayoutWith(c.part()).Build());
  ASSERT_FALSE(r);
  // Searching backwards from position 0 can match only at the very start, so this checks that the
  // reason begins with the file's name.
  EXPECT_EQ(r.Reason.rfind("Map file level.map: ", 0), 0u) << r.Reason;
  EXPECT_NE(r.Reason.find(c.message), std::string::npos) << r.Reason;
  EXPECT_EQ(r.Code, c.code) << r.Reason;
  EXPECT_EQ(map.SizeI, 0);
  EXPECT_EQ(map.SC.TotalSprites, 0);
  for (int s = 0; s < MaxHM; s++) EXPECT_EQ(map.GetHM(s), nullptr) << s;
  // The level data falls back to the default roster, though no unit is made from it: the slots
  // above are empty.
  EXPECT_EQ(map.Level.units.size(), DefaultLevel().units.size());
  EXPECT_EQ(map.FileName, "");
  // The map goes on: a good file loads into it.
  EXPECT_TRUE(Load(LayoutWith(PartBytes(GoodLevel())).Build()));
  EXPECT_EQ(map.GetHM(3)->Name, "Dan");
}

// The case names become part of the test names, so they must be unique and hold no spaces or
// punctuation.
INSTANTIATE_TEST_SUITE_P(Damaged, LevelPartRefusal, ::testing::ValuesIn(kDamages),
                         [](const ::testing::TestParamInfo<PartDamage>& i) { return i.param.name; });

// The start-up's way: a refusal ends the program with the report naming the
// file, the loader's module and the refusal's line code.
TEST_F(LevelPart, LoadFromFileEndsTheProgramWithTheReport) {
  // Direction 0 lies just below 1..8; the table's case tries 9, just above.
  WriteBytes("bad.map", LayoutWith(With([](TLevel& l) { l.units[1].dir = 0; })).Build());
  // The statement runs in a child process, so the exit does not end the test run. The child leaves
  // its report in errors.txt, which is read back here.
  EXPECT_EXIT(map.LoadFromFile("bad.map", rm.get()), ::testing::ExitedWithCode(1), "");
  const std::string report = ReadWholeFile("errors.txt");
  EXPECT_NE(
      report.find("Error: Map file bad.map: unit 2 of the roster faces direction 0, not one of 1..8.\n"),
      std::string::npos)
      << report;
  // The same code as in the table's UnitFacingNoDirection case, now seen as the line in the
  // report.
  EXPECT_NE(report.find("File map/map_loader.cpp on line 248."), std::string::npos) << report;
}

}  // namespace
