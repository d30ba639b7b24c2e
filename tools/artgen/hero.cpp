/*
 * Assembles a standing or walking figure from simple solids added to a scene. BuildHero turns yaw
 * into body axes, poses the legs to find the hip height, then places torso, arms, weapon, shield
 * and head above it. The Pose functions work out joints in the figure's own axes, and the Add
 * functions carry them into the scene through TBody. Materials, gear and girth come from a
 * THeroStyle; HeroStyle hands out the built-in ones from a table made on first use.
 */
#include "tools/artgen/hero.h"

#include <array>
#include <cmath>

namespace {

constexpr float Pi = 3.14159265f;

// The figure's own axes: x to its right, y forward, z up.
struct TBody {
  V3 right, fwd, up{0, 0, 1};
  float yaw;
  // There is no translation, as the figure stands at the scene's origin, so W serves points and
  // directions alike. right and fwd must be set first, as perpendicular unit vectors, or lengths
  // would distort.
  V3 W(float x, float y, float z) const { return right * x + fwd * y + up * z; }
  V3 W(V3 p) const { return W(p.x, p.y, p.z); }
};

// A limb direction swung forward by angle a from straight down.
V3 Swing(float a) { return {0, std::sin(a), -std::cos(a)}; }

struct TLeg {
  V3 hip, knee, ankle;
  float footPitch;
};

// side is -1 or 1, angles are radians. The shin hangs at swing - bend, so a positive bend folds it
// backwards: swing 0.04 with bend 0.08 puts the shin at -0.04 and the ankle almost straight below
// the hip.
TLeg PoseLeg(float side, float hipZ, float thigh, float shin, float swing, float bend) {
  TLeg l;
  l.hip = {side * 4.4f, 0, hipZ};
  l.knee = l.hip + Swing(swing) * thigh + V3{side * 0.4f, 0, 0};
  l.ankle = l.knee + Swing(swing - bend) * shin;
  l.footPitch = 0.6f * (swing - bend);
  return l;
}

// Height from hip to ankle, the vertical part of PoseLeg's two segments. Both formulas must change
// together, or the feet would miss the height BuildHero plans for them.
float LegDrop(float thigh, float shin, float swing, float bend) {
  return thigh * std::cos(swing) + shin * std::cos(swing - bend);
}

void AddLeg(TScene* s, const TBody& b, const TLeg& l, const THeroStyle& st) {
  s->Capsule(b.W(l.hip), b.W(l.knee), 4.1f, st.legs);
  s->Capsule(b.W(l.knee), b.W(l.ankle), 3.4f, st.legs);
  // Boot: a cuff over the shin and the foot.
  const V3 cuffTop = l.knee + (l.ankle - l.knee) * 0.35f;
  s->Capsule(b.W(cuffTop), b.W(l.ankle), 3.8f, st.boots);
  const V3 foot = l.ankle + V3{0, 2.6f, -1.2f};
  s->Ellipsoid(b.W(foot), {3.4f, 5.6f, 2.6f}, TFrame::YawPitch(b.yaw - Pi / 2, -l.footPitch * 0.3f),
               st.boots);
}

struct TArm {
  V3 shoulder, elbow, wrist;
};

// Unlike the knee, the elbow adds bend to swing, so the forearm folds forward. A positive spread
// pushes the elbow outwards on either side, a negative one draws it inwards.
TArm PoseArm(float side, float shZ, float width, float swing, float bend, float spread) {
  TArm a;
  a.shoulder = {side * width, 0, shZ};
  a.elbow = a.shoulder + Swing(swing) * 12.5f + V3{side * spread, 0, 0};
  a.wrist = a.elbow + Swing(swing + bend) * 11.5f + V3{side * spread * 0.3f, 0, 0};
  return a;
}

void AddArm(TScene* s, const TBody& b, const TArm& a, const THeroStyle& st, bool bracer) {
  s->Capsule(b.W(a.shoulder), b.W(a.elbow), 3.3f, st.arms);
  s->Capsule(b.W(a.elbow), b.W(a.wrist), 2.9f, bracer ? st.boots : st.arms);
  // The fist sits 0.22 of the forearm beyond the wrist. AddWeapon repeats this factor, and
  // changing only one would take the grip out of the hand.
  s->Sphere(b.W(a.wrist + (a.wrist - a.elbow) * 0.22f), 3.0f, st.pauldrons ? st.helm : st.skin);
  if (st.pauldrons)
    s->Ellipsoid(b.W(a.shoulder + V3{0, 0, 1.5f}), {5.5f, 5.5f, 4.2f}, TFrame::Turned(b.yaw), st.helm);
  else
    s->Ellipsoid(b.W(a.shoulder + V3{0, 0, 0.5f}), {4.4f, 4.6f, 3.8f}, TFrame::Turned(b.yaw), st.torso);
}

void AddWeapon(TScene* s, const TBody& b, const TArm& a, const THeroStyle& st) {
  const V3 hand = a.wrist + (a.wrist - a.elbow) * 0.22f;
  const V3 along = Norm(a.wrist - a.elbow);
  // The weapon points forward and down from the fist, tilted out a little.
  const V3 dir = Norm(along * 0.35f + V3{0.12f, 0.9f, 0.15f});
  const V3 wd = Norm(b.W(dir));
  const V3 h = b.W(hand);
  switch (st.weapon) {
    case TWeapon::Axe: {
      // Carried upright beside the body, the head above the fist.
      const V3 up = Norm(b.W(V3{0.1f, 0.25f, 1.0f}));
      s->Capsule(h - up * 8.0f, h + up * 24.0f, 1.3f, st.weaponGrip);
      TFrame f = TFrame::FromZ(up);
      // Removing the part of fwd that lies along the haft leaves a forward axis square to it, so
      // the blade faces ahead although the haft leans. This needs up and fwd not to be parallel,
      // which holds because up is mostly vertical.
      f.ex = Norm(b.fwd - up * Dot(b.fwd, up));
      f.ey = Cross(up, f.ex);
      const V3 head = h + up * 19.0f;
      s->Box(head + f.ex * 2.5f, {3.0f, 0.9f, 3.2f}, f, st.weaponMetal);
      s->Cylinder(head + f.ex * 5.0f - f.ey * 0.7f, head + f.ex * 5.0f + f.ey * 0.7f, 5.0f, st.weaponMetal);
      s->Box(head - f.ex * 1.8f, {1.6f, 1.2f, 1.6f}, f, st.weaponMetal);  // the back spike's root
      break;
    }
    case TWeapon::Sword:
    case TWeapon::LongSword: {
      const float len = st.weapon == TWeapon::LongSword ? 30.0f : 24.0f;
      TFrame f = TFrame::FromZ(wd);
      s->Capsule(h - wd * 3.0f, h + wd * 2.0f, 1.2f, st.weaponGrip);
      s->Sphere(h - wd * 4.0f, 1.8f, st.trim);
      s->Box(h + wd * 3.0f, {4.8f, 1.0f, 0.8f}, f, st.trim);
      // Half of len is both the half size and the extra offset, so the blade's root stays 3.5 from
      // the hand at either length: 24 reaches 27.5, 30 reaches 33.5.
      s->Box(h + wd * (3.5f + len * 0.5f), {1.4f, 0.35f, len * 0.5f}, f, st.weaponMetal);
      break;
    }
  }
}

void AddHead(TScene* s, const TBody& b, float headZ, const THeroStyle& st) {
  const V3 head{0, 0.8f, headZ};
  const TFrame face = TFrame::Turned(b.yaw - Pi / 2);  // ex to the figure's right, ey forward
  s->Capsule(b.W(0, 0, headZ - 9.0f), b.W(0, 0.4f, headZ - 4.0f), 3.0f, st.skin);
  s->Ellipsoid(b.W(head), {6.4f, 6.8f, 7.4f}, face, st.skin);
  s->Ellipsoid(b.W(head + V3{0, 2.2f, -3.6f}), {4.6f, 4.2f, 3.4f}, face, st.skin);  // jaw
  s->Ellipsoid(b.W(head + V3{0, 6.8f, -0.6f}), {1.1f, 1.5f, 2.0f}, face, st.skin);  // nose
  for (float side : {-1.0f, 1.0f}) {
    s->Ellipsoid(b.W(head + V3{side * 6.0f, 0.2f, 0}), {1.2f, 1.8f, 2.4f}, face, st.skin);  // ear
    s->Sphere(b.W(head + V3{side * 2.3f, 5.6f, 1.2f}), 1.1f, MakeMat(0xE8E0D4));            // eye
    // The iris must stand out from the eyeball to be seen: it reaches 6.45 + 0.62 = 7.07 forward,
    // the eyeball 5.6 + 1.1 = 6.7.
    s->Sphere(b.W(head + V3{side * 2.3f, 6.45f, 1.2f}), 0.62f, MakeMat(0x2A3A4C));          // iris
    s->Capsule(b.W(head + V3{side * 1.3f, 6.4f, 2.7f}), b.W(head + V3{side * 3.4f, 5.8f, 3.0f}), 0.5f,
               st.beardOn ? st.beard : MakeMat(0x3A2818));  // brow
  }
  if (!st.beardOn)
    s->Capsule(b.W(head + V3{-1.6f, 6.0f, -3.4f}), b.W(head + V3{1.6f, 6.0f, -3.4f}), 0.45f,
               MakeMat(0x6A3A2A));
  if (st.beardOn) {
    s->Ellipsoid(b.W(head + V3{0, 3.6f, -5.0f}), {5.2f, 3.6f, 5.8f}, face, st.beard);
    s->Capsule(b.W(head + V3{-3.2f, 5.9f, -2.2f}), b.W(head + V3{0, 6.6f, -1.8f}), 1.0f, st.beard);
    s->Capsule(b.W(head + V3{3.2f, 5.9f, -2.2f}), b.W(head + V3{0, 6.6f, -1.8f}), 1.0f, st.beard);
  }
  switch (st.gear) {
    case THeadGear::HornedHelm: {
      s->Ellipsoid(b.W(head + V3{0, -0.6f, 3.4f}), {6.9f, 6.9f, 5.6f}, TFrame::Turned(b.yaw), st.helm);
      s->Cylinder(b.W(head + V3{0, -0.6f, 2.5f}), b.W(head + V3{0, -0.6f, 3.9f}), 7.1f, st.trim);
      s->Box(b.W(head + V3{0, 6.0f, 1.2f}), {0.8f, 0.7f, 2.6f}, TFrame::Turned(b.yaw - Pi / 2),
             st.helm);  // nose guard
      for (float side : {-1.0f, 1.0f}) {
        V3 p = head + V3{side * 6.0f, -0.4f, 4.2f};
        float r = 1.6f;
        for (int k = 0; k < 4; ++k) {
          // A piece starts at the previous one's tip and climbs more steeply (1.6, 2.3, 3.0, 3.7),
          // which curves the horn upwards, while the radius shrinks from 1.6 to about 0.6.
          const V3 q = p + V3{side * 1.7f, 0.4f, 1.6f + k * 0.7f};
          s->Capsule(b.W(p), b.W(q), r, MakeMat(0xD8CCAA, TTexture::Grain));
          p = q;
          r *= 0.72f;
        }
      }
      s->Ellipsoid(b.W(head + V3{0, -3.6f, -2.0f}), {6.0f, 3.5f, 6.0f}, TFrame::Turned(b.yaw), st.hair);
      break;
    }
    case THeadGear::Hood:
      // The cowl is painted with the hair material, so a hooded style must keep its cloth in hair.
      s->Ellipsoid(b.W(head + V3{0, -2.6f, 1.4f}), {7.0f, 6.6f, 7.4f}, TFrame::Turned(b.yaw), st.hair);
      s->Ellipsoid(b.W(head + V3{0, -2.5f, -5.5f}), {8.0f, 6.0f, 4.0f}, TFrame::Turned(b.yaw), st.cloak);
      break;
    case THeadGear::GreatHelm: {
      s->Cylinder(b.W(head + V3{0, 0, -6.5f}), b.W(head + V3{0, 0, 4.5f}), 7.3f, st.helm);
      s->Ellipsoid(b.W(head + V3{0, 0, 4.5f}), {7.3f, 7.3f, 3.2f}, TFrame::Turned(b.yaw), st.helm);
      // The eye slit is a dark box, not a hole: it reaches 6.6 + 1.2 = 7.8 forward, past the
      // helm's radius of 7.3.
      s->Box(b.W(head + V3{0, 6.6f, 0.8f}), {5.0f, 1.2f, 0.7f}, TFrame::Turned(b.yaw - Pi / 2),
             MakeMat(0x0A0808));
      s->Box(b.W(head + V3{0, 7.0f, -2.0f}), {0.7f, 0.6f, 3.5f}, TFrame::Turned(b.yaw - Pi / 2), st.trim);
      // Plume: a row of shrinking balls sweeping back.
      for (int k = 0; k < 5; ++k)
        s->Sphere(b.W(head + V3{0, 1.0f - k * 2.6f, 8.5f + 1.2f * std::sin(k * 0.7f) - k * 0.9f}),
                  3.2f - k * 0.35f, st.plume);
      break;
    }
  }
}

// Pelvis, belly, chest, belt and cape, from the hips at hipZ to the shoulders at shZ.
void AddTorso(TScene* scene, const TBody& b, float hipZ, float shZ, const THeroStyle& st) {
  // bulk scales no height, so a broader figure still fits between hipZ and shZ.
  const float bulk = st.bulk, yaw = b.yaw;
  scene->Ellipsoid(b.W(0, 0, hipZ + 2.5f), {8.6f * bulk, 5.8f, 5.5f}, TFrame::Turned(yaw), st.legs);
  scene->Ellipsoid(b.W(0, 0.3f, hipZ + 10.0f), {8.4f * bulk, 5.9f, 7.0f}, TFrame::Turned(yaw), st.torso2);
  scene->Ellipsoid(b.W(0, 0.4f, hipZ + 19.0f), {10.6f * bulk, 6.8f, 9.0f}, TFrame::Turned(yaw), st.torso);
  scene->Ellipsoid(b.W(0, 0.0f, shZ - 2.5f), {12.0f * bulk, 6.2f, 4.6f}, TFrame::Turned(yaw), st.torso);
  scene->Cylinder(b.W(0, 0.2f, hipZ + 5.0f), b.W(0, 0.2f, hipZ + 7.6f), 8.2f * bulk, st.belt);
  scene->Box(b.W(0, 7.9f, hipZ + 6.3f), {2.2f, 0.6f, 1.8f}, TFrame::Turned(yaw - Pi / 2), st.trim);  // buckle
  // Half height 17 around hipZ + 9 runs the cape, before its slight tilt, from 8 below the hips up
  // to hipZ + 26, which is BuildHero's shoulder height.
  if (st.cape)
    scene->Box(b.W(0, -6.8f, hipZ + 9.0f), {9.5f * bulk, 1.3f, 17.0f}, TFrame::YawPitch(yaw - Pi / 2, 0.12f),
               st.cloak);
}

// A round shield held on the left forearm.
void AddShield(TScene* scene, const TBody& b, const TArm& left, const THeroStyle& st) {
  const V3 at = left.wrist + V3{-2.6f, 3.0f, 1.0f};
  const V3 normal = Norm(b.W(V3{-0.55f, 0.75f, 0.1f}));
  // The face disc is narrower than this rim disc (8.6 against 10) but ends further out (1.9
  // against 1.6), which leaves a ring of rim 1.4 wide in view.
  scene->Cylinder(b.W(at), b.W(at) + normal * 1.6f, 10.0f, st.shieldRim);
  scene->Cylinder(b.W(at) + normal * 0.2f, b.W(at) + normal * 1.9f, 8.6f, st.shieldFace);
  scene->Sphere(b.W(at) + normal * 1.8f, 2.6f, st.shieldRim);
}

}  // namespace

// yaw and phase are radians. phase matters only when walking, and 2 * Pi is a full cycle of two
// steps. Parts are added to whatever the scene already holds.
void BuildHero(TScene* scene, const THeroStyle& st, float yaw, float phase, bool walking, bool bust) {
  TBody b;
  b.yaw = yaw;
  b.fwd = {std::cos(yaw), std::sin(yaw), 0};
  // A quarter turn from fwd: yaw 0 gives fwd (1, 0, 0) and right (0, 1, 0).
  b.right = {-b.fwd.y, b.fwd.x, 0};
  const float thigh = 18.5f, shin = 18.0f, ankleH = 4.2f;
  float swingL = 0.04f, swingR = -0.02f, bendL = 0.08f, bendR = 0.1f;
  if (walking) {
    const float s = std::sin(phase), c = std::cos(phase);
    swingL = 0.4f * s;
    swingR = -0.4f * s;
    // A knee folds beyond 0.1 only while its leg travels forward, which for the left one is while
    // cos(phase) is positive. fmax is needed because pow of a negative base with exponent 1.5 is
    // NaN. At phase 0 bendL is 0.8 and bendR 0.1.
    bendL = 0.1f + 0.7f * std::pow(std::fmax(0.0f, c), 1.5f);
    bendR = 0.1f + 0.7f * std::pow(std::fmax(0.0f, -c), 1.5f);
  }
  // The leg that reaches lower carries the body: its ankle lands at ankleH and the other hangs
  // higher. At phase 0 the drops are about 31.0 left and 36.4 right, so hipZ is 40.6 and the left
  // ankle rises to 9.6. At Pi / 2 the hips dip to 38.4.
  const float hipZ =
      ankleH + std::fmax(LegDrop(thigh, shin, swingL, bendL), LegDrop(thigh, shin, swingR, bendR));
  AddLeg(scene, b, PoseLeg(-1, hipZ, thigh, shin, swingL, bendL), st);
  AddLeg(scene, b, PoseLeg(1, hipZ, thigh, shin, swingR, bendR), st);

  const float bulk = st.bulk;
  const float shZ = hipZ + 26.0f;
  AddTorso(scene, b, hipZ, shZ, st);

  // Arms swing against the legs; the weapon arm swings less.
  float aSwingL = -0.55f * swingL + 0.05f, aSwingR = -0.3f * swingR + 0.35f;
  const float bendArmL = st.shield ? 1.25f : 0.35f;
  if (!walking) aSwingL = st.shield ? 0.25f : 0.06f;
  const TArm left = PoseArm(-1, shZ, 11.0f * bulk, aSwingL, bendArmL, st.shield ? -0.5f : 1.6f);
  // Must follow the general formula, which it overrides: the axe arm swings only between 0.04 and
  // 0.16 during a walk.
  if (st.weapon == TWeapon::Axe) aSwingR = 0.1f - 0.15f * swingR;
  const TArm rightArm =
      PoseArm(1, shZ, 11.0f * bulk, aSwingR, st.weapon == TWeapon::Axe ? 1.25f : 0.55f, 1.8f);
  if (bust) {
    // A portrait shows head and shoulders: one broad mass over the chest,
    // the tops of the arms folded into it.
    scene->Ellipsoid(b.W(0, -0.3f, shZ - 3.5f), {14.5f * bulk, 7.2f, 6.5f}, TFrame::Turned(yaw), st.torso);
    for (float side : {-1.0f, 1.0f}) {
      const V3 top{side * 10.5f * bulk, 0, shZ - 4.0f};
      scene->Capsule(b.W(top), b.W(top + V3{side * 1.5f, 0.5f, -14.0f}), 4.2f, st.arms);
      if (st.pauldrons)
        scene->Ellipsoid(b.W(top + V3{0, 0, 3.0f}), {6.0f, 6.0f, 4.4f}, TFrame::Turned(yaw), st.helm);
    }
    AddHead(scene, b, shZ + 10.5f, st);
    // Leaves the full arms, weapon and shield out of a portrait; legs and torso are already in the
    // scene by now.
    return;
  }
  AddArm(scene, b, left, st, st.weapon != TWeapon::LongSword);
  AddArm(scene, b, rightArm, st, st.weapon != TWeapon::LongSword);
  AddWeapon(scene, b, rightArm, st);
  if (st.shield) AddShield(scene, b, left, st);
  AddHead(scene, b, shZ + 10.5f, st);
}

namespace {

std::array<THeroStyle, 3> MakeStyles() {
  THeroStyle olaf;  // a northern axeman: fur, horned helm, red beard
  olaf.skin = MakeMat(0xD9A27E, TTexture::Skin);
  olaf.hair = MakeMat(0xB5521E, TTexture::Fur, 0x7A3010);
  olaf.beard = MakeMat(0xC8602A, TTexture::Fur, 0x8A3A14, 0, 20, 1.5f);
  olaf.torso = MakeMat(0x8A6A48, TTexture::Fur, 0x54402A, 0, 20, 1.2f);
  olaf.torso2 = MakeMat(0x4E6A34, TTexture::Cloth, 0x3A5026);
  olaf.arms = olaf.skin;
  olaf.legs = MakeMat(0x5A4632, TTexture::Cloth, 0x46362A);
  olaf.boots = MakeMat(0x4A3222, TTexture::Grain, 0, 0.15f, 12);
  olaf.belt = MakeMat(0x3A2616, TTexture::Grain, 0, 0.2f, 12);
  olaf.helm = MakeMat(0x9A9AA0, TTexture::Metal, 0x6A625A, 0.9f, 30);
  olaf.trim = MakeMat(0xB8902E, TTexture::Metal, 0x7A5A1E, 1.0f, 30);
  olaf.weaponMetal = MakeMat(0x8A9098, TTexture::Metal, 0x50545A, 1.0f, 40);
  olaf.weaponGrip = MakeMat(0x6A4424, TTexture::Wood, 0x4A2C14);
  olaf.gear = THeadGear::HornedHelm;
  olaf.weapon = TWeapon::Axe;
  olaf.beardOn = true;
  // Puts the shoulders 11 * 1.12 = 12.3 from the middle instead of 11.
  olaf.bulk = 1.12f;

  THeroStyle warrior;  // a hooded swordsman in green and leather with a round shield
  warrior.skin = MakeMat(0xC89478, TTexture::Skin);
  warrior.hair = MakeMat(0x3E5A2E, TTexture::Cloth, 0x2C421E);
  warrior.beard = warrior.hair;
  warrior.torso = MakeMat(0x5E3A22, TTexture::Grain, 0, 0.25f, 14);
  warrior.torso2 = MakeMat(0x9A2A22, TTexture::Cloth, 0x701A16);
  warrior.arms = MakeMat(0x9A2A22, TTexture::Cloth, 0x701A16);
  warrior.legs = MakeMat(0x4A4236, TTexture::Cloth, 0x363026);
  warrior.boots = MakeMat(0x5A3A22, TTexture::Grain, 0, 0.2f, 12);
  warrior.belt = MakeMat(0x2E1E12, TTexture::Grain, 0, 0.2f, 12);
  warrior.helm = MakeMat(0x8A8A90, TTexture::Metal, 0x5A5650, 0.8f, 30);
  warrior.trim = MakeMat(0xC09A3A, TTexture::Metal, 0x806020, 1.0f, 30);
  warrior.weaponMetal = MakeMat(0xC8CCD2, TTexture::Metal, 0x80848A, 1.0f, 50);
  warrior.weaponGrip = MakeMat(0x3A2414, TTexture::Grain);
  warrior.cloak = MakeMat(0x3E5A2E, TTexture::Cloth, 0x2C421E);
  warrior.shieldFace = MakeMat(0x8A5A2E, TTexture::Wood, 0x5A3818);
  warrior.shieldRim = MakeMat(0x9A9CA2, TTexture::Metal, 0x606066, 0.9f, 30);
  warrior.gear = THeadGear::Hood;
  warrior.weapon = TWeapon::Sword;
  warrior.shield = true;
  warrior.cape = true;

  THeroStyle knight;  // plate armour, great helm with a blue plume, long sword
  knight.skin = MakeMat(0xC08C70, TTexture::Skin);
  knight.hair = MakeMat(0x2A2018);
  knight.beard = knight.hair;
  knight.torso = MakeMat(0x2A4A8A, TTexture::Cloth, 0x1C3466);
  knight.torso2 = MakeMat(0x8C94A0, TTexture::Metal, 0x5A5E68, 0.9f, 35);
  knight.arms = MakeMat(0x8C94A0, TTexture::Metal, 0x5A5E68, 0.9f, 35);
  knight.legs = MakeMat(0x808894, TTexture::Metal, 0x52565E, 0.9f, 35);
  knight.boots = MakeMat(0x6E7680, TTexture::Metal, 0x4A4E56, 0.9f, 35);
  knight.belt = MakeMat(0x3A2A1C, TTexture::Grain, 0, 0.2f, 12);
  knight.helm = MakeMat(0x9AA2AE, TTexture::Metal, 0x60646C, 1.0f, 40);
  knight.trim = MakeMat(0xD0A840, TTexture::Metal, 0x8A6A20, 1.0f, 30);
  knight.weaponMetal = MakeMat(0xD0D4DA, TTexture::Metal, 0x8A8E94, 1.0f, 60);
  knight.weaponGrip = MakeMat(0x40281A, TTexture::Grain);
  knight.cloak = MakeMat(0x22407A, TTexture::Cloth, 0x162C56);
  knight.plume = MakeMat(0x3A6AD0, TTexture::Fur, 0x2244A0);
  knight.gear = THeadGear::GreatHelm;
  // Besides lengthening the blade, this stops BuildHero from asking for bracers, so the forearms
  // keep the plate material of the arms.
  knight.weapon = TWeapon::LongSword;
  knight.cape = true;
  // Also puts the fists in the helm's metal, since AddArm chooses their material by this flag.
  knight.pauldrons = true;
  knight.bulk = 1.05f;
  return {olaf, warrior, knight};
}

}  // namespace

const THeroStyle& HeroStyle(int32_t hero) {
  // Built once on the first call and kept until the program ends, so the returned reference stays
  // valid. The language makes this initialisation thread-safe.
  static const std::array<THeroStyle, 3> styles = MakeStyles();
  // Heroes count from 1 in the order MakeStyles returns them, and other numbers clamp: 0 and below
  // give the first style, 4 and above the third.
  return styles[static_cast<size_t>(hero < 1 ? 0 : (hero > 3 ? 2 : hero - 1))];
}
