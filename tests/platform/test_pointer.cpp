#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <tuple>
#include <vector>

#include "platform/pointer.h"

using platform::CursorTrack;
using platform::MotionScale;
using platform::PointerJumps;

TEST(MotionScaleLocate, GivesThePixelUnderThePointerAndGoesOnFromThePointer) {
  const struct {
    int32_t frame, window, offset, pixel;
    std::vector<int32_t> then, after;  // relative window motion after the jump, frame motion from it
  } cases[] = {
      {640, 640, 100, 100, {1, -2}, {1, -2}},       // scale 1
      {640, 1280, 301, 150, {1, 1, 1}, {1, 0, 1}},  // the right half of 150: one more pixel is 151
      {640, 1280, 300, 150, {1, 1, 1}, {0, 1, 0}},  // its left half: two more
      {640, 1280, 300, 150, {-1}, {-1}},            // and one back is 149
      {640, 1920, 5, 1, {1, 1}, {1, 0}},            // scale 3: window pixel 5 is the last third of 1
      {640, 1280, -40, 0, {1, 1}, {0, 1}},          // left of the picture: its first pixel
      {640, 1280, 1400, 639, {-1, -1}, {0, -1}},    // right of it: its last window pixel
      {480, 240, 100, 200, {1}, {2}},               // a shrunk picture
  };
  for (const auto& c : cases) {
    MotionScale m;
    m.Set(c.frame, c.window);
    m.Convert(1);  // a remainder from earlier motion, which the jump replaces
    EXPECT_EQ(m.Locate(c.offset), c.pixel) << c.window << " " << c.offset;
    std::vector<int32_t> got;
    for (int32_t d : c.then) got.push_back(m.Convert(d));
    EXPECT_EQ(got, c.after) << c.window << " " << c.offset;
  }
}

// The input layer's rule: add the read's motion, clamp to the screen.
struct GameCursor {
  int32_t x = 320, y = 240;
  void Apply(int32_t dx, int32_t dy) {
    x = std::min(std::max(x + dx, 0), 639);
    y = std::min(std::max(y + dy, 0), 479);
  }
};

TEST(CursorTrack, RelativeMotionIsReportedAsItIs) {
  CursorTrack t;
  t.Reset(640, 480);
  // Past the edge and back within one read: the game sees the sum, as before.
  const int32_t moves[][2] = {{5, -3}, {0, 0}, {-1000, 10}, {400, 0}, {700, -300}};
  for (const auto& m : moves) {
    t.Move(m[0], m[1]);
    int32_t dx = 0, dy = 0;
    t.Take(&dx, &dy);
    EXPECT_EQ(dx, m[0]);
    EXPECT_EQ(dy, m[1]);
  }
}

TEST(CursorTrack, APlaceTakesTheGameCursorThereWhereverItWas) {
  const struct {
    const char* what;
    std::vector<int32_t> before;  // relative moves, each read at once
    int32_t x, y;                 // then the place
    int32_t dxAfter, dyAfter;     // and relative motion in the same read after it
    int32_t wantX, wantY;
  } cases[] = {
      {"from the centre", {}, 100, 50, 0, 0, 100, 50},
      {"after motion that went past the edge", {-900, 0, 30, 0}, 600, 400, 0, 0, 600, 400},
      {"with motion after it in the same read", {10, 10}, 100, 50, 7, -2, 107, 48},
      {"to the screen's corner", {}, 639, 479, 0, 0, 639, 479},
  };
  for (const auto& c : cases) {
    CursorTrack t;
    t.Reset(640, 480);
    GameCursor game;
    int32_t dx = 0, dy = 0;
    for (size_t i = 0; i + 1 < c.before.size(); i += 2) {
      t.Move(c.before[i], c.before[i + 1]);
      t.Take(&dx, &dy);
      game.Apply(dx, dy);
    }
    t.Move(99, 99);  // motion before the place, unread: it no longer counts
    t.Place(c.x, c.y);
    t.Move(c.dxAfter, c.dyAfter);
    t.Take(&dx, &dy);
    game.Apply(dx, dy);
    EXPECT_EQ(game.x, c.wantX) << c.what;
    EXPECT_EQ(game.y, c.wantY) << c.what;
    EXPECT_EQ(t.X(), game.x) << c.what;
    EXPECT_EQ(t.Y(), game.y) << c.what;
  }
}

TEST(PointerJumps, APlaceThatNoRelativeMotionExplainsIsAJump) {
  // Events in the window system's order: 'r' relative raw motion, 'm' a place
  // moved by a device, 'w' a place set by a program; each with its time.
  const struct {
    const char* what;
    std::vector<std::tuple<char, int32_t, int32_t, uint32_t>> events;
    std::vector<bool> jumps;  // for each place
  } cases[] = {
      {"a placed pointer", {{'m', 10, 20, 5}, {'m', 30, 40, 9}}, {true, true}},
      {"the echo of relative motion",
       {{'r', 0, 0, 5}, {'m', 11, 20, 5}, {'r', 0, 0, 6}, {'m', 12, 20, 6}},
       {false, false}},
      {"a place after relative motion",
       {{'m', 10, 10, 1}, {'r', 0, 0, 5}, {'m', 11, 10, 5}, {'m', 300, 200, 7}},
       {true, false, true}},
      {"raw motion on the confining edge leaves no place: the next place is a jump",
       {{'m', 0, 10, 1}, {'r', 0, 0, 4}, {'m', 200, 100, 8}},
       {true, true}},
      {"a warp is never a jump",
       {{'w', 50, 50, 3}, {'m', 50, 50, 4}, {'m', 60, 50, 5}},
       {false, false, true}},
      {"the same place again is no jump", {{'m', 10, 20, 5}, {'m', 10, 20, 9}}, {true, false}},
      {"a relative device's place, a placing device's place (its raw motion is not relative)",
       {{'r', 0, 0, 2}, {'m', 5, 5, 2}, {'m', 400, 300, 3}},
       {false, true}},
  };
  for (const auto& c : cases) {
    PointerJumps j;
    std::vector<bool> got;
    for (const auto& [kind, x, y, time] : c.events) {
      if (kind == 'r')
        j.RelativeMotion(time);
      else
        got.push_back(j.Moved(x, y, kind == 'w', time));
    }
    EXPECT_EQ(got, c.jumps) << c.what;
  }
}
