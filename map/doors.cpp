// The door rule of the map: a closed door in the wall between two straight
// neighbours can be opened. Doors are only opened, never closed.
#include <cstdlib>

#include "map/map.h"

namespace {

// The wall between straight neighbours lies in the record of the tile on its
// south or east side: a tile's right wall is its north edge, its left wall
// its west edge.
struct TEdge {
  int i, j;        // the tile whose record holds the wall
  bool northEdge;  // the right wall (RWall/RWObj); else the left wall
};

bool EdgeBetween(int fi, int fj, int ti, int tj, TEdge* edge) {
  const int di = ti - fi, dj = tj - fj;
  if (std::abs(di) + std::abs(dj) != 1) return false;
  const bool toSouthOrEast = di > 0 || dj > 0;
  *edge = {toSouthOrEast ? ti : fi, toSouthOrEast ? tj : fj, di == 0};
  return true;
}

bool IsClosedDoor(const TMapEntry& ME, bool northEdge) {
  return northEdge ? (ME.RWall != 0 && ME.RWObj == WallDoorClosed)
                   : (ME.LWall != 0 && ME.LWObj == WallDoorClosed);
}

}  // namespace

bool TMap::ClosedDoorBetween(int fi, int fj, int ti, int tj) const {
  TEdge e{};
  TMapEntry ME{};
  return EdgeBetween(fi, fj, ti, tj, &e) && GetMapEntry(&ME, e.i, e.j) && IsClosedDoor(ME, e.northEdge);
}

bool TMap::OpenDoorBetween(int fi, int fj, int ti, int tj) {
  TEdge e{};
  TMapEntry ME{};
  if (!EdgeBetween(fi, fj, ti, tj, &e) || !GetMapEntry(&ME, e.i, e.j) || !IsClosedDoor(ME, e.northEdge))
    return false;
  if (e.northEdge)
    ME.RWObj = WallDoorOpen;
  else
    ME.LWObj = WallDoorOpen;
  if (!SetMapEntry(&ME, e.i, e.j)) return false;
  Events.Push({.Kind = TEventKind::DoorOpened, .I = ti, .J = tj, .FromI = fi, .FromJ = fj});
  return true;
}
