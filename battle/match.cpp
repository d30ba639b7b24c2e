/*
 * Turns a level and a list of player kinds into a running match and steps it through time. Start
 * drops the former players, loads the map, and builds one player for each side only if the load
 * succeeded. AdvanceTo then moves the clock and lets the battle work. Computer decisions read the
 * global Battle, which MakeCurrent points at one match at a time.
 */
#include "battle/match.h"

#include <algorithm>
#include <string>

#include "units/hm.h"

TStrength StrengthOf(PlayerKind k) {
  return k == PlayerKind::ComputerEasy   ? TStrength::Easy
         : k == PlayerKind::ComputerHard ? TStrength::Hard
                                         : TStrength::Normal;
}

TMatch::TMatch(TVideo* video) : map_(std::make_unique<TMap>(video)) {}

// The globals are cleared only when they point at this match, so destroying another one leaves the
// current match in place.
TMatch::~TMatch() {
  if (::Map == map_.get()) MakeCurrent(nullptr);
  DeletePlayers();
}

// The default choice has an empty Refusal and so counts as playable; the file goes straight to the
// map loader.
TMapLoadResult TMatch::Start(const char* file, TResourceManager* rm, const PlayerKind* kinds,
                             int32_t kindCount, uint32_t now) {
  TLevelChoice level;
  level.File = file;
  return Start(level, rm, kinds, kindCount, now);
}

TMapLoadResult TMatch::Start(const TLevelChoice& level, TResourceManager* rm, const PlayerKind* kinds,
                             int32_t kindCount, uint32_t now) {
  DeletePlayers();
  // Assigned in place, so ::Battle stays valid if this match is current.
  battle_ = TBattle{};
  map_->Now = now;
  map_->Events.Clear();
  TMapLoadResult loaded;
  if (!level) {
    // The map is emptied as for a file the loader refuses.
    map_->LoadBytes({}, level.Name, nullptr);
    loaded = {level.Refusal, RefusedLevelCode};
  } else {
    loaded = level.File.empty() ? map_->LoadBytes(level.Bytes, level.Name, rm)
                                : map_->Load(level.File.c_str(), rm);
  }
  if (loaded) CreatePlayers(kinds, kindCount);
  return loaded;
}

void TMatch::CreatePlayers(const PlayerKind* kinds, int32_t kindCount) {
  static const char* const names[MaxSides][2] = {{"Human 1", "Computer 1"},
                                                 {"Human 2", "Computer 2"},
                                                 {"Human 3", "Computer 3"},
                                                 {"Human 4", "Computer 4"}};
  static_assert(MaxSides <= MaxPlayers);
  // Sides beyond the list are human: two kinds on a three-sided level leave side 2 to a human.
  auto kindOf = [&](int32_t side) { return side < kindCount ? kinds[side] : PlayerKind::Human; };
  const TLevel& level = map_->Level;
  const int32_t sides = std::min(static_cast<int32_t>(level.sides.size()), MaxSides);
  for (int32_t k = 0; k < sides; k++) {
    TMap* m = map_.get();
    if (kindOf(k) == PlayerKind::Human)
      players_[size_t(k)] = std::make_unique<THumanPlayer>(m, names[k][0]);
    else {
      auto c = std::make_unique<TComputerPlayer>(m, names[k][1], StrengthOf(kindOf(k)), seed_);
      c->LogDecisions = logDecisions_;
      players_[size_t(k)] = std::move(c);
    }
    TVornPlayer* p = players_[size_t(k)].get();
    // An army holds indices into level.units, and units past MaxArmy are left out.
    for (size_t slot = 0; slot < level.units.size() && p->InArmy < MaxArmy; slot++)
      if (level.units[slot].side == k) p->Army[p->InArmy++] = static_cast<int32_t>(slot);
    battle_.Player[k] = p;
  }
  battle_.Players = sides;
  // Until a human has come on turn none is the active human player.
  battle_.ActiveHumanPlayer = kindOf(0) == PlayerKind::Human ? 0 : -1;
}

void TMatch::DeletePlayers() {
  // The battle only borrows the players that players_ owns, so its pointers go first.
  for (int32_t k = 0; k < MaxPlayers; k++) battle_.Player[k] = nullptr;
  battle_.Players = 0;
  for (auto& p : players_) p.reset();
}

void TMatch::AdvanceTo(uint32_t now) {
  map_->Now = now;
  // Events last until the next step, so they must be read before it.
  map_->Events.Clear();
  battle_.Process();
}

void TMatch::MakeCurrent(TMatch* m) {
  ::Map = m ? m->map_.get() : nullptr;
  ::Battle = m ? &m->battle_ : nullptr;
}
