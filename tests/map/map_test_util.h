// Fixtures for the map, unit and battle tests: a headless clock, a temporary
// working directory, an open map built in memory, and writers for archive
// and map files.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "map/map.h"
#include "tests/support/temp_dir.h"
#include "video/video.h"

namespace vorntest {

// Switches the platform layer to the headless back end (virtual clock) once per process.
void UseHeadlessClock();

// A fresh working directory for the test's files and logs.
using TempDir = ScopedTempDir;

void WriteBytes(const std::string& file, const std::vector<uint8_t>& bytes);

// A video device for surfaces (never opened), set as the global Video.
class VideoFixture {
 public:
  VideoFixture();
  ~VideoFixture();
  TVideo video{640, 480, 32};
};

// Fills an empty map with si x sj visible floor tiles, no walls, objects or units.
void MakeOpenMap(TMap* m, int si, int sj);
// Tile record shortcuts.
TMapEntry& Tile(TMap* m, int i, int j);

// Little-endian byte writer.
struct ByteWriter {
  std::vector<uint8_t> b;
  void U8(uint32_t v) { b.push_back(static_cast<uint8_t>(v)); }
  void U16(uint32_t v) { U8(v), U8(v >> 8); }
  void U32(uint32_t v) { U16(v), U16(v >> 16); }
  void Str(const std::string& s) {
    b.insert(b.end(), s.begin(), s.end());
    b.push_back(0);
  }
};

// BMP images as the archive stores them.
std::vector<uint8_t> Bmp24(int w, int h, uint8_t r, uint8_t g, uint8_t bl);
std::vector<uint8_t> Bmp8(int w, int h, uint8_t value);
// An uncompressed "RDF1" archive of the named entries.
void WriteArchive(const std::string& file,
                  const std::vector<std::pair<std::string, std::vector<uint8_t>>>& entries);
// The three cursor images every level needs, plus `extra` 4x4 pictures.
void WriteLevelArchive(const std::string& file, const std::vector<std::string>& extra);

// A map file described field by field; Build() lays it out as the loader reads it.
struct MapFileLayout {
  struct Picture {
    uint8_t delay = 0;
    std::vector<std::string> frames;
  };
  struct Object {
    uint16_t spriteN = 0, id = 0, flags = 0;
    uint8_t pos = 0;
    std::vector<uint8_t> data;
  };
  uint32_t lead = 0;
  int32_t sizeI = 2, sizeJ = 2;
  std::vector<Picture> pictures;
  int32_t starts[10] = {};
  std::vector<Object> objects;
  std::vector<uint32_t> tiles, nw, ne, se, sw;  // empty: zeros
  std::vector<uint8_t> tail;                    // bytes after the light blocks: a level part

  std::vector<uint8_t> Build() const;
};

}  // namespace vorntest
