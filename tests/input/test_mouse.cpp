/*
 * Plays scripted input through the headless back end and checks how TMouse turns it into a
 * position, button states and a drawn cursor. Presenting moves the script on, so an event of frame
 * f is seen by the Step with that number, counted from 0. Script positions are absolute, but the
 * mouse works from the movement between them, starting at the screen centre. The cursor tests use
 * an empty script and look at the cursor's pixels or the back buffer.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "input/mouse.h"
#include "platform/platform.h"
#include "tests/support/screen_fixture.h"

namespace {

using platform::InputEvent;
using screen_test::Gradient;
using screen_test::Mask;
using screen_test::ScreenTest;
using screen_test::Solid;

constexpr uint32_t Untouched = 0xDEADBEEF;

InputEvent MoveTo(int32_t frame, int32_t x, int32_t y) {
  InputEvent e;
  e.frame = frame;
  e.kind = InputEvent::Move;
  e.x = x;
  e.y = y;
  return e;
}
InputEvent Event(int32_t frame, InputEvent::Kind kind, int32_t button = 0) {
  InputEvent e;
  e.frame = frame;
  e.kind = kind;
  e.button = button;
  return e;
}

// A mouse on the headless back end, driven by a script, one frame per Step.
class MouseTest : public ScreenTest {
 protected:
  void TearDown() override {
    // The mouse was given the output window, so it goes before the output is closed.
    mouse_.reset();
    platform::CloseOutput();
    ScreenTest::TearDown();
  }
  // Can be called again within a test: each call installs a new script and replaces the mouse,
  // which puts the pointer back at the centre.
  void Start(const std::vector<InputEvent>& script) {
    platform::Config config;
    config.headless = true;
    config.input = script;
    platform::Configure(config);
    platform::Window* window = platform::OpenOutput("test", 640, 480);
    mouse_ = std::make_unique<TMouse>(window, Video);
  }
  // One frame as the loop runs it: read the mouse, then present.
  const MYMOUSESTRUCT& Step() {
    mouse_->OneFrame();
    platform::Present(nullptr);
    // This refers to the mouse's live state, not a copy, so a reference kept across the next Step
    // shows the new values.
    return mouse_->State;
  }

  std::unique_ptr<TMouse> mouse_;
};

TEST_F(MouseTest, StartsAtTheScreenCentreWithButtonsFreeAndNoCursor) {
  Start({});
  EXPECT_EQ(mouse_->State.X, 320);
  EXPECT_EQ(mouse_->State.Y, 240);
  EXPECT_EQ(mouse_->State.button[0], mbFree);
  EXPECT_EQ(mouse_->CursorPicture(), nullptr);
  Step();
  EXPECT_EQ(mouse_->State.X, 320);
  EXPECT_EQ(mouse_->State._x, 0);
}

struct ClampCase {
  int32_t x1, y1;  // first scripted position (frame 0)
  int32_t x2, y2;  // second (frame 1)
  int32_t X, Y;    // where the pointer ends
};

TEST_F(MouseTest, MovementIsClampedToTheScreen) {
  const ClampCase cases[] = {
      {20, 240, -30, 240, 0, 240},      // 50 left from 20
      {320, 240, 1320, 240, 639, 240},  // 1000 right from the centre
      {320, 20, 320, -30, 320, 0},     {320, 240, 320, 1240, 320, 479},
      {320, 240, -700, 2000, 0, 479},  {10, 10, 639, 479, 639, 479},
  };
  for (const ClampCase& c : cases) {
    Start({MoveTo(0, c.x1, c.y1), MoveTo(1, c.x2, c.y2)});
    Step();
    EXPECT_EQ(mouse_->State.X, c.x1);
    const MYMOUSESTRUCT& s = Step();
    EXPECT_EQ(s.OldX, c.x1);
    EXPECT_EQ(s.OldY, c.y1);
    // The reported movement is not clamped: from 20 to -30 it is -50, while X stops at 0.
    EXPECT_EQ(s._x, c.x2 - c.x1);
    EXPECT_EQ(s.X, c.X) << c.x2 << "," << c.y2;
    EXPECT_EQ(s.Y, c.Y) << c.x2 << "," << c.y2;
  }
}

TEST_F(MouseTest, AHeldButtonReadsPressedDownDownReleasedFree) {
  // The script in frame order, as the back end takes it.
  Start({Event(1, InputEvent::Press, 0), Event(2, InputEvent::Press, 1), Event(3, InputEvent::Release, 1),
         Event(4, InputEvent::Release, 0)});
  // A press reads as mbPressed once and then as mbDown. The right button is let go on the very
  // next frame, so it passes from mbPressed to mbReleased with no mbDown between.
  const MBSTATE left[] = {mbFree, mbPressed, mbDown, mbDown, mbReleased, mbFree};
  const MBSTATE right[] = {mbFree, mbFree, mbPressed, mbReleased, mbFree, mbFree};
  for (int32_t frame = 0; frame < 6; frame++) {
    const MYMOUSESTRUCT& s = Step();
    EXPECT_EQ(s.button[0], left[frame]) << "frame " << frame;
    EXPECT_EQ(s.button[1], right[frame]) << "frame " << frame;
  }
}

// A click quicker than a frame is one press and one release, never lost.
TEST_F(MouseTest, AClickBetweenTwoReadsIsSeenOnce) {
  Start({Event(1, InputEvent::Press), Event(1, InputEvent::Release)});
  Step();
  // Both events belong to frame 1; the release is put off until the next read.
  EXPECT_EQ(Step().button[0], mbPressed);
  EXPECT_EQ(Step().button[0], mbReleased);
  EXPECT_EQ(Step().button[0], mbFree);
}

TEST_F(MouseTest, LosingTheFocusReleasesTheButtonsAndRegainingItBringsTheMouseBack) {
  // The script holds no Release, so the button counts as still down when the focus returns and a
  // new press is reported. The move of frame 4 falls in the background time and shows up only at
  // frame 6, as 80 pixels at once.
  Start({Event(1, InputEvent::Press), Event(3, InputEvent::FocusLost), MoveTo(4, 400, 300),
         Event(6, InputEvent::FocusGained)});
  struct Expect {
    MBSTATE left;
    int32_t x;
  };
  const Expect frames[] = {
      {mbFree, 320},    {mbPressed, 320},
      {mbDown, 320},    {mbReleased, 320},  // access lost: the held button comes up, no movement
      {mbFree, 320},    {mbFree, 320},      // in the background
      {mbPressed, 400},                     // focus back: the button still held, the movement arrives
      {mbDown, 400},
  };
  for (int32_t k = 0; k < 8; k++) {
    const MYMOUSESTRUCT& s = Step();
    EXPECT_EQ(s.button[0], frames[k].left) << "frame " << k;
    EXPECT_EQ(s.X, frames[k].x) << "frame " << k;
  }
}

class CursorTest : public MouseTest {
 protected:
  void SetUp() override {
    MouseTest::SetUp();
    screen_test::Picture arrow = Solid("Cursor Up", 32, 32, 0x00FFFFFF);
    arrow.pixels[0] = 0x00FF00FF;  // the key colour
    arrow.pixels[5] = 0x00FF00FF;
    rm_ = MakeArchive({arrow, Solid("Cursor Down", 32, 32, 0x00FFFFFF), Gradient("Cursor", 32, 32),
                       Mask("Cursor Mask", 32, 32, 0)});
    Start({});
  }
  // Needs a cursor to be set first, since CursorPicture is null until then.
  uint32_t CursorPixel(int32_t x, int32_t y) const { return mouse_->CursorPicture()->data[y * 32 + x]; }
  TResourceManager* rm_ = nullptr;
};

TEST_F(CursorTest, EdgeCursorsFadeFromTopToBottomAndKeepTheKeyTransparent) {
  mouse_->SetCursor(rm_, "Cursor Up", 10, 0);
  // The alpha at these rows is (31 - y) * 8: 248 at the top, 8 in row 30 and 0 in the last row.
  EXPECT_EQ(CursorPixel(1, 0) >> 24, 248u);
  EXPECT_EQ(CursorPixel(1, 30) >> 24, 8u);
  EXPECT_EQ(CursorPixel(1, 31) >> 24, 0u);
  EXPECT_EQ(CursorPixel(5, 0), 0x00FF00FFu);
  EXPECT_EQ(CursorPixel(0, 0), 0x00FF00FFu);
}

TEST_F(CursorTest, TheSameCursorIsNotSetAgainButAnotherOneIs) {
  mouse_->SetCursor(rm_, "Cursor Up", 10, 0);
  mouse_->SetCursor(rm_, "Cursor Up", 3, 3);  // ignored: same manager and name
  // The hot spot of the second call is dropped as well.
  EXPECT_EQ(mouse_->HotSpotX(), 10);
  EXPECT_EQ(CursorPixel(1, 0) >> 24, 248u);  // not faded twice
  mouse_->SetCursor(rm_, "Cursor Down", 10, 31);
  EXPECT_EQ(mouse_->CursorName(), "Cursor Down");
  EXPECT_EQ(mouse_->HotSpotY(), 31);
  mouse_->SetAlphaCursor(rm_, "Cursor", "Cursor Mask", 1, 0);
  EXPECT_EQ(mouse_->CursorName(), "Cursor");
  EXPECT_EQ(CursorPixel(3, 3) >> 24, 255u);  // the mask's alpha, no fade
}

TEST_F(CursorTest, DrawCursorDrawsNothingWhenHiddenOrWithoutAPicture) {
  mouse_->ShowCursor(1);
  mouse_->DrawCursor();  // no picture yet
  mouse_->SetAlphaCursor(rm_, "Cursor", "Cursor Mask", 1, 0);
  mouse_->HideCursor();
  mouse_->DrawCursor();
  // With its hot spot (1, 0) on (320, 240) the cursor would cover 319 to 350 across and 240 to 271
  // down, all inside this area.
  for (int32_t y = 230; y < 280; y++)
    for (int32_t x = 310; x < 360; x++) ASSERT_EQ(Back(x, y), Untouched);
  mouse_->ShowCursor(1);
  mouse_->DrawCursor();
  // The picture starts at x 319, so screen pixel (324, 242) shows picture pixel (5, 2).
  EXPECT_EQ(Back(320 + 4, 240 + 2), 0xFF000000u | screen_test::GradientPixel(5, 2));
}

TEST_F(CursorTest, ACursorMostlyOffTheScreenIsClipped) {
  mouse_->SetAlphaCursor(rm_, "Cursor", "Cursor Mask", 31, 31);
  mouse_->ShowCursor(1);
  // Sets the position directly, without a script. The picture then starts at (-31, -31), and just
  // its last pixel, (31, 31), lands on the screen.
  mouse_->State.X = mouse_->State.Y = 0;
  mouse_->DrawCursor();
  EXPECT_EQ(Back(0, 0), 0xFF000000u | screen_test::GradientPixel(31, 31));
  EXPECT_EQ(Back(1, 0), Untouched);
  EXPECT_EQ(Back(0, 1), Untouched);
}

TEST_F(CursorTest, ACursorNameTheArchiveDoesNotKnowIsFatal) {
  // The call runs in a child process, so this one goes on and can read the error file the child
  // left on disk. The empty pattern accepts any stderr output.
  EXPECT_EXIT(mouse_->SetCursor(rm_, "Cursor Sideways", 0, 0), ::testing::ExitedWithCode(1), "");
  EXPECT_NE(ReadWholeFile("errors.txt").find("Index out of range."), std::string::npos);
}

}  // namespace
