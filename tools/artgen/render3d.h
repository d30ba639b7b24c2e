// A small ray caster for the game's 3D-shaded pictures: units, objects,
// weapons and portraits. Orthographic, seen along the game's own view
// direction, so a model's ground plane projects onto the map's tile diamonds.
//
// World axes: X along +i (east), Y along +j (south), Z up. One tile is
// TileWorld units across; at scale 1 a point P lands on picture pixel
// (ax + P.R, ay - P.U), which is the game's projection: +i is (30, 20)
// pixels per tile, +j is (-30, 20), and Z rises 0.745 pixels per unit.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

struct V3 {
  float x = 0, y = 0, z = 0;
  V3() = default;
  constexpr V3(float a, float b, float c) : x(a), y(b), z(c) {}
  V3 operator+(V3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  V3 operator-(V3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  V3 operator*(float s) const { return {x * s, y * s, z * s}; }
  V3 operator*(V3 o) const { return {x * o.x, y * o.y, z * o.z}; }
  V3 operator-() const { return {-x, -y, -z}; }
};
inline float Dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline V3 Cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
inline float Len(V3 a) { return std::sqrt(Dot(a, a)); }
inline V3 Norm(V3 a) {
  const float l = Len(a);
  return l > 0 ? a * (1.0f / l) : V3{0, 0, 1};
}
inline V3 Mix(V3 a, V3 b, float t) { return a + (b - a) * t; }
inline V3 Rgb(uint32_t c) {
  return {((c >> 16) & 255) / 255.0f, ((c >> 8) & 255) / 255.0f, (c & 255) / 255.0f};
}
uint32_t Pack(V3 c);  // clamps to 0..1 and rounds to 0x00RRGGBB

constexpr float TileWorld = 42.4264f;  // 30 * sqrt(2)

// The view: R to the right on screen, U up on screen, D into the picture.
extern const V3 ViewR, ViewU, ViewD;
// The one light direction of every picture (towards the light): from the
// upper left and a little in front, as the floors' and walls' relief uses.
extern const V3 LightDir;

// An orthonormal frame for oriented shapes.
struct TFrame {
  V3 ex{1, 0, 0}, ey{0, 1, 0}, ez{0, 0, 1};
  static TFrame FromZ(V3 z);                       // any frame whose ez is z
  static TFrame Turned(float yaw);                 // rotated about Z by yaw radians
  static TFrame YawPitch(float yaw, float pitch);  // yaw about Z, then pitch about the new ex
  V3 ToLocal(V3 v) const { return {Dot(v, ex), Dot(v, ey), Dot(v, ez)}; }
  V3 ToWorld(V3 v) const { return ex * v.x + ey * v.y + ez * v.z; }
};

enum class TTexture : uint8_t { Plain, Grain, Wood, Metal, Fur, Stone, Cloth, Skin, Flame };

struct TMaterial {
  V3 albedo{0.6f, 0.6f, 0.6f};
  V3 albedo2{0.4f, 0.4f, 0.4f};  // second colour of textured materials
  float specular = 0.0f;         // specular strength 0..1
  float shine = 20.0f;           // Blinn exponent
  float emit = 0.0f;             // 0 lit; 1 shows albedo unlit (flames, glow)
  TTexture tex = TTexture::Plain;
  float texScale = 1.0f;
};

enum class TShape : uint8_t { Sphere, Ellipsoid, Capsule, Box, Cylinder };

struct TPrim {
  TShape shape;
  V3 a, b;      // centre (a) or the two ends of the axis (a, b)
  float r = 0;  // radius (sphere, capsule, cylinder)
  V3 half;      // box half sizes or ellipsoid radii, in the frame's axes
  TFrame frame;
  TMaterial mat;
  // Filled by TScene::Add: a bounding sphere.
  V3 bc;
  float br = 0;
};

class TScene {
 public:
  void Sphere(V3 c, float r, const TMaterial& m);
  void Ellipsoid(V3 c, V3 radii, const TFrame& f, const TMaterial& m);
  void Capsule(V3 a, V3 b, float r, const TMaterial& m);
  void Box(V3 c, V3 half, const TFrame& f, const TMaterial& m);
  void Cylinder(V3 a, V3 b, float r, const TMaterial& m);
  const std::vector<TPrim>& Prims() const { return prims_; }
  // Moves every shape by d (used to place a model on its tile).
  void Translate(V3 d);

 private:
  void Add(TPrim p);
  std::vector<TPrim> prims_;
};

// Where the world origin lands in the picture and how many world units one
// pixel spans along the screen axes.
struct TCamera {
  float ax = 30, ay = 60;
  float unitsPerPixel = 1.0f;
  // The view's axes; the game's own by default. Portraits look more level.
  V3 r = ViewR, u = ViewU, d = ViewD;
  // A camera looking toward azimuth yaw (radians, world XY) from elevation
  // elev above the horizon.
  static TCamera Looking(float yaw, float elev);
};

// The lights of the dungeon: a warm key light along LightDir, a dim cool
// fill from the other side and a warm rim where surfaces turn away.
struct TLightRig {
  V3 key{1.05f, 0.88f, 0.68f};
  V3 fill{0.16f, 0.18f, 0.26f};
  V3 ambient{0.22f, 0.2f, 0.2f};
  V3 rim{0.35f, 0.2f, 0.08f};
};

// A rendered picture: colour of every pixel and how much of it the model
// covers (0..1, from 2 x 2 samples per pixel).
struct TRender {
  int32_t w = 0, h = 0;
  std::vector<V3> colour;
  std::vector<float> cover;
};

TRender RenderScene(const TScene& scene, const TCamera& cam, int32_t w, int32_t h, const TLightRig& rig = {});

// A material from colours given as 0x00RRGGBB.
TMaterial MakeMat(uint32_t rgb, TTexture tex = TTexture::Plain, uint32_t rgb2 = 0, float specular = 0.0f,
                  float shine = 20.0f, float texScale = 1.0f);
TMaterial GlowMat(uint32_t core, uint32_t edge);  // an unlit flame or glow
