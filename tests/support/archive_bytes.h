// Builds archive files byte by byte, so tests can make both sound and
// damaged archives without going through the archive writer.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

struct TestEntry {
  std::string name;
  std::vector<uint8_t> data;  // the entry's bytes before storing
  int8_t method = 0;          // 2 stores a zlib stream
};

inline void PutLe32(std::vector<uint8_t>& b, int32_t v) {
  for (int k = 0; k < 4; k++) b.push_back(uint8_t(uint32_t(v) >> (8 * k)));
}

inline std::vector<uint8_t> Deflate(const std::vector<uint8_t>& data) {
  uLongf n = compressBound(uLong(data.size()));
  std::vector<uint8_t> out(n);
  compress(out.data(), &n, data.data(), uLong(data.size()));
  out.resize(n);
  return out;
}

// Directory first, then every entry's stored bytes in order.
inline std::vector<uint8_t> BuildArchive(const std::vector<TestEntry>& entries) {
  std::vector<std::vector<uint8_t>> stored;
  size_t dirSize = 8;
  for (const TestEntry& e : entries) {
    stored.push_back(e.method == 2 ? Deflate(e.data) : e.data);
    dirSize += 15 + e.name.size();
  }
  std::vector<uint8_t> b = {'R', 'D', 'F', '1'};
  PutLe32(b, int32_t(entries.size()));
  size_t offset = dirSize;
  for (size_t i = 0; i < entries.size(); i++) {
    PutLe32(b, int32_t(offset));
    PutLe32(b, int32_t(entries[i].data.size()));
    PutLe32(b, int32_t(stored[i].size()));
    b.push_back(uint8_t(entries[i].method));
    b.push_back(0);
    b.insert(b.end(), entries[i].name.begin(), entries[i].name.end());
    b.push_back(0);
    offset += stored[i].size();
  }
  for (const auto& s : stored) b.insert(b.end(), s.begin(), s.end());
  return b;
}
