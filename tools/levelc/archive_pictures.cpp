// The pictures an archive holds, for the level compiler's checks: the tool
// reads them from the archive file, the game from its resource manager
// (battle/level_choice.cpp).
#include "resource/archive_format.h"
#include "tools/common/image.h"
#include "tools/levelc/level.h"

bool ArchivePictures(const std::string& path, std::vector<TPictureInfo>* pictures, std::string* error) {
  TArchiveReader archive;
  if (const TArchiveError bad = archive.Open(path)) {
    *error = archive.Describe(bad);
    return false;
  }
  pictures->clear();
  for (size_t k = 0; k < archive.Entries().size(); ++k) {
    std::vector<uint8_t> data;
    TBmpInfo info;
    std::string why;
    if (!archive.Read(static_cast<int32_t>(k), &data) && ParseBmpHeader(data, &info, &why))
      pictures->push_back({archive.Entries()[k].Name, info.width, info.height});
  }
  return true;
}
