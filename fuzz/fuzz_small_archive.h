// A small archive for the targets that load levels: every name of the game's
// archive, each a 2 x 2 picture or mask (as the real entry is one or the
// other), stored raw. Loading a map from it costs little, so the fuzzer spends
// its time in the map's own code. Built once per process in the scratch folder.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_support.h"
#include "resource/archive_format.h"
#include "resource/archive_writer.h"
#include "resource/bmp.h"
#include "tools/common/image.h"

// The game's own archive, found through VORN_DATA_DIR (environment) or the
// build's data folder; without it the target cannot run at all.
inline TArchiveReader& GameArchive() {
  static TArchiveReader archive;
  static const bool opened = [] {
    const char* dir = std::getenv("VORN_DATA_DIR");
    const std::string path = std::string(dir ? dir : VORN_DATA_DIR) + "/vornmain.res";
    if (const TArchiveError e = archive.Open(path)) {
      std::fprintf(stderr, "fuzz: %s\n", archive.Describe(e).c_str());
      std::abort();
    }
    return true;
  }();
  (void)opened;
  return archive;
}

// The entry's BMP header, or false when it has none.
inline bool EntryHeader(TArchiveReader& a, int32_t index, TBmpInfo* info) {
  std::vector<uint8_t> data;
  std::string error;
  return !a.Read(index, &data) && ParseBmpHeader(data, info, &error);
}

inline bool IsMaskEntry(TArchiveReader& a, int32_t index) {
  TBmpInfo info;
  return EntryHeader(a, index, &info) && info.bitCount == 8;
}

// The path of the small archive.
inline const std::string& SmallArchivePath() {
  static const std::string path = [] {
    const uint32_t px[4] = {0x00102030u, 0x00405060u, 0x00708090u, 0x00a0b0c0u};
    const uint8_t mv[4] = {0, 255, 128, 64};
    const std::vector<uint8_t> picture = EncodeBmp24(px, 2, 2), mask = EncodeBmp8(mv, 2, 2);
    TArchiveReader& real = GameArchive();
    TArchiveWriter writer;
    for (int32_t i = 0; i < int32_t(real.Entries().size()); i++)
      writer.Add(real.Entries()[size_t(i)].Name, IsMaskEntry(real, i) ? mask : picture, ArchiveMethodRaw);
    const std::string p = Scratch().Path("small.res");
    if (!writer.Write(p)) std::abort();
    return p;
  }();
  return path;
}
