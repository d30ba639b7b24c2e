// The rule set a match is played by. The free rules are the game as first
// made: a throw costs nothing. Under the tactics rules a throw costs action
// points, so a turn is a choice between moving and throwing; the computer
// plays by the same rule.
#pragma once

#include <cstdint>

enum class TRuleSet : uint8_t { Free, Tactics };

struct TRules {
  TRuleSet Set = TRuleSet::Free;

  static constexpr int32_t TacticsThrowCost = 12;  // of a unit's 32 action points a turn

  // Action points a throw takes under these rules.
  int32_t ThrowCost() const { return Set == TRuleSet::Tactics ? TacticsThrowCost : 0; }
};
