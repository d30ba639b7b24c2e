/*
 * Plays computer opponents against each other in whole matches and sums up how the stronger one
 * fares. PlayPairing picks level, sides and seed for each game and calls PlayGame, which runs one
 * match on a simulated clock and returns winner, turns and slowest turn times for the totals.
 * Interval turns a rate and a game count, such as those totals give, into bounds. PlayGame makes
 * its match the current one and clears that before returning, so games run one after another.
 * MakeDungeon stands apart and writes a random level to a file.
 */
#include "tools/tournament/tournament.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>

#include "battle/match.h"
#include "tools/levelc/level.h"

namespace tournament {

TGame PlayGame(TVideo* video, TResourceManager* rm, const std::string& file, PlayerKind first,
               PlayerKind second, uint32_t seed, int32_t maxTurns) {
  TGame g;
  TMatch match(video);
  TMatch::MakeCurrent(&match);
  match.SetComputerOptions(seed, false);
  const PlayerKind kinds[2] = {first, second};
  uint32_t now = 1000;
  if (match.Start(file.c_str(), rm, kinds, 2, now)) {
    // Every frame plays one computer's turn to its end.
    while (!match.Battle().GameOver() && match.Battle().Turns <= maxTurns) {
      // Read before AdvanceTo, which plays the turn out, after which ActivePlayer may name the
      // next side.
      const int32_t side = match.Battle().ActivePlayer;
      const auto start = std::chrono::steady_clock::now();
      match.AdvanceTo(now += 16);
      const double ms =
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
      if (side >= 0 && side < 2) g.slowestMs[side] = std::max(g.slowestMs[side], ms);
    }
    g.winner = match.Battle().Winner;
    g.turns = match.Battle().Turns;
  }
  // The match is a local, so it must stop being the current one before it is destroyed on return.
  TMatch::MakeCurrent(nullptr);
  return g;
}

void Interval(double rate, int32_t n, double* lo, double* hi) {
  if (n <= 0) {
    *lo = 0, *hi = 1;
    return;
  }
  const double z = 1.959964, z2 = z * z, dn = n;
  const double centre = (rate + z2 / (2 * dn)) / (1 + z2 / dn);
  // At a rate of 0.5 over 100 games the centre stays 0.5 and half is about 0.096, giving 0.404 to
  // 0.596.
  const double half = z / (1 + z2 / dn) * std::sqrt(rate * (1 - rate) / dn + z2 / (4 * dn * dn));
  *lo = std::max(0.0, centre - half);
  *hi = std::min(1.0, centre + half);
}

TPairing PlayPairing(TVideo* video, TResourceManager* rm, const std::vector<std::string>& levels,
                     PlayerKind weaker, PlayerKind stronger, int32_t games, int32_t maxTurns) {
  TPairing p;
  p.weaker = weaker, p.stronger = stronger;
  if (levels.empty()) return p;
  // An odd number of games ends on one with the stronger side first, so only an even number
  // balances the sides.
  for (int32_t g = 0; g < games; g++) {
    const std::string& level = levels[size_t(g / 2) % levels.size()];
    const int32_t strongSide = g % 2;
    const TGame r = strongSide == 0 ? PlayGame(video, rm, level, stronger, weaker, uint32_t(g), maxTurns)
                                    : PlayGame(video, rm, level, weaker, stronger, uint32_t(g), maxTurns);
    p.games++;
    p.turns += r.turns;
    p.slowestStrongerMs = std::max(p.slowestStrongerMs, r.slowestMs[strongSide]);
    p.slowestWeakerMs = std::max(p.slowestWeakerMs, r.slowestMs[1 - strongSide]);
    if (r.winner < 0)
      p.draws++;
    else if (r.winner == strongSide)
      p.wins++, p.winsFirst += strongSide == 0;
  }
  return p;
}

bool MakeDungeon(const std::string& archive, uint32_t seed, const std::string& file, std::string* error) {
  std::vector<TPictureInfo> pictures;
  if (!ArchivePictures(archive, &pictures, error)) return false;
  std::vector<uint8_t> map;
  std::vector<TLevelError> errors;
  const std::string source = DungeonSource(seed, DefaultDungeonSize, 2);
  if (!CompileLevel(source, pictures, &map, &errors)) {
    *error = "random dungeon " + std::to_string(seed) + " does not compile" +
             (errors.empty() ? std::string() : ": " + errors[0].what);
    return false;
  }
  std::ofstream out(file, std::ios::binary);
  out.write(reinterpret_cast<const char*>(map.data()), std::streamsize(map.size()));
  if (!out) *error = "cannot write " + file;
  return bool(out);
}

const char* KindName(PlayerKind k) {
  switch (k) {
    case PlayerKind::ComputerEasy:
      return "easy";
    case PlayerKind::Computer:
      return "normal";
    case PlayerKind::ComputerHard:
      return "hard";
    case PlayerKind::Human:
      break;
  }
  return "human";
}

}  // namespace tournament
