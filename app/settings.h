// The player's settings from the options screen, kept in "settings.txt" in
// the working directory (beside the saves) and read at start-up, before the
// command line, which overrides them. One "NAME VALUE" per line: scale 1..16,
// fullscreen 0 or 1, fps 0..1000, volume 0..100, backgroundmute 0 or 1. Unknown names and bad values are
// skipped, so a damaged file costs only its bad lines.
#pragma once

#include <string>

#include "platform/platform.h"

namespace settings {

inline constexpr const char* FileName = "settings.txt";

struct TSettings {
  int32_t Scale = 2;
  bool FullScreen = true;
  int32_t Fps = 0;
  int32_t Volume = 100;        // 0..100, as --volume (the sound's own settings carry it)
  bool BackgroundMute = true;  // as --background-mute
};

// The settings as a platform configuration sets them, and back.
TSettings FromConfig(const platform::Config& config);
void ToConfig(const TSettings& s, platform::Config* config);

TSettings Parse(const std::string& text, const TSettings& defaults);
TSettings Parse(const std::string& text);
std::string Format(const TSettings& s);
// Reads path; the defaults (as config has them) when it is missing or unreadable.
TSettings Read(const std::string& path, const TSettings& defaults);
// Writes path through a temporary renamed over it; false with *why on failure.
bool Write(const std::string& path, const TSettings& s, std::string* why);

}  // namespace settings
