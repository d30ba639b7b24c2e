/*
 * Collects entries in memory and lays them out as one archive. Add checks and packs each item at
 * once and keeps running totals of directory and stored bytes; Serialize derives the offsets from
 * these totals, and Write puts its result into a file. The totals change only when an item is
 * accepted, so a refused Add alters nothing but the error text.
 */
#include "resource/archive_writer.h"

#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <limits>

namespace {

constexpr uint64_t MaxArchiveBytes = static_cast<uint64_t>(std::numeric_limits<int32_t>::max());

}  // namespace

bool ZlibCompress(const std::vector<uint8_t>& in, std::vector<uint8_t>* out) {
  // The worst-case size, so even data that does not shrink fits; compress2 replaces it with the
  // real length, to which out is then cut.
  uLongf size = compressBound(static_cast<uLong>(in.size()));
  out->assign(size, 0);
  if (compress2(out->data(), &size, in.data(), static_cast<uLong>(in.size()), Z_BEST_COMPRESSION) != Z_OK)
    return false;
  out->resize(size);
  return true;
}

bool TArchiveWriter::Add(const std::string& name, const std::vector<uint8_t>& bytes, int8_t method,
                         int8_t type) {
  if (name.empty()) {
    error_ = "empty entry name";
    return false;
  }
  if (name.size() > ArchiveMaxNameLength) {
    error_ = "entry name longer than 99 bytes: " + name;
    return false;
  }
  if (name.find('\0') != std::string::npos) {
    error_ = "entry name holds a zero byte";
    return false;
  }
  // The reader's Find stops at the first match, so a second entry of the same name could not be
  // reached by name.
  for (const Item& it : items_) {
    if (it.name == name) {
      error_ = "duplicate entry name: " + name;
      return false;
    }
  }
  if (bytes.size() > MaxArchiveBytes) {
    error_ = "entry too large: " + name;
    return false;
  }
  Item item{name, static_cast<int32_t>(bytes.size()), method, type, {}};
  if (method == ArchiveMethodZlib) {
    if (!ZlibCompress(bytes, &item.stored)) {
      error_ = "zlib compression failed: " + name;
      return false;
    }
  } else {
    item.stored = bytes;
  }
  // A name of 4 bytes adds 14 + 4 + 1 = 19. The new sums stay in locals until the limit test has
  // passed.
  const uint64_t dir = directoryBytes_ + ArchiveRecordSize(name.size());
  const uint64_t stored = storedBytes_ + item.stored.size();
  if (dir + stored > MaxArchiveBytes) {
    error_ = "archive would exceed 2 GiB: " + name;
    return false;
  }
  directoryBytes_ = dir;
  storedBytes_ = stored;
  items_.push_back(std::move(item));
  return true;
}

std::vector<uint8_t> TArchiveWriter::Serialize() const {
  std::vector<uint8_t> out;
  out.reserve(static_cast<size_t>(directoryBytes_ + storedBytes_));
  AppendArchiveHeader(&out, static_cast<int32_t>(items_.size()));
  // Stored bytes begin right after the directory: a single entry with a 4-byte name starts at 8 +
  // 19 = 27. Both loops must run in the same order, or the offsets would point to other items'
  // bytes.
  uint64_t offset = directoryBytes_;
  for (const Item& it : items_) {
    AppendArchiveRecord(
        &out, TResourceEntry{static_cast<int32_t>(offset), it.length, static_cast<int32_t>(it.stored.size()),
                             it.method, it.type, it.name});
    offset += it.stored.size();
  }
  for (const Item& it : items_) out.insert(out.end(), it.stored.begin(), it.stored.end());
  return out;
}

bool TArchiveWriter::Write(const std::string& path) {
  const std::vector<uint8_t> bytes = Serialize();
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    error_ = "cannot open for writing: " + path;
    return false;
  }
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // Closing flushes buffered data, so a write error may show only here; it also runs after a short
  // write.
  const bool closed = std::fclose(f) == 0;
  if (!ok || !closed) {
    error_ = "cannot write: " + path;
    return false;
  }
  return true;
}
