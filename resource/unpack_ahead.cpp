#include "resource/unpack_ahead.h"

#include <zlib.h>

#include <algorithm>
#include <system_error>

namespace {
// A browser build without thread support cannot start one (and may not
// catch the failure): there the readers do all the work.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
constexpr bool ThreadsAvailable = false;
#else
constexpr bool ThreadsAvailable = true;
#endif
// The largest decompressed entry accepted: far above anything the game uses,
// far below an allocation that could hurt.
constexpr int64_t MaxEntryLength = 64 << 20;
}  // namespace

UnpackResult Unpack(const TResourceEntry& e, std::vector<uint8_t> stored, std::vector<uint8_t>* data) {
  if (e.Method != 2) {
    *data = std::move(stored);
    return UnpackResult::Ok;
  }
  // zlib expands at most about 1032:1; a larger claimed size is damage, not data.
  if (e.Length < 0 || e.Length > MaxEntryLength || int64_t(e.Length) > int64_t(e.ArchLength) * 1032 + 64)
    return UnpackResult::ImplausibleLength;
  data->resize(size_t(e.Length));
  uLongf produced = uLongf(e.Length);
  const int r = uncompress(data->data(), &produced, stored.data(), uLong(stored.size()));
  return r == Z_OK && produced == uLongf(e.Length) ? UnpackResult::Ok : UnpackResult::StreamError;
}

TUnpackAhead::TUnpackAhead(const std::vector<TResourceEntry>& entries, std::vector<Job> jobs)
    : entries_(entries) {
  for (Job& job : jobs) {
    auto slot = std::make_unique<Slot>();
    slot->job = std::move(job);
    byIndex_.emplace(slot->job.index, slot.get());
    slots_.push_back(std::move(slot));
  }
  const size_t helpers =
      std::min<size_t>(std::clamp(std::thread::hardware_concurrency(), 2u, 4u) - 1, slots_.size());
  if (!ThreadsAvailable) return;  // readers unpack every entry themselves
  try {
    for (size_t t = 0; t < helpers; t++) helpers_.emplace_back([this] { Help(); });
  } catch (const std::system_error&) {
    // fewer helpers, or none: readers unpack what no helper has begun
  }
}

TUnpackAhead::~TUnpackAhead() {
  stop_ = true;
  for (std::thread& t : helpers_) t.join();
}

void TUnpackAhead::Help() {
  for (size_t k = next_++; k < slots_.size() && !stop_; k = next_++) {
    int expected = Waiting;
    if (slots_[k]->state.compare_exchange_strong(expected, Unpacking)) Run(*slots_[k]);
  }
}

void TUnpackAhead::Run(Slot& slot) {
  const bool ok =
      Unpack(entries_[size_t(slot.job.index)], std::move(slot.job.stored), &slot.data) == UnpackResult::Ok;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    slot.state = ok ? Unpacked : Failed;
  }
  finished_.notify_all();
}

bool TUnpackAhead::Take(int32_t index, std::vector<uint8_t>* data) {
  const auto found = byIndex_.find(index);
  if (found == byIndex_.end()) return false;
  Slot& slot = *found->second;
  int expected = Waiting;
  if (slot.state.compare_exchange_strong(expected, Unpacking)) {
    Run(slot);
  } else {
    std::unique_lock<std::mutex> lock(mutex_);
    finished_.wait(lock, [&] { return slot.state != Unpacking; });
  }
  if (slot.state != Unpacked) return false;
  slot.state = Taken;
  *data = std::move(slot.data);
  return true;
}
