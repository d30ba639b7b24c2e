// One match: a level's map (its units, projectiles and objects), the battle
// of one player per side, and the match's game time. The application holds
// the match it plays; the names Map and Battle reach that match's map and
// battle while it is the current one (battle/match.cpp's MakeCurrent).
// A match changes through the commands it is given and through Advance;
// what happened comes out as the map's events.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "battle/battle.h"
#include "battle/level_choice.h"
#include "map/map.h"

class TVideo;
class TResourceManager;

// Computer is the normal strength (TStrength::Normal), the plain rule.
enum class PlayerKind { Human, Computer, ComputerEasy, ComputerHard };
constexpr bool IsComputer(PlayerKind k) { return k != PlayerKind::Human; }
TStrength StrengthOf(PlayerKind k);  // Normal for a human

class TMatch {
 public:
  explicit TMatch(TVideo* video);  // an empty match: no level, no players
  ~TMatch();                       // its players, its battle, then its map and units
  TMatch(const TMatch&) = delete;
  TMatch& operator=(const TMatch&) = delete;

  // Loads level `file` with the pictures of `rm` at game time `now` and
  // gives each side a player: kinds[k] for side k < kindCount, a human for
  // the rest. "Human N" or "Computer N" (N = 1..4) has the roster's units of
  // its side, in slot order; the first side is on turn. A level that cannot
  // be loaded is refused (the match is then empty).
  TMapLoadResult Start(const char* file, TResourceManager* rm, const PlayerKind* kinds, int32_t kindCount,
                       uint32_t now);
  // The same on a resolved level specifier (battle/level_choice.h): its map
  // file, or the map compiled from its source or dungeon; a refused one is
  // refused here with its reasons (code RefusedLevelCode).
  TMapLoadResult Start(const TLevelChoice& level, TResourceManager* rm, const PlayerKind* kinds,
                       int32_t kindCount, uint32_t now);
  static constexpr int32_t RefusedLevelCode = 60;

  // The frame at game time `now`: the events of the last frame are cleared,
  // the time moves there, and the player on turn plays (TBattle::Process).
  void AdvanceTo(uint32_t now);
  TRefusal Issue(const TCommand& c) { return battle_.Issue(c); }
  // What the computers of the next Start are given: the seed that varies an
  // easy one's choices, and whether they log their decisions.
  void SetComputerOptions(uint32_t seed, bool logDecisions) { seed_ = seed, logDecisions_ = logDecisions; }

  TMap& Map() { return *map_; }
  TBattle& Battle() { return battle_; }
  const TEventLog& Events() const { return map_->Events; }
  uint32_t Now() const { return map_->Now; }

  // Makes this the match the names Map and Battle reach; null: none.
  static void MakeCurrent(TMatch* m);

 private:
  void CreatePlayers(const PlayerKind* kinds, int32_t kindCount);
  void DeletePlayers();

  uint32_t seed_ = 0;
  bool logDecisions_ = false;
  std::unique_ptr<TMap> map_;
  TBattle battle_;
  std::array<std::unique_ptr<TVornPlayer>, MaxPlayers> players_;
};
