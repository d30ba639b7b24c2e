// The soak: the real game driven by seeded random input, with the game's
// invariants checked after every frame. Shared by the soak test (short runs)
// and the soak benchmark (the long run, which measures memory).
//
// The driver queues input for the frame about to run: pointer moves anywhere
// (edges and off the screen included), both buttons, Enter, the arrows, Tab,
// F5 and F9 (save and load), focus lost and gained, and fights: a unit of the
// player on turn is clicked, then an enemy, so fireballs fly and units die.
#pragma once

#include <cstdint>
#include <random>
#include <string>

#include "battle/battle.h"
#include "gui/statuswindow.h"
#include "map/map.h"
#include "platform/platform.h"
#include "units/bullet.h"
#include "units/hm.h"
#include "view/mapwindow.h"
#include "view/projection.h"

namespace soak {

using platform::InputEvent;

class Driver {
 public:
  explicit Driver(uint32_t seed) : rng_(seed) {}

  // Queues the input of `frame` (0-based), the frame the next pass renders.
  void Step(int32_t frame) {
    if (planStep_ > 0) return ContinuePlan(frame);
    const int32_t roll = Uniform(0, 999);
    if (roll < 300) return Move(frame, Uniform(-80, 720), Uniform(-80, 560));
    if (roll < 340) return MoveToEdge(frame);
    if (roll < 500) return StartFight(frame);
    if (roll < 580) return Button(frame, Uniform(0, 1), Uniform(0, 1) == 0);
    if (roll < 620) return Key(frame, kKeys[Uniform(0, int32_t(std::size(kKeys)) - 1)], Uniform(0, 1) == 0);
    if (roll < 623) return Focus(frame);
  }

 private:
  static constexpr uint8_t kKeys[] = {platform::VK_RETURN, platform::VK_UP,    platform::VK_DOWN,
                                      platform::VK_LEFT,   platform::VK_RIGHT, platform::VK_TAB,
                                      platform::VK_F5,     platform::VK_F9};

  int32_t Uniform(int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(rng_); }

  static void Push(InputEvent e) { platform::PushHeadlessInput(e); }

  void Move(int32_t frame, int32_t x, int32_t y) {
    InputEvent e;
    e.frame = frame;
    e.kind = InputEvent::Move;
    e.x = x;
    e.y = y;
    Push(e);
  }
  void MoveToEdge(int32_t frame) {
    const int32_t side = Uniform(0, 3);
    const int32_t along = side < 2 ? Uniform(0, 639) : Uniform(0, 479);
    if (side == 0) Move(frame, along, 0);
    if (side == 1) Move(frame, along, 479);
    if (side == 2) Move(frame, 0, along);
    if (side == 3) Move(frame, 639, along);
  }
  void Button(int32_t frame, int32_t button, bool press) {
    InputEvent e;
    e.frame = frame;
    e.kind = press ? InputEvent::Press : InputEvent::Release;
    e.button = button;
    Push(e);
  }
  void Key(int32_t frame, uint8_t key, bool press) {
    InputEvent e;
    e.frame = frame;
    e.kind = press ? InputEvent::KeyPress : InputEvent::KeyRelease;
    e.key = key;
    Push(e);
  }
  void Focus(int32_t frame) {
    InputEvent e;
    e.frame = frame;
    e.kind = InputEvent::FocusLost;
    Push(e);
    e.frame = frame + Uniform(1, 30);
    e.kind = InputEvent::FocusGained;
    Push(e);
  }

  // A fight: click a unit of the player on turn, then an enemy; the map is
  // scrolled with the arrow keys until the unit is in the map window.
  void StartFight(int32_t frame) {
    planStep_ = 1;
    scrollBudget_ = 400;
    ContinuePlan(frame);
  }
  void ContinuePlan(int32_t frame) {
    const bool own = planStep_ <= 3;
    const int32_t step = (planStep_ - 1) % 3;
    if (step == 0) {
      if (!target_ || !Alive(target_)) target_ = PickUnit(own);
      if (!target_) return EndPlan(frame);
      if (!InView(frame, target_)) return --scrollBudget_ > 0 ? void() : EndPlan(frame);
    }
    if (step == 1) Button(frame, 0, true);
    if (step == 2) {
      Button(frame, 0, false);
      target_ = nullptr;
    }
    planStep_ = planStep_ == 6 ? 0 : planStep_ + 1;
  }
  void EndPlan(int32_t frame) {
    HoldArrows(frame, 0, 0);
    planStep_ = 0;
    target_ = nullptr;
  }
  static bool Alive(const THM* hm) {
    for (const THM* u : Map->HM)
      if (u == hm) return hm->PosI >= 0;
    return false;
  }
  // A random unit of the player on turn (own) or of another player, or null.
  THM* PickUnit(bool own) {
    if (!Map || !Battle || !MW) return nullptr;
    THM* candidates[MaxHM];
    int32_t n = 0;
    for (THM* hm : Map->HM)
      if (hm && hm->PosI >= 0 && (hm->Player == Battle->ActivePlayer) == own) candidates[n++] = hm;
    return n == 0 ? nullptr : candidates[Uniform(0, n - 1)];
  }
  // Points at the unit's tile when it is in the map window (then true), else
  // holds the arrow keys that scroll toward it.
  bool InView(int32_t frame, const THM* hm) {
    const int32_t x = 10 + view::TileWorldX(hm->PosI, hm->PosJ, Map->SizeJ) - MW->GetMapPosX() + 30;
    const int32_t y = 10 + view::TileWorldY(hm->PosI, hm->PosJ) - MW->GetMapPosY() + 20;
    const int32_t dx = x < 60 ? -1 : x > 440 ? 1 : 0, dy = y < 50 ? -1 : y > 290 ? 1 : 0;
    HoldArrows(frame, dx, dy);
    if (dx != 0 || dy != 0) return false;
    Move(frame, x + Uniform(-8, 8), y + Uniform(-5, 5));
    return true;
  }
  void HoldArrows(int32_t frame, int32_t dx, int32_t dy) {
    Key(frame, platform::VK_LEFT, dx < 0);
    Key(frame, platform::VK_RIGHT, dx > 0);
    Key(frame, platform::VK_UP, dy < 0);
    Key(frame, platform::VK_DOWN, dy > 0);
  }

  std::mt19937 rng_;
  int32_t planStep_ = 0;      // 0: no fight under way; 1..6 its steps
  int32_t scrollBudget_ = 0;  // frames of scrolling left before the fight is given up
  const THM* target_ = nullptr;
};

// Every unit stands on a visible tile free of blocking objects, marked with
// its tag in the unit mask; the mask holds no other marks; action points
// and health lie within their ranges.
inline std::string CheckUnits() {
  const TMap& m = *Map;
  int32_t onMap = 0;
  for (int32_t s = 0; s < MaxHM; s++) {
    const THM* hm = m.HM[s];
    if (!hm) continue;
    const std::string who = "unit " + std::to_string(s) + " (" + hm->Name + ")";
    if (hm->Tag != s + 1) return who + ": tag " + std::to_string(hm->Tag);
    if (hm->AP < 0 || hm->AP > hm->MaxAP) return who + ": action points " + std::to_string(hm->AP);
    if (hm->Health < 0 || hm->Health > hm->MaxHealth) return who + ": health " + std::to_string(hm->Health);
    if (hm->PosI < 0 && hm->PosJ < 0) continue;
    onMap++;
    const std::string at = who + " at (" + std::to_string(hm->PosI) + ", " + std::to_string(hm->PosJ) + ")";
    if (!m.Inside(hm->PosI, hm->PosJ)) return at + ": outside the map";
    const TMapEntry& e = m.Map[size_t(hm->PosI) * size_t(m.SizeJ) + size_t(hm->PosJ)];
    if (!e.Visible) return at + ": on a void tile";
    if (m.BlockingObject(e)) return at + ": on a blocking object";
    if (m.GetHMMask(hm->PosI, hm->PosJ) != hm->Tag)
      return at + ": the unit mask holds " + std::to_string(m.GetHMMask(hm->PosI, hm->PosJ));
  }
  int32_t marks = 0;
  for (int32_t v : m.HMMask) marks += v != 0;
  if (marks != onMap)
    return std::to_string(marks) + " marks in the unit mask for " + std::to_string(onMap) + " units";
  return "";
}

// Slots 0..Bullets-1 hold projectiles, the others none; a projectile in
// flight is inside the map.
inline std::string CheckBullets() {
  const TMap& m = *Map;
  if (m.Bullets < 0 || m.Bullets > MaxBullets) return "projectile count " + std::to_string(m.Bullets);
  for (int32_t k = 0; k < MaxBullets; k++) {
    const TBullet* b = m.Bullet[k];
    if ((b != nullptr) != (k < m.Bullets)) return "projectile slot " + std::to_string(k) + " out of order";
    if (b && b->InFlight() && !m.Inside(b->PosI, b->PosJ))
      return "projectile " + std::to_string(k) + " in flight at (" + std::to_string(b->PosI) + ", " +
             std::to_string(b->PosJ) + ")";
  }
  return "";
}

// The status window shows a unit of the map or none, and only that unit is
// marked as shown.
inline std::string CheckStatusWindow() {
  const THM* shown = SW->GetHM();
  bool found = shown == nullptr;
  for (const THM* hm : Map->HM) {
    if (!hm) continue;
    found = found || hm == shown;
    if (hm->Selected && hm != shown) return "unit " + hm->Name + " marked as shown but not shown";
  }
  return found ? "" : "the status window shows a removed unit";
}

// Empty when every invariant holds, else what is wrong.
inline std::string Check() {
  std::string why = CheckUnits();
  if (why.empty()) why = CheckBullets();
  if (why.empty()) why = CheckStatusWindow();
  return why;
}

}  // namespace soak
