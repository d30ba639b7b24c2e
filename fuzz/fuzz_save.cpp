// Saved games of any content against the running game on the shipped level:
// the loader either refuses the file with a reason or applies it, and the
// game then plays on from what it applied. Most inputs get a header with the
// right checksums, so that mutations reach the sections behind it.
#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/game.h"
#include "fuzz/fuzz_support.h"
#include "platform/platform.h"
#include "save/save.h"

namespace {

// The game opens its data files by relative name: it runs in the scratch
// folder, which links them.
void StartGameOnce() {
  static bool started = false;
  if (started) return;
  started = true;
  const char* dir = std::getenv("VORN_DATA_DIR");
  const std::filesystem::path data = std::filesystem::absolute(dir ? dir : VORN_DATA_DIR);
  for (const char* f : {"vornmain.res", "demo.res", "test.map"})
    std::filesystem::create_symlink(data / f, Scratch().Path(f));
  std::filesystem::current_path(Scratch().Path(""));
  platform::Config cfg;
  cfg.headless = true;
  platform::Configure(cfg);
  if (!GameStartUp()) std::abort();
}

void PutU32(std::vector<uint8_t>& f, size_t at, uint32_t v) {
  for (int k = 0; k < 4; k++) f[at + k] = static_cast<uint8_t>(v >> (8 * k));
}

// data[0] even: the rest is a body behind a right header; odd: the rest as it is.
std::vector<uint8_t> SaveImage(const uint8_t* data, size_t size) {
  if (size == 0 || data[0] % 2 == 1) return std::vector<uint8_t>(data + (size ? 1 : 0), data + size);
  std::vector<uint8_t> f(save::HeaderBytes);
  f.insert(f.end(), data + 1, data + size);
  const uint32_t len = static_cast<uint32_t>(size - 1);
  f[0] = 'V', f[1] = 'S', f[2] = 'A', f[3] = 'V';
  PutU32(f, 4, save::FormatVersion);
  PutU32(f, 8, Map->FileCrc);
  PutU32(f, 12, len);
  PutU32(f, 16, static_cast<uint32_t>(crc32(crc32(0, Z_NULL, 0), f.data() + save::HeaderBytes, len)));
  return f;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  MakePathArgumentsAbsolute(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  StartGameOnce();
  const std::vector<uint8_t> image = SaveImage(data, size);
  save::TSavedGame game;
  std::string why;
  // The rules of a save list, read without the game's checks.
  TRuleSet rules = TRuleSet::Free;
  if (!save::ReadSaveRules(image.data(), image.size(), &rules, &why) && why.empty()) __builtin_trap();
  why.clear();
  if (!save::DecodeSave(image.data(), image.size(), &game, &why)) {
    if (why.empty()) __builtin_trap();  // a refusal always says why
    return 0;
  }
  save::ApplyGame(game, platform::GetTickCount());
  for (int k = 0; k < 3; k++) GameRunPass();
  return 0;
}
