/*
 * Tests how one pass of input dispatch turns the mouse state into a cursor, scroll requests,
 * screen object events and the end of a turn. The fixtures build on each other: the first swaps
 * the program's globals for test objects and restores them afterwards, the next adds a battle of
 * two humans, and the last drives a real mouse object from scripted input events. Tests either
 * write the mouse state directly and run a pass, or step whole frames, where input read at the end
 * of one frame takes effect in the next. Recording objects keep the events they receive as text,
 * so order and coordinates are compared together.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/globals.h"
#include "app/input_dispatch.h"
#include "battle/battle.h"
#include "gui/widgets.h"
#include "input/mouse.h"
#include "map/map.h"
#include "platform/platform.h"
#include "tests/support/screen_fixture.h"

namespace {

using screen_test::Mask;
using screen_test::ScreenTest;
using screen_test::Solid;

// A screen object that writes down the events it receives.
class Recorder final : public TGUIObject {
 public:
  explicit Recorder(tagRECT rect) : rect_(rect) {}
  // The rectangle is in screen coordinates, while the logged positions are relative to its left
  // top corner.
  void GetClientRect(tagRECT* rect) override { *rect = rect_; }
  void MouseOn(int32_t x, int32_t y, int32_t, int32_t) override { Log("On", x, y); }
  void MouseAway() override { events.push_back("Away"); }
  void MouseLBDown(int32_t x, int32_t y) override { Log("LBDown", x, y); }
  void MouseLBUp(int32_t x, int32_t y) override { Log("LBUp", x, y); }
  void MouseRBDown(int32_t x, int32_t y) override { Log("RBDown", x, y); }
  void MouseRBUp(int32_t x, int32_t y) override { Log("RBUp", x, y); }

  std::vector<std::string> events;

 private:
  void Log(const char* what, int32_t x, int32_t y) {
    events.push_back(std::string(what) + " " + std::to_string(x) + "," + std::to_string(y));
  }
  tagRECT rect_;
};

// Objects without rectangles of their own.
class Plain final : public TGUIObject {
 public:
  void MouseAway() override { away++; }
  int32_t away = 0;
};

using Events = std::vector<std::string>;

// The screen of the game as the dispatch sees it: the cursor archive as RM,
// a mouse whose state the test sets, and a GUI object list the test fills.
class DispatchTest : public ScreenTest {
 protected:
  // The globals are saved before they are replaced, so that TearDown can put them back. RM must
  // hold the test archive before the button is made, because the button is given RM to find its
  // two pictures in.
  void SetUp() override {
    ScreenTest::SetUp();
    platform::Config config;
    config.headless = true;
    platform::Configure(config);
    std::vector<screen_test::Picture> pictures = {Mask("Cursor Mask", 32, 32, 0),
                                                  Solid("Button EndTurn normal", 55, 45, 0x00AA0000),
                                                  Solid("Button EndTurn pressed", 55, 45, 0x0000AA00)};
    // Dispatch asks for cursors by name, so the archive needs all nine. At 32 by 32 pixels, a hot
    // spot of 31 is the last row or column.
    for (const char* name : {"Cursor", "Cursor Up", "Cursor Left", "Cursor Right", "Cursor Down",
                             "Cursor UpLeft", "Cursor UpRight", "Cursor DownLeft", "Cursor DownRight"})
      pictures.push_back(Solid(name, 32, 32, 0x00FFFFFF));
    previousRM_ = RM;
    RM = MakeArchive(pictures);
    previousMouse_ = Mouse;
    // There is no window behind this mouse: its state is whatever Pointer writes.
    mouse_ = std::make_unique<TMouse>(nullptr, Video);
    Mouse = mouse_.get();
    previousButton_ = DoneButton;
    button_ =
        std::make_unique<TButton>(310, 400, 55, 45, RM, "Button EndTurn normal", "Button EndTurn pressed");
    DoneButton = button_.get();
    previousBattle_ = Battle;
    // The plain dispatch tests run with no battle at all; EndTurnTest sets one after this.
    Battle = nullptr;
    TotalGUIObjects = 0;
    ScrollX = ScrollY = 0;
  }
  // The list is emptied first because it holds plain pointers to objects local to the test body,
  // which are gone by now. Each global is pointed back before the object it referred to is
  // destroyed.
  void TearDown() override {
    TotalGUIObjects = 0;
    Battle = previousBattle_;
    DoneButton = previousButton_;
    button_.reset();
    Mouse = previousMouse_;
    mouse_.reset();
    RM = previousRM_;
    ScreenTest::TearDown();
  }

  // The list does not own the object, which must outlive the last pass that uses it. There is no
  // bounds check here.
  void Add(TGUIObject* obj) { GUIObject[TotalGUIObjects++] = obj; }
  // A button left out is set to mbFree, so a press from an earlier call does not carry over.
  void Pointer(int32_t x, int32_t y, MBSTATE lb = mbFree, MBSTATE rb = mbFree) {
    Mouse->State.X = x;
    Mouse->State.Y = y;
    Mouse->State.button[0] = lb;
    Mouse->State.button[1] = rb;
  }

  std::unique_ptr<TMouse> mouse_;
  std::unique_ptr<TButton> button_;
  TResourceManager* previousRM_ = nullptr;
  TMouse* previousMouse_ = nullptr;
  TButton* previousButton_ = nullptr;
  TBattle* previousBattle_ = nullptr;
};

// A pointer position, then the cursor, hot spot and scroll request expected there.
struct EdgeCaseRow {
  int32_t x, y;
  const char* cursor;
  int32_t hsx, hsy;
  int32_t dx, dy;
};

// The rows pin both sides of each limit. The frame is 10 pixels wide: x = 9 scrolls left and x =
// 10 does not, x = 629 is inside and x = 630 scrolls right. Along an edge the corners take 100
// pixels: (99, 9) is still UpLeft but (100, 9) is Up, and (539, 479) is Down but (540, 479) is
// DownRight.
TEST_F(DispatchTest, TheOuterFrameShowsAnArrowAndRequestsScrolling) {
  const EdgeCaseRow rows[] = {
      {5, 5, "Cursor UpLeft", 1, 0, -1, -1},      {5, 240, "Cursor Left", 0, 10, -1, 0},
      {320, 2, "Cursor Up", 10, 0, 0, -1},        {635, 475, "Cursor DownRight", 31, 31, 1, 1},
      {50, 475, "Cursor DownLeft", 0, 31, -1, 1}, {635, 5, "Cursor UpRight", 31, 0, 1, -1},
      {635, 240, "Cursor Right", 31, 10, 1, 0},   {320, 470, "Cursor Down", 10, 31, 0, 1},
      {9, 240, "Cursor Left", 0, 10, -1, 0},      {10, 240, "Cursor", 1, 0, 0, 0},
      {99, 9, "Cursor UpLeft", 1, 0, -1, -1},     {100, 9, "Cursor Up", 10, 0, 0, -1},
      {539, 479, "Cursor Down", 10, 31, 0, 1},    {540, 479, "Cursor DownRight", 31, 31, 1, 1},
      {629, 469, "Cursor", 1, 0, 0, 0},           {630, 379, "Cursor Right", 31, 10, 1, 0},
  };
  for (const EdgeCaseRow& r : rows) {
    // Dispatch adds to the requests instead of setting them, so a row would otherwise inherit the
    // sum of those before it.
    ScrollX = ScrollY = 0;
    Pointer(r.x, r.y);
    ProcessMouse();
    EXPECT_EQ(Mouse->CursorName(), r.cursor) << r.x << "," << r.y;
    EXPECT_EQ(Mouse->HotSpotX(), r.hsx) << r.x << "," << r.y;
    EXPECT_EQ(Mouse->HotSpotY(), r.hsy) << r.x << "," << r.y;
    EXPECT_EQ(ScrollX, r.dx) << r.x << "," << r.y;
    EXPECT_EQ(ScrollY, r.dy) << r.x << "," << r.y;
  }
}

TEST_F(DispatchTest, TheEdgeAddsToTheKeyboardsRequest) {
  ScrollX = -1;  // the left arrow key
  Pointer(5, 240);
  ProcessMouse();
  EXPECT_EQ(ScrollX, -2);
  EXPECT_EQ(ScrollY, 0);
}

// The check compares addresses, not pixels: the second pass must leave the very same picture in
// place.
TEST_F(DispatchTest, TheSameCursorIsNotLoadedAgain) {
  Pointer(320, 2);
  ProcessMouse();
  const MYSURFACE* up = Mouse->CursorPicture();
  ProcessMouse();
  EXPECT_EQ(Mouse->CursorPicture(), up);
}

// The point (320, 420) lies in both the logo and the button: 320 - 100 = 220 and 420 - 330 = 90
// for the logo, 320 - 310 = 10 and 420 - 400 = 20 for the button. The map ends at y = 330, so it
// hears Away.
TEST_F(DispatchTest, OverlappingObjectsBothGetTheEventsInTheirOwnCoordinates) {
  Recorder logo(tagRECT{100, 330, 400, 470});
  Recorder button(tagRECT{310, 400, 365, 445});
  Recorder map(tagRECT{10, 10, 490, 330});
  Add(&map);
  Add(&logo);
  Add(&button);
  Pointer(320, 420, mbPressed);
  ProcessMouse();
  EXPECT_EQ(logo.events, (Events{"On 220,90", "LBDown 220,90"}));
  EXPECT_EQ(button.events, (Events{"On 10,20", "LBDown 10,20"}));
  EXPECT_EQ(map.events, (Events{"Away"}));
}

struct ButtonEdgeRow {
  MBSTATE lb, rb;
  Events events;
};

// mbPressed and mbReleased are the edges that give an event; mbDown and mbFree are steady states
// that give none. MouseOn comes before the button events, and the left button's event before the
// right one's. The pointer at (15, 16) is (5, 6) within the object.
TEST_F(DispatchTest, EachButtonEdgeGivesOneEventAndAHeldButtonNone) {
  const ButtonEdgeRow rows[] = {
      {mbFree, mbFree, {"On 5,6"}},
      {mbDown, mbDown, {"On 5,6"}},
      {mbPressed, mbFree, {"On 5,6", "LBDown 5,6"}},
      {mbReleased, mbFree, {"On 5,6", "LBUp 5,6"}},
      {mbFree, mbPressed, {"On 5,6", "RBDown 5,6"}},
      {mbDown, mbReleased, {"On 5,6", "RBUp 5,6"}},
      {mbReleased, mbPressed, {"On 5,6", "LBUp 5,6", "RBDown 5,6"}},
  };
  for (const ButtonEdgeRow& r : rows) {
    Recorder obj(tagRECT{10, 10, 490, 330});
    // The recorder of the previous row no longer exists, so its entry must be dropped before the
    // next pass.
    TotalGUIObjects = 0;
    Add(&obj);
    Pointer(15, 16, r.lb, r.rb);
    ProcessMouse();
    EXPECT_EQ(obj.events, r.events) << r.lb << " " << r.rb;
  }
}

TEST_F(DispatchTest, ObjectsAwayFromThePointerHearSoInEveryFrame) {
  Recorder map(tagRECT{10, 10, 490, 330});
  Recorder status(tagRECT{490, 10, 630, 470});
  Plain plain;  // no rectangle: never under the pointer
  Add(&map);
  Add(&status);
  Add(&plain);
  for (int frame = 0; frame < 3; frame++) {
    Pointer(200, 100 + frame);
    ProcessMouse();
  }
  // With no button changing, the object under the pointer gets a single On event per pass.
  EXPECT_EQ(map.events.size(), 3u);
  EXPECT_EQ(status.events, (Events{"Away", "Away", "Away"}));
  EXPECT_EQ(plain.away, 3);
}

// The end-turn button with a battle of two human players.
class EndTurnTest : public DispatchTest {
 protected:
  // The base fixture sets Battle to null, so the battle goes in after it. The indexes of the
  // player on turn keep their initial values, which the Enter test relies on to mean Human 1.
  void SetUp() override {
    DispatchTest::SetUp();
    map_ = std::make_unique<TMap>(Video);
    human1_ = std::make_unique<THumanPlayer>(map_.get(), "Human 1");
    human2_ = std::make_unique<THumanPlayer>(map_.get(), "Human 2");
    battle_.Player[0] = human1_.get();
    battle_.Player[1] = human2_.get();
    battle_.Players = 2;
    Battle = &battle_;
    Add(button_.get());
  }
  void TearDown() override {
    Battle = nullptr;
    DispatchTest::TearDown();
  }
  // Presses and releases the end-turn button over two frames.
  void ClickButton() {
    // The point is inside the button, which spans x from 310 and y from 400. Two passes are needed
    // because the turn ends on the release, not on the press.
    Pointer(320, 420, mbPressed);
    ProcessInput();
    Pointer(320, 420, mbReleased);
    ProcessInput();
  }

  std::unique_ptr<TMap> map_;
  std::unique_ptr<THumanPlayer> human1_, human2_;
  TBattle battle_;
};

TEST_F(EndTurnTest, AClickOnTheButtonEndsTheTurnOfTheHumanOnTurn) {
  battle_.ActivePlayer = battle_.ActiveHumanPlayer = 1;
  ClickButton();
  EXPECT_TRUE(human2_->TurnFinished());
  EXPECT_FALSE(human1_->TurnFinished());
}

// Player 1 is on turn while the active human is still 0, which dispatch takes as no human being on
// turn. The click must be used up in that pass: if it stayed pending, it would end Human 2's turn
// as soon as the indexes agree.
TEST_F(EndTurnTest, APressWhileNoHumanIsOnTurnIsDroppedAndNotSeenLater) {
  battle_.ActivePlayer = 1;
  battle_.ActiveHumanPlayer = 0;
  ClickButton();
  EXPECT_FALSE(human2_->TurnFinished());
  EXPECT_FALSE(human1_->TurnFinished());
  battle_.ActiveHumanPlayer = 1;  // a human comes on turn
  Pointer(200, 200);
  ProcessInput();
  EXPECT_FALSE(human2_->TurnFinished());
}

// Here the two indexes agree, yet the player they name is not human, so matching indexes alone
// must not lead to a finished turn. The press is still collected, which the last check shows.
TEST_F(EndTurnTest, APressWhileAComputerIsOnTurnIsCollectedAndDropped) {
  TComputerPlayer computer;
  battle_.Player[1] = &computer;
  battle_.ActivePlayer = battle_.ActiveHumanPlayer = 1;
  DoneButton->Click();
  ProcessInput();  // dropped; nothing to call
  EXPECT_FALSE(DoneButton->WasPressed());
}

TEST_F(EndTurnTest, EnterClicksTheButtonAsAMouseClickWould) {
  DoneButton->Click();
  // The pointer is away from the button, so only the Click call can end the turn.
  Pointer(200, 200);
  ProcessInput();
  EXPECT_TRUE(human1_->TurnFinished());
}

}  // namespace

namespace {

// The mouse, the dispatch and the end-turn button together on a scripted
// pointer, frame by frame in the frame loop's order: dispatch with the state
// read at the end of the previous frame, then read the mouse, then present.
class ScriptedDispatchTest : public EndTurnTest {
 protected:
  // The script must be configured before the output is opened and the mouse is made on its window.
  // This mouse replaces the windowless one from SetUp, so the global has to be pointed at it
  // again.
  void Start(const std::vector<platform::InputEvent>& script) {
    platform::Config config;
    config.headless = true;
    config.input = script;
    platform::Configure(config);
    platform::Window* window = platform::OpenOutput("test", 640, 480);
    mouse_ = std::make_unique<TMouse>(window, Video);
    Mouse = mouse_.get();
  }
  void Frame() {
    // Requests last for one frame; without this the edge would add to them in every frame.
    ScrollX = ScrollY = 0;
    ProcessInput();
    Mouse->OneFrame();
    platform::Present(nullptr);
  }
};

// Press and release events can leave x and y at 0: the click test shows that the position of the
// earlier move still holds.
platform::InputEvent Scripted(int32_t frame, platform::InputEvent::Kind kind, int32_t x = 0, int32_t y = 0) {
  platform::InputEvent e;
  e.frame = frame;
  e.kind = kind;
  e.x = x;
  e.y = y;
  return e;
}

TEST_F(ScriptedDispatchTest, AMoveToTheEdgeChangesTheCursorInTheNextFrame) {
  using K = platform::InputEvent;
  // The move of frame 1 is read at the end of that frame, so the third name, frame 2, is the first
  // to change. The move back in frame 3 shows in frame 4 in the same way.
  Start({Scripted(1, K::Move, 635, 240), Scripted(3, K::Move, 320, 240)});
  const char* expected[] = {"Cursor", "Cursor", "Cursor Right", "Cursor Right", "Cursor"};
  for (const char* name : expected) {
    Frame();
    EXPECT_EQ(Mouse->CursorName(), name);
  }
}

TEST_F(ScriptedDispatchTest, AScriptedClickOnTheButtonFinishesTheTurn) {
  using K = platform::InputEvent;
  Start({Scripted(0, K::Move, 320, 420), Scripted(1, K::Press), Scripted(3, K::Release)});
  for (int32_t frame = 0; frame < 4; frame++) {
    Frame();
    EXPECT_FALSE(human1_->TurnFinished()) << "frame " << frame;
    // The press of frame 1 reaches the button in frame 2, and it stays down through frame 3.
    EXPECT_EQ(DoneButton->IsDown(), frame >= 2) << "frame " << frame;
  }
  Frame();  // the release read at the end of frame 3 reaches the button now
  EXPECT_TRUE(human1_->TurnFinished());
  EXPECT_FALSE(DoneButton->IsDown());
}

}  // namespace

namespace {

// Every cursor the dispatch may ask for is in the game's archive: a missing
// one would end the program the first time the pointer reached that edge.
TEST_F(DispatchTest, EveryEdgeCursorIsInTheGameArchive) {
  const std::string path = std::string(VORN_DATA_DIR) + "/vornmain.res";
  if (!std::filesystem::exists(path)) GTEST_SKIP() << "the game data has not been built";
  TResourceManager game(path.c_str(), video_.get());
  RM = &game;
  // The middle comes first and last. An unchanged cursor is not loaded again, so the last visit,
  // coming from a corner, is the one that asks for the plain cursor anew.
  const int32_t points[][2] = {{320, 240}, {320, 2}, {5, 240}, {635, 240}, {320, 475},
                               {5, 5},     {635, 5}, {5, 475}, {635, 475}, {320, 240}};
  for (const auto& p : points) {
    Pointer(p[0], p[1]);
    ProcessMouse();
    ASSERT_NE(Mouse->CursorPicture(), nullptr);
    EXPECT_EQ(Mouse->CursorPicture()->kx, 32) << Mouse->CursorName();
    EXPECT_EQ(Mouse->CursorPicture()->ky, 32) << Mouse->CursorName();
  }
}

}  // namespace
