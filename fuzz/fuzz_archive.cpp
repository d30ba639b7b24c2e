// Archives of any content: the reader either refuses the file with a report
// or reads its directory, and then every entry either decodes (as a picture,
// or as a mask when it holds 8-bit pixels) or is refused with a report. It
// never reads or writes outside a buffer and never allocates without bound.
#include <algorithm>

#include "fuzz/fuzz_support.h"
#include "resource/resource.h"
#include "video/video.h"

namespace {

// 8-bit entries are masks: the mask path is tried on a blank picture of the
// mask's own size, everything else on the picture path.
void DecodeEntry(TVideo& video, TResourceManager& rm, int32_t index) {
  MYSURFACE* s = nullptr;
  try {
    const std::vector<uint8_t> data = rm.ReadEntryData(index);
    const bool mask = data.size() >= 30 && data[28] == 8;
    if (!mask) {
      s = rm.GetBitmap(index);
    } else {
      const int32_t w = int32_t(FuzzLe32(&data[18])), h = int32_t(FuzzLe32(&data[22]));
      if (w > 0 && h > 0 && w <= 1024 && h <= 1024) {
        video.CreateSurface(&s, w, h);
        std::fill_n(s->data, size_t(w) * size_t(h), 0u);
      }
      rm.AddMaskBitmap(s, index);
    }
  } catch (const FuzzRejected&) {
  }
  video.DeleteSurface(&s);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TVideo video(640, 480, 32);
  Video = &video;
  const std::string path = Scratch().Write("a.res", data, size);
  try {
    TResourceManager rm(path.c_str(), &video);
    for (int32_t i = 0; i < rm.Items; i++) DecodeEntry(video, rm, i);
  } catch (const FuzzRejected&) {
  }
  return 0;
}
