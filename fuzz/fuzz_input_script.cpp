// Input scripts of any content parse or are refused with a line number.
#include <string>
#include <vector>

#include "platform/input_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<platform::InputEvent> events;
  std::string error;
  std::string text(reinterpret_cast<const char*>(data), size);
  if (!platform::ParseInputScript(text, "s", &events, &error) && error.rfind("s:", 0) != 0) __builtin_trap();
  return 0;
}
