// Builds archive files in memory, so tests can make both sound and damaged
// archives (and patch their bytes) without going through the archive writer.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "resource/archive_format.h"

struct TestEntry {
  std::string name;
  std::vector<uint8_t> data;  // the entry's bytes before storing
  int8_t method = 0;          // 2 stores a zlib stream
};

inline std::vector<uint8_t> Deflate(const std::vector<uint8_t>& data) {
  uLongf n = compressBound(uLong(data.size()));
  std::vector<uint8_t> out(n);
  compress(out.data(), &n, data.data(), uLong(data.size()));
  out.resize(n);
  return out;
}

// Directory first, then every entry's stored bytes in order, laid out by
// the archive format's own record writer.
inline std::vector<uint8_t> BuildArchive(const std::vector<TestEntry>& entries) {
  std::vector<std::vector<uint8_t>> stored;
  size_t dirSize = ArchiveHeaderSize;
  for (const TestEntry& e : entries) {
    stored.push_back(e.method == ArchiveMethodZlib ? Deflate(e.data) : e.data);
    dirSize += ArchiveRecordSize(e.name.size());
  }
  std::vector<uint8_t> b;
  AppendArchiveHeader(&b, int32_t(entries.size()));
  size_t offset = dirSize;
  for (size_t i = 0; i < entries.size(); i++) {
    AppendArchiveRecord(&b, TResourceEntry{int32_t(offset), int32_t(entries[i].data.size()),
                                           int32_t(stored[i].size()), entries[i].method, 0, entries[i].name});
    offset += stored[i].size();
  }
  for (const auto& s : stored) b.insert(b.end(), s.begin(), s.end());
  return b;
}
