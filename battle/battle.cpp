// Turn processing: the active player advances its units, the others' dying,
// the projectiles, and removes dead units and spent projectiles.
#include "battle/battle.h"

#include "map/map.h"
#include "units/bullet.h"
#include "units/hm.h"

TBattle* Battle = nullptr;

namespace {
constexpr int ComputerSliceMs = 100;
}

// ---- Player base ----------------------------------------------------------

void TVornPlayer::DropLostUnits() {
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

void TVornPlayer::ProcessBullets(int time) {
  if (!Map) return;
  for (int k = 0; k < Map->Bullets && k < MaxBullets; k++)
    if (TBullet* b = Map->Bullet[k]) b->Process(time);
}

void TVornPlayer::RemoveSpentBullets() {
  if (!Map) return;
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
  // Units of the players not on turn only go on dying.
  const int active = Battle ? Battle->ActivePlayer : -1;
  for (int s = 0; s < MaxHM; s++) {
    THM* hm = Map->GetHM(s);
    if (hm && active >= 0 && hm->Player != active) hm->ProcessEnemy(time);
  }
  ProcessBullets(time);
  for (int s = 0; s < MaxHM; s++) {
    THM* hm = Map->GetHM(s);
    if (hm && hm->IsDead()) Map->KillHM(s);
  }
  RemoveSpentBullets();
}

void THumanPlayer::NewTurn() {
  finished = 0;
  DropLostUnits();
  if (InArmy == 0) {
    finished = 1;  // nothing to play: the turn passes on in the next frame
    return;
  }
  for (int k = 0; k < InArmy; k++)
    if (THM* hm = Map->GetHM(Army[k])) hm->NewTurn();
}

// ---- Computer player ------------------------------------------------------

bool TComputerPlayer::TurnFinished() {
  if (Slices >= MaxSlices) return true;
  if (Map && Map->Bullets > 0) return false;
  for (int k = 0; k < InArmy && k < MaxArmy; k++) {
    THM* hm = (Map && Army[k] != -1) ? Map->GetHM(Army[k]) : nullptr;
    if (hm && !hm->IsIdle()) return false;
  }
  return true;
}

void TComputerPlayer::Process(int time) {
  Slices++;
  ProcessArmy(time);
  ProcessBullets(time);
  DropLostUnits();
  RemoveSpentBullets();
}

void TComputerPlayer::NewTurn() {
  Slices = 0;
  if (!Map) return;
  for (int k = 0; k < InArmy && k < MaxArmy; k++)
    if (THM* hm = Army[k] != -1 ? Map->GetHM(Army[k]) : nullptr) hm->NewTurn();
}

// ---- Battle ---------------------------------------------------------------

void TBattle::BeginGame() {
  if (ActivePlayer >= 0 && ActivePlayer < Players && Player[ActivePlayer]) Player[ActivePlayer]->NewTurn();
}

void TBattle::Process() {
  if (Players <= 0 || ActivePlayer < 0 || ActivePlayer >= Players) return;
  TVornPlayer* p = Player[ActivePlayer];
  if (!p) return;
  if (HumanOnTurn()) {
    p->Process(-1);
  } else {
    do p->Process(ComputerSliceMs);
    while (!p->TurnFinished());
  }
  if (p->TurnFinished()) StartNewTurn();
}

void TBattle::StartNewTurn() {
  if (Players <= 0) return;
  ActivePlayer++;
  if (ActivePlayer >= Players) ActivePlayer = 0;
  TVornPlayer* p = Player[ActivePlayer];
  if (!p) return;
  if (p->IsHuman()) ActiveHumanPlayer = ActivePlayer;
  p->NewTurn();
}
