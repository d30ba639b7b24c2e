#include "resource/unpack_ahead.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>

namespace {
// A browser build without thread support cannot start one (and may not
// catch the failure): there the readers do all the work.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
constexpr bool ThreadsAvailable = false;
#else
constexpr bool ThreadsAvailable = true;
#endif
}  // namespace

namespace {
enum State : int { Waiting, Unpacking, Unpacked, Failed, Taken };
}  // namespace

struct TUnpackAhead::Shared {
  struct Slot {
    Job job;
    std::vector<uint8_t> data;
    std::atomic<int> state{Waiting};
  };
  std::vector<std::unique_ptr<Slot>> slots;
  std::map<int32_t, Slot*> byIndex;
  std::atomic<size_t> next{0};
  std::atomic<bool> stop{false};
  std::mutex mutex;  // guards the hand-over of a finished slot to a waiting reader
  std::condition_variable finished;

  // The caller has claimed the slot (Waiting -> Unpacking).
  void Run(Slot& slot) {
    const bool ok =
        !UnpackArchiveEntry(slot.job.entry, slot.job.index, std::move(slot.job.stored), &slot.data);
    {
      std::lock_guard<std::mutex> lock(mutex);
      slot.state = ok ? Unpacked : Failed;
    }
    finished.notify_all();
  }
  void Help() {
    for (size_t k = next++; k < slots.size() && !stop; k = next++) {
      int expected = Waiting;
      if (slots[k]->state.compare_exchange_strong(expected, Unpacking)) Run(*slots[k]);
    }
  }
};

TUnpackAhead::TUnpackAhead(std::vector<Job> jobs) : shared_(std::make_shared<Shared>()) {
  for (Job& job : jobs) {
    auto slot = std::make_unique<Shared::Slot>();
    slot->job = std::move(job);
    shared_->byIndex.emplace(slot->job.index, slot.get());
    shared_->slots.push_back(std::move(slot));
  }
  if (!ThreadsAvailable) return;  // readers unpack every entry themselves
  const size_t helpers =
      std::min<size_t>(std::clamp(std::thread::hardware_concurrency(), 2u, 4u) - 1, shared_->slots.size());
  try {
    for (size_t t = 0; t < helpers; t++) std::thread([shared = shared_] { shared->Help(); }).detach();
  } catch (const std::system_error&) {
    // fewer helpers, or none: readers unpack what no helper has begun
  }
}

TUnpackAhead::~TUnpackAhead() { shared_->stop = true; }

bool TUnpackAhead::Take(int32_t index, std::vector<uint8_t>* data) {
  const auto found = shared_->byIndex.find(index);
  if (found == shared_->byIndex.end()) return false;
  Shared::Slot& slot = *found->second;
  int expected = Waiting;
  if (slot.state.compare_exchange_strong(expected, Unpacking)) {
    shared_->Run(slot);
  } else {
    std::unique_lock<std::mutex> lock(shared_->mutex);
    shared_->finished.wait(lock, [&] { return slot.state != Unpacking; });
  }
  if (slot.state != Unpacked) return false;
  slot.state = Taken;
  *data = std::move(slot.data);
  return true;
}
