// What the back buffer is known to hold: the places where opaque pictures
// were refreshed (TVideo::RefreshSprite) and the part of each that has been
// drawn over since. A widget redrawn every frame then costs what was drawn
// over it, not a read of its whole picture and of the screen under it.
#pragma once

#include <cstdint>

#include "video/video.h"

namespace blit {

// An empty rectangle has right <= left or bottom <= top.
inline bool IsEmpty(const tagRECT& r) { return r.right <= r.left || r.bottom <= r.top; }
inline bool Contains(const tagRECT& outer, const tagRECT& r) {
  return r.left >= outer.left && r.top >= outer.top && r.right <= outer.right && r.bottom <= outer.bottom;
}
inline tagRECT Intersection(const tagRECT& a, const tagRECT& b) {
  return tagRECT{a.left > b.left ? a.left : b.left, a.top > b.top ? a.top : b.top,
                 a.right < b.right ? a.right : b.right, a.bottom < b.bottom ? a.bottom : b.bottom};
}
// The smallest rectangle holding both (an empty one adds nothing).
tagRECT Union(const tagRECT& a, const tagRECT& b);

// One place: the back buffer's pixels in `place` equal the source's, pixel
// (sx, sy) of surf (as it was at version) at the place's top-left, except
// inside `dirty`.
struct KeptPlace {
  const MYSURFACE* surf = nullptr;  // null: a free slot
  uint64_t version = 0;
  int32_t sx = 0, sy = 0;
  tagRECT place{};
  tagRECT dirty{};
};

class KeptPlaces {
 public:
  // Widgets on a screen; more places than this are refreshed in full.
  static constexpr int32_t Capacity = 32;

  // Pixels in r were written: every place they touch keeps that part dirty.
  // `except` (a place that has just been brought up to date) is skipped.
  void Damage(const tagRECT& r, const KeptPlace* except = nullptr);
  // The slot of `place`, else a free one (surf null), else null.
  KeptPlace* Slot(const tagRECT& place);
  // The surface is going away: nothing is taken to hold it any more.
  void Forget(const MYSURFACE* surf);
  void Clear();

 private:
  KeptPlace places_[Capacity];
  int32_t used_ = 0;  // slots 0 .. used_ - 1 may be taken
  // True when r overlaps some place.
  bool Touches(const tagRECT& r) const;
  // A rectangle known to overlap no place, grown from the writes that
  // touched none: most writes (the map window's) then cost one test.
  tagRECT quiet_{};
};

}  // namespace blit
