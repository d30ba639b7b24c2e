// The tournament command: every pairing of neighbouring and far strengths
// (easy-normal, normal-hard, easy-hard) over the given levels and random
// dungeons, each level played with the sides swapped; prints a table of win
// rates with their 95 % confidence intervals, and normal against normal as
// the measure of how fair the levels are. Exit status 1 when a strength wins
// less than 65 % against a weaker one.
//
//   tournament [--games N] [--dungeons N] [--turns N] DATA_DIR [MAP...]
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/diag.h"
#include "map/level_catalogue.h"
#include "platform/platform.h"
#include "resource/resource.h"
#include "tools/tournament/tournament.h"
#include "video/video.h"

int main(int argc, char** argv) {
  int32_t games = 200, dungeons = 100, turns = 100;
  std::vector<std::string> args;
  for (int k = 1; k < argc; k++) {
    const std::string a = argv[k];
    int32_t* n = a == "--games" ? &games : a == "--dungeons" ? &dungeons : a == "--turns" ? &turns : nullptr;
    if (n && k + 1 < argc) {
      *n = std::atoi(argv[++k]);
    } else if (!n && a.rfind("--", 0) != 0) {
      args.push_back(a);
    } else {
      args.clear();
      break;
    }
  }
  if (args.empty() || games < 1 || dungeons < 0 || turns < 1) {
    std::fprintf(stderr, "usage: tournament [--games N] [--dungeons N] [--turns N] DATA_DIR [MAP...]\n");
    return 2;
  }
  char scratch[] = "/tmp/vorn-tournament-XXXXXX";
  if (!mkdtemp(scratch)) {
    std::perror("tournament: mkdtemp");
    return 1;
  }
  SetLogDirectory(scratch);  // the computers' orders go to a log nobody reads
  platform::Config cfg;
  cfg.headless = true;
  platform::Configure(cfg);
  TVideo video(640, 480, 32);
  Video = &video;
  const std::string data = args[0], archive = data + "/vornmain.res";
  std::vector<std::string> levels;
  for (const TLevelInfo& l : ShippedLevels(data))
    if (l.Sides == 2) levels.push_back(data + "/" + l.File);
  levels.insert(levels.end(), args.begin() + 1, args.end());
  for (int32_t d = 1; d <= dungeons; d++) {
    const std::string file = std::string(scratch) + "/dungeon" + std::to_string(d) + ".map";
    std::string error;
    if (!tournament::MakeDungeon(archive, uint32_t(d), file, &error)) {
      std::fprintf(stderr, "tournament: %s\n", error.c_str());
      return 1;
    }
    levels.push_back(file);
  }
  TResourceManager rm(archive.c_str(), &video);
  std::printf(
      "%d levels (the shipped ones of two sides, %d random dungeons), %d games per pairing, sides "
      "swapped, at most %d turns\n\n",
      int(levels.size()), dungeons, games, turns);
  std::printf(
      "| pairing | games | stronger wins (first side, second side) | draws | win rate | 95 %% interval | "
      "turns per "
      "game | slowest turn (ms), weaker / stronger |\n");
  std::printf("|---|---|---|---|---|---|---|---|\n");
  const PlayerKind pairs[][2] = {{PlayerKind::ComputerEasy, PlayerKind::Computer},
                                 {PlayerKind::Computer, PlayerKind::ComputerHard},
                                 {PlayerKind::ComputerEasy, PlayerKind::ComputerHard},
                                 {PlayerKind::Computer, PlayerKind::Computer}};
  int status = 0;
  for (const auto& pair : pairs) {
    const tournament::TPairing p =
        tournament::PlayPairing(&video, &rm, levels, pair[0], pair[1], games, turns);
    double lo = 0, hi = 0;
    tournament::Interval(p.Rate(), p.games, &lo, &hi);
    std::printf("| %s beats %s | %d | %d (%d, %d) | %d | %.1f %% | %.1f–%.1f %% | %.1f | %.2f / %.2f |\n",
                tournament::KindName(pair[1]), tournament::KindName(pair[0]), p.games, p.wins, p.winsFirst,
                p.wins - p.winsFirst, p.draws, 100 * p.Rate(), 100 * lo, 100 * hi, double(p.turns) / p.games,
                p.slowestWeakerMs, p.slowestStrongerMs);
    std::fflush(stdout);
    // The last row, normal against itself, measures the levels: how often
    // the first side and how often the second wins when play is equal.
    if (pair[0] != pair[1] && p.Rate() < 0.65) status = 1;
  }
  Video = nullptr;
  for (int32_t d = 1; d <= dungeons; d++)
    std::remove((std::string(scratch) + "/dungeon" + std::to_string(d) + ".map").c_str());
  std::remove((std::string(scratch) + "/messages.txt").c_str());
  std::remove((std::string(scratch) + "/errors.txt").c_str());
  rmdir(scratch);
  return status;
}
