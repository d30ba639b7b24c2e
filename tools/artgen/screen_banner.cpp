// The winner's banner, shown over the map window when a game is over: the
// logo's slate plaque with cut corners, the winner in embossed gold and how
// to go on beneath it.
#include <cmath>
#include <string>

#include "tools/artgen/screen_parts.h"
#include "tools/artgen/sprite.h"
#include "tools/common/glyphs.h"

namespace artscreen {

namespace {
constexpr int32_t BannerW = 300, BannerH = 84, BannerCut = 10;  // pixels
}  // namespace

TImage WinnerBanner(const std::string& winner) {
  TImage img(BannerW, BannerH, KeyColour);
  for (int32_t y = 0; y < BannerH; ++y)
    for (int32_t x = 0; x < BannerW; ++x) {
      const int32_t cx = std::min(x, BannerW - 1 - x), cy = std::min(y, BannerH - 1 - y);
      if (cx + cy < BannerCut) continue;  // the cut corners stay transparent
      V3 c = Plaque(x, y, BannerW, BannerH);
      if (cx + cy < BannerCut + 4)
        c = IronBar(x <= BannerW / 2 && y <= BannerH / 2 ? 0.25f : 0.75f, static_cast<float>(x + y));
      const float g =
          std::exp(-((x - 150.0f) * (x - 150.0f) / 12000.0f + (y - 34.0f) * (y - 34.0f) / 500.0f));
      img.At(x, y) = Pack(c + V3{0.22f, 0.1f, 0.02f} * g);
    }
  const std::string title = winner + " wins";
  EmbossText(&img, (BannerW - TextWidth(title, 3)) / 2, 18, title, 3, V3{1.0f, 0.86f, 0.5f},
             V3{0.75f, 0.45f, 0.15f});
  const std::string hint = "Enter: new game   Escape: quit";
  EmbossText(&img, (BannerW - TextWidth(hint, 1)) / 2, 58, hint, 1, V3{0.8f, 0.7f, 0.5f},
             V3{0.6f, 0.5f, 0.35f});
  return img;
}

}  // namespace artscreen
