// Screen pictures: the slate and iron of the frame panels, the logo
// plaque, embossed lettering and the two animated weapons.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tools/artgen/noise.h"
#include "tools/artgen/render3d.h"
#include "tools/artgen/screen_parts.h"
#include "tools/artgen/sprite.h"
#include "tools/common/glyphs.h"

namespace artscreen {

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
void EmbossText(TImage* img, int32_t x0, int32_t y0, const std::string& text, int32_t scale, V3 top,
                V3 bottom) {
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
        if (!on(x - 1, y) || !on(x, y - 1))
          c = c * 1.35f;  // lit edge
        else if (!on(x + 1, y) || !on(x, y + 1))
          c = c * 0.6f;  // shaded edge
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
      const float g =
          std::exp(-((x - 100.0f) * (x - 100.0f) / 9000.0f + (y - 55.0f) * (y - 55.0f) / 1500.0f));
      c = c + V3{0.2f, 0.09f, 0.02f} * g;
      // The socket of the end-turn button, (210, 70) - (265, 115).
      if (x >= 206 && x < 269 && y >= 66 && y < 119) {
        const bool inner = x >= 209 && x < 266 && y >= 69 && y < 116;
        c = inner ? V3{0.04f, 0.035f, 0.03f}
                  : ((x < 209 || y < 69) ? V3{0.08f, 0.07f, 0.06f} : V3{0.4f, 0.36f, 0.3f});
      }
      img.At(x, y) = Pack(c);
    }
  TitleText(&img, 26, 18, 56, "Vorn");
  EmbossText(&img, 30, 92, "DUNGEON TACTICS", 1, V3{0.8f, 0.7f, 0.5f}, V3{0.6f, 0.5f, 0.35f});
  EmbossText(&img, 30, 106, "test build", 2, V3{0.75f, 0.66f, 0.5f}, V3{0.55f, 0.45f, 0.32f});
  return img;
}

namespace {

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

}  // namespace

TImage Sword(int32_t frame) {
  TScene s;
  const float yaw = 0.5f * std::sin(frame * 2 * Pi / 15) + 0.78f;
  const TFrame f = TFrame::Turned(yaw);
  const TMaterial steel = MakeMat(0xD0D6DE, TTexture::Metal, 0x9098A0, 1.0f, 60);
  const TMaterial gold = MakeMat(0xD8B048, TTexture::Metal, 0x8A6A20, 1.0f, 30);
  const TMaterial grip = MakeMat(0x4A2A18, TTexture::Grain, 0, 0.1f, 10, 3);
  s.Box({0, 0, 40}, {0.6f, 3.2f, 42}, f, steel);  // blade
  s.Box({0, 0, 40}, {1.0f, 0.6f, 40}, f, steel);  // fuller ridge
  s.Box({0, 0, 84}, {0.5f, 1.6f, 3}, f, steel);   // point
  s.Box({0, 0, -3}, {2.0f, 11, 1.8f}, f, gold);   // cross guard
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

}  // namespace artscreen
