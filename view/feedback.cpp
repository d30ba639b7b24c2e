/*
 * Turns the battle's events and state into what the player reads over the map: message lines,
 * damage numbers that climb above the units hit, a turn banner, and marks at the cursor that
 * foretell a throw or price a walk. Observe takes in a frame's events and then stores the name and
 * health of the units present, so that the next frame can still speak of one gone by then. Each
 * log is to be observed once, as a second call would add its lines again. Draw paints what has not
 * expired by the clock it is given, which must be the clock Observe gets.
 */
#include "view/feedback.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "base/glyphs.h"
#include "battle/battle.h"
#include "map/map.h"
#include "units/bullet.h"
#include "units/hm.h"
#include "video/text.h"
#include "view/mapwindow.h"

namespace {

constexpr uint32_t White = 0xFFFFFFu, Yellow = 0xFFE060u, Red = 0xFF5040u, Green = 0x60FF60u,
                   Grey = 0xA0A0A0u;
constexpr int32_t LineH = GlyphH + 3;  // pixels from one message line to the next

// Unsigned subtraction survives the clock's wrap: since 0xFFFFFFF0 and clock 0x10 give 32. A since
// later than clock gives a huge difference and counts as elapsed.
bool Elapsed(uint32_t clock, uint32_t since, int32_t ms) {
  return clock - since >= static_cast<uint32_t>(ms);
}

const char* PlayerName(const TBattle& b, int32_t p) {
  return p >= 0 && p < b.Players && p < MaxPlayers && b.Player[p] ? b.Player[p]->Name : "?";
}

// Where a unit is drawn: the reference point of the tile it is drawn at, its offsets included.
void UnitOnScreen(const TMapWindow& w, const THM& u, int32_t* x, int32_t* y) {
  w.TileOnScreen(u.PosI, u.PosJ, x, y);
  *x += (u.ShftJ - u.ShftI) / 4;
  *y -= (u.ShftI + u.ShftJ) / 6;
}

bool Living(const THM& u) { return u.Health > 0 && u.Death == 0 && !u.IsDead(); }

// What kept a fireball on (i, j) from entering (bi, bj).
const char* Obstacle(const TMap& map, int32_t i, int32_t j, int32_t bi, int32_t bj) {
  // The order matters: the entry is read only for a tile on the map, and a wall is what remains
  // once the edge, the void, objects and closed doors are ruled out.
  if (!map.Inside(bi, bj)) return "the edge";
  TMapEntry e{};
  map.GetMapEntry(&e, bi, bj);
  if (!e.Visible) return "the void";
  if (map.BlockingObject(e)) return "an object";
  return map.ClosedDoorBetween(i, j, bi, bj) ? "a closed door" : "a wall";
}

}  // namespace

void TFeedback::Reset() { *this = TFeedback{}; }

// Text longer than the line's buffer is cut. The arguments are formatted at once, so they may
// point into buffers that the next call reuses.
void TFeedback::Add(uint32_t clock, const char* format, ...) {
  TLine& l = lines_[static_cast<size_t>(lineNext_)];
  va_list args;
  va_start(args, format);
  std::vsnprintf(l.Text, sizeof l.Text, format, args);
  va_end(args);
  l.Since = clock;
  // lineNext_ is the slot written next, which holds the oldest line once the ring is full;
  // lineCount_ stops at Lines.
  lineNext_ = (lineNext_ + 1) % Lines;
  lineCount_ = std::min(lineCount_ + 1, Lines);
}

// The line goes in as an argument, not as the format, so a percent sign in it is printed as it
// stands.
void TFeedback::Say(const char* line, uint32_t clock) { Add(clock, "%s", line); }

// The texts have no capital and no full stop because Refused sets them into a sentence of its own.
const char* TFeedback::RefusalText(TRefusal why) {
  switch (why) {
    case TRefusal::None:
      return "";
    case TRefusal::GameOver:
      return "the game is over";
    case TRefusal::NotOnTurn:
      return "it is not this side's turn";
    case TRefusal::NoUnit:
      return "there is no such unit";
    case TRefusal::NotOwnUnit:
      return "the unit is not yours";
    case TRefusal::OffMap:
      return "the target lies off the map";
    case TRefusal::OwnTile:
      return "the unit stands there";
    case TRefusal::NotFacing:
      return "the unit does not face the door";
    case TRefusal::NoDoor:
      return "there is no closed door there";
    case TRefusal::NotHuman:
      return "the computer ends its own turn";
    case TRefusal::NoPoints:
      return "not enough action points to throw";
  }
  return "";
}

void TFeedback::Refused(TRefusal why, uint32_t clock) {
  if (why != TRefusal::None) Add(clock, "Refused: %s.", RefusalText(why));
}

// Tries the unit on the map, then the name stored by Observe, then a made-up one such as "unit 7".
// The last lives in slotName_ and is overwritten by the next call that needs it, so the pointer is
// for immediate use.
const char* TFeedback::UnitName(const TMap& map, int32_t slot) {
  const THM* u = map.GetHM(slot);
  if (u && !u->Name.empty()) return u->Name.c_str();
  if (slot >= 0 && slot < MaxHM && names_[slot][0]) return names_[slot];
  std::snprintf(slotName_, sizeof slotName_, "unit %d", slot);
  return slotName_;
}

void TFeedback::Observe(const TEventLog& events, const TBattle& battle, const TMap& map, uint32_t clock) {
  // The events must be described before the loop below stores new values: a hit on a unit already
  // removed is worked out from the health of the frame before. Slots without a unit keep their old
  // name and health for the same reason.
  for (int32_t k = 0; k < events.Count(); k++) Describe(events, k, battle, map, clock);
  for (int32_t s = 0; s < MaxHM; s++) {
    const THM* u = map.GetHM(s);
    if (!u) continue;
    std::snprintf(names_[s], NameBytes, "%s", u->Name.c_str());
    health_[s] = u->Health;
  }
  // A turn not yet announced (the first one, a loaded game's, a new match's) gets its banner.
  if (battle.Turns != seenTurn_ || battle.ActivePlayer != seenPlayer_) {
    seenTurn_ = battle.Turns;
    seenPlayer_ = battle.ActivePlayer;
    std::snprintf(banner_, sizeof banner_, "Turn %d %s %s", battle.Turns, TextDash,
                  PlayerName(battle, battle.ActivePlayer));
    bannerSince_ = clock;
    bannerShown_ = true;
  }
}

void TFeedback::Describe(const TEventLog& events, int32_t k, const TBattle& battle, const TMap& map,
                         uint32_t clock) {
  const TEvent& e = events[k];
  char a[NameBytes];
  auto name = [&](int32_t slot) {
    std::snprintf(a, sizeof a, "%s", UnitName(map, slot));
    return a;
  };
  switch (e.Kind) {
    case TEventKind::Throw:
      Add(clock, "%s throws a fireball.", UnitName(map, e.Unit));
      break;
    case TEventKind::Hit: {
      // The health right after this hit: what the unit has now and the later
      // hits of the frame; for a unit removed since, what it had at the last
      // frame less this frame's hits up to this one.
      const THM* victim = map.GetHM(e.Other);
      const bool known = e.Other >= 0 && e.Other < MaxHM;
      int32_t health = victim ? victim->Health : known ? health_[e.Other] : 0;
      // A unit still there with health 20, hit for 10 and then 5, shows 20 + 5 = 25 after the
      // first hit and 20 after the second. A removed one that had 12 shows 12 - 10 = 2 and then 0,
      // as the subtraction stops at zero.
      for (int32_t n = victim ? k + 1 : 0; n < events.Count() && (victim || n <= k); n++)
        if (events[n].Kind == TEventKind::Hit && events[n].Other == e.Other)
          health = victim ? health + events[n].Value : std::max(health - events[n].Value, 0);
      Add(clock, "%s hits %s for %d (health %d).", name(e.Unit), UnitName(map, e.Other), e.Value, health);
      // The number is tied to the unit's slot, not to a place, so it follows a unit that moves.
      // When the ring is full the oldest number gives way.
      rising_[static_cast<size_t>(riseNext_)] = {e.Other, e.Value, clock};
      riseNext_ = (riseNext_ + 1) % MaxRising;
      break;
    }
    case TEventKind::Stopped:
      Add(clock, "The fireball of %s is stopped by %s.", UnitName(map, e.Unit),
          Obstacle(map, e.I, e.J, e.FromI, e.FromJ));
      break;
    case TEventKind::Arrived:
      Add(clock, "The fireball of %s hits nobody.", UnitName(map, e.Unit));
      break;
    case TEventKind::Death:
      Add(clock, "%s dies.", UnitName(map, e.Unit));
      break;
    case TEventKind::DoorOpened:
      Add(clock, "A door opens at (%d, %d).", e.I, e.J);
      break;
    case TEventKind::Win:
      Add(clock, "%s wins after %d turns.", PlayerName(battle, e.Player), e.Value);
      break;
    case TEventKind::Ordered:
    case TEventKind::Step:
    case TEventKind::Removed:
    case TEventKind::TurnBegun:  // the banner tells it
      break;
  }
}

const char* TFeedback::Banner(uint32_t clock) const {
  return bannerShown_ && !Elapsed(clock, bannerSince_, BannerMs) ? banner_ : "";
}

int32_t TFeedback::LinesShown(uint32_t clock) const {
  int32_t n = 0;
  for (int32_t k = 0; k < lineCount_; k++) {
    // Goes from the newest line back; adding Lines keeps the index from going negative. If Lines
    // were 5, lineNext_ 1 and k 2, the slot would be (1 - 1 - 2 + 5) % 5 = 3. Lines are stamped in
    // order, so the first expired one ends the count.
    const TLine& l = lines_[static_cast<size_t>((lineNext_ - 1 - k + Lines) % Lines)];
    if (Elapsed(clock, l.Since, LineMs)) break;
    n++;
  }
  return n;
}

const char* TFeedback::Line(int32_t k, uint32_t clock) const {
  const int32_t n = LinesShown(clock);
  if (k < 0 || k >= n) return "";
  // Here k = 0 is the oldest line still shown and n - 1 the newest, the reverse of the walk in
  // LinesShown.
  return lines_[static_cast<size_t>((lineNext_ - n + k + Lines) % Lines)].Text;
}

int32_t TFeedback::Rising(uint32_t clock) const {
  int32_t n = 0;
  // Counts numbers by age alone, so one whose unit has left the map is included although
  // DrawUnitMarks skips it.
  for (const TRise& r : rising_) n += r.Slot >= 0 && !Elapsed(clock, r.Since, RiseMs);
  return n;
}

const char* TFeedback::ThrowMark(TMap& map, const TBattle& battle, const THM& thrower, const THM& target) {
  const int32_t cost = battle.Rules.ThrowCost();
  // The points come first: without them no flight is tried, whatever stands in the way.
  if (battle.PointsForThrow(thrower) < cost) {
    std::snprintf(mark_, sizeof mark_, "needs %d points", cost);
    return mark_;
  }
  // The flight the computer tests its throws with: the real one, on the map as it stands.
  const TBullet::TFlight f = TBullet::DryFlight(&map, &thrower, thrower.PosI, thrower.PosJ, target.PosI,
                                                target.PosJ, TComputerPlayer::SliceMs);
  // The flight may end at a unit other than the one aimed at, so the victim itself is compared,
  // not merely whether there is one.
  if (f.Victim == &target) return "hits";
  if (f.Victim) return f.Victim->Player == thrower.Player ? "own unit in the way" : "another enemy first";
  if (!f.Stopped) return "out of reach";
  std::snprintf(mark_, sizeof mark_, "stopped by %s",
                Obstacle(map, f.StopI, f.StopJ, f.BlockedI, f.BlockedJ));
  return mark_;
}

void TFeedback::Draw(TVideo* video, MYSURFACE* back, TMapWindow& window, TMap& map, const TBattle& battle,
                     uint32_t clock) {
  if (!back) return;
  const tagRECT r = window.ScreenRect();
  // Later calls paint over earlier ones, so the message lines and the banner stay readable above
  // the marks on the map.
  DrawUnitMarks(video, back, window, map, battle, clock);
  DrawCursorMarks(video, back, window, map, battle);
  DrawLines(video, back, r, clock);
  DrawBanner(video, back, r, clock);
}

void TFeedback::DrawBanner(TVideo* video, MYSURFACE* back, const tagRECT& r, uint32_t clock) const {
  const char* text = Banner(clock);
  if (!*text) return;
  constexpr int32_t Scale = 2;
  const int32_t w = TextWidthPx(text, Scale), h = GlyphH * Scale;
  const int32_t x = (r.left + r.right - w) / 2, y = r.top + 24;
  ShadeRect(video, back, r, {x - 12, y - 8, x + w + 12, y + h + 8}, 0, 160);
  DrawText(video, back, r, x, y, text, Yellow, Scale);
}

void TFeedback::DrawLines(TVideo* video, MYSURFACE* back, const tagRECT& r, uint32_t clock) const {
  const int32_t n = LinesShown(clock);
  if (n == 0) return;
  // The block is anchored to the window's bottom: as old lines expire it shrinks from the top and
  // the newest line stays in place.
  const int32_t top = r.bottom - 4 - n * LineH;
  ShadeRect(video, back, r, {r.left, top - 3, r.right, r.bottom}, 0, 128);
  for (int32_t k = 0; k < n; k++)
    DrawText(video, back, r, r.left + 6, top + k * LineH, Line(k, clock), k == n - 1 ? White : Grey);
}

void TFeedback::DrawUnitMarks(TVideo* video, MYSURFACE* back, const TMapWindow& w, TMap& map,
                              const TBattle& battle, uint32_t clock) const {
  const tagRECT r = w.ScreenRect();
  char text[16];
  for (const TRise& rise : rising_) {
    const THM* u = rise.Slot >= 0 && !Elapsed(clock, rise.Since, RiseMs) ? map.GetHM(rise.Slot) : nullptr;
    if (!u) continue;
    int32_t x = 0, y = 0;
    UnitOnScreen(w, *u, &x, &y);
    // The age is below RiseMs here, so the climb stays below RisePx. Multiplying before dividing
    // keeps the integer division from giving zero throughout.
    const int32_t up = static_cast<int32_t>(clock - rise.Since) * RisePx / RiseMs;
    std::snprintf(text, sizeof text, "-%d", rise.Value);
    DrawText(video, back, r, x + 30 - TextWidthPx(text, 2) / 2, y - 75 - up, text, Red, 2);
  }
  // The units of the side on turn that can neither step nor pay for a throw.
  if (battle.GameOver()) return;
  // Damage numbers are still drawn after the game has ended; only the idle marks below stop with
  // it.
  const int32_t cost = battle.Rules.ThrowCost();
  for (int32_t s = 0; s < MaxHM; s++) {
    const THM* u = map.GetHM(s);
    if (!u || u->Player != battle.ActivePlayer || !Living(*u)) continue;
    if (u->AP >= StraightStepCost || u->AP >= cost) continue;
    int32_t x = 0, y = 0;
    UnitOnScreen(w, *u, &x, &y);
    DrawText(video, back, r, x + 44, y - 66, "zz", Grey);
  }
}

void TFeedback::DrawCursorMarks(TVideo* video, MYSURFACE* back, TMapWindow& w, TMap& map,
                                const TBattle& battle) {
  const tagRECT r = w.ScreenRect();
  THM* s = w.SelectedUnit();
  const int32_t ci = w.GetBlockCursorI(), cj = w.GetBlockCursorJ();
  const bool orders = s && battle.HumanOnTurn() && !battle.GameOver() && s->Player == battle.ActivePlayer &&
                      Living(*s) && map.Inside(ci, cj);
  // Key and cost are cleared as a pair, so no cost is left behind under an empty key.
  if (!orders) {
    costKey_ = {};
    cost_ = 0;
    return;
  }
  int32_t x = 0, y = 0;
  w.TileOnScreen(ci, cj, &x, &y);
  const int32_t m = map.GetHMMask(ci, cj);
  // The mask holds the unit's slot plus one, and zero means an empty tile: 5 stands for slot 4.
  if (const THM* u = m > 0 ? map.GetHM(m - 1) : nullptr) {
    costKey_ = {};
    cost_ = 0;
    if (!TBattle::IsEnemys(s->Player, u->Player) || !Living(*u)) return;
    const char* mark = ThrowMark(map, battle, *s, *u);
    int32_t ux = 0, uy = 0;
    UnitOnScreen(w, *u, &ux, &uy);
    const int32_t tw = TextWidthPx(mark);
    // std::clamp needs its lower bound not above the upper one, so the window must be at least tw
    // + 5 pixels wide.
    const int32_t tx = std::clamp(ux + 30 - tw / 2, r.left + 2, r.right - tw - 3);
    const int32_t ty = std::max(uy - 88, r.top + 2);
    ShadeRect(video, back, r, {tx - 3, ty - 2, tx + tw + 3, ty + GlyphH + 2}, 0, 160);
    // Of the texts ThrowMark returns, only "hits" begins with an h, so the first letter picks the
    // colour. A new text beginning with h would turn green too.
    DrawText(video, back, r, tx, ty, mark, mark[0] == 'h' ? Green : Red);
    return;
  }
  // The walk's cost, searched again only when the unit, its points or the pointer's tile changed.
  const TCostKey key{s->Tag - 1, s->PosI, s->PosJ, s->AP, ci, cj};
  if (!(key == costKey_)) {
    costKey_ = key;
    TMapEntry e{};
    map.GetMapEntry(&e, ci, cj);
    const bool own = ci == s->PosI && cj == s->PosJ;
    cost_ = w.PreviewPathLen();
    // PreviewPathLen gives 0 both when no path exists and when there is nothing to preview. Only
    // another, visible tile is labelled as unreachable; the unit's own tile and the void stay
    // bare. NoWay must be a value that no cost, plain or negated, can take.
    if (cost_ == 0 && !own && e.Visible) cost_ = NoWay;
  }
  if (cost_ == 0) return;
  // The label over the tile, kept inside the window.
  const int32_t lx = std::clamp(x, r.left - 10, r.right - 50), ly = std::max(y - 50, r.top + 2);
  if (cost_ == NoWay) {
    const char* text = "no way";
    const int32_t tw = TextWidthPx(text);
    ShadeRect(video, back, r, {lx + 30 - tw / 2 - 3, ly, lx + 30 + tw / 2 + 4, ly + GlyphH + 4}, 0, 160);
    DrawText(video, back, r, lx + 30 - tw / 2, ly + 2, text, Red);
    return;
  }
  // A walk the unit cannot afford arrives negated: a cost of 12 with 8 points left is passed on as
  // -12.
  w.DrawInteger(cost_, lx, ly);
}
