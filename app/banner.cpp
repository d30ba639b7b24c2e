/*
 * Keeps one picture per player index, looked up by the player's name, and draws the winner's once
 * the battle is over.
 */
#include "app/banner.h"

#include <string>

#include "battle/battle.h"
#include "resource/resource.h"
#include "video/video.h"

namespace {
MYSURFACE* g_banner[MaxPlayers] = {};  // by player index; owned
}  // namespace

void LoadBanners(TResourceManager* rm, const TBattle& battle) {
  for (int32_t k = 0; k < battle.Players && k < MaxPlayers; k++) {
    // A filled slot is kept, so players with new names need ReleaseBanners first.
    if (g_banner[k] || !battle.Player[k] || !rm) continue;
    const int32_t index = rm->GetIndexByName((std::string("Banner ") + battle.Player[k]->Name).c_str());
    if (index >= 0) g_banner[k] = rm->GetSurface(index);
  }
}

void DrawWinnerBanner(TVideo* video, const TBattle& battle, int x, int y, int w, int h) {
  if (!video || !battle.GameOver() || battle.Winner >= MaxPlayers) return;
  const MYSURFACE* b = g_banner[battle.Winner];
  if (!b) return;
  const tagRECT clip{x, y, x + w, y + h};
  // Half the leftover space goes on each side: a picture 200 wide in w = 480 starts at x + 140.
  video->PutSprite(nullptr, x + (w - b->kx) / 2, y + (h - b->ky) / 2, b->kx, b->ky, b, &clip, 1);
}

void ReleaseBanners(TVideo* video) {
  for (MYSURFACE*& b : g_banner)
    if (b && video) video->DeleteSurface(&b);
  for (MYSURFACE*& b : g_banner) b = nullptr;
}
