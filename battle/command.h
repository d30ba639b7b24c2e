// Commands: every change to a match that a player asks for is one of these
// plain records, naming its player and unit. The battle checks each in one
// place (TBattle::Check) and carries it out only when the check passes
// (TBattle::Issue), whoever issues it: the mouse, the computer, a replay.
// A refusal is a value, never an effect.
#pragma once

#include <cstdint>

enum class TCommandKind : uint8_t {
  Walk,      // Unit walks to (I, J)
  Throw,     // Unit throws a fireball at (I, J)
  Turn,      // Unit turns toward (I, J)
  OpenDoor,  // Unit opens the closed door between its tile and (I, J), which it faces
  EndTurn,   // Player ends its turn
};

struct TCommand {
  TCommandKind Kind = TCommandKind::EndTurn;
  int32_t Player = -1;     // the side asking
  int32_t Unit = -1;       // unit slot; -1 for EndTurn
  int32_t I = -1, J = -1;  // target tile
};

enum class TRefusal : uint8_t {
  None,        // accepted
  GameOver,    // the match has a winner
  NotOnTurn,   // the player is not on turn (walk, throw, end turn)
  NoUnit,      // no unit in that slot, or it is dying or dead
  NotOwnUnit,  // the unit is another player's (walk, throw)
  OffMap,      // the target tile lies outside the map
  OwnTile,     // the target is the unit's own tile (walk, turn, open door)
  NotFacing,   // open door: the unit does not face the target
  NoDoor,      // open door: no closed door between the two tiles
  NotHuman,    // end turn: the player on turn is a computer, whose turn ends by itself
  NoPoints,    // throw: the unit has fewer action points left than the rules charge for a throw
};

// The commands of the people at this machine (the mouse, the keys) go
// through IssueLocal: straight to the battle, unless a sink is set (a game
// over the network, which orders them with the other machine's). The
// computer players issue to the battle directly.
using TCommandSink = TRefusal (*)(const TCommand& c);
void SetLocalCommandSink(TCommandSink sink);  // null: the battle
TRefusal IssueLocal(const TCommand& c);
