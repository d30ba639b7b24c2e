// The one place where commands are checked and carried out.
#include "battle/battle.h"
#include "units/hm.h"

// A throw is paid when it is ordered; one ordered but not yet thrown is paid
// back when another order replaces it.
int32_t TBattle::PointsForThrow(const THM& hm) const {
  // FireI is -1 when no throw is pending. At a price of 4, a unit with 10 points holds 6 after
  // ordering a throw, and this still gives 10.
  return hm.AP + (hm.FireI != -1 ? Rules.ThrowCost() : 0);
}

// Changes nothing, and the first test that fails names the refusal, so the order of the tests
// decides which reason the caller sees.
TRefusal TBattle::Check(const TCommand& c) const {
  if (GameOver()) return TRefusal::GameOver;
  // Includes the range and null tests, so Player[c.Player] may be used wherever this is true.
  const bool onTurn = c.Player == ActivePlayer && c.Player >= 0 && c.Player < Players && Player[c.Player];
  if (c.Kind == TCommandKind::EndTurn) {
    if (!onTurn) return TRefusal::NotOnTurn;
    return Player[c.Player]->IsHuman() ? TRefusal::None : TRefusal::NotHuman;
  }
  const TMap* map = PlayedMap();
  const THM* hm = map ? map->GetHM(c.Unit) : nullptr;
  if (!hm) return TRefusal::NoUnit;
  const bool ownTile = c.I == hm->PosI && c.J == hm->PosJ;
  switch (c.Kind) {
    case TCommandKind::Walk:
    case TCommandKind::Throw:
      if (!onTurn) return TRefusal::NotOnTurn;
      if (hm->Player != c.Player) return TRefusal::NotOwnUnit;
      if (!map->Inside(c.I, c.J)) return TRefusal::OffMap;
      if (c.Kind == TCommandKind::Walk && ownTile) return TRefusal::OwnTile;
      if (c.Kind == TCommandKind::Throw && PointsForThrow(*hm) < Rules.ThrowCost()) return TRefusal::NoPoints;
      return TRefusal::None;
    case TCommandKind::Turn:
      return ownTile ? TRefusal::OwnTile : TRefusal::None;
    case TCommandKind::OpenDoor:
      if (ownTile) return TRefusal::OwnTile;
      // The own tile is refused first, so the direction is never asked for a zero step.
      if (hm->Direction != Delta2Direction(c.I - hm->PosI, c.J - hm->PosJ)) return TRefusal::NotFacing;
      return map->ClosedDoorBetween(hm->PosI, hm->PosJ, c.I, c.J) ? TRefusal::None : TRefusal::NoDoor;
    case TCommandKind::EndTurn:
      break;
  }
  return TRefusal::None;
}

TRefusal TBattle::Issue(const TCommand& c) {
  const TRefusal r = Check(c);
  if (r != TRefusal::None) return r;
  // The order first, then whatever it does at once (an opened door).
  TMap* map = PlayedMap();
  if (map)
    map->Events.Push({.Kind = TEventKind::Ordered,
                      .Player = c.Player,
                      .Unit = c.Unit,
                      .I = c.I,
                      .J = c.J,
                      .Value = static_cast<int32_t>(c.Kind)});
  THM* hm = map ? map->GetHM(c.Unit) : nullptr;  // there is one unless the command ends a turn
  // Opening a door or ending the turn leaves a pending throw, and what was paid for it, alone.
  const bool replacesThrow = c.Kind != TCommandKind::OpenDoor && c.Kind != TCommandKind::EndTurn;
  if (hm && replacesThrow) {
    // Pays back the pending throw, then charges the new one. With 6 points left and a price of 4
    // already paid, a walk starts with 10, while another throw leaves 6 again. It comes before the
    // order is given because the sum reads the unit's FireI.
    hm->AP = PointsForThrow(*hm);
    if (c.Kind == TCommandKind::Throw) hm->AP -= Rules.ThrowCost();
  }
  switch (c.Kind) {
    case TCommandKind::Walk:
      // Check has refused every kind but EndTurn without a unit, so hm and map are not null in
      // these cases.
      hm->GoTo(c.I, c.J);
      break;
    case TCommandKind::Throw:
      hm->FireTo(c.I, c.J);
      break;
    case TCommandKind::Turn:
      hm->RotateTo(Delta2Direction(c.I - hm->PosI, c.J - hm->PosJ));
      break;
    case TCommandKind::OpenDoor:
      map->OpenDoorBetween(hm->PosI, hm->PosJ, c.I, c.J);
      break;
    case TCommandKind::EndTurn:
      // The cast relies on Check letting EndTurn through only when IsHuman is true: a player class
      // that answers true must derive from THumanPlayer.
      static_cast<THumanPlayer*>(Player[c.Player])->Finish();
      break;
  }
  return r;
}

namespace {
TCommandSink g_localSink = nullptr;
}

void SetLocalCommandSink(TCommandSink sink) { g_localSink = sink; }

TRefusal IssueLocal(const TCommand& c) {
  // A sink takes the command over entirely: the battle is not called here, and the caller gets the
  // sink's answer.
  if (g_localSink) return g_localSink(c);
  return Battle ? Battle->Issue(c) : TRefusal::NoUnit;
}
