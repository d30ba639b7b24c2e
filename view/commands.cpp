// Mouse commands on the map: the tile cursor with the path-cost preview, and
// the left and right button orders to the selected unit. The selected unit is
// asked of the status window at every use, so a unit that died and left the
// map is never commanded.
#include <algorithm>

#include "battle/battle.h"
#include "gui/statuswindow.h"
#include "map/map.h"
#include "units/hm.h"
#include "view/mapwindow.h"
#include "view/projection.h"

void TMapWindow::MouseOn(int32_t x, int32_t y, int32_t lb, int32_t rb) {
  (void)lb, (void)rb;
  const int32_t oldI = BlockCursorI, oldJ = BlockCursorJ;
  BlockCursorI = BlockCursorJ = -1;
  BlockCursorType = 0;
  const int32_t px = MapPosX + x, py = MapPosY + y;
  if (Map && px >= 0 && py >= 0) {
    const view::TTilePoint t = view::WorldToTile(px, py, Map->SizeJ);
    if (Map->Inside(t.i, t.j)) BlockCursorI = t.i, BlockCursorJ = t.j;
  }
  if (BlockCursorI == oldI && BlockCursorJ == oldJ) return;
  PathLen = PreviewPathLen();
}

void TMapWindow::MouseAway() { BlockCursorI = BlockCursorJ = -1; }

bool TMapWindow::IsActivePlayersUnit(const THM* hm) const {
  return Battle && hm && hm->Player == Battle->ActivePlayer;
}

// A computer's units take no orders from the mouse, and none are given once
// the game is over; selecting a unit to look at it is always possible.
bool TMapWindow::HumanCommands() const {
  if (!Battle || Battle->GameOver()) return false;
  const int32_t a = Battle->ActivePlayer;
  return a >= 0 && a < Battle->Players && a < MaxPlayers && Battle->Player[a] && Battle->Player[a]->IsHuman();
}

void TMapWindow::SelectNextUnit(bool backwards) {
  if (!Map || !Battle || !SW) return;
  const int32_t a = Battle->ActivePlayer;
  if (a < 0 || a >= Battle->Players || a >= MaxPlayers || !Battle->Player[a]) return;
  const TVornPlayer* p = Battle->Player[a];
  const int32_t n = std::min(p->InArmy, MaxArmy);
  const THM* S = SelectedUnit();
  int32_t from = -1;
  for (int32_t k = 0; k < n && S; k++)
    if (Map->GetHM(p->Army[k]) == S) from = k;
  if (backwards && from < 0) from = n;
  for (int32_t step = 1; step <= n; step++) {
    THM* U = Map->GetHM(p->Army[((backwards ? from - step : from + step) % n + n) % n]);
    if (!U || U->Health <= 0 || U->Death > 0 || U->IsDead()) continue;
    SW->SetHM(U);
    CentreOn(U->PosI, U->PosJ);
    return;
  }
}

// The action points the selected unit would pay to walk to the cursor tile,
// negated when it has fewer; 0 when there is nothing to preview.
int32_t TMapWindow::PreviewPathLen() const {
  THM* S = SelectedUnit();
  if (!Map || !Battle || !Battle->HumanOnTurn() || !HumanCommands() || !IsActivePlayersUnit(S)) return 0;
  if (!Map->Inside(BlockCursorI, BlockCursorJ)) return 0;
  int32_t fi = 0, fj = 0;
  S->GetPos(&fi, &fj);
  if (!Map->Inside(fi, fj)) return 0;
  TPath path;
  if (!Map->GeneratePath(&path, fi, fj, BlockCursorI, BlockCursorJ)) return 0;
  const int32_t cost = PathCost(path);
  return S->AP < cost ? -cost : cost;
}

void TMapWindow::MouseLBDown(int32_t x, int32_t y) {
  (void)x, (void)y;
  THM* S = SelectedUnit();
  if (!S || !Map || !Battle || !Map->Inside(BlockCursorI, BlockCursorJ)) return;
  const int32_t ci = BlockCursorI, cj = BlockCursorJ;
  const int32_t m = Map->GetHMMask(ci, cj);
  if (m != 0) {
    THM* U = Map->GetHM(m - 1);
    if (!U) return;
    if (IsActivePlayersUnit(U) || !TBattle::IsEnemys(Battle->ActivePlayer, U->Player)) {
      SW->SetHM(U);
    } else if (HumanCommands()) {
      Command(TCommandKind::Throw, S, ci, cj);  // the battle takes it only from the player's own unit
    }
    return;
  }
  // A walk is the human's on turn; the battle checks the unit and its target.
  if (Battle->HumanOnTurn() && HumanCommands()) Command(TCommandKind::Walk, S, ci, cj);
}

void TMapWindow::MouseRBDown(int32_t x, int32_t y) {
  (void)x, (void)y;
  THM* S = SelectedUnit();
  if (!S || !Map) return;
  // Toward a new direction a turn, else the door ahead; the battle refuses
  // both on the unit's own tile and once the game is over.
  const int32_t ti = BlockCursorI, tj = BlockCursorJ;
  int32_t fi = 0, fj = 0;
  S->GetPos(&fi, &fj);
  const int32_t d = Delta2Direction(ti - fi, tj - fj);
  Command(S->GetDir() != d ? TCommandKind::Turn : TCommandKind::OpenDoor, S, ti, tj);
}

// The mouse speaks for the player on turn; the battle decides whether the
// command stands (a refusal changes nothing).
void TMapWindow::Command(TCommandKind kind, const THM* unit, int32_t i, int32_t j) {
  if (!Battle) return;
  const TRefusal r = IssueLocal({kind, Battle->ActivePlayer, unit->Tag - 1, i, j});
  if (r == TRefusal::None) return;
  Refusal = r;
  Refused++;
}

TRefusal TMapWindow::TakeRefusal() {
  const TRefusal r = Refusal;
  Refusal = TRefusal::None;
  return r;
}
