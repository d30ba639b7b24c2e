/*
 * Ray traces scenes of simple solids into an image of colour and coverage. TScene::Add gives each
 * shape a bounding sphere, which RenderScene projects to a screen box and MayHit tests before the
 * exact intersection. RenderScene sends four parallel rays per pixel through Trace, which keeps
 * the nearest hit; Shade then textures and lights that point and sends a shadow ray back through
 * the scene. Ray directions must have unit length, since the intersection formulas rely on it, and
 * a miss is the huge distance NoHit, so plain comparisons sort hits from misses.
 */
#include "tools/artgen/render3d.h"

#include <algorithm>

#include "tools/artgen/noise.h"

namespace {

constexpr float CosElev = 0.745356f;  // sqrt(5) / 3: the view's elevation is asin(2/3)
constexpr float SinElev = 0.666667f;
constexpr float InvSqrt2 = 0.707107f;
constexpr float NoHit = 1e30f;

// n means something only when prim is set. prim points into the scene's own list, so a hit must
// not outlive a change to the scene.
struct THit {
  float t = NoHit;
  V3 n;
  const TPrim* prim = nullptr;
};

float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

// With rd of unit length the quadratic's leading factor is 1 and drops out. A sphere of radius 2
// centred 10 ahead gives b = -10, cc = 96, h = 4 and t = 8. Only the nearer root counts, so a ray
// starting inside misses.
float HitSphere(V3 ro, V3 rd, V3 c, float r, V3* n) {
  const V3 oc = ro - c;
  const float b = Dot(oc, rd), cc = Dot(oc, oc) - r * r, h = b * b - cc;
  if (h < 0) return NoHit;
  const float t = -b - std::sqrt(h);
  if (t < 0) return NoHit;
  *n = (oc + rd * t) * (1.0f / r);
  return t;
}

// Dividing by the radii turns the ellipsoid into a unit sphere. The scaled direction is
// deliberately not normalised: t then stays a world distance, at the price of keeping a in the
// quadratic. No radius may be zero.
float HitEllipsoid(V3 ro, V3 rd, const TPrim& p, V3* n) {
  const V3 inv{1.0f / p.half.x, 1.0f / p.half.y, 1.0f / p.half.z};
  const V3 o = p.frame.ToLocal(ro - p.a) * inv, d = p.frame.ToLocal(rd) * inv;
  const float a = Dot(d, d), b = Dot(o, d), c = Dot(o, o) - 1, h = b * b - a * c;
  if (h < 0) return NoHit;
  const float t = (-b - std::sqrt(h)) / a;
  if (t < 0) return NoHit;
  const V3 q = (o + d * t) * inv;  // local point divided by the radii twice: the gradient
  *n = Norm(p.frame.ToWorld(q));
  return t;
}

// Tries the side first, as an endless cylinder, then the two end spheres. Missing the endless
// cylinder means missing the ends too, since they lie inside it. pa and pb must differ, or the
// division by baba breaks the normal.
float HitCapsule(V3 ro, V3 rd, V3 pa, V3 pb, float r, V3* n) {
  const V3 ba = pb - pa, oa = ro - pa;
  const float baba = Dot(ba, ba), bard = Dot(ba, rd), baoa = Dot(ba, oa), rdoa = Dot(rd, oa),
              oaoa = Dot(oa, oa);
  const float a = baba - bard * bard;
  float t = NoHit;
  // a shrinks to zero when the ray runs along the axis; the side cannot be met then, and only the
  // ends are tried.
  if (a > 1e-6f) {
    const float b = baba * rdoa - baoa * bard, c = baba * oaoa - baoa * baoa - r * r * baba,
                h = b * b - a * c;
    if (h < 0) return NoHit;
    // y is the position along the axis multiplied by its length, so the body spans 0 to baba and
    // needs no division.
    const float tt = (-b - std::sqrt(h)) / a, y = baoa + tt * bard;
    if (y > 0 && y < baba && tt > 0) t = tt;
  }
  if (t == NoHit) {
    V3 nn;
    const float t1 = HitSphere(ro, rd, pa, r, &nn), t2 = HitSphere(ro, rd, pb, r, &nn);
    t = std::min(t1, t2);
    if (t == NoHit) return NoHit;
  }
  const V3 p = ro + rd * t - pa;
  // Clamping finds the closest point of the axis segment, so one formula gives the normal on the
  // body and on both round ends.
  const float k = Clamp01(Dot(p, ba) / baba);
  *n = (p - ba * k) * (1.0f / r);
  return t;
}

// Intersects the ray with three pairs of parallel faces in the box's own frame. The ray is inside
// the box between the latest entry, tmin, and the earliest exit, tmax; the axis of the latest
// entry names the face that was hit.
float HitBox(V3 ro, V3 rd, const TPrim& p, V3* n) {
  const V3 o = p.frame.ToLocal(ro - p.a), d = p.frame.ToLocal(rd);
  const float os[3] = {o.x, o.y, o.z}, ds[3] = {d.x, d.y, d.z}, hs[3] = {p.half.x, p.half.y, p.half.z};
  float tmin = -NoHit, tmax = NoHit;
  int axis = 0;
  float sign = 1;
  for (int k = 0; k < 3; ++k) {
    // A ray parallel to a pair of faces never crosses them: it misses if it starts outside them,
    // otherwise this axis sets no limit.
    if (std::fabs(ds[k]) < 1e-7f) {
      if (std::fabs(os[k]) > hs[k]) return NoHit;
      continue;
    }
    float t1 = (-hs[k] - os[k]) / ds[k], t2 = (hs[k] - os[k]) / ds[k];
    // The ray enters by the negative face unless the distances had to be swapped, so s is the sign
    // of the outward normal.
    float s = -1;
    if (t1 > t2) {
      std::swap(t1, t2);
      s = 1;
    }
    if (t1 > tmin) {
      tmin = t1;
      axis = k;
      sign = s;
    }
    tmax = std::min(tmax, t2);
  }
  if (tmin > tmax || tmin < 0) return NoHit;
  const V3 ln = axis == 0 ? V3{sign, 0, 0} : (axis == 1 ? V3{0, sign, 0} : V3{0, 0, sign});
  *n = p.frame.ToWorld(ln);
  return tmin;
}

// Solves for the side of an endless cylinder, then falls back to a flat cap when that point lies
// beyond an end. Coefficients are scaled by the squared axis length, which spares normalising ba.
float HitCylinder(V3 ro, V3 rd, V3 pa, V3 pb, float r, V3* n) {
  const V3 ba = pb - pa, oc = ro - pa;
  const float baba = Dot(ba, ba), bard = Dot(ba, rd), baoc = Dot(ba, oc);
  const float k2 = baba - bard * bard, k1 = baba * Dot(oc, rd) - baoc * bard,
              k0 = baba * Dot(oc, oc) - baoc * baoc - r * r * baba;
  if (std::fabs(k2) > 1e-6f) {
    float h = k1 * k1 - k2 * k0;
    if (h < 0) return NoHit;
    h = std::sqrt(h);
    float t = (-k1 - h) / k2;
    const float y = baoc + t * bard;
    if (y > 0 && y < baba && t > 0) {
      *n = (oc + rd * t - ba * (y / baba)) * (1.0f / r);
      return t;
    }
    if (std::fabs(bard) < 1e-7f) return NoHit;
    // An entry below the start can only lead in through the cap at pa, one past the end only
    // through the cap at pb.
    t = (((y < 0) ? 0 : baba) - baoc) / bard;
    // Equivalent to asking whether the cap point is within radius r, because the side's quadratic
    // is negative exactly between its two roots.
    if (t > 0 && std::fabs(k1 + k2 * t) < h) {
      *n = Norm(ba * (y < 0 ? -1.0f : 1.0f));
      return t;
    }
    return NoHit;
  }
  // Seen along the axis: the nearer cap.
  if (std::fabs(bard) < 1e-7f) return NoHit;
  // Travelling from pa toward pb the ray meets the cap at pa first, and the other way round.
  const float tc = ((bard > 0 ? 0 : baba) - baoc) / bard;
  const V3 q = oc + rd * tc - ba * ((bard > 0 ? 0 : baba) / baba);
  if (tc < 0 || Dot(q, q) > r * r) return NoHit;
  *n = Norm(ba * (bard > 0 ? -1.0f : 1.0f));
  return tc;
}

float HitPrim(const TPrim& p, V3 ro, V3 rd, V3* n) {
  switch (p.shape) {
    case TShape::Sphere:
      return HitSphere(ro, rd, p.a, p.r, n);
    case TShape::Ellipsoid:
      return HitEllipsoid(ro, rd, p, n);
    case TShape::Capsule:
      return HitCapsule(ro, rd, p.a, p.b, p.r, n);
    case TShape::Box:
      return HitBox(ro, rd, p, n);
    case TShape::Cylinder:
      return HitCylinder(ro, rd, p.a, p.b, p.r, n);
  }
  return NoHit;
}

// A cheap test that may pass a shape the ray misses but not reject one it hits. It compares the
// ray's squared distance from the bounding centre and drops spheres wholly behind the origin.
bool MayHit(const TPrim& p, V3 ro, V3 rd) {
  const V3 oc = p.bc - ro;
  const float along = Dot(oc, rd);
  const float d2 = Dot(oc, oc) - along * along;
  return d2 <= p.br * p.br && along + p.br > 0;
}

// Textures are sampled relative to the shape, so they move with it. Boxes and ellipsoids also turn
// the pattern with their frame; the other shapes keep it on the world axes.
V3 LocalPoint(const TPrim& p, V3 w) {
  if (p.shape == TShape::Box || p.shape == TShape::Ellipsoid) return p.frame.ToLocal(w - p.a);
  return w - p.a;
}

// Albedo and specular strength of a material at a point.
V3 Albedo(const TMaterial& m, V3 q, float* specular) {
  const float s = m.texScale;
  *specular = m.specular;
  switch (m.tex) {
    case TTexture::Plain:
      return m.albedo;
    case TTexture::Skin:
      return m.albedo * (0.94f + 0.1f * Fbm3(q.x * 0.4f, q.y * 0.4f, q.z * 0.4f, 2, 11));
    case TTexture::Grain:
      return m.albedo * (0.8f + 0.35f * Fbm3(q.x * 0.5f * s, q.y * 0.5f * s, q.z * 0.5f * s, 3, 5));
    case TTexture::Cloth: {
      const float weave = 0.92f + 0.08f * std::sin(q.x * 2.1f * s) * std::sin(q.z * 2.1f * s);
      return Mix(m.albedo, m.albedo2, Fbm3(q.x * 0.2f * s, q.y * 0.2f * s, q.z * 0.2f * s, 3, 17)) * weave;
    }
    case TTexture::Wood: {
      // Frequency along x is far lower than along y and z, which stretches the grain along the
      // local x axis.
      const float n = Fbm3(q.x * 0.05f * s, q.y * 0.6f * s, q.z * 0.6f * s, 3, 23);
      const float g = 0.5f + 0.5f * std::sin((q.y * 0.9f + q.z * 0.35f) * s + n * 9.0f);
      return Mix(m.albedo2, m.albedo, 0.35f + 0.65f * g) * (0.85f + 0.3f * n);
    }
    case TTexture::Metal: {
      // Fast variation along z and slow across it gives thin bands around z. The same n scales the
      // specular strength, so highlights break up with the bands.
      const float n = Fbm3(q.x * 0.08f * s, q.y * 0.08f * s, q.z * 1.2f * s, 3, 31);
      const float pits = Fbm3(q.x * 0.9f * s, q.y * 0.9f * s, q.z * 0.9f * s, 2, 37);
      *specular = m.specular * (0.6f + 0.6f * n);
      return Mix(m.albedo, m.albedo2, Clamp01(pits * 1.4f - 0.45f)) * (0.88f + 0.24f * n);
    }
    case TTexture::Fur: {
      const float n = Fbm3(q.x * 0.7f * s, q.y * 0.7f * s, q.z * 0.25f * s, 3, 41);
      return Mix(m.albedo2, m.albedo, Clamp01(n * 1.6f - 0.3f));
    }
    case TTexture::Stone: {
      // The stretch below raises contrast: n under 1/6 gives pure albedo2 and n over 5/6 pure
      // albedo.
      const float n = Fbm3(q.x * 0.12f * s, q.y * 0.12f * s, q.z * 0.12f * s, 4, 43);
      return Mix(m.albedo2, m.albedo, Clamp01(n * 1.5f - 0.25f));
    }
    case TTexture::Flame:
      return m.albedo;
  }
  return m.albedo;
}

// Searches the whole scene rather than a pixel's candidates, as a shape elsewhere on screen can
// cast the shadow. Glowing shapes are skipped so flames cast none, and the first hit settles the
// answer.
bool Occluded(const std::vector<TPrim>& prims, V3 ro, V3 rd) {
  for (const TPrim& p : prims) {
    if (p.mat.emit > 0.5f || !MayHit(p, ro, rd)) continue;
    V3 n;
    if (HitPrim(p, ro, rd, &n) < NoHit) return true;
  }
  return false;
}

const V3 FillDir = Norm(V3{0.7f, -0.7f, 0.0f} * 0.8f + V3{0.37f, 0.37f, 0.47f} * 0.4f + V3{0, 0, 0.25f});

V3 Shade(const std::vector<TPrim>& prims, const THit& hit, V3 pos, V3 viewD, const TLightRig& rig) {
  const TMaterial& m = hit.prim->mat;
  float specular = 0;
  const V3 alb = Albedo(m, LocalPoint(*hit.prim, pos), &specular);
  V3 n = Norm(hit.n);
  const V3 v = -viewD;
  if (Dot(n, v) < 0) n = -n;
  // Flames return before lighting: the core colour where the surface faces the viewer, fading to
  // albedo2 at the silhouette.
  if (m.tex == TTexture::Flame) {
    const float facing = Clamp01(Dot(n, v));
    return Mix(m.albedo2, m.albedo, facing * facing);
  }
  const float ndl = Dot(n, LightDir);
  // Lets light wrap past the edge of the lit side: ndl = 0 still gives 0.2, and darkness begins at
  // -0.25.
  float diff = Clamp01((ndl + 0.25f) / 1.25f);
  // The shadow ray starts 0.35 off the surface so that the shape does not shadow itself. Where ndl
  // is -0.2 or less diff is at most 0.04, so the search is not worth making.
  if (ndl > -0.2f && Occluded(prims, pos + n * 0.35f, LightDir)) diff *= 0.3f;
  const float fill = Clamp01(Dot(n, FillDir));
  const float rim = std::pow(1.0f - Clamp01(Dot(n, v)), 3.0f);
  const V3 h = Norm(LightDir + v);
  // Shadowed points have diff of 0.3 at most, so this threshold also removes their highlights.
  const float sp = diff > 0.3f ? specular * std::pow(Clamp01(Dot(n, h)), m.shine) : 0.0f;
  V3 c = alb * (rig.ambient + rig.key * diff + rig.fill * fill) + rig.rim * rim + rig.key * sp;
  if (m.emit > 0) c = Mix(c, alb, m.emit);
  return c;
}

THit Trace(const std::vector<TPrim>& prims, const std::vector<int32_t>& candidates, V3 ro, V3 rd) {
  THit best;
  for (int32_t k : candidates) {
    const TPrim& p = prims[k];
    if (!MayHit(p, ro, rd)) continue;
    V3 n;
    const float t = HitPrim(p, ro, rd, &n);
    // The strict comparison gives ties to the shape added first.
    if (t < best.t) {
      best.t = t;
      best.n = n;
      best.prim = &p;
    }
  }
  return best;
}

}  // namespace

// Right, up and forward of the game's view form a perpendicular set of unit vectors. The view
// looks toward -x and -y and downward.
const V3 ViewR{InvSqrt2, -InvSqrt2, 0};
const V3 ViewU{-SinElev * InvSqrt2, -SinElev* InvSqrt2, CosElev};
const V3 ViewD{-CosElev * InvSqrt2, -CosElev* InvSqrt2, -SinElev};
const V3 LightDir = Norm(V3{-0.205f, 0.573f, 0.983f});

uint32_t Pack(V3 c) {
  auto ch = [](float v) { return static_cast<uint32_t>(Clamp01(v) * 255.0f + 0.5f); };
  return ch(c.x) << 16 | ch(c.y) << 8 | ch(c.z);
}

// A positive elev looks down. Exactly vertical views are excluded: d would be parallel to the up
// vector and the cross product would vanish.
TCamera TCamera::Looking(float yaw, float elev) {
  TCamera c;
  c.d = Norm(V3{std::cos(yaw) * std::cos(elev), std::sin(yaw) * std::cos(elev), -std::sin(elev)});
  // The same handedness as the game's view: R = up x D, U = D x R.
  c.r = Norm(Cross(V3{0, 0, 1}, c.d));
  c.u = Cross(c.d, c.r);
  return c;
}

TFrame TFrame::FromZ(V3 z) {
  TFrame f;
  f.ez = Norm(z);
  // Switches helper when z is nearly vertical, since crossing almost parallel vectors gives no
  // reliable direction.
  const V3 helper = std::fabs(f.ez.z) < 0.9f ? V3{0, 0, 1} : V3{1, 0, 0};
  f.ex = Norm(Cross(helper, f.ez));
  f.ey = Cross(f.ez, f.ex);
  return f;
}

TFrame TFrame::Turned(float yaw) {
  TFrame f;
  f.ex = {std::cos(yaw), std::sin(yaw), 0};
  f.ey = {-std::sin(yaw), std::cos(yaw), 0};
  return f;
}

// Tilts ey about ex, with positive pitch raising it; ez is rebuilt from the other two so the frame
// stays perpendicular.
TFrame TFrame::YawPitch(float yaw, float pitch) {
  TFrame t = Turned(yaw);
  TFrame f;
  f.ex = t.ex;
  f.ey = t.ey * std::cos(pitch) + V3{0, 0, 1} * std::sin(pitch);
  f.ez = Cross(f.ex, f.ey);
  return f;
}

// Computes the bounding sphere that culling relies on; one too small would cut pieces off the
// picture. A box uses its half diagonal, so half sizes 3, 4, 12 give 13. A new shape needs a case
// here and in HitPrim.
void TScene::Add(TPrim p) {
  switch (p.shape) {
    case TShape::Sphere:
      p.bc = p.a;
      p.br = p.r;
      break;
    case TShape::Ellipsoid:
      p.bc = p.a;
      p.br = std::max({p.half.x, p.half.y, p.half.z});
      break;
    case TShape::Box:
      p.bc = p.a;
      p.br = Len(p.half);
      break;
    case TShape::Capsule:
    case TShape::Cylinder:
      p.bc = (p.a + p.b) * 0.5f;
      p.br = Len(p.b - p.a) * 0.5f + p.r;
      break;
  }
  prims_.push_back(p);
}

void TScene::Sphere(V3 c, float r, const TMaterial& m) {
  TPrim p{TShape::Sphere, c, c, r, {}, {}, m, {}, 0};
  Add(p);
}
void TScene::Ellipsoid(V3 c, V3 radii, const TFrame& f, const TMaterial& m) {
  TPrim p{TShape::Ellipsoid, c, c, 0, radii, f, m, {}, 0};
  Add(p);
}
void TScene::Capsule(V3 a, V3 b, float r, const TMaterial& m) {
  TPrim p{TShape::Capsule, a, b, r, {}, {}, m, {}, 0};
  Add(p);
}
void TScene::Box(V3 c, V3 half, const TFrame& f, const TMaterial& m) {
  TPrim p{TShape::Box, c, c, 0, half, f, m, {}, 0};
  Add(p);
}
void TScene::Cylinder(V3 a, V3 b, float r, const TMaterial& m) {
  TPrim p{TShape::Cylinder, a, b, r, {}, {}, m, {}, 0};
  Add(p);
}

void TScene::Translate(V3 d) {
  for (TPrim& p : prims_) {
    p.a = p.a + d;
    p.b = p.b + d;
    // The bounding centre has to move too, or culling would still test the old place.
    p.bc = p.bc + d;
  }
}

TRender RenderScene(const TScene& scene, const TCamera& cam, int32_t w, int32_t h, const TLightRig& rig) {
  TRender out;
  out.w = w;
  out.h = h;
  out.colour.assign(static_cast<size_t>(w) * h, V3{});
  out.cover.assign(static_cast<size_t>(w) * h, 0.0f);
  const std::vector<TPrim>& prims = scene.Prims();
  // Screen boxes of the shapes, so every sample tests only the shapes over it.
  struct Rect {
    float x0, y0, x1, y1;
  };
  std::vector<Rect> rects;
  for (const TPrim& p : prims) {
    const float sx = cam.ax + Dot(p.bc, cam.r) / cam.unitsPerPixel;
    const float sy = cam.ay - Dot(p.bc, cam.u) / cam.unitsPerPixel;
    // The extra pixel is a margin against rounding at the box's border.
    const float rr = p.br / cam.unitsPerPixel + 1;
    rects.push_back({sx - rr, sy - rr, sx + rr, sy + rr});
  }
  std::vector<int32_t> candidates;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      candidates.clear();
      for (size_t k = 0; k < rects.size(); ++k)
        if (x + 1 >= rects[k].x0 && x <= rects[k].x1 && y + 1 >= rects[k].y0 && y <= rects[k].y1)
          candidates.push_back(static_cast<int32_t>(k));
      if (candidates.empty()) continue;
      V3 sum;
      int hits = 0;
      for (int s = 0; s < 4; ++s) {
        // The bits of s choose offsets 0.25 or 0.75 in each direction, a regular 2 x 2 pattern.
        const float px = x + 0.25f + 0.5f * (s & 1), py = y + 0.25f + 0.5f * (s >> 1);
        const float wx = (px - cam.ax) * cam.unitsPerPixel, wy = (cam.ay - py) * cam.unitsPerPixel;
        // Rays start 2000 units back from the view plane through the origin; anything nearer the
        // viewer than that would be behind them and vanish.
        const V3 ro = cam.r * wx + cam.u * wy - cam.d * 2000.0f;
        const THit hit = Trace(prims, candidates, ro, cam.d);
        if (!hit.prim) continue;
        sum = sum + Shade(prims, hit, ro + cam.d * hit.t, cam.d, rig);
        ++hits;
      }
      const size_t at = static_cast<size_t>(y) * w + x;
      // Averages only the samples that hit, leaving the background out of edge colours. With three
      // hits the colour is their mean and cover is 0.75.
      if (hits) out.colour[at] = sum * (1.0f / hits);
      out.cover[at] = hits / 4.0f;
    }
  return out;
}

// An rgb2 of 0 means "same as rgb", so pure black cannot be chosen as the second colour.
TMaterial MakeMat(uint32_t rgb, TTexture tex, uint32_t rgb2, float specular, float shine, float texScale) {
  TMaterial m;
  m.albedo = Rgb(rgb);
  m.albedo2 = Rgb(rgb2 ? rgb2 : rgb);
  m.tex = tex;
  m.specular = specular;
  m.shine = shine;
  m.texScale = texScale;
  return m;
}

TMaterial GlowMat(uint32_t core, uint32_t edge) {
  TMaterial m;
  m.albedo = Rgb(core);
  m.albedo2 = Rgb(edge);
  m.tex = TTexture::Flame;
  // Above 0.5, so Occluded ignores the shape; its look comes from the Flame branch of Shade.
  m.emit = 1.0f;
  return m;
}
