// Named pictures from an archive file ("RDF1", resource/archive_format.h:
// a directory of named entries, each a BMP image stored raw or as a zlib
// stream).
//
// The reader trusts nothing in the file: the whole directory is checked
// against the file when the archive is opened, every picture before it is
// used, and a damaged archive ends the program through _assert with a
// message naming the archive.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "resource/archive_format.h"

struct MYSURFACE;
class TUnpackAhead;
class TVideo;

class TResourceManager {
 public:
  // Opens the archive and reads its directory; a missing or damaged file is fatal.
  // video is the device pictures are made on, not owned, and must outlive the
  // manager; null for a manager that only reads entries and their bytes.
  explicit TResourceManager(const char* fname, TVideo* video = nullptr);
  ~TResourceManager();
  TResourceManager(const TResourceManager&) = delete;
  TResourceManager& operator=(const TResourceManager&) = delete;

  int32_t GetIndexByName(const char* name) const;   // first exact match, or -1
  const char* GetNameByIndex(int32_t index) const;  // "" when out of range
  int32_t GetLength(int32_t index) const;           // -1 when out of range
  int32_t GetArchLength(int32_t index) const;       // -1 when out of range

  // New surfaces made on the manager's device, owned by the caller (release
  // with TVideo::DeleteSurface). A manager without a device makes no picture:
  // these end the program through _assert, as for a missing picture, with
  // "Resource pictures need a video device (<archive>)." and read nothing.
  MYSURFACE* GetBitmap(int32_t index);
  MYSURFACE* GetSurface(int32_t index) { return GetBitmap(index); }
  MYSURFACE* AddMaskBitmap(MYSURFACE* dds, int32_t index);
  MYSURFACE* GetSurfaceWithAlpha(int32_t index, int32_t MaskIndex);

  // The entry's data (decompressed), checked to start with "BM". For tools.
  // line is where fatal reports say the read failed (PictureLines or MaskLines).
  static constexpr int32_t PictureLines = 131;
  static constexpr int32_t MaskLines = 185;
  std::vector<uint8_t> ReadEntryData(int32_t index, int32_t line = PictureLines);
  // Reads the stored bytes of the zlib entries `indices` and inflates them on
  // helper threads while the caller goes on: the next read of each takes the
  // result (once, waiting for it if need be) instead of reading and inflating
  // it. An entry that fails there is left to its own read, which reports the
  // failure as always: reads give the same data and the same reports with or
  // without this. A later call drops what an earlier one left untaken.
  void UnpackAhead(const std::vector<int32_t>& indices);
  void UnpackAllAhead();  // every entry of the archive
  const std::vector<TResourceEntry>& Entries() const { return archive_.Entries(); }
  const std::string& FileName() const { return archive_.Path(); }
  // A number no other manager of this process has had: names the archive in
  // caches even after another manager takes the same address.
  uint64_t Serial() const { return serial_; }

  int32_t Items = 0;

 private:
  [[noreturn]] void FailOpen(const TArchiveError& error) const;
  [[noreturn]] void FailRead(const TArchiveError& error, int32_t line) const;
  void RequireDevice() const;  // ends the program when there is no device

  TArchiveReader archive_;  // the directory, and the file open for the manager's lifetime
  TVideo* video_;           // where pictures are made; not owned, may be null
  uint64_t serial_;
  std::unique_ptr<TUnpackAhead> ahead_;  // entries being unpacked ahead, or null
};

// The managers of "vornmain.res" (every picture) and "demo.res" (opened only).
extern TResourceManager* RM;
extern TResourceManager* RM2;
