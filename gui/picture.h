// Copying a named archive picture into a widget's own surface: the one
// load-copy-release step every widget does when it is made.
#pragma once

#include <cstdint>

struct MYSURFACE;
class TResourceManager;

// Loads picture `name` of `rm`, copies it opaquely to (x, y) of `dest` at the
// picture's own size (whatever falls outside `dest` is clipped away) and
// releases the loaded picture. Returns false, leaving `dest` untouched, when
// `rm` is null or does not know the name.
bool CopyPictureTo(MYSURFACE* dest, int32_t x, int32_t y, TResourceManager* rm, const char* name);

// A new kx x ky surface from the global video device, all pixels black. Owned
// by the caller (TVideo::DeleteSurface).
MYSURFACE* CreateBlankSurface(int32_t kx, int32_t ky);
