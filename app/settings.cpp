/*
 * Turns the settings into text and back, and moves that text to and from disk. Read loads the file
 * and hands it to Parse, which lays the valid lines over the defaults it was given; Write sends
 * Format's text to ReplaceFile. FromConfig and ToConfig carry over the three fields that a
 * platform configuration shares with the settings.
 */
#include "app/settings.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <vector>

#include "base/regular_file.h"

namespace settings {
namespace {

constexpr size_t MaxBytes = 4096;  // a few lines; more is not a settings file

bool Number(const std::string& s, long lo, long hi, int32_t* out) {
  // Six digits at most keep strtol far from overflow. A sign, a space or a carriage return fails
  // here too, so "60\r" is refused.
  if (s.empty() || s.size() > 6 || s.find_first_not_of("0123456789") != std::string::npos) return false;
  const long v = std::strtol(s.c_str(), nullptr, 10);
  if (v < lo || v > hi) return false;
  *out = static_cast<int32_t>(v);
  return true;
}

}  // namespace

TSettings FromConfig(const platform::Config& config) {
  return {config.scale, !config.window, config.fps, 100, true};
}

void ToConfig(const TSettings& s, platform::Config* config) {
  config->scale = s.Scale;
  config->window = !s.FullScreen;
  config->fps = s.Fps;
}

TSettings Parse(const std::string& text, const TSettings& defaults) {
  // Starting from the defaults means a missing line leaves its field alone; of two valid lines
  // with the same name the later wins.
  TSettings s = defaults;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    const size_t space = line.find(' ');
    if (space == std::string::npos) continue;
    const std::string name = line.substr(0, space), value = line.substr(space + 1);
    int32_t v = 0;
    if (name == "scale" && Number(value, 1, 16, &v)) s.Scale = v;
    if (name == "fullscreen" && Number(value, 0, 1, &v)) s.FullScreen = v != 0;
    if (name == "fps" && Number(value, 0, 1000, &v)) s.Fps = v;
    if (name == "volume" && Number(value, 0, 100, &v)) s.Volume = v;
    if (name == "backgroundmute" && Number(value, 0, 1, &v)) s.BackgroundMute = v != 0;
  }
  return s;
}

TSettings Parse(const std::string& text) { return Parse(text, TSettings{}); }

std::string Format(const TSettings& s) {
  return "scale " + std::to_string(s.Scale) + "\nfullscreen " + (s.FullScreen ? "1" : "0") + "\nfps " +
         std::to_string(s.Fps) + "\nvolume " + std::to_string(s.Volume) + "\nbackgroundmute " +
         (s.BackgroundMute ? "1" : "0") + "\n";
}

TSettings Read(const std::string& path, const TSettings& defaults) {
  std::FILE* f = nullptr;
  if (OpenRegularFile(path.c_str(), &f) != OpenResult::Ok) return defaults;
  // One byte more than allowed: a read that fills all 4097 shows the file is too long, and it is
  // then dropped whole rather than parsed in part.
  char buf[MaxBytes + 1];
  const size_t n = std::fread(buf, 1, sizeof buf, f);
  std::fclose(f);
  if (n > MaxBytes) return defaults;
  return Parse(std::string(buf, n), defaults);
}

bool Write(const std::string& path, const TSettings& s, std::string* why) {
  const std::string text = Format(s);
  return ReplaceFile(path, text.data(), text.size(), why);
}

}  // namespace settings
