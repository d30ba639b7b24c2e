// The three heroes as 3D models: a parametric figure posed for standing and
// for a ten-frame walk cycle, dressed by a style.
#pragma once

#include <cstdint>

#include "tools/artgen/render3d.h"

enum class THeadGear : uint8_t { HornedHelm, Hood, GreatHelm };
enum class TWeapon : uint8_t { Axe, Sword, LongSword };

struct THeroStyle {
  TMaterial skin, hair, beard, torso, torso2, arms, legs, boots, belt, helm, trim, weaponMetal, weaponGrip;
  THeadGear gear;
  TWeapon weapon;
  bool beardOn = false;
  bool shield = false;
  bool cape = false;
  bool pauldrons = false;
  TMaterial shieldFace, shieldRim, cloak, plume;
  float bulk = 1.0f;  // width factor of the torso
};

const THeroStyle& HeroStyle(int32_t hero);  // hero 1..3

// Adds the hero facing yaw (radians, world XY, 0 = +i), feet on the origin.
// phase is the walk cycle position in radians; walking false poses it standing.
// bust leaves out the forearms and what the hands hold, for portraits.
void BuildHero(TScene* scene, const THeroStyle& style, float yaw, float phase, bool walking,
               bool bust = false);
