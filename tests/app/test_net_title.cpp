// The title's Host game and Join game screens: their rows, the text fields'
// editing and limits, and refusals shown as the menu's message.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/menu.h"
#include "app/screens.h"
#include "app/title.h"
#include "tests/support/game_session.h"
#include "tests/support/scenario.h"

namespace {

TEST(MenuField, TakesWhatItsKindAllowsUpToItsLength) {
  const struct {
    bool digitsOnly;
    int32_t maxLength;
    const char* typed;  // '\b' is Backspace
    const char* value;
  } cases[] = {
      {true, 5, "5000", "5000"},
      {true, 5, "123456", "12345"},  // the sixth digit is refused
      {true, 5, "4a.:7", "47"},      // a port takes digits only
      {false, 40, "Host.lan:4000", "Host.lan:4000"},
      {false, 40, "a b/c-d", "abcd"},    // no space, slash or dash
      {false, 4, "abc\b\bxyz", "axyz"},  // Backspace takes the last back
      {false, 4, "\b\ba", "a"},          // and does nothing on an empty field
  };
  for (const auto& c : cases) {
    TMenu m;
    m.AddField(1, "Port", "", c.maxLength, c.digitsOnly);
    for (const char* p = c.typed; *p; p++) m.OnChar(*p);
    EXPECT_EQ(m.Rows()[0].Value, c.value) << c.typed;
    EXPECT_EQ(m.Rows()[0].Text, std::string("Port: ") + c.value + "_") << c.typed;
  }
}

TEST(MenuField, OnlyTheChosenFieldTakesCharacters) {
  TMenu m;
  m.Add(1, "Connect");
  m.AddField(2, "Host", "x", 10, false);
  EXPECT_EQ(m.OnChar('a').Kind, TMenuEventKind::None);  // an action row is chosen
  m.OnKey(TMenuKey::Down);
  const TMenuEvent e = m.OnChar('a');
  EXPECT_EQ(e.Kind, TMenuEventKind::Changed);
  EXPECT_EQ(e.Id, 2);
  EXPECT_EQ(m.Rows()[1].Value, "xa");
  EXPECT_EQ(m.OnChar('#').Kind, TMenuEventKind::None);
}

class NetTitleTest : public gametest::TitleStartTest {
 protected:
  // Presses of the named keys, one every two frames from `frame` on.
  static std::string Keys(int32_t frame, const std::vector<std::string>& keys) {
    std::string s;
    for (const std::string& k : keys) {
      s +=
          std::to_string(frame) + " key down " + k + "\n" + std::to_string(frame + 1) + " key up " + k + "\n";
      frame += 2;
    }
    return s;
  }
  static std::vector<int32_t> RowIds() {
    std::vector<int32_t> ids;
    for (const TMenuRow& r : menus::CurrentMenu().Rows())
      if (r.Selectable) ids.push_back(r.Id);
    return ids;
  }
};

TEST_F(NetTitleTest, TheTitleOpensTheHostAndJoinScreens) {
  GameSession game("0 move 600 20\n" + Keys(2, {"down", "down", "down", "down", "return"}) +
                   Keys(14, {"escape", "down", "down", "down", "down", "down", "return"}));
  game.RunFrames(14);
  ASSERT_EQ(GameScreen(), TScreen::Host);
  EXPECT_EQ(RowIds(), (std::vector<int32_t>{menus::RowNetPort, menus::RowLevel, menus::RowNetSide,
                                            menus::RowRules, menus::RowNetStart, menus::RowBack}));
  EXPECT_EQ(menus::CurrentMenu().Rows()[0].Text, "Port: 5000_");
  game.RunFrames(16);
  ASSERT_EQ(GameScreen(), TScreen::Join);
  EXPECT_EQ(RowIds(), (std::vector<int32_t>{menus::RowNetAddress, menus::RowNetConnect, menus::RowBack}));
}

// What a player types on the Host or Join screen, and the message the menu shows.
TEST_F(NetTitleTest, RefusalsShowInTheMenuAndTheScreenStays) {
  const struct {
    std::vector<std::string> keys;  // from the title
    TScreen screen;
    const char* message;
  } cases[] = {
      // Join game, "127.0.0.1:1" (nobody listens there), Enter.
      {{"down", "down", "down", "down", "down", "return", "1", "2", "7", "period", "0", "period", "0",
        "period", "1", "colon", "1", "return"},
       TScreen::Join,
       "Cannot join 127.0.0.1:1: "},
      // Join game, "abc" (no port), Connect.
      {{"down", "down", "down", "down", "down", "return", "a", "b", "c", "down", "return"},
       TScreen::Join,
       "Not an address to join: "},
      // Host game, the port emptied, Start.
      {{"down", "down", "down", "down", "return", "backspace", "backspace", "backspace", "backspace", "up",
        "up", "return"},
       TScreen::Host,
       "The port is a number from 1 to 65535."},
  };
  for (const auto& c : cases) {
    GameSession game("0 move 600 20\n" + Keys(2, c.keys));
    game.RunFrames(2 + 2 * static_cast<int32_t>(c.keys.size()) + 4);
    EXPECT_EQ(GameScreen(), c.screen) << c.message;
    EXPECT_NE(game.Messages().find(c.message), std::string::npos) << c.message << "\n" << game.Messages();
    EXPECT_EQ(menus::Status().rfind(c.message, 0), 0u) << menus::Status();
  }
}

}  // namespace
