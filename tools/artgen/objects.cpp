// Map objects (pillar, crates, barrel, rug, bones, candelabrum, torches,
// brazier) and the fireball. Each picture is 60 wide with its last row on
// the tile's bottom corner and the tile centre at (30, ky - 20).
#include <cmath>
#include <string>

#include "tools/artgen/artset.h"
#include "tools/artgen/noise.h"
#include "tools/artgen/render3d.h"
#include "tools/artgen/sprite.h"

namespace {

constexpr float Pi = 3.14159265f;
// Used here to find the wall plane: half a tile from the origin is where a wall torch is mounted.
constexpr float T = TileWorld;  // one tile in world units

// Shared last step of the modelled objects: world origin lands on the tile centre, so models are
// built around (0, 0) with z = 0 as the floor. For ky = 140 the anchor row is 120. The caller must
// pass the same ky it used to place its shadow; a null shadow means none is wanted.
TImage RenderObject(const TScene& scene, int32_t ky, const TShadowSpot* shadow) {
  TCamera cam;
  cam.ax = 30;
  cam.ay = static_cast<float>(ky - 20);
  return ComposeSprite(RenderScene(scene, cam, 60, ky), shadow);
}

TMaterial StoneMat() { return MakeMat(0x8A8278, TTexture::Stone, 0x5E5850, 0.05f, 8, 1.0f); }
TMaterial WoodMat() { return MakeMat(0x8A5E34, TTexture::Wood, 0x5A3A1E, 0.05f, 10, 1.0f); }
TMaterial DarkWoodMat() { return MakeMat(0x5A3A20, TTexture::Wood, 0x3A2412, 0.05f, 10, 1.0f); }
TMaterial IronMat() { return MakeMat(0x5A5A60, TTexture::Metal, 0x3A3634, 0.7f, 25, 1.0f); }
TMaterial BrassMat() { return MakeMat(0xB08A3A, TTexture::Metal, 0x6A4E1E, 1.0f, 30, 1.0f); }

TImage Pillar() {
  TScene s;
  const TMaterial stone = StoneMat();
  s.Box({0, 0, 4}, {15, 15, 4}, TFrame{}, stone);
  s.Box({0, 0, 10}, {12.5f, 12.5f, 2.5f}, TFrame{}, stone);
  // Ribs sit 45 degrees apart, starting at 22.5. Each reaches 8.2 + 2.4 = 10.6 from the axis
  // against the core's 9.4, so 1.2 stands out. Neighbouring rib centres are about 6.3 apart and
  // the ribs 4.8 thick, which leaves the core visible between them as the flutes.
  for (int k = 0; k < 8; ++k) {
    // Fluted shaft: a core and eight shallow ribs.
    const float a = k * Pi / 4 + Pi / 8;
    s.Cylinder({std::cos(a) * 8.2f, std::sin(a) * 8.2f, 12}, {std::cos(a) * 8.2f, std::sin(a) * 8.2f, 128},
               2.4f, stone);
  }
  s.Cylinder({0, 0, 12}, {0, 0, 128}, 9.4f, stone);
  s.Box({0, 0, 130}, {12.5f, 12.5f, 2.5f}, TFrame{}, stone);
  s.Box({0, 0, 136}, {15.5f, 15.5f, 4}, TFrame{}, stone);
  // The spot lies at row 122, two below the tile centre, and a little to the right of it.
  const TShadowSpot shadow{33, 140 - 18.0f, 23, 11, 0.7f};
  return RenderObject(s, 140, &shadow);
}

// Adds a crate centred on c, with half as half its side. Beam positions go through f.ToWorld so
// that they turn with the body.
void AddCrate(TScene* s, V3 c, float half, float yaw) {
  const TFrame f = TFrame::Turned(yaw);
  const TMaterial wood = WoodMat(), frame = DarkWoodMat();
  s->Box(c, {half, half, half}, f, wood);
  // b is half a beam's thickness and e its outer reach. With half = 12.5, beam centres lie at 12.8
  // - 1.8 = 11 and their outer faces at 12.8, 0.3 proud of the planks; flush faces would compete
  // for the same pixels.
  const float b = 1.8f, e = half + 0.3f;
  // The two bits of k give the four sign pairs, and each pass lays one beam along each axis, which
  // makes the twelve edges of the cube.
  for (int k = 0; k < 4; ++k) {
    const float sx = (k & 1) ? 1 : -1, sy = (k & 2) ? 1 : -1;
    s->Box(c + f.ToWorld({sx * (e - b), sy * (e - b), 0}), {b, b, e}, f, frame);  // vertical edges
    s->Box(c + f.ToWorld({sx * (e - b), 0, sy * (e - b)}), {b, e, b}, f, frame);  // along y
    s->Box(c + f.ToWorld({0, sx * (e - b), sy * (e - b)}), {e, b, b}, f, frame);  // along x
  }
}

TImage Crates(bool stack) {
  TScene s;
  if (stack) {
    AddCrate(&s, {-3, -3, 13}, 12.5f, 0.1f);
    // The upper crate's frame starts at 36.5 - 10.8 = 25.7, just inside the lower frame's top at
    // 13 + 12.8 = 25.8, so no gap shows between them. Changing either size means moving this
    // centre.
    AddCrate(&s, {1, 0, 36.5f}, 10.5f, -0.25f);
  } else {
    AddCrate(&s, {0, 0, 13}, 13.0f, 0.2f);
  }
  const TShadowSpot shadow{31, (stack ? 100 : 80) - 18.0f, 24, 11, 0.75f};
  return RenderObject(s, stack ? 100 : 80, &shadow);
}

TImage Barrel() {
  TScene s;
  const TMaterial wood = MakeMat(0x7A5030, TTexture::Wood, 0x4E301A, 0.05f, 10, 1.0f);
  s.Cylinder({0, 0, 0}, {0, 0, 6}, 10.5f, wood);
  s.Cylinder({0, 0, 6}, {0, 0, 24}, 12.0f, wood);
  s.Cylinder({0, 0, 24}, {0, 0, 30}, 10.5f, wood);
  const TMaterial hoop = IronMat();
  // Hoops at 9 and 21 go round the wide middle (12.4 over 12), those at 3 and 27 round the narrow
  // ends (11 over 10.5).
  for (float z : {3.0f, 9.0f, 21.0f, 27.0f})
    s.Cylinder({0, 0, z - 1}, {0, 0, z + 1}, z > 6 && z < 24 ? 12.4f : 11.0f, hoop);
  // The darker lid rises 0.2 above the staves and is 1 narrower, leaving a rim of lighter wood.
  s.Cylinder({0, 0, 29.5f}, {0, 0, 30.2f}, 9.5f, MakeMat(0x4A3018, TTexture::Wood, 0x2E1C0E));
  const TShadowSpot shadow{31, 80 - 18.0f, 15, 7, 0.7f};
  return RenderObject(s, 80, &shadow);
}

// A rug on the floor, painted in the floor's projection (it lies flat).
TImage Rug() {
  constexpr int32_t ky = 40;
  TImage img(60, ky, KeyColour);
  for (int32_t r = 0; r < ky; ++r)
    for (int32_t c = 0; c < 60; ++c) {
      const float x = c + 0.5f, y = r + 0.5f;
      // Inverts the floor projection: u and v run 0 to 1 along the tile's two sides. The top
      // corner (30, 0) gives (0, 0), the right corner (60, 20) gives (1, 0) and the centre (30,
      // 20) gives (0.5, 0.5).
      const float u = ((x - 30) / 30 + y / 20) / 2, v = (y / 20 - (x - 30) / 30) / 2;
      // Rescales so that the rug spans -1 to 1 both ways, covering u from 0.14 to 0.86 and v from
      // 0.08 to 0.92. Pixels beyond that keep the key colour.
      const float a = (u - 0.5f) / 0.36f, b = (v - 0.5f) / 0.42f;
      if (std::fabs(a) > 1 || std::fabs(b) > 1) continue;
      // 0 at the rug's border and 1 at its centre, so the tests below give a gold rim, then a blue
      // band.
      const float edge = 1 - std::max(std::fabs(a), std::fabs(b));
      V3 col{0.5f, 0.1f, 0.08f};
      if (edge < 0.08f)
        col = V3{0.72f, 0.56f, 0.25f};
      else if (edge < 0.2f)
        col = V3{0.16f, 0.16f, 0.3f};
      // Diamond distance from the centre. Later tests overwrite earlier ones, so the 0.3 test must
      // follow the 0.45 one. The outer ring ends at 0.75, where edge is at least 0.25, so it never
      // cuts into the border bands.
      const float med = std::fabs(a) + std::fabs(b);
      if (med < 0.45f) col = V3{0.75f, 0.58f, 0.28f};
      if (med < 0.3f) col = V3{0.18f, 0.2f, 0.36f};
      if (std::fabs(med - 0.7f) < 0.05f) col = V3{0.72f, 0.56f, 0.25f};
      col = col * (0.82f + 0.25f * Fbm(x * 0.4f, y * 0.6f, 2, 9));
      // Fringe at the two short ends.
      if (std::fabs(b) > 0.97f && (c & 1)) col = V3{0.8f, 0.72f, 0.55f};
      img.At(c, r) = Pack(col * 0.8f);
    }
  AddOutline(&img);
  // Restored after the outline pass, so the corner holds the key colour whatever that pass drew.
  img.At(0, 0) = KeyColour;
  return img;
}

TImage Bones() {
  TScene s;
  const TMaterial bone = MakeMat(0xD8CCAA, TTexture::Grain, 0, 0.1f, 10, 2.0f);
  s.Sphere({-4, 2, 5}, 5.0f, bone);  // skull
  s.Ellipsoid({-4, 5.5f, 2.5f}, {3.5f, 2.4f, 2.4f}, TFrame::Turned(0.3f), bone);
  const TMaterial dark = MakeMat(0x201812);
  s.Sphere({-6.2f, 4.6f, 6.2f}, 1.4f, dark);
  s.Sphere({-2.6f, 5.8f, 6.0f}, 1.4f, dark);
  s.Capsule({4, -8, 1.4f}, {14, 2, 1.4f}, 1.5f, bone);
  s.Capsule({-12, -4, 1.3f}, {-2, -12, 1.3f}, 1.3f, bone);
  s.Capsule({6, 8, 1.2f}, {-2, 13, 1.2f}, 1.2f, bone);
  for (int k = 0; k < 4; ++k) s.Capsule({8.0f + k * 2.5f, -4, 1}, {5.0f + k * 2.5f, 5, 1}, 0.9f, bone);
  const TShadowSpot shadow{30, 60 - 20.0f, 16, 7, 0.4f};
  return RenderObject(s, 60, &shadow);
}

// Flame made of glowing ellipsoids; frame varies the flicker.
void AddFlame(TScene* s, V3 base, float size, int32_t frame, int32_t seed) {
  const TMaterial outer = GlowMat(0xFFA030, 0xB02808), inner = GlowMat(0xFFF0B0, 0xFFA020);
  // Three blobs stacked at about 0.6, 1.3 and 2.0 times size, shrinking to 1, 0.75 and 0.5 of the
  // radius, form the taper.
  for (int k = 0; k < 3; ++k) {
    // The offsets 0, 7 and 13 keep the hash inputs apart, so the two shifts and the radius vary
    // independently. Equal frame and seed give the same flame on every run.
    const float j1 = HashUnit(frame, k, seed) - 0.5f, j2 = HashUnit(frame, k + 7, seed) - 0.5f;
    const V3 c = base + V3{j1 * size * 0.5f, j2 * size * 0.5f, size * (0.6f + 0.7f * k) + j1 * size * 0.3f};
    const float r = size * (1.0f - 0.25f * k) * (0.85f + 0.3f * HashUnit(frame, k + 13, seed));
    s->Ellipsoid(c, {r * 0.75f, r * 0.75f, r * 1.3f}, TFrame{}, outer);
  }
  // The inner core ignores frame and stays steady while the outer blobs flicker.
  s->Ellipsoid(base + V3{0, 0, size * 0.8f}, {size * 0.42f, size * 0.42f, size * 0.9f}, TFrame{}, inner);
}

// A torch in an iron bracket on the north wall (or the west wall) of its tile.
TImage WallTorch(bool west, int32_t frame) {
  TScene s;
  const V3 wallDir = west ? V3{-1, 0, 0} : V3{0, -1, 0};  // toward the wall
  // The mount is on the wall plane at height 58. Subtracting wallDir below moves away from the
  // wall, so the tip ends up 10 into the room at height 68.
  const V3 mount = wallDir * (T * 0.5f) + V3{0, 0, 58};
  const TMaterial iron = IronMat();
  s.Box(mount + V3{0, 0, 0}, {3.4f, 3.4f, 7.0f}, TFrame{}, iron);
  s.Capsule(mount + V3{0, 0, -6}, mount - wallDir * 6.0f + V3{0, 0, -2}, 1.2f, iron);  // the bracket's arm
  const V3 tip = mount - wallDir * 10.0f + V3{0, 0, 10};
  s.Capsule(mount - wallDir * 2.0f + V3{0, 0, -6}, tip, 2.3f, DarkWoodMat());
  s.Cylinder(tip - V3{0, 0, 3.5f}, tip + V3{0, 0, 1}, 3.6f, iron);
  // west adds 0 or 1 to the seed, so the two torches do not flicker alike.
  AddFlame(&s, tip + V3{0, 0, 1}, 5.6f, frame, 5 + west);
  return RenderObject(s, 120, nullptr);
}

TImage Brazier(int32_t frame) {
  TScene s;
  const TMaterial iron = IronMat();
  for (int k = 0; k < 3; ++k) {
    const float a = k * 2 * Pi / 3 + 0.3f;
    // The legs lean inward from radius 11 on the floor to 6 at height 24, ending inside the bowl,
    // which starts at 22.
    s.Capsule({std::cos(a) * 11, std::sin(a) * 11, 0}, {std::cos(a) * 6, std::sin(a) * 6, 24}, 1.6f, iron);
  }
  s.Cylinder({0, 0, 22}, {0, 0, 28}, 13.0f, iron);
  s.Cylinder({0, 0, 27.5f}, {0, 0, 29}, 14.5f, BrassMat());
  const TMaterial coal = GlowMat(0xFF6018, 0x601008);
  for (int k = 0; k < 6; ++k) s.Sphere({std::cos(k * 1.1f) * 7, std::sin(k * 1.1f) * 7, 29}, 3.2f, coal);
  AddFlame(&s, {0, 0, 29}, 8.0f, frame, 21);
  const TShadowSpot shadow{31, 110 - 18.0f, 18, 8, 0.7f};
  return RenderObject(s, 110, &shadow);
}

// A tall iron candelabrum with three candles; does not block the tile.
TImage Candelabrum() {
  TScene s;
  const TMaterial iron = IronMat(), wax = MakeMat(0xE8E0C8, TTexture::Plain, 0, 0.2f, 10);
  for (int k = 0; k < 3; ++k) {
    const float a = k * 2 * Pi / 3;
    s.Capsule({std::cos(a) * 8, std::sin(a) * 8, 0}, {0, 0, 8}, 1.3f, iron);
  }
  s.Capsule({0, 0, 8}, {0, 0, 70}, 1.6f, iron);
  s.Capsule({-11, 0, 70}, {11, 0, 70}, 1.4f, iron);
  for (float x : {-11.0f, 0.0f, 11.0f}) {
    // The middle candle ends at 84 and the outer ones at 78; their flames start at the same
    // heights.
    const float h = x == 0 ? 78.0f : 72.0f;
    s.Cylinder({x, 0, 70}, {x, 0, h + 6}, 1.8f, wax);
    // Frame is fixed at 0 because this object has a single picture. The seeds 29, 40 and 51 make
    // the three flames differ.
    AddFlame(&s, {x, 0, h + 6}, 2.0f, 0, static_cast<int32_t>(x) + 40);
  }
  const TShadowSpot shadow{30, 110 - 20.0f, 11, 5, 0.5f};
  return RenderObject(s, 110, &shadow);
}

// The fireball: a glowing ball 35 rows above the tile centre, painted with
// swirling noise, and a small shadow under it.
TImage Fireball(int32_t frame) {
  constexpr int32_t ky = 80;
  TImage img(60, ky, KeyColour);
  const TShadowSpot shadow{30, ky - 20.0f, 7, 3.5f, 0.5f};
  DrawShadowSpot(&img, shadow);
  const float cx = 30, cy = ky - 20 - 35.0f;
  const float spin = frame * 2 * Pi / 5;
  for (int32_t y = 0; y < ky - 20; ++y)
    for (int32_t x = 0; x < 60; ++x) {
      const float dx = x + 0.5f - cx, dy = y + 0.5f - cy;
      const float r = std::hypot(dx, dy), a = std::atan2(dy, dx);
      // Noise is sampled on a circle rather than by the angle itself, which would leave a seam
      // where atan2 jumps from pi to -pi. Spin turns the pattern a fifth of a turn per frame.
      const float n =
          Fbm(std::cos(a + spin) * 2.5f + 10, std::sin(a + spin) * 2.5f + r * 0.15f + frame * 0.7f, 3, 61);
      // A tail of flame trailing upward.
      const float edge = 9.0f + 5.0f * n + std::max(0.0f, -dy) * 0.25f * n;
      // Without the tail, edge runs from 9 to 14 with the noise. Straight up at full noise it
      // reaches 14 / 0.75, about 18.7 rows above the centre at row 25, so the flame stays inside
      // the picture.
      if (r > edge) continue;
      const float t = r / edge;
      // Near-white turns orange by t = 0.625; the red below sets in at about 0.55 and is complete
      // at the rim.
      V3 c = Mix(V3{1.0f, 0.97f, 0.8f}, V3{1.0f, 0.72f, 0.2f}, std::min(1.0f, t * 1.6f));
      c = Mix(c, V3{0.75f, 0.18f, 0.04f}, std::max(0.0f, t * 2.2f - 1.2f));
      img.At(x, y) = Pack(c);
    }
  AddOutline(&img);
  img.At(0, 0) = KeyColour;
  return img;
}

// A banded wooden chest with a brass lock; blocks its tile.
TImage Chest() {
  TScene s;
  const TFrame f = TFrame::Turned(0.35f);
  s.Box({0, 0, 8}, {14, 9, 8}, f, WoodMat());
  s.Box({0, 0, 17.5f}, {14.6f, 9.6f, 2.2f}, f, DarkWoodMat());
  const TMaterial iron = IronMat();
  // The bands are deeper than both body and lid (9.9 against 9 and 9.6), so they show on each.
  // Only the offset along the chest is turned; height is added afterwards.
  for (float x : {-9.0f, 9.0f}) s.Box(f.ToWorld({x, 0, 0}) + V3{0, 0, 10}, {1.4f, 9.9f, 10.2f}, f, iron);
  // Spans heights 11.2 to 16.8, across the joint between body and lid.
  s.Box(f.ToWorld({0, 9.6f, 0}) + V3{0, 0, 14}, {2.2f, 0.8f, 2.8f}, f, BrassMat());
  const TShadowSpot shadow{31, 80 - 18.0f, 20, 9, 0.7f};
  return RenderObject(s, 80, &shadow);
}

// A plank table on four legs; blocks its tile.
TImage Table() {
  TScene s;
  const TFrame f = TFrame::Turned(-0.15f);
  s.Box({0, 0, 24}, {17, 11, 1.8f}, f, WoodMat());
  for (int k = 0; k < 4; ++k) {
    const float x = (k & 1) ? 14.0f : -14.0f, y = (k & 2) ? 8.0f : -8.0f;
    const V3 at = f.ToWorld({x, y, 0});
    s.Box(at + V3{0, 0, 11}, {1.6f, 1.6f, 11}, f, DarkWoodMat());
  }
  // The cup stands at 25.8, the table top's upper face (24 + 1.8).
  s.Cylinder({4, -2, 25.8f}, {4, -2, 31}, 2.4f, MakeMat(0x8A8A90, TTexture::Metal, 0x505058, 0.6f, 20));
  const TShadowSpot shadow{31, 80 - 18.0f, 22, 11, 0.6f};
  return RenderObject(s, 80, &shadow);
}

// A robed stone figure on a plinth; blocks its tile.
TImage Statue() {
  TScene s;
  const TMaterial stone = MakeMat(0x9A968C, TTexture::Stone, 0x6E6A62, 0.08f, 10, 1.0f);
  s.Box({0, 0, 6}, {13, 13, 6}, TFrame{}, stone);
  s.Cylinder({0, 0, 12}, {0, 0, 60}, 8.5f, stone);
  s.Ellipsoid({0, 0, 62}, {9.5f, 7.5f, 6}, TFrame{}, stone);
  s.Sphere({0, 0, 74}, 6.2f, stone);
  s.Capsule({-8, 1, 60}, {-5, 8, 42}, 2.6f, stone);
  s.Capsule({8, 1, 60}, {5, 8, 42}, 2.6f, stone);
  s.Capsule({-3, 9, 30}, {3, 9, 78}, 1.2f, MakeMat(0x6E6A62, TTexture::Stone, 0x4A4640));  // the staff
  const TShadowSpot shadow{32, 110 - 18.0f, 20, 10, 0.7f};
  return RenderObject(s, 110, &shadow);
}

// Fallen stones and broken masonry; blocks its tile.
TImage Rubble() {
  TScene s;
  const TMaterial stone = StoneMat();
  const TMaterial dark = MakeMat(0x5E5850, TTexture::Stone, 0x3E3a34, 0.05f, 8, 1.0f);
  s.Box({-4, -3, 6}, {8, 6, 6}, TFrame::Turned(0.5f), stone);
  s.Box({6, 4, 4}, {6, 5, 4}, TFrame::Turned(-0.4f), dark);
  s.Box({0, 2, 14}, {5, 4, 3}, TFrame::Turned(1.1f), stone);
  // Steps of 1.7 radians scatter the stones unevenly, with radii cycling through 2.5, 3.5 and 4.5.
  for (int k = 0; k < 6; ++k) {
    const float a = k * 1.7f;
    s.Sphere({std::cos(a) * 13, std::sin(a) * 11, 2.5f}, 2.5f + (k % 3), k & 1 ? stone : dark);
  }
  const TShadowSpot shadow{31, 60 - 18.0f, 21, 10, 0.6f};
  return RenderObject(s, 60, &shadow);
}

}  // namespace

void AddLevelObjects(TArtSet* art) {
  // The last argument keeps the yellow of the drawn shadow; without it Picture would shift that
  // colour and the shadow would be lost.
  art->Picture("Chest", Chest(), true, true);
  art->Picture("Table", Table(), true, true);
  art->Picture("Statue", Statue(), true, true);
  art->Picture("Rubble", Rubble(), true, true);
}

void AddObjects(TArtSet* art) {
  art->Picture("Pillar", Pillar(), true, true);
  art->Picture("Crate", Crates(false), true, true);
  art->Picture("Crates Stacked", Crates(true), true, true);
  art->Picture("Barrel", Barrel(), true, true);
  // The rug and the wall torches draw no shadow, so pure yellow in them is moved off rather than
  // taken for one.
  art->Picture("Rug", Rug(), true);
  art->Picture("Bones", Bones(), true, true);
  art->Picture("Candelabrum", Candelabrum(), true, true);
  for (int32_t f = 0; f < 6; ++f) {
    char name[32];
    std::snprintf(name, sizeof name, "Torch N %02d", f);
    art->Picture(name, WallTorch(false, f), true);
    std::snprintf(name, sizeof name, "Torch W %02d", f);
    art->Picture(name, WallTorch(true, f), true);
    std::snprintf(name, sizeof name, "Brazier %02d", f);
    art->Picture(name, Brazier(f), true, true);
  }
  // Names count from 01 but drawing counts from 0, so "Fireball Prototype 01" holds the unturned
  // frame.
  for (int32_t f = 1; f <= 5; ++f) {
    char name[32];
    std::snprintf(name, sizeof name, "Fireball Prototype %02d", f);
    art->Picture(name, Fireball(f - 1), true, true);
  }
}
