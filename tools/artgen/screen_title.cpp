// Screen pictures: the title lettering, stroked in embossed gold.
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

namespace {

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
      out = {{{0.0f, 0.0f}, {0.4f, 1.0f}, {0.8f, 0.0f}},
             {{-0.1f, 0.0f}, {0.18f, 0.0f}},
             {{0.64f, 0.0f}, {0.9f, 0.0f}}};
      *advance = 0.86f;
      break;
    case 'o':
      out = {arc(0.34f, 0.67f, 0.3f, 0.31f, 0, 2 * Pi)};
      *advance = 0.72f;
      break;
    case 'r':
      out = {{{0.1f, 0.38f}, {0.1f, 1.0f}},
             arc(0.42f, 0.62f, 0.32f, 0.26f, Pi * 1.0f, Pi * 1.6f),
             {{-0.02f, 1.0f}, {0.24f, 1.0f}}};
      *advance = 0.6f;
      break;
    case 'n': {
      std::vector<TPt> hump = arc(0.39f, 0.64f, 0.29f, 0.28f, Pi, 2 * Pi);
      hump.push_back({0.68f, 1.0f});
      out = {{{0.1f, 0.38f}, {0.1f, 1.0f}},
             hump,
             {{-0.02f, 1.0f}, {0.24f, 1.0f}},
             {{0.56f, 1.0f}, {0.8f, 1.0f}}};
      *advance = 0.86f;
      break;
    }
    default:
      *advance = 0.5f;
  }
  return out;
}

}  // namespace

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
  const int32_t xa = static_cast<int32_t>(x0 - thick - 6),
                xb = static_cast<int32_t>(x0 + pen * height + thick + 6);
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

}  // namespace artscreen
