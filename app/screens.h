// The screens of the application, one at a time, and what moves it from one
// to the next. A match is played on the match screen; once it has a winner
// the screen shows the winner's banner and Enter starts a new match, which
// brings the match screen back. (A title and its menus join as further screens.)
#pragma once

#include <cstdint>

enum class TScreen : uint8_t {
  Match,      // a match being played: Enter ends the human's turn
  MatchOver,  // the match has a winner: its banner shows, Enter starts a new one
};

// What Enter does on a screen.
enum class TEnterAction : uint8_t { EndTurn, NewMatch };

class TScreens {
 public:
  TScreen Current() const { return current_; }
  // After a frame of the match, a load or a new match: the match-over
  // screen once the match has a winner, else the match screen.
  void FollowMatch(bool matchOver) { current_ = matchOver ? TScreen::MatchOver : TScreen::Match; }
  TEnterAction OnEnter() const {
    return current_ == TScreen::MatchOver ? TEnterAction::NewMatch : TEnterAction::EndTurn;
  }

 private:
  TScreen current_ = TScreen::Match;
};
