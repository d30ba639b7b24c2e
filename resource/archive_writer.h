// Writing resource archives ("RDF1", resource/archive_format.h): the
// directory, then the stored bytes of every item in directory order.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "resource/archive_format.h"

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
    int32_t length;  // bytes after decompression
    int8_t method;
    int8_t type;
    std::vector<uint8_t> stored;  // bytes as written to the file
  };
  std::vector<Item> items_;
  uint64_t directoryBytes_ = ArchiveHeaderSize;  // header + entries so far
  uint64_t storedBytes_ = 0;
  std::string error_;
};

// Compresses bytes into one zlib stream (zlib's compress at the best level).
// False when zlib fails.
bool ZlibCompress(const std::vector<uint8_t>& in, std::vector<uint8_t>* out);
