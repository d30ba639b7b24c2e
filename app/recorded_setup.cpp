/*
 * Turns the options that shape a game into "NAME VALUE" lines for a recording and, on replay,
 * merges such lines back into the options of the new run. RecordedSetup writes the lines;
 * ApplyRecordedSetup looks each name up in kSetup and hands its value to the handler found there.
 * A handler either changes the options in place and returns true, or stores a reason through
 * TSetupContext and returns false, which ends the replay's set-up. Writing and reading share the
 * helpers for CRCs, side kinds, dungeon specifiers and choice names, so a change to one of these
 * formats affects both directions.
 */
#include "app/recorded_setup.h"

#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "base/regular_file.h"
#include "battle/level_choice.h"

namespace {

// The CRC-32 of a regular file's bytes; false when it cannot be read.
bool FileCrc(const std::string& path, uint32_t* crc) {
  std::FILE* f = nullptr;
  if (OpenRegularFile(path.c_str(), &f) != OpenResult::Ok) return false;
  // With a null buffer zlib returns the starting value, so an empty file yields CRC 0 and still
  // counts as read.
  uLong c = crc32(0, Z_NULL, 0);
  unsigned char chunk[1 << 16];
  for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;) c = crc32(c, chunk, static_cast<uInt>(n));
  // The stream's error flag has to be fetched before fclose ends the stream. After a read error
  // *crc holds the sum of a part of the file, so callers use it only when the result is true.
  const bool ok = std::ferror(f) == 0;
  std::fclose(f);
  *crc = static_cast<uint32_t>(c);
  return ok;
}

std::string Hex(uint32_t v) {
  // Eight digits and the terminator. The zero padding matters because ParseHex accepts exactly
  // eight digits: 0xbeef is written as "0000beef".
  char buf[9];
  std::snprintf(buf, sizeof buf, "%08x", v);
  return buf;
}

bool ParseHex(const std::string& s, uint32_t* v) {
  // Checking length and digits first keeps out what strtoul would let through, such as a sign,
  // leading blanks or "0x", and eight digits cannot exceed 32 bits. Capital letters are refused
  // too.
  if (s.size() != 8 || s.find_first_not_of("0123456789abcdef") != std::string::npos) return false;
  *v = static_cast<uint32_t>(std::strtoul(s.c_str(), nullptr, 16));
  return true;
}

// Every side's kind, the sides not named human.
std::string Kinds(const PlayerKind* kinds) {
  // The index of the last side to be written, so human sides after the last computer are dropped:
  // human, computer, human, human becomes "human,computer", and four humans become "human,human".
  // Lists that differ only in such trailing humans therefore compare equal.
  int32_t last = 1;  // at least two sides
  for (int32_t k = 0; k < MaxPlayerKinds; k++)
    if (kinds[k] == PlayerKind::Computer) last = std::max(last, k);
  std::string s;
  for (int32_t k = 0; k <= last; k++)
    s += std::string(k ? "," : "") + (kinds[k] == PlayerKind::Human ? "human" : "computer");
  return s;
}

std::string LevelPath(const GameOptions& o) { return o.levelFile.empty() ? DefaultLevelFile : o.levelFile; }

std::string FileName(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

struct TSetupContext {
  const std::string& script;
  GameOptions* o;
  std::string* error;
  // Returns false in every case, so that a handler can store the reason and fail in one return
  // statement.
  bool Refuse(const std::string& why) const {
    *error = script + ": " + why;
    return false;
  }
};

bool ApplyPlayers(const std::string& v, const TSetupContext& c) {
  // A scratch set of options: the recorded value is parsed as if it were given to --players on a
  // command line, and the real options stay untouched until it has been accepted.
  GameOptions recorded;
  std::string why;
  const std::string words = "players " + v;
  std::vector<std::string> args = {"vorn", "--players", v};
  std::vector<char*> argv;
  // The pointers lead into the strings of args, which must not grow or change from here until
  // ParseOptions has returned.
  for (std::string& a : args) argv.push_back(a.data());
  if (!ParseOptions(int(argv.size()), argv.data(), &recorded, &why))
    return c.Refuse("set-up " + words + ": " + why);
  if (c.o->playersGiven > 0 && Kinds(c.o->players) != Kinds(recorded.players))
    return c.Refuse("the recording was made with --players " + Kinds(recorded.players) + ", not " +
                    Kinds(c.o->players));
  if (c.o->playersGiven == 0) {
    std::copy(std::begin(recorded.players), std::end(recorded.players), c.o->players);
    c.o->playersGiven = recorded.playersGiven;
  }
  return true;
}

// The canonical specifier of a dungeon `levelName` names; empty when it names none.
std::string Dungeon(const std::string& levelName) {
  uint32_t seed = 0;
  int32_t size = 0, sides = 0;
  std::string why;
  // Parsing and writing the name anew gives one spelling per dungeon, so two specifiers can be
  // compared as plain strings.
  return ParseDungeonName(levelName, &seed, &size, &sides, &why) ? DungeonName(seed, size, sides) : "";
}

bool ApplyLevel(const std::string& v, const TSetupContext& c) {
  if (const std::string dungeon = Dungeon(v); !dungeon.empty()) {
    // With no level given the recorded dungeon is taken on, and the comparison below then sees it
    // on both sides. A given map file yields an empty string there and is refused.
    if (c.o->levelFile.empty()) c.o->levelFile = dungeon;
    if (Dungeon(c.o->levelFile) != dungeon)
      return c.Refuse("the recording was made on the level " + dungeon + ", not " + LevelPath(*c.o));
    return true;
  }
  uint32_t crc = 0;
  const size_t space = v.find(' ');
  // The split is at the first space, so the file name may itself contain spaces: "0000beef my
  // map.map" gives the CRC 0xbeef and the name "my map.map".
  if (space == std::string::npos || !ParseHex(v.substr(0, space), &crc) || space + 1 == v.size())
    return c.Refuse("set-up level takes the map file's CRC-32 (8 hex digits) and its name, not '" + v + "'");
  const std::string name = v.substr(space + 1);
  // A given level keeps its own path; from here on only the contents count, so a renamed copy of
  // the map still matches.
  if (c.o->levelFile.empty() && name != DefaultLevelFile) c.o->levelFile = name;  // in the data folder
  uint32_t have = 0;
  // A level that cannot be read is refused by the start-up, naming it.
  if (FileCrc(LevelPath(*c.o), &have) && have != crc)
    return c.Refuse("the recording was made on another map file (" + name + ", CRC " + Hex(crc) + "), not " +
                    LevelPath(*c.o) + " (CRC " + Hex(have) + ")");
  return true;
}

bool ApplyLoad(const std::string& v, const TSetupContext& c) {
  uint32_t crc = 0;
  if (v == "none") {
    if (!c.o->loadFile.empty())
      return c.Refuse("the recording started a new game, not --load " + c.o->loadFile);
    return true;
  }
  if (!ParseHex(v, &crc))
    return c.Refuse("set-up load takes none or a CRC-32 (8 hex digits), not '" + v + "'");
  // The recording carries only the CRC of the saved game and no name, so the file cannot be filled
  // in from it.
  if (c.o->loadFile.empty())
    return c.Refuse("the recording started from a saved game (CRC " + v + "): give it with --load FILE");
  uint32_t have = 0;
  if (FileCrc(c.o->loadFile, &have) && have != crc)
    return c.Refuse("the recording started from another saved game (CRC " + v + ") than " + c.o->loadFile +
                    " (CRC " + Hex(have) + ")");
  return true;
}

// A choice among names, kept as the option's value: one given (not the
// default) that differs from the recorded one is refused, the default gives
// way to the recorded one.
template <class T, size_t N>
bool ApplyChoice(const char* option, const std::string& v, const std::pair<const char*, T> (&names)[N],
                 T* value, const TSetupContext& c) {
  for (const auto& [name, kind] : names) {
    if (v != name) continue;
    // The value does not tell whether it was given, so names[0] must be the default. With
    // "tactics" recorded, free becomes tactics; with "free" recorded, tactics is refused.
    if (*value != names[0].second && *value != kind) {
      const char* given = "";
      for (const auto& [n, k] : names)
        if (k == *value) given = n;
      return c.Refuse(std::string("the recording was made with ") + option + " " + v + ", not " + given);
    }
    *value = kind;
    return true;
  }
  // Skipping two characters drops the dashes, "--rules" becoming "rules". The message names the
  // first two entries, so a table needs at least two.
  return c.Refuse(std::string("set-up ") + (option + 2) + " takes " + names[0].first + " or " +
                  names[1].first + ", not '" + v + "'");
}

template <class T, size_t N>
const char* NameOf(const std::pair<const char*, T> (&names)[N], T value) {
  for (const auto& [name, kind] : names)
    if (kind == value) return name;
  return names[0].first;
}

// The defaults first.
constexpr std::pair<const char*, TRuleSet> kRules[] = {{"free", TRuleSet::Free},
                                                       {"tactics", TRuleSet::Tactics}};
constexpr std::pair<const char*, TComputerPace> kPaces[] = {{"instant", TComputerPace::Instant},
                                                            {"watch", TComputerPace::Watch}};
constexpr std::pair<const char*, bool> kHud[] = {{"off", false}, {"on", true}};

// This wrapper and the next two bind a name table and an option field to ApplyChoice, giving it
// the plain signature that kSetup stores.
bool ApplyRules(const std::string& v, const TSetupContext& c) {
  return ApplyChoice("--rules", v, kRules, &c.o->rules, c);
}
bool ApplyPace(const std::string& v, const TSetupContext& c) {
  return ApplyChoice("--computer-pace", v, kPaces, &c.o->pace, c);
}
bool ApplyHud(const std::string& v, const TSetupContext& c) {
  return ApplyChoice("--hud", v, kHud, &c.o->feedback, c);
}

// Whether the session opened on the title screen (a desktop game does unless
// told otherwise, a headless one only with --title).
bool ApplyTitle(const std::string& v, const TSetupContext& c) {
  if (v != "on" && v != "off") return c.Refuse("set-up title takes on or off, not '" + v + "'");
  const bool title = v == "on";
  if ((title && c.o->play) || (!title && c.o->title))
    return c.Refuse(
        std::string("the recording was made ") +
        (title ? "from the title screen, not with --play" : "straight into the match, not with --title"));
  (title ? c.o->title : c.o->play) = true;
  return true;
}

// The set-up a recording carries: how each is written and taken on.
const struct {
  // Must equal the first word of the line RecordedSetup writes, or the replay refuses its own
  // recording.
  const char* name;
  bool (*apply)(const std::string& value, const TSetupContext& c);
} kSetup[] = {
    {"players", ApplyPlayers},    {"level", ApplyLevel}, {"load", ApplyLoad},   {"rules", ApplyRules},
    {"computer-pace", ApplyPace}, {"hud", ApplyHud},     {"title", ApplyTitle},
};

}  // namespace

std::vector<std::string> RecordedSetup(const GameOptions& o) {
  std::vector<std::string> lines = {"players " + Kinds(o.players)};
  uint32_t crc = 0;
  // A dungeon is its specifier; a level that cannot be read ends the game at
  // start-up, with nothing to carry.
  if (const std::string dungeon = Dungeon(LevelPath(o)); !dungeon.empty())
    lines.push_back("level " + dungeon);
  else if (FileCrc(LevelPath(o), &crc))
    lines.push_back("level " + Hex(crc) + " " + FileName(LevelPath(o)));
  if (o.loadFile.empty())
    lines.push_back("load none");
  else if (FileCrc(o.loadFile, &crc))
    lines.push_back("load " + Hex(crc));
  lines.push_back(std::string("rules ") + NameOf(kRules, o.rules));
  lines.push_back(std::string("computer-pace ") + NameOf(kPaces, o.pace));
  lines.push_back(std::string("hud ") + NameOf(kHud, o.feedback));
  // Records the outcome rather than the flags, since a session may open on the title screen
  // without --title.
  lines.push_back(std::string("title ") + (StartsAtTitle(o) ? "on" : "off"));
  return lines;
}

bool ApplyRecordedSetup(const platform::ScriptSetup& setup, const std::string& script, GameOptions* o,
                        std::string* error) {
  const TSetupContext c{script, o, error};
  for (const auto& [name, value] : setup.options) {
    bool known = false;
    for (const auto& s : kSetup) {
      if (name != s.name) continue;
      known = true;
      // Stops at the first refusal; what earlier lines have changed in *o stays changed, so the
      // options are not to be used after a failure.
      if (!s.apply(value, c)) return false;
    }
    if (!known) return c.Refuse("the recording sets up '" + name + "', which this game does not know");
  }
  return true;
}
