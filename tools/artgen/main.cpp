// artgen: draws every picture of the game and writes the two archives.
//
//   artgen OUTDIR     writes OUTDIR/vornmain.res and OUTDIR/demo.res (making OUTDIR)
//
// Everything is drawn by code, deterministically: the same build makes the
// same bytes. Exit status 1 when an archive cannot be written.
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "tools/artgen/artset.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: artgen OUTDIR\n");
    return 2;
  }
  const std::string dir = argv[1];
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    std::fprintf(stderr, "artgen: cannot make %s: %s\n", dir.c_str(), ec.message().c_str());
    return 1;
  }
  TArtSet main;
  AddScreen(&main);
  AddTiles(&main);
  AddObjects(&main);
  AddUnits(&main);
  AddLevelTiles(&main);
  AddLevelObjects(&main);
  AddLevelUnits(&main);
  std::string error;
  if (!main.Write(dir + "/vornmain.res", &error)) {
    std::fprintf(stderr, "artgen: %s\n", error.c_str());
    return 1;
  }
  TArtSet demo;
  AddDemo(&demo);
  if (!demo.Write(dir + "/demo.res", &error)) {
    std::fprintf(stderr, "artgen: %s\n", error.c_str());
    return 1;
  }
  std::printf("artgen: %zu pictures in vornmain.res, %zu in demo.res\n", main.Count(), demo.Count());
  return 0;
}
