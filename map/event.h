// What happened in the match, as plain records: the rules report each effect
// as it happens (a step taken, a throw, a hit with its damage, a projectile
// stopped, a death begun, a unit removed, a door opened, a turn begun, a win,
// and every command the match accepted), in order, into the log of the map
// they happen on. The log, the message line, the sound and the network checks
// read them; nothing in the match reads them back. A dry run (the computer's
// simulated flights) reports nothing.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

enum class TEventKind : uint8_t {
  Ordered,     // a command was accepted: Value is its TCommandKind, (I, J) its target
  Step,        // Unit stepped from (FromI, FromJ) onto (I, J)
  Throw,       // Unit threw a fireball from (FromI, FromJ) at (I, J)
  Hit,         // a fireball thrown by Unit hit unit Other on (I, J) for Value damage
  Stopped,     // a fireball thrown by Unit was stopped on (I, J): it could not enter (FromI, FromJ)
  Arrived,     // a fireball thrown by Unit reached its target (I, J) without a hit
  Death,       // Unit began to die on (I, J)
  Removed,     // Unit left the map from (I, J); its slot is empty now
  DoorOpened,  // the door between (FromI, FromJ) and (I, J) was opened
  TurnBegun,   // Player's turn began: Value is the turn number
  Win,         // Player won: Value is the number of turns
};

struct TEvent {
  TEventKind Kind = TEventKind::Ordered;
  int32_t Player = -1;             // the side it concerns; -1 none
  int32_t Unit = -1;               // unit slot; -1 none
  int32_t I = -1, J = -1;          // tile
  int32_t FromI = -1, FromJ = -1;  // a second tile, where the kind names one
  int32_t Value = 0;
  int32_t Other = -1;  // a second unit slot, where the kind names one
  bool operator==(const TEvent&) const = default;
};

// The events since the last Clear, in order; a fixed capacity, so nothing is
// allocated in play (what does not fit is counted in Dropped).
class TEventLog {
 public:
  static constexpr int32_t Capacity = 4096;
  void Push(const TEvent& e) {
    if (count_ < Capacity)
      events_[static_cast<size_t>(count_++)] = e;
    else
      ++dropped_;
  }
  void Clear() { count_ = dropped_ = 0; }
  int32_t Count() const { return count_; }
  int32_t Dropped() const { return dropped_; }
  const TEvent& operator[](int32_t k) const { return events_[static_cast<size_t>(k)]; }
  const TEvent* begin() const { return events_.data(); }
  const TEvent* end() const { return events_.data() + count_; }

 private:
  std::array<TEvent, Capacity> events_{};
  int32_t count_ = 0;
  int32_t dropped_ = 0;
};
