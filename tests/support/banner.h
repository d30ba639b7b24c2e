// Whether the winner's banner stands on screen, as the game draws it.
#pragma once

#include <cstdint>

#include "resource/resource.h"
#include "video/video.h"

namespace gametest {

// True when every non-key pixel of the banner picture `name` stands in the
// back buffer, centred over the map window (10, 10, 480 x 320).
inline bool BannerShown(const char* name) {
  MYSURFACE* b = RM->GetSurface(RM->GetIndexByName(name));
  const MYSURFACE* back = Video->lpDDSBack;
  const int32_t x0 = 10 + (480 - b->kx) / 2, y0 = 10 + (320 - b->ky) / 2;
  const uint32_t key = b->data[0];
  bool shown = true;
  for (int32_t y = 0; y < b->ky && shown; y++)
    for (int32_t x = 0; x < b->kx && shown; x++) {
      const uint32_t p = b->data[y * b->kx + x];
      if (p != key && (back->data[(y0 + y) * back->kx + x0 + x] & 0xFFFFFF) != (p & 0xFFFFFF)) shown = false;
    }
  Video->DeleteSurface(&b);
  return shown;
}

}  // namespace gametest
