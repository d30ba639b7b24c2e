// Play allocates nothing: a scripted fight after start-up (walks, throws,
// hits, a death, edge cursors) runs without one call of operator new.
//
// This file replaces the global allocation functions of the test binary with
// counting ones. They count only while a test holds a CountingWindow open, so
// every other test is unaffected.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "app/screens.h"
#include "input/mouse.h"
#include "tests/support/scenario.h"
#include "view/feedback.h"

namespace {

// Both atomics are initialized at compile time, so operator new can read them even while other
// static objects are still being constructed.
std::atomic<bool> g_counting{false};
std::atomic<long> g_allocations{0};

// Counts the request before trying it, so a failed one counts too. A size of 0 becomes 1 because
// malloc(0) may return null, while operator new must return a real pointer or throw.
void* Allocate(std::size_t size) {
  if (g_counting.load(std::memory_order_relaxed)) g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}

void* AllocateAligned(std::size_t size, std::align_val_t align) {
  if (g_counting.load(std::memory_order_relaxed)) g_allocations.fetch_add(1, std::memory_order_relaxed);
  const std::size_t a = static_cast<std::size_t>(align);
  // Rounds the size up to a multiple of the alignment, as aligned_alloc requires: 40 bytes at
  // alignment 32 give (40 + 31) / 32 * 32 = 64.
  if (void* p = std::aligned_alloc(a, (size + a - 1) / a * a)) return p;
  throw std::bad_alloc();
}

// Allocations made between construction and Count().
class CountingWindow {
 public:
  // The counter is zeroed before counting starts. Flag and counter are global, so only one window
  // may be open at a time, and allocations from other threads count as well.
  CountingWindow() {
    g_allocations = 0;
    g_counting = true;
  }
  ~CountingWindow() { g_counting = false; }
  // A copy's destructor would stop the counting while the original was still open.
  CountingWindow(const CountingWindow&) = delete;
  CountingWindow& operator=(const CountingWindow&) = delete;
  // Closes the window before reading, so whatever the caller does with the result is not counted.
  long Count() {
    g_counting = false;
    return g_allocations.load();
  }
};

}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
// Must report failure as null, so the exception from Allocate() ends here.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new(std::size_t size, std::align_val_t a) { return AllocateAligned(size, a); }
void* operator new[](std::size_t size, std::align_val_t a) { return AllocateAligned(size, a); }
// Memory from malloc and from aligned_alloc is both released with free, so the delete forms need
// not know which one supplied it.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

namespace {

using gametest::GameSession;
using gametest::Script;

// With sound the mixer and the WAV file's writes join every frame; with the
// feedback its texts, marks and labels.
void Fight(bool sound, bool feedback = false) {
  SetFeedback(feedback);
  audio::TSoundSettings settings;
  if (sound) settings.wavFile = "fight.wav";
  SetSoundSettings(settings);
  GameSetup setup;
  setup.soundArchive = sound;
  Script script(gametest::LevelSizeJ());
  script.ClickTile(2, 27, 13, 0);                                         // walk one diagonal step
  for (int32_t f = 80; f < 200; f += 30) script.ClickTile(f, 29, 12, 0);  // four fireballs
  script.ClickTile(230, 28, 13, 0);                                       // another walk
  script.ClickTile(260, 28, 9, 0);                                        // select another unit
  script.ClickTile(280, 29, 9, 1);                                        // a free turn
  script.Move(300, 560, 300).Click(302, 0);                               // see-through walls
  script.Key(320, "return", true).Key(323, "return", false);              // the enemy's turn
  script.ClickTile(360, 26, 6, 0);                                        // the enemy selects its unit
  script.Move(390, 2, 240).Move(420, 320, 4).Move(450, 637, 477);         // edge cursors while scrolling
  GameSession game(script, setup);
  GameSession::Place(0, 26, 12, 5);
  GameSession::Place(1, 28, 9, 5);
  GameSession::Place(3, 29, 12, 5);
  GameSession::Place(4, 26, 6, 5);
  THM* enemy = GameSession::Unit(3);
  enemy->Health = 20;
  int32_t hits = 0, throws = 0, bullets = 0, health = enemy->Health;
  bool moved = false, cursorChanged = false, otherSelected = false, enemySelected = false, seeThrough = false;
  const std::string firstCursor = Mouse->CursorName();
  long allocations = 0;
  {
    CountingWindow window;
    for (int32_t frame = 0; frame < 480; ++frame) {
      game.Frame();
      if (Map->Bullets > bullets) ++throws;
      bullets = Map->Bullets;
      if (GameSession::Unit(3) && GameSession::Unit(3)->Health < health) ++hits, health -= 5;
      moved = moved || GameSession::Unit(0)->PosI != 26;
      cursorChanged = cursorChanged || Mouse->CursorName() != firstCursor;
      otherSelected = otherSelected || SW->GetHM() == GameSession::Unit(1);
      enemySelected = enemySelected || SW->GetHM() == GameSession::Unit(4);
      seeThrough = seeThrough || MW->GetTransparentWalls() != 0;
    }
    allocations = window.Count();
  }
  EXPECT_EQ(allocations, 0);
  EXPECT_TRUE(moved);
  EXPECT_EQ(throws, 4);
  EXPECT_EQ(hits, 4);
  EXPECT_TRUE(cursorChanged);
  EXPECT_TRUE(otherSelected);
  EXPECT_TRUE(enemySelected);
  EXPECT_TRUE(seeThrough);
  EXPECT_EQ(GameSession::Unit(1)->GetDir(), 3) << "turned east";
  EXPECT_EQ(GameSession::Unit(3), nullptr) << "the enemy died and left the map";
  EXPECT_EQ(audio::SoundOn(), sound);
  if (feedback) {
    EXPECT_GT(GameFeedback().LinesShown(MW->ViewClock(platform::GetTickCount())), 0);
  }
  game.ShutDown();
  SetSoundSettings({});
  SetFeedback(false);
  if (sound) {
    EXPECT_GT(ReadWholeFile((game.Dir() / "fight.wav").string()).size(), 44u + 4 * 22050 * 7);
  }
}

TEST(NoAllocationInPlay, AScriptedFightAllocatesNothingAfterStartUp) {
  if (!gametest::DataBuilt()) GTEST_SKIP() << "the game data has not been built";
  Fight(false);
}

TEST(NoAllocationInPlay, NorWithItsSound) {
  if (!gametest::DataBuilt()) GTEST_SKIP() << "the game data has not been built";
  Fight(true);
}

TEST(NoAllocationInPlay, NorWithTheOnScreenFeedback) {
  if (!gametest::DataBuilt()) GTEST_SKIP() << "the game data has not been built";
  Fight(false, true);
}

}  // namespace

namespace {

// Menus draw from what their screens made when they opened: frames of the
// title, of the pause menu over the match, and of the slot screen with its
// pictures, the pointer moving over their rows, allocate nothing.
TEST(NoAllocationInPlay, FramesOfTheMenusAllocateNothing) {
  if (!gametest::DataBuilt()) GTEST_SKIP() << "the game data has not been built";
  SetTitleStart(true);
  // Title; Start from the set-up (New game, up twice to Start); pause; Save game; slot 1.
  std::string s;
  auto key = [&](int32_t frame, const char* name) {
    s += std::to_string(frame) + " key down " + name + "\n" + std::to_string(frame + 1) + " key up " + name +
         "\n";
  };
  key(10, "return");
  key(14, "up");
  key(18, "up");
  key(22, "return");
  key(30, "f10");
  key(40, "down");
  key(44, "return");
  key(48, "return");
  ::GameSession game(s);
  const struct {
    int32_t from, to;
    TScreen screen;
    bool overRows;  // the pointer crosses the rows (only where no key follows)
  } spans[] = {{2, 10, TScreen::Title, false},
               {24, 30, TScreen::Match, false},
               {32, 40, TScreen::Pause, false},
               {50, 80, TScreen::Slots, true}};
  int32_t frame = 0;
  for (const auto& span : spans) {
    for (; frame < span.from; frame++) game.RunFrames(1);
    ASSERT_EQ(GameScreen(), span.screen) << frame;
    for (int32_t f = frame; f < span.to; f++) {
      platform::InputEvent move{};
      move.frame = f;
      move.kind = platform::InputEvent::Move;
      move.x = span.overRows ? 60 + 8 * (f % 40) : 20 + f % 40;
      move.y = span.overRows ? 150 + 6 * (f % 40) : 20 + f % 40;
      platform::PushHeadlessInput(move);
    }
    CountingWindow window;
    for (; frame < span.to; frame++) game.RunFrames(1);
    EXPECT_EQ(window.Count(), 0) << "frames " << span.from << ".." << span.to;
  }
  SetTitleStart(false);
}

}  // namespace
