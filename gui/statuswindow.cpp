#include "gui/statuswindow.h"

#include <algorithm>
#include <cstdio>

#include "base/glyphs.h"
#include "battle/battle.h"
#include "gui/picture.h"
#include "map/map.h"
#include "resource/resource.h"
#include "units/hm.h"
#include "video/text.h"
#include "video/video.h"

TStatusWindow* SW = nullptr;

namespace {

// Health bar colours: red through yellow to green, then green.
constexpr int32_t HealthColours = 80;
uint32_t healthcol[HealthColours];
int32_t healthcolmaked = 0;

void MakeHealthColours() {
  for (int32_t i = 0; i < HealthColours; i++) {
    uint32_t red, green;
    if (i <= 33) {
      red = 255;
      green = static_cast<uint32_t>(i * 255 / 33);
    } else if (i <= 67) {
      red = static_cast<uint32_t>(255 - (i - 34) * 255 / 33);
      green = 255;
    } else {
      red = 0;
      green = 255;
    }
    healthcol[i] = red << 16 | green << 8;
  }
  healthcolmaked = 1;
}

// The action-point bar measures against a fixed maximum of 32 points.
constexpr int32_t BarMaxAP = 32;

int32_t ClampColumns(int32_t n) { return n < 0 ? 0 : (n > StatusBarColumns ? StatusBarColumns : n); }

// The numbers' area of the cache: two lines of text below the bars.
constexpr tagRECT NumbersArea{8, 297, 134, 316};

}  // namespace

TStatusWindow::TStatusWindow(int32_t x, int32_t y, int32_t kx, int32_t ky, TResourceManager* RM,
                             const char* StatusPanel)
    : lpCache(CreateBlankSurface(kx, ky)), WinX(x), WinY(y), WinKX(kx), WinKY(ky) {
  // The panel picture passes through StatDDS on its way into the cache.
  if (RM && StatusPanel && RM->GetIndexByName(StatusPanel) >= 0) {
    StatDDS = RM->GetSurface(RM->GetIndexByName(StatusPanel));
    if (StatDDS) {
      Video->PutSprite(lpCache, 0, StatusPanelRow, StatDDS->kx, StatDDS->ky, StatDDS, nullptr, 0);
      Video->DeleteSurface(&StatDDS);
      StatDDS = nullptr;
    }
  }
  Changed = true;
}

TStatusWindow::~TStatusWindow() {
  Video->DeleteSurface(&NumbersBack);
  Video->DeleteSurface(&lpCache);
}

void TStatusWindow::ShowNumbers(bool on) {
  if (on == Numbers || !lpCache) return;
  const tagRECT a = NumbersArea;
  const int32_t w = a.right - a.left, h = a.bottom - a.top;
  if (!NumbersBack && lpCache->kx >= a.right && lpCache->ky >= a.bottom) {
    NumbersBack = CreateBlankSurface(w, h);
    for (int32_t y = 0; NumbersBack && y < h; y++)
      std::copy_n(lpCache->data + static_cast<size_t>(a.top + y) * lpCache->kx + a.left, w,
                  NumbersBack->data + static_cast<size_t>(y) * w);
  }
  Numbers = on && NumbersBack;
  if (!Numbers) {
    for (int32_t y = 0; NumbersBack && y < h; y++)
      std::copy_n(NumbersBack->data + static_cast<size_t>(y) * w, w,
                  lpCache->data + static_cast<size_t>(a.top + y) * lpCache->kx + a.left);
    if (NumbersBack) Video->NoteDrawn(lpCache, a);
  }
  DrawInfo();
  Changed = true;
}

void TStatusWindow::PaintNumbers() {
  const tagRECT a = NumbersArea;
  const int32_t w = a.right - a.left, h = a.bottom - a.top;
  for (int32_t y = 0; y < h; y++)
    std::copy_n(NumbersBack->data + static_cast<size_t>(y) * w, w,
                lpCache->data + static_cast<size_t>(a.top + y) * lpCache->kx + a.left);
  Video->NoteDrawn(lpCache, a);
  LastHealth = HM ? HM->Health : -1;
  if (!HM) return;
  char line[32];
  std::snprintf(line, sizeof line, "Action %d/%d", HM->AP, HM->MaxAP);
  DrawText(Video, lpCache, a, a.left, a.top, line, 0xE0E0E0u);
  std::snprintf(line, sizeof line, "Health %d/%d", HM->Health, HM->MaxHealth);
  DrawText(Video, lpCache, a, a.left, a.top + GlyphH + 3, line, 0xE0E0E0u);
}

bool TStatusWindow::ShownUnitValid() const { return HM && HMMap && HMMap->GetHM(HMSlot) == HM; }

// The shown unit has left its map (and may be deleted): forget it without
// touching it and show the next living unit of the player on turn, if any.
void TStatusWindow::DropStaleUnit() {
  if (!HM || ShownUnitValid()) return;
  const int32_t slot = HMSlot;
  HM = nullptr;
  SetHM(NextLivingUnit(slot));
}

// The first living unit of the active player's army whose slot follows
// afterSlot, else its first living unit; null when it has none (or there is
// no battle).
THM* TStatusWindow::NextLivingUnit(int32_t afterSlot) const {
  if (!Battle || !HMMap) return nullptr;
  const int32_t p = Battle->ActivePlayer;
  if (p < 0 || p >= Battle->Players || p >= MaxPlayers || !Battle->Player[p]) return nullptr;
  const TVornPlayer* player = Battle->Player[p];
  THM* first = nullptr;
  for (int32_t k = 0; k < player->InArmy && k < MaxArmy; k++) {
    THM* unit = HMMap->GetHM(player->Army[k]);
    if (!unit || unit->IsDead() || unit->Health <= 0) continue;
    if (player->Army[k] > afterSlot) return unit;
    if (!first) first = unit;
  }
  return first;
}

void TStatusWindow::SetHM(THM* hm) {
  if (ShownUnitValid()) HM->Selected = 0;
  HM = hm;
  HMMap = hm ? hm->Map : nullptr;
  HMSlot = hm ? hm->Tag - 1 : -1;
  if (hm) hm->Selected = 1;
  PaintPortrait();
  DrawInfo();
  Changed = true;
}

void TStatusWindow::RestoreHM(THM* hm, const TBars& bars) {
  SetHM(hm);
  LastAP = bars.AP;
  LastHealthColumns = ClampColumns(bars.HealthColumns);
  PaintBars(ClampColumns(LastAP * StatusBarColumns / BarMaxAP), LastHealthColumns);
}

THM* TStatusWindow::GetHM() {
  DropStaleUnit();
  return HM;
}

// The unit's portrait at (0, 0) at its own size; a portrait that is not
// found leaves the previous one. Without a unit the portrait area is black.
void TStatusWindow::PaintPortrait() {
  if (!HM) {
    const int32_t rows = WinKY < StatusPanelRow ? WinKY : StatusPanelRow;
    if (rows > 0) {
      const tagRECT area{0, 0, WinKX, rows};
      Video->Clear(lpCache, &area);
    }
    return;
  }
  if (!HM->Map || !HM->Map->RM || HM->FotoResName.empty()) return;
  // From the map's picture cache: selecting a unit decodes nothing once its portrait is there.
  TPictureCache& pictures = HM->Map->Pictures;
  const int32_t index = pictures.IndexOf(HM->Map->RM, HM->FotoResName.c_str());
  MYSURFACE* portrait = index >= 0 ? pictures.Get(HM->Map->RM, index) : nullptr;
  if (portrait) Video->PutSprite(lpCache, 0, 0, portrait->kx, portrait->ky, portrait, nullptr, 0);
}

void TStatusWindow::SetPixel(int32_t x, int32_t y, uint32_t colour) {
  if (!lpCache || x < 0 || y < 0 || x >= lpCache->kx || y >= lpCache->ky) return;
  lpCache->data[static_cast<size_t>(y) * lpCache->kx + x] = colour;
  Video->NoteDrawn(lpCache, tagRECT{x, y, x + 1, y + 1});
}

uint32_t TStatusWindow::CachePixel(int32_t x, int32_t y) const {
  if (!lpCache || x < 0 || y < 0 || x >= lpCache->kx || y >= lpCache->ky) return 0;
  return lpCache->data[static_cast<size_t>(y) * lpCache->kx + x];
}

// Row r (0..3) of each of the four bars, the action-point bar lit over ap
// columns and the health bar over health columns.
void TStatusWindow::PaintBarRow(int32_t r, int32_t ap, int32_t health) {
  for (int32_t c = 0; c < StatusBarColumns; c++) {
    const uint32_t grey = 0x585858u + static_cast<uint32_t>(c) * 0x020202u;
    SetPixel(StatusBarColumn + c, StatusAPRow + r, c < ap ? grey : 0u);
    SetPixel(StatusBarColumn + c, StatusHealthRow + r, c < health ? healthcol[c] : 0u);
  }
  for (int32_t c = 0; c < 64; c++) SetPixel(StatusBarColumn + c, StatusDeco1Row + r, 0x000080u + 2u * c);
  for (int32_t c = 0; c < 74; c++) SetPixel(StatusBarColumn + c, StatusDeco2Row + r, (0x66u + 2u * c) << 8);
}

void TStatusWindow::DrawInfo() {
  LastAP = HM ? HM->AP : 0;
  if (healthcolmaked == 0) MakeHealthColours();
  // Without a unit both value bars are black; values beyond the maximum fill
  // the bar and no more.
  int32_t ap = 0, health = 0;
  if (HM) {
    ap = ClampColumns(HM->AP * StatusBarColumns / BarMaxAP);
    health = HM->MaxHealth > 0 ? ClampColumns(HM->Health * 76 / HM->MaxHealth + 1) : 1;
  }
  LastHealthColumns = health;
  PaintBars(ap, health);
  if (Numbers) PaintNumbers();
}

void TStatusWindow::PaintBars(int32_t apColumns, int32_t healthColumns) {
  if (healthcolmaked == 0) MakeHealthColours();
  for (int32_t r = 0; r < StatusBarRows; r++) PaintBarRow(r, apColumns, healthColumns);
}

void TStatusWindow::Draw() {
  Video->RefreshSprite(nullptr, WinX, WinY, WinKX, WinKY, lpCache, nullptr);
  Changed = false;
  Video->UpdateArea(WinX, WinY, WinX + WinKX, WinY + WinKY);
  fr = 2;
}

void TStatusWindow::Update() {
  DropStaleUnit();
  if (HM && (HM->AP != LastAP || (Numbers && HM->Health != LastHealth))) {
    DrawInfo();
    Changed = true;
  }
  if (Changed) {
    Draw();
    return;
  }
  if (fr != 0) {
    Video->UpdateArea(WinX, WinY, WinX + WinKX, WinY + WinKY);
    fr--;
  }
}

void TStatusWindow::GetClientRect(tagRECT* rect) { *rect = tagRECT{WinX, WinY, WinX + WinKX, WinY + WinKY}; }

void TStatusWindow::MouseLBDown(int32_t, int32_t) { TransparentWalls = 1 - TransparentWalls; }
