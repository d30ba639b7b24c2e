// Floors (58 x 40 diamonds), walls, doors and windows (30 x 100 faces).
//
// Everything here is albedo: the game lights floors and walls itself from the
// corner light of the level, so only relief (bevels, mortar grooves, soft
// occlusion) is painted, lit from the one light direction of all pictures.
// Textures are periodic over one tile, so neighbouring tiles join seamlessly.
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "tools/artgen/artset.h"
#include "tools/artgen/noise.h"
#include "tools/artgen/render3d.h"
#include "tools/artgen/sprite.h"
#include "video/video.h"

namespace {

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
float SmoothStep(float a, float b, float x) {
  const float t = Clamp01((x - a) / (b - a));
  return t * t * (3 - 2 * t);
}
float Frac(float x) { return x - std::floor(x); }
int32_t Wrap(int32_t v, int32_t n) { return ((v % n) + n) % n; }

// ---------------------------------------------------------------- floors

// A surface sample: colour and height (in tile units) for relief.
struct TSurface {
  V3 colour;
  float height;
};
using TFloorFn = std::function<TSurface(float u, float v)>;

// Relief light: the slope of the height field against the light's direction
// on the ground, 1.0 on flat ground.
float Relief(const TFloorFn& fn, float u, float v) {
  const float e = 0.012f;
  const float hu = (fn(u + e, v).height - fn(u - e, v).height) / (2 * e);
  const float hv = (fn(u, v + e).height - fn(u, v - e).height) / (2 * e);
  const V3 n = Norm(V3{-hu, -hv, 1});
  return std::clamp(Dot(n, LightDir) / LightDir.z, 0.55f, 1.4f);
}

TImage PaintFloor(const TFloorFn& fn) {
  FillTileTables();
  TImage img(58, 40, 0);
  for (int32_t r = 0; r < 40; ++r)
    for (int32_t c = leftx[r]; c <= rightx[r]; ++c) {
      // Tile coordinates of the pixel centre, 0..1 across the diamond.
      const float x = c + 0.5f, y = r + 0.5f;
      const float u = Frac(((x - 29) / 29 + y / 20) / 2), v = Frac((y / 20 - (x - 29) / 29) / 2);
      const TSurface s = fn(u, v);
      img.At(c, r) = Pack(s.colour * Relief(fn, u, v));
    }
  return img;
}

// Flagstones two by two per tile, every second row shifted by half a stone.
// Variants share the stones' layout, tints and grain, so any two join at a
// tile edge; they differ by cracks and stains kept away from the edges.
TSurface Flagstone(float u, float v, int32_t seed, float wear, float moss, int32_t variant) {
  const int32_t row = static_cast<int32_t>(std::floor(v * 2));
  const float su = u * 2 + (row & 1) * 0.5f;
  const int32_t col = static_cast<int32_t>(std::floor(su));
  const float fu = Frac(su), fv = Frac(v * 2);
  const int32_t id = Wrap(row, 2) * 2 + Wrap(col, 2);
  const float edge = std::min(std::min(fu, 1 - fu), std::min(fv, 1 - fv));
  const float grain = PeriodicFbm(u * 8, v * 8, 8, 4, seed);
  const float fine = PeriodicFbm(u * 32, v * 32, 32, 2, seed + 9);
  const float tint = HashUnit(id, 3, seed);
  V3 stone = Mix(V3{0.5f, 0.47f, 0.43f}, V3{0.66f, 0.62f, 0.56f}, tint) * (0.8f + 0.3f * grain + 0.1f * fine);
  // Dirt and wear toward the joints.
  stone = Mix(stone, V3{0.33f, 0.29f, 0.25f}, wear * SmoothStep(0.16f, 0.0f, edge) * grain);
  if (moss > 0) {
    const float m = PeriodicFbm(u * 4, v * 4, 4, 4, seed + 5);
    stone =
        Mix(stone, V3{0.3f, 0.4f, 0.2f}, moss * SmoothStep(0.55f, 0.75f, m) * SmoothStep(0.2f, 0.02f, edge));
  }
  float dent = 0;
  if (variant > 0) {
    const int32_t vs = seed + 1000 * variant;
    const float interior = SmoothStep(0.05f, 0.15f, std::min(std::min(u, 1 - u), std::min(v, 1 - v)));
    // A crack across some stones: a jagged line through the stone's middle
    // at an angle of its own.
    if (HashUnit(id, 7, vs) > 0.68f && edge > 0.03f) {
      const float a = HashUnit(id, 8, vs) * 3.14159f;
      const float du = fu - 0.5f, dv = fv - 0.5f;
      const float along = du * std::cos(a) + dv * std::sin(a);
      const float off =
          -du * std::sin(a) + dv * std::cos(a) + 0.09f * (ValueNoise(along * 9, 0.5f, vs + id) - 0.5f);
      if (std::fabs(off) < 0.028f && std::fabs(along) < 0.38f) {
        stone = Mix(stone, stone * 0.42f, interior);
        dent = -0.004f * interior;
      }
    }
    const float stain = Fbm(u * 3 + 7, v * 3, 3, vs + 1);
    stone = Mix(stone, stone * V3{0.72f, 0.7f, 0.66f},
                interior * SmoothStep(0.6f, 0.72f, stain) * (0.5f + wear * 0.5f));
  }
  const float bevel = SmoothStep(0.0f, 0.06f, edge);
  const V3 mortar{0.2f, 0.18f, 0.16f};
  const V3 colour = edge < 0.025f ? mortar * (0.8f + 0.4f * fine) : stone;
  return {colour, 0.02f * bevel + 0.004f * grain + dent};
}

TSurface Cobble(float u, float v, int32_t seed) {
  const TCellHit h = PeriodicCells(u, v, 5, seed);
  const float gap = h.d2 - h.d1;
  const float tint = HashUnit(h.cell, 1, seed);
  const float n = PeriodicFbm(u * 10, v * 10, 10, 3, seed + 3);
  V3 stone = Mix(V3{0.42f, 0.4f, 0.38f}, V3{0.6f, 0.55f, 0.48f}, tint) * (0.8f + 0.35f * n);
  const float dome = SmoothStep(0.0f, 0.09f, gap);
  if (gap < 0.018f) stone = V3{0.17f, 0.15f, 0.13f} * (0.8f + 0.4f * n);
  return {stone * (0.75f + 0.25f * dome), 0.03f * dome};
}

// Boards along i, four per tile, joints staggered per board.
TSurface Planks(float u, float v, int32_t seed, int32_t variant) {
  const int32_t board = static_cast<int32_t>(std::floor(v * 4));
  const float fv = Frac(v * 4);
  const float joint = HashUnit(Wrap(board, 4), 0, seed + 77 * variant);
  const float fu = Frac(u + joint);
  const float grain = PeriodicFbm(u * 3, v * 40, 3, 3, seed + Wrap(board, 4));
  const float rings = 0.5f + 0.5f * std::sin((v * 40 + grain * 6) * 3.1f);
  const float tint = HashUnit(Wrap(board, 4), 1, seed);
  V3 wood = Mix(V3{0.42f, 0.27f, 0.15f}, V3{0.58f, 0.4f, 0.22f}, 0.5f * tint + 0.5f * rings) *
            (0.85f + 0.25f * grain);
  const float seam = std::min(fv, 1 - fv);
  const float endSeam = std::min(fu, 1 - fu);
  if (seam < 0.05f || endSeam < 0.012f) wood = wood * 0.42f;
  // Iron nails near the board ends.
  const float nd = std::hypot((endSeam - 0.04f) * 4, (fv - 0.5f));
  if (nd < 0.09f) wood = V3{0.3f, 0.3f, 0.32f};
  return {wood, 0.01f * SmoothStep(0.0f, 0.08f, seam)};
}

// Polished marble squares, three by three per tile, light and dark.
TSurface Mosaic(float u, float v, int32_t seed) {
  const int32_t a = static_cast<int32_t>(std::floor(u * 3)), b = static_cast<int32_t>(std::floor(v * 3));
  const bool dark = ((a + b) & 1) != 0;
  const float vein = std::fabs(PeriodicFbm(u * 5 + v * 2, v * 5, 5, 4, seed) - 0.5f);
  V3 c = dark ? V3{0.3f, 0.26f, 0.28f} : V3{0.72f, 0.68f, 0.6f};
  c = Mix(c * 0.8f, c, SmoothStep(0.0f, 0.06f, vein));
  const float fu = Frac(u * 3), fv = Frac(v * 3);
  const float edge = std::min(std::min(fu, 1 - fu), std::min(fv, 1 - fv));
  if (edge < 0.04f) c = V3{0.25f, 0.22f, 0.18f};
  return {c, 0.006f * SmoothStep(0.0f, 0.08f, edge)};
}

// Large slate slabs, one per tile with a joint across it, blue-grey and
// smooth; the second variant has its joint the other way.
TSurface Slate(float u, float v, int32_t seed, int32_t variant) {
  const float a = variant ? u : v;
  const int32_t slab = a < 0.5f ? 0 : 1;
  const float fa = Frac(a * 2);
  const float edge = std::min(std::min(std::min(u, 1 - u), std::min(v, 1 - v)), std::min(fa, 1 - fa) * 0.5f);
  const float n = PeriodicFbm(u * 6, v * 6, 6, 4, seed);
  const float fine = PeriodicFbm(u * 24, v * 24, 24, 2, seed + 3);
  const float tint = HashUnit(slab, variant, seed);
  V3 c = Mix(V3{0.3f, 0.33f, 0.38f}, V3{0.42f, 0.45f, 0.5f}, tint) * (0.85f + 0.25f * n + 0.08f * fine);
  if (edge < 0.015f) c = V3{0.14f, 0.14f, 0.16f};
  return {c, 0.012f * SmoothStep(0.0f, 0.05f, edge) + 0.002f * n};
}

// Black and white marble in squares of half a tile.
TSurface Checker(float u, float v, int32_t seed) {
  const int32_t a = static_cast<int32_t>(std::floor(u * 2)), b = static_cast<int32_t>(std::floor(v * 2));
  const bool dark = ((a + b) & 1) != 0;
  const float vein = std::fabs(PeriodicFbm(u * 4 + v * 3, v * 4, 4, 4, seed + (dark ? 1 : 0)) - 0.5f);
  V3 c = dark ? V3{0.16f, 0.15f, 0.17f} : V3{0.8f, 0.78f, 0.72f};
  c = Mix(dark ? c * 1.6f : c * 0.78f, c, SmoothStep(0.0f, 0.05f, vein));
  const float fu = Frac(u * 2), fv = Frac(v * 2);
  const float edge = std::min(std::min(fu, 1 - fu), std::min(fv, 1 - fv));
  if (edge < 0.02f) c = V3{0.3f, 0.27f, 0.22f};
  return {c, 0.004f * SmoothStep(0.0f, 0.05f, edge)};
}

// Packed sand and earth with scattered pebbles, as in a cave or a yard.
TSurface Sand(float u, float v, int32_t seed) {
  const float n = PeriodicFbm(u * 5, v * 5, 5, 4, seed);
  const float fine = PeriodicFbm(u * 30, v * 30, 30, 2, seed + 1);
  V3 c = Mix(V3{0.5f, 0.42f, 0.3f}, V3{0.64f, 0.55f, 0.4f}, n) * (0.9f + 0.15f * fine);
  const TCellHit h = PeriodicCells(u, v, 7, seed + 2);
  float height = 0.004f * n;
  if (HashUnit(h.cell, 3, seed) > 0.7f && h.d1 < 0.05f) {
    c = Mix(V3{0.4f, 0.38f, 0.36f}, V3{0.58f, 0.55f, 0.5f}, HashUnit(h.cell, 4, seed));
    height += 0.02f * (1 - h.d1 / 0.05f);
  }
  return {c, height};
}

void AddMoreFloors(TArtSet* art) {
  art->Picture("Floor Slate", PaintFloor([](float u, float v) { return Slate(u, v, 707, 0); }), false);
  art->Picture("Floor Slate 2", PaintFloor([](float u, float v) { return Slate(u, v, 707, 1); }), false);
  art->Picture("Floor Checker", PaintFloor([](float u, float v) { return Checker(u, v, 808); }), false);
  art->Picture("Floor Sand", PaintFloor([](float u, float v) { return Sand(u, v, 909); }), false);
}

void AddFloors(TArtSet* art) {
  struct Flags {
    const char* name;
    int32_t seed;
    float wear, moss;
  };
  const Flags flags[3] = {{"Floor Flagstone", 101, 0.3f, 0},
                          {"Floor Flagstone Worn", 202, 0.9f, 0},
                          {"Floor Flagstone Mossy", 303, 0.6f, 0.8f}};
  for (const Flags& f : flags)
    for (int32_t variant = 0; variant < 3; ++variant) {
      const std::string name = variant ? std::string(f.name) + " " + std::to_string(variant + 1) : f.name;
      art->Picture(name, PaintFloor([&](float u, float v) {
                     return Flagstone(u, v, f.seed, f.wear, f.moss, variant);
                   }),
                   false);
    }
  art->Picture("Floor Cobble", PaintFloor([](float u, float v) { return Cobble(u, v, 404); }), false);
  art->Picture("Floor Planks", PaintFloor([](float u, float v) { return Planks(u, v, 505, 0); }), false);
  art->Picture("Floor Planks 2", PaintFloor([](float u, float v) { return Planks(u, v, 505, 1); }), false);
  art->Picture("Floor Mosaic", PaintFloor([](float u, float v) { return Mosaic(u, v, 606); }), false);
}

// ---------------------------------------------------------------- walls

constexpr int32_t WallW = 30, WallH = 100;
constexpr float FaceH = 78;  // pixels from the base to the top of the face

// A point of a wall face: s along the picture (0 at column 0, 1 at 30),
// w along the edge in world tiles (for seamless bricks), z pixels above the base.
struct TWallPoint {
  float s, w, z;
};

// Maps a picture pixel of a left (west edge) or right (north edge) wall to
// its face point; false above the top or below the base.
bool FacePoint(bool left, int32_t c, int32_t r, TWallPoint* p) {
  const float x = c + 0.5f, y = r + 0.5f;
  const float base = left ? WallH - 2 * x / 3 : WallH - 20 + 2 * x / 3;
  p->s = x / WallW;
  p->w = left ? 1 - p->s : p->s;
  p->z = base - y;
  return p->z >= 0 && p->z < FaceH;
}

// Bricks in courses of 9.75 pixels, two per tile length, every second course
// shifted by a quarter tile; a capstone course on top.
TSurface Bricks(float w, float z, int32_t seed, float moss) {
  const float courseH = 9.75f;
  if (z > FaceH - 5) {
    const float n = Fbm(w * 20, z * 0.5f, 3, seed + 7);
    V3 cap = V3{0.62f, 0.58f, 0.52f} * (0.85f + 0.3f * n);
    if (z < FaceH - 4) cap = cap * 0.6f;
    return {cap, 1.0f};
  }
  const int32_t course = static_cast<int32_t>(z / courseH);
  const float fz = z / courseH - course;
  const float bw = w * 2 + (course & 1) * 0.5f;
  const int32_t brick = static_cast<int32_t>(std::floor(bw));
  const float fw = Frac(bw);
  const int32_t id = Wrap(brick, 2) + course * 2;
  const float tint = HashUnit(id, 0, seed);
  const float n = PeriodicFbm(w * 8, z * 0.12f, 8, 4, seed + 1);
  V3 stone = Mix(V3{0.46f, 0.42f, 0.38f}, V3{0.62f, 0.56f, 0.48f}, tint) * (0.82f + 0.3f * n);
  if (HashUnit(id, 5, seed) > 0.85f) stone = stone * V3{0.92f, 0.88f, 0.95f};
  const float ew = std::min(fw, 1 - fw) * 18, ez = std::min(fz, 1 - fz) * courseH;
  const float edge = std::min(ew, ez);
  if (moss > 0) {
    const float m = PeriodicFbm(w * 3, z * 0.05f, 3, 3, seed + 4);
    stone = Mix(stone, V3{0.28f, 0.38f, 0.18f}, moss * SmoothStep(0.5f, 0.7f, m) * SmoothStep(40, 5, z));
  }
  if (edge < 0.9f) return {V3{0.2f, 0.18f, 0.15f}, 0};
  // Bevel: the top of a brick catches the light, its underside is in shade.
  float shade = 1.0f;
  if (fz > 0.5f && ez < 2.0f) shade = 1.12f;
  if (fz < 0.5f && ez < 2.0f) shade = 0.8f;
  return {stone * shade, 1.0f};
}

// Soft occlusion toward the floor.
float BaseShade(float z) { return 0.62f + 0.38f * SmoothStep(0, 14, z); }

using TWallFn = std::function<bool(const TWallPoint&, V3*)>;  // false: leave key

// The top of the wall, seen from above: the wall is a little thick, its
// body behind the face (west of a left wall, north of a right wall), so its
// capstones show as a band over the face's top edge.
constexpr float CapBand = 3.2f;  // pixels: 0.08 tile of thickness, seen from above

bool CapColour(bool left, int32_t c, int32_t r, V3* col) {
  const float x = c + 0.5f, y = r + 0.5f;
  const float top = (left ? WallH - 2 * x / 3 : WallH - 20 + 2 * x / 3) - FaceH;
  const float a = (top - y) / CapBand;  // 0 at the face's edge, 1 at the far edge
  if (a < 0 || a > 1) return false;
  const float n = Fbm(x * 0.6f, y * 0.6f, 2, 31);
  *col = a > 0.75f ? V3{0.3f, 0.28f, 0.25f} : V3{0.72f, 0.68f, 0.6f} * (0.9f + 0.2f * n);
  return true;
}

TImage PaintWall(bool left, const TWallFn& fn, bool cap = true) {
  TImage img(WallW, WallH, KeyColour);
  for (int32_t r = 0; r < WallH; ++r)
    for (int32_t c = 0; c < WallW; ++c) {
      TWallPoint p;
      V3 col;
      if (!FacePoint(left, c, r, &p)) {
        if (cap && CapColour(left, c, r, &col)) img.At(c, r) = Pack(col);
        continue;
      }
      if (fn(p, &col)) img.At(c, r) = Pack(col);
    }
  img.At(0, 0) = KeyColour;
  return img;
}

V3 BrickAt(const TWallPoint& p, int32_t seed, float moss) {
  return Bricks(p.w, p.z, seed, moss).colour * BaseShade(p.z);
}

// The opening of a door or window in face coordinates: centred, with a
// round arch on top.
struct TOpening {
  float halfW;   // in s
  float z0, z1;  // bottom and spring of the arch, pixels
  float archH;   // pixels
  bool Inside(const TWallPoint& p, float grow = 0) const {
    const float ds = std::fabs(p.s - 0.5f);
    if (ds > halfW + grow || p.z < z0 - grow * 30) return false;
    const float k = ds / (halfW + grow);
    return p.z < z1 + (archH + grow * 30) * std::sqrt(std::max(0.0f, 1 - k * k));
  }
};

const TOpening DoorOpening{0.27f, 0, 44, 9};
const TOpening WindowOpening{0.22f, 30, 50, 6};
constexpr float FrameGrow = 0.1f;  // width of the dressed-stone frame in s

V3 FrameStone(const TWallPoint& p) {
  const float n = Fbm(p.s * 10, p.z * 0.3f, 3, 77);
  V3 c = V3{0.7f, 0.65f, 0.56f} * (0.85f + 0.25f * n);
  // Joints of the frame blocks.
  if (std::fmod(p.z, 12.0f) < 0.8f) c = c * 0.55f;
  return c * BaseShade(p.z);
}

V3 DoorLeaf(float s, float z, float dark) {
  const float boards = s * 5;
  const float fb = Frac(boards);
  const float grain = Fbm(s * 40, z * 0.08f, 3, 55 + static_cast<int32_t>(boards));
  V3 c = Mix(V3{0.36f, 0.22f, 0.12f}, V3{0.52f, 0.34f, 0.18f}, grain);
  if (fb < 0.08f) c = c * 0.5f;
  // Iron bands with rivets.
  if (std::fabs(z - 10) < 2.2f || std::fabs(z - 34) < 2.2f) {
    c = V3{0.28f, 0.28f, 0.3f} * (0.9f + 0.2f * grain);
    if (std::fabs(fb - 0.5f) < 0.12f) c = V3{0.5f, 0.5f, 0.52f};
  }
  return c * dark;
}

TImage ClosedDoor(bool left) {
  return PaintWall(left, [](const TWallPoint& p, V3* c) {
    if (DoorOpening.Inside(p)) {
      // The leaf, seen in the opening, with a ring handle.
      const float ds = p.s - 0.5f;
      *c = DoorLeaf(p.s, p.z, 1.0f) * BaseShade(p.z + 6);
      const float ring = std::hypot((ds - 0.15f) * 30, p.z - 24);
      if (std::fabs(ring - 2.2f) < 0.8f) *c = V3{0.62f, 0.5f, 0.25f};
      return true;
    }
    *c = DoorOpening.Inside(p, FrameGrow) ? FrameStone(p) : BrickAt(p, 11, 0);
    return true;
  });
}

// What a point of the opening shows of the door leaf. The leaf has swung
// back into the far tile on its hinge at the opening's near end, so it lies
// behind the wall beside the opening; only its edge shows by the hinge, and
// the rest of the opening looks through to the far side.
bool LeafBehind(bool left, int32_t c, int32_t r, V3* col) {
  const float x = c + 0.5f, y = r + 0.5f;
  const float hingeS = left ? 0.5f - DoorOpening.halfW : 0.5f + DoorOpening.halfW;
  const float hx = hingeS * WallW;
  // The leaf's edge: two columns inside the opening next to the hinge.
  const float across = left ? x - hx : hx - x;
  if (across < 0 || across > 2.2f) return false;
  const float base = left ? WallH - 2 * x / 3 : WallH - 20 + 2 * x / 3;
  const float z = base - y + (left ? -1.0f : 1.0f) * across * 0.66f;
  if (z < 0 || z > DoorOpening.z1 + DoorOpening.archH * 0.7f) return false;
  *col = DoorLeaf(0.1f, z, across < 1.1f ? 0.55f : 0.8f);
  return true;
}

// Frame 0 (far part) or 1 (near part) of an open door.
TImage OpenDoor(bool left, bool near) {
  TImage img(WallW, WallH, KeyColour);
  for (int32_t r = 0; r < WallH; ++r)
    for (int32_t c = 0; c < WallW; ++c) {
      TWallPoint p;
      if (!FacePoint(left, c, r, &p)) {
        V3 cap;
        if (!near && CapColour(left, c, r, &cap)) img.At(c, r) = Pack(cap);
        continue;
      }
      const bool hole = DoorOpening.Inside(p), frame = !hole && DoorOpening.Inside(p, FrameGrow);
      V3 col;
      if (near) {
        if (!frame) continue;
        col = FrameStone(p);
      } else if (hole) {
        if (!LeafBehind(left, c, r, &col)) continue;
      } else if (frame) {
        continue;
      } else {
        col = BrickAt(p, 11, 0);
      }
      img.At(c, r) = Pack(col);
    }
  img.At(0, 0) = KeyColour;
  return img;
}

// Frame 0 (far part: the wall round the opening and the deep sill) or
// 1 (near part: the frame and its iron bars) of a window.
TImage Window(bool left, bool near) {
  return PaintWall(
      left,
      [near](const TWallPoint& p, V3* c) {
        const bool hole = WindowOpening.Inside(p), frame = !hole && WindowOpening.Inside(p, FrameGrow);
        if (near) {
          if (frame) {
            *c = FrameStone(p);
            return true;
          }
          if (!hole) return false;
          const float ds = std::fabs(p.s - 0.5f);
          const bool bar = std::fabs(ds - 0.11f) < 0.025f || ds < 0.02f || std::fabs(p.z - 41) < 0.8f;
          if (!bar) return false;
          *c = V3{0.3f, 0.3f, 0.33f} * (std::fabs(p.z - 41) < 0.8f ? 1.2f : 1.0f);
          return true;
        }
        if (hole) {
          if (p.z > WindowOpening.z0 + 2.5f) return false;
          *c = V3{0.55f, 0.5f, 0.44f};  // the sill
          return true;
        }
        if (frame) return false;
        *c = BrickAt(p, 11, 0);
        return true;
      },
      !near);
}

// A red banner with a gold border and emblem hanging from an iron rod.
bool Banner(const TWallPoint& p, V3* c) {
  const float ds = p.s - 0.5f;
  if (std::fabs(ds) < 0.3f && std::fabs(p.z - 71) < 1.2f) {
    *c = V3{0.25f, 0.24f, 0.26f};  // the rod
    return true;
  }
  const float bottom = 20 + 8 * (1 - std::fabs(ds) / 0.24f);  // a swallowtail cut
  if (std::fabs(ds) > 0.24f || p.z > 70 || p.z < bottom) return false;
  const float fold = 0.82f + 0.18f * std::sin(ds * 40.0f);
  V3 col = V3{0.55f, 0.08f, 0.07f} * fold;
  const float edge = std::min(0.24f - std::fabs(ds), (p.z - bottom) / 30.0f);
  if (edge < 0.03f || 70 - p.z < 2.5f) col = V3{0.78f, 0.6f, 0.22f} * fold;
  // Emblem: a gold ring round a diamond.
  const float ex = ds * 30, ez = p.z - 50;
  const float r = std::hypot(ex, ez * 0.8f);
  if (std::fabs(r - 5.2f) < 0.9f || std::fabs(ex) + std::fabs(ez) * 0.7f < 2.6f)
    col = V3{0.82f, 0.64f, 0.24f} * fold;
  *c = col * (0.9f + 0.15f * Fbm(p.s * 30, p.z * 0.3f, 2, 5));
  return true;
}

void AddWalls(TArtSet* art) {
  for (bool left : {true, false}) {
    const std::string side = left ? "L" : "R";
    art->Picture("Wall " + side + " Brick",
                 PaintWall(left,
                           [](const TWallPoint& p, V3* c) {
                             *c = BrickAt(p, 11, 0);
                             return true;
                           }),
                 true);
    art->Picture("Wall " + side + " Brick Mossy",
                 PaintWall(left,
                           [](const TWallPoint& p, V3* c) {
                             *c = BrickAt(p, 11, 1.0f);
                             return true;
                           }),
                 true);
    art->Picture("Wall " + side + " Banner",
                 PaintWall(left,
                           [](const TWallPoint& p, V3* c) {
                             if (!Banner(p, c)) *c = BrickAt(p, 11, 0);
                             return true;
                           }),
                 true);
    art->Picture("Door " + side + " Closed", ClosedDoor(left), true);
    art->Picture("Door " + side + " Open Far", OpenDoor(left, false), true);
    art->Picture("Door " + side + " Open Near", OpenDoor(left, true), true);
    art->Picture("Window " + side + " Far", Window(left, false), true);
    art->Picture("Window " + side + " Near", Window(left, true), true);
  }
}

// Rough-hewn dark stone in irregular blocks, as a cave or an old keep.
V3 RoughAt(const TWallPoint& p, int32_t seed) {
  const float z = p.z / (FaceH - 5);
  if (p.z > FaceH - 5) return V3{0.45f, 0.42f, 0.4f} * (0.85f + 0.3f * Fbm(p.w * 20, p.z * 0.5f, 3, seed));
  const TCellHit h = PeriodicCells(p.w, z * 2.0f, 3, seed);
  const float gap = h.d2 - h.d1;
  const float n = Fbm(p.w * 12, p.z * 0.2f, 4, seed + 1);
  V3 c = Mix(V3{0.3f, 0.28f, 0.27f}, V3{0.46f, 0.42f, 0.38f}, HashUnit(h.cell, 1, seed)) * (0.8f + 0.35f * n);
  if (gap < 0.04f) c = V3{0.12f, 0.11f, 0.1f};
  return c * (0.85f + 0.25f * SmoothStep(0.0f, 0.15f, gap)) * BaseShade(p.z);
}

// Large dressed blocks of pale sandstone, one course of three per tile.
V3 SandstoneAt(const TWallPoint& p, int32_t seed) {
  if (p.z > FaceH - 5) return V3{0.78f, 0.7f, 0.55f} * (0.9f + 0.2f * Fbm(p.w * 20, p.z * 0.5f, 3, seed));
  const float courseH = FaceH / 4;
  const int32_t course = static_cast<int32_t>(p.z / courseH);
  const float bw = p.w * 1.5f + (course & 1) * 0.5f;
  const int32_t block = static_cast<int32_t>(std::floor(bw));
  const float fw = Frac(bw), fz = p.z / courseH - course;
  const float n = Fbm(p.w * 10, p.z * 0.15f, 4, seed + 2);
  V3 c =
      Mix(V3{0.64f, 0.55f, 0.4f}, V3{0.76f, 0.66f, 0.48f}, HashUnit(Wrap(block, 3) + course * 3, 2, seed)) *
      (0.88f + 0.2f * n);
  const float edge = std::min(std::min(fw, 1 - fw) * 45, std::min(fz, 1 - fz) * courseH);
  if (edge < 0.8f) c = V3{0.32f, 0.27f, 0.2f};
  if (fz > 0.5f && edge < 2.0f && edge >= 0.8f) c = c * 1.1f;
  return c * BaseShade(p.z);
}

void AddMoreWalls(TArtSet* art) {
  for (bool left : {true, false}) {
    const std::string side = left ? "L" : "R";
    art->Picture("Wall " + side + " Rough",
                 PaintWall(left,
                           [](const TWallPoint& p, V3* c) {
                             *c = RoughAt(p, 13);
                             return true;
                           }),
                 true);
    art->Picture("Wall " + side + " Sandstone",
                 PaintWall(left,
                           [](const TWallPoint& p, V3* c) {
                             *c = SandstoneAt(p, 17);
                             return true;
                           }),
                 true);
  }
}

}  // namespace

void AddLevelTiles(TArtSet* art) {
  AddMoreFloors(art);
  AddMoreWalls(art);
}

void AddTiles(TArtSet* art) {
  AddFloors(art);
  AddWalls(art);
}
