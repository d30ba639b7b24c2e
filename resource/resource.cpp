#include "resource/resource.h"

#include <cstring>
#include <string>

#include "base/diag.h"
#include "resource/unpack_ahead.h"
#include "video/video.h"

TResourceManager* RM = nullptr;
TResourceManager* RM2 = nullptr;

namespace {

constexpr const char* Module = "resource";
// Largest picture side the reader accepts: far above anything the game
// uses, far below an allocation that could hurt.
constexpr int32_t MaxPictureSide = 8192;

// The line codes errors.txt shows for each refusal: fixed numbers, one per
// message and reading step, so reports stay comparable between builds.
namespace code {
constexpr int32_t NotFound = 40;
constexpr int32_t BadHeader = 47;
constexpr int32_t BitmapHeaderShort = 42;
constexpr int32_t BitmapSize = 47;
constexpr int32_t BitmapRows = 50;
constexpr int32_t CountMissing = 83;
constexpr int32_t BadCount = 86;
constexpr int32_t RecordHeadCut = 94;
constexpr int32_t NameCut = 102;
constexpr int32_t NameTooLong = 104;
constexpr int32_t MaskSize = 172;
constexpr int32_t NoDevice = 125;
// Added to PictureLines or MaskLines: the step of reading an entry.
constexpr int32_t ReadStep = 5;
constexpr int32_t DecompressStep = 16;
constexpr int32_t HeaderStep = 23;
}  // namespace code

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
  if (data.size() < 26) Fail("Resource bitmap header too short", fname, code::BitmapHeaderShort);
  const int32_t offBits = Le32(&data[10]);
  const int32_t width = Le32(&data[18]);
  const int32_t height = Le32(&data[22]);
  if (width <= 0 || height <= 0 || width > MaxPictureSide || height > MaxPictureSide)
    Fail("Resource bitmap size is not valid", fname, code::BitmapSize);
  const size_t pitch = (size_t(width) * bytesPerPixel + 3) & ~size_t(3);
  if (offBits < 0 || uint64_t(offBits) + uint64_t(pitch) * uint64_t(height) > data.size())
    Fail("Resource bitmap rows lie beyond its data", fname, code::BitmapRows);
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

// Faults found only after the directory's count was read: the opening
// message is already in the log when they are reported.
bool AfterCount(TArchiveFault f) {
  return f != TArchiveFault::CannotOpen && f != TArchiveFault::NotRegular && f != TArchiveFault::BadMagic &&
         f != TArchiveFault::CountMissing && f != TArchiveFault::BadCount;
}

}  // namespace

namespace {
uint64_t g_managersOpened = 0;
}  // namespace

TResourceManager::TResourceManager(const char* fname, TVideo* video)
    : video_(video), serial_(++g_managersOpened) {
  const TArchiveError error = archive_.Open(fname);
  if (!error || AfterCount(error.fault)) {
    std::string msg = "Opening resource file (" + FileName() + ").\n";
    PrintMsg(msg.c_str());
  }
  if (error) FailOpen(error);
  Items = int32_t(Entries().size());
}

TResourceManager::~TResourceManager() = default;

void TResourceManager::FailOpen(const TArchiveError& error) const {
  const std::string& f = FileName();
  switch (error.fault) {
    case TArchiveFault::CannotOpen:
      Fail("Resource file not found", f, code::NotFound);
    case TArchiveFault::NotRegular:
      Fail("Resource file is not a regular file", f, code::NotFound);
    case TArchiveFault::BadMagic:
      Fail("Incorrect resource file header", f, code::BadHeader);
    case TArchiveFault::CountMissing:
      Fail("Resource directory ends early", f, code::CountMissing);
    case TArchiveFault::BadCount:
      Fail("Resource directory count is not valid", f, code::BadCount);
    case TArchiveFault::RecordHeadCut:
      Fail("Resource directory ends early", f, code::RecordHeadCut);
    case TArchiveFault::NameCut:
      Fail("Resource directory ends early", f, code::NameCut);
    case TArchiveFault::NameTooLong:
      Fail("Resource name longer than 99 bytes", f, code::NameTooLong);
    default:
      // A damaged entry of the directory: the reports its first use would give.
      FailRead(error, PictureLines);
  }
}

void TResourceManager::FailRead(const TArchiveError& error, int32_t line) const {
  switch (error.fault) {
    case TArchiveFault::IndexOutOfRange:
      _assert("Index out of range.", Module, line);
    case TArchiveFault::OutsideFile:
      Fail("Error reading resource file", FileName(), line + code::ReadStep);
    case TArchiveFault::BadZlibLength:
      Fail("Resource decompression error", FileName(), line + code::DecompressStep);
    case TArchiveFault::ZlibFailed:
      _assert("Resource decompression error.", Module, line + code::DecompressStep);
    default:
      // An I/O error: the read fell short of bytes the file holds.
      _assert("Error reading resource file.", Module, line + code::ReadStep);
  }
}

int32_t TResourceManager::GetIndexByName(const char* name) const { return archive_.Find(name); }

const char* TResourceManager::GetNameByIndex(int32_t index) const {
  if (index < 0 || index >= Items) return "";
  return Entries()[size_t(index)].Name.c_str();
}

int32_t TResourceManager::GetLength(int32_t index) const {
  return index < 0 || index >= Items ? -1 : Entries()[size_t(index)].Length;
}

int32_t TResourceManager::GetArchLength(int32_t index) const {
  return index < 0 || index >= Items ? -1 : Entries()[size_t(index)].ArchLength;
}

std::vector<uint8_t> TResourceManager::ReadEntryData(int32_t index, int32_t line) {
  // The reports name the reading step by line: 131.. for pictures, 185.. for masks.
  std::vector<uint8_t> data;
  const bool ahead = ahead_ && ahead_->Take(index, &data);
  if (!ahead)
    if (TArchiveError error = archive_.Read(index, &data)) FailRead(error, line);
  if (data.size() < 2 || data[0] != 'B' || data[1] != 'M')
    _assert("Resource bitmap header corrupt.", Module, line + code::HeaderStep);
  return data;
}

void TResourceManager::UnpackAhead(const std::vector<int32_t>& indices) {
  ahead_.reset();  // what an earlier call left untaken is read as usual
  std::vector<TUnpackAhead::Job> jobs;
  std::vector<bool> taken(size_t(Items), false);
  for (int32_t index : indices) {
    if (index < 0 || index >= Items || taken[size_t(index)]) continue;
    taken[size_t(index)] = true;
    const TResourceEntry& e = Entries()[size_t(index)];
    if (e.Method != ArchiveMethodZlib) continue;  // only zlib streams gain
    TUnpackAhead::Job job{e, index, {}};
    // Damage is left to the entry's own read, which reports it.
    if (!archive_.ReadStored(index, &job.stored)) jobs.push_back(std::move(job));
  }
  ahead_ = std::make_unique<TUnpackAhead>(std::move(jobs));
}

void TResourceManager::UnpackAllAhead() {
  std::vector<int32_t> all(static_cast<size_t>(Items));
  for (int32_t k = 0; k < Items; k++) all[size_t(k)] = k;
  UnpackAhead(all);
}

void TResourceManager::RequireDevice() const {
  if (!video_) Fail("Resource pictures need a video device", FileName(), code::NoDevice);
}

MYSURFACE* TResourceManager::GetBitmap(int32_t index) {
  RequireDevice();
  std::vector<uint8_t> data = ReadEntryData(index);
  BitmapRows b = LocateRows(data, 3, FileName());
  TurnRows(b);
  return video_->CreateSurfaceFromData(b.width, b.height, b.rows, nullptr, 0);
}

MYSURFACE* TResourceManager::AddMaskBitmap(MYSURFACE* dds, int32_t index) {
  RequireDevice();
  std::vector<uint8_t> data = ReadEntryData(index, MaskLines);
  BitmapRows b = LocateRows(data, 1, FileName());
  if (!dds || b.width != dds->kx || b.height != dds->ky)
    Fail("Resource mask size differs from its picture", FileName(), code::MaskSize);
  TurnRows(b);
  return video_->AddSurfaceAlphaFromData(dds, b.width, b.height, b.rows);
}

MYSURFACE* TResourceManager::GetSurfaceWithAlpha(int32_t index, int32_t MaskIndex) {
  MYSURFACE* s = GetBitmap(index);
  return AddMaskBitmap(s, MaskIndex);
}
