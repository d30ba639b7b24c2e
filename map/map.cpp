// The map's records, tile access, unit registry, projectile slots, the
// sprite collection and the map objects' animation clock.
#include "map/map.h"

#include <cstring>

#include "base/diag.h"
#include "resource/resource.h"
#include "units/bullet.h"
#include "units/hm.h"
#include "video/video.h"

// Holds the state of one level and hands out checked access to it. SizeTiles sets the grid that
// the per-tile arrays share, and the tile and mask accessors then test Inside before indexing them
// as i * SizeJ + j. Surfaces come from the archive through TPicture, one per frame, or through
// TPictureCache, shared by archive serial and entry; neither frees them on destruction, so Clear
// hands them back to the video device. Units and projectiles are owned by their slots and deleted
// by KillHM or Clear.
TMap* Map = nullptr;

TMapEntry TMapEntry::FromWord(uint32_t w) {
  TMapEntry e;
  // The bit fields fill exactly 32 bits, so copying the bytes carries the whole record; Word is
  // the inverse, and a word survives the round trip unchanged.
  std::memcpy(&e, &w, sizeof e);
  return e;
}

uint32_t TMapEntry::Word() const {
  uint32_t w;
  std::memcpy(&w, this, sizeof w);
  return w;
}

// ---- Pictures -------------------------------------------------------------

MYSURFACE* TPictureCache::Get(TResourceManager* rm, int32_t index) {
  // The archive's serial is part of the key because the same entry index in two archives names
  // different pictures.
  const std::pair<uint64_t, int32_t> key{rm->Serial(), index};
  const auto found = pictures_.find(key);
  if (found != pictures_.end()) return found->second;
  MYSURFACE* surf = rm->GetSurface(index);
  pictures_.emplace(key, surf);
  return surf;
}

int32_t TPictureCache::IndexOf(TResourceManager* rm, const char* name) {
  // The transparent comparator lets find take the char pointer directly, so a string is built only
  // when a new name is stored.
  std::map<std::string, int32_t, std::less<>>& names = names_[rm->Serial()];
  const auto found = names.find(name);
  if (found != names.end()) return found->second;
  const int32_t index = rm->GetIndexByName(name);
  names.emplace(name, index);
  return index;
}

void TPictureCache::Release(TVideo* video) {
  for (auto& [key, surf] : pictures_) video->DeleteSurface(&surf);
  pictures_.clear();
  names_.clear();
}

void TPicture::CreateFrames(unsigned char frames, unsigned char delay) {
  Frames = frames;
  Delay = delay;
  Frame = std::make_unique<TSprite[]>(frames);
  // FrameName gets the same length as Frame, so one checked index serves both.
  FrameName.assign(frames, std::string());
}

void TPicture::CheckFrame(int frame) const {
  // Also catches a load before CreateFrames, when Frames is still 0 and every index is out of
  // range.
  if (frame < 0 || frame >= Frames || !Frame) _assert("Frame index out of range.\n", __FILE__, __LINE__);
}

static void SetFrameSurface(TSprite* s, MYSURFACE* surf) {
  s->surf = surf;
  s->kx = s->ky = 0;
  if (!surf) return;
  // This is the global device, not a map's member; without one the size is read from the surface
  // record itself.
  if (Video) {
    Video->GetSurfaceSize(surf, &s->kx, &s->ky);
  } else {
    s->kx = surf->kx;
    s->ky = surf->ky;
  }
}

void TPicture::LoadFrame(TResourceManager* RM, int frame, const char* name) {
  CheckFrame(frame);
  Frame[frame] = TSprite{};
  FrameName[frame] = name;
  SetFrameSurface(&Frame[frame], RM->GetSurface(RM->GetIndexByName(name)));
}

void TPicture::LoadFrameAlpha(TResourceManager* RM, int frame, const char* name, const char* alpha) {
  CheckFrame(frame);
  Frame[frame] = TSprite{};
  FrameName[frame] = name;
  SetFrameSurface(&Frame[frame],
                  RM->GetSurfaceWithAlpha(RM->GetIndexByName(name), RM->GetIndexByName(alpha)));
}

// ---- Map objects ----------------------------------------------------------

unsigned char TMapObject::GetFrameN(uint32_t now) {
  if (!Sprite || Sprite->Frames == 0) return LastFrame = 0;
  const int32_t period = Sprite->Delay * 10 + 1;
  // Only whole periods count. With Delay 10 the period is 101 ms, so 250 ms give n = 2; LastTime
  // moves on by 202 and the other 48 ms count towards the next frame.
  const int32_t n = static_cast<int32_t>(now - LastTime) / period;
  const int32_t frames = Sprite->Frames;
  // n may be negative when the clock is behind LastTime; keep the frame in range.
  LastFrame = static_cast<uint8_t>(((LastFrame + n % frames) % frames + frames) % frames);
  LastTime += static_cast<uint32_t>(n * period);
  return LastFrame;
}

// ---- Sprite collection ----------------------------------------------------

TSprite* TSpriteCollection::GetSprite(int index, int frame) {
  if (index < 0 || index >= TotalSprites || !Sprites) _assert("No sprite !", __FILE__, __LINE__);
  TPicture& p = Sprites[index];
  if (frame < 0 || frame >= p.Frames || !p.Frame) _assert("No frame !", __FILE__, __LINE__);
  return &p.Frame[frame];
}

// ---- Map ------------------------------------------------------------------

TMap::TMap(TVideo* video) : Video(video) {}

TMap::~TMap() { Clear(); }

void TMap::SizeTiles(int32_t sizeI, int32_t sizeJ) {
  SizeI = sizeI;
  SizeJ = sizeJ;
  // Widened before multiplying, so the product is not computed in 32-bit int.
  const size_t S = static_cast<size_t>(sizeI) * static_cast<size_t>(sizeJ);
  Map.assign(S, TMapEntry{});
  for (auto* a :
       {&SrcLNW, &SrcLNE, &SrcLSW, &SrcLSE, &LNW, &LNE, &LSW, &LSE, &HMMask, &buf1, &buf2, &buf3, &buf4})
    a->assign(S, 0);
  ResetLight();  // the light arrays are new: the next CalculateLight starts from the static light
  SizeSearchCache();
}

void TMap::Clear() {
  // Units are deleted without the UnitRemoved notice: at shut-down its receiver may be gone.
  for (THM*& hm : HM) {
    delete hm;
    hm = nullptr;
  }
  for (TBullet*& b : Bullet) {
    delete b;
    b = nullptr;
  }
  Bullets = 0;
  // Must run before the collection is reset below: a TSprite does not own its surface, so dropping
  // the frames first would lose the pointers.
  if (SC.Sprites && Video) {
    for (int k = 0; k < SC.TotalSprites; k++) {
      TPicture& p = SC.Sprites[k];
      if (!p.Frame) continue;
      for (int f = 0; f < p.Frames; f++)
        if (p.Frame[f].surf) Video->DeleteSurface(&p.Frame[f].surf);
    }
  }
  // The cache's pictures come from the archive reader, which makes them on the program's video device.
  if (TVideo* video = Video ? Video : ::Video) Pictures.Release(video);
  SC.Objects.reset();
  SC.Sprites.reset();
  SC.TotalObjects = SC.TotalSprites = 0;
}

bool TMap::GetMapEntry(TMapEntry* ME, int i, int j) const {
  if (!Inside(i, j)) {
    ME->Visible = 0;
    return false;
  }
  *ME = Map[i * SizeJ + j];
  return true;
}

bool TMap::SetMapEntry(TMapEntry* ME, int i, int j) {
  if (!Inside(i, j)) return false;
  Map[i * SizeJ + j] = *ME;
  return true;
}

const TMapObject* TMap::ObjectAt(const TMapEntry& ME) const {
  // Object is 1-based: 1 names Objects[0], and TotalObjects is the last valid number.
  if (ME.Object == 0 || static_cast<int32_t>(ME.Object) > SC.TotalObjects || !SC.Objects) return nullptr;
  return &SC.Objects[ME.Object - 1];
}

TMapObject* TMap::ObjectAt(const TMapEntry& ME) {
  return const_cast<TMapObject*>(static_cast<const TMap*>(this)->ObjectAt(ME));
}

bool TMap::BlockingObject(const TMapEntry& ME) const {
  const TMapObject* o = ObjectAt(ME);
  return o && o->Pos == 0;
}

void TMap::PlaceHM(int i, int j, int tag) {
  if (!Inside(i, j)) return;
  int32_t& m = HMMask[i * SizeJ + j];
  if (m != 0) PrintMsg("HM collision in TMap::PlaceHM() !");
  // The new tag replaces an existing mark even after the collision message.
  m = tag;
}

void TMap::RemoveHM(int i, int j) {
  if (!Inside(i, j)) return;
  int32_t& m = HMMask[i * SizeJ + j];
  if (m == 0) PrintMsg("HM absent in TMap::RemoveHM() !");
  m = 0;
}

int TMap::GetHMMask(int i, int j) const { return Inside(i, j) ? HMMask[i * SizeJ + j] : 0; }

THM* TMap::GetHM(int i) const { return (i >= 0 && i < MaxHM) ? HM[i] : nullptr; }

void TMap::KillHM(int i) {
  if (i < 0 || i >= MaxHM || !HM[i]) return;
  THM* hm = HM[i];
  // The event and the callback read the unit, so both come before the delete; the slot is emptied
  // in between, so GetHM returns null while the destructor runs.
  Events.Push({.Kind = TEventKind::Removed, .Player = hm->Player, .Unit = i, .I = hm->PosI, .J = hm->PosJ});
  if (UnitRemoved) UnitRemoved(hm);
  HM[i] = nullptr;
  delete hm;
}

TBullet* TMap::AddBullet(THM* FromHM, const char* name, int i, int j) {
  if (Bullets < 0 || Bullets >= MaxBullets) return nullptr;
  // The projectile is told its slot number, the count before it is raised, which keeps the used
  // slots contiguous from 0.
  TBullet* b = new TBullet(this, FromHM, name, i, j, Bullets);
  Bullet[Bullets++] = b;
  return b;
}
