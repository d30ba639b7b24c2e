// Plays the real game in process: a temporary working directory holding the
// built data files, the headless back end with a scripted input, and the
// start-up, passes and shut-down of the frame loop.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/game.h"
#include "platform/input_script.h"
#include "platform/platform.h"
#include "tests/support/temp_dir.h"

// What a session plays besides its script: the sides (--players: the first
// playersGiven of players) and the level file it links in as "test.map"
// (empty: the built one), or under its own file name (levelFile, --level).
struct GameSetup {
  PlayerKind players[MaxPlayerKinds] = {PlayerKind::Human, PlayerKind::Human, PlayerKind::Human,
                                        PlayerKind::Human};
  int32_t playersGiven = 2;
  std::string mapFile;
  std::string levelFile;
  int32_t clockStepUs =
      -1;  // when 0 or more: the virtual clock step in microseconds, in place of clockStepMs
  bool soundArchive = false;  // links the built "sound.res" in too
  uint32_t seed = 0;          // --seed
  bool aiLog = false;         // --ai-log
};

class GameSession {
 public:
  // script: input events as in an --input file; clockStepMs: virtual ms per frame.
  explicit GameSession(const std::string& script = "", int32_t clockStepMs = 16,
                       const GameSetup& setup = {}) {
    for (const char* f : {"vornmain.res", "demo.res"})
      std::filesystem::create_symlink(std::filesystem::path(VORN_DATA_DIR) / f, dir_.path() / f);
    if (setup.soundArchive)
      std::filesystem::create_symlink(std::filesystem::path(VORN_DATA_DIR) / "sound.res",
                                      dir_.path() / "sound.res");
    const std::filesystem::path map = setup.mapFile.empty()
                                          ? std::filesystem::path(VORN_DATA_DIR) / "test.map"
                                          : std::filesystem::path(setup.mapFile);
    std::filesystem::create_symlink(map, dir_.path() / "test.map");
    const std::filesystem::path level(setup.levelFile);
    if (!setup.levelFile.empty()) std::filesystem::create_symlink(level, dir_.path() / level.filename());
    SetLevelFile(setup.levelFile.empty() ? DefaultLevelFile : level.filename().string());
    SetPlayerKinds(setup.players, setup.playersGiven);
    SetComputerOptions(setup.seed, setup.aiLog);
    platform::Config cfg;
    cfg.headless = true;
    cfg.clockStepUs = setup.clockStepUs >= 0 ? setup.clockStepUs : clockStepMs * 1000;
    cfg.keepFrame = true;
    std::string err;
    EXPECT_TRUE(platform::ParseInputScript(script, "script", &cfg.input, &err)) << err;
    platform::Configure(cfg);
    started_ = GameStartUp();
    EXPECT_TRUE(started_);
  }
  ~GameSession() {
    if (started_ && !ended_) GameShutDown();
  }
  GameSession(const GameSession&) = delete;
  GameSession& operator=(const GameSession&) = delete;

  // Runs passes until `frames` more frames have been rendered (or the loop ends).
  PassResult RunFrames(int32_t frames) {
    const int32_t target = GameTotalFrames() + frames;
    PassResult r = PassResult::Running;
    while (GameTotalFrames() < target && r == PassResult::Running) r = GameRunPass();
    return r;
  }
  void ShutDown() {
    GameShutDown();
    ended_ = true;
  }
  // Marks the game as ended without shut-down (after the quit message).
  void Abandon() { ended_ = true; }

  std::string Messages() const { return ReadWholeFile((dir_.path() / "messages.txt").string()); }
  const std::filesystem::path& Dir() const { return dir_.path(); }

 private:
  ScopedTempDir dir_;
  bool started_ = false;
  bool ended_ = false;
};
