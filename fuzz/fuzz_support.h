// Shared pieces of the fuzz targets: fatal reports unwind back to the target
// instead of ending the process, and inputs are handed over as files in a
// scratch directory (the loaders read files, and write their logs there).
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/diag.h"

struct FuzzRejected {};

[[noreturn]] inline void ThrowRejected() { throw FuzzRejected{}; }

inline void FuzzSetUpOnce() {
  static bool done = false;
  if (done) return;
  done = true;
  char tmpl[] = "/tmp/vorn-fuzz-XXXXXX";
  if (!mkdtemp(tmpl) || chdir(tmpl) != 0) std::abort();
  SetAssertExitHook(ThrowRejected);
}

inline void FuzzWriteFile(const char* name, const uint8_t* data, size_t size) {
  std::FILE* f = std::fopen(name, "wb");
  if (!f) std::abort();
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
  std::remove("errors.txt");  // keeps the scratch directory small
}
