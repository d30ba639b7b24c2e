// Projectiles: flight along a line in 20 ms sub-steps, wall and hit tests, skin animation.
#include "units/bullet.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "resource/resource.h"
#include "units/hm.h"
#include "video/video.h"

namespace {

const char* const SKINSUFFIX[BulletSkinEntries] = {" 01", " 02", " 03", " 04", " 05"};
// A projectile covers 1 unit per ms, so a sub-step moves it at most 20 units along an axis. A step
// that crosses a tile border therefore ends no deeper than 20 units into the new tile, just
// outside the hit zone. SubStep relies on this: it tests for a hit before it tests the wall, and a
// longer sub-step could hurt a unit behind a wall.
constexpr int32_t SubStepMs = 20;
constexpr float FlightTiles = 40.0f;
constexpr int32_t FramePeriodMs = 100;

// Floor division: point -1 lies in tile -1.
int32_t TileOf(int32_t p) { return p >= 0 ? p / 120 : -((-p + 119) / 120); }

// A wall stops a projectile unless it is an open door or a window.
bool WallStopsFlight(uint32_t wall, uint32_t kind) {
  return wall != 0 && kind != WallDoorOpen && kind != WallWindow;
}

}  // namespace

TBullet::TBullet(TMap* map, THM* fromHM, const char* name, int posi, int posj, int tag)
    : Tag(tag), Name(name ? name : ""), Map(map), FromHM(fromHM), FromTag(fromHM ? fromHM->Tag : 0) {
  SetPos(posi, posj);
  // Both clocks start at the map's present time; from 0, the first Process(-1) would count all the
  // game time so far as flight.
  LastTimeMove = LastTimeDraw = map ? map->Now : 0;
}

TBullet::~TBullet() {
  SetPos(-1, -1);
  DeleteSkin();
}

void TBullet::SetPos(int i, int j) {
  PosI = i;
  PosJ = j;
  ShftI = ShftJ = 0;
}

void TBullet::GetPos(int* posi, int* posj) const {
  *posi = PosI;
  *posj = PosJ;
}

void TBullet::FlyTo(int i, int j) {
  const float di = static_cast<float>(i - PosI), dj = static_cast<float>(j - PosJ);
  const float dist = std::sqrt(di * di + dj * dj);
  // The largest whole multiple of the aiming vector within 40 tiles (none beyond 40).
  const int k = dist > 0.0f ? static_cast<int>(FlightTiles / dist) : 0;
  // From (10, 10) aimed at (13, 14) the distance is 5 and k is 8, so the target is (34, 42). It
  // may lie outside the map, where CanFly ends the flight at the border. With k at 0 the target is
  // the projectile's own tile.
  ToI = PosI + (i - PosI) * k;
  ToJ = PosJ + (j - PosJ) * k;
  thrown = 1;
  finished = 0;
}

int32_t LoadBulletSkin(TMap* map, TResourceManager* RM, const char* skinname, TSprite* skin) {
  int32_t sprites = 0;
  for (int k = 0; k < BulletSkinEntries; k++) {
    // Entries are cleared only up to the first gap; later ones stay as the caller passed them, so
    // LoadSkin empties the whole array first.
    skin[k] = TSprite{};
    if (!map || !RM || !skinname) break;
    char name[100];
    std::snprintf(name, sizeof name, "%s%s", skinname, SKINSUFFIX[k]);
    const int32_t index = map->Pictures.IndexOf(RM, name);
    if (index < 0) break;  // the skin is the unbroken run from " 01"
    sprites = k + 1;
    skin[k].surf = map->Pictures.Get(RM, index);
    if (skin[k].surf && Video) Video->GetSurfaceSize(skin[k].surf, &skin[k].kx, &skin[k].ky);
  }
  return sprites;
}

void TBullet::LoadSkin(TResourceManager* RM, const char* skinname) {
  DeleteSkin();
  Sprites = LoadBulletSkin(Map, RM, skinname, Skin);
}

void TBullet::DeleteSkin() {
  for (TSprite& s : Skin) s = TSprite{};
}

// ---- The projectile pool ----------------------------------------------------

namespace {

// Room for the projectiles of two maps; more come from the heap.
constexpr int32_t PoolSlots = 2 * MaxBullets;
// Raw bytes, so no projectile is constructed until a slot is taken. The size of a type is a
// multiple of its alignment, which keeps each slot aligned.
alignas(TBullet) unsigned char g_pool[PoolSlots][sizeof(TBullet)];
bool g_poolUsed[PoolSlots] = {};

}  // namespace

void* TBullet::operator new(std::size_t size) {
  if (size == sizeof(TBullet)) {
    for (int32_t k = 0; k < PoolSlots; k++) {
      if (g_poolUsed[k]) continue;
      g_poolUsed[k] = true;
      return g_pool[k];
    }
  }
  return ::operator new(size);
}

// The address alone tells where the memory came from: a slot's start frees that slot, and anything
// else goes back to the heap.
void TBullet::operator delete(void* p) noexcept {
  for (int32_t k = 0; k < PoolSlots; k++) {
    if (p != g_pool[k]) continue;
    g_poolUsed[k] = false;
    return;
  }
  ::operator delete(p);
}

TSprite* TBullet::GetCurrentSprite(uint32_t now) {
  if (Sprites <= 0) return nullptr;
  // With 250 ms gone, n is 2: the skin moves on two pictures and LastTimeDraw by 200 ms, so the
  // remaining 50 ms count toward the next picture.
  const int32_t n = static_cast<int32_t>(now - LastTimeDraw) / FramePeriodMs;
  if (n > 0) {
    LastFrame = (LastFrame + n) % Sprites;
    LastTimeDraw += static_cast<uint32_t>(n * FramePeriodMs);
  }
  return &Skin[LastFrame];
}

int TBullet::CanFlyStrite(int i, int j, int di, int dj, const TMapEntry* MEf, const TMapEntry* MEt) const {
  (void)i, (void)j;
  if (!MEt->Visible) return 0;
  if (Map->BlockingObject(*MEt)) return 0;
  // A tile records the walls on its borders toward i - 1 (LWall) and j - 1 (RWall). A step to a
  // lower index therefore checks the tile it leaves, a step to a higher one the tile it enters.
  if (di == -1 && WallStopsFlight(MEf->LWall, MEf->LWObj)) return 0;
  if (di == 1 && WallStopsFlight(MEt->LWall, MEt->LWObj)) return 0;
  if (dj == -1 && WallStopsFlight(MEf->RWall, MEf->RWObj)) return 0;
  if (dj == 1 && WallStopsFlight(MEt->RWall, MEt->RWObj)) return 0;
  return 1;
}

int TBullet::CanFly(int i, int j, int di, int dj) const {
  if (!Map->Inside(i, j) || !Map->Inside(i + di, j + dj)) return 0;
  const int32_t sj = Map->SizeJ;
  const TMapEntry* F = &Map->Map[i * sj + j];
  const TMapEntry* T = &Map->Map[(i + di) * sj + j + dj];
  // A diagonal step must be clear by both ways round the corner: from (2, 2) to (3, 3), both (3,
  // 2) and (2, 3) must be passable, along with the walls between them.
  if (di == 0 || dj == 0) return CanFlyStrite(i, j, di, dj, F, T);
  const TMapEntry* A = &Map->Map[(i + di) * sj + j];
  const TMapEntry* B = &Map->Map[i * sj + j + dj];
  return CanFlyStrite(i, j, di, 0, F, A) && CanFlyStrite(i, j, 0, dj, F, B) &&
         CanFlyStrite(i, j + dj, di, 0, B, T) && CanFlyStrite(i + di, j, 0, dj, A, T);
}

void TBullet::Finish() {
  ToI = ToJ = -1;
  finished = 1;
}

// One sub-step of at most t ms. Returns false when the flight is over.
bool TBullet::SubStep(int t, bool* hit) {
  int32_t pi = PosI * 120 + ShftI + 60;
  int32_t pj = PosJ * 120 + ShftJ + 60;
  const int32_t ti = ToI * 120 + 60, tj = ToJ * 120 + 60;
  const int32_t vi = ti - pi, vj = tj - pj;
  // The length is cut to a whole number, but any offset other than zero is at least 1 long, so l
  // is 0 only exactly at the target's centre.
  const int32_t l =
      static_cast<int32_t>(std::sqrt(static_cast<double>(vi) * vi + static_cast<double>(vj) * vj));
  if (l == 0) {
    Finish();  // arrived
    Report(TEventKind::Arrived, ToI, ToJ, -1, 0);
    return false;
  }
  if (l <= t) {
    pi = ti;
    pj = tj;
  } else {
    // With vi 300, vj 400 and t 20, l is 500 and the point moves by 12 and 16. The direction is
    // worked out afresh from the present point each sub-step, so rounding does not build up into a
    // drift off the target.
    pi += vi * t / l;
    pj += vj * t / l;
  }
  const int32_t ni = TileOf(pi), nj = TileOf(pj);
  // Hit zone: within 39 units of the new tile's centre on both axes.
  if (pi > ni * 120 + 20 && pi < ni * 120 + 100 && pj > nj * 120 + 20 && pj < nj * 120 + 100) {
    const int mask = Map->GetHMMask(ni, nj);
    THM* hm = mask ? Map->GetHM(mask - 1) : nullptr;
    // The thrower is recognised by its tag: FromHM may point to a unit already deleted.
    if (hm && hm->Tag != FromTag) {
      if (dryRun) {
        flight.Victim = hm;
      } else {
        hm->Health = std::max(hm->Health - BulletDamage, 0);
        Report(TEventKind::Hit, ni, nj, hm->Tag - 1, BulletDamage);
      }
      Finish();
      *hit = true;
    }
  }
  if ((ni != PosI || nj != PosJ) && !CanFly(PosI, PosJ, ni - PosI, nj - PosJ)) {
    Finish();  // stopped by the map: stays at its previous point
    if (dryRun && !*hit) flight = {nullptr, true, PosI, PosJ, ni, nj};
    if (!*hit) Report(TEventKind::Stopped, PosI, PosJ, -1, 0, ni, nj);
    return false;
  }
  PosI = ni;
  PosJ = nj;
  ShftI = pi - 120 * ni - 60;
  ShftJ = pj - 120 * nj - 60;
  return !*hit;
}

void TBullet::Report(TEventKind kind, int32_t i, int32_t j, int32_t other, int32_t value, int32_t fromI,
                     int32_t fromJ) const {
  if (dryRun || !Map) return;
  // Events number units from 0, so tag n goes out as n - 1 and a missing thrower as -1.
  Map->Events.Push({.Kind = kind,
                    .Unit = FromTag - 1,
                    .I = i,
                    .J = j,
                    .FromI = fromI,
                    .FromJ = fromJ,
                    .Value = value,
                    .Other = other});
}

void TBullet::Process(int time) {
  const uint32_t now = Map->Now;
  if (time == -1) time = static_cast<int32_t>(now - LastTimeMove);
  // Updated even when the caller gives the time, so a later Process(-1) does not count the same
  // span again. Time cut off by the limit below is lost, not carried over.
  LastTimeMove = now;
  time = std::min(time, BulletMaxSliceMs);
  while (time > 0 && InFlight()) {
    const int t = std::min(time, SubStepMs);
    bool hit = false;
    if (!SubStep(t, &hit)) return;
    time -= t;
  }
}

THM* TBullet::FirstHit(TMap* map, const THM* thrower, int i, int j, int ti, int tj, int sliceMs) {
  return DryFlight(map, thrower, i, j, ti, tj, sliceMs).Victim;
}

TBullet::TFlight TBullet::DryFlight(TMap* map, const THM* thrower, int i, int j, int ti, int tj,
                                    int sliceMs) {
  if (!map || sliceMs <= 0) return {};
  TBullet b(map, nullptr, "", i, j, -1);
  // The tag alone keeps the flight from hitting its thrower, so the constructor can be given no
  // unit.
  b.FromTag = thrower ? thrower->Tag : 0;
  b.dryRun = true;
  b.FlyTo(ti, tj);
  b.Process(HeadStartMs);
  // A flight ends within about 40 tiles; the bound only guards the loop.
  constexpr int MaxCalls = 1000;
  // The slice length shapes the path: the head start runs as sub-steps of 20, 20 and 10 ms, a
  // slice of 16 as a single one, each rounded to whole units.
  for (int n = 0; n < MaxCalls && b.InFlight(); n++) b.Process(sliceMs);
  return b.flight;
}
