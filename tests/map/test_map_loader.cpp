// The map file layout as the loader reads it, and its refusal of damaged files.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <functional>

#include "map/map.h"
#include "resource/resource.h"
#include "tests/map/map_test_util.h"
#include "units/hm.h"

using namespace vorntest;

namespace {

// Writes small level files to disk, loads them into a TMap, and checks either the fields that come
// out or the report left behind when a file is refused. The fixture prepares an archive and
// resource manager before each test, and Load turns a MapFileLayout into bytes and feeds them to
// the loader. Refusal tests start from one small valid layout, change one thing, and run the
// loader in a child process, because a refusal ends the process. Parent and child share the
// working files, so the parent reads errors.txt after the child has exited.
class MapLoader : public ::testing::Test {
 protected:
  void SetUp() override {
    UseHeadlessClock();
    // The archive has to be on disk before the resource manager on the next line opens it by name.
    WriteLevelArchive("level.res", {"A", "B"});
    rm = std::make_unique<TResourceManager>("level.res", &vf.video);
  }
  void Load(const MapFileLayout& layout) {
    WriteBytes("level.map", layout.Build());
    map.LoadFromFile("level.map", rm.get());
  }
  TempDir dir;
  // Declared before rm and map because both receive a pointer to its video member; members are
  // destroyed in reverse order, so the video outlives them.
  VideoFixture vf;
  std::unique_ptr<TResourceManager> rm;
  TMap map{&vf.video};
};

TEST_F(MapLoader, NoPicturesNoObjectsGivesTheTwoCursors) {
  MapFileLayout layout;
  Load(layout);
  EXPECT_EQ(map.SC.TotalSprites, 2);
  EXPECT_EQ(map.SC.BlockCursor_start, 0);
  // The cursors are appended after the file's own pictures, so the first cursor index equals the
  // picture count, here 0.
  EXPECT_EQ(map.SC.BlockCursor2_start, 1);
  EXPECT_EQ(map.SC.TotalObjects, 0);
  for (int c = 0; c < 2; c++) {
    ASSERT_EQ(map.SC.Sprites[c].Frames, 1);
    EXPECT_EQ(map.SC.Sprites[c].Delay, 1);
    EXPECT_EQ(map.SC.Sprites[c].FrameName[0], "Select");
    TSprite* s = map.SC.GetSprite(c, 0);
    ASSERT_NE(s->surf, nullptr);
    EXPECT_EQ(s->kx, 58);
    EXPECT_EQ(s->ky, 40);
  }
  // The far and near masks differ: alpha 255 - 0 and 255 - 128.
  EXPECT_EQ(map.SC.GetSprite(0, 0)->surf->data[0] >> 24, 255u);
  EXPECT_EQ(map.SC.GetSprite(1, 0)->surf->data[0] >> 24, 127u);
  EXPECT_NE(ReadWholeFile("messages.txt").find("Map loaded\n"), std::string::npos);
}

TEST_F(MapLoader, PictureRecordIsDelayThenCountThenNames) {
  MapFileLayout layout;
  // The second record has no frames and so takes just two bytes, delay and count; the object count
  // follows directly.
  layout.pictures = {{3, {"A", "B"}}, {0, {}}};
  layout.objects = {{0, 7, 8, 3, {}}};  // read only if the picture records took exactly their bytes
  const std::vector<uint8_t> bytes = layout.Build();
  // The header takes 56 bytes, so the first picture record starts there: one byte of delay, one of
  // frame count, then names that each end in a zero byte.
  const std::vector<uint8_t> record(bytes.begin() + 56, bytes.begin() + 62);
  EXPECT_EQ(record, (std::vector<uint8_t>{3, 2, 'A', 0, 'B', 0}));
  Load(layout);
  const TPicture& p = map.SC.Sprites[0];
  EXPECT_EQ(p.Delay, 3);
  ASSERT_EQ(p.Frames, 2);
  EXPECT_EQ(p.FrameName[0], "A");
  EXPECT_EQ(p.FrameName[1], "B");
  EXPECT_EQ(p.Frame[1].kx, 4);
  EXPECT_EQ(map.SC.Sprites[1].Frames, 0);
  ASSERT_EQ(map.SC.TotalObjects, 1);
  EXPECT_EQ(map.SC.Objects[0].ID, 7);
  EXPECT_EQ(map.SC.Objects[0].Flags, 8);
}

TEST_F(MapLoader, ObjectRecordsKeepTheirFieldsAndData) {
  MapFileLayout layout;
  layout.pictures = {{0, {"A"}}, {5, {"A", "B"}}};
  // This start is added to the picture index in an object record, so with 0 the record's index 1
  // means picture 1.
  layout.starts[9] = 0;  // Object_start
  // The middle record carries three data bytes. The third record's ID comes out as 31 only if the
  // loader stepped over exactly those bytes.
  layout.objects = {{1, 11, 12, 0, {}}, {1, 21, 22, 2, {9, 8, 7}}, {0, 31, 32, 1, {}}};
  Load(layout);
  ASSERT_EQ(map.SC.TotalObjects, 3);
  const TMapObject& a = map.SC.Objects[0];
  EXPECT_EQ(a.Sprite, &map.SC.Sprites[1]);
  EXPECT_EQ(a.SpriteN, 1);
  EXPECT_EQ(a.Pos, 0);
  EXPECT_TRUE(a.Data.empty());
  const TMapObject& b = map.SC.Objects[1];
  EXPECT_EQ(b.ID, 21);
  EXPECT_EQ(b.DataLen, 3);
  EXPECT_EQ(b.Data, (std::vector<uint8_t>{9, 8, 7}));
  EXPECT_EQ(map.SC.Objects[2].ID, 31);
}

// Start 200 plus record index 100 gives picture 300. The pointer keeps the full index, while
// SpriteN keeps 300 - 256 = 44. Picture 44 has a frame too, so only the pointer check tells the
// two apart.
TEST_F(MapLoader, ObjectPictureIndexIsKeptModulo256) {
  MapFileLayout layout;
  layout.pictures.resize(301);
  layout.pictures[44].frames = {"A"};
  layout.pictures[300].frames = {"B"};
  layout.starts[9] = 200;
  layout.objects = {{100, 0, 0, 0, {}}};
  Load(layout);
  EXPECT_EQ(map.SC.Objects[0].Sprite, &map.SC.Sprites[300]);
  EXPECT_EQ(map.SC.Objects[0].SpriteN, 44);
}

TEST_F(MapLoader, GridAndLightBlocksInFileOrder) {
  MapFileLayout layout;
  layout.lead = 0xDEADBEEF;  // ignored
  layout.sizeI = 2, layout.sizeJ = 3;
  layout.pictures = {{0, {"A"}}};
  // Each light block gets its own tens digit, so a swapped block shows in the values: entry 4 must
  // read 14, 24, 34 and 44.
  for (int k = 0; k < 6; k++) {
    // The top bit makes the tile visible; a tile without it cannot be entered, and the CanMove
    // check at the end would give 0.
    layout.tiles.push_back(0x80000000u);
    layout.nw.push_back(10 + k), layout.ne.push_back(20 + k), layout.se.push_back(30 + k),
        layout.sw.push_back(40 + k);
  }
  layout.tiles[5] |= 7u << 19;  // an object index beyond the (empty) table is kept and means no object
  Load(layout);
  EXPECT_EQ(map.SizeI, 2);
  EXPECT_EQ(map.SizeJ, 3);
  EXPECT_EQ(map.SrcLNW[4], 14);
  EXPECT_EQ(map.SrcLNE[4], 24);
  EXPECT_EQ(map.SrcLSE[4], 34);  // the fourth block is the south-east corner
  EXPECT_EQ(map.SrcLSW[4], 44);
  EXPECT_EQ(map.Map[5].Object, 7u);
  EXPECT_EQ(map.ObjectAt(map.Map[5]), nullptr);
  // The step goes from (1, 1) to (1, 2), which is entry 1 * 3 + 2 = 5, the tile with object index
  // 7. Cost 2 shows that the index without an object does not block.
  EXPECT_EQ(map.CanMove(1, 1, 0, 1, 0), 2);
}

TEST_F(MapLoader, CreatesTheFiveUnitsOfTheLevel) {
  MapFileLayout layout;
  // The smallest grid that holds all five units: the largest i below is 33 and the largest j is
  // 16.
  layout.sizeI = 34, layout.sizeJ = 17;
  layout.pictures = {{0, {"A"}}};
  layout.tiles.assign(34 * 17, 0x80000000u);
  Load(layout);
  struct Expect {
    int i, j, tag, player, dir;
    const char* name;
    const char* foto;
  } units[5] = {{30, 10, 1, 0, 5, "Olaf", "Foto 2"},
                {28, 16, 2, 0, 3, "Warrior", "Foto 1"},
                {30, 16, 3, 0, 1, "Knight", "Foto 2"},
                {33, 6, 4, 1, 5, "Bad Olaf1", "Foto 2"},
                {26, 6, 5, 1, 5, "Bad Olaf2", "Foto 2"}};
  // Counting all marks catches strays that the checks of the five expected tiles would miss.
  int marked = 0;
  for (int32_t v : map.HMMask) marked += v != 0;
  EXPECT_EQ(marked, 5);
  for (int s = 0; s < 5; s++) {
    SCOPED_TRACE(s);
    EXPECT_EQ(map.GetHMMask(units[s].i, units[s].j), units[s].tag);
    THM* hm = map.GetHM(s);
    ASSERT_NE(hm, nullptr);
    EXPECT_EQ(hm->Name, units[s].name);
    EXPECT_EQ(hm->FotoResName, units[s].foto);
    // Tags count from 1 while GetHM counts from 0, which leaves mask value 0 free to mean an empty
    // tile.
    EXPECT_EQ(hm->Tag, s + 1);
    EXPECT_EQ(hm->Player, units[s].player);
    EXPECT_EQ(hm->Direction, units[s].dir);
    EXPECT_EQ(hm->AP, 30);
    EXPECT_EQ(hm->MoveSprites, 0);  // the archive holds no skins: not an error
  }
  EXPECT_EQ(map.GetHM(5), nullptr);
  EXPECT_EQ(map.Bullets, 0);
  EXPECT_NE(ReadWholeFile("messages.txt").find("LoadSkin sprites loaded ( 0/88). Move sprites: 0\n"),
            std::string::npos);

  // Loading again replaces the level and its units instead of stacking them.
  Load(layout);
  marked = 0;
  for (int32_t v : map.HMMask) marked += v != 0;
  EXPECT_EQ(marked, 5);
  EXPECT_EQ(ReadWholeFile("messages.txt").find("HM "), std::string::npos);
}

// ---- Refusals -------------------------------------------------------------

MapFileLayout ValidLayout() {
  // Several cases patch fixed byte offsets that depend on this layout. Its picture records take 4
  // + 6 bytes, so the object count sits at byte 66, and the whole file is 190 bytes long. Changing
  // the grid or the names moves those offsets.
  MapFileLayout layout;
  layout.sizeI = 3, layout.sizeJ = 2;
  layout.pictures = {{0, {"A"}}, {0, {"A", "B"}}};
  layout.tiles.assign(6, 0x80000000u);
  return layout;
}

std::vector<uint8_t> Truncated(std::vector<uint8_t> b, size_t drop) {
  // Sizes are unsigned, so subtracting a drop larger than the vector would wrap to a huge length;
  // such a drop gives an empty file instead.
  b.resize(b.size() > drop ? b.size() - drop : 0);
  return b;
}

// Overwrites four bytes in little-endian order, so 0x10000 becomes 0, 0, 1, 0. The vector must
// already reach at + 4, as nothing here checks or grows it.
void Put32(std::vector<uint8_t>* b, size_t at, uint32_t v) {
  for (int k = 0; k < 4; k++) (*b)[at + k] = static_cast<uint8_t>(v >> (8 * k));
}

struct RefusalCase {
  const char* name;
  // A function rather than ready bytes, so each file is built when its test runs and not during
  // static initialisation.
  std::function<std::vector<uint8_t>()> bytes;
  const char* message;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// RefusalCase; failures then show the case name instead of a raw byte dump.
void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

// Only the parameter interface is added, since MapLoader already derives from Test; TestWithParam
// would bring in a second Test base.
class MapLoaderRefusal : public MapLoader, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(MapLoaderRefusal, EndsWithAReportNamingTheFile) {
  const RefusalCase& c = GetParam();
  WriteBytes("bad.map", c.bytes());
  // The load runs in a child process, so the parent's map stays untouched. The empty pattern
  // accepts any stderr text; the report is checked through the file instead.
  EXPECT_EXIT(map.LoadFromFile("bad.map", rm.get()), ::testing::ExitedWithCode(1), "");
  const std::string report = ReadWholeFile("errors.txt");
  EXPECT_NE(report.find("Map file bad.map"), std::string::npos) << report;
  EXPECT_NE(report.find(c.message), std::string::npos) << report;
}

// Applies one edit to the valid layout, so that the edit is what the loader refuses.
MapFileLayout With(std::function<void(MapFileLayout&)> f) {
  MapFileLayout s = ValidLayout();
  f(s);
  return s;
}

const RefusalCase kRefusals[] = {
    {"EmptyFile", [] { return std::vector<uint8_t>{}; }, "ends early (header)"},
    {"HeaderCut", [] { return Truncated(ValidLayout().Build(), ValidLayout().Build().size() - 10); },
     "ends early (header)"},
    {"ZeroSizeI", [] { return With([](MapFileLayout& s) { s.sizeI = 0; }).Build(); },
     "grid size must be positive"},
    {"NegativeSizeJ", [] { return With([](MapFileLayout& s) { s.sizeJ = -4; }).Build(); },
     "grid size must be positive"},
    {"SizeOverflows",
     [] {
       auto b = ValidLayout().Build();
       // 0x10000 * 0x10000 is 2^32, which wraps to 0 in 32 bits; a size check done in that width
       // would let this grid through.
       Put32(&b, 4, 0x10000), Put32(&b, 8, 0x10000);
       return b;
     },
     "grid size does not fit"},
    {"SizeBeyondFile",
     [] {
       auto b = ValidLayout().Build();
       // 40 * 2 = 80 tiles at 4 bytes of tile record and 16 of light need 1600 bytes, far more
       // than the 190 in the file.
       Put32(&b, 4, 40);
       return b;
     },
     "grid size does not fit"},
    {"LastLightBlockCut", [] { return Truncated(ValidLayout().Build(), 4); }, "ends early (light)"},
    {"TileBlockCut",
     [] {
       MapFileLayout s = ValidLayout();
       // The 200 data bytes keep the shortened file large enough for the grid size check, so
       // loading gets as far as the tile block.
       s.objects = {{0, 0, 0, 1, std::vector<uint8_t>(200, 1)}};
       // The four light blocks take 4 * 6 * 4 = 96 bytes at the end; two more bytes cut into the
       // last tile record.
       return Truncated(s.Build(), 4 * 6 * 4 + 2);
     },
     "ends early (tile records)"},
    {"PictureCountHuge",
     [] {
       auto b = ValidLayout().Build();
       Put32(&b, 12, 0x7FFFFFFF);
       return b;
     },
     "picture count does not fit"},
    {"PictureCountNegative",
     [] {
       auto b = ValidLayout().Build();
       // Read as a signed 32-bit number this is -1.
       Put32(&b, 12, 0xFFFFFFFF);
       return b;
     },
     "picture count does not fit"},
    {"StartIndexBeyond", [] { return With([](MapFileLayout& s) { s.starts[3] = 4; }).Build(); },
     "start index lies outside"},
    {"StartIndexNegative", [] { return With([](MapFileLayout& s) { s.starts[0] = -1; }).Build(); },
     "start index lies outside"},
    {"NameOver99Bytes",
     [] { return With([](MapFileLayout& s) { s.pictures[0].frames[0] = std::string(100, 'x'); }).Build(); },
     "longer than 99 bytes"},
    {"NameRunsOffTheEnd",
     [] {
       // The name starts at byte 58, so cutting at 80 leaves 22 of its 40 letters and no zero
       // byte.
       MapFileLayout s;
       s.sizeI = s.sizeJ = 1;
       s.pictures = {{0, {std::string(40, 'A')}}};
       std::vector<uint8_t> b = s.Build();
       b.resize(80);  // enough for the grid check, but the name has no end
       return b;
     },
     "ends early (frame name)"},
    {"ObjectCountHuge",
     [] {
       MapFileLayout s = ValidLayout();
       auto b = s.Build();
       // At 8 bytes for the fixed part of a record, this count needs 2^33 bytes, which is 0 in
       // 32-bit arithmetic.
       Put32(&b, 56 + 4 + 6, 0x40000000);  // after "0 1 A\0" and "0 2 A\0 B\0"
       return b;
     },
     "object count does not fit"},
    {"ObjectPictureBeyond",
     [] {
       // Two pictures and two cursors make indices 0 to 3, so 4 is the first one outside.
       return With([](MapFileLayout& s) { s.objects = {{4, 0, 0, 3, {}}}; }).Build();
     },
     "object's picture lies outside"},
    {"ObjectDataCut",
     [] {
       MapFileLayout s = ValidLayout();
       s.sizeI = s.sizeJ = 1;
       s.tiles.resize(1);
       s.objects = {{0, 0, 0, 1, std::vector<uint8_t>(200, 1)}};
       std::vector<uint8_t> b = s.Build();
       // Header, picture records, object count and the record's 8 fixed bytes stay whole; 50 of
       // the 200 data bytes remain.
       b.resize(56 + 10 + 4 + 8 + 50);
       return b;
     },
     "ends early (object data)"},
    {"DrawnObjectWithoutFrames",
     [] {
       // The added picture has index 2 and no frames. The report numbers objects from 1, so the
       // sole object is object 1.
       return With([](MapFileLayout& s) {
                s.pictures.push_back({});
                s.objects = {{2, 0, 0, 1, {}}};
              })
           .Build();
     },
     "object 1 shows a picture"},
    {"FloorPictureBeyond", [] { return With([](MapFileLayout& s) { s.tiles[4] |= 9; }).Build(); },
     "tile (2, 0) names a floor picture"},
    {"WindowNeedsTwoFrames",
     [] {
       // Bits 5 and up hold the west wall number and bits 15 and up its kind, 3 being a window.
       // Entry 1 is tile (0, 1) because the grid has two tiles per i.
       return With([](MapFileLayout& s) { s.tiles[1] |= (1u << 5) | (3u << 15); })
           .Build();  // picture 0: 1 frame
     },
     "tile (0, 1) names a wall picture"},
    {"ClosedDoorWithoutOpenPicture",
     [] {
       return With([](MapFileLayout& s) {
                s.starts[3] = 0;                       // open west doors from picture 0: one frame
                s.tiles[2] |= (1u << 5) | (1u << 15);  // closed west door 1: drawn from picture 0
              })
           .Build();
     },
     "tile (1, 0) has a closed door without an open picture"},
    {"NorthWallBeyond", [] { return With([](MapFileLayout& s) { s.tiles[0] |= 5u << 10; }).Build(); },
     "names a wall picture"},
    {"FrameNameNotInArchive",
     [] { return With([](MapFileLayout& s) { s.pictures[1].frames[1] = "Zed"; }).Build(); },
     "picture 1 names \"Zed\", which level.res does not hold"},
    {"EmptyFrameName", [] { return With([](MapFileLayout& s) { s.pictures[0].frames[0] = ""; }).Build(); },
     "picture 0 names \"\", which level.res does not hold"},
};

// The case name becomes part of the test name, so it must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Corrupt, MapLoaderRefusal, ::testing::ValuesIn(kRefusals),
                         [](const ::testing::TestParamInfo<RefusalCase>& i) { return i.param.name; });

// Damaged files either load or end through the assertion report (exit status
// 1): never a crash, whatever the damage.
TEST_F(MapLoader, DamagedFilesNeverCrash) {
  MapFileLayout layout = ValidLayout();
  layout.objects = {{1, 2, 3, 0, {4, 5}}, {0, 0, 0, 2, {}}};
  // Gives tile (1, 1) a west wall of kind 2 and object 1, so that damage can also reach the wall
  // and object checks.
  layout.tiles[3] |= (1u << 5) | (2u << 15) | (1u << 19);
  const std::vector<uint8_t> good = layout.Build();
  auto loadsOrReports = [](int status) {
    // WIFEXITED is false for a process killed by a signal, so a crash fails here whatever its
    // status number.
    return WIFEXITED(status) && (WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == 1);
  };
  std::vector<std::vector<uint8_t>> files;
  // Prefixes of 0, 5, 10 and more bytes, all shorter than the full file, cut it inside many
  // different fields.
  for (size_t len = 0; len < good.size(); len += 5) files.emplace_back(good.begin(), good.begin() + len);
  // A fixed seed gives the same 60 files on every run, so a failing file number can be reproduced.
  uint32_t seed = 99;
  auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
  for (int k = 0; k < 60; k++) {
    std::vector<uint8_t> b = good;
    // Changes one to four bytes. The new value comes from the top bits because the low bits of
    // such a generator repeat after short periods.
    for (int n = 1 + next() % 4; n > 0; n--) b[next() % b.size()] = static_cast<uint8_t>(next() >> 24);
    files.push_back(b);
  }
  for (size_t k = 0; k < files.size(); k++) {
    WriteBytes("damaged.map", files[k]);
    // The exit call after loading is needed because a death test fails if its statement returns;
    // status 0 therefore means loaded and 1 means refused.
    EXPECT_EXIT(
        {
          map.LoadFromFile("damaged.map", rm.get());
          std::exit(0);
        },
        loadsOrReports, "")
        << "file " << k;
  }
}

TEST_F(MapLoader, MissingFileIsReported) {
  EXPECT_EXIT(map.LoadFromFile("nothing.map", rm.get()), ::testing::ExitedWithCode(1), "");
  EXPECT_NE(ReadWholeFile("errors.txt").find("Cannot open map file.\n"), std::string::npos);
  EXPECT_NE(ReadWholeFile("errors.txt").find("Map file nothing.map: it cannot be opened."),
            std::string::npos);
}

// The tile cursor's pictures come from the archive, not from the file; a
// missing one is refused naming both.
TEST_F(MapLoader, ArchiveWithoutACursorPictureIsReportedWithTheMap) {
  // Select and Select_far are present and the layout names no pictures, so Select_near is the one
  // lookup that can fail.
  WriteArchive("cursorless.res", {{"Select", Bmp24(58, 40, 255, 255, 0)}, {"Select_far", Bmp8(58, 40, 0)}});
  TResourceManager cursorless("cursorless.res", &vf.video);
  WriteBytes("level.map", MapFileLayout().Build());
  EXPECT_EXIT(map.LoadFromFile("level.map", &cursorless), ::testing::ExitedWithCode(1), "");
  const std::string report = ReadWholeFile("errors.txt");
  EXPECT_NE(
      report.find(
          "Map file level.map: the tile cursor names \"Select_near\", which cursorless.res does not hold."),
      std::string::npos)
      << report;
}

// Every byte of the picture records damaged in turn: each file loads or is
// refused with a report naming it, never with a report of the archive alone.
TEST_F(MapLoader, DamagedPictureRecordsAreRefusedNamingTheFile) {
  const std::vector<uint8_t> good = ValidLayout().Build();
  const size_t first = 56, end = 56 + 4 + 6;  // "0 1 A\0" and "0 2 A\0 B\0"
  int refused = 0;
  for (size_t at = first; at < end; ++at) {
    // Zero ends a name early or empties a count, 'C' is a name the archive lacks, 'B' is one it
    // holds, and 0xFF makes a count of 255.
    for (uint8_t value : {uint8_t(0), uint8_t('C'), uint8_t('B'), uint8_t(0xFF)}) {
      if (good[at] == value) continue;
      std::vector<uint8_t> b = good;
      b[at] = value;
      WriteBytes("damaged.map", b);
      // A file that loads writes no report, so one left from the previous round would be taken for
      // its own.
      std::remove("errors.txt");
      EXPECT_EXIT(
          {
            map.LoadFromFile("damaged.map", rm.get());
            std::exit(0);
          },
          [](int status) { return WIFEXITED(status) && WEXITSTATUS(status) <= 1; }, "")
          << "byte " << at << " = " << int(value);
      const std::string report = ReadWholeFile("errors.txt");
      if (report.empty()) continue;
      ++refused;
      EXPECT_NE(report.find("Map file damaged.map: "), std::string::npos)
          << "byte " << at << " = " << int(value) << ": " << report;
    }
  }
  // Ten bytes with four values, less the six that change nothing, make 34 files. Without this
  // bound the test would also pass if none were refused.
  EXPECT_GT(refused, 20);
}

// Counterpart to the closed door refusal: the same wall on the same tile (1, 0) loads once the
// open doors start at a picture with two frames.
TEST_F(MapLoader, ValidLayoutLoads) {
  MapFileLayout layout = ValidLayout();
  layout.starts[3] = 1;                       // open west doors: picture 1 has two frames
  layout.tiles[2] |= (1u << 5) | (1u << 15);  // a closed west door that can be opened
  Load(layout);
  // Two pictures from the file plus the two cursors, which therefore begin at index 2.
  EXPECT_EQ(map.SC.TotalSprites, 4);
  EXPECT_EQ(map.SC.BlockCursor_start, 2);
}

}  // namespace
