// Taking the running game into a saved record, putting a record back, and
// the save file itself.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "base/regular_file.h"
#include "save/save_local.h"

namespace save {
namespace {

using detail::kBulletFields;
using detail::kUnitFields;

// The ms from `then` to `now` as the clocks' rules read them (a signed
// difference): a clock ahead of `now` (the game time went back, or jumped
// by 2^31 ms or more) has nothing to catch up on and is kept as 0, so a
// saved offset is never negative.
int32_t Since(uint32_t now, uint32_t then) { return std::max(static_cast<int32_t>(now - then), 0); }
// The same for the clocks that catch up on at most MaxCatchUpMs (an unsigned
// difference): any offset past INT32_MAX reads as the same long pause.
uint32_t SinceCapped(uint32_t elapsed) { return std::min<uint32_t>(elapsed, INT32_MAX); }
uint32_t Before(uint32_t now, int32_t elapsed) { return now - static_cast<uint32_t>(elapsed); }

// Walks the field table and skips rows whose live member is null, namely the slot and the clocks.
// The caller has to fill those itself.
template <class Rec, class Live, size_t N>
void CopyOut(const Live& live, Rec* r, const detail::TField<Rec, Live> (&fields)[N]) {
  for (const auto& f : fields)
    if (f.live) r->*(f.saved) = live.*(f.live);
}

template <class Rec, class Live, size_t N>
void CopyIn(const Rec& r, Live* live, const detail::TField<Rec, Live> (&fields)[N]) {
  for (const auto& f : fields)
    if (f.live) live->*(f.live) = r.*(f.saved);
}

// A closed door and a wall without a door both give 0. ApplyDoors tells them apart by looking at
// the live map entry, so the record need not.
uint8_t DoorBits(const TMapEntry& e) {
  auto open = [](uint32_t wall, uint32_t kind) { return wall != 0 && kind == WallDoorOpen; };
  return static_cast<uint8_t>((open(e.LWall, e.LWObj) ? DoorWestOpen : 0) |
                              (open(e.RWall, e.RWObj) ? DoorNorthOpen : 0));
}

void CaptureMap(TSavedGame* g, uint32_t now) {
  g->SizeI = Map->SizeI;
  g->SizeJ = Map->SizeJ;
  // One byte per map entry in storage order; ApplyDoors relies on the same index.
  for (const TMapEntry& e : Map->Map) g->Doors.push_back(DoorBits(e));
  g->Mask = Map->HMMask;
  for (int32_t k = 0; k < Map->SC.TotalObjects; k++) {
    const TMapObject& o = Map->SC.Objects[k];
    g->Objects.push_back({o.LastFrame, Since(now, o.LastTime)});
  }
  // Empty slots are skipped, so a unit's position in the list is not its slot and Slot has to be
  // stored with it.
  for (int32_t s = 0; s < MaxHM; s++) {
    const THM* hm = Map->GetHM(s);
    if (!hm) continue;
    TSavedUnit u;
    CopyOut(*hm, &u, kUnitFields);
    u.Slot = s;
    u.Clock = Since(now, hm->LastTime);
    g->Units.push_back(u);
  }
  for (int32_t k = 0; k < Map->Bullets && k < MaxBullets; k++) {
    const TBullet* b = Map->Bullet[k];
    if (!b) continue;
    TSavedBullet r;
    CopyOut(*b, &r, kBulletFields);
    r.MoveClock = Since(now, b->LastTimeMove);
    r.DrawClock = Since(now, b->LastTimeDraw);
    g->Bullets.push_back(r);
  }
}

// The plan travels as a TTurnState value in both directions, so the computer player's own members
// are reached only through GetTurnState and SetTurnState.
void CaptureComputerPlan(const TComputerPlayer& c, TSavedPlayer* r) {
  const TComputerPlayer::TTurnState t = c.GetTurnState();
  r->TurnState = t.Slices;
  r->PlanDone = t.PlanDone;
  for (int32_t k = 0; k < MaxHM; k++) {
    r->Throws[k] = t.Throws[k];
    r->Actions[k] = t.Actions[k];
    r->Done[k] = t.Done[k];
  }
}

void ApplyComputerPlan(const TSavedPlayer& r, TComputerPlayer* c) {
  TComputerPlayer::TTurnState t;
  t.Slices = r.TurnState;
  t.PlanDone = r.PlanDone != 0;
  for (int32_t k = 0; k < MaxHM; k++) {
    t.Throws[k] = r.Throws[k];
    t.Actions[k] = r.Actions[k];
    t.Done[k] = r.Done[k] != 0;
  }
  c->SetTurnState(t);
}

void CaptureBattle(TSavedGame* g) {
  g->ActivePlayer = Battle->ActivePlayer;
  g->ActiveHumanPlayer = Battle->ActiveHumanPlayer;
  g->Turns = Battle->Turns;
  g->Winner = Battle->Winner;
  for (int32_t k = 0; k < Battle->Players && k < MaxPlayers; k++) {
    TVornPlayer* p = Battle->Player[k];
    TSavedPlayer r;
    if (p->IsHuman()) {
      r.TurnState = p->TurnFinished() ? 1 : 0;
    } else {
      r.Kind = PlayerComputer;
      if (auto* c = dynamic_cast<TComputerPlayer*>(p)) {
        CaptureComputerPlan(*c, &r);
        const TStrength s = c->Strength();
        r.Kind = ComputerKind(s == TStrength::Easy   ? PlayerComputerEasy
                              : s == TStrength::Hard ? PlayerComputerHard
                                                     : PlayerComputer,
                              c->Seed());
      }
    }
    r.InArmy = p->InArmy;
    std::copy(std::begin(p->Army), std::end(p->Army), r.Army);
    g->Players.push_back(r);
  }
}

// Expects a record taken from a map with the same layout, since Doors is indexed straight into the
// live map.
void ApplyDoors(const TSavedGame& g) {
  for (size_t t = 0; t < g.Doors.size(); t++) {
    TMapEntry& e = Map->Map[t];
    auto set = [](uint32_t wall, uint32_t kind, bool open) {
      // Only an entry that already is a door changes state. Any other kind is written back as it
      // was, so a record can open or close doors but cannot create one.
      const bool door = wall != 0 && (kind == WallDoorClosed || kind == WallDoorOpen);
      return door ? (open ? WallDoorOpen : WallDoorClosed) : kind;
    };
    e.LWObj = set(e.LWall, e.LWObj, g.Doors[t] & DoorWestOpen) & 3;
    e.RWObj = set(e.RWall, e.RWObj, g.Doors[t] & DoorNorthOpen) & 3;
  }
}

// The units of the record, in their slots: missing ones are made as the
// level makes them, surplus ones are removed. The unit mask is written as a
// whole at the end, so nothing is logged as a collision on the way.
void ApplyUnits(const TSavedGame& g, uint32_t now) {
  std::fill(Map->HMMask.begin(), Map->HMMask.end(), 0);
  bool keep[MaxHM] = {};
  // Marks the slots the record fills, so that the next loop removes only units without a saved
  // counterpart.
  for (const TSavedUnit& u : g.Units) keep[u.Slot] = true;
  for (int32_t s = 0; s < MaxHM; s++) {
    THM* hm = Map->GetHM(s);
    if (!hm) continue;
    hm->PosI = hm->PosJ = -1;  // off the map without touching the cleared mask
    if (!keep[s]) Map->KillHM(s);
  }
  for (const TSavedUnit& u : g.Units) {
    // A unit still in its slot is reused and overwritten; a new one is made only where the slot is
    // empty.
    THM* hm = Map->GetHM(u.Slot) ? Map->GetHM(u.Slot) : Map->CreateLevelUnit(u.Slot);
    CopyIn(u, hm, kUnitFields);
    hm->LastTime = Before(now, u.Clock);
    // Selection is not part of the unit record; ApplyGame restores it at the end through
    // RestoreHM.
    hm->Selected = 0;
  }
  Map->HMMask = g.Mask;
}

void ApplyBullets(const TSavedGame& g, uint32_t now) {
  // All slots are emptied and the count reset before the first AddBullet, so the saved bullets are
  // added to an empty list.
  for (int32_t k = 0; k < MaxBullets; k++) {
    delete Map->Bullet[k];
    Map->Bullet[k] = nullptr;
  }
  Map->Bullets = 0;
  for (const TSavedBullet& r : g.Bullets) {
    // FromTag is the thrower's slot plus one, with 0 for none: 3 looks up slot 2. The units must
    // therefore be in place already.
    TBullet* b =
        Map->AddBullet(r.FromTag ? Map->GetHM(r.FromTag - 1) : nullptr, FireballName, r.PosI, r.PosJ);
    b->LoadSkin(Map->RM, FireballSkin);
    // Comes after AddBullet and LoadSkin so that the saved fields, the picture and creation slot
    // among them, overwrite whatever those calls set.
    CopyIn(r, b, kBulletFields);
    b->LastTimeMove = Before(now, r.MoveClock);
    b->LastTimeDraw = Before(now, r.DrawClock);
  }
}

void ApplyBattle(const TSavedGame& g) {
  Battle->ActivePlayer = g.ActivePlayer;
  Battle->ActiveHumanPlayer = g.ActiveHumanPlayer;
  Battle->Turns = g.Turns;
  Battle->Winner = g.Winner;
  for (size_t k = 0; k < g.Players.size(); k++) {
    TVornPlayer* p = Battle->Player[k];
    const TSavedPlayer& r = g.Players[k];
    if (auto* h = dynamic_cast<THumanPlayer*>(p)) h->SetFinished(r.TurnState != 0);
    if (auto* c = dynamic_cast<TComputerPlayer*>(p)) {
      ApplyComputerPlan(r, c);
      const int32_t code = r.Kind & 3;
      c->SetStrength(code == PlayerComputerEasy   ? TStrength::Easy
                     : code == PlayerComputerHard ? TStrength::Hard
                                                  : TStrength::Normal,
                     static_cast<uint32_t>(r.Kind) >> 2);
    }
    p->InArmy = r.InArmy;
    std::copy(std::begin(r.Army), std::end(r.Army), p->Army);
  }
}

// The most bytes a save of the grid its first bytes declare may take (the
// tile section's sizes follow the header and the section's tag and length).
size_t DeclaredMost(const std::vector<uint8_t>& first) {
  auto i32 = [&](size_t at) {
    return static_cast<int32_t>(uint32_t(first[at]) | uint32_t(first[at + 1]) << 8 |
                                uint32_t(first[at + 2]) << 16 | uint32_t(first[at + 3]) << 24);
  };
  const size_t sizes = HeaderBytes + 8;
  return first.size() >= sizes + 8 ? MaxSaveBytes(i32(sizes), i32(sizes + 4)) : MaxSaveBytes(0, 0);
}

// Reads the file at path whole, if it is a regular file of at most `most`
// bytes; `most` 0: as many as a save of the grid it declares may take.
bool ReadWhole(const std::string& path, size_t most, std::vector<uint8_t>* bytes, std::string* why) {
  std::FILE* f = nullptr;
  const OpenResult opened = OpenRegularFile(path.c_str(), &f);
  if (opened != OpenResult::Ok) {
    *why = opened == OpenResult::NotRegular ? "it is not a regular file" : "it cannot be opened";
    return false;
  }
  uint8_t chunk[1 << 16];
  size_t n = 0;
  while ((most == 0 || bytes->size() <= most) && (n = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
    bytes->insert(bytes->end(), chunk, chunk + n);
    if (most == 0) most = DeclaredMost(*bytes);
  }
  const bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (failed) *why = "it cannot be read";
  if (!failed && most != 0 && bytes->size() > most) *why = "it is far larger than any saved game of this map";
  return why->empty();
}

}  // namespace

TSavedGame CaptureGame(uint32_t now) {
  TSavedGame g;
  CaptureMap(&g, now);
  CaptureBattle(&g);
  g.View = MW->GetViewState();
  // Before the first scroll the window's clock holds nothing to keep.
  g.View.ScrollLastTick = g.View.ScrollClockStarted ? SinceCapped(now - g.View.ScrollLastTick) : 0;
  const THM* selected = SW->GetHM();
  g.Selected = selected ? selected->Tag - 1 : -1;
  g.TransparentWalls = SW->TransparentWalls;
  g.Bars = SW->PaintedBars();
  g.HasLook = true;
  g.Look = MW->GetLookState(now);
  g.Look.Flicker.Elapsed = SinceCapped(g.Look.Flicker.Elapsed);
  g.FlickerLights = static_cast<int32_t>(Map->Level.lights.size());
  g.Level = Map->FileName;
  g.Rules = Battle->Rules.Set;
  return g;
}

void ApplyGame(const TSavedGame& g, uint32_t now) {
  ApplyDoors(g);
  ApplyUnits(g, now);
  ApplyBullets(g, now);
  for (size_t k = 0; k < g.Objects.size(); k++) {
    Map->SC.Objects[k].LastFrame = static_cast<uint8_t>(g.Objects[k].LastFrame);
    Map->SC.Objects[k].LastTime = Before(now, g.Objects[k].Clock);
  }
  ApplyBattle(g);
  Battle->Rules.Set = g.Rules;
  view::TMapViewState v = g.View;
  v.ScrollLastTick = Before(now, static_cast<int32_t>(g.View.ScrollLastTick));
  MW->SetViewState(v);
  SW->TransparentWalls = g.TransparentWalls;
  SW->RestoreHM(g.Selected >= 0 ? Map->GetHM(g.Selected) : nullptr, g.Bars);
  if (g.HasLook) MW->SetLookState(g.Look, now);
}

bool SaveGame(const std::string& path, uint32_t now, std::string* why) {
  if (!Map || !MW || !SW || !Battle) {
    *why = "there is no game";
    return false;
  }
  const std::vector<uint8_t> bytes = EncodeSave(CaptureGame(now), Map->FileCrc);
  // Written only if it loads: a state the loader would refuse is reported, not kept.
  TSavedGame back;
  if (bytes.size() > MaxSaveBytes(Map->SizeI, Map->SizeJ) ||
      !DecodeSave(bytes.data(), bytes.size(), &back, why)) {
    if (why->empty()) *why = "it is larger than the loader takes";
    *why = "the game's state would not load again (" + *why + ")";
    return false;
  }
  return ReplaceFile(path, bytes.data(), bytes.size(), why);
}

bool LoadGame(const std::string& path, uint32_t now, std::string* why) {
  if (!Map || !MW || !SW || !Battle) {
    *why = "there is no game";
    return false;
  }
  std::vector<uint8_t> bytes;
  if (!ReadWhole(path, MaxSaveBytes(Map->SizeI, Map->SizeJ), &bytes, why)) return false;
  TSavedGame g;
  if (!DecodeSave(bytes.data(), bytes.size(), &g, why)) return false;
  ApplyGame(g, now);
  return true;
}

std::string SavedLevel(const std::string& path) {
  std::vector<uint8_t> bytes;
  std::string why;
  return ReadWhole(path, 0, &bytes, &why) ? SavedLevelOf(bytes.data(), bytes.size()) : "";
}

bool ReadSaveRules(const std::string& path, TRuleSet* rules, std::string* why) {
  std::vector<uint8_t> bytes;
  return ReadWhole(path, 0, &bytes, why) && ReadSaveRules(bytes.data(), bytes.size(), rules, why);
}

}  // namespace save
