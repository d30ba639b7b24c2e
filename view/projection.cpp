#include "view/projection.h"

namespace view {

namespace {

// Remainder in 0..m-1 for any sign of a.
constexpr int32_t FloorMod(int32_t a, int32_t m) {
  int32_t r = a % m;
  return r < 0 ? r + m : r;
}

}  // namespace

TTilePoint WorldToTile(int32_t PX, int32_t PY, int32_t SizeJ) {
  const int32_t par = SizeJ % 2;
  const int32_t half = (SizeJ + 1) / 2;
  TTilePoint t;
  // The +1200000 and -10002 keep the dividend positive so that the
  // truncating division floors.
  t.i = ((2 * PX + 3 * PY) / 60 + par) / 2 - half - 2;
  t.j = ((3 * PY - 2 * PX + 1200000) / 60 - par) / 2 + half - 10002;
  t.r1 = FloorMod(2 * PX + 3 * PY + 60 * SizeJ, 120);
  t.r2 = FloorMod(3 * PY - 2 * PX + 60 * SizeJ + 60000, 120);
  return t;
}

TRowPlan FirstRow(int32_t MapPosX, int32_t MapPosY, int32_t SizeJ) {
  const TTilePoint t = WorldToTile(MapPosX, MapPosY, SizeJ);
  switch (QuarterOf(t.r1, t.r2)) {
    case TQuarter::UpperRight:
      return {t.i, t.j - 1, true};
    case TQuarter::UpperLeft:
      return {t.i - 1, t.j, false};
    case TQuarter::LowerLeft:
      return {t.i, t.j, true};
    case TQuarter::LowerRight:
      break;
  }
  return {t.i, t.j, false};
}

}  // namespace view
