// Internals of the save module: the field tables that the encoder, the
// parser, the checks, the capture and the apply all walk in one order.
#pragma once

#include <climits>
#include <cstdint>
#include <string>

#include "save/save.h"
#include "units/bullet.h"
#include "units/hm.h"

namespace save::detail {

// One i32 field of a saved record, its counterpart in the live object (null
// where the two differ in kind, such as clocks) and the values it may take
// whatever the game; checks against the map and the battle come on top.
template <class Saved, class Live>
struct TField {
  const char* name;
  int32_t Saved::*saved;
  int32_t Live::*live;
  int32_t lo, hi;
};

// i32 fields of a player record: kind, turn state, plan flag, three per-slot
// tables, army size and army.
inline constexpr size_t PlayerFieldCount = 3 + 3 * MaxHM + 1 + MaxArmy;

using UnitField = TField<TSavedUnit, THM>;
using BulletField = TField<TSavedBullet, TBullet>;

// Field order in the file.
inline constexpr UnitField kUnitFields[] = {
    // A slot of the level's roster besides: checked against the map as the file is read.
    {"slot", &TSavedUnit::Slot, nullptr, 0, MaxHM - 1},
    {"tile i", &TSavedUnit::PosI, &THM::PosI, 0, INT32_MAX},
    {"tile j", &TSavedUnit::PosJ, &THM::PosJ, 0, INT32_MAX},
    {"direction", &TSavedUnit::Direction, &THM::Direction, 1, 8},
    {"turn order", &TSavedUnit::ToDir, &THM::ToDir, -1, 8},
    {"walk target i", &TSavedUnit::ToI, &THM::ToI, -1, INT32_MAX},
    {"walk target j", &TSavedUnit::ToJ, &THM::ToJ, -1, INT32_MAX},
    {"fireball target i", &TSavedUnit::FireI, &THM::FireI, -1, INT32_MAX},
    {"fireball target j", &TSavedUnit::FireJ, &THM::FireJ, -1, INT32_MAX},
    {"attack flag", &TSavedUnit::Attack, &THM::Attack, 0, 1},
    {"attack direction", &TSavedUnit::AttackDir, &THM::AttackDir, -1, 8},
    // A completed step (120) becomes -1 within the same call.
    {"step progress", &TSavedUnit::SmallStep, &THM::SmallStep, -1, StepUnits - 1},
    {"dead flag", &TSavedUnit::Dead, &THM::Dead, 0, 1},
    {"dying steps", &TSavedUnit::Death, &THM::Death, 0, DeathSteps},
    {"action points", &TSavedUnit::AP, &THM::AP, 0, MaxStat},
    {"most action points", &TSavedUnit::MaxAP, &THM::MaxAP, 1, MaxStat},
    {"health", &TSavedUnit::Health, &THM::Health, 0, MaxStat},
    {"most health", &TSavedUnit::MaxHealth, &THM::MaxHealth, 1, MaxStat},
    {"mana", &TSavedUnit::Mana, &THM::Mana, 0, MaxStat},
    {"most mana", &TSavedUnit::MaxMana, &THM::MaxMana, 1, MaxStat},
    {"player", &TSavedUnit::Player, &THM::Player, 0, MaxPlayers - 1},
    {"offset i", &TSavedUnit::ShftI, &THM::ShftI, -60, 60},
    {"offset j", &TSavedUnit::ShftJ, &THM::ShftJ, -60, 60},
    {"clock", &TSavedUnit::Clock, nullptr, 0, INT32_MAX},
};

inline constexpr BulletField kBulletFields[] = {
    {"creation slot", &TSavedBullet::Tag, &TBullet::Tag, 0, MaxBullets - 1},
    {"target i", &TSavedBullet::ToI, &TBullet::ToI, INT32_MIN, INT32_MAX},
    {"target j", &TSavedBullet::ToJ, &TBullet::ToJ, INT32_MIN, INT32_MAX},
    {"picture", &TSavedBullet::LastFrame, &TBullet::LastFrame, 0, BulletSkinEntries - 1},
    {"finished flag", &TSavedBullet::Finished, &TBullet::finished, 0, 1},
    {"thrown flag", &TSavedBullet::Thrown, &TBullet::thrown, 0, 1},
    {"thrower", &TSavedBullet::FromTag, &TBullet::FromTag, 0, MaxHM},
    {"tile i", &TSavedBullet::PosI, &TBullet::PosI, 0, INT32_MAX},
    {"tile j", &TSavedBullet::PosJ, &TBullet::PosJ, 0, INT32_MAX},
    {"offset i", &TSavedBullet::ShftI, &TBullet::ShftI, -60, 59},
    {"offset j", &TSavedBullet::ShftJ, &TBullet::ShftJ, -60, 59},
    {"flight clock", &TSavedBullet::MoveClock, nullptr, 0, INT32_MAX},
    {"picture clock", &TSavedBullet::DrawClock, nullptr, 0, INT32_MAX},
};

// Checks of a decoded game against the running one (save_check.cpp); empty
// when it fits, otherwise what is wrong.
std::string CheckAgainstGame(const TSavedGame& g);
// The refusal of a save of the level `saved` (a file name) on the running one.
std::string OtherLevel(const std::string& saved);

}  // namespace save::detail
