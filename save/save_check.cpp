// Checks of a parsed saved game against the running game: the fields that
// name tiles, slots, players, pictures and doors must fit this map and this
// battle, so that the game, once the record is applied, never reads outside
// its arrays or draws a picture it lacks; and the match must make sense as
// play leaves it (units on free floor, the mask agreeing, armies of their
// own side, a winner only when one side is left).
#include <cstdlib>
#include <vector>

#include "save/save_local.h"

namespace save::detail {
namespace {

// Compares a decoded TSavedGame with the globals Map, Battle and MW and returns the first mismatch
// as text, or an empty string when the record fits. CheckAgainstGame is the entry point: it
// compares the grid sizes first, then runs the helpers in turn until one gives a reason. Nothing
// here changes the running game. The helpers use slots, mask entries and player numbers as array
// indices, so they depend on the ranges DecodeSave enforced while reading.
std::string Where(const char* what, int32_t index) { return std::string(what) + " " + std::to_string(index); }

// Only the full pair (-1, -1) means no tile; a half-set pair such as (-1, 5) is put to Map->Inside
// like any other position.
bool NoneOrInside(int32_t i, int32_t j) { return (i == -1 && j == -1) || Map->Inside(i, j); }
bool NoneOrDirection(int32_t d) { return d == -1 || (d >= 1 && d <= 8); }

std::string CheckDoors(const TSavedGame& g) {
  for (size_t t = 0; t < g.Doors.size(); t++) {
    const uint8_t bits = g.Doors[t];
    if (bits & ~(DoorWestOpen | DoorNorthOpen)) return Where("tile", int32_t(t)) + " has unknown door bits";
    // A copy of the tile: the saved door states are tried on it while the map keeps its own.
    TMapEntry e = Map->Map[t];
    for (bool west : {true, false}) {
      const uint32_t wall = west ? e.LWall : e.RWall;
      uint32_t kind = west ? e.LWObj : e.RWObj;
      // With bits = 2 the west pass sees a closed door and the north pass an open one.
      const bool open = bits & (west ? DoorWestOpen : DoorNorthOpen);
      const bool door = wall != 0 && (kind == WallDoorClosed || kind == WallDoorOpen);
      if (!door && open) return Where("tile", int32_t(t)) + " has an open door where the map has none";
      if (door) kind = open ? WallDoorOpen : WallDoorClosed;
      if (west)
        e.LWObj = kind & 3;
      else
        e.RWObj = kind & 3;
      // Runs after the saved kind is stored in the copy, so the picture looked up is the one the
      // tile will need once the save is applied.
      if (!Map->WallPictureExists(e, west))
        return Where("tile", int32_t(t)) + " has a door without its picture";
    }
  }
  return "";
}

std::string CheckMask(const TSavedGame& g) {
  bool present[MaxHM] = {};
  // One flag per slot, so the mask loop can reject an absent unit by index.
  for (const TSavedUnit& u : g.Units) present[u.Slot] = true;
  for (size_t t = 0; t < g.Mask.size(); t++) {
    const int32_t m = g.Mask[t];
    if (m == 0) continue;
    // A mask entry is the slot plus one, with 0 for a free tile: slot 4 is stored as 5. The reader
    // limits entries to MaxHM, which keeps m - 1 inside the table.
    if (!present[m - 1]) return Where("tile", int32_t(t)) + " is marked for a unit that is not there";
    // Tiles are numbered row by row: with SizeJ = 10, a unit at (2, 3) may be marked only on tile
    // 2 * 10 + 3 = 23. CheckUnit has already placed each unit inside the map, so the conversion to
    // size_t meets no negative position.
    for (const TSavedUnit& u : g.Units)
      if (u.Slot == m - 1 && size_t(u.PosI) * size_t(g.SizeJ) + size_t(u.PosJ) != t)
        return Where("tile", int32_t(t)) + " is marked for a unit that stands elsewhere";
  }
  return "";
}

// Every unit on a tile a unit may stand on, no two on one tile, and the mask
// marking exactly the units' tiles (CheckMask has checked every mark).
std::string CheckPlaces(const TSavedGame& g) {
  std::vector<int32_t> seen(g.Mask.size(), -1);
  for (const TSavedUnit& u : g.Units) {
    const std::string who = Where("unit", u.Slot);
    const size_t t = size_t(u.PosI) * size_t(g.SizeJ) + size_t(u.PosJ);
    const TMapEntry& e = Map->Map[t];
    if (!e.Visible) return who + " stands on a void tile";
    if (Map->BlockingObject(e)) return who + " stands on a blocking object";
    if (seen[t] >= 0) return who + " stands on the tile of unit " + std::to_string(seen[t]);
    seen[t] = u.Slot;
    if (g.Mask[t] != u.Slot + 1) return who + " is missing from the unit mask";
  }
  return "";
}

// An army names the units of its own side only (a slot whose unit has been
// removed stays until the side's next turn), each once.
std::string CheckArmies(const TSavedGame& g) {
  const TSavedUnit* bySlot[MaxHM] = {};
  for (const TSavedUnit& u : g.Units) bySlot[u.Slot] = &u;
  bool listed[MaxHM] = {};
  for (size_t k = 0; k < g.Players.size(); k++) {
    const TSavedPlayer& p = g.Players[k];
    for (int32_t a = 0; a < p.InArmy; a++) {
      const int32_t s = p.Army[a];
      if (s < 0) continue;
      const int32_t side = bySlot[s]                             ? bySlot[s]->Player
                           : size_t(s) < Map->Level.units.size() ? Map->Level.units[size_t(s)].side
                                                                 : -1;
      if (side != int32_t(k))
        return Where("player", int32_t(k) + 1) + "'s army holds unit " + std::to_string(s) +
               " of another side";
      if (listed[s]) return "unit " + std::to_string(s) + " is listed twice in the armies";
      listed[s] = true;
    }
  }
  return "";
}

// A winner only once the units of one side alone are left.
std::string CheckWinner(const TSavedGame& g) {
  if (g.Winner < 0) return "";
  if (g.Units.empty()) return "it has a winner but no units";
  for (const TSavedUnit& u : g.Units)
    if (u.Player != g.Winner) return "it has a winner while two sides stand";
  return "";
}

std::string CheckObjects(const TSavedGame& g) {
  // Must precede the loop, which indexes the map's objects by the saved count.
  if (static_cast<int32_t>(g.Objects.size()) != Map->SC.TotalObjects)
    return "its object count is not the map's";
  for (size_t k = 0; k < g.Objects.size(); k++) {
    const TPicture* p = Map->SC.Objects[k].Sprite;
    // An object without a sprite, or with no frames, counts as having one, so only frame 0 passes.
    const int32_t frames = p && p->Frames > 0 ? p->Frames : 1;
    if (g.Objects[k].LastFrame >= frames) return Where("object", int32_t(k) + 1) + " shows a frame it lacks";
  }
  return "";
}

std::string CheckUnit(const TSavedUnit& u, int32_t players) {
  const std::string who = Where("unit", u.Slot);
  if (!Map->Inside(u.PosI, u.PosJ)) return who + " stands outside the map";
  if (!NoneOrInside(u.ToI, u.ToJ)) return who + " walks to a tile outside the map";
  if (!NoneOrInside(u.FireI, u.FireJ)) return who + " throws at a tile outside the map";
  if (!NoneOrDirection(u.ToDir) || !NoneOrDirection(u.AttackDir)) return who + " turns to no direction";
  if (u.AP > u.MaxAP || u.Health > u.MaxHealth || u.Mana > u.MaxMana)
    return who + " has more than its maximum";
  // The limit is the saved player count; CheckBattle later requires that count to equal the
  // running battle's.
  if (u.Player >= players) return who + " belongs to no player";
  return "";
}

std::string CheckBullet(const TSavedBullet& b, size_t k) {
  const std::string what = Where("projectile", int32_t(k));
  if (!Map->Inside(b.PosI, b.PosJ)) return what + " lies outside the map";
  // A flight's target lies within 40 tiles of the throw, and the flight only comes nearer.
  constexpr int32_t Reach = 48;
  if (b.Thrown && !b.Finished) {
    // The subtraction is done in 64 bits because the target is not held to the map and could
    // overflow 32. From PosI = 10, a ToI of 58 passes and 59 is refused.
    if (std::abs(int64_t{b.ToI} - b.PosI) > Reach || std::abs(int64_t{b.ToJ} - b.PosJ) > Reach)
      return what + " flies to a target beyond any throw";
  } else if (b.ToI != -1 || b.ToJ != -1) {
    return what + " has a target but no flight";
  }
  return "";
}

std::string CheckBattle(const TSavedGame& g) {
  if (!Battle || static_cast<int32_t>(g.Players.size()) != Battle->Players)
    return "it was played by another number of players";
  for (size_t k = 0; k < g.Players.size(); k++) {
    // An empty player position counts as not human, so the save must call it a computer.
    const bool human = Battle->Player[k] && Battle->Player[k]->IsHuman();
    if ((g.Players[k].Kind == PlayerHuman) != human)
      return Where("player", int32_t(k) + 1) + " was " + (human ? "a computer" : "a human") +
             " in the saved game";
  }
  // The battle runs a human's turn frame by frame and a computer's to its end
  // within one frame: a human on turn that is not the active human would be
  // run as a computer and never finish.
  const bool humanOnTurn = g.Players[size_t(g.ActivePlayer)].Kind == PlayerHuman;
  if (humanOnTurn && g.ActiveHumanPlayer != g.ActivePlayer)
    return "the human player on turn is not the active human player";
  // While a computer is on turn, the active human may be -1 or any human player.
  if (g.ActiveHumanPlayer >= 0 && g.Players[size_t(g.ActiveHumanPlayer)].Kind != PlayerHuman)
    return "the active human player is a computer";
  return "";
}

std::string CheckView(const TSavedGame& g) {
  if (!MW) return "there is no map window";
  std::string why = MW->CheckViewState(g.View);
  if (!why.empty()) return why;
  if (g.Selected != -1) {
    // The selection must name a slot present in the saved units, not merely one within range.
    for (const TSavedUnit& u : g.Units)
      if (u.Slot == g.Selected) return "";
    return "the selected unit is not there";
  }
  return "";
}

// The flicker numbers are the level's lights'; a version 1 file has none.
std::string CheckLook(const TSavedGame& g) {
  const int32_t lights = static_cast<int32_t>(Map->Level.lights.size());
  if (g.HasLook && g.FlickerLights != lights)
    return "its torches' flicker is of " + std::to_string(g.FlickerLights) + " lights; the level has " +
           std::to_string(lights);
  return "";
}

}  // namespace

std::string OtherLevel(const std::string& saved) {
  return "it belongs to the level " + saved + ", not to " + (Map ? Map->FileName : std::string("this one"));
}

std::string CheckAgainstGame(const TSavedGame& g) {
  if (Map && !g.Level.empty() && g.Level != Map->FileName) return OtherLevel(g.Level);
  if (!Map || g.SizeI != Map->SizeI || g.SizeJ != Map->SizeJ) return "its grid is not the map's";
  std::string why = CheckDoors(g);
  for (size_t k = 0; why.empty() && k < g.Units.size(); k++)
    why = CheckUnit(g.Units[k], static_cast<int32_t>(g.Players.size()));
  for (size_t k = 0; why.empty() && k < g.Bullets.size(); k++) why = CheckBullet(g.Bullets[k], k);
  if (why.empty()) why = CheckMask(g);
  if (why.empty()) why = CheckPlaces(g);
  if (why.empty()) why = CheckObjects(g);
  if (why.empty()) why = CheckBattle(g);
  if (why.empty()) why = CheckArmies(g);
  if (why.empty()) why = CheckWinner(g);
  if (why.empty()) why = CheckView(g);
  if (why.empty()) why = CheckLook(g);
  return why;
}

}  // namespace save::detail
