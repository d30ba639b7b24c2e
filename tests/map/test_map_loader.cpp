// The map file layout as the loader reads it, and its refusal of damaged files.
#include <gtest/gtest.h>

#include <functional>

#include "map/map.h"
#include "resource/resource.h"
#include "tests/map/map_test_util.h"
#include "units/hm.h"

using namespace vorntest;

namespace {

class MapLoader : public ::testing::Test {
 protected:
  void SetUp() override {
    UseHeadlessClock();
    WriteLevelArchive("level.res", {"A", "B"});
    rm = std::make_unique<TResourceManager>("level.res");
  }
  void Load(const MapFileSpec& spec) {
    WriteBytes("level.map", spec.Build());
    map.LoadFromFile("level.map", rm.get());
  }
  TempDir dir;
  VideoFixture vf;
  std::unique_ptr<TResourceManager> rm;
  TMap map{&vf.video};
};

TEST_F(MapLoader, NoPicturesNoObjectsGivesTheTwoCursors) {
  MapFileSpec spec;
  Load(spec);
  EXPECT_EQ(map.SC.TotalSprites, 2);
  EXPECT_EQ(map.SC.BlockCursor_start, 0);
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
  EXPECT_NE(ReadText("messages.txt").find("Map loaded\n"), std::string::npos);
}

TEST_F(MapLoader, PictureRecordIsDelayThenCountThenNames) {
  MapFileSpec spec;
  spec.pictures = {{3, {"A", "B"}}, {0, {}}};
  spec.objects = {{0, 7, 8, 3, {}}};  // read only if the picture records took exactly their bytes
  const std::vector<uint8_t> bytes = spec.Build();
  const std::vector<uint8_t> record(bytes.begin() + 56, bytes.begin() + 62);
  EXPECT_EQ(record, (std::vector<uint8_t>{3, 2, 'A', 0, 'B', 0}));
  Load(spec);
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
  MapFileSpec spec;
  spec.pictures = {{0, {"A"}}, {5, {"A", "B"}}};
  spec.starts[9] = 0;  // Object_start
  spec.objects = {{1, 11, 12, 0, {}}, {1, 21, 22, 2, {9, 8, 7}}, {0, 31, 32, 1, {}}};
  Load(spec);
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

TEST_F(MapLoader, ObjectPictureIndexIsKeptModulo256) {
  MapFileSpec spec;
  spec.pictures.resize(301);
  spec.pictures[44].frames = {"A"};
  spec.pictures[300].frames = {"B"};
  spec.starts[9] = 200;
  spec.objects = {{100, 0, 0, 0, {}}};
  Load(spec);
  EXPECT_EQ(map.SC.Objects[0].Sprite, &map.SC.Sprites[300]);
  EXPECT_EQ(map.SC.Objects[0].SpriteN, 44);
}

TEST_F(MapLoader, GridAndLightBlocksInFileOrder) {
  MapFileSpec spec;
  spec.lead = 0xDEADBEEF;  // ignored
  spec.sizeI = 2, spec.sizeJ = 3;
  spec.pictures = {{0, {"A"}}};
  for (int k = 0; k < 6; k++) {
    spec.tiles.push_back(0x80000000u);
    spec.nw.push_back(10 + k), spec.ne.push_back(20 + k), spec.se.push_back(30 + k), spec.sw.push_back(40 + k);
  }
  spec.tiles[5] |= 7u << 19;  // an object index beyond the (empty) table is kept and means no object
  Load(spec);
  EXPECT_EQ(map.SizeI, 2);
  EXPECT_EQ(map.SizeJ, 3);
  EXPECT_EQ(map.SrcLNW[4], 14);
  EXPECT_EQ(map.SrcLNE[4], 24);
  EXPECT_EQ(map.SrcLSE[4], 34);  // the fourth block is the south-east corner
  EXPECT_EQ(map.SrcLSW[4], 44);
  EXPECT_EQ(map.Map[5].Object, 7u);
  EXPECT_EQ(map.ObjectAt(map.Map[5]), nullptr);
  EXPECT_EQ(map.CanMove(1, 1, 0, 1, 0), 2);
}

TEST_F(MapLoader, CreatesTheFiveUnitsOfTheLevel) {
  MapFileSpec spec;
  spec.sizeI = 34, spec.sizeJ = 17;
  spec.pictures = {{0, {"A"}}};
  spec.tiles.assign(34 * 17, 0x80000000u);
  Load(spec);
  struct Expect {
    int i, j, tag, player, dir;
    const char* name;
    const char* foto;
  } units[5] = {{30, 10, 1, 0, 5, "Olaf", "Foto 2"},      {28, 16, 2, 0, 3, "Warrior", "Foto 1"},
                {30, 16, 3, 0, 1, "Knight", "Foto 2"},    {33, 6, 4, 1, 5, "Bad Olaf1", "Foto 2"},
                {26, 6, 5, 1, 5, "Bad Olaf2", "Foto 2"}};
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
    EXPECT_EQ(hm->Tag, s + 1);
    EXPECT_EQ(hm->Player, units[s].player);
    EXPECT_EQ(hm->Direction, units[s].dir);
    EXPECT_EQ(hm->AP, 30);
    EXPECT_EQ(hm->MoveSprites, 0);  // the archive holds no skins: not an error
  }
  EXPECT_EQ(map.GetHM(5), nullptr);
  EXPECT_EQ(map.Bullets, 0);
  EXPECT_NE(ReadText("messages.txt").find("LoadSkin sprites loaded ( 0/88). Move sprites: 0\n"), std::string::npos);

  // Loading again replaces the level and its units instead of stacking them.
  Load(spec);
  marked = 0;
  for (int32_t v : map.HMMask) marked += v != 0;
  EXPECT_EQ(marked, 5);
  EXPECT_EQ(ReadText("messages.txt").find("HM "), std::string::npos);
}

// ---- Refusals -------------------------------------------------------------

MapFileSpec ValidSpec() {
  MapFileSpec spec;
  spec.sizeI = 3, spec.sizeJ = 2;
  spec.pictures = {{0, {"A"}}, {0, {"A", "B"}}};
  spec.tiles.assign(6, 0x80000000u);
  return spec;
}

std::vector<uint8_t> Truncated(std::vector<uint8_t> b, size_t drop) {
  b.resize(b.size() > drop ? b.size() - drop : 0);
  return b;
}

void Put32(std::vector<uint8_t>* b, size_t at, uint32_t v) {
  for (int k = 0; k < 4; k++) (*b)[at + k] = static_cast<uint8_t>(v >> (8 * k));
}

struct RefusalCase {
  const char* name;
  std::function<std::vector<uint8_t>()> bytes;
  const char* message;
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class MapLoaderRefusal : public MapLoader, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(MapLoaderRefusal, EndsWithAReportNamingTheFile) {
  const RefusalCase& c = GetParam();
  WriteBytes("bad.map", c.bytes());
  EXPECT_EXIT(map.LoadFromFile("bad.map", rm.get()), ::testing::ExitedWithCode(1), "");
  const std::string report = ReadText("errors.txt");
  EXPECT_NE(report.find("Map file bad.map"), std::string::npos) << report;
  EXPECT_NE(report.find(c.message), std::string::npos) << report;
}

MapFileSpec With(std::function<void(MapFileSpec&)> f) {
  MapFileSpec s = ValidSpec();
  f(s);
  return s;
}

const RefusalCase kRefusals[] = {
    {"EmptyFile", [] { return std::vector<uint8_t>{}; }, "ends early (header)"},
    {"HeaderCut", [] { return Truncated(ValidSpec().Build(), ValidSpec().Build().size() - 10); },
     "ends early (header)"},
    {"ZeroSizeI", [] { return With([](MapFileSpec& s) { s.sizeI = 0; }).Build(); }, "grid size must be positive"},
    {"NegativeSizeJ", [] { return With([](MapFileSpec& s) { s.sizeJ = -4; }).Build(); },
     "grid size must be positive"},
    {"SizeOverflows",
     [] {
       auto b = ValidSpec().Build();
       Put32(&b, 4, 0x10000), Put32(&b, 8, 0x10000);
       return b;
     },
     "grid size does not fit"},
    {"SizeBeyondFile",
     [] {
       auto b = ValidSpec().Build();
       Put32(&b, 4, 40);
       return b;
     },
     "grid size does not fit"},
    {"LastLightBlockCut", [] { return Truncated(ValidSpec().Build(), 4); }, "ends early (light)"},
    {"TileBlockCut",
     [] {
       MapFileSpec s = ValidSpec();
       s.objects = {{0, 0, 0, 1, std::vector<uint8_t>(200, 1)}};
       return Truncated(s.Build(), 4 * 6 * 4 + 2);
     },
     "ends early (tile records)"},
    {"PictureCountHuge",
     [] {
       auto b = ValidSpec().Build();
       Put32(&b, 12, 0x7FFFFFFF);
       return b;
     },
     "picture count does not fit"},
    {"PictureCountNegative",
     [] {
       auto b = ValidSpec().Build();
       Put32(&b, 12, 0xFFFFFFFF);
       return b;
     },
     "picture count does not fit"},
    {"StartIndexBeyond", [] { return With([](MapFileSpec& s) { s.starts[3] = 4; }).Build(); },
     "start index lies outside"},
    {"StartIndexNegative", [] { return With([](MapFileSpec& s) { s.starts[0] = -1; }).Build(); },
     "start index lies outside"},
    {"NameOver99Bytes",
     [] { return With([](MapFileSpec& s) { s.pictures[0].frames[0] = std::string(100, 'x'); }).Build(); },
     "longer than 99 bytes"},
    {"NameRunsOffTheEnd",
     [] {
       MapFileSpec s;
       s.sizeI = s.sizeJ = 1;
       s.pictures = {{0, {std::string(40, 'A')}}};
       std::vector<uint8_t> b = s.Build();
       b.resize(80);  // enough for the grid check, but the name has no end
       return b;
     },
     "ends early (frame name)"},
    {"ObjectCountHuge",
     [] {
       MapFileSpec s = ValidSpec();
       auto b = s.Build();
       Put32(&b, 56 + 4 + 6, 0x40000000);  // after "0 1 A\0" and "0 2 A\0 B\0"
       return b;
     },
     "object count does not fit"},
    {"ObjectPictureBeyond",
     [] { return With([](MapFileSpec& s) { s.objects = {{4, 0, 0, 3, {}}}; }).Build(); },
     "object's picture lies outside"},
    {"ObjectDataCut",
     [] {
       MapFileSpec s = ValidSpec();
       s.sizeI = s.sizeJ = 1;
       s.tiles.resize(1);
       s.objects = {{0, 0, 0, 1, std::vector<uint8_t>(200, 1)}};
       std::vector<uint8_t> b = s.Build();
       b.resize(56 + 10 + 4 + 8 + 50);
       return b;
     },
     "ends early (object data)"},
    {"DrawnObjectWithoutFrames",
     [] {
       return With([](MapFileSpec& s) {
                s.pictures.push_back({});
                s.objects = {{2, 0, 0, 1, {}}};
              })
           .Build();
     },
     "object 1 shows a picture"},
    {"FloorPictureBeyond",
     [] { return With([](MapFileSpec& s) { s.tiles[4] |= 9; }).Build(); }, "tile (2, 0) names a floor picture"},
    {"WindowNeedsTwoFrames",
     [] {
       return With([](MapFileSpec& s) { s.tiles[1] |= (1u << 5) | (3u << 15); }).Build();  // picture 0: 1 frame
     },
     "tile (0, 1) names a wall picture"},
    {"NorthWallBeyond",
     [] { return With([](MapFileSpec& s) { s.tiles[0] |= 5u << 10; }).Build(); }, "names a wall picture"},
};

INSTANTIATE_TEST_SUITE_P(Corrupt, MapLoaderRefusal, ::testing::ValuesIn(kRefusals),
                         [](const ::testing::TestParamInfo<RefusalCase>& i) { return i.param.name; });

TEST_F(MapLoader, MissingFileIsReported) {
  EXPECT_EXIT(map.LoadFromFile("nothing.map", rm.get()), ::testing::ExitedWithCode(1), "");
  EXPECT_NE(ReadText("errors.txt").find("Cannot open map file.\n"), std::string::npos);
}

TEST_F(MapLoader, ValidSpecLoads) {
  Load(ValidSpec());
  EXPECT_EQ(map.SC.TotalSprites, 4);
  EXPECT_EQ(map.SC.BlockCursor_start, 2);
}

}  // namespace
