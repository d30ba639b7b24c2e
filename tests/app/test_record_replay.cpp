// A whole game recorded and replayed: the session plays a scripted game on a
// virtual clock of 9 ms per frame with --record's recorder on; the replay runs
// the recording at the default 16 ms per frame. Every frame, the log and the
// end state must be the recorded session's.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/record.h"
#include "tests/support/scenario.h"
#include "video/video.h"

namespace {

using gametest::GameSession;
using gametest::Script;

constexpr int32_t Left = 0, Right = 1, Frames = 420;

struct Played {
  std::vector<uint64_t> frames;
  std::string messages;
  std::vector<int32_t> state;  // positions and action points of the units, the player on turn
};

// The options that shape the game besides the script, given alike to the
// session and its replay: plain, or the feedback on with tactics rules and a
// computer's turn watched.
struct Options {
  const char* name;
  bool feedback;
  TRuleSet rules;
  TComputerPace pace;
  PlayerKind second;
};
const Options kOptions[] = {
    {"plain", false, TRuleSet::Free, TComputerPace::Instant, PlayerKind::Human},
    {"feedback, tactics, a computer watched", true, TRuleSet::Tactics, TComputerPace::Watch,
     PlayerKind::Computer},
};

Played Play(const Script& script, int32_t clockStepMs, const Options& o) {
  Played p;
  SetFeedback(o.feedback);
  SetRules(o.rules);
  SetComputerPace(o.pace);
  GameSetup setup;
  setup.players[1] = o.second;
  GameSession game(script, clockStepMs, setup);
  GameSession::Place(0, 26, 12, 5);
  GameSession::Place(1, 28, 9, 5);
  GameSession::Place(3, 31, 13, 5);
  for (int32_t f = 0; f < Frames; f++) {
    game.Frame();
    p.frames.push_back(gametest::BackBufferHash());
  }
  for (int32_t slot : {0, 1, 3}) {
    const THM* hm = GameSession::Unit(slot);
    p.state.insert(p.state.end(), {hm->PosI, hm->PosJ, hm->Direction, hm->AP, hm->Health});
  }
  p.state.push_back(Battle->ActivePlayer);
  game.ShutDown();
  p.messages = game.Messages();
  SetFeedback(false);
  SetRules(TRuleSet::Free);
  SetComputerPace(TComputerPace::Instant);
  return p;
}

class RecordReplay : public ::testing::TestWithParam<Options> {};

TEST_P(RecordReplay, AReplayedGameIsTheRecordedGameFrameByFrame) {
  if (!gametest::DataBuilt()) GTEST_SKIP() << "the game data has not been built";
  ScopedTempDir dir;
  const std::string file = (dir.path() / "session.txt").string();
  Script script(gametest::LevelSizeJ());
  script.ClickTile(2, 28, 9, Left);        // select unit 1
  script.ClickTile(10, 31, 10, Left);      // walk three steps
  script.Raw("40 message\n41 message\n");  // passes without a frame, as a window system makes them
  script.Raw("120 focus lost\n150 focus gained\n");
  script.ClickTile(220, 29, 12, Right);  // turn toward a tile
  script.ClickTile(250, 31, 13, Left);   // a fireball at the enemy
  script.Key(300, "right", true).Key(320, "right", false);
  script.Key(340, "return", true).Key(341, "return", false);
  script.Move(360, 700, 700);  // past the corner: the map scrolls
  std::string err;
  ASSERT_TRUE(platform::StartRecording(file, &err)) << err;
  const Played original = Play(script, 9, GetParam());
  ASSERT_TRUE(platform::StopRecording(&err)) << err;
  // The session did what it set out to: unit 1 walked, the enemy was hit, the turn passed.
  EXPECT_EQ(original.state[5], 31);
  EXPECT_EQ(original.state[6], 10);
  EXPECT_LT(original.state[14], 90);
  EXPECT_EQ(original.state.back(), 1);

  const Played replay = Play(Script(gametest::LevelSizeJ()).Raw(ReadWholeFile(file)), 16, GetParam());
  ASSERT_EQ(replay.frames.size(), original.frames.size());
  for (size_t f = 0; f < original.frames.size(); f++)
    ASSERT_EQ(replay.frames[f], original.frames[f]) << "frame " << f << " differs";
  EXPECT_EQ(replay.state, original.state);
  EXPECT_EQ(replay.messages, original.messages);
}
INSTANTIATE_TEST_SUITE_P(Options, RecordReplay, ::testing::ValuesIn(kOptions),
                         [](const ::testing::TestParamInfo<Options>& i) {
                           return i.param.feedback ? "Feedback" : "Plain";
                         });

}  // namespace
