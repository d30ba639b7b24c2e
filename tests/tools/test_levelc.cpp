// The level compiler (tools/levelc) run on small sources: the map file's
// byte layout, the baked light, and its error messages for bad sources.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/data/data_files.h"
#include "tests/support/temp_dir.h"
#include "tools/levelc/level.h"

namespace {

// Runs the levelc program as a separate process on small sources and checks its exit status, its
// messages and the bytes of the map it writes. Sources are mostly put together from a shared
// legend and a grid; Compile writes one to the current directory, runs the tool and returns a
// RunResult, whose map is then compared raw or taken apart by ParseTestMap. The file names are
// relative, so the fixture's temporary directory must be current first. The error tests also
// depend on how many source lines the legend and the helpers put before the faulty one.
struct RunResult {
  // The tool's exit status, or -1 when it did not exit normally, for instance when a signal ended
  // it. The tests expect 0 for a compiled source and 1 for a rejected one.
  int status;
  std::string errors;
  // Empty when the run left no out.map, which is how the error tests see that nothing was written.
  std::vector<uint8_t> map;
};

// Writes the source to "level.txt" in the current directory and compiles it
// against the built archive.
RunResult Compile(const std::string& source) {
  { std::ofstream("level.txt") << source; }
  // A test may compile many sources in one directory. Without this, the map of an earlier good
  // source would still be there after a failed run and pass for its output.
  std::filesystem::remove("out.map");
  // The quotes keep paths with spaces whole in the shell. Only the error stream goes to
  // errors.txt, so the messages can be read back below.
  const std::string cmd = std::string("\"") + VORN_BINARY_DIR +
                          "/tools/levelc/levelc\" level.txt \"" VORN_DATA_DIR
                          "/vornmain.res\" out.map 2> errors.txt";
  const int raw = std::system(cmd.c_str());
  // std::system returns a wait status, not the exit code, so it has to be unpacked before it can
  // be compared with 0 or 1.
  RunResult r{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, {}, {}};
  std::ifstream e("errors.txt");
  r.errors.assign(std::istreambuf_iterator<char>(e), {});
  if (std::filesystem::exists("out.map")) r.map = ReadBytes("out.map");
  return r;
}

// Exactly six lines: the error tests count on that for the positions they expect. Both wall
// symbols name the same two pictures, which are stored once, so the legend yields seven pictures
// in all. The pillar (pos=0) serves as the blocking object and the torch (pos=2) as one a unit may
// share a tile with.
const char* const Legend =
    "floor . \"Floor Flagstone\"\n"
    "edge | wall \"Wall L Brick\" \"Wall R Brick\"\n"
    "edge - wall \"Wall L Brick\" \"Wall R Brick\"\n"
    "edge O open \"Door L Open Far\" \"Door L Open Near\" \"Door R Open Far\" \"Door R Open Near\"\n"
    "object T pos=2 delay=3 \"Torch N 00\" \"Torch N 01\"\n"
    "object P pos=0 \"Pillar\"\n";

// Two tiles side by side, joined by an open door; a torch on the west one.
std::string TwoTiles() {
  return std::string("size 2 1\nambient 0\nlight 0.0 1.0 100 5\n") + Legend +
         "grid\n"
         "+-+-+\n"
         "|TO.\n"
         "\n"
         "end\n";
}

class LevelcTest : public testing::Test {
 protected:
  // Being a member, it makes the new directory current before the test body runs, and goes back
  // and deletes it afterwards. No test needs to name it.
  ScopedTempDir dir_;
};

TEST_F(LevelcTest, MapFileLayoutIsByteExact) {
  const RunResult r = Compile(TwoTiles());
  ASSERT_EQ(r.status, 0) << r.errors;
  TestMap m;
  ASSERT_TRUE(ParseTestMap(r.map, &m));
  // The parser stops after the light blocks, so equal lengths mean that no level part follows
  // them.
  EXPECT_EQ(m.bytes, r.map.size());
  // The 151 bytes are 18 for the floor, 15 for each of two walls, 35 for each of two doors, 24 for
  // the torch and 9 for the pillar. Each record is two bytes plus its names with their ending
  // zeros. A tile takes 4 bytes for its record and 16 for its four light values: 56 + 151 + 12 +
  // 40 = 259.
  EXPECT_EQ(r.map.size(), 259u);  // 56 + 151 of pictures + 4 + 8 of objects + 20 per tile
  EXPECT_EQ(m.sizeI, 2);
  EXPECT_EQ(m.sizeJ, 1);
  // Floor, LWall, RWall, LDoorOp, RDoorOp, LDoorCl, RDoorCl, LWindow, RWindow, Object.
  const int32_t starts[10] = {0, 1, 2, 3, 4, 5, 5, 5, 5, 5};
  // Each entry is the index of the first picture of its kind. A kind without pictures repeats the
  // next start, so closed doors and windows share 5 with the objects.
  for (int k = 0; k < 10; ++k) EXPECT_EQ(m.starts[k], starts[k]) << k;
  ASSERT_EQ(m.pictures.size(), 7u);  // every picture of the legend, used or not
  EXPECT_EQ(m.pictures[6].names, (std::vector<std::string>{"Pillar"}));
  EXPECT_EQ(m.pictures[3].names, (std::vector<std::string>{"Door L Open Far", "Door L Open Near"}));
  EXPECT_EQ(m.pictures[4].names, (std::vector<std::string>{"Door R Open Far", "Door R Open Near"}));
  // The object's picture record: Delay, then Frames, then the names.
  const std::string torch = std::string("\x03\x02", 2) + "Torch N 00" + '\0' + "Torch N 01" + '\0';
  const std::string bytes(r.map.begin(), r.map.end());
  // The sum skips the header and the floor, wall and door records, 174 bytes, to where the torch's
  // record begins. The string above is given its length 2 so that it is built from exactly the two
  // count bytes.
  EXPECT_EQ(bytes.substr(56 + 18 + 15 + 15 + 35 + 35, torch.size()), torch);
  // The object section: one record of 8 bytes.
  ASSERT_EQ(m.objects.size(), 1u);
  // The sprite number counts from 0 within the object pictures, so the torch is 0 although it is
  // picture 5 of the whole list. The id counts from 1.
  EXPECT_EQ(m.objects[0].spriteN, 0);
  EXPECT_EQ(m.objects[0].id, 1);
  EXPECT_EQ(m.objects[0].pos, 2);
  EXPECT_TRUE(m.objects[0].data.empty());
  // Tile records: floor 0, walls numbered from 1, kinds, object, visible.
  EXPECT_EQ(m.Tile(0, 0), 1u << 5 | 1u << 10 | 1u << 19 | 1u << 31);
  // The second tile differs in two ways: its west edge is an open door, seen as kind 2 at bit 15,
  // and it has no object, so bit 19 is clear. The door's number is still 1, since numbers count
  // within a kind and it is the first open door.
  EXPECT_EQ(m.Tile(1, 0), 1u << 5 | 2u << 15 | 1u << 10 | 1u << 31);
}

TEST_F(LevelcTest, LightBlocksComeNwNeSeSw) {
  // The lamp sits on the SW corner of tile (0, 0); light = 100 e^(-0.4 d) - 18.53.
  const RunResult r = Compile(TwoTiles());
  ASSERT_EQ(r.status, 0) << r.errors;
  TestMap m;
  ASSERT_TRUE(ParseTestMap(r.map, &m));
  // The 18.53 is 100 e^(-0.4 * 5) + 5, which brings the light to zero a little inside the radius
  // of 5. At distance 1 this gives 67.03 - 18.53 = 48.50, cut to 48. Each block holds one corner
  // of both tiles, and corners that meet agree: the NE of the first tile and the NW of the second
  // are both 38.
  EXPECT_EQ(m.light[0], (std::vector<int32_t>{48, 38}));  // NW: d 1, sqrt 2
  EXPECT_EQ(m.light[1], (std::vector<int32_t>{38, 22}));  // NE: sqrt 2, sqrt 5
  EXPECT_EQ(m.light[2], (std::vector<int32_t>{48, 26}));  // SE: 1, 2
  EXPECT_EQ(m.light[3], (std::vector<int32_t>{81, 48}));  // SW: 0, 1
}

TEST_F(LevelcTest, WallsStopLightAndAmbientFillsTheRest) {
  // The lamp stands in the middle of the first tile, so all four of that tile's corners are
  // equally far from it. The only wall between tiles is the one before the third.
  const std::string src = std::string("size 3 1\nambient 20\nlight 0.5 0.5 100 5\n") + Legend +
                          "grid\n"
                          " - - -\n"
                          " . .|.\n"
                          "\n"
                          "end\n";
  const RunResult r = Compile(src);
  ASSERT_EQ(r.status, 0) << r.errors;
  TestMap m;
  ASSERT_TRUE(ParseTestMap(r.map, &m));
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(m.light[k][0], 76) << k;  // the lamp's tile: 20 + 100 e^(-0.4 * 0.707) - 18.53
    EXPECT_GT(m.light[k][1], 20) << k;  // its neighbour, open to it
    // Light is let through or stopped per tile, not per point. The second tile's east corners are
    // the same grid points as the third tile's west corners, yet the former get lamp light and the
    // latter none.
    EXPECT_EQ(m.light[k][2], 20) << k;  // behind the wall: ambient only
  }
}

TEST_F(LevelcTest, BadSourcesAreRejectedWithTheirPlace) {
  const std::string head = "size 4 2\nambient 10\n";  // lines 1-2; the legend is lines 3-8
  const std::string good =
      "grid\n"   // line 9
      "+-+-+\n"  // 10
      "|. .|\n"  // 11
      "+-+-+\n"  // 12
      "\n"       // 13
      "\n"       // 14
      "end\n";
  struct Case {
    const char* what;
    std::string source;
    // Both count from 1, so tile (i, j) is reported at column 2i + 2: the Z on tile (1, 0) is at
    // column 4.
    int32_t line, column;
    // Only the start of the expected text is needed, as it is searched for as a substring.
    const char* message;
  };
  auto withGrid = [&](const std::string& l11, const std::string& l12 = "+-+-+", const std::string& l13 = "") {
    return head + Legend + "grid\n+-+-+\n" + l11 + "\n" + l12 + "\n" + l13 + "\n\nend\n";
  };
  const std::vector<Case> cases = {
      {"unknown tile symbol", withGrid("|. Z|"), 11, 4, "unknown symbol 'Z'"},
      {"unknown edge symbol", withGrid("|.?.|"), 11, 3, "unknown symbol '?' on an edge"},
      {"tile symbol on an edge", withGrid("|...|"), 11, 3, "tile symbol '.' on an edge"},
      {"wall on void", withGrid("|. .|", "+-+-+", "    |"), 13, 5, "wall on void"},
      {"open door into void", withGrid("|. .O"), 11, 5, "door or window leads into void"},
      {"wall on the east border", head + Legend + "grid\n\n|. . . .|\n\n\n\nend\n", 11, 9,
       "wall on the map's east or south border"},
      {"unit on a wall", withGrid("|.1.|"), 11, 3, "unit 1 on a wall"},
      {"unit digit off its tile", withGrid("|. 1|"), 11, 4,
       "unit 1 is at (1, 0) but the game places it at (30, 10)"},
      {"grid line too long", withGrid("|. .|    x"), 11, 10, "grid line longer than 9 columns"},
      {"grid too short", head + Legend + "grid\n+-+\nend\n", 10, 1, "the grid has 1 lines; size 4 2 needs 5"},
      {"missing picture", head + "floor , \"No Such Floor\"\n" + Legend + good, 3, 9,
       "no picture named \"No Such Floor\""},
      {"floor of the wrong size", head + "floor , \"Pillar\"\n" + Legend + good, 3, 9,
       "floor picture \"Pillar\" is not 58 x 40"},
      {"wall of the wrong size", head + Legend + "edge W wall \"Floor Flagstone\" \"Wall R Brick\"\n" + good,
       9, 13, "wall picture \"Floor Flagstone\" is not 30 wide"},
      {"unknown keyword", head + "flor . \"Floor Flagstone\"\n" + good, 3, 1, "unknown keyword 'flor'"},
      {"unterminated name", head + "floor , \"Floor Flagstone\n" + Legend + good, 3, 9, "unterminated name"},
      {"bad number", std::string("size 4 x\n") + Legend + good, 1, 8, "not a whole number: x"},
      {"symbol twice", head + Legend + "floor . \"Floor Cobble\"\n" + good, 9, 7,
       "symbol '.' is defined twice"},
      {"object without pos", head + Legend + "object X \"Pillar\"\n" + good, 9, 8, "object needs pos="},
      {"edge kind", head + Legend + "edge X arch \"Wall L Brick\" \"Wall R Brick\"\n" + good, 9, 8,
       "edge kind must be"},
      {"closed door without its open twin",
       head + Legend + "edge D door \"Door L Closed\" \"Door R Closed\"\n" +
           "edge E door \"Door L Closed\" \"Wall R Brick\"\n" + good,
       10, 13, "closed door 'E' opens into open door 2"},
      {"ambient out of range", std::string("size 4 2\nambient 300\n") + Legend + good, 2, 9, "ambient light"},
  };
  // The good source itself compiles, so each case fails for its own reason.
  ASSERT_EQ(Compile(head + Legend + good).status, 0) << Compile(head + Legend + good).errors;
  for (const Case& c : cases) {
    const RunResult r = Compile(c.source);
    EXPECT_EQ(r.status, 1) << c.what;
    EXPECT_TRUE(r.map.empty()) << c.what << ": no map is written for a bad source";
    const std::string where = "level.txt:" + std::to_string(c.line) + ":" + std::to_string(c.column) + ": ";
    // Place and text are searched for as one string, so the message must come right after its own
    // position. Other messages around it do not matter.
    EXPECT_NE(r.errors.find(where + c.message), std::string::npos)
        << c.what << "\nexpected: " << where << c.message << "\ngot: " << r.errors;
  }
}

// A map just large enough for unit 1 at (30, 10): a room over i 28..31, j 9..11.
std::string UnitMap(const std::string& unitLine, char at3010 = '.') {
  std::ostringstream s;
  // Walls may not lie on the east or south border, so the room's east wall needs a column 32 and
  // its south wall a row 12. That makes 33 x 13 the smallest map for this room, with 27 grid lines
  // of 67 columns.
  s << "size 33 13\n" << Legend << unitLine << "\ngrid\n";
  for (int32_t r = 0; r < 27; ++r) {
    std::string line(67, ' ');
    const int32_t j = r / 2;
    for (int32_t i = 28; i <= 31; ++i) {
      if (r % 2 == 1 && j >= 9 && j <= 11) line[size_t(2 * i + 1)] = (i == 30 && j == 10) ? at3010 : '.';
      // The south wall of row 11 is written as the north edge of row 12.
      if (r % 2 == 0 && (j == 9 || j == 12)) line[size_t(2 * i + 1)] = '-';
    }
    // The west edge of column 28 and that of column 32, which is the east side of column 31.
    if (r % 2 == 1 && j >= 9 && j <= 11) line[2 * 28] = line[2 * 32] = '|';
    s << line << "\n";
  }
  s << "end\n";
  return s.str();
}

TEST_F(LevelcTest, UnitsMustStandOnOpenFloorWhereTheGamePutsThem) {
  // The second Compile runs only if the first fails, to put the messages into the test's output.
  ASSERT_EQ(Compile(UnitMap("unit 1 30 10")).status, 0) << Compile(UnitMap("unit 1 30 10")).errors;
  struct Case {
    std::string source;
    const char* message;
  };
  const Case cases[] = {
      {UnitMap("unit 1 30 10", 'P'), "unit 1 stands on a blocking object (\"Pillar\")"},
      {UnitMap("unit 1 30 10", ' '), "unit 1 stands on void"},
      {UnitMap("unit 1 29 10"), "unit 1 is at (29, 10) but the game places it at (30, 10)"},
      {UnitMap("unit 6 30 10"), "unit number must be 1..5"},
  };
  for (const Case& c : cases) {
    const RunResult r = Compile(c.source);
    EXPECT_EQ(r.status, 1) << c.message;
    // The unit line is line 8, after the six legend lines and the size.
    EXPECT_NE(r.errors.find("level.txt:8:"), std::string::npos) << r.errors;
    // Checked apart from the place, because these cases fix the line but not the column.
    EXPECT_NE(r.errors.find(c.message), std::string::npos) << c.message << "\ngot: " << r.errors;
  }
  // A standing object does not block its tile.
  EXPECT_EQ(Compile(UnitMap("unit 1 30 10", 'T')).status, 0);
}

// A room of 4 x 2 tiles (i 1..4, j 1..2) in a 6 x 4 map; the level part's
// lines start at line 8, after the size and the six legend lines.
std::string PartSource(const std::string& part, const std::string& row1 = "  |. . . .|",
                       const std::string& row2 = "  |. . . .|") {
  // Nine grid lines for four rows: row1 and row2 are the tile lines of j = 1 and j = 2, and one
  // ring of void surrounds the room. The part comes right before the grid, so each line it adds
  // moves the grid down by one.
  return std::string("size 6 4\n") + Legend + part + "grid\n\n\n  +-+-+-+-+\n" + row1 + "\n\n" + row2 +
         "\n  +-+-+-+-+\n\n\nend\n";
}

// The first unit leaves out every optional setting to show the defaults, and the second sets all
// of them. The torch's 1.125 uses all three decimals a position may have.
const char* const GoodPart =
    "side \"Red\"\n"                                                               // 8
    "side \"Blue\"\n"                                                              // 9
    "unit 1 1 1 \"Ann\" \"Foto 2\" \"Hero 1\" side=1\n"                            // 10
    "unit 2 4 2 \"Bob\" \"Foto 1\" \"Hero 2\" side=2 dir=NW ap=20 health=40/50\n"  // 11
    "torch 2.5 1.125 100 5 1 1 4 2\n"                                              // 12
    "view 30 60\n";                                                                // 13

// The level part follows the light blocks, field by field as map/level.h
// lays it out; a source without its lines writes none.
TEST_F(LevelcTest, LevelPartFollowsTheLightBlocks) {
  const RunResult r = Compile(PartSource(GoodPart));
  ASSERT_EQ(r.status, 0) << r.errors;
  TestMap m;
  ASSERT_TRUE(ParseTestMap(r.map, &m));
  std::vector<uint8_t> want = {'L', 'E', 'V', 'L'};
  // Least significant byte first. The cast to unsigned makes the shifts well defined for negative
  // values too.
  auto i32 = [&want](int32_t v) {
    for (int k = 0; k < 4; k++) want.push_back(uint8_t(uint32_t(v) >> (8 * k)));
  };
  // Names carry no length, only an ending zero, which is why a zero byte inside a name has to be
  // refused.
  auto name = [&want](const std::string& n) {
    want.insert(want.end(), n.begin(), n.end());
    want.push_back(0);
  };
  i32(1);  // version
  i32(2), name("Red"), name("Blue");
  i32(2);
  name("Ann"), name("Foto 2"), name("Hero 1");
  // In order: I, J, direction, side, action points and their most, health and its most. Sides
  // count from 0 here, so side=1 in the source becomes 0.
  for (int32_t v : {1, 1, 5, 0, 30, 32, 90, 100}) i32(v);  // the defaults: facing S, 30/32, 90/100
  name("Bob"), name("Foto 1"), name("Hero 2");
  // A lone ap=20 sets both the points and their most, giving 20, 20, while health=40/50 gives the
  // two apart.
  for (int32_t v : {4, 2, 8, 1, 20, 20, 40, 50}) i32(v);
  i32(1);
  for (int32_t v : {2500, 1125, 100, 5, 1, 1, 4, 2}) i32(v);  // position in 1/1000 tile
  i32(30), i32(60);
  EXPECT_EQ(std::vector<uint8_t>(r.map.begin() + std::ptrdiff_t(m.bytes), r.map.end()), want);

  const RunResult plain = Compile(PartSource(""));
  ASSERT_EQ(plain.status, 0) << plain.errors;
  // This replaces the parsed map, so from here on m.bytes is the length of the plain map. It still
  // marks where the part starts in the other two, as what comes before is the same.
  ASSERT_TRUE(ParseTestMap(plain.map, &m));
  EXPECT_EQ(m.bytes, plain.map.size());
  // The map before the part is the same.
  EXPECT_EQ(std::vector<uint8_t>(r.map.begin(), r.map.begin() + std::ptrdiff_t(m.bytes)), plain.map);

  // A name line makes the part's second version, the name right after it.
  const RunResult named = Compile(PartSource(std::string("name \"The hall\"\n") + GoodPart));
  ASSERT_EQ(named.status, 0) << named.errors;
  std::vector<uint8_t> wantNamed = {'L', 'E', 'V', 'L', 2, 0, 0, 0};
  for (char c : std::string("The hall")) wantNamed.push_back(uint8_t(c));
  wantNamed.push_back(0);
  // Skips the first 8 bytes of the unnamed part, its tag and version, which the lines above have
  // already written anew. Everything after the name is unchanged.
  wantNamed.insert(wantNamed.end(), want.begin() + 8, want.end());
  EXPECT_EQ(std::vector<uint8_t>(named.map.begin() + std::ptrdiff_t(m.bytes), named.map.end()), wantNamed);
}

TEST_F(LevelcTest, BadLevelPartLinesAreRejectedWithTheirPlace) {
  const std::string sides = "side \"Red\"\nside \"Blue\"\n";  // 8, 9
  const std::string units =
      "unit 1 1 1 \"Ann\" \"Foto 2\" \"Hero 1\" side=1\n"   // 10
      "unit 2 4 2 \"Bob\" \"Foto 1\" \"Hero 2\" side=2\n";  // 11
  auto unit2 = [&sides](const std::string& rest) {
    return PartSource(sides + "unit 1 1 1 \"Ann\" \"Foto 2\" \"Hero 1\" side=1\nunit 2 " + rest + "\n");
  };
  struct Case {
    const char* what;
    std::string source;
    int32_t line, column;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"sides without a roster", PartSource(sides), 8, 6, "sides need the level's own roster"},
      {"a roster without sides", PartSource(units), 8, 8, "a roster needs its sides: 2 to 4 side lines"},
      {"one side", PartSource("side \"Red\"\n" + units), 8, 6, "a level has 2 to 4 sides; this one has 1"},
      {"five sides", PartSource(sides + sides + "side \"Green\"\n" + units), 12, 1, "at most 4 sides"},
      {"side without quotes", PartSource("side Red\n" + sides + units), 8, 1,
       "side takes one name in quotes"},
      {"side without a name", PartSource("side \"\"\n" + sides + units), 8, 6,
       "a side's name has 1..99 characters"},
      {"name without quotes", PartSource("name Hall\n" + sides + units), 8, 1,
       "name takes one name in quotes"},
      {"empty name", PartSource("name \"\"\n" + sides + units), 8, 6, "a level's name has 1..99 characters"},
      {"named twice", PartSource("name \"A\"\nname \"B\"\n" + sides + units), 9, 1,
       "the level is named twice (first on line 8)"},
      {"side without a unit", PartSource(sides + "side \"Green\"\n" + units), 10, 6,
       "side 3 (\"Green\") has no unit"},
      {"unit of no side", unit2("4 2 \"Bob\" \"Foto 1\" \"Hero 2\" side=3"), 11, 8,
       "unit 2 belongs to side 3, but the level has 2 sides"},
      {"unit without its side", unit2("4 2 \"Bob\" \"Foto 1\" \"Hero 2\""), 11, 6, "unit 2 needs side=S"},
      {"unit on void", unit2("5 2 \"Bob\" \"Foto 1\" \"Hero 2\" side=2"), 11, 8, "unit 2 stands on void"},
      {"unit outside the map", unit2("6 2 \"Bob\" \"Foto 1\" \"Hero 2\" side=2"), 11, 8,
       "unit 2 stands outside the map"},
      {"unit on a blocking object", PartSource(sides + units, "  |. . . .|", "  |. . . P|"), 11, 8,
       "unit 2 stands on a blocking object (\"Pillar\")"},
      {"two units on one tile", unit2("1 1 \"Bob\" \"Foto 1\" \"Hero 2\" side=2"), 11, 8,
       "unit 2 stands on the tile of unit 1"},
      {"units that cannot meet", PartSource(sides + units, "  |. .|. .|", "  |. .|. .|"), 11, 1,
       "unit 2 cannot reach unit 1, even through doors"},
      {"a gap in the numbers",
       PartSource(sides + "unit 1 1 1 \"Ann\" \"Foto 2\" \"Hero 1\" side=1\n"
                          "unit 3 4 2 \"Bob\" \"Foto 1\" \"Hero 2\" side=2\n"),
       11, 8, "unit 2 is missing: the roster's units are numbered from 1 without gaps"},
      {"unit 11", PartSource(sides + units + "unit 11 2 1 \"Cy\" \"Foto 1\" \"Hero 2\" side=2\n"), 12, 6,
       "unit number must be 1..10"},
      {"unit twice", PartSource(sides + units + "unit 2 2 1 \"Cy\" \"Foto 1\" \"Hero 2\" side=2\n"), 12, 6,
       "unit 2 is placed twice"},
      {"unknown direction", unit2("4 2 \"Bob\" \"Foto 1\" \"Hero 2\" side=2 dir=UP"), 11, 43,
       "unknown unit setting 'dir=UP'"},
      {"more action points than most", unit2("4 2 \"Bob\" \"Foto 1\" \"Hero 2\" side=2 ap=40/32"), 11, 6,
       "action points must be A/MOST with MOST 1..1000 and A 0..MOST"},
      {"no health", unit2("4 2 \"Bob\" \"Foto 1\" \"Hero 2\" side=2 health=0/10"), 11, 6,
       "health must be H/MOST with MOST 1..1000 and H 1..MOST"},
      {"a roster unit without names", unit2("4 2 \"Bob\" side=2"), 11, 1, "unit takes N I J, or N I J"},
      // A zero would end the name in the map file (found by fuzzing).
      {"a zero byte in a name", unit2(std::string("4 2 \"B\0b\" \"Foto 1\" \"Hero 2\" side=2", 34)), 11, 12,
       "a unit's name, portrait and skin have 1..99 characters, none a control character"},
      {"unknown portrait", unit2("4 2 \"Bob\" \"No Face\" \"Hero 2\" side=2"), 11, 18,
       "no picture named \"No Face\""},
      {"unknown skin", unit2("4 2 \"Bob\" \"Foto 1\" \"Nobody\" side=2"), 11, 27,
       "no skin named \"Nobody\" in the archive (no picture \"Nobody N\")"},
      {"a digit beside a roster", PartSource(sides + units, "  |. 2 . .|"), 16, 6, "unit 2 is placed twice"},
      {"a default unit beside a roster", PartSource(sides + units + "unit 3 30 16\n"), 12, 8,
       "unit 3 is placed without its name, portrait, skin and side"},
      {"torch outside the map", PartSource(sides + units + "torch 6.001 1 100 5 1 1 4 2\n"), 12, 7,
       "torch stands outside the map"},
      {"torch lighting beyond the map", PartSource(sides + units + "torch 2 1 100 5 1 1 6 2\n"), 12, 7,
       "a torch lights the tiles I0..I1 x J0..J1 of the map"},
      {"torch position of four decimals", PartSource(sides + units + "torch 2.0001 1 100 5 1 1 4 2\n"), 12, 7,
       "torch position must be two numbers of at most three decimals"},
      {"torch without brightness", PartSource(sides + units + "torch 2 1 0 5 1 1 4 2\n"), 12, 11,
       "torch brightness must be 1..1000"},
      {"torch of radius 51", PartSource(sides + units + "torch 2 1 100 51 1 1 4 2\n"), 12, 15,
       "torch radius must be 1..50 tiles"},
      {"torch of too few numbers", PartSource(sides + units + "torch 2 1 100 5\n"), 12, 1,
       "torch takes I J BRIGHT RADIUS I0 J0 I1 J1"},
      {"seventeen torches",
       [&] {
         std::string t;
         for (int k = 0; k < 17; k++) t += "torch 2 1 100 5 1 1 4 2\n";
         return PartSource(sides + units + t);
       }(),
       28, 1, "at most 16 torches"},
      {"view outside the world", PartSource(sides + units + "view 301 0\n"), 12, 6,
       "the view lies outside the map's world: x 0..300, y 0..280"},
      {"a second view", PartSource(sides + units + "view 0 0\nview 1 1\n"), 13, 1, "a second view"},
      // Without sides of its own the part holds the default roster, which must find its tiles free.
      {"torch beside the default roster", PartSource("torch 2 1 100 5 1 1 4 2\n"), 8, 1,
       "unit 1 of the default roster stands outside the map at (30, 10)"},
  };
  // The full part must compile first; otherwise the cases below could fail for a reason common to
  // them all.
  ASSERT_EQ(Compile(PartSource(GoodPart)).status, 0) << Compile(PartSource(GoodPart)).errors;
  for (const Case& c : cases) {
    const RunResult r = Compile(c.source);
    EXPECT_EQ(r.status, 1) << c.what;
    EXPECT_TRUE(r.map.empty()) << c.what << ": no map is written for a bad source";
    const std::string where = "level.txt:" + std::to_string(c.line) + ":" + std::to_string(c.column) + ": ";
    EXPECT_NE(r.errors.find(where + c.message), std::string::npos)
        << c.what << "\nexpected: " << where << c.message << "\ngot: " << r.errors;
  }
}

// A generated source from the command line compiles, and the generator
// refuses sizes the units do not fit in.
TEST_F(LevelcTest, GeneratedLevelsCompile) {
  const std::string levelc = std::string("\"") + VORN_BINARY_DIR + "/tools/levelc/levelc\"";
  ASSERT_EQ(std::system((levelc + " --generate 60 30 40 9 > gen.txt").c_str()), 0);
  const RunResult r = Compile(ReadWholeFile("gen.txt"));
  EXPECT_EQ(r.status, 0) << r.errors;
  // Each tile takes 20 bytes, 36000 here, and the header and pictures come on top, so the file
  // must be strictly larger.
  EXPECT_GT(r.map.size(), 20u * 60 * 30);
  // Too narrow, too shallow, a negative lamp count and a word for a number. The generator is
  // stricter than the compiler, which accepts a map 33 tiles wide above.
  for (const char* bad :
       {" --generate 33 30 1 1", " --generate 60 16 1 1", " --generate 60 30 -1 1", " --generate x 30 1 1"}) {
    const int raw = std::system((levelc + bad + " > gen.txt 2> err.txt").c_str());
    // Status 2 stands for a bad command line and 1 for a bad source, so the two kinds of failure
    // can be told apart.
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 2) << bad;
  }
}

// levelc --dungeon writes the generator's source, which compiles; its
// defaults are 60 tiles and two sides, and bad numbers are refused (status 2).
TEST_F(LevelcTest, DungeonsFromTheCommandLine) {
  const std::string levelc = std::string("\"") + VORN_BINARY_DIR + "/tools/levelc/levelc\"";
  ASSERT_EQ(std::system((levelc + " --dungeon 5 --size 40 --sides 3 > d.txt").c_str()), 0);
  // Compared with the generator called directly, which shows that seed, size and sides each arrive
  // in their own place. This needs the same numbers to give the same text every time.
  EXPECT_EQ(ReadWholeFile("d.txt"), DungeonSource(5, 40, 3));
  const RunResult r = Compile(ReadWholeFile("d.txt"));
  EXPECT_EQ(r.status, 0) << r.errors;
  ASSERT_EQ(std::system((levelc + " --dungeon 5 > d.txt").c_str()), 0);
  EXPECT_EQ(ReadWholeFile("d.txt"), DungeonSource(5, 60, 2));
  // The largest seed that fits in 32 bits, with the options in the other order to show that it
  // does not matter.
  ASSERT_EQ(std::system((levelc + " --dungeon 4294967295 --sides 4 --size 200 > d.txt").c_str()), 0);
  EXPECT_EQ(ReadWholeFile("d.txt"), DungeonSource(4294967295u, 200, 4));
  // The numbers lie just past a limit: a seed of 2^32 is one more than the largest, and size 201
  // one more than the 200 accepted above. The others lack a value, name an unknown option or give
  // a word as the seed.
  for (const char* bad : {" --dungeon", " --dungeon -1", " --dungeon 4294967296", " --dungeon 5 --size 29",
                          " --dungeon 5 --size 201", " --dungeon 5 --sides 1", " --dungeon 5 --sides 5",
                          " --dungeon 5 --size", " --dungeon 5 --colour 3", " --dungeon x"}) {
    const int raw = std::system((levelc + bad + " > d.txt 2> err.txt").c_str());
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 2) << bad;
  }
}

}  // namespace
