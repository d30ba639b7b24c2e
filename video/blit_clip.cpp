// Clipping shared by every blitter: worked out once per call.
#include <algorithm>

#include "video/blit_local.h"

namespace blit {

MYSURFACE* TargetOf(TVideo* video, MYSURFACE* dest) { return dest != nullptr ? dest : video->lpDDSBack; }

tagRECT ClipRectOf(const MYSURFACE* target, const tagRECT* ClipRect) {
  tagRECT r = ClipRect != nullptr ? *ClipRect : tagRECT{0, 0, target->kx, target->ky};
  // Callers keep their rectangles inside the target; cutting them down makes
  // a wrong one draw less instead of writing outside the pixel block.
  r.left = std::max(r.left, 0);
  r.top = std::max(r.top, 0);
  r.right = std::min(r.right, target->kx);
  r.bottom = std::min(r.bottom, target->ky);
  return r;
}

bool ClipSprite(const tagRECT& clip, int32_t x, int32_t y, int32_t kx, int32_t ky, BlitClip* out) {
  // 64-bit so that positions far outside cannot overflow.
  int64_t sx = 0, sy = 0, x1 = x, y1 = y, kx1 = kx, ky1 = ky;
  if (clip.left > x) {
    sx = int64_t{clip.left} - x;
    kx1 = kx - sx;
    x1 = clip.left;
  }
  if (x1 + kx1 > clip.right) kx1 = clip.right - x1;
  if (clip.top > y) {
    sy = int64_t{clip.top} - y;
    ky1 = ky - sy;
    y1 = clip.top;
  }
  if (y1 + ky1 > clip.bottom) ky1 = clip.bottom - y1;
  if (kx1 <= 0 || ky1 <= 0) return false;
  *out = BlitClip{static_cast<int32_t>(sx), static_cast<int32_t>(sy),  static_cast<int32_t>(x1),
                  static_cast<int32_t>(y1), static_cast<int32_t>(kx1), static_cast<int32_t>(ky1)};
  return true;
}

bool ClipBlit(TVideo* video, MYSURFACE* dest, int32_t x, int32_t y, int32_t kx, int32_t ky,
              const MYSURFACE* surf, const tagRECT* ClipRect, MYSURFACE** target, BlitClip* out) {
  MYSURFACE* t = TargetOf(video, dest);
  if (t == nullptr || t->data == nullptr || surf == nullptr || surf->data == nullptr) return false;
  // Never read past the source, whatever size the caller claims.
  kx = std::min(kx, surf->kx);
  ky = std::min(ky, surf->ky);
  if (!ClipSprite(ClipRectOf(t, ClipRect), x, y, kx, ky, out)) return false;
  *target = t;
  return true;
}

bool SetUpBlit(TVideo* video, MYSURFACE* dest, int32_t x, int32_t y, int32_t kx, int32_t ky,
               const MYSURFACE* surf, const tagRECT* ClipRect, MYSURFACE** target, BlitClip* out) {
  if (!ClipBlit(video, dest, x, y, kx, ky, surf, ClipRect, target, out)) return false;
  video->NoteDrawn(*target, DrawnRect(*out));
  return true;
}

}  // namespace blit
