// Internal to the archive reader: entries inflated on helper threads while
// the reader goes on, so that the serial work of a start-up overlaps the
// inflating of the pictures it reads next.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "resource/archive_format.h"

class TUnpackAhead {
 public:
  struct Job {
    TResourceEntry entry;         // the entry's record
    int32_t index;                // its index in the archive
    std::vector<uint8_t> stored;  // its stored bytes, read by the caller
  };
  // Starts up to three helper threads on the jobs. The helpers share the
  // jobs with this object and run detached: they need nothing else, so a
  // process that ends (or a fatal report that ends it) leaves nothing behind.
  explicit TUnpackAhead(std::vector<Job> jobs);
  ~TUnpackAhead();  // the helpers stop after the entry they are on
  TUnpackAhead(const TUnpackAhead&) = delete;
  TUnpackAhead& operator=(const TUnpackAhead&) = delete;

  // The data of entry `index`, once: waits while a helper unpacks it and
  // unpacks it here when none has begun. False when the entry was not handed
  // over, was taken before, or failed to unpack.
  bool Take(int32_t index, std::vector<uint8_t>* data);

 private:
  struct Shared;
  std::shared_ptr<Shared> shared_;
};
