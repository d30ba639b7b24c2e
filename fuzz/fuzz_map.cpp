// Map files of any content against a small archive holding every picture
// name the game has: the loader either loads the level (its roster's units
// in their slots, on its tiles) or refuses the file with a reason naming it.
// The catalogue's reading of the same file refuses it or gives a size and
// sides within bounds, and takes every file the loader takes.
#include "fuzz/fuzz_small_archive.h"
#include "fuzz/fuzz_support.h"
#include "map/level_catalogue.h"
#include "map/map.h"
#include "resource/resource.h"
#include "units/hm.h"
#include "video/video.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TVideo video(640, 480, 32);
  static TResourceManager archive(SmallArchivePath().c_str(), &video);
  Video = &video;
  const std::string path = Scratch().Write("f.map", data, size);
  TLevelInfo info;
  const TMapLoadResult listed = ReadLevelInfo(path, &info);
  if (!listed && listed.Reason.find("Map file " + path + ": ") == std::string::npos) __builtin_trap();
  if (listed && (info.SizeI <= 0 || info.SizeJ <= 0 || info.Sides < MinSides || info.Sides > MaxSides))
    __builtin_trap();
  TMap* map = new TMap(&video);
  try {
    const TMapLoadResult loaded = map->Load(path.c_str(), &archive);
    if (loaded && (!listed || info.SizeI != map->SizeI || info.Sides != int32_t(map->Level.sides.size())))
      __builtin_trap();
    if (!loaded && loaded.Reason.find("Map file " + path + ": ") == std::string::npos) __builtin_trap();
    if (!loaded && (map->SizeI != 0 || map->GetHM(0))) __builtin_trap();  // a refused map is left empty
    for (size_t k = 0; loaded && k < map->Level.units.size(); k++) {
      const THM* hm = map->GetHM(static_cast<int>(k));
      // The default roster of a file without a level part may stand beyond a small map.
      if (!hm || (map->Inside(hm->PosI, hm->PosJ) && map->GetHMMask(hm->PosI, hm->PosJ) != hm->Tag))
        __builtin_trap();
    }
  } catch (const FuzzRejected&) {
    // a fatal report of the archive reader
  }
  delete map;
  return 0;
}
