// The pictures one archive will hold, in the order they are added.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/common/image.h"

class TArtSet {
 public:
  // A 24-bit picture. Keyed pictures must have the key colour at (0, 0);
  // pure yellow stays only where it was drawn as shadow (shadowOk).
  void Picture(const std::string& name, TImage img, bool keyed, bool shadowOk = false);
  // An 8-bit mask, 0 opaque .. 255 transparent, w x h values top row first.
  void Mask(const std::string& name, const std::vector<uint8_t>& values, int32_t w, int32_t h);
  // Writes the archive (zlib entries); false with *error on failure.
  bool Write(const std::string& path, std::string* error) const;
  size_t Count() const { return entries_.size(); }

 private:
  struct Entry {
    std::string name;
    std::vector<uint8_t> bmp;
  };
  std::vector<Entry> entries_;
};

// Every part of the art, each adding its pictures to the set.
void AddTiles(TArtSet* art);    // floors, walls, doors, windows
void AddObjects(TArtSet* art);  // map objects and the fireball
void AddUnits(TArtSet* art);    // the three heroes' skins and the portraits
void AddScreen(TArtSet* art);   // panels, logo, weapons, button, cursors, digits, status panel, tile cursor
void AddDemo(TArtSet* art);     // the second archive's content
// What the shipped levels add, after everything above so that the pictures
// before keep their places: more floors and walls, objects, the third portrait.
void AddLevelTiles(TArtSet* art);    // slate, checker and sand floors; rough and sandstone walls
void AddLevelObjects(TArtSet* art);  // chest, table, statue, rubble
void AddLevelUnits(TArtSet* art);    // "Foto 3", the knight's portrait
