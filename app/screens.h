// The screens of the application, one at a time, and what moves it from one
// to the next. A match is played on the match screen; once it has a winner
// the screen shows the winner's banner and Enter starts a new match, which
// brings the match screen back. The title and the pause menu are the two
// menus a player comes back to; set-up, options, controls and the save slots
// open from them and go back to the one they opened from, drawn over it.
#pragma once

#include <cstdint>

enum class TScreen : uint8_t {
  Match,      // a match being played: Enter ends the human's turn
  MatchOver,  // the match has a winner: its banner shows, Enter starts a new one
  Title,      // New game, Load game, Options, Controls, Quit
  Setup,      // the new game: level, sides, rules, Start
  Options,    // window scale, full screen, frame cap
  Controls,   // the key and mouse list
  Slots,      // the eight save slots, to save into or load from
  Pause,      // the match stands still: resume, save, load, options, controls, quit
};

// What Enter does on a screen.
enum class TEnterAction : uint8_t { EndTurn, NewMatch, Menu };

class TScreens {
 public:
  TScreens() = default;
  explicit TScreens(TScreen first) : current_(first) {
    if (InMenu()) base_ = first;
    throughTitle_ = first == TScreen::Title;
  }
  TScreen Current() const { return current_; }
  bool InMenu() const { return current_ >= TScreen::Title; }
  // The menu the current one opened from (title or pause), drawn behind it.
  TScreen Base() const { return base_; }
  // The match came through the title: Escape opens the pause menu, whose
  // button shows on the screen.
  bool ThroughTitle() const { return throughTitle_; }

  // After a frame of the match, a load or a new match: the match-over
  // screen once the match has a winner, else the match screen. Menus stay.
  void FollowMatch(bool matchOver) {
    if (!InMenu()) current_ = matchOver ? TScreen::MatchOver : TScreen::Match;
  }
  // Opens a menu; the title and the pause menu become the base of the ones opened from them.
  void Show(TScreen screen) {
    if (screen == TScreen::Title || screen == TScreen::Pause) base_ = screen;
    if (screen == TScreen::Title) throughTitle_ = true;
    current_ = screen;
  }
  // Escape in a menu: back to its base; from the base itself nowhere.
  void Back() { current_ = base_; }
  // Back to the match (FollowMatch tells whether it is over).
  void Resume() { current_ = TScreen::Match; }
  TEnterAction OnEnter() const {
    if (InMenu()) return TEnterAction::Menu;
    return current_ == TScreen::MatchOver ? TEnterAction::NewMatch : TEnterAction::EndTurn;
  }

 private:
  TScreen current_ = TScreen::Match;
  TScreen base_ = TScreen::Title;
  bool throughTitle_ = false;
};
