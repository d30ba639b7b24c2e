// A computer player of a given strength on a small open map, against a
// human player, in a battle of their own: the thrower of slot 0 of side 0
// and the enemy of slot 3 of side 1 stand on the tiles given, the computer
// on turn.
#pragma once

#include <gtest/gtest.h>

#include "battle/battle.h"
#include "map/map.h"
#include "tests/map/map_test_util.h"
#include "units/hm.h"

namespace vorntest {

constexpr int Thrower = 0, Enemy = 3;  // unit slots

class ComputerFixture : public ::testing::Test {
 public:
  ComputerFixture(TStrength strength, int ti, int tj, int ei, int ej)
      : cpu{&map, "Computer 1", strength}, start_{ti, tj, ei, ej} {}
  void SetUp() override {
    UseHeadlessClock();
    MakeOpenMap(&map, 16, 16);
    Add(Thrower, 0, start_[0], start_[1]);
    Add(Enemy, 1, start_[2], start_[3]);
    cpu.Army[0] = Thrower, cpu.InArmy = 1;
    human.Army[0] = Enemy, human.InArmy = 1;
    battle.Player[0] = &cpu;
    battle.Player[1] = &human;
    battle.Players = 2;
    cpu.Battle = human.Battle = &battle;  // the players are processed here directly
    battle.ActiveHumanPlayer = -1;
    Battle = &battle;
  }
  void TearDown() override { Battle = nullptr; }
  void Add(int slot, int player, int i, int j) {
    map.HM[slot] = new THM(&map, "U", "F", i, j, 3, slot + 1);
    map.HM[slot]->Player = player;
  }
  // A wall on the west edge of tiles (i, j0..j1) of the given kind.
  void WestWall(int i, int j0, int j1, uint32_t kind) {
    for (int j = j0; j <= j1; j++) Tile(&map, i, j).LWall = 1, Tile(&map, i, j).LWObj = kind;
  }
  std::pair<int, int> Pos(int slot) const { return {map.HM[slot]->PosI, map.HM[slot]->PosJ}; }

  VideoFixture vf;
  TMap map{&vf.video};
  TComputerPlayer cpu;
  THumanPlayer human{&map, "Human 2"};
  TBattle battle;

 private:
  int start_[4];
};

}  // namespace vorntest
