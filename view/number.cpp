/*
 * Turns a signed value into centred decimal digits, its sign kept only as the band.
 */
#include "view/number.h"

namespace view {

TNumberLayout LayoutNumber(int32_t value, int32_t x) {
  TNumberLayout n{};
  // Widened so that negating the lowest int32_t cannot overflow.
  int64_t v = value;
  if (v < 0) {
    n.Band = NegativeBand;
    v = -v;
  }
  if (v > MaxNumberMagnitude) v = MaxNumberMagnitude;
  const int32_t magnitude = static_cast<int32_t>(v);
  n.Width = 13 + (magnitude >= 100 ? 7 : 0) + (magnitude >= 10 ? 7 : 0);
  n.Left = x + 30 - n.Width / 2;
  bool leading = true;
  for (int32_t place = 10000; place >= 1; place /= 10) {
    const int32_t d = magnitude / place % 10;
    // The ones place is exempt, so 0 still yields one digit; 105 keeps its inner zero.
    if (leading && d == 0 && place > 1) continue;
    leading = false;
    n.Digit[n.Digits++] = d;
  }
  return n;
}

}  // namespace view
