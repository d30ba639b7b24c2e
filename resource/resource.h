// Named pictures from an archive file ("RDF1": a directory of named entries,
// each a BMP image stored raw or as a zlib stream).
//
// The reader trusts nothing in the file: every offset, size and name is
// checked against the file before it is used, and a damaged archive ends the
// program through _assert with a message naming the archive.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

struct MYSURFACE;
class TUnpackAhead;

// The numbers the reader's fatal reports give as their line. They are fixed
// codes of the messages, not source lines, and stay as they are wherever the
// code moves. An entry read reports with the codes of what it reads.
struct TEntryReportCodes {
  int32_t indexOutOfRange;  // "Index out of range."
  int32_t readError;        // "Error reading resource file."
  int32_t decompressError;  // "Resource decompression error."
  int32_t headerCorrupt;    // "Resource bitmap header corrupt."
};
namespace ResourceReport {
constexpr int32_t FileNotFound = 40;  // "Resource file not found (%s)."
constexpr int32_t BadHeader = 47;     // "Incorrect resource file header (%s)."
constexpr TEntryReportCodes Picture{131, 136, 147, 154};
constexpr TEntryReportCodes Mask{185, 190, 201, 208};
}  // namespace ResourceReport

struct TResourceEntry {
  int32_t Offset;      // absolute file position of the stored bytes
  int32_t Length;      // size after decompression
  int32_t ArchLength;  // bytes stored at Offset
  int32_t Method;      // 2: zlib stream; anything else: stored as is
  int32_t Type;        // kept, not read
  std::string Name;    // at most 99 bytes, compared exactly
};

class TResourceManager {
 public:
  // Opens the archive and reads its directory; a missing or damaged file is fatal.
  explicit TResourceManager(const char* fname);
  ~TResourceManager();
  TResourceManager(const TResourceManager&) = delete;
  TResourceManager& operator=(const TResourceManager&) = delete;

  int32_t GetIndexByName(const char* name) const;   // first exact match, or -1
  const char* GetNameByIndex(int32_t index) const;  // "" when out of range
  int32_t GetLength(int32_t index) const;           // -1 when out of range
  int32_t GetArchLength(int32_t index) const;       // -1 when out of range

  // New surfaces owned by the caller (release with TVideo::DeleteSurface).
  MYSURFACE* GetBitmap(int32_t index);
  MYSURFACE* GetSurface(int32_t index) { return GetBitmap(index); }
  MYSURFACE* AddMaskBitmap(MYSURFACE* dds, int32_t index);
  MYSURFACE* GetSurfaceWithAlpha(int32_t index, int32_t MaskIndex);

  // The entry's data (decompressed), checked to start with "BM". For tools.
  // Fatal reports carry `codes`: a picture's or a mask's.
  std::vector<uint8_t> ReadEntryData(int32_t index, const TEntryReportCodes& codes = ResourceReport::Picture);
  // Reads the stored bytes of the zlib entries `indices` and inflates them on
  // helper threads while the caller goes on: the next read of each takes the
  // result (once, waiting for it if need be) instead of reading and inflating
  // it. An entry that fails there is left to its own read, which reports the
  // failure as always: reads give the same data and the same reports with or
  // without this. A later call drops what an earlier one left untaken.
  void UnpackAhead(const std::vector<int32_t>& indices);
  void UnpackAllAhead();  // every entry of the archive
  const std::vector<TResourceEntry>& Entries() const { return Item; }
  const std::string& FileName() const { return fname_; }
  // A number no other manager of this process has had: names the archive in
  // caches even after another manager takes the same address.
  uint64_t Serial() const { return serial_; }

  int32_t Items = 0;

 private:
  struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
  };
  std::unique_ptr<std::FILE, FileCloser> file;  // open for the manager's lifetime
  std::vector<TResourceEntry> Item;
  std::string fname_;
  int64_t fileSize_ = 0;
  uint64_t serial_;
  std::unique_ptr<TUnpackAhead> ahead_;  // entries being unpacked ahead, or null
  std::vector<uint8_t> CheckedBitmap(std::vector<uint8_t> data, const TEntryReportCodes& codes);
};

// The managers of "vornmain.res" (every picture) and "demo.res" (opened only).
extern TResourceManager* RM;
extern TResourceManager* RM2;
