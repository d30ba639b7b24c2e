// Command lines of any content (one argument per input line): the parser
// either refuses them with a reason or yields settings within their ranges.
#include <climits>
#include <string>
#include <vector>

#include "app/options.h"

namespace {

bool InRange(const GameOptions& o) {
  const platform::Config& c = o.config;
  if (c.scale < 1 || c.scale > 16 || c.frames < -1 || c.clockStepUs < 0 || c.clockStepUs > 60000000)
    return false;
  if (!o.inputFile.empty() && o.inputFile[0] != '/') return false;
  for (const Screenshot& s : o.screenshots)
    if (s.frame < 0 || s.file.empty() || s.file[0] != '/') return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> args{"vorn"};
  std::string arg;
  for (size_t k = 0; k < size && args.size() < 64; k++) {
    if (data[k] != '\n') {
      arg.push_back(char(data[k]));
      continue;
    }
    args.push_back(arg);
    arg.clear();
  }
  if (!arg.empty()) args.push_back(arg);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  GameOptions options;
  std::string error;
  if (!ParseOptions(int(args.size()), argv.data(), &options, &error)) {
    if (error.empty()) __builtin_trap();
    return 0;
  }
  if (!InRange(options)) __builtin_trap();
  return 0;
}
