#include "resource/resource.h"

#include <zlib.h>

#include <cstring>
#include <string>

#include "base/diag.h"
#include "resource/unpack_ahead.h"
#include "video/video.h"

TResourceManager* RM = nullptr;
TResourceManager* RM2 = nullptr;

namespace {

constexpr const char* Module = "resource";
constexpr int32_t MaxNameLength = 99;
// The largest picture side the reader accepts: far above
// anything the game uses, far below an allocation that could hurt.
constexpr int32_t MaxPictureSide = 8192;

// Fatal report naming the archive: "text (archive)."
[[noreturn]] void Fail(const char* what, const std::string& fname, int32_t line) {
  std::string txt = std::string(what) + " (" + fname + ").";
  _assert(txt.c_str(), Module, line);
}

int32_t Le32(const uint8_t* p) {
  return static_cast<int32_t>(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 |
                              uint32_t(p[3]) << 24);
}

// The pixel rows of a BMP entry, checked against the entry's size.
struct BitmapRows {
  int32_t width;
  int32_t height;
  size_t pitch;
  uint8_t* rows;  // top row first after TurnRows
};

BitmapRows LocateRows(std::vector<uint8_t>& data, int32_t bytesPerPixel, const std::string& fname) {
  if (data.size() < 26) Fail("Resource bitmap header too short", fname, __LINE__);
  const int32_t offBits = Le32(&data[10]);
  const int32_t width = Le32(&data[18]);
  const int32_t height = Le32(&data[22]);
  if (width <= 0 || height <= 0 || width > MaxPictureSide || height > MaxPictureSide)
    Fail("Resource bitmap size is not valid", fname, __LINE__);
  const size_t pitch = (size_t(width) * bytesPerPixel + 3) & ~size_t(3);
  if (offBits < 0 || uint64_t(offBits) + uint64_t(pitch) * uint64_t(height) > data.size())
    Fail("Resource bitmap rows lie beyond its data", fname, __LINE__);
  return BitmapRows{width, height, pitch, data.data() + offBits};
}

// Rows are stored bottom row first; the surface wants the top row first.
void TurnRows(const BitmapRows& b) {
  std::vector<uint8_t> tmp(b.pitch);
  for (int32_t r = 0; r < b.height / 2; r++) {
    uint8_t* a = b.rows + size_t(r) * b.pitch;
    uint8_t* z = b.rows + size_t(b.height - 1 - r) * b.pitch;
    std::memcpy(tmp.data(), a, b.pitch);
    std::memcpy(a, z, b.pitch);
    std::memcpy(z, tmp.data(), b.pitch);
  }
}

uint64_t g_managersOpened = 0;

}  // namespace

TResourceManager::TResourceManager(const char* fname) : fname_(fname), serial_(++g_managersOpened) {
  file.reset(std::fopen(fname, "rb"));
  if (!file) {
    std::string txt = "Resource file not found (" + fname_ + ").";
    _assert(txt.c_str(), Module, ResourceReport::FileNotFound);
  }
  std::fseek(file.get(), 0, SEEK_END);
  fileSize_ = std::ftell(file.get());
  std::fseek(file.get(), 0, SEEK_SET);

  uint8_t head[8];
  if (std::fread(head, 1, 4, file.get()) != 4 || std::memcmp(head, "RDF1", 4) != 0) {
    std::string txt = "Incorrect resource file header (" + fname_ + ").";
    _assert(txt.c_str(), Module, ResourceReport::BadHeader);
  }
  if (std::fread(head + 4, 1, 4, file.get()) != 4) Fail("Resource directory ends early", fname_, __LINE__);
  Items = Le32(head + 4);
  // Every entry takes at least 15 bytes, so the count is bounded by the file.
  if (Items < 0 || int64_t(Items) * 15 > fileSize_ - 8)
    Fail("Resource directory count is not valid", fname_, __LINE__);

  std::string msg = "Opening resource file (" + fname_ + ").\n";
  PrintMsg(msg.c_str());

  Item.resize(size_t(Items));
  for (TResourceEntry& e : Item) {
    uint8_t fixed[14];
    if (std::fread(fixed, 1, 14, file.get()) != 14) Fail("Resource directory ends early", fname_, __LINE__);
    e.Offset = Le32(fixed);
    e.Length = Le32(fixed + 4);
    e.ArchLength = Le32(fixed + 8);
    e.Method = static_cast<int8_t>(fixed[12]);
    e.Type = static_cast<int8_t>(fixed[13]);
    for (;;) {
      int c = std::fgetc(file.get());
      if (c == EOF) Fail("Resource directory ends early", fname_, __LINE__);
      if (c == 0) break;
      if (int32_t(e.Name.size()) == MaxNameLength)
        Fail("Resource name longer than 99 bytes", fname_, __LINE__);
      e.Name.push_back(char(c));
    }
  }
}

TResourceManager::~TResourceManager() = default;

int32_t TResourceManager::GetIndexByName(const char* name) const {
  for (int32_t i = 0; i < Items; i++)
    if (Item[size_t(i)].Name == name) return i;
  return -1;
}

const char* TResourceManager::GetNameByIndex(int32_t index) const {
  if (index < 0 || index >= Items) return "";
  return Item[size_t(index)].Name.c_str();
}

int32_t TResourceManager::GetLength(int32_t index) const {
  return index < 0 || index >= Items ? -1 : Item[size_t(index)].Length;
}

int32_t TResourceManager::GetArchLength(int32_t index) const {
  return index < 0 || index >= Items ? -1 : Item[size_t(index)].ArchLength;
}

std::vector<uint8_t> TResourceManager::ReadEntryData(int32_t index, const TEntryReportCodes& codes) {
  if (index < 0 || index >= Items) _assert("Index out of range.", Module, codes.indexOutOfRange);
  if (std::vector<uint8_t> data; ahead_ && ahead_->Take(index, &data))
    return CheckedBitmap(std::move(data), codes);
  const TResourceEntry& e = Item[size_t(index)];
  // Damage found before reading names the archive; a read that still falls
  // short (an I/O error) keeps the plain message.
  if (e.Offset < 0 || e.ArchLength < 0 || int64_t(e.Offset) + e.ArchLength > fileSize_)
    Fail("Error reading resource file", fname_, codes.readError);

  std::vector<uint8_t> stored(size_t(e.ArchLength));
  std::fseek(file.get(), e.Offset, SEEK_SET);
  if (std::fread(stored.data(), 1, stored.size(), file.get()) != stored.size())
    _assert("Error reading resource file.", Module, codes.readError);

  std::vector<uint8_t> data;
  switch (Unpack(e, std::move(stored), &data)) {
    case UnpackResult::Ok:
      break;
    case UnpackResult::ImplausibleLength:
      Fail("Resource decompression error", fname_, codes.decompressError);
    case UnpackResult::StreamError:
      _assert("Resource decompression error.", Module, codes.decompressError);
  }
  return CheckedBitmap(std::move(data), codes);
}

std::vector<uint8_t> TResourceManager::CheckedBitmap(std::vector<uint8_t> data,
                                                     const TEntryReportCodes& codes) {
  if (data.size() < 2 || data[0] != 'B' || data[1] != 'M')
    _assert("Resource bitmap header corrupt.", Module, codes.headerCorrupt);
  return data;
}

void TResourceManager::UnpackAhead(const std::vector<int32_t>& indices) {
  ahead_.reset();  // what an earlier call left untaken is read as usual
  std::vector<TUnpackAhead::Job> jobs;
  std::vector<bool> taken(size_t(Items), false);
  for (int32_t index : indices) {
    if (index < 0 || index >= Items || taken[size_t(index)]) continue;
    taken[size_t(index)] = true;
    const TResourceEntry& e = Item[size_t(index)];
    // Only zlib streams gain; damage is left to the entry's own read, which reports it.
    if (e.Method != 2 || e.Offset < 0 || e.ArchLength < 0 || int64_t(e.Offset) + e.ArchLength > fileSize_)
      continue;
    TUnpackAhead::Job job{e, index, std::vector<uint8_t>(size_t(e.ArchLength))};
    std::fseek(file.get(), e.Offset, SEEK_SET);
    if (std::fread(job.stored.data(), 1, job.stored.size(), file.get()) != job.stored.size()) continue;
    jobs.push_back(std::move(job));
  }
  ahead_ = std::make_unique<TUnpackAhead>(std::move(jobs));
}

void TResourceManager::UnpackAllAhead() {
  std::vector<int32_t> all(static_cast<size_t>(Items));
  for (int32_t k = 0; k < Items; k++) all[size_t(k)] = k;
  UnpackAhead(all);
}

MYSURFACE* TResourceManager::GetBitmap(int32_t index) {
  std::vector<uint8_t> data = ReadEntryData(index);
  BitmapRows b = LocateRows(data, 3, fname_);
  TurnRows(b);
  return Video->CreateSurfaceFromData(b.width, b.height, b.rows, nullptr, 0);
}

MYSURFACE* TResourceManager::AddMaskBitmap(MYSURFACE* dds, int32_t index) {
  std::vector<uint8_t> data = ReadEntryData(index, ResourceReport::Mask);
  BitmapRows b = LocateRows(data, 1, fname_);
  if (!dds || b.width != dds->kx || b.height != dds->ky)
    Fail("Resource mask size differs from its picture", fname_, __LINE__);
  TurnRows(b);
  return Video->AddSurfaceAlphaFromData(dds, b.width, b.height, b.rows);
}

MYSURFACE* TResourceManager::GetSurfaceWithAlpha(int32_t index, int32_t MaskIndex) {
  MYSURFACE* s = GetBitmap(index);
  return AddMaskBitmap(s, MaskIndex);
}
