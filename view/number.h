// The layout of a number drawn with the digits picture "Path length
// indicators": rows 0..13 are the normal band and rows 13..26 the band for
// negative values; digit d is columns 7d..7d+6, the left cap 84..86 and the
// right cap 94..96.
#pragma once

#include <cstdint>

namespace view {

constexpr int32_t DigitW = 7;           // pixels per digit
constexpr int32_t CapW = 3;             // pixels per cap
constexpr int32_t NumberH = 14;         // rows drawn
constexpr int32_t NegativeBand = 13;    // first source row of the negative band
constexpr int32_t LeftCapColumn = 84;   // first source column of the left cap
constexpr int32_t RightCapColumn = 94;  // first source column of the right cap
constexpr int32_t DigitsPictureW = 97;  // the picture needs at least this many columns
constexpr int32_t DigitsPictureH = 27;  // and rows
constexpr int32_t MaxNumberDigits = 5;  // from the ten-thousands place
constexpr int32_t MaxNumberMagnitude = 99999;

struct TNumberLayout {
  int32_t Band;                    // first source row: 0 or NegativeBand
  int32_t Width;                   // nominal width for centring: 13, 20 or 27 pixels
  int32_t Left;                    // screen column of the left cap
  int32_t Digits;                  // number of digits drawn, 1..5
  int32_t Digit[MaxNumberDigits];  // the digits, highest first
};

// The layout of value centred on x + 30. Magnitudes above 99999 are drawn
// as 99999 (the picture holds digits for five places only).
TNumberLayout LayoutNumber(int32_t value, int32_t x);

}  // namespace view
