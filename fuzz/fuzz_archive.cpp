// Archives of any content: the reader either reads every entry or refuses
// the file with a report; it never reads or writes outside a buffer.
#include "fuzz/fuzz_support.h"
#include "resource/resource.h"
#include "video/video.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzSetUpOnce();
  static TVideo video(640, 480, 32);
  Video = &video;
  FuzzWriteFile("a.res", data, size);
  try {
    TResourceManager rm("a.res");
    for (int32_t i = 0; i < rm.Items && i < 16; i++) {
      MYSURFACE* s = nullptr;
      try {
        s = rm.GetBitmap(i);
        rm.AddMaskBitmap(s, i);
      } catch (const FuzzRejected&) {
      }
      video.DeleteSurface(&s);
    }
  } catch (const FuzzRejected&) {
  }
  return 0;
}
