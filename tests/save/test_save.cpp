// Saved games in the real game: a save taken mid-game continues in a fresh
// run exactly as the uninterrupted run, damaged saves are refused without
// touching the game, and a failed save leaves the previous file as it was.
#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/regular_file.h"
#include "save/save.h"
#include "save/save_local.h"
#include "tests/support/banner.h"
#include "tests/support/scenario.h"

namespace {

using gametest::GameSession;
using gametest::Script;
using Prepare = std::function<void()>;

constexpr int32_t Left = 0;
constexpr int32_t SaveFrame = 40;     // F5 / F9 go down before this frame
constexpr int32_t FollowFrames = 80;  // frames compared after it

// Doors of both runs: the north door of (30, 13), the west door of (24, 10).
constexpr int32_t DoorAI = 30, DoorAJ = 13, DoorBI = 24, DoorBJ = 10;

uint64_t FrameHash(const std::vector<uint32_t>& frame) {
  uint64_t h = 1469598103934665603ull;  // FNV-1a over every pixel
  for (uint32_t p : frame) h = (h ^ p) * 1099511628211ull;
  return h;
}

std::vector<uint8_t> ReadBytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const std::filesystem::path& p, const std::vector<uint8_t>& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

class SaveTest : public ::testing::Test {
 public:
  void SetUp() override {
    if (!gametest::DataBuilt()) GTEST_SKIP() << "the game data has not been built";
  }
  static Script NewScript() { return Script(gametest::LevelSizeJ()); }
  // The units in the room, two closed doors, as in every run of these tests.
  static std::unique_ptr<GameSession> Start(const Script& s, const GameSetup& setup = {}) {
    auto game = std::make_unique<GameSession>(s, setup);
    GameSession::Place(0, 26, 12, 5);
    GameSession::Place(1, 28, 9, 5);
    GameSession::Place(2, 24, 15, 5);
    GameSession::Place(3, 31, 14, 5);
    GameSession::Place(4, 33, 8, 5);
    GameSession::SetWall(DoorAI, DoorAJ, false, WallDoorClosed);
    GameSession::SetWall(DoorBI, DoorBJ, true, WallDoorClosed);
    return game;
  }
  // Renders up to frame `last` and returns the hash of every frame from `first` on.
  static std::vector<uint64_t> Frames(GameSession& game, int32_t first, int32_t last) {
    std::vector<uint64_t> hashes;
    game.RunTo(first);
    for (int32_t f = first; f < last; f++) {
      game.Frame();
      hashes.push_back(FrameHash(platform::HeadlessFrame()));
    }
    return hashes;
  }
  // The mouse rests where the uninterrupted run left it, and the map scrolls
  // right over the save, so scrolling is under way when it is taken.
  static void CommonEnd(Script& s) {
    s.MoveToTile(SaveFrame - 8, 31, 9);
    s.Key(SaveFrame - 4, "right", true);
    s.Key(SaveFrame + 3, "right", false);
  }
};

// Run A plays on and saves at SaveFrame; run B plays something else and
// loads that save at SaveFrame. From then on every frame is the same.
TEST_F(SaveTest, ALoadedGameGoesOnExactlyAsTheSavedOne) {
  Script a = NewScript();
  a.ClickTile(2, 31, 14, Left);  // unit 0 throws at unit 3
  a.ClickTile(12, 28, 9, Left);  // selects unit 1
  a.ClickTile(20, 31, 9, Left);  // which walks three tiles east
  CommonEnd(a);
  a.Key(SaveFrame, "f5", true).Key(SaveFrame + 2, "f5", false);
  std::vector<uint64_t> uninterrupted;
  std::vector<uint8_t> saved;
  save::TSavedGame endA;
  {
    auto game = Start(a);
    Map->KillHM(2);
    GameSession::SetWall(DoorAI, DoorAJ, false, WallDoorOpen);
    game->RunTo(SaveFrame - 3);
    GameSession::Unit(4)->Health = 0;  // dies as an enemy of the player on turn
    game->RunTo(SaveFrame);
    ASSERT_EQ(Map->Bullets, 1);                      // a fireball in flight
    ASSERT_NE(GameSession::Unit(1)->SmallStep, -1);  // a unit walking
    ASSERT_GT(GameSession::Unit(4)->Death, 0);       // and one dying
    ASSERT_NE(MW->GetScrollSpeedX(), 0);             // the view scrolling
    uninterrupted = Frames(*game, SaveFrame, SaveFrame + FollowFrames);
    saved = ReadBytes(game->Dir() / "save.vsg");
    endA = save::CaptureGame(platform::GetTickCount());
  }
  ASSERT_FALSE(saved.empty());

  Script b = NewScript();
  b.ClickTile(2, 25, 14, Left);          // unit 0 walks elsewhere
  b.Move(10, 560, 100).Click(12, Left);  // see-through walls
  b.Key(16, "left", true).Key(24, "left", false);
  CommonEnd(b);
  b.Key(SaveFrame, "f9", true).Key(SaveFrame + 2, "f9", false);
  auto game = Start(b);
  Map->KillHM(1);
  GameSession::SetWall(DoorBI, DoorBJ, true, WallDoorOpen);
  WriteBytes(game->Dir() / "save.vsg", saved);
  game->RunTo(SaveFrame);
  ASSERT_EQ(SW->TransparentWalls, 1);
  ASSERT_EQ(Map->GetHM(1), nullptr);
  const std::vector<uint64_t> loaded = Frames(*game, SaveFrame, SaveFrame + FollowFrames);
  EXPECT_NE(game->Messages().find("Game loaded from save.vsg."), std::string::npos);
  for (size_t k = 0; k < loaded.size(); k++)
    ASSERT_EQ(loaded[k], uninterrupted[k]) << "frame " << SaveFrame + int32_t(k) << " differs";
  EXPECT_TRUE(save::CaptureGame(platform::GetTickCount()) == endA);
  EXPECT_EQ(GameSession::Entry(DoorBI, DoorBJ).LWObj, WallDoorClosed);
}

// A save taken late, loaded early in another run (another clock, other
// flicker already drawn): the torches, the weapon panels and the status
// boxes go on as in the saved game.
TEST_F(SaveTest, ALoadedGameLooksTheSameWhenAndWhereverItIsLoaded) {
  constexpr int32_t Late = 140, Early = 5, Follow = 40;
  Script a = NewScript();
  a.ClickTile(Late - 40, 31, 14, Left);  // unit 0 throws at unit 3
  a.MoveToTile(Late - 8, 30, 10);
  a.Key(Late, "f5", true).Key(Late + 2, "f5", false);
  std::vector<uint64_t> uninterrupted;
  std::vector<uint8_t> saved;
  {
    auto game = Start(a);
    game->RunTo(Late);
    ASSERT_EQ(Map->Bullets, 1);  // a fireball in flight
    uninterrupted = Frames(*game, Late, Late + Follow);
    saved = ReadBytes(game->Dir() / "save.vsg");
  }
  ASSERT_FALSE(saved.empty());

  Script b = NewScript();
  b.MoveToTile(0, 30, 10);
  b.Key(Early, "f9", true).Key(Early + 2, "f9", false);
  auto game = Start(b);
  WriteBytes(game->Dir() / "save.vsg", saved);
  const std::vector<uint64_t> loaded = Frames(*game, Early, Early + Follow);
  ASSERT_NE(game->Messages().find("Game loaded from save.vsg."), std::string::npos);
  int32_t same = 0;
  for (size_t k = 0; k < loaded.size(); k++) same += loaded[k] == uninterrupted[k];
  EXPECT_EQ(same, Follow) << "frames after the load that look as in the saved game";
}

}  // namespace

namespace {

uint32_t GetU32(const std::vector<uint8_t>& f, size_t at) {
  return uint32_t(f[at]) | uint32_t(f[at + 1]) << 8 | uint32_t(f[at + 2]) << 16 | uint32_t(f[at + 3]) << 24;
}
void PutU32(std::vector<uint8_t>& f, size_t at, uint32_t v) {
  for (int k = 0; k < 4; k++) f[at + k] = uint8_t(v >> (8 * k));
}

// Offset of each section's tag in a file image, in file order.
std::vector<size_t> Sections(const std::vector<uint8_t>& f) {
  std::vector<size_t> at;
  for (size_t p = save::HeaderBytes; p + 8 <= f.size(); p += 8 + GetU32(f, p + 4)) at.push_back(p);
  return at;
}
size_t Payload(const std::vector<uint8_t>& f, const char* tag) {
  for (size_t p : Sections(f))
    if (std::memcmp(&f[p], tag, 4) == 0) return p + 8;
  ADD_FAILURE() << "no section " << tag;
  return 0;
}
template <class Field, size_t N>
size_t FieldIndex(const Field (&fields)[N], const char* name) {
  for (size_t k = 0; k < N; k++)
    if (std::strcmp(fields[k].name, name) == 0) return k;
  ADD_FAILURE() << "no field " << name;
  return 0;
}
size_t UnitField(const std::vector<uint8_t>& f, int32_t record, const char* name) {
  constexpr size_t n = std::size(save::detail::kUnitFields);
  return Payload(f, "UNIT") + 4 + (record * n + FieldIndex(save::detail::kUnitFields, name)) * 4;
}
size_t BulletField(const std::vector<uint8_t>& f, int32_t record, const char* name) {
  constexpr size_t n = std::size(save::detail::kBulletFields);
  return Payload(f, "BULL") + 4 + (record * n + FieldIndex(save::detail::kBulletFields, name)) * 4;
}
// Gives a changed body its right length and checksum, so that the parser, not the checksum, meets it.
void Reseal(std::vector<uint8_t>& f) {
  const uint32_t len = uint32_t(f.size() - save::HeaderBytes);
  PutU32(f, 12, len);
  PutU32(f, 16, uint32_t(crc32(crc32(0, Z_NULL, 0), f.data() + save::HeaderBytes, len)));
}

struct Damage {
  std::string name;
  std::function<void(std::vector<uint8_t>&)> apply;
  std::string why;
};

const char* const kSectionNames[] = {"tile", "object", "unit", "projectile", "battle", "view", "look"};

// Every section cut at its start and in its middle, with the header as it
// was (the length tells) and resealed (the section parser tells).
std::vector<Damage> Truncations(const std::vector<uint8_t>& file) {
  std::vector<Damage> cases;
  const std::vector<size_t> at = Sections(file);
  for (size_t s = 0; s < at.size(); s++) {
    const std::string name = kSectionNames[s];
    for (size_t cut : {at[s], at[s] + 10}) {
      auto cutTo = [cut](std::vector<uint8_t>& f) { f.resize(cut); };
      cases.push_back({"cut in the " + name + " section", cutTo, "the file ends early"});
      const std::string why = cut == at[s] ? " section is missing" : " section ends early";
      cases.push_back({"cut and resealed in the " + name + " section",
                       [cutTo](std::vector<uint8_t>& f) {
                         cutTo(f);
                         Reseal(f);
                       },
                       "the " + name + why});
    }
  }
  return cases;
}

// A field changed and the file resealed.
Damage Resealed(const std::string& name, std::function<void(std::vector<uint8_t>&)> change, std::string why) {
  return {name,
          [change](std::vector<uint8_t>& f) {
            change(f);
            Reseal(f);
          },
          std::move(why)};
}

std::vector<Damage> FieldDamages() {
  auto set = [](std::function<size_t(const std::vector<uint8_t>&)> at, int32_t v) {
    return [at, v](std::vector<uint8_t>& f) { PutU32(f, at(f), uint32_t(v)); };
  };
  auto inSection = [](const char* tag, size_t off) {
    return [tag, off](const std::vector<uint8_t>& f) { return Payload(f, tag) + off; };
  };
  auto unit = [](int32_t r, const char* n) {
    return [r, n](const std::vector<uint8_t>& f) { return UnitField(f, r, n); };
  };
  auto bullet = [](int32_t r, const char* n) {
    return [r, n](const std::vector<uint8_t>& f) { return BulletField(f, r, n); };
  };
  const int32_t tiles = Map->SizeI * Map->SizeJ;
  return {
      Resealed("unit count too large", set(inSection("UNIT", 0), 11), "the unit count 11 lies outside 0..10"),
      Resealed("flicker generator out of its ring", set(inSection("LOOK", 12 + 36 + 34 * 4), 34),
               "the flicker generator's position 34 lies outside 0..33"),
      Resealed("negative flicker number", set(inSection("LOOK", 12), -1),
               "a flicker number -1 lies outside 0..2147483647"),
      Resealed("unit count beyond its records", set(inSection("UNIT", 0), 6), "the unit section ends early"),
      Resealed("projectile count too large", set(inSection("BULL", 0), 11),
               "the projectile count 11 lies outside 0..10"),
      Resealed("object count too large", set(inSection("OBJS", 0), 4096),
               "the object count 4096 lies outside 0..4095"),
      Resealed("player count too large", set(inSection("BATL", 0), 9),
               "the player count 9 lies outside 0..8"),
      Resealed("turn count 0", set(inSection("BATL", 12), 0), "the turn count 0 lies outside 1..1000000000"),
      Resealed("winner of no player", set(inSection("BATL", 16), 2), "the winner 2 lies outside -1..1"),
      Resealed("army too large", set(inSection("BATL", 152), 21),
               "a player's army size 21 lies outside 0..20"),
      Resealed(
          "another grid of as many tiles",
          [](std::vector<uint8_t>& f) {
            const size_t p = Payload(f, "TILE");
            const uint32_t i = GetU32(f, p);
            PutU32(f, p, GetU32(f, p + 4));
            PutU32(f, p + 4, i);
          },
          "its grid is not the map's"),
      Resealed("unit direction 9", set(unit(0, "direction"), 9), "a unit's direction 9 lies outside 1..8"),
      Resealed("unit off the map", set(unit(0, "tile i"), 1000), "unit 0 stands outside the map"),
      Resealed("unit with more health than most", set(unit(0, "health"), 101),
               "unit 0 has more than its maximum"),
      Resealed("unit of a third player", set(unit(0, "player"), 2), "unit 0 belongs to no player"),
      Resealed("projectile far off", set(bullet(0, "target i"), 500),
               "projectile 0 flies to a target beyond any throw"),
      Resealed("mask names no unit", set(inSection("TILE", 8 + tiles), 10),
               "tile 0 is marked for a unit that is not there"),
      Resealed(
          "open door in a plain wall",
          [](std::vector<uint8_t>& f) {
            f[Payload(f, "TILE") + 8] = save::DoorWestOpen | save::DoorNorthOpen;
          },
          "tile 0 has an open door where the map has none"),
      Resealed("player of another kind", set(inSection("BATL", 20), save::PlayerComputer),
               "player 1 was a computer in the saved game"),
      // A human on turn run as a computer would never end its turn (found by fuzzing).
      Resealed("human on turn not the active human", set(inSection("BATL", 8), -1),
               "the human player on turn is not the active human player"),
      Resealed("selected unit absent", set(inSection("VIEW", 48), 9), "the selected unit is not there"),
      Resealed("scroll speed beyond 20", set(inSection("VIEW", 8), 21), "a scroll speed is beyond 20"),
      Resealed("tile cursor off the map", set(inSection("VIEW", 36), 1000),
               "the tile cursor lies outside the map"),
      Resealed("scroll beyond the map", set(inSection("VIEW", 0), 1 << 30),
               "the scroll position lies outside the map"),
      Resealed(
          "bytes after the sections", [](std::vector<uint8_t>& f) { f.push_back(0); },
          "the file holds more than its sections"),
      Resealed(
          "section longer than its fields",
          [](std::vector<uint8_t>& f) {
            const size_t p = Payload(f, "VIEW");
            PutU32(f, p - 4, GetU32(f, p - 4) + 4);
            f.insert(f.begin() + std::ptrdiff_t(p + GetU32(f, p - 4) - 4), {0, 0, 0, 0});
          },
          "the view section holds more than its fields"),
  };
}

// Moves the unit of `record` to tile (i, j) in the record and the mask alike
// (mark: whether the new tile is marked for it).
void MoveUnit(std::vector<uint8_t>& f, int32_t record, int32_t i, int32_t j, bool mark) {
  const size_t mask = Payload(f, "TILE") + 8 + size_t(Map->SizeI * Map->SizeJ);
  const int32_t slot = int32_t(GetU32(f, UnitField(f, record, "slot")));
  const size_t from = size_t(GetU32(f, UnitField(f, record, "tile i"))) * size_t(Map->SizeJ) +
                      GetU32(f, UnitField(f, record, "tile j"));
  PutU32(f, mask + 4 * from, 0);
  if (mark) PutU32(f, mask + 4 * (size_t(i) * size_t(Map->SizeJ) + size_t(j)), uint32_t(slot + 1));
  PutU32(f, UnitField(f, record, "tile i"), uint32_t(i));
  PutU32(f, UnitField(f, record, "tile j"), uint32_t(j));
}

// The first tile inside the map for which `pick` holds.
std::pair<int32_t, int32_t> FindTile(const std::function<bool(const TMapEntry&)>& pick) {
  for (int32_t i = 0; i < Map->SizeI; i++)
    for (int32_t j = 0; j < Map->SizeJ; j++)
      if (pick(Map->Map[size_t(i) * size_t(Map->SizeJ) + size_t(j)])) return {i, j};
  ADD_FAILURE() << "no such tile";
  return {0, 0};
}

// Saves with right checksums that no play leaves: the faults a mutating probe
// found accepted. Player 1 ("Human 1") has units 0..2, player 2 units 3 and 4.
std::vector<Damage> SenseDamages() {
  constexpr size_t Army1 = 20 + 136, Player = save::detail::PlayerFieldCount * 4;
  const auto voidTile = FindTile([](const TMapEntry& e) { return !e.Visible; });
  const auto blocked = FindTile([](const TMapEntry& e) { return e.Visible && Map->BlockingObject(e); });
  auto field = [](const char* tag, size_t off, int32_t v) {
    return [tag, off, v](std::vector<uint8_t>& f) { PutU32(f, Payload(f, tag) + off, uint32_t(v)); };
  };
  return {
      Resealed(
          "unit on a void tile",
          [=](std::vector<uint8_t>& f) { MoveUnit(f, 0, voidTile.first, voidTile.second, true); },
          "unit 0 stands on a void tile"),
      Resealed(
          "unit on a blocking object",
          [=](std::vector<uint8_t>& f) { MoveUnit(f, 0, blocked.first, blocked.second, true); },
          "unit 0 stands on a blocking object"),
      Resealed(
          "two units on one tile",
          [](std::vector<uint8_t>& f) {
            MoveUnit(f, 1, int32_t(GetU32(f, UnitField(f, 0, "tile i"))),
                     int32_t(GetU32(f, UnitField(f, 0, "tile j"))), false);
          },
          "unit 1 stands on the tile of unit 0"),
      Resealed(
          "unit missing from the mask",
          [](std::vector<uint8_t>& f) {
            MoveUnit(f, 2, int32_t(GetU32(f, UnitField(f, 2, "tile i"))),
                     int32_t(GetU32(f, UnitField(f, 2, "tile j"))), false);
          },
          "unit 2 is missing from the unit mask"),
      Resealed("army holding an enemy", field("BATL", Army1, 3),
               "player 1's army holds unit 3 of another side"),
      Resealed("army of the other side holding a unit of the first", field("BATL", Army1 + Player, 0),
               "player 2's army holds unit 0 of another side"),
      Resealed("unit listed twice", field("BATL", Army1 + 4, 0), "unit 0 is listed twice in the armies"),
      Resealed("winner while both sides stand", field("BATL", 16, 0),
               "it has a winner while two sides stand"),
      Resealed("turn count without room to grow", field("BATL", 12, MaxTurns + 1),
               "the turn count 1000000001 lies outside 1..1000000000"),
      Resealed(
          "an unknown section after the look",
          [](std::vector<uint8_t>& f) {
            f.insert(f.end(), {'Z', 'Z', 'Z', 'Z', 0, 0, 0, 0});
          },
          "it holds a section this game does not know (\"ZZZZ\")"),
  };
}

std::vector<Damage> HeaderDamages(uint32_t mapCrc) {
  return {
      {"empty file", [](std::vector<uint8_t>& f) { f.clear(); }, "the file is too short for a saved game"},
      {"cut in the header", [](std::vector<uint8_t>& f) { f.resize(12); },
       "the file is too short for a saved game"},
      {"no saved game", [](std::vector<uint8_t>& f) { f[0] = 'X'; }, "it is not a saved game"},
      {"a later version", [](std::vector<uint8_t>& f) { PutU32(f, 4, 3); },
       "it was written in format version 3; this game reads versions 1 to 2"},
      {"version 0", [](std::vector<uint8_t>& f) { PutU32(f, 4, 0); },
       "it was written in format version 0; this game reads versions 1 to 2"},
      {"another map", [mapCrc](std::vector<uint8_t>& f) { PutU32(f, 8, mapCrc + 1); },
       "it belongs to another map"},
      {"checksum wrong", [](std::vector<uint8_t>& f) { f[save::HeaderBytes + 9] ^= 1; },
       "its checksum does not match: the file is damaged"},
      {"a byte after the end", [](std::vector<uint8_t>& f) { f.push_back(0); },
       "the file goes on after the saved game"},
  };
}

// A game with every section filled: units walking and dying, a fireball in flight.
Script MidGameScript() {
  Script s(gametest::LevelSizeJ());
  s.ClickTile(2, 31, 14, Left);
  s.ClickTile(12, 28, 9, Left);
  s.ClickTile(20, 31, 9, Left);
  return s;
}

TEST_F(SaveTest, DamagedSavesAreRefusedWithTheirReason) {
  auto game = Start(MidGameScript());
  game->RunTo(SaveFrame);
  ASSERT_EQ(Map->Bullets, 1);
  const save::TSavedGame now = save::CaptureGame(platform::GetTickCount());
  const std::vector<uint8_t> file = save::EncodeSave(now, Map->FileCrc);
  save::TSavedGame back;
  std::string why;
  ASSERT_TRUE(save::DecodeSave(file.data(), file.size(), &back, &why)) << why;
  EXPECT_TRUE(back == now);
  ASSERT_EQ(Sections(file).size(), std::size(kSectionNames));

  std::vector<Damage> cases = HeaderDamages(Map->FileCrc);
  for (Damage& d : Truncations(file)) cases.push_back(std::move(d));
  for (Damage& d : FieldDamages()) cases.push_back(std::move(d));
  for (const Damage& d : cases) {
    std::vector<uint8_t> f = file;
    d.apply(f);
    EXPECT_FALSE(save::DecodeSave(f.data(), f.size(), &back, &why)) << d.name;
    EXPECT_EQ(why, d.why) << d.name;
  }
}

// A save that makes no sense is refused even with its checksums right; the
// states play reaches at their edges load.
TEST_F(SaveTest, SavesThatMakeNoSenseAreRefusedAndStatesOfPlayLoad) {
  auto game = Start(MidGameScript());
  game->RunTo(SaveFrame);
  const std::vector<uint8_t> file =
      save::EncodeSave(save::CaptureGame(platform::GetTickCount()), Map->FileCrc);
  save::TSavedGame back;
  std::string why;
  for (const Damage& d : SenseDamages()) {
    std::vector<uint8_t> f = file;
    d.apply(f);
    EXPECT_FALSE(save::DecodeSave(f.data(), f.size(), &back, &why)) << d.name;
    EXPECT_EQ(why, d.why) << d.name;
  }
  // The loader's bound follows from the map: five bytes a tile besides the rest.
  EXPECT_LE(file.size(), save::MaxSaveBytes(Map->SizeI, Map->SizeJ));
  EXPECT_EQ(save::MaxSaveBytes(2000, 2000) - save::MaxSaveBytes(0, 0), size_t(5) * 2000 * 2000);
  const Damage play[] = {
      // A unit hit to 0 dies in its own side's next turn.
      Resealed(
          "alive at health 0", [](std::vector<uint8_t>& f) { PutU32(f, UnitField(f, 0, "health"), 0); }, ""),
      Resealed(
          "the last turn", [](std::vector<uint8_t>& f) { PutU32(f, Payload(f, "BATL") + 12, MaxTurns); }, ""),
  };
  for (const Damage& d : play) {
    std::vector<uint8_t> f = file;
    d.apply(f);
    EXPECT_TRUE(save::DecodeSave(f.data(), f.size(), &back, &why)) << d.name << ": " << why;
  }
}

// The match's hash follows the match, not what the view shows of it.
TEST_F(SaveTest, TheMatchHashFollowsTheMatchNotTheView) {
  auto game = Start(MidGameScript());
  game->RunTo(SaveFrame);
  const uint32_t now = platform::GetTickCount();
  const uint32_t h = save::MatchStateHash(save::CaptureGame(now));
  EXPECT_EQ(save::MatchStateHash(save::CaptureGame(now)), h);
  MW->Scroll(30, 20);
  SW->SetHM(GameSession::Unit(1));
  SW->TransparentWalls = 1 - SW->TransparentWalls;
  EXPECT_EQ(save::MatchStateHash(save::CaptureGame(now)), h) << "the view changed, not the match";
  // Map objects animate as the view draws them, which another view does elsewhere.
  ASSERT_GT(Map->SC.TotalObjects, 0);
  Map->SC.Objects[0].GetFrameN(now + 5000);
  EXPECT_EQ(save::MatchStateHash(save::CaptureGame(now)), h) << "an object drawn later, not the match";
  GameSession::Unit(3)->AP -= 1;
  EXPECT_NE(save::MatchStateHash(save::CaptureGame(now)), h);
  GameSession::Unit(3)->AP += 1;
  EXPECT_NE(save::MatchStateHash(save::CaptureGame(now + 16)), h) << "the clocks run on";
}

// The rules travel with the save: a tactics game writes a rule section
// after the look and loads as tactics; a free game writes none (its file is
// as before) and loads as free. The save list reads them without a game of
// that level, and a damaged or impossible rule section is refused.
TEST_F(SaveTest, TheRulesAreSavedAndReadBack) {
  auto game = Start(MidGameScript());
  game->RunTo(SaveFrame);
  const uint32_t now = platform::GetTickCount();
  Battle->Rules.Set = TRuleSet::Tactics;
  std::vector<uint8_t> tactics = save::EncodeSave(save::CaptureGame(now), Map->FileCrc);
  Battle->Rules.Set = TRuleSet::Free;
  const std::vector<uint8_t> free = save::EncodeSave(save::CaptureGame(now), Map->FileCrc);
  ASSERT_EQ(Sections(free).size(), Sections(tactics).size() - 1);
  EXPECT_EQ(std::memcmp(&tactics[Sections(tactics).back()], "RULE", 4), 0);
  EXPECT_EQ(GetU32(tactics, Payload(tactics, "RULE")), 1u);

  save::TSavedGame back;
  std::string why;
  ASSERT_TRUE(save::DecodeSave(tactics.data(), tactics.size(), &back, &why)) << why;
  EXPECT_EQ(back.Rules, TRuleSet::Tactics);
  save::ApplyGame(back, now);
  EXPECT_EQ(Battle->Rules.Set, TRuleSet::Tactics);
  ASSERT_TRUE(save::DecodeSave(free.data(), free.size(), &back, &why)) << why;
  save::ApplyGame(back, now);
  EXPECT_EQ(Battle->Rules.Set, TRuleSet::Free);

  std::vector<uint8_t> impossible = tactics;
  PutU32(impossible, Payload(impossible, "RULE"), 2);
  Reseal(impossible);
  std::vector<uint8_t> damaged = tactics;
  damaged.back() ^= 1;
  const struct {
    const char* name;
    const std::vector<uint8_t>& file;
    bool ok;
    TRuleSet rules;
    const char* why;
  } cases[] = {
      {"tactics", tactics, true, TRuleSet::Tactics, ""},
      {"free", free, true, TRuleSet::Free, ""},
      {"impossible rule set", impossible, false, TRuleSet::Free, "the rule set 2 lies outside 0..1"},
      {"damaged", damaged, false, TRuleSet::Free, "its checksum does not match: the file is damaged"},
  };
  for (const auto& c : cases) {
    TRuleSet rules = TRuleSet::Free;
    EXPECT_EQ(save::ReadSaveRules(c.file.data(), c.file.size(), &rules, &why), c.ok) << c.name;
    EXPECT_EQ(why, c.why) << c.name;
    EXPECT_EQ(rules, c.ok ? c.rules : TRuleSet::Free) << c.name;
  }
  EXPECT_FALSE(save::DecodeSave(impossible.data(), impossible.size(), &back, &why));
  EXPECT_EQ(why, "the rule set 2 lies outside 0..1");
}

// A file of the first version has no look section: it loads with everything
// else, and the look goes on as the loading game's.
TEST_F(SaveTest, AFirstVersionSaveLoadsWithoutItsLook) {
  auto game = Start(MidGameScript());
  game->RunTo(SaveFrame);
  const save::TSavedGame now = save::CaptureGame(platform::GetTickCount());
  std::vector<uint8_t> file = save::EncodeSave(now, Map->FileCrc);
  file.resize(Payload(file, "LOOK") - 8);
  PutU32(file, 4, 1);
  Reseal(file);
  save::TSavedGame back;
  std::string why;
  ASSERT_TRUE(save::DecodeSave(file.data(), file.size(), &back, &why)) << why;
  EXPECT_FALSE(back.HasLook);
  save::TSavedGame expected = now;
  expected.HasLook = false;
  EXPECT_TRUE(back == expected);
  const TMapWindow::TLookState before = MW->GetLookState(platform::GetTickCount());
  save::ApplyGame(back, platform::GetTickCount());
  EXPECT_EQ(MW->GetLookState(platform::GetTickCount()).Clock, before.Clock);
}

}  // namespace

namespace {

// F9 over a save that is refused: the game goes on exactly as without F9.
TEST_F(SaveTest, F9WithABadSaveLeavesTheGameAsItWas) {
  constexpr int32_t LoadFrame = SaveFrame, Until = SaveFrame + 30;
  std::vector<uint64_t> without;
  save::TSavedGame endWithout;
  std::vector<uint8_t> good;
  {
    auto game = Start(MidGameScript());
    without = Frames(*game, LoadFrame, Until);
    endWithout = save::CaptureGame(platform::GetTickCount());
  }
  {
    // A save of another moment of the same game, taken in a run of its own.
    Script s = MidGameScript();
    s.Key(10, "f5", true).Key(12, "f5", false);
    auto game = Start(s);
    game->RunTo(14);
    good = ReadBytes(game->Dir() / "save.vsg");
  }
  ASSERT_FALSE(good.empty());
  std::vector<uint8_t> damaged = good, lateFailure = good;
  damaged[save::HeaderBytes + 20] ^= 0x40;
  PutU32(lateFailure, Payload(lateFailure, "VIEW") + 48, 9);  // the very last check fails
  Reseal(lateFailure);
  const struct {
    const char* name;
    const std::vector<uint8_t>* bytes;  // null: no file
    const char* message;
  } cases[] = {
      {"no file", nullptr, "Cannot load save.vsg: it cannot be opened; the game goes on."},
      {"damaged", &damaged,
       "Cannot load save.vsg: its checksum does not match: the file is damaged; the game goes on."},
      {"refused at the end", &lateFailure,
       "Cannot load save.vsg: the selected unit is not there; the game goes on."},
  };
  for (const auto& c : cases) {
    Script s = MidGameScript();
    s.Key(LoadFrame, "f9", true).Key(LoadFrame + 2, "f9", false);
    auto game = Start(s);
    if (c.bytes) WriteBytes(game->Dir() / "save.vsg", *c.bytes);
    EXPECT_EQ(Frames(*game, LoadFrame, Until), without) << c.name;
    EXPECT_TRUE(save::CaptureGame(platform::GetTickCount()) == endWithout) << c.name;
    EXPECT_NE(game->Messages().find(c.message), std::string::npos) << c.name << "\n" << game->Messages();
  }
}

// A save that cannot be written leaves the previous file as it was; the next
// one that can replaces it.
TEST_F(SaveTest, AFailedSaveLeavesThePreviousOne) {
  Script s = MidGameScript();
  s.Key(10, "f5", true).Key(12, "f5", false);
  s.Key(20, "f5", true).Key(22, "f5", false);
  auto game = Start(s);
  const std::filesystem::path file = game->Dir() / "save.vsg";
  const std::filesystem::path tmp = ReplacementTempName(file.string(), static_cast<long>(getpid()));
  const std::vector<uint8_t> previous = {'o', 'l', 'd'};
  WriteBytes(file, previous);
  std::filesystem::create_directory(tmp);  // the temporary file cannot be made
  game->RunTo(14);
  EXPECT_EQ(ReadBytes(file), previous);
  EXPECT_NE(game->Messages().find("Cannot save the game to save.vsg: cannot create save.vsg." +
                                  std::to_string(getpid()) + ".tmp"),
            std::string::npos)
      << game->Messages();
  std::filesystem::remove(tmp);
  game->RunTo(24);
  const std::vector<uint8_t> written = ReadBytes(file);
  save::TSavedGame back;
  std::string why;
  EXPECT_TRUE(save::DecodeSave(written.data(), written.size(), &back, &why)) << why;
  EXPECT_NE(game->Messages().find("Game saved to save.vsg."), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(tmp));
}

}  // namespace

namespace {

// Run A saves before frame `at`, run B (prepared otherwise) loads it there;
// from then on both show the same frames and end as the same game. Returns run B, still going.
std::unique_ptr<GameSession> ExpectSameAfterLoad(const GameSetup& setup, Script a, Script b,
                                                 const Prepare& prepA, const Prepare& prepB, int32_t at,
                                                 int32_t until) {
  a.Key(at, "f5", true).Key(at + 2, "f5", false);
  b.Key(at, "f9", true).Key(at + 2, "f9", false);
  std::vector<uint64_t> framesA;
  std::vector<uint8_t> saved;
  save::TSavedGame endA;
  {
    auto game = SaveTest::Start(a, setup);
    prepA();
    framesA = SaveTest::Frames(*game, at, until);
    saved = ReadBytes(game->Dir() / "save.vsg");
    endA = save::CaptureGame(platform::GetTickCount());
  }
  auto game = SaveTest::Start(b, setup);
  prepB();
  WriteBytes(game->Dir() / "save.vsg", saved);
  EXPECT_EQ(SaveTest::Frames(*game, at, until), framesA);
  EXPECT_TRUE(save::CaptureGame(platform::GetTickCount()) == endA);
  return game;
}

// The computer's next turn after a load is the one it would have played.
TEST_F(SaveTest, AGameAgainstTheComputerGoesOnAsSaved) {
  GameSetup setup;
  setup.players[1] = PlayerKind::Computer;
  Script a = NewScript(), b = NewScript();
  a.Key(2, "return", true).Key(4, "return", false);  // the computer plays its turn in frame 3
  for (Script* s : {&a, &b}) s->Key(20, "return", true).Key(22, "return", false);  // and again after the load
  auto game = ExpectSameAfterLoad(
      setup, a, b, [] {}, [] {}, 12, 60);
  EXPECT_GT(Battle->Turns, 3);
  EXPECT_NE(GameSession::Unit(0)->AP, 30);  // the human side's turn came round again
}

// A save of a won game shows the banner and takes no turns; Enter still starts a new game.
TEST_F(SaveTest, AWonGameLoadsAsWon) {
  Script a = NewScript(), b = NewScript();
  b.Key(32, "return", true).Key(34, "return", false);
  auto game = ExpectSameAfterLoad(
      {}, a, b,
      [] {
        Map->KillHM(3);
        Map->KillHM(4);
      },
      [] {}, 10, 30);
  EXPECT_EQ(Battle->Winner, 0);
  EXPECT_TRUE(gametest::BannerShown("Banner Human 1"));
  game->RunTo(36);
  EXPECT_EQ(Battle->Winner, -1);
  EXPECT_NE(GameSession::Unit(4), nullptr);
}

}  // namespace
