// A recording carries the options that shape its game: the replay takes them
// on where it is not given them, and refuses one given that differs.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "app/recorded_setup.h"
#include "tests/support/temp_dir.h"

namespace {

// Binary mode keeps the bytes exactly as given, so a checksum of the file depends on the string
// alone. The temporary stream closes at the end of the statement, so the file is complete before
// anything reads it.
void Write(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// A headless game's options (it opens on the title only with --title).
GameOptions Options(const std::vector<std::string>& args) {
  // Word 0 stands where a real command line has the program's name; the options under test follow
  // --headless.
  std::vector<std::string> words = {"vorn", "--headless"};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // The pointers reach into the strings of words, so words must be complete before this loop and
  // must outlive the parse: adding to it later could move the strings.
  for (std::string& w : words) argv.push_back(w.data());
  GameOptions o;
  std::string err;
  EXPECT_TRUE(ParseOptions(int(argv.size()), argv.data(), &o, &err)) << err;
  return o;
}

// Goes through the real script parser rather than filling a ScriptSetup by hand, so the lines a
// recorder writes are also shown to parse. An empty list gives a script with an event and no
// set-up.
platform::ScriptSetup ScriptOf(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) text += "setup " + l + "\n";
  // The event comes after the set-up lines because the parser refuses a set-up line that follows
  // an event.
  text += "0 key down return\n";
  platform::ScriptSetup s;
  std::vector<platform::InputEvent> events;
  std::string err;
  EXPECT_TRUE(platform::ParseInputScript(text, "rec.txt", &events, &err, &s)) << err;
  return s;
}

// One letter per side and then playersGiven, so a single comparison covers both: human,computer
// gives "hchh2", the two unnamed sides being human. Whatever is not Human shows as c.
std::string Kinds(const GameOptions& o) {
  std::string s;
  for (int32_t k = 0; k < MaxPlayerKinds; k++) s += o.players[k] == PlayerKind::Human ? 'h' : 'c';
  return s + std::to_string(o.playersGiven);
}

// Sessions' options are turned into set-up lines, which are then applied to a replay's own
// options. Each case ends either with a refusal naming the conflict or with options that would
// record the same set-up again.
TEST(RecordedSetup, TheReplayTakesOnTheRecordedOptionsOrRefusesAConflict) {
  ScopedTempDir dir;
  // The contents differ from file to file so that their checksums do: the cases on another map
  // file and another saved game rest on that, not on the names alone.
  Write("test.map", "the shipped map");
  Write("arena.map", "another map");
  Write("save.vsg", "a saved game");
  Write("other.vsg", "another saved game");
  // The set-up of sessions as the recorder writes it.
  const std::vector<std::string> plain = RecordedSetup(Options({}));
  const std::vector<std::string> vsComputer = RecordedSetup(Options({"--players", "human,computer"}));
  const std::vector<std::string> onArena = RecordedSetup(Options({"--level", "arena.map"}));
  const std::vector<std::string> loaded = RecordedSetup(Options({"--load", "save.vsg"}));
  const std::vector<std::string> dungeon = RecordedSetup(Options({"--level", "dungeon:7"}));
  // The recorded form is fuller than the option: dungeon:7 comes out with two more parts. A replay
  // given only dungeon:7:60 still agrees with it, as a case below shows.
  EXPECT_EQ(dungeon[1], "level dungeon:7:60:2");
  const std::vector<std::string> tactics = RecordedSetup(Options({"--rules", "tactics", "--hud"}));
  ASSERT_EQ(plain.size(), 7u);
  EXPECT_EQ(plain[0], "players human,human");
  EXPECT_EQ(plain[1].substr(0, 6), "level ");
  // "level " takes 6 characters and the map's CRC-32 the next 8, so the name starts at 6 + 8 = 14.
  // The checksum itself is left out of the comparison.
  EXPECT_EQ(plain[1].substr(14), " test.map");
  EXPECT_EQ(plain[2], "load none");
  EXPECT_EQ(plain[3], "rules free");
  EXPECT_EQ(plain[4], "computer-pace instant");
  EXPECT_EQ(plain[5], "hud off");
  EXPECT_EQ(plain[6], "title off");  // a headless session
  const struct {
    const char* name;
    std::vector<std::string> recorded;
    std::vector<std::string> given;
    std::string refusal;  // empty: taken on
  } cases[] = {
      {"the same options", vsComputer, {"--players", "human,computer"}, ""},
      {"none given", vsComputer, {}, ""},
      {"unnamed sides are human", vsComputer, {"--players", "human,computer,human"}, ""},
      {"other players",
       vsComputer,
       {"--players", "human,human"},
       "rec.txt: the recording was made with --players human,computer, not human,human"},
      {"the level taken on", onArena, {}, ""},
      {"another map file under the level's name",
       onArena,
       {"--level", "test.map"},
       "rec.txt: the recording was made on another map file (arena.map"},
      {"a load given to a new game",
       plain,
       {"--load", "save.vsg"},
       "rec.txt: the recording started a new game, not --load "},
      {"a load missing", loaded, {}, "rec.txt: the recording started from a saved game (CRC "},
      {"the same saved game", loaded, {"--load", "save.vsg"}, ""},
      {"another saved game",
       loaded,
       {"--load", "other.vsg"},
       "rec.txt: the recording started from another saved game (CRC "},
      {"the rules and the hud taken on", tactics, {}, ""},
      {"other rules", tactics, {"--rules", "tactics"}, ""},
      {"the free rules given to tactics",
       plain,
       {"--rules", "tactics"},
       "rec.txt: the recording was made with --rules free, not tactics"},
      {"a dungeon taken on", dungeon, {}, ""},
      {"the same dungeon", dungeon, {"--level", "dungeon:7:60"}, ""},
      {"another dungeon",
       dungeon,
       {"--level", "dungeon:8"},
       "rec.txt: the recording was made on the level dungeon:7:60:2, not dungeon:8"},
      {"a desktop session from the title",
       {"title on"},
       {"--play"},
       "rec.txt: the recording was made from the title screen, not with --play"},
      {"a malformed choice", {"rules chess"}, {}, "rec.txt: set-up rules takes free or tactics, not 'chess'"},
      {"an unknown set-up",
       {"colour blue"},
       {},
       "rec.txt: the recording sets up 'colour', which this game does not know"},
      {"a malformed level", {"level test.map"}, {}, "rec.txt: set-up level takes the map file's CRC-32"},
      {"malformed players",
       {"players human"},
       {},
       "rec.txt: set-up players human: --players takes two to four"},
  };
  for (const auto& c : cases) {
    // Fresh options for each case, since ApplyRecordedSetup writes into them and a value taken on
    // would otherwise leak into the next case.
    GameOptions o = Options(c.given);
    std::string err;
    const bool ok = ApplyRecordedSetup(ScriptOf(c.recorded), "rec.txt", &o, &err);
    EXPECT_EQ(ok, c.refusal.empty()) << c.name << ": " << err;
    // Only the start of the message is compared, which lets a case stop just before a checksum.
    // For an accepted case the length is 0 and both sides are empty, so this line then checks
    // nothing.
    EXPECT_EQ(err.substr(0, c.refusal.size()), c.refusal) << c.name;
    // Taken on, the replay records the same set-up as the session.
    if (ok) {
      // An accepted case must list the whole set-up, as RecordedSetup writes every line whatever
      // was given. A partial list such as "title on" would fail here, which is why that one is
      // applied separately below.
      EXPECT_EQ(RecordedSetup(o), c.recorded) << c.name;
    }
  }
  GameOptions o;
  std::string err;
  ASSERT_TRUE(ApplyRecordedSetup(ScriptOf(vsComputer), "rec.txt", &o, &err));
  EXPECT_EQ(Kinds(o), "hchh2");
  // The options still hold what the call above took on. A further set-up that names the pace alone
  // must be accepted on top of them.
  ASSERT_TRUE(ApplyRecordedSetup(ScriptOf({"computer-pace watch"}), "rec.txt", &o, &err));
  EXPECT_EQ(o.pace, TComputerPace::Watch);
  // A desktop session from the title replays headless from the title.
  GameOptions replay = Options({});
  // Headless options alone would record "title off", so the title can only come from the
  // recording. It does not count as a conflict, because nothing about the title was given.
  ASSERT_TRUE(ApplyRecordedSetup(ScriptOf({"title on"}), "rec.txt", &replay, &err)) << err;
  EXPECT_TRUE(StartsAtTitle(replay));
  // An older recording, without set-up, replays with what it is given.
  GameOptions old = Options({"--players", "computer,human"});
  ASSERT_TRUE(ApplyRecordedSetup(ScriptOf({}), "rec.txt", &old, &err));
  // With no players line to take on, the given computer,human stands: side 0 is the computer, and
  // 2 sides were given.
  EXPECT_EQ(Kinds(old), "chhh2");
}

TEST(RecordedSetup, SetUpLinesComeFirstOnceEach) {
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"0 quit\nsetup players human,human\n", "s:2: set-up lines come before the events"},
      {"setup players human,human\nsetup players human,human\n", "s:2: setup players comes twice"},
      {"setup players\n", "s:1: setup takes a name and a value"},
      {"setup Players human\n", "s:1: a set-up name is lower-case letters and '-', not 'Players'"},
  };
  for (const auto& c : cases) {
    std::vector<platform::InputEvent> events;
    platform::ScriptSetup setup;
    std::string err;
    EXPECT_FALSE(platform::ParseInputScript(c.text, "s", &events, &err, &setup)) << c.text;
    // The whole message is compared here, unlike the prefixes above, since it holds no checksum.
    EXPECT_EQ(err, c.error);
  }
}

}  // namespace
