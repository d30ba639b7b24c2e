// The battle: the turn controller of the game, its players and whose turn it is.
//
// A player's army names unit slots of the map (TMap::HM); the map owns the
// units. The players are created by the start-up and never deleted.
#pragma once

#include <cstdint>

class TMap;

constexpr int32_t MaxPlayers = 8;
constexpr int32_t MaxArmy = 20;

class TVornPlayer {
 public:
  TVornPlayer() = default;
  virtual ~TVornPlayer() = default;

  virtual bool TurnFinished() { return true; }
  virtual void Process(int time) { (void)time; }  // advances the game by `time` ms on this player's turn
  virtual void NewTurn() {}                       // prepares this player's turn
  virtual bool IsHuman() { return false; }

  TMap* Map = nullptr;         // not owned
  const char* Name = "";       // not owned; shown nowhere
  int32_t Army[MaxArmy] = {};  // unit slots 0..9; -1 = entry without a unit
  int32_t InArmy = 0;          // entries of Army in use

 protected:
  // Removes entries whose slot is -1 or empty, keeping the order of the rest.
  void DropLostUnits();
  // THM::Process(time) on every unit of the army.
  void ProcessArmy(int time);
  void ProcessBullets(int time);
  // Deletes finished projectiles; the slots above move down, keeping their order.
  void RemoveSpentBullets();
};

class THumanPlayer : public TVornPlayer {
 public:
  THumanPlayer(TMap* map, const char* name);

  bool TurnFinished() override { return finished != 0; }
  void Process(int time) override;
  void NewTurn() override;
  bool IsHuman() override { return true; }
  void Finish() { finished = 1; }  // ends the turn (end-turn button, Enter)
  void SetFinished(bool f) { finished = f ? 1 : 0; }  // a saved game's turn state

 private:
  int32_t finished = 0;  // 1 once the turn is over

 public:
  int32_t GoldFound = 0;  // unused
};

// A player driven by the battle in 100 ms slices within one frame. It has no
// planning of its own: its turn is over when its units have worked off their
// orders (or after a bounded number of slices).
class TComputerPlayer : public TVornPlayer {
 public:
  bool TurnFinished() override;
  void Process(int time) override;
  void NewTurn() override;

  static constexpr int32_t MaxSlices = 600;  // 60 s of game time per turn at most
  int32_t SlicesUsed() const { return Slices; }
  void SetSlicesUsed(int32_t n) { Slices = n; }  // a saved game's turn state

 private:
  int32_t Slices = 0;  // slices processed this turn
};

class TBattle {
 public:
  void BeginGame();     // NewTurn of the active player (the start-up does not call it)
  void Process();       // once per frame, before the input dispatch
  void StartNewTurn();  // passes the turn to the next player
  static bool IsEnemys(int Player1, int Player2) { return Player1 != Player2; }
  // True when a human is on turn.
  bool HumanOnTurn() const { return ActivePlayer == ActiveHumanPlayer; }

  TVornPlayer* Player[MaxPlayers] = {};  // entries 0..Players-1, not owned
  int32_t Players = 0;
  int32_t ActivePlayer = 0;       // index of the player on turn
  int32_t ActiveHumanPlayer = 0;  // the human who last came on turn
};

// The one battle, created by the start-up.
extern TBattle* Battle;
