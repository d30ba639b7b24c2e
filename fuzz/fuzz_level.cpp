// Level sources of any content, checked against the names and sizes of the
// game's pictures: the compiler either reports errors, each with a line and
// a column inside the source, or produces a map file that the game's loader
// accepts.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz/fuzz_small_archive.h"
#include "fuzz/fuzz_support.h"
#include "map/map.h"
#include "resource/resource.h"
#include "tools/levelc/level.h"
#include "video/video.h"

namespace {

std::vector<TPictureInfo> GamePictures() {
  TArchiveReader& a = GameArchive();
  std::vector<TPictureInfo> pictures;
  for (size_t k = 0; k < a.Entries().size(); ++k) {
    TBmpInfo info;
    if (EntryHeader(a, int32_t(k), &info)) pictures.push_back({a.Entries()[k].Name, info.width, info.height});
  }
  return pictures;
}

// Lines and columns are 1-based and lie within the source (one past the end
// of a line, or one line past the last, for what is missing at the end).
bool InsideSource(const TLevelError& e, const std::string& source) {
  const int64_t lines = 1 + std::count(source.begin(), source.end(), '\n');
  return e.line >= 1 && e.line <= lines + 1 && e.column >= 1 &&
         int64_t(e.column) <= int64_t(source.size()) + 1;
}

void LoadCompiled(const std::vector<uint8_t>& map) {
  static TVideo video(640, 480, 32);
  static TResourceManager archive(SmallArchivePath().c_str(), &video);
  Video = &video;
  const std::string path = Scratch().Write("level.map", map.data(), map.size());
  TMap loaded(&video);
  try {
    if (!loaded.Load(path.c_str(), &archive)) __builtin_trap();  // the compiler wrote a map the game refuses
  } catch (const FuzzRejected&) {
    __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::vector<TPictureInfo> pictures = GamePictures();
  const std::string source(reinterpret_cast<const char*>(data), size);
  std::vector<uint8_t> map;
  std::vector<TLevelError> errors;
  if (!CompileLevel(source, pictures, &map, &errors)) {
    if (errors.empty()) __builtin_trap();  // a refusal must say why
    for (const TLevelError& e : errors) {
      if (InsideSource(e, source)) continue;
      std::fprintf(stderr, "error outside the source: %d:%d: %s\n", e.line, e.column, e.what.c_str());
      __builtin_trap();
    }
    return 0;
  }
  LoadCompiled(map);
  return 0;
}
