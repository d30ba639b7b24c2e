// The browser build's entry point: the page URL's options (the command line's,
// see app/options.h), then the frame loop driven by the browser through
// GameStartUp / GameStep, the same game code as natively.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/game.h"
#include "app/options.h"
#include "app/recorded_setup.h"
#include "app/screenshot.h"
#include "platform/input_script.h"
#include "platform/platform.h"
#include "platform/record.h"
#include "platform/web/web.h"

namespace {

constexpr const char* ScriptPath = "/input-script.txt";  // where a fetched script lands

GameOptions g_options;

[[noreturn]] void Refuse(const std::string& what) {
  platform::web::ShowError("vorn: " + what);
  platform::web::Exit(2);
}

[[noreturn]] void Finish(int32_t status) {
  std::string error;
  if (!platform::StopRecording(&error)) {
    platform::web::ShowError("vorn: " + error);
    if (status == 0) status = 1;
  }
  platform::web::Exit(status);
}

bool Step() {
  if (const std::optional<int32_t> code = GameStep()) Finish(*code);
  return true;
}

bool g_begun = false;  // a join: the game has started, the host's welcome in

// A join's frames: the host's welcome awaited, then the game's.
bool JoinStep() {
  if (g_begun) return Step();
  std::string why;
  const int32_t r = NetworkJoinProgress(&why);
  if (r < 0) {
    platform::web::ShowError("vorn: Cannot join " + g_options.net.Address + ": " + why + ".");
    Finish(1);
  }
  if (r > 0) {
    if (!GameBegin()) Finish(StartUpFailureStatus());
    g_begun = true;
  }
  return true;
}

void Start() {
  std::string error;
  // After the script is read: a recording of a replay may go over its own script.
  if (!g_options.recordFile.empty() &&
      !platform::StartRecording(g_options.recordFile, &error, RecordedSetup(g_options)))
    Refuse(error);
  // A virtual clock without a script still takes the page's events.
  g_options.config.pageInput = g_options.inputFile.empty();
  platform::Configure(g_options.config);
  SetScreenshots(g_options.screenshots);
  SetStartSave(g_options.loadFile);
  SetLevelFile(g_options.levelFile.empty() ? DefaultLevelFile : g_options.levelFile);
  SetPlayerKinds(g_options.players, g_options.playersGiven);
  SetComputerOptions(uint32_t(g_options.seed), g_options.aiLog);
  // The page's WebAudio, which starts at the first click or key.
  g_options.sound.device = true;
  SetSoundSettings(g_options.sound);
  SetTitleStart(StartsAtTitle(g_options));
  SetNetOptions(g_options.net);
  const net::TNetMode mode = g_options.net.Mode;
  if (mode == net::TNetMode::Join || mode == net::TNetMode::Watch) {
    if (!BeginNetworkJoin(&error)) Refuse("cannot join " + g_options.net.Address + ": " + error);
    platform::web::RunFrameLoop(JoinStep);
    return;
  }
  if (!GameBegin()) Finish(StartUpFailureStatus());
  platform::web::RunFrameLoop(Step);
}

void ScriptFetched(bool ok) {
  if (!ok) Refuse("cannot fetch the input script " + g_options.inputFile);
  std::string error;
  platform::ScriptSetup setup;
  if (!platform::LoadInputScript(ScriptPath, &g_options.config.input, &error, &setup) ||
      !ApplyRecordedSetup(setup, g_options.inputFile, &g_options, &error))
    Refuse(error);
  Start();
}

// The script named in the URL is fetched relative to the page and read from
// the virtual file system; a virtual clock or a script means the headless
// back end's clock (and the script its input; the frames still go to the
// canvas). Parameters that are no option of the game (a link's tracking
// tags, say) are left out, with one warning that names them.
std::vector<std::string> PageCommandLine(std::string* scriptUrl) {
  std::vector<std::string> words, ignored;
  for (const platform::web::PageParameter& p : platform::web::PageParameters()) {
    // ?blit=scalar|sse2 is the page's VORN_BLIT (the blitters read it at the first blit).
    if (p.words.empty()) continue;
    if (p.key == "blit" && p.words.size() == 2) {
      setenv("VORN_BLIT", p.words[1].c_str(), 1);
    } else if (IsOptionName(p.words[0])) {
      words.insert(words.end(), p.words.begin(), p.words.end());
    } else {
      ignored.push_back(p.key);
    }
  }
  if (!ignored.empty()) {
    std::string names;
    for (const std::string& key : ignored) names += (names.empty() ? "" : ", ") + key;
    platform::web::Warn("vorn: the page ignores URL parameters that are no option of the game: " + names);
  }
  bool headless = false;
  for (size_t i = 0; i < words.size(); i++) {
    if (words[i] == "--clock-step") headless = true;
    if (words[i] == "--input" && i + 1 < words.size()) {
      headless = true;
      *scriptUrl = words[i + 1];
      words[i + 1] = ScriptPath;
    }
  }
  if (headless) words.insert(words.begin(), "--headless");
  words.insert(words.begin(), "vorn");
  return words;
}

}  // namespace

int main() {
  std::string scriptUrl, error;
  std::vector<std::string> words = PageCommandLine(&scriptUrl);
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  if (!ParseOptions(int(argv.size()), argv.data(), &g_options, &error)) Refuse(error);
  if (g_options.help) {
    std::fputs(UsageText(), stdout);
    platform::web::Exit(0);
  }
  for (const std::string& dir : g_options.directories)
    if (chdir(dir.c_str()) != 0) Refuse("cannot change to directory " + dir);
  if (scriptUrl.empty()) {
    Start();
  } else {
    g_options.inputFile = scriptUrl;
    platform::web::FetchFile(scriptUrl, ScriptPath, ScriptFetched);
  }
  return 0;
}
