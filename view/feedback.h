// On-screen feedback of a match, drawn over the map window in games that
// ask for it (--hud, or a game set up through the title): a banner at every
// turn change, a message line with the last events in words, a number
// rising from a unit that is hit, a mark on the units of the side on turn
// that cannot act any more, the throw mark (would a fireball from the
// selected unit hit the enemy under the pointer, or what stops it), the walk
// cost of the tile under the pointer kept inside the window, and a mark on a
// tile that cannot be reached.
//
// It only reads the match (its events, the battle, the map) and keeps its
// own clock: the view's clock handed in with every call. Its texts live in
// fixed buffers, so nothing is allocated in play.
#pragma once

#include <array>
#include <cstdint>

#include "battle/command.h"
#include "map/event.h"
#include "map/map.h"

class TBattle;
class THM;
class TMap;
class TMapWindow;
class TVideo;
struct MYSURFACE;
struct tagRECT;

class TFeedback {
 public:
  static constexpr int32_t BannerMs = 1500;  // a turn banner stands this long
  static constexpr int32_t Lines = 4;        // message lines shown, the newest last
  static constexpr int32_t LineMs = 8000;    // a message line stays this long
  static constexpr int32_t LineBytes = 80;   // a line's text, its zero included
  static constexpr int32_t RiseMs = 1000;    // a damage number rises this long
  static constexpr int32_t RisePx = 30;      // ... and this far
  static constexpr int32_t MaxRising = 10;

  // Forgets everything shown (a new match, a load): the next Observe shows its turn's banner.
  void Reset();
  // The events of the frame, after the match has advanced; `clock` is the view's clock (ms).
  void Observe(const TEventLog& events, const TBattle& battle, const TMap& map, uint32_t clock);
  // A line of the application's own: a save, a load, a screenshot.
  void Say(const char* line, uint32_t clock);
  // An order the battle refused, with the reason.
  void Refused(TRefusal why, uint32_t clock);

  // Draws over the map window (after it has drawn) into `back` at the
  // view's clock `clock`.
  void Draw(TVideo* video, MYSURFACE* back, TMapWindow& window, TMap& map, const TBattle& battle,
            uint32_t clock);

  // What is shown, for tests: the banner's text (empty when none stands),
  // message line k of the lines shown (0 the oldest), the damage numbers rising.
  const char* Banner(uint32_t clock) const;
  int32_t LinesShown(uint32_t clock) const;
  const char* Line(int32_t k, uint32_t clock) const;
  int32_t Rising(uint32_t clock) const;
  // The walk-cost label under the pointer as last drawn: 0 none, NoWay for a
  // tile that cannot be reached, negative when the unit has too few points.
  int32_t Label() const { return cost_; }
  static constexpr int32_t NoWay = INT32_MIN;
  // The words for a refusal.
  static const char* RefusalText(TRefusal why);
  // What the throw mark says for the selected unit and the enemy in slot
  // `target`: "hits" or what stops the fireball; empty when there is no mark.
  const char* ThrowMark(TMap& map, const TBattle& battle, const THM& thrower, const THM& target);

 private:
  struct TLine {
    char Text[LineBytes] = {};
    uint32_t Since = 0;
  };
  struct TRise {
    int32_t Slot = -1, Value = 0;
    uint32_t Since = 0;
  };
  void Add(uint32_t clock, const char* format, ...) __attribute__((format(printf, 3, 4)));
  void Describe(const TEventLog& events, int32_t k, const TBattle& battle, const TMap& map, uint32_t clock);
  // A unit's name: its own while on the map, else the one it had at the last Observe.
  const char* UnitName(const TMap& map, int32_t slot);
  void DrawBanner(TVideo* video, MYSURFACE* back, const tagRECT& r, uint32_t clock) const;
  void DrawLines(TVideo* video, MYSURFACE* back, const tagRECT& r, uint32_t clock) const;
  void DrawUnitMarks(TVideo* video, MYSURFACE* back, const TMapWindow& w, TMap& map, const TBattle& battle,
                     uint32_t clock) const;
  void DrawCursorMarks(TVideo* video, MYSURFACE* back, TMapWindow& w, TMap& map, const TBattle& battle);

  std::array<TLine, Lines> lines_{};  // a ring, lineNext_ the next to write
  int32_t lineNext_ = 0, lineCount_ = 0;
  char banner_[LineBytes] = {};
  uint32_t bannerSince_ = 0;
  bool bannerShown_ = false;
  int32_t seenTurn_ = -1, seenPlayer_ = -1;  // the turn the last banner announced
  std::array<TRise, MaxRising> rising_{};
  int32_t riseNext_ = 0;
  // The walk cost under the pointer, searched again only when what it depends on changes.
  struct TCostKey {
    int32_t Slot = -1, I = -1, J = -1, AP = -1, CursorI = -1, CursorJ = -1;
    bool operator==(const TCostKey&) const = default;
  };
  TCostKey costKey_{};
  int32_t cost_ = 0;           // as Label
  char mark_[LineBytes] = {};  // the throw mark's text when it names a number
  // The units' names at the end of the last Observe, for units removed since.
  static constexpr int32_t NameBytes = 24;
  char names_[MaxHM][NameBytes] = {};
  int32_t health_[MaxHM] = {};  // and their health
  char slotName_[NameBytes] = {};
};
