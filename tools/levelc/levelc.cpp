// levelc: compiles a text level into the game's map file.
//
//   levelc SOURCE ARCHIVE OUT.map
//   levelc --generate I J LAMPS SEED     a generated level source on stdout
//
// Picture names are checked against ARCHIVE (the archive the game loads the
// level's pictures from). Errors are printed as "file:line:column: what is
// wrong"; the exit status is 1 when the source is bad and nothing is written,
// 2 on bad usage.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/common/image.h"
#include "tools/levelc/level.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: levelc SOURCE ARCHIVE OUT.map\n"
               "       levelc --generate I J LAMPS SEED\n");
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
  if (argc != 4) return Usage();
  return Compile(argv[1], argv[2], argv[3]);
}
