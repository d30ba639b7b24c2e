/*
 * Writes a byte vector straight to its final path and reports success only after flush, sync and
 * close all succeed.
 */
#include "base/file_write.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

bool WriteFlushed(const std::string& path, const std::vector<uint8_t>& bytes, std::string* why) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    *why = "cannot create " + path + " (" + std::strerror(errno) + ")";
    return false;
  }
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size() && std::fflush(f) == 0 &&
            fsync(fileno(f)) == 0;
  // fclose stands first so the file is closed even after a failed write.
  ok = std::fclose(f) == 0 && ok;
  if (!ok) *why = "cannot write " + path + " (" + std::strerror(errno) + ")";
  return ok;
}
