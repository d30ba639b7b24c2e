// The battle: the turn controller of the game, its players and whose turn it is.
//
// A player's army names unit slots of the map (TMap::HM); the map owns the
// units. The players are created by the start-up and never deleted.
#pragma once

#include <cstdint>
#include <vector>

#include "battle/command.h"
#include "battle/rules.h"
#include "map/map.h"

class THM;
class TBattle;

// How the battle drives a computer on turn: Instant plays the whole turn
// within one frame, in SliceMs slices; Watch plays one slice per SliceMs of
// game time, so its walks and throws are seen. The slices, and so the game,
// are the same.
enum class TComputerPace : uint8_t { Instant, Watch };

constexpr int32_t MaxPlayers = 8;
constexpr int32_t MaxArmy = 20;
// The turn count stops here: far beyond any game, and a saved game's count
// always has room to grow.
constexpr int32_t MaxTurns = 1000000000;

class TVornPlayer {
 public:
  TVornPlayer() = default;
  virtual ~TVornPlayer() = default;

  virtual bool TurnFinished() { return true; }
  virtual void Process(int time) { (void)time; }  // advances the game by `time` ms on this player's turn
  virtual void NewTurn() {}                       // prepares this player's turn
  virtual bool IsHuman() { return false; }

  TMap* Map = nullptr;         // not owned
  TBattle* Battle = nullptr;   // the battle it plays in, not owned; the battle sets it before processing it
  const char* Name = "";       // not owned; shown nowhere
  int32_t Army[MaxArmy] = {};  // unit slots 0..9; -1 = entry without a unit
  int32_t InArmy = 0;          // entries of Army in use

 protected:
  // Removes entries whose slot is -1 or empty, keeping the order of the rest.
  void DropLostUnits();
  // THM::Process(time) on every unit of the army.
  void ProcessArmy(int time);
  // THM::ProcessEnemy(time) on the units of every player not on turn: a unit
  // hit on another player's turn dies on it (even in a game without a human).
  void ProcessOthers(int time);
  // Deletes the units whose dying has ended (TMap::KillHM).
  void RemoveDeadUnits();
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
  void Finish() { finished = 1; }                     // ends the turn (end-turn button, Enter)
  void SetFinished(bool f) { finished = f ? 1 : 0; }  // a saved game's turn state

 private:
  int32_t finished = 0;  // 1 once the turn is over

 public:
  int32_t GoldFound = 0;  // unused
};

// How well a computer plays. Normal is the plain rule below; easy plays a
// weaker and, by its seed, varied version of it; hard weighs every option of
// a unit by the damage it deals and risks (battle/computer_hard.cpp).
enum class TStrength : uint8_t { Easy, Normal, Hard };

// The computer opponent, driven by the battle in 100 ms slices within one
// frame (battle/computer.cpp). It plays by the rules a human has, through
// the same orders: its units, one after another in army order, throw at
// enemies a fireball would reach (the flight is simulated, not guessed),
// walk to a tile from which one would, or close in on the nearest enemy and
// open the closed doors on the way. It orders only walks its action points
// pay for, decides only while nothing moves (no projectile in flight, no
// enemy dying, its units idle) and uses no chance: the same game gives the
// same moves (an easy computer's choices follow its seed, the same for the
// same seed). Each action is logged in "messages.txt".
class TComputerPlayer : public TVornPlayer {
 public:
  TComputerPlayer() = default;
  TComputerPlayer(TMap* map, const char* name, TStrength strength = TStrength::Normal, uint32_t seed = 0);

  TStrength Strength() const { return strength_; }
  uint32_t Seed() const { return seed_; }
  void SetStrength(TStrength s, uint32_t seed);
  // With it on, every decision of an easy or hard computer writes its three
  // best options and their scores to "messages.txt" (the normal rule writes
  // the rule it followed).
  bool LogDecisions = false;

  // True once every unit has done what it will and nothing moves any more,
  // or after MaxSlices calls.
  bool TurnFinished() override;
  // Orders for its units when nothing moves; then, as a human player's
  // processing does: its units, the other players' dying, the projectiles,
  // the removal of dead units, lost army entries and spent projectiles.
  void Process(int time) override;
  void NewTurn() override;  // action points refilled, the turn's plan begun afresh

  static constexpr int32_t SliceMs = 100;           // game time per Process call of a computer turn
  static constexpr int32_t MaxSlices = 600;         // 60 s of game time per turn at most
  static constexpr int32_t ThrowsPerUnit = 1;       // fireballs a unit throws per turn at most
  static constexpr int32_t MaxActionsPerUnit = 16;  // orders a unit gets per turn at most

  // The state of the current turn, which a saved game keeps: a computer may
  // stay on turn after the game is over.
  struct TTurnState {
    int32_t Slices = 0;
    bool PlanDone = false;
    int32_t Throws[MaxHM] = {};
    int32_t Actions[MaxHM] = {};
    bool Done[MaxHM] = {};
  };
  TTurnState GetTurnState() const;
  void SetTurnState(const TTurnState& s);

  // One thing a unit may do: walk to tile Tile (its own: stay), then throw
  // at (TI, TJ) when Throw; scored by what it gains less what it risks.
  struct TOption {
    int32_t Tile = -1, Cost = 0;
    bool Throw = false;
    int32_t TI = -1, TJ = -1;
    float Gain = 0, Risk = 0, Score = 0;
    bool Spread = false;  // kept to be scored whatever its gain: one of the tiles spread over the reach
  };

 private:
  // One decision for the unit of `slot`: true when it was given an order.
  bool Decide(THM* hm, int32_t slot);
  bool ThrowFromHere(THM* hm, int32_t slot);
  bool WalkToFiringTile(THM* hm);
  bool CloseIn(THM* hm);
  bool OpenDoorAhead(THM* hm, int32_t ti, int32_t tj);
  // Gives orders while the game is settled; sets PlanDone when every unit is done.
  void Plan();
  bool Settled() const;
  // The enemy a fireball thrown from (i, j) would hit first, if it is one worth a throw.
  THM* VictimFrom(const THM* hm, int32_t i, int32_t j, int32_t* ti, int32_t* tj);
  // Action points the unit would really pay walking to (ti, tj) as its
  // orders do (the path planned anew before every step); -1 beyond `limit` or without a path.
  int32_t WalkCost(THM* hm, int32_t ti, int32_t tj, int32_t limit);
  // The cheapest costs from the unit's tile, as far as `limit`, into Field
  // (TMap::CostField); with doors, closed doors count as open and enemies'
  // tiles may be entered. Returns the number of tiles reached.
  int32_t Search(const THM* hm, bool doors, int32_t limit);
  bool IsEnemyUnit(const THM* hm) const;
  // Issues a command for the unit on this player's behalf; true when the battle took it.
  bool Command(TCommandKind kind, const THM* hm, int32_t i, int32_t j);
  void LogRule(const THM* hm, const char* rule) const;

  // Easy (battle/computer.cpp): at times it lets a unit wait; it throws only
  // from where it stands, at any enemy it would hit, else closes in or waits.
  bool DecideEasy(THM* hm, int32_t slot);
  void LogEasy(const THM* hm, int32_t slot, const char* what) const;
  static constexpr int32_t EasyWaitPercent = 40;     // of its turns, a unit waits
  static constexpr int32_t EasyCloseInPercent = 50;  // of the times it has nothing to throw at, it closes in
  static constexpr int32_t MaxSamples = 40;  // tiles per enemy that the threat of a tile is tried from
  // A number 0..99 of the seed, the turn, the unit and its order count.
  int32_t Chance(int32_t slot, int32_t salt) const;

  // Hard (battle/computer_hard.cpp).
  bool DecideHard(THM* hm, int32_t slot);
  // The options worth scoring: the unit's own tile, the best tiles by what
  // a throw from them gains, and tiles spread over its reach.
  void GatherOptions(THM* hm, bool canThrow, int32_t throwCost);
  // The enemies that could hit tile t next turn with the unit standing
  // there (the real flight from a sample of the tiles each enemy can reach).
  int32_t Exposure(THM* hm, int32_t t);
  // Per turn: the tiles each enemy may throw from and the cost from any tile
  // to the nearest enemy (closed doors counted open).
  void PrepareTurn();
  // The value of a throw at v: its damage, more when it fells v or v is hurt.
  static float ThrowValue(const THM* v);
  // Whether a unit standing on t would stand in a throw of a unit of this side that has not thrown.
  bool BlocksFriend(const THM* hm, int32_t t) const;
  void LogOptions(const THM* hm, int32_t count) const;

  void SizeHardBuffers();
  TStrength strength_ = TStrength::Normal;
  uint32_t seed_ = 0;
  int32_t preparedTurn_ = -1;  // the battle's turn PrepareTurn ran for
  // For each enemy slot: its throwing tiles [from, to) in enemySamples_.
  int32_t sampleFrom_[MaxHM] = {}, sampleTo_[MaxHM] = {};
  std::vector<int32_t> enemySamples_;
  std::vector<int32_t> nearest_;  // per tile: cost to the nearest enemy, NoPath when none is reached
  std::vector<TOption> options_;
  // Per tile: the enemies that could hit it, -1 while not yet tried this turn
  // with the enemies of threatEnemies_ (a bit per slot) standing.
  std::vector<int8_t> exposure_;
  std::vector<int32_t> exposed_;  // tiles whose exposure_ is set
  uint32_t threatEnemies_ = 0;
  TCostField enemyField_;

  int32_t Slices = 0;           // slices processed this turn
  bool PlanDone = false;        // every unit has done what it will this turn
  int32_t Throws[MaxHM] = {};   // per unit slot: fireballs thrown this turn
  int32_t Actions[MaxHM] = {};  // per unit slot: orders given this turn
  bool Done[MaxHM] = {};        // per unit slot: nothing more to do this turn
  // The last search, sized for the map when the player is made (again only
  // if the map's size changes).
  TCostField Field;
};

// The battle. A game is over once the units of only one player remain on
// the map (a dying unit counts until it is removed): that player is the
// Winner, and from then on no turn passes.
class TBattle {
 public:
  void BeginGame();     // NewTurn of the active player (the start-up does not call it)
  void Process();       // once per frame, before the input dispatch
  void StartNewTurn();  // passes the turn to the next player
  static bool IsEnemys(int Player1, int Player2) { return Player1 != Player2; }
  // True when a human is on turn.
  bool HumanOnTurn() const { return ActivePlayer == ActiveHumanPlayer; }

  // Whether the match would take command `c` now: None, or why not. Walks,
  // throws and the end of a turn are the player's on turn, with its own
  // units (a throw needs no range, and no action points but what the rules
  // charge, paid when it is ordered: a walk pays as it goes); turning a unit and opening a door it faces take
  // any unit, as the right button does. Nothing is taken once the game is over.
  TRefusal Check(const TCommand& c) const;
  // Carries out `c` when Check passes (and reports it as an Ordered event);
  // returns what Check said.
  TRefusal Issue(const TCommand& c);

  TVornPlayer* Player[MaxPlayers] = {};  // entries 0..Players-1, not owned
  int32_t Players = 0;
  int32_t ActivePlayer = 0;       // index of the player on turn
  int32_t ActiveHumanPlayer = 0;  // the human who last came on turn; -1 while none has
  int32_t Turns = 1;    // turns begun, the current one included (every player's turn counts), 1..MaxTurns
  int32_t Winner = -1;  // index of the player who has won; -1 while the game goes on
  TRules Rules;         // what the match is played by; the free rules unless set
  TComputerPace Pace = TComputerPace::Instant;  // how a computer's turn is played out

  bool GameOver() const { return Winner >= 0; }
  // Watch pace: the rest of the computer's turn is played out within the
  // next frame, as at the instant pace (the same slices, the same game).
  void FinishComputerTurn() { finishTurn_ = true; }
  // True while a computer is on turn and plays at the watch pace.
  bool WatchingComputer() const;
  // The action points the unit could spend on a throw now: its own, and the
  // price of a throw it was ordered but has not thrown yet.
  int32_t PointsForThrow(const THM& hm) const;

 private:
  // The map played on: the players'.
  TMap* PlayedMap() const;
  // The player's processing of this frame, the winner and the next turn.
  void Advance(TVornPlayer* p);
  // Declares the winner (a Win event) when the units of only one player remain.
  void CheckForWinner();
  // Logs in "messages.txt" what the events from `first` on tell of the
  // computers' orders and the win ("<name> wins after <N> turns.").
  void LogEvents(const TEventLog& events, int32_t first) const;
  // The computer on turn at the watch pace: the slices its game time has come to.
  void WatchSlices(TVornPlayer* p);

  // Watch pace: the game time (ms) of the computer's last slice; the
  // schedule starts again with every turn and after any gap in game time
  // (a load), which changes when slices come, never what they do.
  uint32_t sliceClock_ = 0;
  bool sliceClockSet_ = false;
  bool finishTurn_ = false;  // FinishComputerTurn was asked for
};

// The one battle, created by the start-up.
extern TBattle* Battle;
