// Shared pieces of the fuzz targets. Fatal reports unwind back to the target
// instead of ending the process, so every refused input is one more run.
// Loaders read files, so inputs are handed over as files in one scratch
// folder per process, named by absolute path: the working directory never
// changes (relative corpus folders and artifact prefixes keep working), the
// logs are written there too, and the folder is removed when the process ends.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "base/diag.h"

struct FuzzRejected {};

[[noreturn]] inline void ThrowRejected() { throw FuzzRejected{}; }

class FuzzScratch {
 public:
  FuzzScratch() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "vorn-fuzz-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) std::abort();
    dir_ = tmpl;
    SetLogDirectory(dir_);
    SetAssertExitHook(ThrowRejected);
  }
  ~FuzzScratch() {
    SetLogDirectory("");
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  FuzzScratch(const FuzzScratch&) = delete;
  FuzzScratch& operator=(const FuzzScratch&) = delete;

  std::string Path(const char* name) const { return dir_ + "/" + name; }

  // Writes an input file; the error log is emptied too, so the folder stays small.
  std::string Write(const char* name, const uint8_t* data, size_t size) const {
    const std::string path = Path(name);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    if (size && std::fwrite(data, 1, size, f) != size) std::abort();
    std::fclose(f);
    std::remove(Path("errors.txt").c_str());
    return path;
  }

 private:
  std::string dir_;
};

// The process's scratch folder, made on first use and removed at exit.
inline const FuzzScratch& Scratch() {
  static FuzzScratch scratch;
  return scratch;
}

// For a target that must run inside the scratch folder (the game opens its
// data files by relative name): libFuzzer's path arguments are made absolute
// before the target changes directory, so relative corpus folders,
// dictionaries and artifact prefixes keep naming what the user meant.
// Called from LLVMFuzzerInitialize, which may rewrite argv.
inline void MakePathArgumentsAbsolute(int* argc, char*** argv) {
  static std::vector<std::string> kept;
  static std::vector<char*> args;
  const char* const valued[] = {
      "-artifact_prefix=", "-exact_artifact_path=", "-dict=", "-features_dir=", "-merge_control_file="};
  for (int k = 0; k < *argc; k++) {
    std::string a = (*argv)[k];
    if (k > 0 && !a.empty() && a[0] != '-') a = std::filesystem::absolute(a).string();
    for (const char* v : valued) {
      const size_t n = std::char_traits<char>::length(v);
      if (a.compare(0, n, v) == 0 && a.size() > n) a = v + std::filesystem::absolute(a.substr(n)).string();
    }
    kept.push_back(a);
  }
  for (std::string& a : kept) args.push_back(a.data());
  args.push_back(nullptr);
  *argv = args.data();
}

// Bytes as a little-endian reader sees them.
inline uint32_t FuzzLe32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
