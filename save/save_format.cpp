// The file image of a saved game: writing it, and reading it back into a
// separate record with every count and field checked before it is used.
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <utility>

#include "base/diag.h"
#include "save/save_local.h"

namespace save {
namespace {

using detail::kBulletFields;
using detail::kUnitFields;

constexpr char Magic[4] = {'V', 'S', 'A', 'V'};
constexpr uint32_t MaxLevelNameBytes = 255;  // a file name's bytes
constexpr int32_t MaxSavedObjects = 4095;    // map objects a save may hold
// Bytes of the look section besides the flicker numbers: clock, drawn flag,
// flicker clock; the generator's 34 words and its position.
constexpr size_t LookFixedBytes = 3 * 4 + 34 * 4 + 4;
using detail::PlayerFieldCount;

// The inner call with Z_NULL yields zlib's starting value for a new checksum.
uint32_t Crc(const uint8_t* data, size_t size) {
  return static_cast<uint32_t>(crc32(crc32(0, Z_NULL, 0), data, static_cast<uInt>(size)));
}

class TWriter {
 public:
  void U8(uint8_t v) { out_.push_back(v); }
  void U32(uint32_t v) {
    // Lowest byte first, whatever the host's byte order: 0x01020304 becomes 04 03 02 01.
    for (int k = 0; k < 4; k++) out_.push_back(static_cast<uint8_t>(v >> (8 * k)));
  }
  void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
  // Copies exactly four characters and needs no terminator, which Magic does not have.
  void Tag(const char* tag) { out_.insert(out_.end(), tag, tag + 4); }
  // Starts a section; EndSection fills in its length.
  void BeginSection(const char* tag) {
    Tag(tag);
    // Kept as an offset because out_ may move as it grows. There is only one, so sections cannot
    // be nested.
    sectionStart_ = out_.size();
    U32(0);
  }
  void EndSection() {
    // The 4 leaves out the length field itself: with sectionStart_ = 4 and two i32 fields written,
    // the size is 16 and the length 16 - 4 - 4 = 8.
    const uint32_t len = static_cast<uint32_t>(out_.size() - sectionStart_ - 4);
    for (int k = 0; k < 4; k++) out_[sectionStart_ + k] = static_cast<uint8_t>(len >> (8 * k));
  }
  std::vector<uint8_t> Take() { return std::move(out_); }

 private:
  std::vector<uint8_t> out_;
  size_t sectionStart_ = 0;
};

// Reads little-endian fields and knows how many bytes remain. The first
// failure sticks: every later read fails too and the reason is kept.
class TReader {
 public:
  // Keeps pointers into the caller's bytes, which must outlive the reader.
  TReader(const uint8_t* data, size_t size) : p_(data), end_(data + size) {}

  size_t Remaining() const { return static_cast<size_t>(end_ - p_); }
  // The reason doubles as the failure flag, so Fail must be given a text that is not empty.
  bool Ok() const { return why_.empty(); }
  const std::string& Why() const { return why_; }
  void Fail(const std::string& why) {
    if (why_.empty()) why_ = why;
  }

  bool Bytes(void* dst, size_t n) {
    if (!Ok()) return false;
    if (n > Remaining()) {
      Fail("the " + section_ + " ends early");
      return false;
    }
    if (n) std::memcpy(dst, p_, n);
    p_ += n;
    return true;
  }
  // The next n bytes without taking them; false when fewer remain.
  bool Peek(void* dst, size_t n) const {
    if (!Ok() || n > Remaining()) return false;
    std::memcpy(dst, p_, n);
    return true;
  }
  void Skip(size_t n) {
    if (!Ok()) return;
    if (n > Remaining()) return Fail("the " + section_ + " ends early");
    p_ += n;
  }
  uint32_t U32() {
    uint8_t b[4] = {};
    Bytes(b, 4);
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
  }
  int32_t I32() { return static_cast<int32_t>(U32()); }
  // An i32 within lo..hi, else a failure naming it.
  int32_t Ranged(const char* what, int32_t lo, int32_t hi) {
    const int32_t v = I32();
    if (Ok() && (v < lo || v > hi))
      Fail(std::string(what) + " " + std::to_string(v) + " lies outside " + std::to_string(lo) + ".." +
           std::to_string(hi));
    return v;
  }
  // A count of records of `recordBytes` each: at most `most`, and fitting the bytes left.
  int32_t Count(const char* what, int32_t most, size_t recordBytes) {
    const int32_t n = Ranged(what, 0, most);
    if (Ok() && static_cast<size_t>(n) * recordBytes > Remaining()) Fail("the " + section_ + " ends early");
    return n;
  }

  // Enters the section `tag`: its payload becomes the whole reader until LeaveSection.
  void EnterSection(const char* tag, const char* name) {
    section_ = std::string(name) + " section";
    char got[4] = {};
    // No bytes at all means the section is missing; one to three bytes would be reported by Bytes
    // as ending early.
    if (Ok() && Remaining() == 0) return Fail("the " + section_ + " is missing");
    if (!Bytes(got, 4)) return;
    if (std::memcmp(got, tag, 4) != 0) return Fail("the " + section_ + " is missing");
    const uint32_t len = U32();
    if (!Ok()) return;
    if (len > Remaining()) return Fail("the " + section_ + " ends early");
    // The outer end is set aside and end_ drawn in, so a field read cannot run on into the next
    // section. Only one outer end is kept, so each section must be left before the next is
    // entered.
    sectionEnd_ = end_;
    end_ = p_ + len;
  }
  void LeaveSection() {
    // Tested before the outer end returns, while Remaining() still counts this section's bytes
    // alone.
    if (Ok() && Remaining() != 0) Fail("the " + section_ + " holds more than its fields");
    // Null when EnterSection failed, in which case the end was never moved.
    if (sectionEnd_) end_ = sectionEnd_;
    sectionEnd_ = nullptr;
  }

 private:
  const uint8_t* p_;
  const uint8_t* end_;
  const uint8_t* sectionEnd_ = nullptr;
  std::string section_ = "header";
  std::string why_;
};

template <class Rec, class Field, size_t N>
void WriteFields(TWriter& w, const Rec& r, const Field (&fields)[N]) {
  // Writer and reader walk the same table, so its order is the order in the file: moving, adding
  // or removing an entry changes the format.
  for (const Field& f : fields) w.I32(r.*(f.saved));
}

template <class Rec, class Field, size_t N>
void ReadFields(TReader& in, const char* what, Rec* r, const Field (&fields)[N]) {
  for (const Field& f : fields)
    r->*(f.saved) = in.Ranged((std::string(what) + " " + f.name).c_str(), f.lo, f.hi);
}

void WriteTiles(TWriter& w, const TSavedGame& g) {
  w.BeginSection("TILE");
  w.I32(g.SizeI);
  w.I32(g.SizeJ);
  for (uint8_t d : g.Doors) w.U8(d);
  for (int32_t m : g.Mask) w.I32(m);
  if (!g.Level.empty()) {
    w.U32(static_cast<uint32_t>(g.Level.size()));
    for (char c : g.Level) w.U8(static_cast<uint8_t>(c));
  }
  w.EndSection();
}

void WriteObjects(TWriter& w, const TSavedGame& g) {
  w.BeginSection("OBJS");
  w.I32(static_cast<int32_t>(g.Objects.size()));
  for (const TSavedObject& o : g.Objects) {
    w.I32(o.LastFrame);
    w.I32(o.Clock);
  }
  w.EndSection();
}

void WriteUnitsAndBullets(TWriter& w, const TSavedGame& g) {
  w.BeginSection("UNIT");
  w.I32(static_cast<int32_t>(g.Units.size()));
  for (const TSavedUnit& u : g.Units) WriteFields(w, u, kUnitFields);
  w.EndSection();
  w.BeginSection("BULL");
  w.I32(static_cast<int32_t>(g.Bullets.size()));
  for (const TSavedBullet& b : g.Bullets) WriteFields(w, b, kBulletFields);
  w.EndSection();
}

void WriteBattle(TWriter& w, const TSavedGame& g) {
  w.BeginSection("BATL");
  w.I32(static_cast<int32_t>(g.Players.size()));
  w.I32(g.ActivePlayer);
  w.I32(g.ActiveHumanPlayer);
  w.I32(g.Turns);
  w.I32(g.Winner);
  for (const TSavedPlayer& p : g.Players) {
    w.I32(p.Kind);
    w.I32(p.TurnState);
    w.I32(p.PlanDone);
    // Table by table, not slot by slot: all throws, then all actions, then all done flags.
    for (const int32_t* a : {p.Throws, p.Actions, p.Done})
      for (int32_t k = 0; k < MaxHM; k++) w.I32(a[k]);
    w.I32(p.InArmy);
    // The whole army table is written whatever InArmy says, which keeps each player record at
    // PlayerFields values.
    for (int32_t a : p.Army) w.I32(a);
  }
  w.EndSection();
}

void WriteView(TWriter& w, const TSavedGame& g) {
  const view::TMapViewState& v = g.View;
  w.BeginSection("VIEW");
  // This order is the section's layout, and ReadView must take the values in the same one.
  for (int32_t x : {v.MapPosX, v.MapPosY, v.ScrollSpeedX, v.ScrollSpeedY, int32_t{v.ScrollClockStarted},
                    static_cast<int32_t>(v.ScrollLastTick), v.ScrollFrameTime[0], v.ScrollFrameTime[1],
                    v.ScrollFrameTime[2], v.BlockCursorI, v.BlockCursorJ, v.PathLen, g.Selected,
                    g.TransparentWalls, g.Bars.AP, g.Bars.HealthColumns})
    w.I32(x);
  w.EndSection();
}

void WriteLook(TWriter& w, const TSavedGame& g) {
  const TMapWindow::TLookState& l = g.Look;
  w.BeginSection("LOOK");
  w.U32(l.Clock);
  w.I32(l.Flicker.Drawn ? 1 : 0);
  w.U32(l.Flicker.Elapsed);
  for (int32_t k = 0; k < g.FlickerLights; k++)
    for (int32_t r : l.Flicker.Draw[static_cast<size_t>(k)]) w.I32(r);
  for (uint32_t word : l.Flicker.Rand.r) w.U32(word);
  w.I32(l.Flicker.Rand.pos);
  w.EndSection();
}

void WriteRules(TWriter& w, const TSavedGame& g) {
  w.BeginSection("RULE");
  w.I32(static_cast<int32_t>(g.Rules));
  w.EndSection();
}

// Free-rule games are written without the section, as before, so that they stay readable everywhere.
void WriteRulesIfSet(TWriter& w, const TSavedGame& g) {
  if (g.Rules != TRuleSet::Free) WriteRules(w, g);
}

void ReadRulesPayload(TReader& in, TSavedGame* g) {
  g->Rules = static_cast<TRuleSet>(in.Ranged("the rule set", static_cast<int32_t>(TRuleSet::Free),
                                             static_cast<int32_t>(TRuleSet::Tactics)));
}

void ReadRules(TReader& in, TSavedGame* g) {
  in.EnterSection("RULE", "rule");
  ReadRulesPayload(in, g);
  in.LeaveSection();
}

void ReadTiles(TReader& in, TSavedGame* g) {
  in.EnterSection("TILE", "tile");
  g->SizeI = in.Ranged("the grid's size i", 1, INT32_MAX);
  g->SizeJ = in.Ranged("the grid's size j", 1, INT32_MAX);
  // One door byte and one mask word per tile; the section's length bounds the allocation.
  const int64_t tiles = int64_t{g->SizeI} * g->SizeJ;
  if (in.Ok() && tiles > static_cast<int64_t>(in.Remaining() / 5)) in.Fail("the tile section ends early");
  if (!in.Ok()) return;
  g->Doors.resize(static_cast<size_t>(tiles));
  in.Bytes(g->Doors.data(), g->Doors.size());
  g->Mask.resize(static_cast<size_t>(tiles));
  for (int32_t& m : g->Mask) m = in.Ranged("a unit mask entry", 0, MaxHM);
  if (in.Ok() && in.Remaining() > 0) {
    const int32_t n = in.Count("the level's name length", MaxLevelNameBytes, 1);
    if (in.Ok() && n == 0) in.Fail("the level's name is empty");
    g->Level.assign(static_cast<size_t>(in.Ok() ? n : 0), '\0');
    in.Bytes(g->Level.data(), g->Level.size());
  }
  in.LeaveSection();
}

void ReadObjects(TReader& in, TSavedGame* g) {
  in.EnterSection("OBJS", "object");
  const int32_t n = in.Count("the object count", MaxSavedObjects, 8);
  for (int32_t k = 0; k < n && in.Ok(); k++) {
    TSavedObject o;
    o.LastFrame = in.Ranged("an object's frame", 0, 255);
    o.Clock = in.Ranged("an object's clock", 0, INT32_MAX);
    g->Objects.push_back(o);
  }
  in.LeaveSection();
}

void ReadUnits(TReader& in, TSavedGame* g) {
  in.EnterSection("UNIT", "unit");
  const int32_t n = in.Count("the unit count", MaxHM, sizeof(kUnitFields) / sizeof(kUnitFields[0]) * 4);
  // The slots of the roster of the level played.
  const int32_t slots = Map ? static_cast<int32_t>(Map->Level.units.size()) : MaxHM;
  for (int32_t k = 0; k < n && in.Ok(); k++) {
    TSavedUnit u;
    ReadFields(in, "a unit's", &u, kUnitFields);
    if (in.Ok() && u.Slot >= slots)
      in.Fail("a unit's slot " + std::to_string(u.Slot) + " lies outside 0.." + std::to_string(slots - 1));
    if (in.Ok() && !g->Units.empty() && u.Slot <= g->Units.back().Slot)
      in.Fail("the units are not in ascending slots");
    g->Units.push_back(u);
  }
  in.LeaveSection();
}

void ReadBullets(TReader& in, TSavedGame* g) {
  in.EnterSection("BULL", "projectile");
  const int32_t n =
      in.Count("the projectile count", MaxBullets, sizeof(kBulletFields) / sizeof(kBulletFields[0]) * 4);
  for (int32_t k = 0; k < n && in.Ok(); k++) {
    TSavedBullet b;
    ReadFields(in, "a projectile's", &b, kBulletFields);
    g->Bullets.push_back(b);
  }
  in.LeaveSection();
}

// Called for humans too, because player records all have the same layout.
void ReadComputerPlan(TReader& in, TSavedPlayer* p) {
  p->PlanDone = in.Ranged("a player's plan flag", 0, 1);
  for (int32_t& t : p->Throws) t = in.Ranged("a unit's throws", 0, TComputerPlayer::ThrowsPerUnit);
  for (int32_t& a : p->Actions) a = in.Ranged("a unit's orders", 0, TComputerPlayer::MaxActionsPerUnit);
  for (int32_t& d : p->Done) d = in.Ranged("a unit's done flag", 0, 1);
}

void ReadBattle(TReader& in, TSavedGame* g) {
  in.EnterSection("BATL", "battle");
  const int32_t n = in.Count("the player count", MaxPlayers, PlayerFieldCount * 4);
  g->ActivePlayer = in.Ranged("the active player", 0, n - 1);
  g->ActiveHumanPlayer = in.Ranged("the human player on turn", -1, n - 1);
  g->Turns = in.Ranged("the turn count", 1, MaxTurns);
  g->Winner = in.Ranged("the winner", -1, n - 1);
  for (int32_t k = 0; k < n && in.Ok(); k++) {
    TSavedPlayer p;
    p.Kind = in.Ranged("a player's kind", PlayerHuman, INT32_MAX);
    if (in.Ok() && p.Kind != PlayerHuman && (p.Kind & 3) == 0)
      in.Fail("a player's kind is neither a human nor a computer");
    // A computer counts its slices up to its turn's limit.
    p.TurnState =
        in.Ranged("a player's turn state", 0, p.Kind == PlayerHuman ? 1 : TComputerPlayer::MaxSlices);
    ReadComputerPlan(in, &p);
    p.InArmy = in.Ranged("a player's army size", 0, MaxArmy);
    for (int32_t& a : p.Army) a = in.Ranged("an army entry", -1, MaxHM - 1);
    g->Players.push_back(p);
  }
  in.LeaveSection();
}

void ReadView(TReader& in, TSavedGame* g) {
  view::TMapViewState& v = g->View;
  in.EnterSection("VIEW", "view");
  // The fields read here without a range are judged later by MW->CheckViewState, through
  // CheckView.
  v.MapPosX = in.I32();
  v.MapPosY = in.I32();
  v.ScrollSpeedX = in.I32();
  v.ScrollSpeedY = in.I32();
  v.ScrollClockStarted = in.Ranged("the scroll clock flag", 0, 1) != 0;
  v.ScrollLastTick = static_cast<uint32_t>(in.Ranged("the scroll clock", 0, INT32_MAX));
  for (int32_t& t : v.ScrollFrameTime) t = in.I32();
  v.BlockCursorI = in.I32();
  v.BlockCursorJ = in.I32();
  v.PathLen = in.I32();
  g->Selected = in.Ranged("the selected unit", -1, MaxHM - 1);
  g->TransparentWalls = in.Ranged("the wall mode", 0, 1);
  g->Bars.AP = in.Ranged("the status bar's action points", 0, MaxStat);
  g->Bars.HealthColumns = in.Ranged("the status bar's health", 0, StatusBarColumns);
  in.LeaveSection();
}

void ReadLook(TReader& in, TSavedGame* g) {
  TMapWindow::TLookState& l = g->Look;
  in.EnterSection("LOOK", "look");
  l.Clock = in.U32();
  l.Flicker.Drawn = in.Ranged("the flicker's drawn flag", 0, 1) != 0;
  l.Flicker.Elapsed = static_cast<uint32_t>(in.Ranged("the flicker's clock", 0, INT32_MAX));
  // The numbers of as many lights as the section has room for besides its other fields.
  const size_t numbers =
      in.Remaining() > LookFixedBytes - 12 ? (in.Remaining() - (LookFixedBytes - 12)) / 12 : 0;
  if (in.Ok() && numbers > size_t(MaxFlickerLights))
    in.Fail("the look section holds the flicker of more than " + std::to_string(MaxFlickerLights) +
            " lights");
  g->FlickerLights = in.Ok() ? static_cast<int32_t>(numbers) : 0;
  l.Flicker.Draw = {};
  for (int32_t k = 0; k < g->FlickerLights; k++)
    for (int32_t& r : l.Flicker.Draw[static_cast<size_t>(k)]) r = in.Ranged("a flicker number", 0, INT32_MAX);
  for (uint32_t& word : l.Flicker.Rand.r) word = in.U32();
  l.Flicker.Rand.pos = in.Ranged("the flicker generator's position", 0, 33);
  in.LeaveSection();
  g->HasLook = in.Ok();
}

// The sections that may follow "LOOK": absent when they hold nothing to
// keep. `write` appends the whole section (tag and length included) or
// nothing; `read` parses its payload, entered as the current section.
struct TOptionalSection {
  const char* tag;
  const char* name;  // for messages: "the <name> section"
  void (*write)(TWriter& w, const TSavedGame& g);
  void (*read)(TReader& in, TSavedGame* g);
};
constexpr TOptionalSection kOptionalSections[] = {
    {"RULE", "rule", WriteRulesIfSet, ReadRulesPayload},  // the rule set; absent for the free rules
};

void WriteOptional(TWriter& w, const TSavedGame& g) {
  for (const TOptionalSection& o : kOptionalSections) o.write(w, g);
}

// The optional sections up to the end of the body, each known and at most once.
void ReadOptional(TReader& in, TSavedGame* g) {
  if (in.Ok() && in.Remaining() > MaxOptionalSectionBytes)
    return in.Fail("it holds more after its sections than any saved game");
  bool seen[std::size(kOptionalSections)] = {};
  while (in.Ok() && in.Remaining() > 0) {
    char tag[4] = {};
    if (!in.Peek(tag, 4)) return in.Fail("the file holds more than its sections");
    size_t k = 0;
    while (k < std::size(kOptionalSections) && std::memcmp(kOptionalSections[k].tag, tag, 4) != 0) k++;
    if (k == std::size(kOptionalSections))
      return in.Fail("it holds a section this game does not know (\"" + OneLine(std::string(tag, 4)) + "\")");
    if (seen[k]) return in.Fail(std::string("the ") + kOptionalSections[k].name + " section comes twice");
    seen[k] = true;
    in.EnterSection(kOptionalSections[k].tag, kOptionalSections[k].name);
    kOptionalSections[k].read(in, g);
    in.LeaveSection();
  }
}

// The level's file name a body holds at the end of its tile section; empty
// when it holds none or the section cannot be read.
std::string SavedLevelName(const uint8_t* body, size_t size) {
  TReader in(body, size);
  in.EnterSection("TILE", "tile");
  const int64_t tiles = int64_t{in.Ranged("", 1, INT32_MAX)} * in.Ranged("", 1, INT32_MAX);
  if (!in.Ok() || tiles > static_cast<int64_t>(in.Remaining() / 5)) return "";
  in.Skip(static_cast<size_t>(tiles) * 5);  // the doors and the mask
  if (!in.Ok() || in.Remaining() == 0) return "";
  const int32_t n = in.Count("", MaxLevelNameBytes, 1);
  std::string name(static_cast<size_t>(in.Ok() ? n : 0), '\0');
  in.Bytes(name.data(), name.size());
  return in.Ok() ? name : "";
}

// The header's magic and version: "" when this game reads the version.
std::string CheckVersion(const uint8_t* data, size_t size, uint32_t* versionOut) {
  if (size < HeaderBytes) return "the file is too short for a saved game";
  if (std::memcmp(data, Magic, 4) != 0) return "it is not a saved game";
  TReader in(data + 4, 4);
  const uint32_t version = in.U32();
  if (version < OldestFormatVersion || version > FormatVersion)
    return "it was written in format version " + std::to_string(version) + "; this game reads versions " +
           std::to_string(OldestFormatVersion) + " to " + std::to_string(FormatVersion);
  *versionOut = version;
  return "";
}

// The body's length and checksum as the header gives them: "" when they match the file.
std::string CheckBody(const uint8_t* data, size_t size) {
  TReader in(data + 12, 8);
  const uint32_t length = in.U32(), crc = in.U32();
  if (length != size - HeaderBytes)
    return length > size - HeaderBytes ? "the file ends early" : "the file goes on after the saved game";
  if (crc != Crc(data + HeaderBytes, length)) return "its checksum does not match: the file is damaged";
  return "";
}

// The header: "" when it announces a body of a version this game reads, for this map.
std::string CheckHeader(const uint8_t* data, size_t size, uint32_t* versionOut) {
  if (std::string why = CheckVersion(data, size, versionOut); !why.empty()) return why;
  TReader in(data + 8, HeaderBytes - 8);
  const uint32_t mapCrc = in.U32(), length = in.U32(), crc = in.U32();
  if (!Map || mapCrc != Map->FileCrc) {
    // A save of another level says which, when its body is whole.
    if (Map && length == size - HeaderBytes && crc == Crc(data + HeaderBytes, length)) {
      const std::string level = SavedLevelName(data + HeaderBytes, length);
      if (!level.empty() && level != Map->FileName) return detail::OtherLevel(level);
    }
    return "it belongs to another map";
  }
  return CheckBody(data, size);
}

}  // namespace

// The look as the file holds it, for comparisons.
static std::vector<uint8_t> LookBytes(const TSavedGame& game) {
  TSavedGame g;
  g.Look = game.Look;
  g.FlickerLights = game.FlickerLights;
  TWriter w;
  WriteLook(w, g);
  return w.Take();
}

size_t MaxSaveBytes(int32_t sizeI, int32_t sizeJ) {
  constexpr uint64_t section = 8, unitBytes = std::size(kUnitFields) * 4,
                     bulletBytes = std::size(kBulletFields) * 4;
  const uint64_t tiles = uint64_t(std::max(sizeI, 0)) * uint64_t(std::max(sizeJ, 0));
  const uint64_t most = HeaderBytes + section + 8 + tiles * 5 + 4 + MaxLevelNameBytes  // TILE
                        + section + 4 + MaxSavedObjects * 8                            // OBJS
                        + section + 4 + MaxHM * unitBytes                              // UNIT
                        + section + 4 + MaxBullets * bulletBytes                       // BULL
                        + section + 20 + MaxPlayers * PlayerFieldCount * 4             // BATL
                        + section + 16 * 4                                             // VIEW
                        + section + LookFixedBytes + MaxFlickerLights * 12             // LOOK
                        + MaxOptionalSectionBytes;
  // The body's length is a u32; and no more than memory can hold.
  return size_t(std::min<uint64_t>({most, LargestSaveBytes, uint64_t(SIZE_MAX)}));
}

bool TSavedGame::operator==(const TSavedGame& o) const {
  return SizeI == o.SizeI && SizeJ == o.SizeJ && Doors == o.Doors && Mask == o.Mask && Objects == o.Objects &&
         Units == o.Units && Bullets == o.Bullets && ActivePlayer == o.ActivePlayer &&
         ActiveHumanPlayer == o.ActiveHumanPlayer && Turns == o.Turns && Winner == o.Winner &&
         Players == o.Players && View == o.View && Selected == o.Selected &&
         TransparentWalls == o.TransparentWalls && Bars.AP == o.Bars.AP &&
         Bars.HealthColumns == o.Bars.HealthColumns && HasLook == o.HasLook && Level == o.Level &&
         Rules == o.Rules && (!HasLook || LookBytes(*this) == LookBytes(o));
}

namespace {
void WriteMatch(TWriter& w, const TSavedGame& g) {
  WriteTiles(w, g);
  WriteObjects(w, g);
  WriteUnitsAndBullets(w, g);
  WriteBattle(w, g);
}
}  // namespace

uint32_t MatchStateHash(const TSavedGame& g) {
  // The map objects' animation is left out: it moves where the view draws
  // them, so two machines with different views would differ by it.
  TWriter w;
  WriteTiles(w, g);
  WriteUnitsAndBullets(w, g);
  WriteBattle(w, g);
  if (g.Rules != TRuleSet::Free) WriteRules(w, g);  // as the file keeps them
  const std::vector<uint8_t> b = w.Take();
  return Crc(b.data(), b.size());
}

std::vector<uint8_t> EncodeSave(const TSavedGame& g, uint32_t mapCrc) {
  TWriter body;
  WriteMatch(body, g);
  WriteView(body, g);
  WriteLook(body, g);
  WriteOptional(body, g);
  const std::vector<uint8_t> b = body.Take();
  TWriter file;
  file.Tag(Magic);
  file.U32(FormatVersion);
  file.U32(mapCrc);
  file.U32(static_cast<uint32_t>(b.size()));
  file.U32(Crc(b.data(), b.size()));
  std::vector<uint8_t> out = file.Take();
  out.insert(out.end(), b.begin(), b.end());
  return out;
}

std::string SavedLevelOf(const uint8_t* data, size_t size) {
  if (size < HeaderBytes || std::memcmp(data, Magic, 4) != 0) return "";
  TReader in(data + 4, HeaderBytes - 4);
  in.U32(), in.U32();
  const uint32_t length = in.U32(), crc = in.U32();
  if (length != size - HeaderBytes || crc != Crc(data + HeaderBytes, length)) return "";
  return SavedLevelName(data + HeaderBytes, length);
}

bool DecodeSave(const uint8_t* data, size_t size, TSavedGame* out, std::string* why) {
  uint32_t version = 0;
  *why = CheckHeader(data, size, &version);
  if (!why->empty()) return false;
  TSavedGame g;
  TReader in(data + HeaderBytes, size - HeaderBytes);
  ReadTiles(in, &g);
  ReadObjects(in, &g);
  ReadUnits(in, &g);
  ReadBullets(in, &g);
  ReadBattle(in, &g);
  ReadView(in, &g);
  if (version >= 2) ReadLook(in, &g);
  if (version >= 2) ReadOptional(in, &g);
  if (in.Ok() && in.Remaining() != 0) in.Fail("the file holds more than its sections");
  *why = in.Ok() ? detail::CheckAgainstGame(g) : in.Why();
  if (!why->empty()) return false;
  *out = std::move(g);
  return true;
}

bool ReadSaveRules(const uint8_t* data, size_t size, TRuleSet* rules, std::string* why) {
  uint32_t version = 0;
  *why = CheckVersion(data, size, &version);
  if (why->empty()) *why = CheckBody(data, size);
  if (!why->empty()) return false;
  // Each section is a tag, a u32 length and its payload: step over the others.
  TSavedGame g;
  size_t at = HeaderBytes;
  while (size - at >= 8 && std::memcmp(data + at, "RULE", 4) != 0) {
    TReader length(data + at + 4, 4);
    const uint32_t len = length.U32();
    if (len > size - at - 8) {
      *why = "a section ends early";
      return false;
    }
    at += 8 + len;
  }
  if (at < size) {
    TReader in(data + at, size - at);
    ReadRules(in, &g);
    *why = in.Why();
    if (!in.Ok()) return false;
  }
  *rules = g.Rules;
  return true;
}

}  // namespace save
