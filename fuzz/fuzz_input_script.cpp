// Input scripts of any content: they parse into events ordered by frame with
// every field in its range, or are refused with "NAME:LINE: what is wrong".
#include <string>
#include <vector>

#include "platform/input_script.h"

namespace {

bool Valid(const std::vector<platform::InputEvent>& events) {
  for (size_t k = 0; k < events.size(); k++) {
    const platform::InputEvent& e = events[k];
    if (e.frame < 0 || (k > 0 && events[k - 1].frame > e.frame)) return false;
    if (e.kind < platform::InputEvent::Move || e.kind > platform::InputEvent::Message) return false;
    if ((e.kind == platform::InputEvent::Press || e.kind == platform::InputEvent::Release) &&
        (e.button < 0 || e.button > 1))
      return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<platform::InputEvent> events;
  std::string error;
  platform::ScriptSetup setup;
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (!platform::ParseInputScript(text, "s", &events, &error, &setup)) {
    if (error.rfind("s:", 0) != 0) __builtin_trap();
    return 0;
  }
  if (!Valid(events) || setup.options.size() > platform::MaxSetupLines) __builtin_trap();
  for (const auto& [name, value] : setup.options)
    if (name.empty() || value.empty() ||
        name.find_first_not_of("abcdefghijklmnopqrstuvwxyz-") != std::string::npos)
      __builtin_trap();
  return 0;
}
