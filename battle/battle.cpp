// Turn processing: the active player advances its units, the others' dying,
// the projectiles, and removes dead units and spent projectiles.
#include "battle/battle.h"

#include <cstdio>

#include "base/diag.h"
#include "map/map.h"
#include "units/bullet.h"
#include "units/hm.h"

// Runs one frame of the match: TBattle::Process takes the player on turn, Advance lets it process
// units and projectiles, then looks for a winner and, when that player has finished and nobody has
// won, passes the turn on. Players hold slot numbers in Army rather than pointers, so a unit may
// leave the map while an entry still names it; DropLostUnits brings the army up to date. Events
// pushed to the map's log during the call are turned into message lines at its end.
TBattle* Battle = nullptr;

// ---- Player base ----------------------------------------------------------

void TVornPlayer::DropLostUnits() {
  // Goes from the end down, so closing a gap moves only entries already looked at: {3, -1, 5}
  // becomes {3, 5}. Without a map every entry is dropped.
  for (int k = InArmy - 1; k >= 0; k--) {
    if (Army[k] != -1 && Map && Map->GetHM(Army[k])) continue;
    for (int m = k; m + 1 < InArmy; m++) Army[m] = Army[m + 1];
    InArmy--;
  }
}

void TVornPlayer::ProcessArmy(int time) {
  if (!Map) return;
  for (int k = 0; k < InArmy && k < MaxArmy; k++) {
    if (Army[k] == -1) continue;
    if (THM* hm = Map->GetHM(Army[k])) hm->Process(time);
  }
}

void TVornPlayer::ProcessOthers(int time) {
  if (!Map) return;
  const int active = Battle ? Battle->ActivePlayer : -1;  // the player's own battle
  for (int s = 0; s < MaxHM; s++) {
    THM* hm = Map->GetHM(s);
    if (hm && active >= 0 && hm->Player != active) hm->ProcessEnemy(time);
  }
}

// Leaves the army entries as they are; a human's are dropped at its next NewTurn, a computer's
// right after this call.
void TVornPlayer::RemoveDeadUnits() {
  if (!Map) return;
  for (int s = 0; s < MaxHM; s++) {
    THM* hm = Map->GetHM(s);
    if (hm && hm->IsDead()) Map->KillHM(s);
  }
}

void TVornPlayer::ProcessBullets(int time) {
  if (!Map) return;
  for (int k = 0; k < Map->Bullets && k < MaxBullets; k++)
    if (TBullet* b = Map->Bullet[k]) b->Process(time);
}

void TVornPlayer::RemoveSpentBullets() {
  if (!Map) return;
  // Backwards for the same reason as in DropLostUnits. With three projectiles and number 1
  // finished, number 2 moves to 1, slot 2 becomes null and the count 2, so no pointer to a
  // projectile stays in two slots.
  for (int k = Map->Bullets - 1; k >= 0; k--) {
    TBullet* b = Map->Bullet[k];
    if (!b || !b->Finished()) continue;
    delete b;
    for (int m = k; m + 1 < Map->Bullets; m++) Map->Bullet[m] = Map->Bullet[m + 1];
    Map->Bullet[--Map->Bullets] = nullptr;
  }
}

// ---- Human player ---------------------------------------------------------

THumanPlayer::THumanPlayer(TMap* map, const char* name) {
  Map = map;
  Name = name ? name : "";
  InArmy = 0;
  finished = 0;
}

void THumanPlayer::Process(int time) {
  if (!Map) return;
  ProcessArmy(time);
  ProcessOthers(time);
  ProcessBullets(time);
  // Removal waits until units and projectiles have been processed for this frame.
  RemoveDeadUnits();
  RemoveSpentBullets();
}

void THumanPlayer::NewTurn() {
  finished = 0;
  // Also empties the army when there is no map, so the loop below is never reached with a null
  // Map.
  DropLostUnits();
  if (InArmy == 0) {
    finished = 1;  // nothing to play: the turn passes on in the next frame
    return;
  }
  for (int k = 0; k < InArmy; k++)
    if (THM* hm = Map->GetHM(Army[k])) hm->NewTurn();
}

// ---- Battle ---------------------------------------------------------------

void TBattle::BeginGame() {
  if (ActivePlayer >= 0 && ActivePlayer < Players && Player[ActivePlayer]) Player[ActivePlayer]->NewTurn();
}

void TBattle::Process() {
  if (Players <= 0 || ActivePlayer < 0 || ActivePlayer >= Players) return;
  TVornPlayer* p = Player[ActivePlayer];
  if (!p) return;
  TMap* map = PlayedMap();
  // Taken before the player acts, so that LogEvents reports only what this call adds.
  const int32_t first = map ? map->Events.Count() : 0;
  // Inside the player's methods the name Battle means this member, not the global; unset,
  // ProcessOthers would find no active player and skip every unit.
  p->Battle = this;
  Advance(p);
  if (map) LogEvents(map->Events, first);
}

TMap* TBattle::PlayedMap() const {
  for (int32_t k = 0; k < Players && k < MaxPlayers; k++)
    if (Player[k] && Player[k]->Map) return Player[k]->Map;
  return nullptr;
}

void TBattle::Advance(TVornPlayer* p) {
  if (HumanOnTurn()) {
    p->Process(-1);
    finishTurn_ = false;
  } else if (Pace == TComputerPace::Watch && !finishTurn_) {
    WatchSlices(p);
  } else {
    // At least one slice runs, even for a turn already finished. The loop ends because a
    // computer's TurnFinished turns true after MaxSlices calls at the latest.
    do p->Process(TComputerPlayer::SliceMs);
    while (!p->TurnFinished());
    finishTurn_ = false;
  }
  // The winner is looked for before the turn passes, so a win keeps its player on turn, and only
  // until one is found, so the Win event is pushed once.
  if (!GameOver()) CheckForWinner();
  if (p->TurnFinished() && !GameOver()) StartNewTurn();
}

bool TBattle::WatchingComputer() const {
  return Pace == TComputerPace::Watch && !HumanOnTurn() && ActivePlayer >= 0 && ActivePlayer < Players &&
         Player[ActivePlayer] && !GameOver();
}

void TBattle::WatchSlices(TVornPlayer* p) {
  const TMap* map = PlayedMap();
  const uint32_t now = map ? map->Now : 0;
  constexpr uint32_t Slice = TComputerPlayer::SliceMs;
  // The first slice at once (its orders are seen at the turn's start); after
  // a gap of more than a few slices the schedule starts again from now.
  constexpr uint32_t MaxCatchUp = 4 * Slice;
  // Leaves exactly one slice due: at 5000 the clock becomes 4900, and one slice brings it to 5000.
  // At 5250 two more run and the clock stands at 5200, the 50 ms left counting toward the next.
  // The unsigned difference also turns huge when game time has jumped back, which restarts the
  // schedule too.
  if (!sliceClockSet_ || now - sliceClock_ > MaxCatchUp) sliceClock_ = now - Slice;
  sliceClockSet_ = true;
  // After a win the player on turn is still called every frame: one slice each, as at the instant pace.
  if (GameOver()) {
    p->Process(TComputerPlayer::SliceMs);
    return;
  }
  while (now - sliceClock_ >= Slice && !p->TurnFinished()) {
    p->Process(TComputerPlayer::SliceMs);
    sliceClock_ += Slice;
  }
}

void TBattle::CheckForWinner() {
  TMap* map = PlayedMap();
  if (!map) return;
  int32_t only = -1;
  for (int32_t s = 0; s < MaxHM; s++) {
    const THM* hm = map->GetHM(s);
    if (!hm) continue;
    if (only >= 0 && hm->Player != only) return;  // two sides still stand
    only = hm->Player;
  }
  // With no units left at all nobody wins, and the game goes on.
  if (only < 0 || only >= Players || !Player[only]) return;
  Winner = only;
  map->Events.Push({.Kind = TEventKind::Win, .Player = only, .Value = Turns});
}

// The lines of "messages.txt" that tell what the match did: every order of a
// computer player and the win.
void TBattle::LogEvents(const TEventLog& events, int32_t first) const {
  // Indexed by the TCommandKind value stored in the event, so the order must match the enum: 1 is
  // Throw, "throws at". EndTurn, 4, has no entry and is kept out by the test below.
  static const char* const what[] = {"walks to", "throws at", "turns to", "opens the door to"};
  char line[160];
  for (int32_t k = first; k < events.Count(); k++) {
    const TEvent& e = events[k];
    const bool named = e.Player >= 0 && e.Player < Players && Player[e.Player];
    if (!named) continue;
    if (e.Kind == TEventKind::Win) {
      std::snprintf(line, sizeof line, "%s wins after %d turns.\n", Player[e.Player]->Name, e.Value);
      PrintMsg(line);
    } else if (e.Kind == TEventKind::Ordered && !Player[e.Player]->IsHuman() && e.Value >= 0 && e.Value < 4) {
      std::snprintf(line, sizeof line, "%s: unit %d %s (%d, %d).\n", Player[e.Player]->Name, e.Unit,
                    what[e.Value], e.I, e.J);
      PrintMsg(line);
    }
  }
}

void TBattle::StartNewTurn() {
  if (Players <= 0) return;
  sliceClockSet_ = false;
  if (Turns < MaxTurns) Turns++;
  ActivePlayer++;
  if (ActivePlayer >= Players) ActivePlayer = 0;
  TVornPlayer* p = Player[ActivePlayer];
  if (!p) return;
  // Stays unchanged on a computer's turn: with human 0 and computer 1, passing to 1 leaves it 0,
  // and HumanOnTurn turns false.
  if (p->IsHuman()) ActiveHumanPlayer = ActivePlayer;
  if (TMap* map = PlayedMap())
    map->Events.Push({.Kind = TEventKind::TurnBegun, .Player = ActivePlayer, .Value = Turns});
  p->NewTurn();
}
