#include <gtest/gtest.h>

#include <vector>

#include "platform/pace.h"

// Frames presented at the given times (µs) get these sleeps.
TEST(FramePacer, SleepsToAFixedGrid) {
  const struct {
    int32_t fps;
    std::vector<int64_t> now, sleep;
  } cases[] = {
      {0, {0, 5, 7}, {0, 0, 0}},                                     // uncapped: never sleeps
      {50, {1000, 21000, 41500}, {20000, 20000, 19500}},             // 20 ms grid from the first frame
      {50, {0, 25000, 40000}, {20000, 15000, 20000}},                // a late frame is not owed to the next
      {50, {0, 100000, 100500}, {20000, 0, 19500}},                  // far behind: a new grid, no race
      {60, {0, 16666, 33333, 50000}, {16666, 16667, 16667, 16666}},  // the grid keeps the rate exact
  };
  for (const auto& c : cases) {
    platform::FramePacer p(c.fps);
    std::vector<int64_t> got;
    for (int64_t t : c.now) got.push_back(p.Delay(t));
    EXPECT_EQ(got, c.sleep) << c.fps << " fps";
  }
}
