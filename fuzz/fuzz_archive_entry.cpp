// One archive entry's bytes of any content, stored raw and as a zlib stream
// in an archive of its own: the picture path and the mask path either decode
// them or refuse them with a report, the same way for both storage methods.
#include <algorithm>

#include "fuzz/fuzz_support.h"
#include "resource/archive_writer.h"
#include "resource/resource.h"
#include "video/video.h"

namespace {

// Returns whether the picture decoded.
bool DecodePicture(TVideo& video, TResourceManager& rm, int32_t index) {
  MYSURFACE* s = nullptr;
  try {
    s = rm.GetBitmap(index);
  } catch (const FuzzRejected&) {
  }
  const bool decoded = s != nullptr;
  video.DeleteSurface(&s);
  return decoded;
}

// The mask path on a blank picture of the size the entry claims.
void DecodeMask(TVideo& video, TResourceManager& rm, int32_t index, const uint8_t* data, size_t size) {
  if (size < 26) return;
  const int32_t w = int32_t(FuzzLe32(data + 18)), h = int32_t(FuzzLe32(data + 22));
  if (w <= 0 || h <= 0 || w > 1024 || h > 1024) return;
  MYSURFACE* s = nullptr;
  video.CreateSurface(&s, w, h);
  std::fill_n(s->data, size_t(w) * size_t(h), 0u);
  try {
    rm.AddMaskBitmap(s, index);
  } catch (const FuzzRejected&) {
  }
  video.DeleteSurface(&s);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TVideo video(640, 480, 32);
  Video = &video;
  const std::vector<uint8_t> bytes(data, data + size);
  TArchiveWriter writer;
  if (!writer.Add("raw", bytes, ArchiveMethodRaw) || !writer.Add("zlib", bytes, ArchiveMethodZlib)) return 0;
  const std::vector<uint8_t> archive = writer.Serialize();
  const std::string path = Scratch().Write("e.res", archive.data(), archive.size());
  try {
    TResourceManager rm(path.c_str(), &video);
    // Both storage methods hold the same bytes, so they must decode alike.
    if (DecodePicture(video, rm, 0) != DecodePicture(video, rm, 1)) __builtin_trap();
    DecodeMask(video, rm, 0, data, size);
    DecodeMask(video, rm, 1, data, size);
  } catch (const FuzzRejected&) {
  }
  return 0;
}
