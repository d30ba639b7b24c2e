// The level compiler (tools/levelc) run on small sources: the map file's
// byte layout, the baked light, and its error messages for bad sources.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/data/data_files.h"
#include "tests/support/temp_dir.h"

namespace {

struct RunResult {
  int status;
  std::string errors;
  std::vector<uint8_t> map;
};

// Writes the source to "level.txt" in the current directory and compiles it
// against the built archive.
RunResult Compile(const std::string& source) {
  { std::ofstream("level.txt") << source; }
  std::filesystem::remove("out.map");
  const std::string cmd = std::string("\"") + VORN_BINARY_DIR +
                          "/tools/levelc/levelc\" level.txt \"" VORN_DATA_DIR
                          "/vornmain.res\" out.map 2> errors.txt";
  const int raw = std::system(cmd.c_str());
  RunResult r{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, {}, {}};
  std::ifstream e("errors.txt");
  r.errors.assign(std::istreambuf_iterator<char>(e), {});
  if (std::filesystem::exists("out.map")) r.map = ReadBytes("out.map");
  return r;
}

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
  ScopedTempDir dir_;
};

TEST_F(LevelcTest, MapFileLayoutIsByteExact) {
  const RunResult r = Compile(TwoTiles());
  ASSERT_EQ(r.status, 0) << r.errors;
  TestMap m;
  ASSERT_TRUE(ParseTestMap(r.map, &m));
  EXPECT_EQ(m.bytes, r.map.size());
  EXPECT_EQ(r.map.size(), 259u);  // 56 + 151 of pictures + 4 + 8 of objects + 20 per tile
  EXPECT_EQ(m.sizeI, 2);
  EXPECT_EQ(m.sizeJ, 1);
  // Floor, LWall, RWall, LDoorOp, RDoorOp, LDoorCl, RDoorCl, LWindow, RWindow, Object.
  const int32_t starts[10] = {0, 1, 2, 3, 4, 5, 5, 5, 5, 5};
  for (int k = 0; k < 10; ++k) EXPECT_EQ(m.starts[k], starts[k]) << k;
  ASSERT_EQ(m.pictures.size(), 7u);  // every picture of the legend, used or not
  EXPECT_EQ(m.pictures[6].names, (std::vector<std::string>{"Pillar"}));
  EXPECT_EQ(m.pictures[3].names, (std::vector<std::string>{"Door L Open Far", "Door L Open Near"}));
  EXPECT_EQ(m.pictures[4].names, (std::vector<std::string>{"Door R Open Far", "Door R Open Near"}));
  // The object's picture record: Delay, then Frames, then the names.
  const std::string torch = std::string("\x03\x02", 2) + "Torch N 00" + '\0' + "Torch N 01" + '\0';
  const std::string bytes(r.map.begin(), r.map.end());
  EXPECT_EQ(bytes.substr(56 + 18 + 15 + 15 + 35 + 35, torch.size()), torch);
  // The object section: one record of 8 bytes.
  ASSERT_EQ(m.objects.size(), 1u);
  EXPECT_EQ(m.objects[0].spriteN, 0);
  EXPECT_EQ(m.objects[0].id, 1);
  EXPECT_EQ(m.objects[0].pos, 2);
  EXPECT_TRUE(m.objects[0].data.empty());
  // Tile records: floor 0, walls numbered from 1, kinds, object, visible.
  EXPECT_EQ(m.Tile(0, 0), 1u << 5 | 1u << 10 | 1u << 19 | 1u << 31);
  EXPECT_EQ(m.Tile(1, 0), 1u << 5 | 2u << 15 | 1u << 10 | 1u << 31);
}

TEST_F(LevelcTest, LightBlocksComeNwNeSeSw) {
  // The lamp sits on the SW corner of tile (0, 0); light = 100 e^(-0.4 d) - 18.53.
  const RunResult r = Compile(TwoTiles());
  ASSERT_EQ(r.status, 0) << r.errors;
  TestMap m;
  ASSERT_TRUE(ParseTestMap(r.map, &m));
  EXPECT_EQ(m.light[0], (std::vector<int32_t>{48, 38}));  // NW: d 1, sqrt 2
  EXPECT_EQ(m.light[1], (std::vector<int32_t>{38, 22}));  // NE: sqrt 2, sqrt 5
  EXPECT_EQ(m.light[2], (std::vector<int32_t>{48, 26}));  // SE: 1, 2
  EXPECT_EQ(m.light[3], (std::vector<int32_t>{81, 48}));  // SW: 0, 1
}

TEST_F(LevelcTest, WallsStopLightAndAmbientFillsTheRest) {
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
    int32_t line, column;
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
    EXPECT_NE(r.errors.find(where + c.message), std::string::npos)
        << c.what << "\nexpected: " << where << c.message << "\ngot: " << r.errors;
  }
}

// A map just large enough for unit 1 at (30, 10): a room over i 28..31, j 9..11.
std::string UnitMap(const std::string& unitLine, char at3010 = '.') {
  std::ostringstream s;
  s << "size 33 13\n" << Legend << unitLine << "\ngrid\n";
  for (int32_t r = 0; r < 27; ++r) {
    std::string line(67, ' ');
    const int32_t j = r / 2;
    for (int32_t i = 28; i <= 31; ++i) {
      if (r % 2 == 1 && j >= 9 && j <= 11) line[size_t(2 * i + 1)] = (i == 30 && j == 10) ? at3010 : '.';
      if (r % 2 == 0 && (j == 9 || j == 12)) line[size_t(2 * i + 1)] = '-';
    }
    if (r % 2 == 1 && j >= 9 && j <= 11) line[2 * 28] = line[2 * 32] = '|';
    s << line << "\n";
  }
  s << "end\n";
  return s.str();
}

TEST_F(LevelcTest, UnitsMustStandOnOpenFloorWhereTheGamePutsThem) {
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
    EXPECT_NE(r.errors.find(c.message), std::string::npos) << c.message << "\ngot: " << r.errors;
  }
  // A standing object does not block its tile.
  EXPECT_EQ(Compile(UnitMap("unit 1 30 10", 'T')).status, 0);
}

// A generated source from the command line compiles, and the generator
// refuses sizes the units do not fit in.
TEST_F(LevelcTest, GeneratedLevelsCompile) {
  const std::string levelc = std::string("\"") + VORN_BINARY_DIR + "/tools/levelc/levelc\"";
  ASSERT_EQ(std::system((levelc + " --generate 60 30 40 9 > gen.txt").c_str()), 0);
  const RunResult r = Compile(ReadWholeFile("gen.txt"));
  EXPECT_EQ(r.status, 0) << r.errors;
  EXPECT_GT(r.map.size(), 20u * 60 * 30);
  for (const char* bad :
       {" --generate 33 30 1 1", " --generate 60 16 1 1", " --generate 60 30 -1 1", " --generate x 30 1 1"}) {
    const int raw = std::system((levelc + bad + " > gen.txt 2> err.txt").c_str());
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 2) << bad;
  }
}

}  // namespace
