/*
 * Draws the GUI widgets into a back buffer and checks single pixels read back from it. The fixture
 * packs one gradient and several plain colours into an archive, so a pixel's value tells which
 * picture was drawn and, for the gradient, which part of it. Tests of redrawing first overwrite
 * the buffer with a marker colour, then call Update and look whether the marker survived. Buttons
 * get their mouse calls by hand, and the frame arithmetic is also tested without a widget.
 */
#include <gtest/gtest.h>

#include <vector>

#include "gui/widgets.h"
#include "tests/support/screen_fixture.h"

namespace {

using screen_test::Gradient;
using screen_test::GradientPixel;
using screen_test::ScreenTest;
using screen_test::Solid;

// Differs from the solid test pictures and from black, so finding it means that nothing was
// painted there. The tests rely on it straight after SetUp too.
constexpr uint32_t Untouched = 0xDEADBEEF;
constexpr uint32_t NormalColour = 0x00AA0000;
constexpr uint32_t PressedColour = 0x0000BB00;

class WidgetTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    rm_ = MakeArchive({Gradient("Wide", 20, 10), Solid("Normal", 6, 4, NormalColour),
                       Solid("Pressed", 6, 4, PressedColour), Solid("F0", 4, 4, 0x000100),
                       Solid("F1", 4, 4, 0x000200)});
  }
  TResourceManager* rm_ = nullptr;
};

// The picture is ten columns too wide and two rows too short for the widget, so one draw shows
// both cropping (columns 10 to 19 are lost) and filling (rows 10 and 11 are black).
TEST_F(WidgetTest, StaticImageShowsOnlyThePartOfThePictureThatFitsAndBlackElsewhere) {
  TStaticImage image(5, 7, 10, 12, rm_, "Wide");  // picture 20 x 10, widget 10 x 12
  image.Draw();
  for (int32_t y = 0; y < 12; y++)
    for (int32_t x = 0; x < 10; x++)
      ASSERT_EQ(Back(5 + x, 7 + y), y < 10 ? GradientPixel(x, y) : 0u) << x << "," << y;
  EXPECT_EQ(Back(15, 7), Untouched);  // nothing right of the widget
  EXPECT_EQ(Back(5, 19), Untouched);  // nothing below it

  tagRECT r;
  image.GetClientRect(&r);
  EXPECT_EQ(r.left, 5);
  EXPECT_EQ(r.top, 7);
  // Right and bottom are exclusive: 5 + 10 = 15 and 7 + 12 = 19 are the first column and row
  // outside.
  EXPECT_EQ(r.right, 15);
  EXPECT_EQ(r.bottom, 19);
}

TEST_F(WidgetTest, StaticImageWithAMissingPictureIsBlack) {
  TStaticImage image(0, 0, 3, 3, rm_, "No such picture");
  image.Draw();
  EXPECT_EQ(Back(0, 0), 0u);
  EXPECT_EQ(Back(2, 2), 0u);
  EXPECT_EQ(Back(3, 3), Untouched);
}

// How the input dispatch drives a button: the left button going down or up
// over it, the pointer resting over it, or the pointer outside it.
enum Step { Down, Up, On, Away };

struct ButtonCase {
  const char* what;
  std::vector<Step> steps;
  bool pressed;
};

TEST_F(WidgetTest, ButtonCountsAPressOnlyWhenItGoesDownAndComesUpOverIt) {
  // A release outside reaches the button as another MouseAway, not as MouseLBUp. In the last case
  // leaving once cancels the press, even though the pointer returns before the release.
  const ButtonCase cases[] = {
      {"pressed and released inside", {Down, On, Up}, true},
      {"pressed inside, moved out, released outside", {Down, Away, Away}, false},
      {"pressed outside, moved in, released inside", {Away, On, Up}, false},
      {"pressed inside, left and came back, released inside", {Down, Away, On, Up}, false},
  };
  for (const ButtonCase& c : cases) {
    // A new button for each case, so that no held or pressed state carries over.
    TButton button(310, 400, 6, 4, rm_, "Normal", "Pressed");
    for (Step s : c.steps) {
      switch (s) {
        case Down:
          button.MouseLBDown(1, 1);
          break;
        case Up:
          button.MouseLBUp(1, 1);
          break;
        case On:
          button.MouseOn(1, 1, 1, 0);
          break;
        case Away:
          button.MouseAway();
          break;
      }
    }
    EXPECT_EQ(button.WasPressed(), c.pressed) << c.what;
    EXPECT_FALSE(button.WasPressed()) << c.what << ": a press is reported once";
  }
}

TEST_F(WidgetTest, ButtonShowsThePressedPictureWhileHeldAndPopsUpWhenLeft) {
  TButton button(310, 400, 6, 4, rm_, "Normal", "Pressed");
  button.Update();  // a new button draws itself
  EXPECT_EQ(Back(310, 400), NormalColour);
  button.MouseLBDown(0, 0);
  button.Update();
  // The far corner of the 6 x 4 button, (310 + 5, 400 + 3).
  EXPECT_EQ(Back(315, 403), PressedColour);
  button.MouseAway();
  button.Update();
  EXPECT_EQ(Back(315, 403), NormalColour);
  EXPECT_FALSE(button.WasPressed());
}

TEST_F(WidgetTest, ClickReportsOnePressWithoutChangingThePicture) {
  TButton button(310, 400, 6, 4, rm_, "Normal", "Pressed");
  // Uses up the redraw a new button still owes; without it Update would paint over the marker.
  button.Draw();
  FillBack(Untouched);
  button.Click();
  button.Update();  // nothing changed: no redraw
  EXPECT_EQ(Back(310, 400), Untouched);
  EXPECT_TRUE(button.WasPressed());
  EXPECT_FALSE(button.WasPressed());
}

struct FrameCase {
  uint32_t tick;
  int32_t pingPong;
  int32_t frame;
};

// Ping-pong runs through 30 steps and shows both end frames twice: tick 1500 is step 15, giving 29
// - 15 = 14, and tick 2900 is step 29, giving 0. Looping takes the step modulo 15 instead.
TEST(AnimationFrame, FifteenFramesAtDelay100LoopOrPingPong) {
  const FrameCase cases[] = {
      {0, 1, 0},
      {1400, 1, 14},
      {1500, 1, 14},
      {2900, 1, 0},
      {3000, 1, 0},
      {1600, 1, 13},
      {1500, 0, 0},
      {1400, 0, 14},
      {99, 0, 0},
      {100, 0, 1},
      // The clock's wrap-around stays inside the frames.
      {0xFFFFFFFFu, 0, static_cast<int32_t>(0xFFFFFFFFu / 100 % 15)},
      // Values other than 0 and 1 play ping-pong rather than reading past the frames.
      {1500, 2, 14},
  };
  for (const FrameCase& c : cases)
    EXPECT_EQ(AnimationFrame(c.tick, 100, 15, c.pingPong), c.frame)
        << "tick " << c.tick << " pp " << c.pingPong;
}

TEST(AnimationFrame, ADelayBelowOneMillisecondCountsAsOne) {
  EXPECT_EQ(AnimationFrame(7, 0, 15, 0), 7);
  EXPECT_EQ(AnimationFrame(7, -5, 15, 0), 7);
}

TEST_F(WidgetTest, AddFrameSkipsMissingNamesAndStopsAtTheCapacity) {
  TAnimatedImage image(0, 0, 4, 4, rm_, 2);
  image.Draw();  // no frames: draws nothing
  EXPECT_EQ(Back(0, 0), Untouched);
  image.AddFrame("Missing");
  image.AddFrame("F0");
  EXPECT_EQ(image.FrameCount(), 1);
  image.AddFrame("F1");
  image.AddFrame("F0");  // beyond the capacity of 2
  EXPECT_EQ(image.FrameCount(), 2);
  image.SetSpeed(100);
  // Tick 150 at delay 100 is step 1, the second frame. The missing name took up no slot.
  EXPECT_EQ(image.FrameAt(150), 1);
  image.ClearFrames();
  EXPECT_EQ(image.FrameCount(), 0);
}

TEST_F(WidgetTest, AnimatedImageDrawsTheFrameOfTheClockAndRedrawsOnlyWhenItChanges) {
  TAnimatedImage image(20, 30, 4, 4, rm_, 15);
  image.AddFrame("F0");
  image.AddFrame("F1");
  const uint32_t clock = 123457;
  image.SetClock(clock);
  const int32_t now = image.FrameAt(clock);
  image.Draw();
  // The expected colour follows FrameAt, so the test does not depend on the widget's initial
  // speed.
  EXPECT_EQ(Back(20, 30), now == 0 ? 0x000100u : 0x000200u);
  FillBack(Untouched);
  image.Update();  // the clock has not moved: same frame, no redraw
  EXPECT_EQ(Back(20, 30), Untouched);
  // A speed at which the clock shows the other frame: Update draws it.
  int32_t delay = 1;
  while (delay < 50 && AnimationFrame(clock, delay, 2, 0) == now) delay++;
  // The clock is odd, so delay 1 gives frame 1, while delay 2 gives step 61728 and frame 0. The
  // search therefore ends at 1 or 2, whichever frame was showing.
  ASSERT_NE(AnimationFrame(clock, delay, 2, 0), now);
  image.SetSpeed(delay);
  image.Update();
  EXPECT_EQ(Back(23, 33), image.FrameAt(clock) == 0 ? 0x000100u : 0x000200u);
}

TEST_F(WidgetTest, ObjectsWithoutARectangleContainNoPoint) {
  struct Plain final : TGUIObject {
  } plain;
  // Starts two units wide, so the width check fails if GetClientRect leaves the rectangle alone;
  // the point (0, 0) lies outside it either way.
  tagRECT r{1, 2, 3, 4};
  plain.GetClientRect(&r);
  EXPECT_FALSE(PtInRect(r, 0, 0));
  EXPECT_EQ(r.right - r.left, 0);
}

}  // namespace
