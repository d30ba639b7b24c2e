// Whole games of computers on one level, played by the match alone (no
// window, no drawing, the game time handed in 16 ms a frame), and the ways
// between the sides as the game's path search counts them: for the tests
// that every level plays to a winner and every dungeon is fair.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "battle/level_choice.h"
#include "battle/match.h"
#include "battle/rules.h"
#include "map/map.h"
#include "units/hm.h"

namespace leveltest {

// The most turns a game of computers takes on any shipped level or dungeon
// (every side's turn counts), as the README states.
constexpr int32_t TurnBound = 120;

struct TGameResult {
  bool started = false;
  std::string refusal;
  int32_t sides = 0;
  int32_t turns = 0;
  int32_t winner = -1;
};

// Plays `level` with a computer on every side under `rules` until a side has
// won or the turn bound is passed.
inline TGameResult PlayComputers(const TLevelChoice& level, TRuleSet rules, TResourceManager* rm,
                                 TVideo* video) {
  TGameResult r;
  TMatch match(video);
  TMatch::MakeCurrent(&match);
  const PlayerKind kinds[MaxSides] = {PlayerKind::Computer, PlayerKind::Computer, PlayerKind::Computer,
                                      PlayerKind::Computer};
  uint32_t now = 1000;
  const TMapLoadResult started = match.Start(level, rm, kinds, MaxSides, now);
  r.started = static_cast<bool>(started);
  r.refusal = started.Reason;
  if (r.started) {
    match.Battle().Rules.Set = rules;
    r.sides = match.Battle().Players;
    // A turn is played within a frame; dying and flying take a few more.
    for (int32_t frame = 0;
         frame < 40 * TurnBound && !match.Battle().GameOver() && match.Battle().Turns <= TurnBound; frame++)
      match.AdvanceTo(now += 16);
    r.turns = match.Battle().Turns;
    r.winner = match.Battle().Winner;
  }
  TMatch::MakeCurrent(nullptr);
  return r;
}

// Per side of the loaded map's roster: the cheapest walk from one of its
// units to an enemy's tile (doors opened, no unit in the way), NoPath when
// none is reachable.
inline std::vector<int32_t> NearestEnemyCosts(TMap* map) {
  const std::vector<int32_t> mask = map->HMMask;
  std::fill(map->HMMask.begin(), map->HMMask.end(), 0);
  const TLevel& level = map->Level;
  std::vector<int32_t> nearest(level.sides.size(), NoPath);
  TCostField field;
  TFieldRule rule;
  rule.closedDoorsOpen = true;
  for (const TLevelUnit& u : level.units) {
    map->CostField(&field, u.posi, u.posj, rule, NoPath - 1);
    for (const TLevelUnit& e : level.units)
      if (e.side != u.side)
        nearest[size_t(u.side)] = std::min(nearest[size_t(u.side)],
                                           field.Cost[size_t(e.posi) * size_t(map->SizeJ) + size_t(e.posj)]);
  }
  map->HMMask = mask;
  return nearest;
}

// A count from the environment (the long runs), or `fallback`.
inline int32_t EnvCount(const char* name, int32_t fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::atoi(v) : fallback;
}

// The dungeon of game k of a run: sizes 30..120 and 2..4 sides in turn.
inline std::string DungeonOfGame(int32_t k) {
  return DungeonName(static_cast<uint32_t>(1000 + k), 30 + (k * 37) % 91, 2 + k % 3);
}

}  // namespace leveltest
