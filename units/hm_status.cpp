// The status box drawn above every unit on the map: a 50 x 7 box with bars
// for action points, health and mana in a black frame (glowing while the unit
// is selected) for a unit of the player on turn, and a 50 x 3 box with the
// health bar in a red frame for any other unit.
#include "units/hm.h"
#include "video/video.h"

namespace {

constexpr int32_t BoxWidth = 50;
constexpr int32_t OwnRows = 7;
constexpr int32_t EnemyRows = 3;
constexpr int32_t BarColumns = 48;  // a full bar: interior columns 1..48

constexpr uint32_t Grey = 0x7F7F7F;
constexpr uint32_t White = 0xFFFFFF;
constexpr uint32_t ManaBlue = 0x00FFFF;
constexpr uint32_t EnemyRed = 0xFF0000;

// Red to yellow to green; entry c - 1 colours bar column c.
uint32_t healthcol[50];
int32_t healthcolmaked = 0;

void MakeHealthColours() {
  for (int32_t k = 0; k < 24; k++) healthcol[k] = 0xFF0000u | static_cast<uint32_t>(255 * k / 23) << 8;
  for (int32_t k = 24; k < 48; k++)
    healthcol[k] = static_cast<uint32_t>(255 - 255 * (k - 24) / 23) << 16 | 0x00FF00u;
  healthcolmaked = 1;
}

// Bar columns 1..n are lit, n = value * 48 / maximum (a maximum of 0 or
// less lights nothing).
int32_t LitColumns(int32_t value, int32_t maximum) { return maximum > 0 ? value * BarColumns / maximum : 0; }

// The frame of a selected unit's box: a glow with a period of 50 pixels
// along the frame that moves one pixel every 30 ms.
uint32_t GlowColour(int32_t c, int32_t r, uint32_t tick) {
  uint32_t m = (static_cast<uint32_t>(c + 2 * r) - tick / 30) % 50;
  if (m >= 25) m = 50 - m;
  return 0x535300u + m * 0x040400u;
}

struct BoxValues {
  int32_t ap, health, mana;  // lit columns of each bar
  bool selected;
  uint32_t tick;
};

// The colour of pixel (c, r) of an own unit's box.
uint32_t OwnPixel(int32_t c, int32_t r, const BoxValues& v) {
  if (c == 0 || c == BoxWidth - 1 || r % 2 == 0) return v.selected ? GlowColour(c, r, v.tick) : 0x000000u;
  if (r == 1) return c < v.ap + 1 ? White : Grey;
  if (r == 3) return c < v.health + 1 ? healthcol[c - 1] : Grey;
  return c < v.mana + 1 ? ManaBlue : Grey;  // r == 5
}

// The colour of pixel (c, r) of an enemy's box (rows 0..2).
uint32_t EnemyPixel(int32_t c, int32_t r, const BoxValues& v) {
  if (c == 0 || c == BoxWidth - 1 || r != 1) return EnemyRed;
  return c < v.health + 1 ? healthcol[c - 1] : Grey;
}

}  // namespace

void THM::DrawMinStatus(uint32_t* buf_, int kx, int ky, int x, int y, const tagRECT* clip, bool enemy,
                        uint32_t clock) {
  const int32_t x0 = x + 5;
  if (healthcolmaked == 0) MakeHealthColours();

  // The clip rectangle, kept inside the destination so that no pixel outside
  // the buffer is ever written.
  tagRECT area = clip ? *clip : tagRECT{0, 0, kx, ky};
  if (area.left < 0) area.left = 0;
  if (area.top < 0) area.top = 0;
  if (area.right > kx) area.right = kx;
  if (ky > 0 && area.bottom > ky) area.bottom = ky;
  if (!buf_ || x0 + BoxWidth <= area.left || area.right <= x0 || y + OwnRows <= area.top || area.bottom <= y)
    return;

  const BoxValues v{LitColumns(AP, MaxAP), LitColumns(Health, MaxHealth), LitColumns(Mana, MaxMana),
                    Selected != 0, clock};
  const int32_t rows = enemy ? EnemyRows : OwnRows;
  for (int32_t r = 0; r < rows; r++) {
    const int32_t py = y + r;
    if (py < area.top || py >= area.bottom) continue;
    for (int32_t c = 0; c < BoxWidth; c++) {
      const int32_t px = x0 + c;
      if (px < area.left || px >= area.right) continue;
      buf_[static_cast<size_t>(py) * kx + px] = enemy ? EnemyPixel(c, r, v) : OwnPixel(c, r, v);
    }
  }
}
