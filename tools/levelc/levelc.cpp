// levelc: compiles a text level into the game's map file.
//
//   levelc SOURCE ARCHIVE OUT.map
//   levelc --generate I J LAMPS SEED     a generated level source on stdout
//   levelc --dungeon SEED [--size N] [--sides K]
//                                        a random dungeon's level source on stdout
//                                        (N 30..200, default 60; K 2..4, default 2)
//
// Picture names are checked against ARCHIVE (the archive the game loads the
// level's pictures from). Errors are printed as "file:line:column: what is
// wrong"; the exit status is 1 when the source is bad and nothing is written,
// 2 on bad usage.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "map/level.h"
#include "tools/common/image.h"
#include "tools/levelc/level.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: levelc SOURCE ARCHIVE OUT.map\n"
               "       levelc --generate I J LAMPS SEED\n"
               "       levelc --dungeon SEED [--size N] [--sides K]\n");
  return 2;
}

bool Number(const char* text, long lo, long hi, long* v) {
  char* end = nullptr;
  *v = std::strtol(text, &end, 10);
  return *text != 0 && *end == 0 && *v >= lo && *v <= hi;
}

int Generate(char** argv) {
  long i, j, lamps, seed;
  if (!Number(argv[0], 34, 1000, &i) || !Number(argv[1], 17, 1000, &j) ||
      !Number(argv[2], 0, 1000000, &lamps) || !Number(argv[3], 0, 0xFFFFFFFFL, &seed)) {
    std::fprintf(stderr, "levelc: --generate takes I 34..1000, J 17..1000, LAMPS 0..1000000 and a SEED\n");
    return 2;
  }
  const std::string source =
      GenerateLevelSource(int32_t(i), int32_t(j), int32_t(lamps), static_cast<uint32_t>(seed));
  return std::fwrite(source.data(), 1, source.size(), stdout) == source.size() ? 0 : 1;
}

int Dungeon(int argc, char** argv) {
  long seed, size = DefaultDungeonSize, sides = 2;
  bool ok = argc % 2 == 1 && Number(argv[0], 0, 0xFFFFFFFFL, &seed);
  for (int k = 1; ok && k + 1 < argc; k += 2) {
    const std::string opt = argv[k];
    if (opt == "--size")
      ok = Number(argv[k + 1], MinDungeonSize, MaxDungeonSize, &size);
    else if (opt == "--sides")
      ok = Number(argv[k + 1], MinSides, MaxSides, &sides);
    else
      ok = false;
  }
  if (!ok) {
    std::fprintf(stderr,
                 "levelc: --dungeon takes a SEED 0..4294967295, then --size 30..200 and --sides 2..4\n");
    return 2;
  }
  const std::string source = DungeonSource(static_cast<uint32_t>(seed), int32_t(size), int32_t(sides));
  if (source.empty()) {
    std::fprintf(stderr, "levelc: no dungeon of seed %ld passed its checks\n", seed);
    return 1;
  }
  return std::fwrite(source.data(), 1, source.size(), stdout) == source.size() ? 0 : 1;
}

int Compile(const std::string& sourcePath, const std::string& archivePath, const std::string& outPath) {
  std::vector<uint8_t> sourceBytes;
  std::string error;
  // A level source is a few kilobytes; anything past 16 MB is not one.
  if (!ReadWholeFile(sourcePath, &sourceBytes, &error, 16u << 20)) {
    std::fprintf(stderr, "levelc: %s\n", error.c_str());
    return 1;
  }
  std::vector<TPictureInfo> pictures;
  if (!ArchivePictures(archivePath, &pictures, &error)) {
    std::fprintf(stderr, "levelc: %s\n", error.c_str());
    return 1;
  }
  std::vector<uint8_t> map;
  std::vector<TLevelError> errors;
  const std::string source(sourceBytes.begin(), sourceBytes.end());
  if (!CompileLevel(source, pictures, &map, &errors)) {
    for (const TLevelError& e : errors)
      std::fprintf(stderr, "%s:%d:%d: %s\n", sourcePath.c_str(), e.line, e.column, e.what.c_str());
    return 1;
  }
  if (!WriteWholeFile(outPath, map, &error)) {
    std::fprintf(stderr, "levelc: %s\n", error.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 6 && std::string(argv[1]) == "--generate") return Generate(argv + 2);
  if (argc >= 3 && std::string(argv[1]) == "--dungeon") return Dungeon(argc - 2, argv + 2);
  if (argc != 4) return Usage();
  return Compile(argv[1], argv[2], argv[3]);
}
