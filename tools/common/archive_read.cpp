/*
 * Loads an archive into memory, checks its directory once, then hands out single entries by index.
 * Open has to succeed before Data is used, because Data builds pointers from Offset and ArchLength
 * without testing them again. Both work on the same bytes_ buffer, so stored data is copied or
 * decompressed only when asked for. Failures come back as false with a message.
 */
#include "tools/common/archive_read.h"

#include <zlib.h>

#include "tools/common/image.h"

namespace {

// Larger entries are not pictures of this game; refusing them keeps a damaged
// Length from asking for a huge buffer.
constexpr int32_t MaxEntryLength = 64 * 1024 * 1024;

}  // namespace

bool TArchiveFile::Open(const std::string& path, std::string* error) {
  path_ = path;
  entries_.clear();
  if (!ReadWholeFile(path, &bytes_, error)) return false;
  auto fail = [&](const std::string& what) {
    *error = path + ": " + what;
    return false;
  };
  if (bytes_.size() < 8 || bytes_[0] != 'R' || bytes_[1] != 'D' || bytes_[2] != 'F' || bytes_[3] != '1')
    return fail("not a resource archive (no \"RDF1\" header)");
  size_t at = 4;
  // Reads four bytes, lowest first, and moves `at` past them: 10 01 00 00 in hex gives 272. It
  // checks no bounds, so callers must know that four bytes remain.
  auto i32 = [&]() {
    uint32_t v = 0;
    for (int k = 0; k < 4; ++k) v |= static_cast<uint32_t>(bytes_[at + k]) << (8 * k);
    at += 4;
    return static_cast<int32_t>(v);
  };
  const int32_t items = i32();
  if (items < 0) return fail("negative item count");
  // Each directory entry needs at least 15 bytes, which bounds a sane count.
  if (static_cast<uint64_t>(items) * 15 > bytes_.size() - 8) return fail("item count larger than the file");
  for (int32_t n = 0; n < items; ++n) {
    // `at` never exceeds the file size, because the name's final zero was found inside the file,
    // so this subtraction cannot wrap.
    if (bytes_.size() - at < 15) return fail("directory ends early at entry " + std::to_string(n));
    TArchiveEntry e;
    e.Offset = i32();
    e.Length = i32();
    e.ArchLength = i32();
    e.Method = static_cast<int8_t>(bytes_[at++]);
    e.Type = static_cast<int8_t>(bytes_[at++]);
    // The scan stops at a zero, at the end of the file or after 100 bytes; whichever came first,
    // the byte there must be a zero.
    size_t end = at;
    while (end < bytes_.size() && bytes_[end] != 0 && end - at < 100) ++end;
    if (end >= bytes_.size() || bytes_[end] != 0)
      return fail("name of entry " + std::to_string(n) + " is not terminated within 100 bytes");
    e.Name.assign(reinterpret_cast<const char*>(&bytes_[at]), end - at);
    at = end + 1;
    // The sum is taken in 64 bits, since two large int32_t values would overflow before the
    // comparison.
    if (e.Offset < 0 || e.ArchLength < 0 ||
        static_cast<uint64_t>(e.Offset) + static_cast<uint64_t>(e.ArchLength) > bytes_.size())
      return fail("entry \"" + e.Name + "\" lies outside the file");
    if (e.Length < 0 || e.Length > MaxEntryLength) return fail("entry \"" + e.Name + "\" has a bad length");
    entries_.push_back(std::move(e));
  }
  return true;
}

int32_t TArchiveFile::Find(const std::string& name) const {
  for (size_t k = 0; k < entries_.size(); ++k)
    if (entries_[k].Name == name) return static_cast<int32_t>(k);
  return -1;
}

bool TArchiveFile::Data(int32_t index, std::vector<uint8_t>* out, std::string* error) const {
  if (index < 0 || static_cast<size_t>(index) >= entries_.size()) {
    *error = "entry index out of range";
    return false;
  }
  const TArchiveEntry& e = entries_[index];
  const uint8_t* stored = bytes_.data() + e.Offset;
  // Any method other than 2 is copied as stored, and Length plays no part.
  if (e.Method != 2) {
    out->assign(stored, stored + e.ArchLength);
    return true;
  }
  out->assign(static_cast<size_t>(e.Length), 0);
  // zlib takes the buffer's capacity in `size` and returns the bytes written there. Data longer
  // than Length makes uncompress fail; shorter data is caught by comparing `size` afterwards.
  uLongf size = static_cast<uLongf>(e.Length);
  if (uncompress(out->data(), &size, stored, static_cast<uLong>(e.ArchLength)) != Z_OK ||
      size != static_cast<uLongf>(e.Length)) {
    *error = path_ + ": entry \"" + e.Name + "\" does not decompress to its length";
    return false;
  }
  return true;
}
