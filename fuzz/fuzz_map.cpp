// Map files of any content against the game's own archive: the loader either
// loads the level or refuses the file with a report naming it.
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_support.h"
#include "map/map.h"
#include "platform/platform.h"
#include "resource/resource.h"
#include "video/video.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzSetUpOnce();
  static TVideo video(640, 480, 32);
  static TResourceManager* archive = [] {
    platform::Config cfg;
    cfg.headless = true;
    platform::Configure(cfg);
    const char* dir = std::getenv("VORN_DATA_DIR");
    std::string path = std::string(dir ? dir : VORN_DATA_DIR) + "/vornmain.res";
    return new TResourceManager(path.c_str());
  }();
  Video = &video;
  FuzzWriteFile("f.map", data, size);
  TMap* map = new TMap(&video);
  try {
    map->LoadFromFile("f.map", archive);
  } catch (const FuzzRejected&) {
  }
  delete map;
  return 0;
}
