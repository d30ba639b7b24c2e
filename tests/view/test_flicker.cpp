// The torches' flicker draws three numbers per flickering light of the
// level, in light order, once per 16 ms of game time: the default level's
// three lights draw nine, as the game always has.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "view/flicker.h"

namespace {

TEST(Flicker, DrawsThreeNumbersPerLightOfTheLevel) {
  for (int32_t lights : {0, 1, 2, 3, MaxFlickerLights}) {
    SCOPED_TRACE(lights);
    view::TFlicker flicker;
    platform::GnuRand reference;  // seeded as the flicker's own generator
    // The first frame draws once, the next 16 ms later once more, a frame of 48 ms three times.
    const uint32_t frames[] = {1000, 1016, 1064};
    const int32_t draws[] = {1, 1, 3};
    for (int f = 0; f < 3; f++) {
      TMap::TFlickerDraw want{};
      for (int32_t d = 0; d < draws[f]; d++)
        for (int32_t k = 0; k < lights; k++)
          for (int32_t& r : want[size_t(k)]) r = reference.Next();
      const TMap::TFlickerDraw& got = flicker.At(frames[f], lights);
      for (int32_t k = 0; k < lights; k++) EXPECT_EQ(got[size_t(k)], want[size_t(k)]) << "frame " << f;
      for (int32_t k = lights; k < MaxFlickerLights; k++)
        EXPECT_EQ(got[size_t(k)], (std::array<int32_t, 3>{})) << "a light the level lacks, frame " << f;
    }
    // Nothing beyond the level's lights was drawn.
    const platform::GnuRand::TState a = flicker.State(1064).Rand, b = reference.State();
    EXPECT_EQ(a.pos, b.pos);
    EXPECT_TRUE(std::equal(std::begin(a.r), std::end(a.r), std::begin(b.r)));
  }
}

}  // namespace
