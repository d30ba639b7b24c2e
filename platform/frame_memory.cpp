#include <cstdlib>
#include <cstring>

#include "platform/platform.h"

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <sys/mman.h>
#endif

namespace platform {

#if defined(__linux__) && !defined(__EMSCRIPTEN__)

namespace {
constexpr size_t LargePage = size_t{2} << 20;
}

// Whole large pages, aligned to one, so that the system can back the block
// with them; it falls back to small pages by itself when it has none free.
void* AllocateFrameMemory(size_t bytes) {
  const size_t rounded = (bytes + LargePage - 1) / LargePage * LargePage;
  void* memory = nullptr;
  if (rounded == 0 || posix_memalign(&memory, LargePage, rounded) != 0) return nullptr;
  madvise(memory, rounded, MADV_HUGEPAGE);  // advice only: refused, the pages stay small
  std::memset(memory, 0, rounded);
  return memory;
}

#else

void* AllocateFrameMemory(size_t bytes) { return bytes ? std::calloc(bytes, 1) : nullptr; }

#endif

void FreeFrameMemory(void* memory) { std::free(memory); }

}  // namespace platform
