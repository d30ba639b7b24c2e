// Tournaments between two strengths of the computer: whole games played in
// process on given levels, each level with both sides swapped, an easy
// computer's seed varied from game to game; the result is the stronger
// one's win rate with its 95 % confidence interval.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "battle/match.h"

class TResourceManager;
class TVideo;

namespace tournament {

struct TGame {
  int32_t winner = -1;       // the side that won, -1 when none had after the bound of turns
  int32_t turns = 0;         // turns begun
  double slowestMs[2] = {};  // per side: the longest of its turns in wall time
};

// Plays level `file` with `first` on side 0 and `second` on side 1 (the
// level's other sides human, so it needs two) until a side has won or
// `maxTurns` turns have begun.
TGame PlayGame(TVideo* video, TResourceManager* rm, const std::string& file, PlayerKind first,
               PlayerKind second, uint32_t seed, int32_t maxTurns);

struct TPairing {
  PlayerKind weaker = PlayerKind::ComputerEasy, stronger = PlayerKind::Computer;
  int32_t games = 0;
  int32_t wins = 0;       // the stronger one's
  int32_t winsFirst = 0;  // of them, on the first side (the games with the stronger first are the even ones)
  int32_t draws = 0;      // no winner within the bound: half a win each
  int64_t turns = 0;      // over every game
  double slowestWeakerMs = 0, slowestStrongerMs = 0;  // the longest turn of each, in wall time
  double Rate() const { return games ? (wins + 0.5 * draws) / games : 0; }
};

// The Wilson score interval of `rate` over `n` games at 95 %.
void Interval(double rate, int32_t n, double* lo, double* hi);

// Game g of a pairing: level g / 2 of `levels` (round and round), the
// stronger on side g % 2, seed g.
TPairing PlayPairing(TVideo* video, TResourceManager* rm, const std::vector<std::string>& levels,
                     PlayerKind weaker, PlayerKind stronger, int32_t games, int32_t maxTurns);

// Writes random dungeon `seed` (the level compiler's, 60 x 60 tiles, two
// sides of four units) to `file`, against the pictures of the archive at
// `archive`.
bool MakeDungeon(const std::string& archive, uint32_t seed, const std::string& file, std::string* error);

const char* KindName(PlayerKind k);  // "easy", "normal", "hard", "human"

}  // namespace tournament
