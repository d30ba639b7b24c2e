// Reading resource archives for the tools. Unlike the game's reader, which
// ends the program on a damaged file, this one answers false with a message,
// so a tool can report bad input and exit with a status of its own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TArchiveEntry {
  int32_t Offset = 0;
  int32_t Length = 0;      // bytes after decompression
  int32_t ArchLength = 0;  // bytes stored
  int32_t Method = 0;      // 2: zlib
  int32_t Type = 0;
  std::string Name;
};

class TArchiveFile {
 public:
  // Reads the whole file and checks its directory: every entry's stored bytes
  // must lie inside the file and every name must end within 100 bytes.
  bool Open(const std::string& path, std::string* error);
  const std::vector<TArchiveEntry>& Entries() const { return entries_; }
  int32_t Find(const std::string& name) const;  // first exact match, or -1
  // The entry's data, decompressed; false when zlib fails or sizes disagree.
  bool Data(int32_t index, std::vector<uint8_t>* out, std::string* error) const;

 private:
  std::string path_;
  std::vector<uint8_t> bytes_;
  std::vector<TArchiveEntry> entries_;
};
