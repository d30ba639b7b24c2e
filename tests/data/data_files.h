// Reading the built game data in tests: the pictures of an archive decoded
// through the game's reader, and the map file parsed by its byte layout.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "resource/resource.h"

struct TestPicture {
  int32_t w = 0, h = 0, bits = 0;
  std::vector<uint32_t> px;  // 0x00RRGGBB (masks: the value in every channel), top row first
  uint32_t At(int32_t x, int32_t y) const { return px[size_t(y) * w + x]; }
  uint32_t Key() const { return px.empty() ? 0 : px[0]; }
};

inline uint32_t TestLe32(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

inline TestPicture DecodeTestBmp(const std::vector<uint8_t>& d) {
  TestPicture p;
  p.w = int32_t(TestLe32(d, 18));
  p.h = int32_t(TestLe32(d, 22));
  p.bits = d[28] | d[29] << 8;
  const size_t off = TestLe32(d, 10), bpp = size_t(p.bits / 8), pitch = (bpp * size_t(p.w) + 3) / 4 * 4;
  p.px.resize(size_t(p.w) * p.h);
  for (int32_t y = 0; y < p.h; ++y)
    for (int32_t x = 0; x < p.w; ++x) {
      const size_t at = off + size_t(p.h - 1 - y) * pitch + size_t(x) * bpp;
      p.px[size_t(y) * p.w + x] =
          bpp == 3 ? (uint32_t(d[at]) | d[at + 1] << 8 | d[at + 2] << 16) : d[at] * 0x010101u;
    }
  return p;
}

// Every entry of an archive, by name (the reader logs to "messages.txt" in
// the current directory, so open it from a temporary one).
inline std::map<std::string, TestPicture> LoadArchive(const std::string& path) {
  std::map<std::string, TestPicture> out;
  TResourceManager rm(path.c_str());
  for (int32_t k = 0; k < rm.Items; ++k) out[rm.GetNameByIndex(k)] = DecodeTestBmp(rm.ReadEntryData(k));
  return out;
}

inline std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

// The map file, field by field.
struct TestMap {
  int32_t lead = 0, sizeI = 0, sizeJ = 0;
  int32_t starts[10] =
      {};  // Floor, LWall, RWall, LDoorOp, RDoorOp, LDoorCl, RDoorCl, LWindow, RWindow, Object
  struct Picture {
    uint8_t delay, frames;
    std::vector<std::string> names;
  };
  std::vector<Picture> pictures;
  struct Object {
    uint16_t spriteN, id, flags;
    uint8_t pos;
    std::vector<uint8_t> data;
  };
  std::vector<Object> objects;
  std::vector<uint32_t> tiles;
  std::vector<int32_t> light[4];  // in file order: NW, NE, SE, SW
  size_t bytes = 0;

  uint32_t Tile(int32_t i, int32_t j) const { return tiles[size_t(i) * sizeJ + j]; }
  bool Visible(int32_t i, int32_t j) const {
    return i >= 0 && j >= 0 && i < sizeI && j < sizeJ && (Tile(i, j) >> 31) != 0;
  }
  static uint32_t LWall(uint32_t t) { return (t >> 5) & 31; }
  static uint32_t RWall(uint32_t t) { return (t >> 10) & 31; }
  static uint32_t LWObj(uint32_t t) { return (t >> 15) & 3; }
  static uint32_t RWObj(uint32_t t) { return (t >> 17) & 3; }
  static uint32_t ObjectOf(uint32_t t) { return (t >> 19) & 4095; }
  // The object on a tile, or null.
  const Object* ObjectAt(int32_t i, int32_t j) const {
    const uint32_t o = ObjectOf(Tile(i, j));
    return o >= 1 && o <= objects.size() ? &objects[o - 1] : nullptr;
  }
};

// Reads the map file's sections in order; each step fails the test (and
// returns false) when the section does not fit the bytes left.
struct TestMapReader {
  const std::vector<uint8_t>& b;
  size_t at = 0;

  bool Need(size_t n) {
    if (b.size() - at < n || at > b.size()) {
      ADD_FAILURE() << "map file ends early at byte " << at;
      return false;
    }
    return true;
  }
  int32_t I32() {
    const int32_t v = int32_t(TestLe32(b, at));
    at += 4;
    return v;
  }
  bool Header(TestMap* m, int32_t* pictures) {
    if (!Need(56)) return false;
    m->lead = I32();
    m->sizeI = I32();
    m->sizeJ = I32();
    *pictures = I32();
    for (int32_t& s : m->starts) s = I32();
    if (*pictures < 0 || *pictures > 4096 || m->sizeI <= 0 || m->sizeJ <= 0 || m->sizeI > 1000 ||
        m->sizeJ > 1000) {
      ADD_FAILURE() << "implausible header";
      return false;
    }
    return true;
  }
  bool Name(std::string* name) {
    while (true) {
      if (!Need(1)) return false;
      const char c = char(b[at++]);
      if (c == 0) return true;
      *name += c;
    }
  }
  bool Pictures(TestMap* m, int32_t n) {
    for (int32_t k = 0; k < n; ++k) {
      if (!Need(2)) return false;
      TestMap::Picture p{b[at], b[at + 1], {}};
      at += 2;
      for (int32_t f = 0; f < p.frames; ++f) {
        std::string name;
        if (!Name(&name)) return false;
        p.names.push_back(name);
      }
      m->pictures.push_back(p);
    }
    return true;
  }
  bool Objects(TestMap* m) {
    if (!Need(4)) return false;
    const int32_t t = I32();
    for (int32_t k = 0; k < t; ++k) {
      if (!Need(8)) return false;
      TestMap::Object o{uint16_t(b[at] | b[at + 1] << 8),
                        uint16_t(b[at + 2] | b[at + 3] << 8),
                        uint16_t(b[at + 4] | b[at + 5] << 8),
                        b[at + 6],
                        {}};
      const uint8_t len = b[at + 7];
      at += 8;
      if (!Need(len)) return false;
      o.data.assign(b.begin() + long(at), b.begin() + long(at + len));
      at += len;
      m->objects.push_back(o);
    }
    return true;
  }
  bool Grid(TestMap* m) {
    const size_t s = size_t(m->sizeI) * m->sizeJ;
    if (!Need(20 * s)) return false;
    for (size_t k = 0; k < s; ++k) m->tiles.push_back(uint32_t(I32()));
    for (auto& block : m->light)
      for (size_t k = 0; k < s; ++k) block.push_back(I32());
    return true;
  }
};

// Parses the whole file; fails the test (and returns false) when it does not fit.
inline bool ParseTestMap(const std::vector<uint8_t>& b, TestMap* m) {
  TestMapReader r{b};
  int32_t pictures = 0;
  if (!r.Header(m, &pictures) || !r.Pictures(m, pictures) || !r.Objects(m) || !r.Grid(m)) return false;
  m->bytes = r.at;
  return true;
}
