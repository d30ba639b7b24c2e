// The five units every level holds: the loader creates them on these tiles,
// and the level compiler checks that a level leaves the tiles free for them.
#pragma once

struct TLevelUnit {
  const char* name;
  const char* foto;  // portrait picture
  int posi, posj;    // tile
  int dir;           // 1..8, as DirDI / DirDJ
  const char* skin;  // base name of the skin pictures
  int player;
};

inline constexpr TLevelUnit LevelUnits[5] = {
    {"Olaf", "Foto 2", 30, 10, 5, "Hero 1", 0},     {"Warrior", "Foto 1", 28, 16, 3, "Hero 2", 0},
    {"Knight", "Foto 2", 30, 16, 1, "Hero 3", 0},   {"Bad Olaf1", "Foto 2", 33, 6, 5, "Hero 1", 1},
    {"Bad Olaf2", "Foto 2", 26, 6, 5, "Hero 1", 1},
};
