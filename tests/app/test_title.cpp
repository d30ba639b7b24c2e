// The title screen and its menus, played from scripted input: the menu rows
// under keys and the mouse, the walk from the title through the set-up into a
// match, the pause menu that stops the game's time, the save slots (saved,
// damaged, loaded from the title), the kept settings, and the option table
// that every option shaping the game is reached from.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/menu.h"
#include "app/options.h"
#include "app/screens.h"
#include "app/settings.h"
#include "app/slots.h"
#include "app/title.h"
#include "battle/battle.h"
#include "battle/level_choice.h"
#include "gui/text.h"
#include "map/map.h"
#include "resource/resource.h"
#include "tests/support/game_session.h"
#include "tests/support/scenario.h"
#include "units/hm.h"
#include "video/video.h"

namespace {

TEST(Menu, KeysMoveOverTextRowsWrapAndStepSettings) {
  TMenu m;
  m.Add(1, "New game");
  m.Add(2, "a line", false);
  m.AddSetting(3, "Side 1", {"Human", "Computer"}, 0);
  m.Add(4, "Quit");
  EXPECT_EQ(m.SelectedId(), 1);
  const struct {
    TMenuKey key;
    int32_t selected;
    TMenuEventKind event;
    std::string text3;
  } steps[] = {
      {TMenuKey::Down, 3, TMenuEventKind::None, "Side 1: Human"},  // the text line is skipped
      {TMenuKey::Right, 3, TMenuEventKind::Changed, "Side 1: Computer"},
      {TMenuKey::Right, 3, TMenuEventKind::Changed, "Side 1: Human"},  // choices wrap
      {TMenuKey::Left, 3, TMenuEventKind::Changed, "Side 1: Computer"},
      {TMenuKey::Enter, 3, TMenuEventKind::Changed, "Side 1: Human"},
      {TMenuKey::Down, 4, TMenuEventKind::None, "Side 1: Human"},
      {TMenuKey::Down, 1, TMenuEventKind::None, "Side 1: Human"},  // rows wrap
      {TMenuKey::Up, 4, TMenuEventKind::None, "Side 1: Human"},
      {TMenuKey::Enter, 4, TMenuEventKind::Activated, "Side 1: Human"},
      {TMenuKey::Escape, 4, TMenuEventKind::Back, "Side 1: Human"},
  };
  for (const auto& s : steps) {
    const TMenuEvent e = m.OnKey(s.key);
    EXPECT_EQ(m.SelectedId(), s.selected);
    EXPECT_EQ(e.Kind, s.event);
    EXPECT_EQ(m.Find(3)->Text, s.text3);
  }
}

TEST(Menu, ThePointerChoosesTheRowUnderItAndAPressActivatesIt) {
  TMenu m;
  m.Add(1, "New game");
  m.Add(2, "Load game");
  m.Add(3, "text", false);
  int32_t x0, y0, x1, y1;
  m.RowRect(1, &x0, &y0, &x1, &y1);
  EXPECT_EQ(x1 - x0, TMenuText::Width("Load game"));
  EXPECT_EQ(m.OnMouse((x0 + x1) / 2, y0 + 1, false).Kind, TMenuEventKind::None);
  EXPECT_EQ(m.SelectedId(), 2);
  const TMenuEvent e = m.OnMouse((x0 + x1) / 2, y1 - 1, true);
  EXPECT_EQ(e.Kind, TMenuEventKind::Activated);
  EXPECT_EQ(e.Id, 2);
  m.RowRect(2, &x0, &y0, &x1, &y1);
  EXPECT_EQ(m.OnMouse(x0 + 1, y0 + 1, true).Kind, TMenuEventKind::None);  // a text line takes no press
  EXPECT_EQ(m.SelectedId(), 2);
}

TEST(Settings, LinesParseWithinTheirRangesAndBadOnesAreSkipped) {
  const struct {
    const char* text;
    int32_t scale;
    bool full;
    int32_t fps;
  } cases[] = {
      {"", 2, true, 0},
      {"scale 3\nfullscreen 0\nfps 60\n", 3, false, 60},
      {"scale 17\nfps -1\nfullscreen 2\n", 2, true, 0},
      {"scale 1\nvolume 50\ngarbage\nfps 1000", 1, true, 1000},
      {"scale 99999999999\n", 2, true, 0},
  };
  for (const auto& c : cases) {
    const settings::TSettings s = settings::Parse(c.text);
    EXPECT_EQ(s.Scale, c.scale) << c.text;
    EXPECT_EQ(s.FullScreen, c.full) << c.text;
    EXPECT_EQ(s.Fps, c.fps) << c.text;
    const settings::TSettings back = settings::Parse(settings::Format(s));
    EXPECT_EQ(back.Scale, s.Scale);
    EXPECT_EQ(back.FullScreen, s.FullScreen);
    EXPECT_EQ(back.Fps, s.Fps);
  }
}

TEST(SlotInfo, ADescriptionReadsBackAndADamagedOneIsRefused) {
  slots::TSlotInfo info;
  info.Level = "arena.map";
  info.Turn = 7;
  info.Side = "Computer 2";
  info.Date = "2027-01-03 10:22";
  info.Kinds = {PlayerKind::Human, PlayerKind::Computer};
  info.Rules = TRuleSet::Tactics;
  info.GameSize = 1234;
  info.GameCrc = 0xDEADBEEF;
  info.Thumb.assign(slots::ThumbW * slots::ThumbH, 0x123456);
  const std::vector<uint8_t> bytes = slots::EncodeInfo(info);
  slots::TSlotInfo back;
  std::string why;
  ASSERT_TRUE(slots::ParseInfo(bytes.data(), bytes.size(), &back, &why)) << why;
  EXPECT_EQ(back.Level, "arena.map");
  EXPECT_EQ(back.Turn, 7);
  EXPECT_EQ(back.Side, "Computer 2");
  EXPECT_EQ(back.Date, info.Date);
  EXPECT_EQ(back.Kinds, info.Kinds);
  EXPECT_EQ(back.Rules, TRuleSet::Tactics);
  EXPECT_EQ(back.GameSize, 1234u);
  EXPECT_EQ(back.GameCrc, 0xDEADBEEFu);
  EXPECT_EQ(back.Thumb, info.Thumb);
  const std::string text(bytes.begin(), bytes.end());
  const struct {
    const char* from;
    const char* to;
  } damage[] = {{"VORN SLOT 1", "VORN SLOT 9"},
                {"turn 7", "turn x"},
                {"kinds human", "kinds robot"},
                {"rules tactics", "rules loose"},
                {"crc ", "crc -"},
                {"picture 120 80", "picture 9 9"},
                {"side ", "sid "}};
  for (const auto& d : damage) {
    std::string bad = text;
    bad.replace(bad.find(d.from), std::strlen(d.from), d.to);
    EXPECT_FALSE(slots::ParseInfo(reinterpret_cast<const uint8_t*>(bad.data()), bad.size(), &back, &why))
        << d.to;
  }
  EXPECT_FALSE(slots::ParseInfo(bytes.data(), bytes.size() - 1, &back, &why));  // the picture cut short
}

// A session that opens on the title, as the desktop does.
class TitleTest : public gametest::TitleStartTest {
 protected:
  static std::string Keys(int32_t frame, const char* key) {
    return std::to_string(frame) + " key down " + key + "\n" + std::to_string(frame + 1) + " key up " + key +
           "\n";
  }
};

TEST_F(TitleTest, TheTitleDrawsItsPictureAndTheChosenRowLit) {
  GameSession game("0 move 600 20\n");
  game.RunFrames(3);
  EXPECT_EQ(GameScreen(), TScreen::Title);
  EXPECT_EQ(menus::CurrentMenu().SelectedId(), menus::RowNewGame);
  MYSURFACE* title = RM->GetSurface(RM->GetIndexByName("Title Screen"));
  MYSURFACE* lit = RM->GetSurface(RM->GetIndexByName("Menu Font Lit"));
  const MYSURFACE* back = Video->lpDDSBack;
  int32_t x0, y0, x1, y1;
  menus::CurrentMenu().RowRect(0, &x0, &y0, &x1, &y1);
  int32_t differ = 0, outside = 0, litPixels = 0;
  for (int32_t y = 0; y < 480; y++)
    for (int32_t x = 0; x < 640; x++) {
      const uint32_t p = back->data[y * 640 + x] & 0xFFFFFF, t = title->data[y * 640 + x] & 0xFFFFFF;
      const bool inRows = x >= 150 && x < 490 && y >= 190 && y < 370;
      const bool cursor = x >= 590 && y < 60;
      if (p != t && !inRows && !cursor) outside++;
      if (p != t) differ++;
    }
  // The lit glyph of 'N' stands at the first row's first cell.
  const int32_t cell = 'N' - ' ';
  for (int32_t y = 0; y < TMenuText::CellH; y++)
    for (int32_t x = 0; x < TMenuText::CellW; x++) {
      const uint32_t g = lit->data[y * lit->kx + cell * TMenuText::CellW + x] & 0xFFFFFF;
      if (g == (lit->data[0] & 0xFFFFFF)) continue;
      litPixels++;
      EXPECT_EQ(back->data[(y0 + 2 + y) * 640 + x0 - TMenuText::GlyphX + x] & 0xFFFFFF, g) << x << "," << y;
    }
  EXPECT_EQ(outside, 0);   // the title picture everywhere but the rows and the cursor
  EXPECT_GT(differ, 500);  // the rows are drawn
  EXPECT_GT(litPixels, 20);
  Video->DeleteSurface(&title);
  Video->DeleteSurface(&lit);
}

TEST_F(TitleTest, NewGameSetUpStartsTheChosenSidesAndThePauseMenuStopsTime) {
  std::string s = "0 move 600 20\n";
  s += Keys(2, "return");                                         // New game
  s += Keys(5, "down") + Keys(8, "down") + Keys(11, "right");     // side 2: human
  s += Keys(14, "down") + Keys(17, "down") + Keys(20, "return");  // rules stay tactics; Start
  s += Keys(40, "escape");                                        // the pause menu
  s += Keys(80, "return");                                        // Resume
  GameSession game(s);
  game.RunFrames(4);
  EXPECT_EQ(GameScreen(), TScreen::Setup);
  // A human against the computer unless changed.
  EXPECT_EQ(const_cast<TMenu&>(menus::CurrentMenu()).Find(menus::RowSide1 + 1)->Text, "Side 2: Computer");
  game.RunFrames(19);
  ASSERT_EQ(GameScreen(), TScreen::Match);
  EXPECT_TRUE(Battle->Player[0]->IsHuman());
  EXPECT_TRUE(Battle->Player[1]->IsHuman());
  EXPECT_EQ(Battle->Rules.Set, TRuleSet::Tactics);
  game.RunFrames(20);
  ASSERT_EQ(GameScreen(), TScreen::Pause);
  const uint32_t frozen = Map->Now;
  game.RunFrames(30);
  EXPECT_EQ(GameScreen(), TScreen::Pause);
  EXPECT_EQ(Map->Now, frozen);  // the match does not go on under the menu
  game.RunFrames(10);
  EXPECT_EQ(GameScreen(), TScreen::Match);
  game.RunFrames(2);
  EXPECT_GT(Map->Now, frozen);
  EXPECT_LT(Map->Now, frozen + 100);  // it goes on from where it stood
  game.ShutDown();
  // Frames under a menu count on the clock, though the game's time stands still there.
  EXPECT_NE(game.Messages().find("AVG FPS =   62.50 fps"), std::string::npos);
}

TEST_F(TitleTest, ASlotSavedFromThePauseMenuShowsItsGameAndLoadsFromTheTitle) {
  std::string s = "0 move 600 20\n";
  s += Keys(2, "return") + Keys(5, "up") + Keys(8, "up") + Keys(11, "return");     // New game, Back..Start
  s += Keys(20, "f10") + Keys(24, "down") + Keys(27, "return");                    // pause, Save game
  s += Keys(30, "down") + Keys(33, "down") + Keys(36, "return");                   // slot 3
  s += Keys(40, "escape") + Keys(43, "up") + Keys(46, "up") + Keys(49, "return");  // back, Quit to title
  s += Keys(60, "down") + Keys(63, "return");                                      // Load game
  GameSession game(s);
  game.RunFrames(13);
  ASSERT_EQ(GameScreen(), TScreen::Match);
  game.RunFrames(2);
  THM* unit = Map->GetHM(1);
  unit->Health = 33;
  game.RunFrames(25);
  ASSERT_EQ(GameScreen(), TScreen::Slots);
  const slots::TSlotInfo saved = slots::ReadSlot(3);
  ASSERT_EQ(saved.State, slots::TSlotInfo::TState::Ok) << saved.Why;
  EXPECT_EQ(saved.Level, "test.map");
  EXPECT_EQ(saved.Turn, 1);
  EXPECT_EQ(saved.Side, "Human 1");
  EXPECT_EQ(saved.Rules, TRuleSet::Tactics);  // the set-up's default
  EXPECT_EQ(saved.Thumb.size(), size_t(slots::ThumbW * slots::ThumbH));
  game.RunFrames(12);
  ASSERT_EQ(GameScreen(), TScreen::Title);
  Map->GetHM(1)->Health = 90;
  // Slot 5 is damaged: its game no longer matches its description.
  std::filesystem::copy_file(slots::GameFile(3), slots::GameFile(5));
  std::filesystem::copy_file(slots::InfoFile(3), slots::InfoFile(5));
  {
    std::fstream f(slots::GameFile(5), std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(30);
    f.put('\x7f');
  }
  game.RunFrames(12);
  ASSERT_EQ(GameScreen(), TScreen::Slots);
  const TMenu& menu = menus::CurrentMenu();
  for (int32_t k = 0; k < slots::Count; k++) {
    const TMenuRow* r = const_cast<TMenu&>(menu).Find(menus::RowSlot1 + k);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->Selectable, k == 2) << k;  // only slot 3 can be loaded
    if (k == 4) {
      EXPECT_EQ(r->Text, "5  damaged");
    }
    if (k == 2) {
      EXPECT_EQ(r->Text, "3  test, turn 1");
    }
  }
  EXPECT_EQ(menu.SelectedId(), menus::RowSlot1 + 2);
  platform::InputEvent down{}, up{};
  down.frame = GameTotalFrames() + 2;
  down.kind = platform::InputEvent::KeyPress;
  down.key = platform::VK_RETURN;
  up = down;
  up.frame += 1;
  up.kind = platform::InputEvent::KeyRelease;
  ASSERT_TRUE(platform::PushHeadlessInput(down));
  ASSERT_TRUE(platform::PushHeadlessInput(up));
  game.RunFrames(6);
  EXPECT_EQ(GameScreen(), TScreen::Match);
  EXPECT_EQ(Map->GetHM(1)->Health, 33);
  EXPECT_NE(game.Messages().find("Game loaded from slot 3.\n"), std::string::npos);
}

TEST_F(TitleTest, EveryOptionThatShapesTheGameHasARow) {
  // Options that only run or watch the program: no screen sets them. A game
  // through the title always has the feedback and the watched computer turn;
  // --audio-out records the sound for tests and tools; --ai-log writes the
  // computers' reasoning to the log, and --seed varies an easy computer's
  // choices for tests and tournaments (a game set up here plays seed 0). A
  // game over the network starts from the command line until the title has
  // its Host and Join entries.
  const std::vector<std::string> notGame = {
      "-C",     "--headless", "--frames", "--clock-step",   "--input",         "--screenshot", "--record",
      "--help", "--title",    "--play",   "--hud",          "--computer-pace", "--audio-out",  "--host",
      "--side", "--join",     "--watch",  "--replay-ticks", "--ai-log",        "--seed"};
  GameSession game("");
  std::istringstream usage(UsageText());
  int32_t reached = 0;
  for (std::string line; std::getline(usage, line);) {
    std::istringstream words(line);
    std::string option;
    words >> option;
    if (option.empty() || option[0] != '-') continue;
    if (std::find(notGame.begin(), notGame.end(), option) != notGame.end()) continue;
    const auto& reach = menus::OptionsReached();
    const auto it = std::find_if(reach.begin(), reach.end(),
                                 [&](const menus::TOptionReach& r) { return option == r.Option; });
    ASSERT_NE(it, reach.end()) << option << " is reached from no screen";
    TScreens screens(TScreen::Title);
    menus::Show(screens, it->Screen);
    EXPECT_NE(const_cast<TMenu&>(menus::CurrentMenu()).Find(it->Row), nullptr) << option;
    reached++;
  }
  EXPECT_GE(reached, 6);
}

TEST_F(TitleTest, EscapeOnTheTitleQuitsNothingAndQuitShutsDownInOrder) {
  GameSession game("0 move 600 20\n" + Keys(2, "escape") + Keys(5, "return"));
  EXPECT_EQ(game.RunFrames(4), PassResult::Running);
  EXPECT_EQ(menus::CurrentMenu().SelectedId(), menus::RowQuit);
  EXPECT_EQ(game.RunFrames(10), PassResult::Escape);
  game.ShutDown();
  EXPECT_NE(game.Messages().find("Total frames = "), std::string::npos);
  EXPECT_NE(game.Messages().find("Exiting\n"), std::string::npos);
}

TEST(DirectGame, F10PausesAndEscapeResumesWithoutQuitting) {
  if (!std::filesystem::exists(std::filesystem::path(VORN_DATA_DIR) / "test.map")) GTEST_SKIP();
  GameSession game("2 key down f10\n3 key up f10\n6 key down escape\n12 key up escape\n20 key down escape\n");
  game.RunFrames(4);
  EXPECT_EQ(GameScreen(), TScreen::Pause);
  EXPECT_EQ(game.RunFrames(10), PassResult::Running);  // the held Escape closed the menu and quits nothing
  EXPECT_EQ(GameScreen(), TScreen::Match);
  EXPECT_EQ(game.RunFrames(20), PassResult::Escape);  // a new Escape quits as ever
}

}  // namespace

namespace {

// Presses a key at the next frame and lets it go a frame later, as a player would.
void PressNext(uint8_t vk) {
  platform::InputEvent down{};
  down.frame = GameTotalFrames() + 1;
  down.kind = platform::InputEvent::KeyPress;
  down.key = vk;
  platform::InputEvent up = down;
  up.frame += 1;
  up.kind = platform::InputEvent::KeyRelease;
  ASSERT_TRUE(platform::PushHeadlessInput(down));
  ASSERT_TRUE(platform::PushHeadlessInput(up));
}

TEST_F(TitleTest, TheSetUpListsTheLevelsWithTheirSidesAndStartsTheChosenOne) {
  const std::filesystem::path three = std::filesystem::path(VORN_TEST_LEVELS_DIR) / "three_sides.map";
  if (!std::filesystem::exists(three)) GTEST_SKIP() << "the test levels have not been built";
  GameSession game("0 move 600 20\n");
  std::filesystem::create_symlink(three, "three_sides.map");
  const std::vector<menus::TLevelChoice> levels = menus::ListLevels();
  ASSERT_GE(levels.size(), 2u);
  EXPECT_EQ(levels[0].File, "test.map");
  EXPECT_EQ(levels[0].Sides, 2);
  const auto it = std::find_if(levels.begin(), levels.end(),
                               [](const menus::TLevelChoice& l) { return l.File == "three_sides.map"; });
  ASSERT_NE(it, levels.end());
  EXPECT_EQ(it->Sides, 3);
  game.RunFrames(2);
  PressNext(platform::VK_RETURN);  // New game
  game.RunFrames(4);
  ASSERT_EQ(GameScreen(), TScreen::Setup);
  for (auto k = levels.begin(); k != it; ++k) {
    PressNext(platform::VK_RIGHT);
    game.RunFrames(3);
  }
  int32_t sideRows = 0;
  for (const TMenuRow& r : menus::CurrentMenu().Rows())
    sideRows += r.Id >= menus::RowSide1 && r.Id < menus::RowRules;
  EXPECT_EQ(sideRows, 3);
  EXPECT_EQ(const_cast<TMenu&>(menus::CurrentMenu()).Find(menus::RowLevel)->Text, "Level: " + it->Name);
  for (int32_t k = 0; k < 2; k++) {
    PressNext(platform::VK_UP);  // Back, then Start
    game.RunFrames(3);
  }
  PressNext(platform::VK_RETURN);
  game.RunFrames(4);
  ASSERT_EQ(GameScreen(), TScreen::Match);
  EXPECT_EQ(Map->FileName, "three_sides.map");
  EXPECT_EQ(Battle->Players, 3);
  EXPECT_TRUE(Battle->Player[0]->IsHuman());
  EXPECT_FALSE(Battle->Player[2]->IsHuman());
}

}  // namespace

namespace {

TEST_F(TitleTest, ARandomDungeonOfTheChosenSeedStartsFromTheSetUp) {
  GameSession game("0 move 600 20\n");
  game.RunFrames(2);
  const uint8_t keys[] = {platform::VK_RETURN, platform::VK_LEFT,  // New game; the list wraps to the dungeon
                          platform::VK_DOWN,   platform::VK_RIGHT, platform::VK_RIGHT,  // seed 3
                          platform::VK_UP,     platform::VK_UP,    platform::VK_UP};    // Level, Back, Start
  for (uint8_t vk : keys) {
    PressNext(vk);
    game.RunFrames(3);
  }
  ASSERT_EQ(GameScreen(), TScreen::Setup);
  EXPECT_EQ(const_cast<TMenu&>(menus::CurrentMenu()).Find(menus::RowLevel)->Text, "Level: Random dungeon");
  EXPECT_EQ(const_cast<TMenu&>(menus::CurrentMenu()).Find(menus::RowSeed)->Text, "Seed: 3");
  EXPECT_EQ(menus::CurrentMenu().SelectedId(), menus::RowStart);
  PressNext(platform::VK_RETURN);
  game.RunFrames(4);
  ASSERT_EQ(GameScreen(), TScreen::Match) << game.Messages();
  EXPECT_EQ(Map->FileName, DungeonName(3, 60, 2));
  EXPECT_EQ(Battle->Players, 2);
}

}  // namespace
