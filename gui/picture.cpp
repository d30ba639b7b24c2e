/*
 * Fetches a named picture, blits it into a caller's surface and frees it in one call, and makes
 * the black surfaces such pictures go onto.
 */
#include "gui/picture.h"

#include "resource/resource.h"
#include "video/video.h"

bool CopyPictureTo(MYSURFACE* dest, int32_t x, int32_t y, TResourceManager* rm, const char* name) {
  if (!rm || !name || !dest) return false;
  int32_t index = rm->GetIndexByName(name);
  if (index < 0) return false;
  MYSURFACE* picture = rm->GetSurface(index);
  if (!picture) return false;
  Video->PutSprite(dest, x, y, picture->kx, picture->ky, picture, nullptr, 0);
  Video->DeleteSurface(&picture);
  return true;
}

MYSURFACE* CreateBlankSurface(int32_t kx, int32_t ky) {
  MYSURFACE* surf = nullptr;
  Video->CreateSurface(&surf, kx, ky);
  // A null surf skips the clear and goes back to the caller.
  if (surf) Video->Clear(surf, nullptr);
  return surf;
}
