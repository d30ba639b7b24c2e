// The pictures the build generates: every name the program asks for, with
// the size and depth the program needs, and the key and shadow rules.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>

#include "tests/data/data_files.h"
#include "tests/support/temp_dir.h"

namespace {

// Checks the built picture archive against what the program draws: sizes and depths, key and
// shadow colours, outlines, cursor hot spots and mask halves. The fixture loads the archive and
// the level map once per suite, and its tests only read them, so they can run in any order.
// Helpers build lists of picture names, by naming pattern or from the level's own picture table,
// and each test looks the names up and measures pixels directly. A separate test without the
// fixture runs the generator again and compares its output with the build's archives byte for
// byte.
constexpr uint32_t Yellow = 0xFFFF00;
const char* const Dirs[8] = {"N", "NE", "E", "SE", "S", "SW", "W", "NW"};

// Pads to two digits, so 3 gives "03" and 10 gives "10"; the padded number is part of the picture
// names looked up in the archive.
std::string Num2(int32_t n) {
  char b[8];
  std::snprintf(b, sizeof b, "%02d", n);
  return b;
}

// Yields 88 names: 8 standing pictures such as "Hero 1 NE", then 8 times 10 walking frames, "Hero
// 1 NE 01" to "Hero 1 NE 10". The standing ones come first, so a loop that takes its first picture
// as the reference compares against a standing pose.
std::vector<std::string> SkinNames(const std::string& base) {
  std::vector<std::string> out;
  for (const char* d : Dirs) out.push_back(base + " " + d);
  for (const char* d : Dirs)
    for (int32_t f = 1; f <= 10; ++f) out.push_back(base + " " + d + " " + Num2(f));
  return out;
}

// Brightness as the largest of the three channels: 0x504030 gives 80. The shift binds tighter than
// the mask, so each term is one byte between 0 and 255.
int32_t MaxChannel(uint32_t c) {
  return std::max({int32_t(c >> 16 & 255), int32_t(c >> 8 & 255), int32_t(c & 255)});
}

class GameDataTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    ScopedTempDir dir;
    pics_ = new std::map<std::string, TestPicture>(LoadArchive(VORN_DATA_DIR "/vornmain.res"));
    map_ = new TestMap;
    ASSERT_TRUE(ParseTestMap(ReadBytes(VORN_DATA_DIR "/test.map"), map_));
  }
  static void TearDownTestSuite() {
    delete pics_;
    delete map_;
  }
  // The pointer refers into the suite's map, so callers must not delete it, and it is valid until
  // TearDownTestSuite. A missing name gives null, which lets a test report the name before it
  // touches the picture.
  static const TestPicture* Find(const std::string& name) {
    const auto it = pics_->find(name);
    return it == pics_->end() ? nullptr : &it->second;
  }
  // The level's picture names of one kind (start index k of the header).
  static std::vector<std::string> LevelNames(int32_t kind) {
    std::vector<std::string> out;
    // Each kind runs up to the start of the next one; kind 9 is the last, so it ends with the
    // picture table itself. A kind whose start equals its end gives an empty list.
    const int32_t end = kind == 9 ? int32_t(map_->pictures.size()) : map_->starts[kind + 1];
    for (int32_t p = map_->starts[kind]; p < end; ++p)
      for (const std::string& n : map_->pictures[size_t(p)].names) out.push_back(n);
    return out;
  }
  // Pictures drawn with shadows: unit skins, map objects, fireballs.
  static std::set<std::string> ShadowedNames() {
    // A set, because an object name from this level may also be among the four fixed names below,
    // and callers use it for membership tests as well as for looping.
    std::set<std::string> out;
    for (int32_t h = 1; h <= 3; ++h)
      for (const std::string& n : SkinNames("Hero " + std::to_string(h))) out.insert(n);
    for (const std::string& n : LevelNames(9)) out.insert(n);
    for (int32_t f = 1; f <= 5; ++f) out.insert("Fireball Prototype " + Num2(f));
    for (const char* n : {"Chest", "Table", "Statue", "Rubble"})
      out.insert(n);  // the shipped levels' objects
    return out;
  }

  // Shared by the whole suite and owned by the fixture: allocated in SetUpTestSuite, freed in
  // TearDownTestSuite.
  static std::map<std::string, TestPicture>* pics_;
  static TestMap* map_;
};

std::map<std::string, TestPicture>* GameDataTest::pics_ = nullptr;
TestMap* GameDataTest::map_ = nullptr;

TEST_F(GameDataTest, ScreenPicturesHaveTheSizesTheProgramUses) {
  struct Want {
    std::string name;
    int32_t w, h, bits;
  };
  std::vector<Want> want = {{"LeftPanel", 10, 480, 24},
                            {"UpPanel", 620, 10, 24},
                            {"LogoPanel", 300, 140, 24},
                            {"Button EndTurn normal", 55, 45, 24},
                            {"Button EndTurn pressed", 55, 45, 24},
                            {"Cursor", 32, 32, 24},
                            {"Cursor Mask", 32, 32, 8},
                            {"StatusPanel", 140, 250, 24},
                            {"Foto 1", 140, 210, 24},
                            {"Foto 2", 140, 210, 24},
                            {"Select", 60, 40, 24},
                            {"Select_far", 60, 40, 8},
                            {"Select_near", 60, 40, 8}};
  for (const char* c : {"Up", "Down", "Left", "Right", "UpLeft", "UpRight", "DownLeft", "DownRight"})
    want.push_back({std::string("Cursor ") + c, 32, 32, 24});
  for (int32_t f = 0; f < 15; ++f) {
    want.push_back({"Sword1_" + Num2(f), 90, 140, 24});
    want.push_back({"Shield1_" + Num2(f), 90, 140, 24});
  }
  for (const Want& w : want) {
    const TestPicture* p = Find(w.name);
    ASSERT_NE(p, nullptr) << w.name;
    EXPECT_EQ(p->w, w.w) << w.name;
    EXPECT_EQ(p->h, w.h) << w.name;
    EXPECT_EQ(p->bits, w.bits) << w.name;
  }
  // Only minimum sizes are needed here: the digit test further down reads columns 0 to 69 and rows
  // 1 to 25 of this picture.
  const TestPicture* digits = Find("Path length indicators");
  ASSERT_NE(digits, nullptr);
  EXPECT_GE(digits->w, 97);
  EXPECT_GE(digits->h, 27);
  EXPECT_EQ(digits->bits, 24);
}

TEST_F(GameDataTest, EveryHeroHas88PicturesOfOneSizeWithFeetOnTheTileCentre) {
  for (int32_t h = 1; h <= 3; ++h) {
    const TestPicture* first = nullptr;
    for (const std::string& name : SkinNames("Hero " + std::to_string(h))) {
      const TestPicture* p = Find(name);
      ASSERT_NE(p, nullptr) << name;
      EXPECT_EQ(p->bits, 24) << name;
      // The reference is reset for each hero, so the 88 pictures of one hero must agree in size,
      // while this loop does not compare one hero with another.
      if (!first) first = p;
      EXPECT_EQ(p->w, first->w) << name;
      EXPECT_EQ(p->h, first->h) << name;
      EXPECT_GE(p->w, 56) << name;
      EXPECT_LE(p->w, 64) << name;
      EXPECT_LE(p->h, 88) << name;
      // The shadow lies round the tile centre (30, ky - 20); the body hides
      // part of it, so its extent is measured, not its mean.
      int32_t x0 = p->w, x1 = -1, y0 = p->h, y1 = -1, n = 0;
      for (int32_t y = 0; y < p->h; ++y)
        for (int32_t x = 0; x < p->w; ++x)
          if (p->At(x, y) == Yellow) {
            x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y), ++n;
          }
      // This must come before the centre checks: with no yellow at all, x0 stays at the width and
      // x1 at -1, and a picture 60 wide would give (60 - 1 + 1) / 2 = 30 and pass the horizontal
      // check.
      ASSERT_GT(n, 20) << name;
      // Walking names have a space third from the end, as in "Hero 1 N 01". So does the standing
      // "Hero 1 NE", and the length test tells them apart: it has 9 characters, while the shortest
      // walking name has 11. Only the 8 standing pictures reach the centre checks.
      if (name.size() > 9 && name[name.size() - 3] == ' ') continue;  // walking legs hide the rim
      // The extent includes both end pixels, hence the + 1: a shadow over columns 20 to 39 has its
      // centre at 30.
      EXPECT_NEAR((x0 + x1 + 1) / 2.0, 30, 2) << name;
      EXPECT_NEAR((y0 + y1 + 1) / 2.0, p->h - 20, 2) << name;
    }
  }
}

TEST_F(GameDataTest, WalkCyclesMoveAndTheHeroesDiffer) {
  // Counts positions whose colours differ, walking the pixels of a, so b must hold at least as
  // many pixels.
  auto differing = [](const TestPicture& a, const TestPicture& b) {
    int32_t n = 0;
    for (size_t k = 0; k < a.px.size(); ++k) n += a.px[k] != b.px[k];
    return n;
  };
  for (int32_t h = 1; h <= 3; ++h)
    for (const char* d : Dirs) {
      const std::string base = "Hero " + std::to_string(h) + " " + d;
      const TestPicture& stand = *Find(base);
      // Compares the nine neighbouring pairs from 01 and 02 to 09 and 10, so a frame repeated in a
      // row is caught.
      for (int32_t f = 1; f < 10; ++f)
        EXPECT_GT(differing(*Find(base + " " + Num2(f)), *Find(base + " " + Num2(f + 1))), 40)
            << base << " " << f;
      EXPECT_GT(differing(stand, *Find(base + " 03")), 100) << base;
    }
  EXPECT_GT(differing(*Find("Hero 1 SE"), *Find("Hero 2 SE")), 800);
  EXPECT_GT(differing(*Find("Hero 2 SE"), *Find("Hero 3 SE")), 800);
  EXPECT_GT(differing(*Find("Hero 1 SE"), *Find("Hero 3 SE")), 800);
  // Facing: the picture for each direction is its own.
  EXPECT_GT(differing(*Find("Hero 1 SE"), *Find("Hero 1 NW")), 300);
}

TEST_F(GameDataTest, FireballGlowsAtChestHeightOverItsShadow) {
  for (int32_t f = 1; f <= 5; ++f) {
    const std::string name = "Fireball Prototype " + Num2(f);
    const TestPicture* p = Find(name);
    ASSERT_NE(p, nullptr) << name;
    EXPECT_GE(p->w, 56);
    EXPECT_LE(p->w, 64);
    double gy = 0, n = 0, shadowY = 0, sn = 0;
    for (int32_t y = 0; y < p->h; ++y)
      for (int32_t x = 0; x < p->w; ++x) {
        const uint32_t c = p->At(x, y);
        // Shadow has to be tested first: yellow has a red channel of 255 and would otherwise count
        // as glow and pull its mean row down. The key is left out of the glow for the same reason,
        // whatever its colour.
        if (c == Yellow)
          shadowY += y, ++sn;
        else if (c != p->Key() && (c >> 16) > 200)
          gy += y, ++n;
      }
    // Both counts are divisors below, so the test stops here when glow or shadow is missing.
    ASSERT_GT(n, 50) << name;
    ASSERT_GT(sn, 5) << name;
    // The tile centre is 20 rows above the bottom edge and the glow 35 rows above that. In a
    // picture 80 high, the glow's mean row must be within 5 of 25 and the shadow's within 3 of 60.
    EXPECT_NEAR(gy / n, p->h - 20 - 35, 5) << name;
    EXPECT_NEAR(shadowY / sn, p->h - 20, 3) << name;
  }
  EXPECT_NE(Find("Fireball Prototype 01")->px, Find("Fireball Prototype 03")->px);
}

TEST_F(GameDataTest, KeyedPicturesKeepTheKeyAndShadowRules) {
  const std::set<std::string> shadowed = ShadowedNames();
  std::vector<std::string> keyed(shadowed.begin(), shadowed.end());
  // Kind 0, the floor tiles, is left out, since the see-through rule is not asked of them; kind 9
  // is already in through ShadowedNames. A name listed twice is merely checked twice.
  for (int32_t k = 1; k <= 8; ++k)
    for (const std::string& n : LevelNames(k)) keyed.push_back(n);
  for (const char* c : {"Cursor", "Cursor Up", "Cursor Down", "Cursor Left", "Cursor Right", "Cursor UpLeft",
                        "Cursor UpRight", "Cursor DownLeft", "Cursor DownRight", "Select", "Wall L Rough",
                        "Wall R Rough", "Wall L Sandstone", "Wall R Sandstone"})
    keyed.push_back(c);
  for (const std::string& name : keyed) {
    const TestPicture* p = Find(name);
    ASSERT_NE(p, nullptr) << name;
    const uint32_t key = p->Key();
    // If the key were yellow, shadow pixels could not be told from see-through ones.
    EXPECT_NE(key, Yellow) << name;
    // The key must cover more than a third of a shadowed picture and more than a tenth of the
    // others: over 1600 of the 4800 pixels at 60 by 80, but over 300 of the 3000 in a wall of 30
    // by 100.
    int32_t keys = 0, solid = 0;
    for (uint32_t c : p->px) (c == key ? keys : solid)++;
    // Keyed pictures are see-through around their shape: walls above their
    // slanted tops, sprites over most of their box.
    EXPECT_GT(keys, int32_t(p->px.size() / (shadowed.count(name) ? 3 : 10))) << name;
    EXPECT_GT(solid, 0) << name;
  }
  // Pure yellow halves the floor; nothing but shadows may use it.
  for (const auto& [name, p] : *pics_) {
    // Mask pictures are 8 bits deep and hold coverage, not colours, so the yellow rule applies to
    // 24-bit pictures only.
    if (p.bits != 24 || shadowed.count(name)) continue;
    for (uint32_t c : p.px) ASSERT_NE(c, Yellow) << "stray shadow colour in " << name;
  }
}

TEST_F(GameDataTest, RenderedSilhouettesMeetTheKeyWithADarkOutline) {
  for (const std::string& name : ShadowedNames()) {
    const TestPicture* p = Find(name);
    ASSERT_NE(p, nullptr) << name;
    const uint32_t key = p->Key();
    int32_t bright = 0;
    for (int32_t y = 0; y < p->h; ++y)
      for (int32_t x = 0; x < p->w; ++x) {
        const uint32_t c = p->At(x, y);
        if (c == key || c == Yellow) continue;
        // An edge pixel has the key directly left, right, above or below; diagonal contact does
        // not count. The bounds tests keep the reads inside the picture, so its border alone does
        // not make an edge.
        const bool edge = (x > 0 && p->At(x - 1, y) == key) || (x + 1 < p->w && p->At(x + 1, y) == key) ||
                          (y > 0 && p->At(x, y - 1) == key) || (y + 1 < p->h && p->At(x, y + 1) == key);
        // The limit is 80 in the brightest channel: 0x504030 passes as outline, 0x514030 is
        // counted as bright.
        if (edge && MaxChannel(c) > 0x50) ++bright;
      }
    EXPECT_EQ(bright, 0) << name << ": silhouette pixels next to the key that are not outline";
  }
}

TEST_F(GameDataTest, LevelPicturesFitTheProjection) {
  for (const std::string& n : LevelNames(0)) {
    const TestPicture* p = Find(n);
    ASSERT_NE(p, nullptr) << n;
    EXPECT_EQ(p->w, 58) << n;
    EXPECT_EQ(p->h, 40) << n;
    EXPECT_EQ(p->bits, 24) << n;
  }
  for (int32_t k = 1; k <= 8; ++k)
    for (const std::string& n : LevelNames(k)) {
      const TestPicture* p = Find(n);
      ASSERT_NE(p, nullptr) << n;
      EXPECT_EQ(p->w, 30) << n;
      EXPECT_GE(p->h, 60) << n;
    }
  for (const std::string& n : LevelNames(9)) {
    const TestPicture* p = Find(n);
    ASSERT_NE(p, nullptr) << n;
    EXPECT_EQ(p->w, 60) << n;
    EXPECT_GE(p->h, 40) << n;
  }
}

TEST_F(GameDataTest, CursorsPointAtTheirHotSpots) {
  const TestPicture& arrow = *Find("Cursor");
  const TestPicture& mask = *Find("Cursor Mask");
  EXPECT_EQ(mask.At(0, 0) & 255, 255u);  // the key corner is transparent
  EXPECT_LT(mask.At(1, 1) & 255, 128u);  // the tip, just below the hot spot (1, 0), is solid
  EXPECT_NE(arrow.At(1, 1), arrow.Key());
  struct Hot {
    const char* name;
    int32_t x, y;
  };
  const Hot hots[8] = {{"Cursor Up", 10, 0},       {"Cursor Left", 0, 10},      {"Cursor Right", 31, 10},
                       {"Cursor Down", 10, 31},    {"Cursor UpLeft", 1, 0},     {"Cursor UpRight", 31, 0},
                       {"Cursor DownLeft", 0, 31}, {"Cursor DownRight", 31, 31}};
  for (const Hot& h : hots) {
    const TestPicture& p = *Find(h.name);
    bool near = false;  // the arrow's tip lies within a pixel of the hot spot
    for (int32_t dy = -1; dy <= 1; ++dy)
      for (int32_t dx = -1; dx <= 1; ++dx) {
        const int32_t x = h.x + dx, y = h.y + dy;
        // Hot spots lie on the picture's border, so part of the 3 by 3 neighbourhood falls outside
        // and is skipped: at (31, 31) only columns and rows 30 and 31 are read. The corner (0, 0)
        // never counts as the tip.
        if (x >= 0 && y >= 0 && x < 32 && y < 32 && !(x == 0 && y == 0) && p.At(x, y) != p.Key()) near = true;
      }
    EXPECT_TRUE(near) << h.name;
  }
}

TEST_F(GameDataTest, PathDigitsSitInTheirColumnsInTwoBands) {
  const TestPicture& p = *Find("Path length indicators");
  for (int32_t band = 0; band < 2; ++band)
    for (int32_t d = 0; d < 10; ++d) {
      int32_t ink = 0, red = 0;
      // Band 0 covers rows 1 to 12 and band 1 rows 14 to 25; rows 0 and 13 are not read. Digit 9
      // takes columns 63 to 69.
      for (int32_t y = band * 13 + 1; y < band * 13 + 13; ++y)
        for (int32_t x = 7 * d; x < 7 * d + 7; ++x) {
          const uint32_t c = p.At(x, y);
          if (MaxChannel(c) > 180) {
            ++ink;
            // Ink counts as red when its red is more than twice its green: 0xFF4040 does, as 255 >
            // 128, and white does not. The check below wants all of a digit's ink red in band 1
            // and none in band 0.
            red += int32_t(c >> 16 & 255) > 2 * int32_t(c >> 8 & 255);
          }
        }
      EXPECT_GE(ink, 7) << "digit " << d << " band " << band;
      EXPECT_EQ(red, band == 1 ? ink : 0) << "digit " << d << (band ? " must be red" : " must be light");
    }
}

TEST_F(GameDataTest, TileCursorMasksSplitTheDiamondIntoBackAndFrontEdges) {
  const TestPicture& far = *Find("Select_far");
  const TestPicture& near = *Find("Select_near");
  int32_t farN = 0, nearN = 0;
  for (int32_t y = 0; y < 40; ++y)
    for (int32_t x = 0; x < 60; ++x) {
      // As in the cursor mask, a value below 128 is solid. The far edges may reach down to row 21
      // and the near ones up to row 18, so the halves may share four rows around the middle of the
      // 40.
      if ((far.At(x, y) & 255) < 128) {
        ++farN;
        EXPECT_LE(y, 21) << "far mask at row " << y;
      }
      if ((near.At(x, y) & 255) < 128) {
        ++nearN;
        EXPECT_GE(y, 18) << "near mask at row " << y;
      }
    }
  // Without these minimums an entirely transparent mask would pass, since the row checks run only
  // for solid pixels.
  EXPECT_GT(farN, 60);
  EXPECT_GT(nearN, 60);
}

TEST_F(GameDataTest, DemoArchiveOpensAndHoldsNoPictureTheProgramReads) {
  ScopedTempDir dir;
  const auto demo = LoadArchive(VORN_DATA_DIR "/demo.res");
  EXPECT_FALSE(demo.empty());
  for (const auto& [name, p] : demo) EXPECT_EQ(pics_->count(name), 0u) << name;
}

}  // namespace

namespace {

// The same generator makes the same bytes: a fresh run equals the build's archives.
TEST(GameDataGenerator, IsDeterministic) {
  ScopedTempDir dir;
  // The quotes keep a build path with spaces in one piece. The generator is given the current
  // directory, and the relative reads below take its output from there.
  const std::string cmd = std::string("\"") + VORN_BINARY_DIR + "/tools/artgen/artgen\" . > artgen.txt";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  // Comparing inside EXPECT_TRUE keeps the archives' bytes out of the failure message.
  EXPECT_TRUE(ReadBytes("vornmain.res") == ReadBytes(VORN_DATA_DIR "/vornmain.res"));
  EXPECT_TRUE(ReadBytes("demo.res") == ReadBytes(VORN_DATA_DIR "/demo.res"));
}

}  // namespace
