// levelc: compiles a text level into the game's map file.
//
//   levelc SOURCE ARCHIVE OUT.map
//
// Picture names are checked against ARCHIVE (the archive the game loads the
// level's pictures from). Errors are printed as "file:line:column: what is
// wrong"; the exit status is 1 when the source is bad and nothing is written.
#include <cstdio>
#include <string>
#include <vector>

#include "resource/archive_format.h"
#include "tools/common/image.h"
#include "tools/levelc/level.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: levelc SOURCE ARCHIVE OUT.map\n");
    return 2;
  }
  const std::string sourcePath = argv[1], archivePath = argv[2], outPath = argv[3];
  std::vector<uint8_t> sourceBytes;
  std::string error;
  // A level source is a few kilobytes; anything past 16 MB is not one.
  if (!ReadWholeFile(sourcePath, &sourceBytes, &error, 16u << 20)) {
    std::fprintf(stderr, "levelc: %s\n", error.c_str());
    return 1;
  }
  TArchiveReader archive;
  if (const TArchiveError bad = archive.Open(archivePath)) {
    std::fprintf(stderr, "levelc: %s\n", archive.Describe(bad).c_str());
    return 1;
  }
  std::vector<TPictureInfo> pictures;
  for (size_t k = 0; k < archive.Entries().size(); ++k) {
    std::vector<uint8_t> data;
    TBmpInfo info;
    if (!archive.Read(static_cast<int32_t>(k), &data) && ParseBmpHeader(data, &info, &error))
      pictures.push_back({archive.Entries()[k].Name, info.width, info.height});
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
