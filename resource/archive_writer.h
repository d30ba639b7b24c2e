// Writing resource archives ("RDF1"): the format the resource reader opens.
//
// Layout (little-endian): the magic "RDF1", int32 item count, then one
// directory entry per item {int32 Offset, int32 Length, int32 ArchLength,
// int8 Method, int8 Type, name bytes + 0}, then the stored bytes of every
// item in directory order. Offset is absolute in the file; Length is the size
// after decompression; ArchLength the size stored.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Storage methods of an entry.
constexpr int8_t ArchiveMethodRaw = 0;   // stored as is
constexpr int8_t ArchiveMethodZlib = 2;  // a zlib stream (header, deflate, Adler-32)

// The longest entry name the reader accepts, in bytes before the terminator.
constexpr size_t ArchiveMaxNameLength = 99;

class TArchiveWriter {
 public:
  // Adds an entry; the bytes are copied (compressed at once for zlib).
  // False, with LastError set, when the name is empty, longer than
  // ArchiveMaxNameLength, holds a zero byte, is already in the archive, or
  // when the data or the archive would exceed what int32 offsets can hold.
  bool Add(const std::string& name, const std::vector<uint8_t>& bytes, int8_t method = ArchiveMethodZlib,
           int8_t type = 0);
  // The whole archive as bytes.
  std::vector<uint8_t> Serialize() const;
  // Writes the archive to path; false (LastError set) when the file cannot be written.
  bool Write(const std::string& path);

  size_t Count() const { return items_.size(); }
  const std::string& LastError() const { return error_; }

 private:
  struct Item {
    std::string name;
    int32_t length;               // bytes after decompression
    int8_t method;
    int8_t type;
    std::vector<uint8_t> stored;  // bytes as written to the file
  };
  std::vector<Item> items_;
  uint64_t directoryBytes_ = 8;   // magic + count + entries so far
  uint64_t storedBytes_ = 0;
  std::string error_;
};

// Compresses bytes into one zlib stream (zlib's compress at the best level).
// False when zlib fails.
bool ZlibCompress(const std::vector<uint8_t>& in, std::vector<uint8_t>* out);
