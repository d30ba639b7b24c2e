#include <gtest/gtest.h>

#include <string>

#include "platform/input_latch.h"

using platform::KeyDown;

namespace {

// Plays a line of steps on one latch and returns what each read gave:
// 'p' press, 'r' release, '?' read (the result is appended as D or U).
template <class Latch, class PressFn, class ReadFn>
std::string Play(const std::string& steps, Latch& latch, PressFn press, ReadFn read) {
  bool held = false;
  std::string out;
  for (char c : steps) {
    if (c == 'p') {
      held = true;
      press(latch);
    } else if (c == 'r') {
      held = false;
    } else if (c == '?') {
      out += read(latch, held) ? 'D' : 'U';
    }
  }
  return out;
}

const struct {
  const char* steps;
  const char* reads;
} kCases[] = {
    {"pr?", "D"},                              // pressed and released between two reads: down once
    {"pr??", "DU"},                            // ... and up on the next read
    {"p???r?", "DDDU"},                        // held: down while held, as before
    {"??", "UU"},                              // nothing pressed
    {"prpr??", "DU"},                          // two taps between reads are one press
    {"p?r?p?r?", "DUDU"}, {"p?rp?r?", "DDU"},  // released and pressed again between reads: still down
};

}  // namespace

TEST(PressLatch, QuickPressesReadDownOnce) {
  for (const auto& c : kCases) {
    platform::PressLatch<2> latch;
    std::string got = Play(
        c.steps, latch, [](auto& l) { l.Pressed(1); }, [](auto& l, bool held) { return l.Read(1, held); });
    EXPECT_EQ(got, c.reads) << c.steps;
  }
}

TEST(KeyLatch, QuickTapsReadDownOnce) {
  for (const auto& c : kCases) {
    platform::KeyLatch latch;
    std::string got = Play(
        c.steps, latch, [](auto& l) { l.Press(platform::VK_RETURN, false); },
        [](auto& l, bool held) { return l.Read(platform::VK_RETURN, held) == KeyDown; });
    EXPECT_EQ(got, c.reads) << c.steps;
  }
}

TEST(KeyLatch, AltEnterIsNeverAnEnterPress) {
  platform::KeyLatch keys;
  EXPECT_TRUE(keys.Press(platform::VK_RETURN, true));
  EXPECT_EQ(keys.Read(platform::VK_RETURN, true), 0);  // held, but it is the switch
  EXPECT_EQ(keys.Read(platform::VK_RETURN, true), 0);  // Alt let go first: still not Enter
  keys.Release(platform::VK_RETURN);
  EXPECT_EQ(keys.Read(platform::VK_RETURN, false), 0);
  EXPECT_FALSE(keys.Press(platform::VK_RETURN, false));  // a plain Enter afterwards counts
  EXPECT_EQ(keys.Read(platform::VK_RETURN, true), KeyDown);
  EXPECT_FALSE(keys.Press(platform::VK_F12, true));  // Alt with another key is that key
  EXPECT_EQ(keys.Read(platform::VK_F12, false), KeyDown);
}
