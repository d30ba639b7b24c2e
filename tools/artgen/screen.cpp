// Screen pictures: the frame panels, the logo, the two animated weapons, the
// end-turn button, the cursors, the path-length digits, the status panel and
// the tile cursor with its two masks.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tools/artgen/artset.h"
#include "tools/artgen/noise.h"
#include "tools/artgen/render3d.h"
#include "tools/artgen/sprite.h"
#include "tools/common/glyphs.h"

namespace {

constexpr float Pi = 3.14159265f;

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

struct TPt {
  float x, y;
};
void TitleText(TImage* img, float x0, float y0, float height, const std::string& text);

// ---------------------------------------------------------------- surfaces

// Dark slate for panels, in screen coordinates so neighbouring panels agree.
V3 Slate(float x, float y) {
  const float n = Fbm(x * 0.05f, y * 0.05f, 4, 7), f = Fbm(x * 0.4f, y * 0.4f, 2, 8);
  return Mix(V3{0.13f, 0.12f, 0.12f}, V3{0.24f, 0.22f, 0.2f}, n) * (0.9f + 0.15f * f);
}

// Blackened iron with a bevel: t runs 0..1 across the bar; the light comes
// from the upper left, so the first half catches it.
V3 IronBar(float t, float along) {
  const float ridge = std::pow(std::sin(t * Pi), 0.6f);
  const float lit = t < 0.5f ? 1.15f : 0.8f;
  const float n = Fbm(along * 0.08f, t * 4, 3, 12);
  return V3{0.2f, 0.19f, 0.2f} * (0.55f + 0.6f * ridge) * lit * (0.85f + 0.3f * n);
}

V3 Rivet(float dx, float dy, V3 under) {
  const float r = std::hypot(dx, dy);
  if (r > 2.2f) return under;
  const float l = Clamp01(0.6f - 0.25f * (dx + dy));
  return Mix(V3{0.18f, 0.16f, 0.14f}, V3{0.75f, 0.68f, 0.55f}, l);
}

TImage LeftPanel() {
  TImage img(10, 480);
  for (int32_t y = 0; y < 480; ++y)
    for (int32_t x = 0; x < 10; ++x) {
      // Symmetric across its width: used on both sides of the screen.
      const float t = (std::min(x, 9 - x) + 0.5f) / 10.0f * 2;
      V3 c = IronBar(t * 0.5f, static_cast<float>(y));
      const float ry = std::fmod(static_cast<float>(y), 40.0f) - 20;
      c = Rivet(x - 4.5f, ry, c);
      img.At(x, y) = Pack(c);
    }
  return img;
}

TImage UpPanel() {
  TImage img(620, 10);
  for (int32_t y = 0; y < 10; ++y)
    for (int32_t x = 0; x < 620; ++x) {
      const float t = (std::min(y, 9 - y) + 0.5f) / 10.0f * 2;
      V3 c = IronBar(t * 0.5f, static_cast<float>(x));
      const float rx = std::fmod(x + 10.0f, 40.0f) - 20;
      c = Rivet(rx, y - 4.5f, c);
      img.At(x, y) = Pack(c);
    }
  return img;
}

// Text in the tools' glyphs with a metal face and a carved bevel.
void EmbossText(TImage* img, int32_t x0, int32_t y0, const std::string& text, int32_t scale, V3 top, V3 bottom) {
  const int32_t w = TextWidth(text, scale), h = GlyphH * scale;
  auto on = [&](int32_t x, int32_t y) {
    if (x < 0 || y < 0 || x >= w || y >= h) return false;
    const int32_t ch = x / (GlyphAdvance * scale), gx = (x / scale) % GlyphAdvance;
    return GlyphPixel(text[static_cast<size_t>(ch)], gx, y / scale);
  };
  for (int32_t y = -2; y < h + 3; ++y)
    for (int32_t x = -2; x < w + 3; ++x) {
      if (on(x, y)) {
        V3 c = Mix(top, bottom, static_cast<float>(y) / h);
        if (!on(x - 1, y) || !on(x, y - 1)) c = c * 1.35f;       // lit edge
        else if (!on(x + 1, y) || !on(x, y + 1)) c = c * 0.6f;   // shaded edge
        img->Set(x0 + x, y0 + y, Pack(c));
      } else if (on(x - 2, y - 2) || on(x - 1, y - 1)) {
        img->Set(x0 + x, y0 + y, 0x0A0808);  // cast shadow down-right
      }
    }
}

// The plaque shared by the logo and the weapon frames beside it.
V3 Plaque(int32_t x, int32_t y, int32_t w, int32_t h) {
  V3 c = Slate(static_cast<float>(x), static_cast<float>(y + 330));
  const int32_t edge = std::min(std::min(x, w - 1 - x), std::min(y, h - 1 - y));
  if (edge < 4) {
    const bool litSide = (x < 4 && x <= y) || (y < 4 && y <= x);
    c = IronBar(litSide ? 0.25f : 0.75f, static_cast<float>(x + y));
  } else if (edge < 6) {
    c = c * 0.5f;
  }
  return c;
}

TImage LogoPanel() {
  TImage img(300, 140);
  for (int32_t y = 0; y < 140; ++y)
    for (int32_t x = 0; x < 300; ++x) {
      V3 c = Plaque(x, y, 300, 140);
      // A warm glow behind the title.
      const float g = std::exp(-((x - 100.0f) * (x - 100.0f) / 9000.0f + (y - 55.0f) * (y - 55.0f) / 1500.0f));
      c = c + V3{0.2f, 0.09f, 0.02f} * g;
      // The socket of the end-turn button, (210, 70) - (265, 115).
      if (x >= 206 && x < 269 && y >= 66 && y < 119) {
        const bool inner = x >= 209 && x < 266 && y >= 69 && y < 116;
        c = inner ? V3{0.04f, 0.035f, 0.03f} : ((x < 209 || y < 69) ? V3{0.08f, 0.07f, 0.06f} : V3{0.4f, 0.36f, 0.3f});
      }
      img.At(x, y) = Pack(c);
    }
  TitleText(&img, 26, 18, 56, "Vorn");
  EmbossText(&img, 30, 92, "DUNGEON TACTICS", 1, V3{0.8f, 0.7f, 0.5f}, V3{0.6f, 0.5f, 0.35f});
  EmbossText(&img, 30, 106, "test build", 2, V3{0.75f, 0.66f, 0.5f}, V3{0.55f, 0.45f, 0.32f});
  return img;
}

// A rendered weapon over the plaque, 90 x 140, opaque.
TImage WeaponFrame(const TScene& scene, float upp, float ay, int32_t screenX) {
  TCamera cam;
  cam.ax = 45;
  cam.ay = ay;
  cam.unitsPerPixel = upp;
  TLightRig rig;
  rig.key = {1.2f, 1.0f, 0.8f};
  const TRender r = RenderScene(scene, cam, 90, 140, rig);
  TImage img(90, 140);
  for (int32_t y = 0; y < 140; ++y)
    for (int32_t x = 0; x < 90; ++x) {
      const size_t at = static_cast<size_t>(y) * 90 + x;
      V3 c = Plaque(x + screenX, y, 90, 140);
      c = Mix(c, r.colour[at], r.cover[at]);
      img.At(x, y) = Pack(c);
    }
  return img;
}

TImage Sword(int32_t frame) {
  TScene s;
  const float yaw = 0.5f * std::sin(frame * 2 * Pi / 15) + 0.78f;
  const TFrame f = TFrame::Turned(yaw);
  const TMaterial steel = MakeMat(0xD0D6DE, TTexture::Metal, 0x9098A0, 1.0f, 60);
  const TMaterial gold = MakeMat(0xD8B048, TTexture::Metal, 0x8A6A20, 1.0f, 30);
  const TMaterial grip = MakeMat(0x4A2A18, TTexture::Grain, 0, 0.1f, 10, 3);
  s.Box({0, 0, 40}, {0.6f, 3.2f, 42}, f, steel);          // blade
  s.Box({0, 0, 40}, {1.0f, 0.6f, 40}, f, steel);          // fuller ridge
  s.Box({0, 0, 84}, {0.5f, 1.6f, 3}, f, steel);           // point
  s.Box({0, 0, -3}, {2.0f, 11, 1.8f}, f, gold);           // cross guard
  s.Sphere(f.ToWorld({0, 11, -3}), 2.2f, gold);
  s.Sphere(f.ToWorld({0, -11, -3}), 2.2f, gold);
  s.Capsule({0, 0, -5}, {0, 0, -19}, 2.0f, grip);
  s.Sphere({0, 0, -22}, 3.2f, gold);
  TImage img = WeaponFrame(s, 0.72f, 95, 10);
  // A glint runs up the blade in the first ten frames of the loop.
  if (frame < 10) {
    const float z = 8 + 72 * frame / 9.0f;
    const V3 at = V3{0, 0, z};
    const float cx = 45 + Dot(at, ViewR) / 0.72f, cy = 95 - Dot(at, ViewU) / 0.72f;
    for (int32_t dy = -10; dy <= 10; ++dy)
      for (int32_t dx = -10; dx <= 10; ++dx) {
        const int32_t x = static_cast<int32_t>(cx) + dx, y = static_cast<int32_t>(cy) + dy;
        if (!img.Inside(x, y)) continue;
        // A four-pointed star: bright along the axes, a soft core.
        const float ax = std::fabs(static_cast<float>(dx)), ay = std::fabs(static_cast<float>(dy));
        const float ray = std::max(Clamp01(1 - ax / 10.5f) * Clamp01(1.2f - ay * 0.8f),
                                   Clamp01(1 - ay / 10.5f) * Clamp01(1.2f - ax * 0.8f));
        const float core = Clamp01(1.2f - std::hypot(ax, ay) / 3.0f);
        const float k = std::max(ray, core) * (frame == 0 || frame == 9 ? 0.6f : 1.0f);
        if (k > 0) img.At(x, y) = Pack(Mix(Rgb(img.At(x, y)), V3{1.0f, 0.98f, 0.9f}, k));
      }
  }
  return img;
}

TImage Shield(int32_t frame) {
  TScene s;
  const float yaw = 0.78f - 0.9f + 1.8f * frame / 14.0f;
  const TFrame f = TFrame::Turned(yaw);
  const V3 n = f.ex;  // the shield faces along its frame's x axis
  const TMaterial wood = MakeMat(0x8A3020, TTexture::Wood, 0x5A1A10, 0.05f, 10, 0.5f);
  const TMaterial iron = MakeMat(0xA0A4AA, TTexture::Metal, 0x606468, 1.0f, 35);
  const TMaterial gold = MakeMat(0xD8B048, TTexture::Metal, 0x8A6A20, 1.0f, 30);
  s.Cylinder(n * -1.5f, n * 1.5f, 30, iron);
  s.Cylinder(n * -1.0f, n * 2.2f, 27, wood);
  s.Sphere(n * 1.8f, 7, gold);
  for (int k = 0; k < 12; ++k) {
    const float a = k * Pi / 6;
    s.Sphere(n * 1.8f + f.ey * (std::cos(a) * 24) + f.ez * (std::sin(a) * 24), 1.3f, gold);
  }
  // Two iron bands crossing the face.
  s.Box(n * 2.0f, {0.5f, 26, 2.2f}, f, iron);
  s.Box(n * 2.0f, {0.5f, 2.2f, 26}, f, iron);
  return WeaponFrame(s, 0.72f, 70, 400 - 100);
}


// ---------------------------------------------------------------- title

// The title's letters as strokes in a box one unit high (y down), each an
// open polyline; arcs are sampled.
std::vector<std::vector<TPt>> TitleStrokes(char ch, float* advance) {
  std::vector<std::vector<TPt>> out;
  auto arc = [](float cx, float cy, float rx, float ry, float a0, float a1) {
    std::vector<TPt> p;
    for (int k = 0; k <= 24; ++k) {
      const float a = a0 + (a1 - a0) * k / 24.0f;
      p.push_back({cx + rx * std::cos(a), cy + ry * std::sin(a)});
    }
    return p;
  };
  switch (ch) {
    case 'V':
      out = {{{0.0f, 0.0f}, {0.4f, 1.0f}, {0.8f, 0.0f}}, {{-0.1f, 0.0f}, {0.18f, 0.0f}}, {{0.64f, 0.0f}, {0.9f, 0.0f}}};
      *advance = 0.86f;
      break;
    case 'o':
      out = {arc(0.34f, 0.67f, 0.3f, 0.31f, 0, 2 * Pi)};
      *advance = 0.72f;
      break;
    case 'r':
      out = {{{0.1f, 0.38f}, {0.1f, 1.0f}}, arc(0.42f, 0.62f, 0.32f, 0.26f, Pi * 1.0f, Pi * 1.6f),
             {{-0.02f, 1.0f}, {0.24f, 1.0f}}};
      *advance = 0.6f;
      break;
    case 'n': {
      std::vector<TPt> hump = arc(0.39f, 0.64f, 0.29f, 0.28f, Pi, 2 * Pi);
      hump.push_back({0.68f, 1.0f});
      out = {{{0.1f, 0.38f}, {0.1f, 1.0f}}, hump, {{-0.02f, 1.0f}, {0.24f, 1.0f}}, {{0.56f, 1.0f}, {0.8f, 1.0f}}};
      *advance = 0.86f;
      break;
    }
    default:
      *advance = 0.5f;
  }
  return out;
}

float SegDist2(float x, float y, TPt a, TPt b);

// Draws the title in embossed gold: smooth strokes, bevelled by their
// distance field, lit from the upper left, with a dark rim and a cast shadow.
void TitleText(TImage* img, float x0, float y0, float height, const std::string& text) {
  std::vector<std::vector<TPt>> strokes;
  float pen = 0;
  for (char ch : text) {
    float adv = 0;
    for (auto stroke : TitleStrokes(ch, &adv)) {
      for (TPt& p : stroke) p = {x0 + (pen + p.x) * height, y0 + p.y * height};
      strokes.push_back(stroke);
    }
    pen += adv;
  }
  const float thick = height * 0.085f;
  auto dist = [&](float x, float y) {
    float d = 1e9f;
    for (const auto& st : strokes)
      for (size_t k = 0; k + 1 < st.size(); ++k) d = std::min(d, SegDist2(x, y, st[k], st[k + 1]));
    return d;
  };
  const int32_t xa = static_cast<int32_t>(x0 - thick - 6), xb = static_cast<int32_t>(x0 + pen * height + thick + 6);
  const int32_t ya = static_cast<int32_t>(y0 - thick - 6), yb = static_cast<int32_t>(y0 + height + thick + 6);
  for (int32_t y = ya; y <= yb; ++y)
    for (int32_t x = xa; x <= xb; ++x) {
      if (!img->Inside(x, y)) continue;
      const float px = x + 0.5f, py = y + 0.5f;
      const float d = dist(px, py);
      V3 under = Rgb(img->At(x, y));
      // Cast shadow down and to the right.
      const float ds = dist(px - 4, py - 4);
      if (ds < thick + 1) under = under * 0.35f;
      if (d < thick + 1.6f) {
        // Height falls off across the stroke; its slope gives the normal.
        const float e = 0.7f;
        const float h = std::max(0.0f, thick - d);
        const float hx = std::max(0.0f, thick - dist(px + e, py)) - std::max(0.0f, thick - dist(px - e, py));
        const float hy = std::max(0.0f, thick - dist(px, py + e)) - std::max(0.0f, thick - dist(px, py - e));
        const V3 n = Norm(V3{-hx * 0.9f, -hy * 0.9f, 2 * e});
        const float lit = Clamp01(Dot(n, Norm(V3{-0.6f, -0.7f, 0.8f})));
        const float t = (py - y0) / height;
        V3 gold = Mix(V3{1.0f, 0.86f, 0.5f}, V3{0.7f, 0.42f, 0.14f}, t);
        V3 c = gold * (0.35f + 0.85f * lit) + V3{1, 0.95f, 0.8f} * std::pow(lit, 12.0f) * 0.6f;
        if (h <= 0) c = V3{0.05f, 0.03f, 0.02f};  // the rim
        const float cover = Clamp01(thick + 1.6f - d);
        under = Mix(under, c, cover);
      }
      img->At(x, y) = Pack(under);
    }
}

// ---------------------------------------------------------------- banners

// The winner's banner, shown over the map window when a game is over: the
// logo's slate plaque with cut corners, the winner in embossed gold and how
// to go on beneath it.
constexpr int32_t BannerW = 300, BannerH = 84, BannerCut = 10;

TImage WinnerBanner(const std::string& winner) {
  TImage img(BannerW, BannerH, KeyColour);
  for (int32_t y = 0; y < BannerH; ++y)
    for (int32_t x = 0; x < BannerW; ++x) {
      const int32_t cx = std::min(x, BannerW - 1 - x), cy = std::min(y, BannerH - 1 - y);
      if (cx + cy < BannerCut) continue;  // the cut corners stay transparent
      V3 c = Plaque(x, y, BannerW, BannerH);
      if (cx + cy < BannerCut + 4)
        c = IronBar(x <= BannerW / 2 && y <= BannerH / 2 ? 0.25f : 0.75f, float(x + y));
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

// ---------------------------------------------------------------- button

TImage EndTurnButton(bool pressed) {
  TImage img(55, 45);
  for (int32_t y = 0; y < 45; ++y)
    for (int32_t x = 0; x < 55; ++x) {
      const int32_t edge = std::min(std::min(x, 54 - x), std::min(y, 44 - y));
      const float n = Fbm(x * 0.2f, y * 0.2f, 3, 44);
      V3 c = V3{0.48f, 0.3f, 0.14f} * (0.85f + 0.25f * n) * (pressed ? 0.75f : 1.0f);
      if (edge < 3) {
        const bool lit = (x <= y && x < 3) || (y < 3 && y <= x) ? !pressed : pressed;
        c = lit ? V3{0.85f, 0.68f, 0.38f} : V3{0.16f, 0.1f, 0.05f};
        if (edge == 0) c = V3{0.05f, 0.04f, 0.03f};
      }
      img.At(x, y) = Pack(c);
    }
  const int32_t d = pressed ? 1 : 0;
  const V3 top = pressed ? V3{0.85f, 0.78f, 0.6f} : V3{1.0f, 0.92f, 0.7f};
  EmbossText(&img, (55 - TextWidth("End", 1)) / 2 + d, 10 + d, "End", 1, top, top * 0.8f);
  EmbossText(&img, (55 - TextWidth("turn", 1)) / 2 + d, 24 + d, "turn", 1, top, top * 0.8f);
  return img;
}

// ---------------------------------------------------------------- cursors

bool InPolygon(const std::vector<TPt>& poly, float x, float y) {
  bool in = false;
  for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
    if ((poly[i].y > y) != (poly[j].y > y) &&
        x < (poly[j].x - poly[i].x) * (y - poly[i].y) / (poly[j].y - poly[i].y) + poly[i].x)
      in = !in;
  }
  return in;
}

float Coverage(const std::vector<TPt>& poly, int32_t x, int32_t y, float ox = 0, float oy = 0) {
  int hits = 0;
  for (int s = 0; s < 16; ++s)
    if (InPolygon(poly, x + (s % 4 + 0.5f) / 4 - ox, y + (s / 4 + 0.5f) / 4 - oy)) ++hits;
  return hits / 16.0f;
}

// The main arrow, its tip on pixel (1, 0); the mask gives soft edges and a
// soft shadow down and to the right.
void MainCursor(TArtSet* art) {
  const std::vector<TPt> arrow = {{1, 0}, {1, 20}, {6, 15.5f}, {10, 24}, {13.5f, 22.5f}, {9.5f, 14.5f}, {16, 14.5f}};
  std::vector<TPt> inner;
  for (TPt p : arrow) inner.push_back({1 + (p.x - 1) * 0.78f + 0.9f, (p.y) * 0.8f + 2.0f});
  TImage img(32, 32, KeyColour);
  std::vector<uint8_t> mask(32 * 32, 255);
  for (int32_t y = 0; y < 32; ++y)
    for (int32_t x = 0; x < 32; ++x) {
      if (x == 0 && y == 0) continue;
      const float body = Coverage(arrow, x, y), face = Coverage(inner, x, y);
      const float shadow = 0.45f * Coverage(arrow, x, y, 2.0f, 2.5f);
      const V3 gold = Mix(V3{1.0f, 0.9f, 0.6f}, V3{0.8f, 0.5f, 0.15f}, y / 24.0f);
      const V3 c = Mix(V3{0.08f, 0.05f, 0.03f}, gold, face);
      const float alpha = std::max(body, shadow);
      if (alpha <= 0) continue;
      img.At(x, y) = body > 0 ? Pack(c) : 0x000000;
      mask[static_cast<size_t>(y) * 32 + x] = static_cast<uint8_t>(255 - std::lround(alpha * 255));
    }
  art->Picture("Cursor", img, true);
  art->Mask("Cursor Mask", mask, 32, 32);
}

// An edge arrow: a broad head pointing in direction (dx, dy) with its tip on
// the hot spot.
TImage EdgeCursor(float tipX, float tipY, float dx, float dy) {
  const float l = std::hypot(dx, dy);
  dx /= l;
  dy /= l;
  const float px = -dy, py = dx;  // across the arrow
  auto at = [&](float along, float across) {
    return TPt{tipX + 0.5f - dx * along + px * across, tipY + 0.5f - dy * along + py * across};
  };
  const std::vector<TPt> arrow = {at(0, 0), at(11, 9), at(11, 3.5f), at(21, 3.5f),
                                  at(21, -3.5f), at(11, -3.5f), at(11, -9)};
  TImage img(32, 32, KeyColour);
  std::vector<TPt> inner;
  for (TPt p : arrow) inner.push_back({p.x + (at(11, 0).x - p.x) * 0.22f, p.y + (at(11, 0).y - p.y) * 0.22f});
  for (int32_t y = 0; y < 32; ++y)
    for (int32_t x = 0; x < 32; ++x) {
      if (x == 0 && y == 0) continue;
      const float body = Coverage(arrow, x, y);
      if (body < 0.5f) continue;
      const float face = Coverage(inner, x, y);
      img.At(x, y) = Pack(Mix(V3{0.1f, 0.06f, 0.03f}, V3{1.0f, 0.82f, 0.42f}, face));
    }
  return img;
}

void EdgeCursors(TArtSet* art) {
  struct Edge {
    const char* name;
    float x, y, dx, dy;
  };
  const Edge edges[8] = {{"Cursor Up", 10, 0, 0, -1},          {"Cursor Down", 10, 31, 0, 1},
                         {"Cursor Left", 0, 10, -1, 0},        {"Cursor Right", 31, 10, 1, 0},
                         {"Cursor UpLeft", 1, 0.6f, -1, -1},   {"Cursor UpRight", 31, 0, 1, -1},
                         {"Cursor DownLeft", 0, 31, -1, 1},    {"Cursor DownRight", 31, 31, 1, 1}};
  for (const Edge& e : edges) art->Picture(e.name, EdgeCursor(e.x, e.y, e.dx, e.dy), true);
}

// ---------------------------------------------------------------- digits

// Two bands of 14 rows sharing row 13: light digits on a dark plate, and red
// digits for paths the unit cannot afford. Digit d at columns 7d..7d+6, the
// plate's rounded ends at 84..86 and 94..96.
TImage PathDigits() {
  TImage img(97, 27, 0x101010);
  for (int32_t band = 0; band < 2; ++band) {
    const int32_t top = band * 13;
    const V3 plate = band ? V3{0.16f, 0.05f, 0.04f} : V3{0.09f, 0.08f, 0.07f};
    const V3 ink = band ? V3{1.0f, 0.3f, 0.22f} : V3{0.98f, 0.9f, 0.7f};
    const V3 rim{0.5f, 0.42f, 0.3f};
    for (int32_t r = 0; r < 14; ++r)
      for (int32_t c = 0; c < 97; ++c) {
        V3 col = (r == 0 || r == 13) ? rim : plate;
        if (c >= 84 && c <= 86) {  // left cap: a rounded end
          const int32_t k = c - 84;
          const bool cut = (k == 0 && (r < 3 || r > 10)) || (k == 1 && (r < 1 || r > 12));
          col = cut ? V3{0, 0, 0} : ((k == 0 || (k == 1 && (r < 3 || r > 10))) ? rim : plate);
        } else if (c >= 94 && c <= 96) {  // right cap
          const int32_t k = 96 - c;
          const bool cut = (k == 0 && (r < 3 || r > 10)) || (k == 1 && (r < 1 || r > 12));
          col = cut ? V3{0, 0, 0} : ((k == 0 || (k == 1 && (r < 3 || r > 10))) ? rim : plate);
        } else if (c >= 70) {
          continue;
        }
        img.At(c, top + r) = Pack(col);
      }
    for (int32_t d = 0; d < 10; ++d)
      for (int32_t gy = 0; gy < GlyphH; ++gy)
        for (int32_t gx = 0; gx < GlyphW; ++gx)
          if (GlyphPixel(static_cast<char>('0' + d), gx, gy)) {
            img.At(7 * d + 1 + gx, top + 3 + gy) = Pack(ink);
            img.Set(7 * d + 2 + gx, top + 4 + gy, Pack(plate * 0.4f));
          }
    // Re-ink over the drop shadows.
    for (int32_t d = 0; d < 10; ++d)
      for (int32_t gy = 0; gy < GlyphH; ++gy)
        for (int32_t gx = 0; gx < GlyphW; ++gx)
          if (GlyphPixel(static_cast<char>('0' + d), gx, gy)) img.At(7 * d + 1 + gx, top + 3 + gy) = Pack(ink);
  }
  return img;
}

// ---------------------------------------------------------------- status panel

TImage StatusPanel() {
  TImage img(140, 250);
  for (int32_t y = 0; y < 250; ++y)
    for (int32_t x = 0; x < 140; ++x) {
      V3 c = Slate(static_cast<float>(x + 490), static_cast<float>(y + 220));
      const int32_t edge = std::min(std::min(x, 139 - x), std::min(y, 249 - y));
      if (edge < 3) c = IronBar(x < 3 || y < 3 ? 0.25f : 0.75f, static_cast<float>(x + y));
      img.At(x, y) = Pack(c);
    }
  // Title strip.
  for (int32_t y = 6; y < 26; ++y)
    for (int32_t x = 6; x < 134; ++x) img.At(x, y) = Pack(Slate(x * 1.0f, y * 1.0f) * 0.6f);
  EmbossText(&img, 12, 12, "Status", 1, V3{0.95f, 0.8f, 0.5f}, V3{0.7f, 0.55f, 0.3f});
  // Sockets for the four bars: rows 37-40, 50-53, 63-66, 76-79 from column 55.
  const int32_t rows[4] = {37, 50, 63, 76}, ends[4] = {134, 134, 118, 128};
  const char* labels[4] = {"Action", "Health", "Mana", "Vigour"};
  for (int32_t k = 0; k < 4; ++k) {
    for (int32_t y = rows[k] - 2; y <= rows[k] + 5; ++y)
      for (int32_t x = 53; x <= ends[k] + 2; ++x) {
        const bool rimLit = y == rows[k] + 5 || x == ends[k] + 2;
        const bool rimDark = y == rows[k] - 2 || x == 53;
        V3 c{0.03f, 0.03f, 0.03f};
        if (rimLit) c = V3{0.45f, 0.4f, 0.32f};
        if (rimDark) c = V3{0.06f, 0.05f, 0.05f};
        img.At(x, y) = Pack(c);
      }
    EmbossText(&img, 8, rows[k] - 2, labels[k], 1, V3{0.85f, 0.78f, 0.62f}, V3{0.65f, 0.58f, 0.45f});
  }
  // A carved emblem below: crossed sword and axe over a shield outline.
  for (int32_t y = 100; y < 240; ++y)
    for (int32_t x = 10; x < 130; ++x) {
      const float u = (x - 70) / 42.0f, v = (y - 160) / 56.0f;
      const float shieldEdge = std::fabs(u) - (v < 0 ? 1.0f : 1.0f - v * v);
      const bool inShield = v > -1 && v < 1 && shieldEdge < 0;
      if (inShield && shieldEdge > -0.08f) img.At(x, y) = Pack(V3{0.55f, 0.45f, 0.3f});
      else if (inShield && shieldEdge > -0.12f) img.At(x, y) = Pack(V3{0.05f, 0.04f, 0.04f});
      const float d1 = std::fabs((x - 70) - (y - 160) * 0.75f), d2 = std::fabs((x - 70) + (y - 160) * 0.75f);
      if (std::fabs(v) < 0.85f && (d1 < 1.6f || d2 < 1.6f)) img.At(x, y) = Pack(V3{0.7f, 0.62f, 0.5f});
    }
  EmbossText(&img, 70 - TextWidth("VORN", 2) / 2, 150, "VORN", 2, V3{0.95f, 0.78f, 0.4f}, V3{0.6f, 0.36f, 0.12f});
  return img;
}

// ---------------------------------------------------------------- tile cursor

// Distance of pixel centre (x, y) from the segment a-b.
float SegDist2(float x, float y, TPt a, TPt b) {
  const float vx = b.x - a.x, vy = b.y - a.y;
  const float t = Clamp01(((x - a.x) * vx + (y - a.y) * vy) / (vx * vx + vy * vy));
  return std::hypot(x - a.x - vx * t, y - a.y - vy * t);
}

void TileCursor(TArtSet* art) {
  const TPt top{30, 0.5f}, left{0.5f, 20}, right{59.5f, 20}, bottom{30, 39.5f};
  TImage img(60, 40, KeyColour);
  std::vector<uint8_t> far(60 * 40, 255), near(60 * 40, 255);
  for (int32_t y = 0; y < 40; ++y)
    for (int32_t x = 0; x < 60; ++x) {
      if (x == 0 && y == 0) continue;
      const float px = x + 0.5f, py = y + 0.5f;
      const float dFar = std::min(SegDist2(px, py, left, top), SegDist2(px, py, top, right));
      const float dNear = std::min(SegDist2(px, py, left, bottom), SegDist2(px, py, bottom, right));
      const float d = std::min(dFar, dNear);
      if (d > 3.0f) continue;
      img.At(x, y) = Pack(Mix(V3{1.0f, 0.95f, 0.7f}, V3{1.0f, 0.62f, 0.12f}, Clamp01(d / 2.5f)));
      auto alpha = [](float dist) { return Clamp01(1.15f - dist / 2.6f); };
      const size_t at = static_cast<size_t>(y) * 60 + x;
      if (dFar <= dNear) far[at] = static_cast<uint8_t>(255 - std::lround(alpha(dFar) * 230));
      if (dNear <= dFar) near[at] = static_cast<uint8_t>(255 - std::lround(alpha(dNear) * 230));
    }
  art->Picture("Select", img, true);
  art->Mask("Select_far", far, 60, 40);
  art->Mask("Select_near", near, 60, 40);
}

}  // namespace

void AddScreen(TArtSet* art) {
  art->Picture("LeftPanel", LeftPanel(), false);
  art->Picture("UpPanel", UpPanel(), false);
  art->Picture("LogoPanel", LogoPanel(), false);
  for (int32_t f = 0; f < 15; ++f) {
    char name[32];
    std::snprintf(name, sizeof name, "Sword1_%02d", f);
    art->Picture(name, Sword(f), false);
  }
  for (int32_t f = 0; f < 15; ++f) {
    char name[32];
    std::snprintf(name, sizeof name, "Shield1_%02d", f);
    art->Picture(name, Shield(f), false);
  }
  art->Picture("Button EndTurn normal", EndTurnButton(false), false);
  art->Picture("Button EndTurn pressed", EndTurnButton(true), false);
  MainCursor(art);
  EdgeCursors(art);
  art->Picture("Path length indicators", PathDigits(), false);
  art->Picture("StatusPanel", StatusPanel(), false);
  TileCursor(art);
  for (const char* winner : {"Human 1", "Human 2", "Computer 1", "Computer 2"})
    art->Picture(std::string("Banner ") + winner, WinnerBanner(winner), true);
}

void AddDemo(TArtSet* art) {
  // The second archive must open; it carries a title card of its own.
  TImage card(160, 100);
  for (int32_t y = 0; y < 100; ++y)
    for (int32_t x = 0; x < 160; ++x) card.At(x, y) = Pack(Plaque(x, y, 160, 100));
  TitleText(&card, 20, 14, 44, "Vorn");
  EmbossText(&card, 20, 70, "demo archive", 1, V3{0.8f, 0.7f, 0.5f}, V3{0.6f, 0.5f, 0.35f});
  art->Picture("Demo Title", card, false);
  art->Picture("Demo Plaque", LogoPanel(), false);
}
