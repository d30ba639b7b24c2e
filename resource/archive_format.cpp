/*
 * Writes the head and directory entries of an archive into a byte buffer, and opens such an
 * archive for reading entry by entry. Opening reads the directory in one forward pass and then
 * checks each record against the file size taken at the start, keeping the records in memory.
 * Reading an entry seeks to its stored bytes, loads them and passes them to a free function that
 * inflates or hands them over, so that last step needs no reader state. Failures travel back as
 * small values holding a fault and an entry index, which the reader can turn into text while its
 * path and directory are still those of the failed call.
 */
#include "resource/archive_format.h"

#include <zlib.h>

#include <cstring>

#include "base/diag.h"
#include "base/regular_file.h"

namespace {

// The bytes are joined as unsigned, so a top byte of 0x80 or more shifts without signed overflow:
// 2C 01 00 00 gives 300, FF FF FF FF gives -1.
int32_t Le32(const uint8_t* p) {
  return static_cast<int32_t>(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 |
                              uint32_t(p[3]) << 24);
}

void PutLe32(std::vector<uint8_t>* out, int32_t v) {
  for (int k = 0; k < 4; ++k) out->push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * k)));
}

// The product needs 64 bits, as a large ArchLength times 1032 does not fit in 32. The 64 is slack
// for tiny streams: 10 stored bytes may claim up to 10384.
bool ZlibLengthOk(const TResourceEntry& e) {
  return e.Length >= 0 && e.Length <= ArchiveMaxEntryLength &&
         int64_t(e.Length) <= int64_t(e.ArchLength) * ArchiveMaxZlibRatio + 64;
}

TArchiveError Fault(TArchiveFault f, int32_t entry = -1) { return TArchiveError{f, entry}; }

}  // namespace

// Exactly that many records must follow, because ReadDirectory finds them by reading straight on
// from the count.
void AppendArchiveHeader(std::vector<uint8_t>* out, int32_t items) {
  out->insert(out->end(), ArchiveMagic, ArchiveMagic + 4);
  PutLe32(out, items);
}

// The order of the fields is that of TArchiveRecordHead. The name must hold no zero byte and at
// most ArchiveMaxNameLength bytes, or ReadRecord would end it early or refuse it.
void AppendArchiveRecord(std::vector<uint8_t>* out, const TResourceEntry& e) {
  PutLe32(out, e.Offset);
  PutLe32(out, e.Length);
  PutLe32(out, e.ArchLength);
  out->push_back(static_cast<uint8_t>(e.Method));
  out->push_back(static_cast<uint8_t>(e.Type));
  out->insert(out->end(), e.Name.begin(), e.Name.end());
  out->push_back(0);
}

TArchiveError TArchiveReader::Open(const std::string& path) {
  path_ = path;
  entries_.clear();
  std::FILE* opened = nullptr;
  const OpenResult how = OpenRegularFile(path.c_str(), &opened);
  // Taking ownership before the checks closes any file of an earlier Open and lets every return
  // below leave the handle owned.
  file_.reset(opened);
  if (how == OpenResult::NotRegular) return Fault(TArchiveFault::NotRegular);
  if (!file_) return Fault(TArchiveFault::CannotOpen);
  std::fseek(file_.get(), 0, SEEK_END);
  fileSize_ = std::ftell(file_.get());
  std::fseek(file_.get(), 0, SEEK_SET);
  uint8_t magic[4];
  if (std::fread(magic, 1, 4, file_.get()) != 4 || std::memcmp(magic, ArchiveMagic, 4) != 0)
    return Fault(TArchiveFault::BadMagic);
  return ReadDirectory();
}

TArchiveError TArchiveReader::ReadDirectory() {
  uint8_t count[4];
  if (std::fread(count, 1, 4, file_.get()) != 4) return Fault(TArchiveFault::CountMissing);
  const int32_t items = Le32(count);
  // Every entry takes at least ArchiveRecordSize(0) bytes, so the count is bounded by the file.
  if (items < 0 || int64_t(items) * int64_t(ArchiveRecordSize(0)) > fileSize_ - int64_t(ArchiveHeaderSize))
    return Fault(TArchiveFault::BadCount);
  // The count is bounded before this allocation: a 38-byte file has 30 bytes after its header,
  // room for two records of 15 bytes at most.
  entries_.resize(size_t(items));
  for (int32_t k = 0; k < items; ++k) {
    if (TArchiveError e = ReadRecord(k, &entries_[size_t(k)])) return e;
  }
  // Stored bytes are checked once the whole directory has been read, so a
  // directory cut short is reported as such rather than as a bad offset.
  for (int32_t k = 0; k < items; ++k) {
    if (TArchiveError e = CheckRecord(k, entries_[size_t(k)])) return e;
  }
  return {};
}

// Expects the file position at the start of the record and leaves it just past the name's zero,
// where the next record begins.
TArchiveError TArchiveReader::ReadRecord(int32_t index, TResourceEntry* e) {
  TArchiveRecordHead head;
  if (std::fread(&head, 1, sizeof head, file_.get()) != sizeof head)
    return Fault(TArchiveFault::RecordHeadCut, index);
  e->Offset = Le32(head.offset);
  e->Length = Le32(head.length);
  e->ArchLength = Le32(head.archLength);
  e->Method = head.method;
  e->Type = head.type;
  e->Name.clear();
  for (;;) {
    const int c = std::fgetc(file_.get());
    if (c == EOF) return Fault(TArchiveFault::NameCut, index);
    if (c == 0) return {};
    // Tested after the zero, so a name of exactly 99 bytes passes and a hundredth byte that is not
    // zero fails.
    if (e->Name.size() == ArchiveMaxNameLength) return Fault(TArchiveFault::NameTooLong, index);
    e->Name.push_back(static_cast<char>(c));
  }
}

TArchiveError TArchiveReader::CheckRecord(int32_t index, const TResourceEntry& e) const {
  // The sum is taken in 64 bits so it cannot wrap. An empty entry may lie exactly at the end of
  // the file.
  if (e.Offset < 0 || e.ArchLength < 0 || int64_t(e.Offset) + e.ArchLength > fileSize_)
    return Fault(TArchiveFault::OutsideFile, index);
  if (e.Method == ArchiveMethodZlib && !ZlibLengthOk(e)) return Fault(TArchiveFault::BadZlibLength, index);
  return {};
}

int32_t TArchiveReader::Find(std::string_view name) const {
  for (size_t k = 0; k < entries_.size(); ++k)
    if (entries_[k].Name == name) return static_cast<int32_t>(k);
  return -1;
}

TArchiveError TArchiveReader::Read(int32_t index, std::vector<uint8_t>* out) {
  std::vector<uint8_t> stored;
  if (TArchiveError bad = ReadStored(index, &stored)) return bad;
  return UnpackArchiveEntry(entries_[size_t(index)], index, std::move(stored), out);
}

TArchiveError TArchiveReader::ReadStored(int32_t index, std::vector<uint8_t>* stored) {
  if (!file_ || index < 0 || size_t(index) >= entries_.size())
    return Fault(TArchiveFault::IndexOutOfRange, index);
  const TResourceEntry& e = entries_[size_t(index)];
  // Checked again because a failed Open can leave unchecked records in entries_, and a negative
  // ArchLength would become a huge size below.
  if (TArchiveError bad = CheckRecord(index, e)) return bad;
  stored->resize(size_t(e.ArchLength));
  std::fseek(file_.get(), e.Offset, SEEK_SET);
  if (std::fread(stored->data(), 1, stored->size(), file_.get()) != stored->size())
    return Fault(TArchiveFault::ReadFailed, index);
  return {};
}

TArchiveError UnpackArchiveEntry(const TResourceEntry& e, int32_t index, std::vector<uint8_t> stored,
                                 std::vector<uint8_t>* out) {
  if (e.Method != ArchiveMethodZlib) {
    *out = std::move(stored);
    return {};
  }
  // Length must have passed ZlibLengthOk: a negative one would turn into an enormous size here.
  out->assign(size_t(e.Length), 0);
  uLongf produced = uLongf(e.Length);
  const int r = uncompress(out->data(), &produced, stored.data(), uLong(stored.size()));
  // Both tests are needed: a stream that yields 80 bytes for a Length of 100 still returns Z_OK,
  // with produced at 80, while one that yields more than Length fails in uncompress itself.
  if (r != Z_OK || produced != uLongf(e.Length)) return Fault(TArchiveFault::ZlibFailed, index);
  return {};
}

std::string TArchiveReader::Describe(const TArchiveError& error) const {
  // Names from the command line and the file go into the logs: one line each.
  const std::string path = OneLine(path_);
  const std::string n = std::to_string(error.entry);
  // The index is tested first because an out-of-range fault carries the caller's own number, which
  // may name no entry.
  const std::string entry = error.entry >= 0 && size_t(error.entry) < entries_.size()
                                ? "entry \"" + OneLine(entries_[size_t(error.entry)].Name) + "\""
                                : "entry " + n;
  switch (error.fault) {
    case TArchiveFault::None:
      return path + ": no error";
    case TArchiveFault::CannotOpen:
      return "cannot open " + path;
    case TArchiveFault::NotRegular:
      return path + ": not a regular file";
    case TArchiveFault::BadMagic:
      return path + ": not a resource archive (no \"RDF1\" header)";
    case TArchiveFault::CountMissing:
      return path + ": the file ends before the item count";
    case TArchiveFault::BadCount:
      return path + ": item count negative or larger than the file";
    // These faults arise while the record is being read, so its name may be empty or partial and
    // the number is given instead.
    case TArchiveFault::RecordHeadCut:
    case TArchiveFault::NameCut:
      return path + ": directory ends early at entry " + n;
    case TArchiveFault::NameTooLong:
      return path + ": name of entry " + n + " is longer than 99 bytes";
    case TArchiveFault::OutsideFile:
      return path + ": " + entry + " lies outside the file";
    case TArchiveFault::BadZlibLength:
      return path + ": " + entry + " has a bad length";
    case TArchiveFault::IndexOutOfRange:
      return path + ": entry index " + n + " out of range";
    case TArchiveFault::ReadFailed:
      return path + ": cannot read " + entry;
    case TArchiveFault::ZlibFailed:
      return path + ": " + entry + " does not decompress to its length";
  }
  return path + ": unknown fault";
}
