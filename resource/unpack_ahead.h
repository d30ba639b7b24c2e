// Internal to the archive reader: entries inflated on helper threads while
// the reader goes on, so that the serial work of a start-up overlaps the
// inflating of the pictures it reads next.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "resource/resource.h"

enum class UnpackResult { Ok, ImplausibleLength, StreamError };

// The entry's data from its stored bytes: a zlib stream (method 2) is
// inflated to exactly Length bytes, anything else is the data as it is.
UnpackResult Unpack(const TResourceEntry& e, std::vector<uint8_t> stored, std::vector<uint8_t>* data);

class TUnpackAhead {
 public:
  struct Job {
    int32_t index;                // entry of the archive
    std::vector<uint8_t> stored;  // its stored bytes, read by the caller
  };
  // Starts up to three helper threads on the jobs; `entries` (the archive's
  // directory) must outlive this object and not change.
  TUnpackAhead(const std::vector<TResourceEntry>& entries, std::vector<Job> jobs);
  ~TUnpackAhead();  // the helpers stop after the entry they are on; waits for them
  TUnpackAhead(const TUnpackAhead&) = delete;
  TUnpackAhead& operator=(const TUnpackAhead&) = delete;

  // The data of entry `index`, once: waits while a helper unpacks it and
  // unpacks it here when none has begun. False when the entry was not handed
  // over, was taken before, or failed to unpack.
  bool Take(int32_t index, std::vector<uint8_t>* data);

 private:
  enum State : int { Waiting, Unpacking, Unpacked, Failed, Taken };
  struct Slot {
    Job job;
    std::vector<uint8_t> data;
    std::atomic<int> state{Waiting};
  };
  void Help();
  void Run(Slot& slot);  // the caller has claimed the slot (Waiting -> Unpacking)

  const std::vector<TResourceEntry>& entries_;
  std::vector<std::unique_ptr<Slot>> slots_;
  std::map<int32_t, Slot*> byIndex_;
  std::atomic<size_t> next_{0};
  std::atomic<bool> stop_{false};
  std::mutex mutex_;  // guards the hand-over of a finished slot to a waiting reader
  std::condition_variable finished_;
  std::vector<std::thread> helpers_;
};
