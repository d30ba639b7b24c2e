// Map files of any content against a small archive holding every picture
// name the game has: the loader either loads the level or refuses the file
// with a report naming it.
#include "fuzz/fuzz_small_archive.h"
#include "fuzz/fuzz_support.h"
#include "map/map.h"
#include "resource/resource.h"
#include "video/video.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TVideo video(640, 480, 32);
  static TResourceManager archive(SmallArchivePath().c_str());
  Video = &video;
  const std::string path = Scratch().Write("f.map", data, size);
  TMap* map = new TMap(&video);
  try {
    map->LoadFromFile(path.c_str(), &archive);
  } catch (const FuzzRejected&) {
  }
  delete map;
  return 0;
}
