// Unit data: construction, position and mask registration, skins.
#include "units/hm.h"

#include <cstdio>
#include <string>

#include "base/diag.h"
#include "resource/resource.h"
#include "video/video.h"

namespace {

// Skin suffixes " N" .. " NW", then " N 01" .. " NW 10".
struct SkinSuffixTable {
  // Entries 0 to 7 are the standing pictures, followed by ten moving ones per direction. With N as
  // 0, E is direction 2, and its third picture lies at 8 + 20 + 2 = 30.
  char text[SkinEntries][8];
  SkinSuffixTable() {
    static const char* const dirs[8] = {"N", "NE", "E", "SE", "S", "SW", "W", "NW"};
    for (int d = 0; d < 8; d++) {
      std::snprintf(text[d], sizeof text[d], " %s", dirs[d]);
      for (int f = 1; f <= MaxMoveSprites; f++)
        std::snprintf(text[8 + d * 10 + f - 1], sizeof text[0], " %s %02d", dirs[d], f);
    }
  }
};
const SkinSuffixTable SKINSUFFIX;

}  // namespace

const char* SkinSuffix(int k) { return (k >= 0 && k < SkinEntries) ? SKINSUFFIX.text[k] : ""; }

THM::THM(TMap* map, const char* name, const char* foto, int posi, int posj, int dir, int tag)
    : Name(name ? name : ""), FotoResName(foto ? foto : ""), Map(map) {
  // Must come before SetPos, which enters the tag in the map's mask.
  Tag = tag;
  LastTime = map ? map->Now : 0;
  SetPos(posi, posj);
  SetDir(dir);
}

THM::~THM() {
  SetPos(-1, -1);
  DeleteSkin();
}

void THM::SetPos(int posi, int posj) {
  // The old tile is released before the new one is taken; (-1, -1) means not placed, with nothing
  // to release.
  if (Map && (PosI != -1 || PosJ != -1)) Map->RemoveHM(PosI, PosJ);
  PosI = posi;
  PosJ = posj;
  if (Map) Map->PlaceHM(posi, posj, Tag);
}

void THM::GetPos(int* posi, int* posj) const {
  *posi = PosI;
  *posj = PosJ;
}

void THM::LoadSkin(TResourceManager* RM, const char* skinname) {
  DeleteSkin();
  MoveSprites = 0;
  int loaded = 0;
  for (int k = 0; k < SkinEntries; k++) {
    Skin[k] = TSprite{};
    if (!RM || !skinname || !Map) continue;
    char name[100];
    std::snprintf(name, sizeof name, "%s%s", skinname, SKINSUFFIX.text[k]);
    const int32_t index = Map->Pictures.IndexOf(RM, name);
    if (index < 0) continue;
    loaded++;
    // Entries 8 to 17 are the moving pictures of N, and the last one found sets the count: entry
    // 13 gives 6. GetCurrentSprite applies this count to all eight directions.
    if (k >= 8 && k <= 17) MoveSprites = k - 7;
    Skin[k].surf = Map->Pictures.Get(RM, index);
    if (Skin[k].surf && Video) Video->GetSurfaceSize(Skin[k].surf, &Skin[k].kx, &Skin[k].ky);
  }
  char msg[100];
  std::snprintf(msg, sizeof msg, "LoadSkin sprites loaded (%2i/%2i). Move sprites: %i\n", loaded, SkinEntries,
                MoveSprites);
  PrintMsg(msg);
}

void THM::DeleteSkin() {
  for (TSprite& s : Skin) s = TSprite{};
}

TSprite* THM::GetCurrentSprite() {
  // A direction outside 1..8 is never set by the game; show the standing S picture then.
  const int d = (Direction >= 1 && Direction <= 8) ? Direction : 5;
  if (SmallStep == -1 || MoveSprites <= 0) return &Skin[d - 1];
  // Halfway through a step with 10 pictures, f is 9 / 2 = 4; at the full step it is 9, the last
  // one.
  const int f = ((MoveSprites - 1) * SmallStep / StepUnits) % MoveSprites;
  // Direction counts from 1, so its block starts at 8 + (d - 1) * 10, which is d * 10 - 2.
  return &Skin[d * 10 - 2 + f];
}

bool THM::IsIdle() const {
  // A movement or fire target counts only when both its coordinates are set.
  return SmallStep == -1 && AttackDir == -1 && ToDir == -1 && (ToI == -1 || ToJ == -1) &&
         (FireI == -1 || FireJ == -1);
}
