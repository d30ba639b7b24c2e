/*
 * Keeps a fixed table of places on a target, each tied to a surface, and gathers in each the part
 * that later drawing has damaged. The quiet rectangle is a shortcut: it touches no live place, so
 * damage inside it returns without a scan. Damage widens it only after checking, and Slot drops it
 * when a new place would overlap.
 */
#include "video/kept.h"

namespace blit {

tagRECT Union(const tagRECT& a, const tagRECT& b) {
  if (IsEmpty(a)) return b;
  if (IsEmpty(b)) return a;
  return tagRECT{a.left < b.left ? a.left : b.left, a.top < b.top ? a.top : b.top,
                 a.right > b.right ? a.right : b.right, a.bottom > b.bottom ? a.bottom : b.bottom};
}

namespace {

int64_t Area(const tagRECT& r) { return IsEmpty(r) ? 0 : int64_t{r.right - r.left} * (r.bottom - r.top); }

}  // namespace

bool KeptPlaces::Touches(const tagRECT& r) const {
  for (int32_t k = 0; k < used_; ++k) {
    if (places_[k].surf != nullptr && !IsEmpty(Intersection(r, places_[k].place))) return true;
  }
  return false;
}

void KeptPlaces::Damage(const tagRECT& r, const KeptPlace* except) {
  if (IsEmpty(r) || Contains(quiet_, r)) return;
  bool hit = false;
  for (int32_t k = 0; k < used_; ++k) {
    KeptPlace& p = places_[k];
    if (p.surf == nullptr) continue;
    const tagRECT part = Intersection(r, p.place);
    if (IsEmpty(part)) continue;
    hit = true;
    // The excepted place still counts as hit, otherwise r could become quiet while overlapping it.
    if (&p != except) p.dirty = Union(p.dirty, part);
  }
  if (hit) return;
  const tagRECT grown = Union(quiet_, r);
  // With quiet x 0..10, r x 20..40 and a place at 12..18, all equally high, the union touches the
  // place, so the larger r replaces quiet.
  if (!Touches(grown))
    quiet_ = grown;
  else if (Area(r) > Area(quiet_))
    quiet_ = r;
}

KeptPlace* KeptPlaces::Slot(const tagRECT& place) {
  KeptPlace* free = nullptr;
  for (int32_t k = 0; k < used_; ++k) {
    KeptPlace& p = places_[k];
    if (p.surf == nullptr) {
      if (free == nullptr) free = &p;
      continue;
    }
    const tagRECT& q = p.place;
    if (q.left == place.left && q.top == place.top && q.right == place.right && q.bottom == place.bottom)
      return &p;
  }
  // Forgotten entries are reused before the table grows; null means it is full.
  if (free == nullptr && used_ < Capacity) free = &places_[used_++];
  if (free != nullptr && !IsEmpty(Intersection(quiet_, place))) quiet_ = tagRECT{};
  return free;
}

void KeptPlaces::Forget(const MYSURFACE* surf) {
  for (int32_t k = 0; k < used_; ++k) {
    if (places_[k].surf == surf) places_[k] = KeptPlace{};
  }
}

void KeptPlaces::Clear() {
  for (KeptPlace& p : places_) p = KeptPlace{};
  used_ = 0;
  quiet_ = tagRECT{};
}

}  // namespace blit
