/*
 * Turns the command line into a GameOptions and answers a few questions about the result.
 * ParseOptions walks the arguments once and hands each value to a small parser, which writes its
 * output only when the value is good; which options may go together is checked after the walk, so
 * their order does not matter there. main parses twice, the second time over the kept settings and
 * with startDir filled in, so an option that is not given must leave its field alone.
 */
#include "app/options.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <utility>

#include "battle/level_choice.h"
#include "map/level_catalogue.h"

namespace {

bool ParseNumber(const char* text, long lo, long hi, int32_t* out) {
  // strtol sets errno on overflow but does not clear it on success, so an older error would make a
  // good number fail.
  errno = 0;
  char* end = nullptr;
  long v = std::strtol(text, &end, 10);
  // No digits at all (end == text), trailing characters as in 12x, and overflow are all refused.
  // The range is tested on the long, before the narrowing to 32 bits, and a refusal leaves *out as
  // it was.
  if (errno != 0 || end == text || *end != '\0' || v < lo || v > hi) return false;
  *out = int32_t(v);
  return true;
}

// Milliseconds as digits with at most three decimals ("16", "0.25"), from 0 to
// maxMs, in microseconds.
bool ParseMilliseconds(const char* text, int32_t maxMs, int32_t* us) {
  // Whole and fractional digits are gathered as integers, so no rounding occurs: "0.25" gives
  // whole 0 and frac 25 with 2 decimals, padded to 250, hence 250 microseconds; "16" gives 16000.
  int64_t whole = 0, frac = 0;
  int digits = 0, decimals = 0;
  const char* p = text;
  for (; *p >= '0' && *p <= '9'; p++, digits++) {
    whole = whole * 10 + (*p - '0');
    // Leaving at the first excess keeps whole from overflowing on a long run of digits.
    if (whole > maxMs) return false;
  }
  if (*p == '.') {
    for (p++; *p >= '0' && *p <= '9'; p++, decimals++) {
      if (decimals == 3) return false;
      frac = frac * 10 + (*p - '0');
    }
    // A point must be followed by a digit: "16." is refused.
    if (decimals == 0) return false;
  }
  // A digit is also needed before the point, so ".5" fails, as do an empty text, a sign and
  // anything left over.
  if (digits == 0 || *p != '\0') return false;
  // Scales the fraction to thousandths: one decimal is multiplied by 100, two by 10, three by 1.
  for (int k = decimals; k < 3; k++) frac *= 10;
  const int64_t v = whole * 1000 + frac;
  // The check on the whole part lets maxMs itself through, so a fraction on top of it is caught
  // here: with 60000, "60000.001" is one microsecond too many.
  if (v > int64_t(maxMs) * 1000) return false;
  *us = int32_t(v);
  return true;
}

// `path` against `base` (the current directory when empty) unless it is absolute.
std::string Absolute(const std::string& path, const std::string& base) {
  if (!path.empty() && path[0] == '/') return path;
  // main changes directory between its two readings of the command line; a base holding the
  // starting directory makes the second reading give the same paths as the first.
  if (!base.empty()) return base + "/" + path;
  char buf[PATH_MAX];
  // Without a current directory to build on, the path stays relative.
  if (!getcwd(buf, sizeof buf)) return path;
  return std::string(buf) + "/" + path;
}

// One side of --players: "human", "computer" (the normal strength) or "computer:STRENGTH".
std::optional<PlayerKind> ParseSide(const std::string& side) {
  // Names must match exactly, capitals included. The bare "computer" and "computer:normal" give
  // the same kind.
  const struct {
    const char* name;
    PlayerKind kind;
  } table[] = {
      {"human", PlayerKind::Human},
      {"computer", PlayerKind::Computer},
      {"computer:easy", PlayerKind::ComputerEasy},
      {"computer:normal", PlayerKind::Computer},
      {"computer:hard", PlayerKind::ComputerHard},
  };
  for (const auto& t : table)
    if (side == t.name) return t.kind;
  return std::nullopt;
}

// "human,computer:hard" and the like: two to four sides.
bool ParsePlayers(const std::string& text, PlayerKind* kinds, int32_t* count, std::string* error) {
  // Sides are gathered here first, so a bad text leaves the caller's kinds and count untouched.
  PlayerKind parsed[MaxPlayerKinds] = {};
  int32_t n = 0;
  size_t from = 0;
  for (;;) {
    const size_t comma = text.find(',', from);
    // For "human,computer:hard" this cuts out "human", then from position 6 "computer:hard". A
    // trailing or doubled comma yields an empty side, which ParseSide refuses.
    const std::string side = text.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
    const std::optional<PlayerKind> kind = ParseSide(side);
    // The count is tested before the store below, so a fifth side is refused instead of being
    // written past the array.
    if (!kind || n == MaxPlayerKinds) {
      *error = "--players takes two to four sides, each human or computer, as in human,computer, not '" +
               text + "'";
      return false;
    }
    parsed[n++] = *kind;
    if (comma == std::string::npos) break;
    from = comma + 1;
  }
  if (n < 2) {
    *error =
        "--players takes two to four sides, each human or computer, as in human,computer, not '" + text + "'";
    return false;
  }
  // kinds must have room for MaxPlayerKinds entries. The places beyond n are reset to human, so a
  // repeated --players with fewer sides keeps nothing of the earlier one.
  for (int32_t k = 0; k < MaxPlayerKinds; k++) kinds[k] = k < n ? parsed[k] : PlayerKind::Human;
  *count = n;
  return true;
}

// One of a few named values.
template <class T>
bool ParseChoice(const std::string& text, std::initializer_list<std::pair<const char*, T>> choices, T* out) {
  // With no match *out is left alone, and the caller words the error.
  for (const auto& [name, value] : choices)
    if (text == name) {
      *out = value;
      return true;
    }
  return false;
}

// target points into the GameOptions given to FindNumberOption, so it is good only as long as that
// object lives.
struct NumberOption {
  int32_t* target;
  long lo, hi;
};

// The numeric options and their ranges; nothing for any other argument.
std::optional<NumberOption> FindNumberOption(const std::string& a, GameOptions* o) {
  // Built anew on each call, because the entries hold addresses inside the caller's *o. A new
  // numeric option needs a row here and a line in UsageText, but no branch in ParseOptions.
  const struct {
    const char* name;
    int32_t* target;
    long lo, hi;
  } table[] = {
      {"--scale", &o->config.scale, 1, 16},   {"--frames", &o->config.frames, 0, INT_MAX},
      {"--fps", &o->config.fps, 0, 1000},     {"--seed", &o->seed, 0, MaxComputerSeed},
      {"--volume", &o->sound.volume, 0, 100},
  };
  for (const auto& t : table)
    if (a == t.name) return NumberOption{t.target, t.lo, t.hi};
  return std::nullopt;
}

}  // namespace

// Gives the players and seed in command line form, for the recording: sides human and
// computer:easy with seed 7 become "--players human,computer:easy --seed 7".
std::string ComputerOptionsText(const GameOptions& o) {
  // Indexed by the numeric value of the kind, so the order must follow the PlayerKind enumeration.
  static const char* const names[] = {"human", "computer", "computer:easy", "computer:hard"};
  // Becomes true when there is something worth noting: a seed other than 0, or an easy or hard
  // computer. Plain human and computer sides with seed 0 give an empty text, even though the loop
  // has already composed one.
  bool named = o.seed != 0;
  std::string text;
  for (int32_t k = 0; k < o.playersGiven && k < MaxPlayerKinds; k++) {
    const PlayerKind kind = o.players[k];
    named |= kind == PlayerKind::ComputerEasy || kind == PlayerKind::ComputerHard;
    text.append(k ? "," : "--players ");
    text.append(names[static_cast<int>(kind)]);
  }
  if (!named) return "";
  if (o.seed != 0) {
    if (!text.empty()) text.push_back(' ');
    text.append("--seed ");
    text.append(std::to_string(o.seed));
  }
  return text;
}

// IsOptionName searches this text, so the layout matters: an option is recognised only if its line
// starts with exactly two spaces and its name, followed by a space or line end. Continuation lines
// are indented further.
const char* UsageText() {
  return "usage: vorn [options]\n"
         "  -C DIR               change to DIR first (data files and logs live there)\n"
         "  --window             open a window instead of taking the whole screen\n"
         "  --scale N            window scale factor (default 2)\n"
         "  --fps N              desktop: at most N frames a second, sleeping (default 0: uncapped)\n"
         "  --headless           run without a display: frames go to memory\n"
         "  --frames N           end (as if Escape were pressed) after N frames\n"
         "  --clock-step MS      headless: milliseconds of game time per frame, e.g. 16 or 0.25 (default "
         "16)\n"
         "  --input FILE         headless: scripted input, lines of 'FRAME EVENT ARGS'\n"
         "  --screenshot F:FILE  write frame F (0-based) as a 24-bit BMP; repeatable\n"
         "  --record FILE        write the session's input as a script that --headless --input replays\n"
         "  --players A,B        who plays the level's sides (two to four), each human or computer,\n"
         "                       computer:easy, computer:normal (as computer) or computer:hard\n"
         "                       (default human,human; sides not named are human)\n"
         "  --seed N             varies an easy computer's choices, 0..536870911 (default 0)\n"
         "  --ai-log             every decision of a computer, its best options and their scores,\n"
         "                       to messages.txt\n"
         "  --load FILE          start from the saved game FILE (F5 saves to save.vsg, F9 loads it)\n"
         "  --level LEVEL        play LEVEL (default test.map of the data folder): a map file, a level\n"
         "                       source (compiled at start-up), a shipped level's file name (duel.map,\n"
         "                       ... of the data folder) or dungeon:SEED[:SIZE[:SIDES]], a random dungeon\n"
         "                       (SIZE 30..200, default 60; SIDES 2..4, default 2)\n"
         "  --host [ADDR:]PORT   play over the network: wait on TCP port PORT for the other player\n"
         "                       (browsers: WebSocket on PORT + 1); this machine plays side 1 or --side\n"
         "  --side N             with --host: the side this machine plays (1 to 4)\n"
         "  --join HOST:PORT     play the other side of the game hosted at HOST:PORT\n"
         "  --watch HOST:PORT    look on at the game hosted at HOST:PORT\n"
         "  --replay-ticks FILE  play again the ticks of a network game's report (desync-ticks.vnt)\n"
         "  --rules free|tactics free: throws cost nothing (default); tactics: a throw costs 12 action "
         "points\n"
         "  --computer-pace instant|watch\n"
         "                       a computer's turn within one frame (default) or watched at game speed\n"
         "  --hud                on-screen feedback: turn banner, message line, damage, throw marks\n"
         "  --audio-out FILE     write the whole mixed sound to the WAV file FILE, paced by the game clock\n"
         "                       (instead of the audio device; a headless game is silent without it)\n"
         "  --volume N           sound volume 0..100 (default 100; 0 silent); M mutes and unmutes\n"
         "  --background-mute on|off  silent while the window is in the background (default on)\n"
         "  --title              open on the title screen (the desktop's default; headless only with it)\n"
         "  --play               straight into the match, as --players, --load and --level do\n"
         "  --help               show this text\n";
}

bool StartsAtTitle(const GameOptions& o) {
  if (o.net.Mode != net::TNetMode::Off) return false;  // a network game is its match
  // Tested before --play, so --title wins when both are given.
  if (o.title) return true;
  // Naming sides, a save or a level already says what to play, so each of them skips the title, as
  // a headless run does.
  return !o.config.headless && !o.play && o.playersGiven == 0 && o.loadFile.empty() && o.levelFile.empty();
}

bool IsOptionName(const std::string& word) {
  if (word == "-h") return true;  // --help's short form
  // A lone dash is no option name.
  if (word.size() < 2 || word[0] != '-') return false;
  // Every option opens a line of the usage text, after two spaces.
  const std::string usage = UsageText(), start = "\n  " + word;
  // A hit may be only the beginning of a longer name, so the search goes on: "--play" first meets
  // the line of "--players", where the next character is e, and matches later at its own line.
  for (size_t at = usage.find(start); at != std::string::npos; at = usage.find(start, at + 1)) {
    const char after = usage[at + start.size()];
    if (after == ' ' || after == '\n') return true;
  }
  return false;
}

// Stops at the first bad argument with the reason in *error; *o then holds whatever was read
// before it. When a plain option is repeated the last one counts, while -C and --screenshot add
// up.
bool ParseOptions(int argc, char** argv, GameOptions* o, std::string* error) {
  bool sideGiven = false;
  for (int i = 1; i < argc; i++) {
    std::string a = argv[i];
    // Steps i on to the following word and returns it, or fills *error when there is none. The
    // word is taken even if it starts with a dash, so "--seed -1" reaches the range check and gets
    // its message.
    auto value = [&](const char* what) -> const char* {
      if (i + 1 >= argc) {
        *error = a + " needs " + what;
        return nullptr;
      }
      return argv[++i];
    };
    if (a == "--help" || a == "-h") {
      // Reading goes on, so a bad option after --help is still an error.
      o->help = true;
    } else if (a == "-C") {
      const char* v = value("a directory");
      if (!v) return false;
      // Only collected here; main enters them in order, so a relative one counts from the
      // directory before it.
      o->directories.push_back(v);
    } else if (a == "--window") {
      o->config.window = true;
    } else if (a == "--headless") {
      o->config.headless = true;
    } else if (a == "--ai-log") {
      o->aiLog = true;
    } else if (a == "--hud") {
      o->feedback = true;
    } else if (a == "--rules") {
      const char* v = value("free or tactics");
      if (!v) return false;
      if (!ParseChoice(v, {{"free", TRuleSet::Free}, {"tactics", TRuleSet::Tactics}}, &o->rules)) {
        *error = std::string("--rules takes free or tactics, not '") + v + "'";
        return false;
      }
    } else if (a == "--computer-pace") {
      const char* v = value("instant or watch");
      if (!v) return false;
      if (!ParseChoice(v, {{"instant", TComputerPace::Instant}, {"watch", TComputerPace::Watch}}, &o->pace)) {
        *error = std::string("--computer-pace takes instant or watch, not '") + v + "'";
        return false;
      }
    } else if (a == "--title") {
      o->title = true;
    } else if (a == "--play") {
      o->play = true;
    } else if (const std::optional<NumberOption> n = FindNumberOption(a, o)) {
      const char* v = value("a number");
      if (!v) return false;
      int32_t* target = n->target;
      const long lo = n->lo, hi = n->hi;
      if (!ParseNumber(v, lo, hi, target)) {
        *error = a + " takes a number from " + std::to_string(lo) + " to " + std::to_string(hi) + ", not '" +
                 v + "'";
        return false;
      }
      // A volume above 0 asks for sound: no device is then an error.
      if (target == &o->sound.volume) o->sound.asked = o->sound.volume > 0;
    } else if (a == "--clock-step") {
      const char* v = value("milliseconds");
      if (!v) return false;
      // The limit of 60000 also keeps the result, at most 60000000 microseconds, within 32 bits.
      if (!ParseMilliseconds(v, 60000, &o->config.clockStepUs)) {
        *error =
            std::string("--clock-step takes milliseconds from 0 to 60000 (at most three decimals), not '") +
            v + "'";
        return false;
      }
    } else if (a == "--players") {
      const char* v = value("two to four sides, as in human,computer");
      // Both calls have filled in *error by the time they fail.
      if (!v || !ParsePlayers(v, o->players, &o->playersGiven, error)) return false;
    } else if (a == "--background-mute") {
      const char* v = value("on or off");
      if (!v) return false;
      const std::string w = v;
      if (w != "on" && w != "off") {
        *error = "--background-mute takes on or off, not '" + w + "'";
        return false;
      }
      o->sound.backgroundMute = w == "on";
    } else if (a == "--audio-out") {
      const char* v = value("a file");
      if (!v) return false;
      o->sound.wavFile = Absolute(v, o->startDir);
    } else if (a == "--level") {
      const char* v = value("a level: a map file, a level source, a shipped level's name or dungeon:SEED");
      if (!v) return false;
      // These three only receive the parts of a dungeon name while it is checked; what is kept is
      // the text itself.
      uint32_t seed;
      int32_t size, sides;
      // There are three outcomes: a good dungeon name, a faulty one (false with a reason in
      // *error), and something else altogether (false with *error empty), which is then taken as a
      // file.
      if (ParseDungeonName(v, &seed, &size, &sides, error)) {
        o->levelFile = v;
      } else if (!error->empty()) {
        *error = "--level: " + *error;
        return false;
      } else {
        // A shipped level's name is the file of the data folder; any other path is the player's.
        const auto& shipped = ShippedLevelFiles();
        o->levelFile =
            std::find(shipped.begin(), shipped.end(), v) != shipped.end() ? v : Absolute(v, o->startDir);
      }
    } else if (a == "--input" || a == "--record" || a == "--load") {
      const char* v = value("a file");
      if (!v) return false;
      // The three options differ only in the field they fill, so one branch serves them all.
      std::string& file = a == "--input" ? o->inputFile : a == "--record" ? o->recordFile : o->loadFile;
      file = Absolute(v, o->startDir);
    } else if (a == "--host" || a == "--join" || a == "--watch") {
      const char* v = value(a == "--host" ? "[ADDRESS:]PORT" : "HOST:PORT");
      if (!v) return false;
      // Any earlier network option has moved Mode away from Off, so giving the same one twice is
      // refused too.
      if (o->net.Mode != net::TNetMode::Off) {
        *error = "--host, --join, --watch and --replay-ticks exclude each other";
        return false;
      }
      std::string why;
      // The flag is false for --host alone, whose address may be left out.
      if (!net::ParseEndpoint(v, a != "--host", &o->net.Address, &o->net.Port, &why)) {
        *error = a + " " + why;
        return false;
      }
      o->net.Mode = a == "--host"   ? net::TNetMode::Host
                    : a == "--join" ? net::TNetMode::Join
                                    : net::TNetMode::Watch;
    } else if (a == "--replay-ticks") {
      const char* v = value("a file");
      if (!v) return false;
      if (o->net.Mode != net::TNetMode::Off) {
        *error = "--host, --join, --watch and --replay-ticks exclude each other";
        return false;
      }
      o->net.Mode = net::TNetMode::Replay;
      // In replay mode Address carries the path of the tick file instead of a machine's address.
      o->net.Address = Absolute(v, o->startDir);
    } else if (a == "--side") {
      const char* v = value("a side from 1 to 4");
      int32_t side = 0;
      // Covers a missing value as well as a bad one; the message quotes the value only when there
      // was one.
      if (!v || !ParseNumber(v, 1, 4, &side)) {
        *error = std::string("--side takes a side from 1 to 4") + (v ? std::string(", not '") + v + "'" : "");
        return false;
      }
      // Sides count from 1 on the command line and from 0 in Side: 1 to 4 become 0 to 3.
      o->net.Side = side - 1;
      sideGiven = true;
    } else if (a == "--screenshot") {
      const char* v = value("FRAME:FILE");
      if (!v) return false;
      std::string s = v;
      // The first colon divides the two parts, so the file name may hold others: "10:a:b.bmp" is
      // frame 10 and file "a:b.bmp".
      size_t colon = s.find(':');
      Screenshot shot;
      if (colon == std::string::npos || colon + 1 == s.size() ||
          !ParseNumber(s.substr(0, colon).c_str(), 0, INT_MAX, &shot.frame)) {
        *error = "--screenshot takes FRAME:FILE, not '" + s + "'";
        return false;
      }
      shot.file = Absolute(s.substr(colon + 1), o->startDir);
      o->screenshots.push_back(shot);
    } else {
      *error = "unknown option '" + a + "'";
      return false;
    }
  }
  // These checks wait until all arguments are read, so "--side 2 --host 5000" is as good as the
  // other order.
  const net::TNetMode mode = o->net.Mode;
  if (sideGiven && mode != net::TNetMode::Host) {
    *error = "--side goes with --host (a guest plays the side the host leaves it)";
    return false;
  }
  if (o->title && mode != net::TNetMode::Off) {
    *error = "--title and a network game exclude each other (the title makes its own: Host game, Join game)";
    return false;
  }
  // A local game and a host may load a save; joining, watching and replaying may not.
  if (!o->loadFile.empty() && mode != net::TNetMode::Off && mode != net::TNetMode::Host) {
    *error = "--load goes with --host only: a guest takes the host's game";
    return false;
  }
  return true;
}
