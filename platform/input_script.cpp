/*
 * Turns script text into a list of input events ordered by frame, plus the set-up options that
 * precede them. LoadInputScript reads a file up to a size bound and hands its text to
 * ParseInputScript, which splits each line into words and passes them to ParseSetup or ParseLine.
 * Those two answer with an empty string for success or with the complaint, and ParseInputScript
 * puts the script's name and the line number in front. Results gather in locals, so a bad line
 * leaves the caller's events and set-up untouched.
 */
#include "platform/input_script.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "base/regular_file.h"

namespace platform {
namespace {

constexpr size_t MaxEvents = 1000000;  // far beyond any test; keeps a runaway file bounded
constexpr size_t MaxScriptBytes = size_t(16) << 20;
constexpr long long MaxCoordinate = 100000;  // the mouse clamps to the screen anyway

// 64 bits wide wherever long is only 32 (the browser build): clock readings
// and steps go up to 4294967295.
bool ParseInt(const std::string& word, long long lo, long long hi, long long* out) {
  // An empty word has to be refused here: strtoll would convert nothing, stop at the terminator
  // and pass the checks below as 0.
  if (word.empty()) return false;
  // strtoll reports overflow through errno but never resets it, so a value left by an earlier call
  // would fail a good number.
  errno = 0;
  char* end = nullptr;
  long long v = std::strtoll(word.c_str(), &end, 10);
  if (errno != 0 || *end != '\0' || v < lo || v > hi) return false;
  *out = v;
  return true;
}

// "+STEP": the plus, then the number itself (no second sign).
bool ParseStep(const std::string& word, long long* out) {
  // The digit test keeps strtoll from taking a second sign: "+16" gives 16, while "++16" and
  // "+-16" are refused.
  return word.size() >= 2 && word[0] == '+' && word[1] >= '0' && word[1] <= '9' &&
         ParseInt(word.substr(1), 0, 0xFFFFFFFFLL, out);
}

// KeyByName searches this table by name and KeyName by code, so one row serves both directions.
constexpr struct {
  const char* name;
  uint8_t vk;
} KeyNames[] = {{"up", VK_UP},         {"down", VK_DOWN},      {"left", VK_LEFT},   {"right", VK_RIGHT},
                {"escape", VK_ESCAPE}, {"return", VK_RETURN},  {"tab", VK_TAB},     {"f1", VK_F1},
                {"f5", VK_F5},         {"f9", VK_F9},          {"f10", VK_F10},     {"f12", VK_F12},
                {"alt", VK_MENU},      {"shift", VK_SHIFT},    {"space", VK_SPACE}, {"backspace", VK_BACK},
                {"period", VK_PERIOD}, {"colon", VK_SEMICOLON}};

// The letters and digits are named by themselves: "a" .. "z", "0" .. "9".
constexpr char CharKeyNames[] =
    "0\0"
    "1\0"
    "2\0"
    "3\0"
    "4\0"
    "5\0"
    "6\0"
    "7\0"
    "8\0"
    "9\0"
    "a\0"
    "b\0"
    "c\0"
    "d\0"
    "e\0"
    "f\0"
    "g\0"
    "h\0"
    "i\0"
    "j\0"
    "k\0"
    "l\0"
    "m\0"
    "n\0"
    "o\0"
    "p\0"
    "q\0"
    "r\0"
    "s\0"
    "t\0"
    "u\0"
    "v\0"
    "w\0"
    "x\0"
    "y\0"
    "z";

bool KeyByName(const std::string& name, uint8_t* vk) {
  for (const auto& k : KeyNames)
    if (name == k.name) {
      *vk = k.vk;
      return true;
    }
  // Single characters come last, after the table's longer names. Only lower case matches: "c"
  // gives VK_A + 2, "C" is unknown.
  if (name.size() != 1) return false;
  const char c = name[0];
  if (c >= '0' && c <= '9')
    *vk = static_cast<uint8_t>(VK_0 + (c - '0'));
  else if (c >= 'a' && c <= 'z')
    *vk = static_cast<uint8_t>(VK_A + (c - 'a'));
  else
    return false;
  return true;
}

// "up, down, ...": every name KeyByName knows, for the error that lists them.
std::string KeyNameList() {
  std::string list;
  for (const auto& k : KeyNames) list += (list.empty() ? "" : ", ") + std::string(k.name);
  return list + ", a to z, 0 to 9";
}

// Parses the words of one line (comment removed) into *e, or says what is wrong.
std::string ParseLine(const std::vector<std::string>& w, InputEvent* e) {
  // The caller skips blank lines, so w[0] exists. On an error *e may be half filled, and the
  // caller drops it.
  long long v = 0;
  if (!ParseInt(w[0], 0, 0x7FFFFFFF, &v)) return "frame '" + w[0] + "' is not a number 0 or above";
  e->frame = int32_t(v);
  if (w.size() < 2) return "an event name is missing after the frame";
  const std::string& ev = w[1];
  // Counts the words after the frame and the event name. Each branch tests it before touching w[2]
  // or w[3], which may not exist.
  auto args = [&](size_t n) { return w.size() == n + 2; };
  if (ev == "move") {
    long long x = 0, y = 0;
    if (!args(2)) return "move takes two numbers: move X Y";
    if (!ParseInt(w[2], -MaxCoordinate, MaxCoordinate, &x) ||
        !ParseInt(w[3], -MaxCoordinate, MaxCoordinate, &y))
      return "move takes two numbers: move X Y";
    e->kind = InputEvent::Move;
    e->x = int32_t(x);
    e->y = int32_t(y);
  } else if (ev == "press" || ev == "release") {
    if (!args(1) || (w[2] != "left" && w[2] != "right")) return ev + " takes left or right";
    e->kind = ev == "press" ? InputEvent::Press : InputEvent::Release;
    e->button = w[2] == "left" ? 0 : 1;
  } else if (ev == "key") {
    if (!args(2) || (w[2] != "down" && w[2] != "up")) return "key takes down or up and a key name";
    if (!KeyByName(w[3], &e->key)) return "unknown key '" + w[3] + "' (" + KeyNameList() + ")";
    e->kind = w[2] == "down" ? InputEvent::KeyPress : InputEvent::KeyRelease;
  } else if (ev == "quit" || ev == "close") {
    if (!args(0)) return ev + " takes no arguments";
    e->kind = ev == "quit" ? InputEvent::Quit : InputEvent::Close;
  } else if (ev == "focus") {
    if (!args(1) || (w[2] != "lost" && w[2] != "gained")) return "focus takes lost or gained";
    e->kind = w[2] == "lost" ? InputEvent::FocusLost : InputEvent::FocusGained;
  } else if (ev == "tick" || ev == "later") {
    long long step = 0;
    // Without a +STEP word, step stays 0. Both forms become a Tick event, and the later flag alone
    // tells a difference from an absolute reading.
    if ((!args(1) && !args(2)) || !ParseInt(w[2], 0, 0xFFFFFFFFLL, &v))
      return ev == "tick" ? "tick takes the clock in ms: 0 to 4294967295"
                          : "later takes the ms since the frame before: 0 to 4294967295";
    if (args(2) && !ParseStep(w[3], &step))
      return "the step after the clock is +STEP: ms from 0 to 4294967295";
    e->kind = InputEvent::Tick;
    e->ms = uint32_t(v);
    e->step = uint32_t(step);
    e->later = ev == "later";
  } else if (ev == "message") {
    if (!args(0)) return "message takes no arguments";
    e->kind = InputEvent::Message;
  } else {
    return "unknown event '" + ev + "'";
  }
  return "";
}

// A set-up line's words ("setup NAME VALUE...") into *setup, or what is wrong.
std::string ParseSetup(const std::vector<std::string>& w, bool afterEvents, ScriptSetup* setup) {
  if (afterEvents) return "set-up lines come before the events";
  if (w.size() < 3) return "setup takes a name and a value";
  const std::string& name = w[1];
  if (name.find_first_not_of("abcdefghijklmnopqrstuvwxyz-") != std::string::npos)
    return "a set-up name is lower-case letters and '-', not '" + name + "'";
  // Refusing a repeated name leaves Find one possible answer.
  if (setup->Find(name)) return "setup " + name + " comes twice";
  if (setup->options.size() >= MaxSetupLines) return "too many set-up lines";
  std::string value = w[2];
  // The words are joined by single spaces, so runs of blanks in the script shrink to one.
  for (size_t k = 3; k < w.size(); k++) value += " " + w[k];
  setup->options.emplace_back(name, value);
  return "";
}

}  // namespace

const std::string* ScriptSetup::Find(const std::string& name) const {
  for (const auto& [n, v] : options)
    if (n == name) return &v;
  return nullptr;
}

const char* KeyName(uint8_t vk) {
  for (const auto& k : KeyNames)
    if (k.vk == vk) return k.name;
  // Each name in CharKeyNames takes two bytes, the character and its terminator, so entry i starts
  // at 2 * i. The letters follow the ten digits: VK_A + 2 is entry 12, offset 24, "c".
  if (vk >= VK_0 && vk <= VK_0 + 9) return CharKeyNames + 2 * (vk - VK_0);
  if (vk >= VK_A && vk <= VK_A + 25) return CharKeyNames + 2 * (10 + vk - VK_A);
  return nullptr;
}

bool ParseInputScript(const std::string& text, const std::string& name, std::vector<InputEvent>* events,
                      std::string* error, ScriptSetup* setup) {
  std::istringstream in(text);
  std::string line;
  std::vector<InputEvent> out;
  ScriptSetup parsed;
  // Blank and comment lines count too, so the number in an error matches the line in an editor.
  for (int lineNo = 1; std::getline(in, line); lineNo++) {
    // With no '#', find returns npos and substr keeps the whole line. A '#' cuts the line
    // anywhere, so no set-up value can contain one.
    line = line.substr(0, line.find('#'));
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string word; words >> word;) w.push_back(word);
    if (w.empty()) continue;
    InputEvent e;
    const bool isSetup = w[0] == "setup";
    // Only events fill out, so a non-empty out means that this set-up line comes too late.
    std::string what = isSetup ? ParseSetup(w, !out.empty(), &parsed) : ParseLine(w, &e);
    if (what.empty() && !isSetup && out.size() >= MaxEvents) what = "too many events";
    if (!what.empty()) {
      *error = name + ":" + std::to_string(lineNo) + ": " + what;
      return false;
    }
    if (!isSetup) out.push_back(e);
  }
  if (setup) *setup = std::move(parsed);
  // The sort must be stable: events of one frame keep their script order, so a press written
  // before its release stays before it. Frames 5, 3, 3 come out as the two 3s in written order,
  // then 5.
  std::stable_sort(out.begin(), out.end(),
                   [](const InputEvent& a, const InputEvent& b) { return a.frame < b.frame; });
  *events = std::move(out);
  return true;
}

bool LoadInputScript(const std::string& path, std::vector<InputEvent>* events, std::string* error,
                     ScriptSetup* setup) {
  std::FILE* f = nullptr;
  if (OpenRegularFile(path.c_str(), &f) == OpenResult::NotRegular) {
    *error = path + ": the input script is not a regular file";
    return false;
  }
  if (!f) {
    *error = path + ": cannot open the input script";
    return false;
  }
  // Read with a bound: a directory or a device is refused, never taken as an
  // empty script or read until memory runs out.
  std::string text;
  char chunk[1 << 16];
  size_t n = 0;
  // The size is tested before each read, so text ends at most one 64 KiB chunk above the limit.
  // That excess is what tells a file that is too large from one of exactly 16 MiB, which is
  // accepted.
  while (text.size() <= MaxScriptBytes && (n = std::fread(chunk, 1, sizeof chunk, f)) > 0)
    text.append(chunk, n);
  // fread returns 0 at the end of the file and on an error alike. Only ferror tells them apart,
  // and it must be asked before fclose.
  const bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (failed) {
    *error = path + ": cannot read the input script";
    return false;
  }
  if (text.size() > MaxScriptBytes) {
    *error = path + ": the input script is larger than 16 MiB";
    return false;
  }
  // The path serves as the script's name, so parse errors begin with it.
  return ParseInputScript(text, path, events, error, setup);
}

}  // namespace platform
