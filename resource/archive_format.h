// The resource archive format "RDF1" and a reader that reports damage as
// values. The game's resource manager wraps the reader with its fatal
// reports; the tools print the reader's messages and choose their status.
//
// Layout (little-endian): the magic "RDF1", int32 item count, then one
// directory entry per item {int32 Offset, int32 Length, int32 ArchLength,
// int8 Method, int8 Type, name bytes + 0}, then the stored bytes. Offset is
// absolute in the file; Length is the size after decompression (read only
// for zlib entries); ArchLength the size stored.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

inline constexpr char ArchiveMagic[4] = {'R', 'D', 'F', '1'};
inline constexpr size_t ArchiveHeaderSize = 8;  // magic + item count

// Storage methods of an entry; every value but zlib means stored as is.
constexpr int8_t ArchiveMethodRaw = 0;
constexpr int8_t ArchiveMethodZlib = 2;  // a zlib stream (header, deflate, Adler-32)

// The longest entry name, in bytes before its terminating zero.
constexpr size_t ArchiveMaxNameLength = 99;
// Larger entries are not pictures of this game; refusing them keeps a damaged
// Length from asking for a huge buffer.
constexpr int32_t ArchiveMaxEntryLength = 64 << 20;
// zlib expands at most about 1032:1; a larger claimed size is damage, not data.
constexpr int64_t ArchiveMaxZlibRatio = 1032;

// The fixed head of a directory entry exactly as stored; the name follows.
struct TArchiveRecordHead {
  uint8_t offset[4];
  uint8_t length[4];
  uint8_t archLength[4];
  int8_t method;
  int8_t type;
};
static_assert(sizeof(TArchiveRecordHead) == 14);
static_assert(offsetof(TArchiveRecordHead, length) == 4 && offsetof(TArchiveRecordHead, archLength) == 8);
static_assert(offsetof(TArchiveRecordHead, method) == 12 && offsetof(TArchiveRecordHead, type) == 13);

// Bytes a directory entry takes with a name of nameLength bytes.
constexpr size_t ArchiveRecordSize(size_t nameLength) { return sizeof(TArchiveRecordHead) + nameLength + 1; }

// One directory entry in memory; Method and Type are sign-extended.
struct TResourceEntry {
  int32_t Offset = 0;      // absolute file position of the stored bytes
  int32_t Length = 0;      // size after decompression
  int32_t ArchLength = 0;  // bytes stored at Offset
  int32_t Method = 0;
  int32_t Type = 0;  // kept, not read
  std::string Name;  // at most ArchiveMaxNameLength bytes, compared exactly
};

// Appends the magic and the item count.
void AppendArchiveHeader(std::vector<uint8_t>* out, int32_t items);
// Appends one directory entry (its head and zero-terminated name).
void AppendArchiveRecord(std::vector<uint8_t>* out, const TResourceEntry& e);

// What the reader found wrong; None when nothing.
enum class TArchiveFault {
  None,
  CannotOpen,
  BadMagic,
  CountMissing,   // the file ends before the item count
  BadCount,       // negative, or more entries than the file can hold
  RecordHeadCut,  // the directory ends inside an entry's fixed head
  NameCut,        // the directory ends inside a name
  NameTooLong,
  OutsideFile,    // an entry's stored bytes do not lie inside the file
  BadZlibLength,  // a zlib entry's Length is negative, huge or beyond the ratio
  IndexOutOfRange,
  ReadFailed,  // the file delivered fewer bytes than it holds
  ZlibFailed,  // the stream does not decompress to exactly Length bytes
};

struct TArchiveError {
  TArchiveFault fault = TArchiveFault::None;
  int32_t entry = -1;  // directory index of the entry at fault, -1 for the file
  explicit operator bool() const { return fault != TArchiveFault::None; }
};

// The data of entry `index` (record e, checked when its archive was opened)
// from its stored bytes: a zlib stream is inflated to exactly e.Length
// bytes, anything else is the data as it is. Touches nothing else, so it
// may run on any thread.
TArchiveError UnpackArchiveEntry(const TResourceEntry& e, int32_t index, std::vector<uint8_t> stored,
                                 std::vector<uint8_t>* out);

// An open archive: the directory in memory, checked against the file when
// opened, and the file kept open to read entries on demand.
class TArchiveReader {
 public:
  // Opens the file and reads and checks its whole directory.
  TArchiveError Open(const std::string& path);
  const std::string& Path() const { return path_; }
  const std::vector<TResourceEntry>& Entries() const { return entries_; }
  int32_t Find(std::string_view name) const;  // first exact match, or -1
  // The entry's data, decompressed for zlib entries: ReadStored, then
  // UnpackArchiveEntry.
  TArchiveError Read(int32_t index, std::vector<uint8_t>* out);
  // The entry's stored bytes, as the file holds them.
  TArchiveError ReadStored(int32_t index, std::vector<uint8_t>* stored);
  // "path: what is wrong", for the tools.
  std::string Describe(const TArchiveError& error) const;

 private:
  TArchiveError ReadDirectory();
  TArchiveError ReadRecord(int32_t index, TResourceEntry* e);
  TArchiveError CheckRecord(int32_t index, const TResourceEntry& e) const;

  struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
  };
  std::unique_ptr<std::FILE, FileCloser> file_;
  std::string path_;
  int64_t fileSize_ = 0;
  std::vector<TResourceEntry> entries_;
};
