// The game's entry point: the command line, then the program's whole life.
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <string>

#include "app/game.h"
#include "app/options.h"
#include "app/recorded_setup.h"
#include "app/screenshot.h"
#include "app/settings.h"
#include "app/title.h"
#include "platform/input_script.h"
#include "platform/record.h"

int main(int argc, char** argv) {
  GameOptions options;
  std::string error;
  if (!ParseOptions(argc, argv, &options, &error)) {
    std::fprintf(stderr, "vorn: %s\n%s", error.c_str(), UsageText());
    return 2;
  }
  if (options.help) {
    std::fputs(UsageText(), stdout);
    std::fputs("keys and mouse:\n", stdout);
    for (const menus::TControl& c : menus::Controls()) std::printf("  %-19s  %s\n", c.Keys, c.Action);
    return 0;
  }
  // The second reading of the command line below takes its paths from here, as the first did.
  char startDir[PATH_MAX];
  if (!getcwd(startDir, sizeof startDir)) startDir[0] = '\0';
  for (const std::string& dir : options.directories) {
    if (chdir(dir.c_str()) != 0) {
      std::fprintf(stderr, "vorn: cannot change to directory %s\n", dir.c_str());
      return 2;
    }
  }
  // The kept settings under the command line: read where the saves are, then the options again over them.
  {
    GameOptions kept;
    kept.startDir = startDir;
    const settings::TSettings s = settings::Read(settings::FileName, settings::FromConfig(kept.config));
    settings::ToConfig(s, &kept.config);
    kept.sound.volume = s.Volume;  // a kept volume asks for no device: only --volume does
    kept.sound.backgroundMute = s.BackgroundMute;
    if (!ParseOptions(argc, argv, &kept, &error)) return 2;
    options = kept;
  }
  if (!options.inputFile.empty()) {
    platform::ScriptSetup setup;
    if (!platform::LoadInputScript(options.inputFile, &options.config.input, &error, &setup) ||
        !ApplyRecordedSetup(setup, options.inputFile, &options, &error)) {
      std::fprintf(stderr, "vorn: %s\n", error.c_str());
      return 2;
    }
  }
  // After the script is read: a recording of a replay may go over its own script.
  if (!options.recordFile.empty() &&
      !platform::StartRecording(options.recordFile, &error, RecordedSetup(options))) {
    std::fprintf(stderr, "vorn: %s\n", error.c_str());
    return 2;
  }
  // The computers' strengths and seed shape the game: the recording names them.
  if (const std::string match = ComputerOptionsText(options); !match.empty())
    platform::NoteInRecording("played with " + match);
  if (options.net.Mode != net::TNetMode::Off) options.config.backgroundWaitMs = 10;
  platform::Configure(options.config);
  SetScreenshots(options.screenshots);
  SetStartSave(options.loadFile);
  SetLevelFile(options.levelFile.empty() ? DefaultLevelFile : options.levelFile);
  SetPlayerKinds(options.players, options.playersGiven);
  SetComputerOptions(uint32_t(options.seed), options.aiLog);
  options.net.WaitWithoutLimit = options.config.headless;
  SetNetOptions(options.net);
  SetTitleStart(StartsAtTitle(options));
  settings::TSettings start = settings::FromConfig(options.config);
  start.Volume = options.sound.volume;
  start.BackgroundMute = options.sound.backgroundMute;
  SetStartSettings(start);
  SetFeedback(options.feedback);
  SetRules(options.rules);
  SetComputerPace(options.pace);
  // A game with a display plays on the device; a headless one only into --audio-out.
  options.sound.device = !options.config.headless;
  SetSoundSettings(options.sound);
  int32_t status = RunGame();
  if (SoundFailed() && status == 0) status = 1;
  if (!platform::StopRecording(&error)) {
    std::fprintf(stderr, "vorn: %s\n", error.c_str());
    if (status == 0) status = 1;
  }
  // Checked after the orderly shut-down, so the logs are complete either way.
  if (ReportMissingScreenshots() > 0 && status == 0) status = 1;
  return status;
}
