/*
 * Prepares the surroundings of the map tests: a headless platform, an open map in memory, and
 * archive and level files on disk. Pictures are generated as whole BMP images in memory, wrapped
 * as uncompressed archive entries and written out in one go. Map files are serialised separately
 * by Build, which returns the bytes and leaves writing them to the caller.
 */
#include "tests/map/map_test_util.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "platform/platform.h"
#include "tests/support/archive_bytes.h"

namespace vorntest {

void UseHeadlessClock() {
  static bool done = false;
  if (done) return;
  platform::Config cfg;
  cfg.headless = true;
  platform::Configure(cfg);
  done = true;
}

void WriteBytes(const std::string& file, const std::vector<uint8_t>& bytes) {
  std::ofstream out(file, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The global points into this object and is cleared, not restored, at the end, so two fixtures
// must not overlap.
VideoFixture::VideoFixture() { Video = &video; }
VideoFixture::~VideoFixture() { Video = nullptr; }

void MakeOpenMap(TMap* m, int si, int sj) {
  m->SizeTiles(si, sj);
  for (TMapEntry& e : m->Map) e.Visible = 1;
}

// Records lie row by row along j: with SizeJ 5, tile (2, 3) is record 13. Nothing checks the
// range, and j equal to SizeJ lands on the next row.
TMapEntry& Tile(TMap* m, int i, int j) { return m->Map[static_cast<size_t>(i) * m->SizeJ + j]; }

namespace {
// `pixel` holds the bytes of one pixel in file order and must be bpp / 8 long, or the rows no
// longer match the pitch.
std::vector<uint8_t> Bmp(int w, int h, int bpp, const std::vector<uint8_t>& pixel) {
  // Rows are padded to four bytes: 58 pixels at 24 bits take 174 bytes, so the pitch is 176.
  const int pitch = (w * bpp / 8 + 3) & ~3;
  const int palette = bpp == 8 ? 256 * 4 : 0;
  const uint32_t off = 54 + palette;
  ByteWriter b;
  b.U8('B'), b.U8('M');
  b.U32(off + pitch * h), b.U32(0), b.U32(off);
  b.U32(40), b.U32(w), b.U32(h), b.U16(1), b.U16(bpp), b.U32(0), b.U32(pitch * h), b.U32(2835), b.U32(2835);
  b.U32(bpp == 8 ? 256 : 0), b.U32(0);
  // A grey palette, so that an 8-bit pixel's index is also its grey level.
  for (int k = 0; k < 256 && bpp == 8; k++) b.U8(k), b.U8(k), b.U8(k), b.U8(0);
  for (int y = 0; y < h; y++) {
    int n = 0;
    for (int x = 0; x < w; x++)
      for (uint8_t v : pixel) b.U8(v), n++;
    for (; n < pitch; n++) b.U8(0);
  }
  return b.b;
}
}  // namespace

std::vector<uint8_t> Bmp24(int w, int h, uint8_t r, uint8_t g, uint8_t bl) {
  // BMP stores blue first.
  return Bmp(w, h, 24, {bl, g, r});
}
std::vector<uint8_t> Bmp8(int w, int h, uint8_t value) { return Bmp(w, h, 8, {value}); }

void WriteArchive(const std::string& file,
                  const std::vector<std::pair<std::string, std::vector<uint8_t>>>& entries) {
  std::vector<TestEntry> raw;
  for (const auto& e : entries) raw.push_back({e.first, e.second, ArchiveMethodRaw});
  WriteBytes(file, BuildArchive(raw));
}

void WriteLevelArchive(const std::string& file, const std::vector<std::string>& extra) {
  std::vector<std::pair<std::string, std::vector<uint8_t>>> entries = {
      {"Select", Bmp24(58, 40, 255, 255, 0)},
      {"Select_far", Bmp8(58, 40, 0)},
      {"Select_near", Bmp8(58, 40, 128)},
  };
  for (const std::string& n : extra) entries.push_back({n, Bmp24(4, 4, 10, 20, 30)});
  WriteArchive(file, entries);
}

std::vector<uint8_t> MapFileLayout::Build() const {
  ByteWriter w;
  w.U32(lead), w.U32(sizeI), w.U32(sizeJ), w.U32(static_cast<uint32_t>(pictures.size()));
  for (int32_t s : starts) w.U32(s);
  for (const Picture& p : pictures) {
    // The count is a single byte, so a picture can have at most 255 frames; the same limit holds
    // for the length of an object's data below.
    w.U8(p.delay), w.U8(static_cast<uint32_t>(p.frames.size()));
    for (const std::string& f : p.frames) w.Str(f);
  }
  w.U32(static_cast<uint32_t>(objects.size()));
  for (const Object& o : objects) {
    w.U16(o.spriteN), w.U16(o.id), w.U16(o.flags), w.U8(o.pos), w.U8(static_cast<uint32_t>(o.data.size()));
    w.b.insert(w.b.end(), o.data.begin(), o.data.end());
  }
  // A negative size goes into the header unchanged but counts as zero here, so no tile or light
  // records follow.
  const size_t S = static_cast<size_t>(sizeI > 0 ? sizeI : 0) * static_cast<size_t>(sizeJ > 0 ? sizeJ : 0);
  // The order of the blocks is part of the format. Each gets exactly S values: short lists are
  // filled with zeros, and surplus values are dropped.
  for (const auto* block : {&tiles, &nw, &ne, &se, &sw})
    for (size_t k = 0; k < S; k++) w.U32(k < block->size() ? (*block)[k] : 0);
  w.b.insert(w.b.end(), tail.begin(), tail.end());
  return w.b;
}

}  // namespace vorntest
