// BMP files of any content for the tools' decoder: it either refuses them
// with a message or yields a picture whose size agrees with its header.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/common/image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> bytes(data, data + size);
  TBmpInfo header, info;
  TImage image;
  std::string error;
  const bool parsed = ParseBmpHeader(bytes, &header, &error);
  if (!DecodeBmp(bytes, &image, &info, &error)) {
    if (error.empty()) __builtin_trap();
    return 0;
  }
  if (!parsed || info.width != header.width || info.height != header.height) __builtin_trap();
  if (image.w != info.width || image.h != info.height || image.px.size() != size_t(image.w) * size_t(image.h))
    __builtin_trap();
  return 0;
}
