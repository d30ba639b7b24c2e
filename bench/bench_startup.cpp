// Start-up's biggest job, reading the main archive: every entry of the built
// "vornmain.res" read one after another as the game did, beside the same
// reads after the entries were unpacked ahead on a few threads, in one run.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "resource/resource.h"

namespace {

const std::string& MainArchive() {
  static const std::string path = std::string(VORN_DATA_DIR) + "/vornmain.res";
  return path;
}

// The archive reader logs to its working directory: give it a temporary one.
bool InScratchDirectory() {
  static const bool ready = [] {
    std::string tmpl = (std::filesystem::temp_directory_path() / "vorn-bench-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) return false;
    std::filesystem::current_path(tmpl);
    return true;
  }();
  return ready;
}

void ReadMainArchive(benchmark::State& state, bool ahead) {
  std::FILE* f = std::fopen(MainArchive().c_str(), "rb");
  if (!f) {
    state.SkipWithError("the game data has not been built");
    return;
  }
  std::fclose(f);
  if (!InScratchDirectory()) {
    state.SkipWithError("no temporary directory");
    return;
  }
  int64_t bytes = 0;
  for (auto _ : state) {
    TResourceManager rm(MainArchive().c_str());
    if (ahead) rm.UnpackAllAhead();
    for (int32_t k = 0; k < rm.Items; k++) bytes += static_cast<int64_t>(rm.ReadEntryData(k).size());
  }
  state.SetBytesProcessed(bytes);
}

void BM_ReadMainArchive_OneByOne(benchmark::State& state) { ReadMainArchive(state, false); }
void BM_ReadMainArchive_UnpackedAhead(benchmark::State& state) { ReadMainArchive(state, true); }

}  // namespace

BENCHMARK(BM_ReadMainArchive_OneByOne)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadMainArchive_UnpackedAhead)->Unit(benchmark::kMillisecond)->UseRealTime();
