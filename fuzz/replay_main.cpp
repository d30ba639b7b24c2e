// A plain driver for the fuzz targets' entry function: feeds every file
// named on the command line (folders: every file in them, in name order) to
// LLVMFuzzerTestOneInput once. Replays the regression corpus in every build,
// with or without libFuzzer.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

std::vector<std::filesystem::path> InputsOf(const std::filesystem::path& arg) {
  std::vector<std::filesystem::path> files;
  if (!std::filesystem::is_directory(arg)) return {arg};
  for (const auto& e : std::filesystem::directory_iterator(arg))
    if (e.is_regular_file()) files.push_back(e.path());
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace

int main(int argc, char** argv) {
  // Absolute first: a target may change the working directory.
  std::vector<std::filesystem::path> args;
  for (int k = 1; k < argc; k++) args.push_back(std::filesystem::absolute(argv[k]));
  size_t runs = 0;
  for (const std::filesystem::path& arg : args) {
    for (const std::filesystem::path& file : InputsOf(arg)) {
      std::ifstream in(file, std::ios::binary);
      if (!in) {
        std::fprintf(stderr, "replay: cannot read %s\n", file.c_str());
        return 1;
      }
      const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
      LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
      runs++;
    }
  }
  std::printf("replay: %zu inputs, no fault\n", runs);
  return runs > 0 ? 0 : 1;  // an empty corpus would test nothing
}
