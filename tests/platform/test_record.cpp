// Recording and replay at the platform interface: a stand-in for the desktop
// back end answers the frame loop's reads the way a real window system may
// (focus that arrives late or flickers, relative motion past the screen's
// edges, keys that change between window messages, a clock that moves on every
// read); the recording of that session, replayed by the headless back end with
// another clock step, must give the loop the same answers.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <deque>
#include <sstream>
#include <string>
#include <vector>

#include "platform/input_script.h"
#include "platform/platform.h"
#include "platform/record.h"
#include "tests/support/temp_dir.h"

namespace {

using platform::MouseRead;
using platform::MouseSample;

struct Read {
  MouseRead result;
  MouseSample sample;
};

// One pass of the loop: the keys held at its keyboard read, then either a
// message ('m'), the quit message ('q'), the quit message of the window being
// closed ('c'), or (0) a rendered frame with the
// answers of its mouse reads and of the acquisitions the loop asks for.
struct Pass {
  std::vector<uint8_t> keys;
  char message = 0;
  std::vector<Read> reads;
  std::vector<bool> acquires;
};

struct Session {
  const char* name;
  bool acquiredAtStart;
  std::vector<Pass> passes;
};

class FakeDesktop final : public platform::detail::Backend {
 public:
  explicit FakeDesktop(const Session& s) : passes_(s.passes.begin(), s.passes.end()) {
    acquires_.push_back(s.acquiredAtStart);
  }
  platform::Window* Open(const char*, int32_t, int32_t) override {
    return reinterpret_cast<platform::Window*>(this);
  }
  void Present(const uint32_t*) override { passes_.pop_front(); }
  void Close() override {}
  bool Peek() override { return !passes_.empty() && passes_.front().message != 0; }
  bool Get(platform::Message* msg) override {
    *msg = platform::Message{};
    const char m = passes_.front().message;
    passes_.pop_front();
    msg->quit = m != 'm';
    msg->closed = m == 'c';
    return !msg->quit;
  }
  void Dispatch(const platform::Message&) override {}
  void Keyboard(uint8_t keys[256]) override {
    std::fill(keys, keys + 256, uint8_t(0));
    if (passes_.empty()) return;
    const Pass& p = passes_.front();
    for (uint8_t vk : p.keys) keys[vk] = platform::KeyDown;
    if (p.message == 0) {  // the frame's reads follow; Present uses the pass up
      reads_.assign(p.reads.begin(), p.reads.end());
      acquires_.insert(acquires_.end(), p.acquires.begin(), p.acquires.end());
    }
  }
  uint32_t Ticks() override { return clock_ += 3; }  // moves on every read, as a real clock would
  bool FullScreen() override { return false; }
  bool HasMouse() override { return true; }
  bool Acquire() override { return Pop(acquires_, false); }
  void Unacquire() override {}
  MouseRead Read(MouseSample* s) override {
    const ::Read r = Pop(reads_, ::Read{MouseRead::NotAcquired, {}});
    *s = r.sample;
    return r.result;
  }
  bool Done() const { return passes_.empty(); }

 private:
  template <class T>
  static T Pop(std::deque<T>& q, T otherwise) {
    if (q.empty()) return otherwise;
    T v = q.front();
    q.pop_front();
    return v;
  }
  std::deque<Pass> passes_;
  std::deque<::Read> reads_;
  std::deque<bool> acquires_;
  uint32_t clock_ = 5000;
};

// The frame loop's calls, in its order, with the mouse recovery of the game's
// mouse; writes down everything the game would use. Stops at the quit message,
// after `passes` passes, or when `done` says the session has run out; *ran
// counts the passes.
template <class Done>
std::string PlayLoop(int32_t passes, Done done, int32_t* ran) {
  std::ostringstream log;
  platform::OpenOutput("t", 640, 480);
  platform::AcquireMouse();
  uint8_t keys[256];
  for (*ran = 0; *ran < passes && !done(); ++*ran) {
    platform::GetKeyboardState(keys);
    log << platform::PresentedFrames() << " keys";
    for (int vk = 0; vk < 256; vk++)
      if (keys[vk]) log << ' ' << vk;
    if (platform::PeekMessage()) {
      platform::Message msg;
      const bool taken = platform::GetMessage(&msg);
      log << (taken ? " message\n" : msg.closed ? " closed\n" : " quit\n");
      if (!taken) {
        ++*ran;
        break;
      }
      continue;
    }
    const uint32_t t = platform::GetTickCount();
    log << " tick " << t << ' ' << platform::GetTickCount() - t;
    MouseSample s;
    MouseRead r = platform::ReadMouse(&s);
    if (r == MouseRead::InputLost) {
      platform::UnacquireMouse();
      platform::AcquireMouse();
      r = platform::ReadMouse(&s);
    } else if (r == MouseRead::NotAcquired && platform::AcquireMouse()) {
      r = platform::ReadMouse(&s);
    }
    if (r != MouseRead::Ok) s = MouseSample{};
    log << " mouse " << s.dx << ' ' << s.dy << ' ' << s.left << s.right << '\n';
    platform::Present(nullptr);
  }
  platform::CloseOutput();
  return log.str();
}

Read Ok(int32_t dx, int32_t dy, bool left = false, bool right = false) {
  return {MouseRead::Ok, MouseSample{dx, dy, left, right}};
}
const Read Lost{MouseRead::InputLost, {}};
const Read Away{MouseRead::NotAcquired, {}};
constexpr uint8_t Enter = platform::VK_RETURN, Alt = platform::VK_MENU, Esc = platform::VK_ESCAPE;

const Session Sessions[] = {
    {"focus arrives after the start",
     false,
     {{{}, 0, {Away}, {false}}, {{}, 'm'}, {{}, 0, {Away, Ok(7, -2)}, {true}}, {{}, 0, {Ok(0, 0, true)}}}},
    {"relative motion past every edge",
     true,
     {{{}, 0, {Ok(400, 0)}},
      {{}, 0, {Ok(-50, -300)}},
      {{}, 0, {Ok(-1000, 900, false, true)}},
      {{}, 0, {Ok(3, -1)}},
      {{}, 0, {Ok(0, 0)}}}},
    {"focus lost while a button is held, back at once, then gone",
     true,
     {{{}, 0, {Ok(5, 5, true)}},
      {{}, 'm'},
      {{}, 0, {Lost, Ok(2, 0, true)}, {true}},
      {{}, 'm'},
      {{}, 0, {Lost, Away}, {false}},
      {{}, 0, {Away}, {false}},
      {{}, 0, {Away, Ok(0, 1, false, true)}, {true}}}},
    {"keys that change between messages",
     true,
     {{{Enter}, 'm'},
      {{}, 'm'},
      {{Alt}, 0, {Ok(0, 0)}},
      {{Alt, Enter}, 'm'},
      {{Alt}, 0, {Ok(1, 1)}},
      {{Esc}, 'm'},
      {{}, 0, {Ok(0, 0)}}}},
    {"the quit message", true, {{{}, 0, {Ok(1, 0, true)}}, {{Enter}, 'm'}, {{}, 'q'}, {{}, 0, {Ok(9, 9)}}}},
    {"the window closed", true, {{{}, 0, {Ok(1, 0)}}, {{Alt}, 'c'}, {{}, 0, {Ok(9, 9)}}}},
};

std::string Replay(const std::string& recording, int32_t passes) {
  platform::Config cfg;
  cfg.headless = true;
  cfg.clockStepUs = 16000;
  std::string err;
  EXPECT_TRUE(platform::LoadInputScript(recording, &cfg.input, &err)) << err;
  platform::Configure(cfg);
  int32_t ran = 0;
  return PlayLoop(
      passes, [] { return false; }, &ran);
}

// Plays the session on the stand-in while recording into file; *passes: how many passes it took.
std::string PlayRecorded(const Session& s, const std::string& file, int32_t* passes) {
  std::string err;
  EXPECT_TRUE(platform::StartRecording(file, &err)) << err;
  auto* fake = new FakeDesktop(s);
  platform::detail::InstallBackend(platform::Config{}, fake);
  const std::string log = PlayLoop(
      1000, [fake] { return fake->Done(); }, passes);
  EXPECT_TRUE(platform::StopRecording(&err)) << err;
  return log;
}

TEST(Record, HeadlessReplayAnswersEveryReadAsTheRecordedSession) {
  ScopedTempDir dir;
  for (const Session& s : Sessions) {
    const std::string file = (dir.path() / "rec.txt").string();
    int32_t passes = 0;
    const std::string original = PlayRecorded(s, file, &passes);
    EXPECT_EQ(Replay(file, passes), original) << s.name << "\nrecording:\n" << ReadWholeFile(file);
  }
}

// A recording of a replay is the recording itself: nothing is lost or added
// on the way through the script.
TEST(Record, RecordingAReplayGivesTheSameFile) {
  ScopedTempDir dir;
  const std::string first = (dir.path() / "a.txt").string(), second = (dir.path() / "b.txt").string();
  int32_t passes = 0;
  PlayRecorded(Sessions[2], first, &passes);
  std::string err;
  ASSERT_TRUE(platform::StartRecording(second, &err)) << err;
  Replay(first, passes);
  ASSERT_TRUE(platform::StopRecording(&err)) << err;
  EXPECT_EQ(ReadWholeFile(second), ReadWholeFile(first));
}

TEST(Record, AFileThatCannotBeCreatedOrWrittenIsReported) {
  std::string err;
  EXPECT_FALSE(platform::StartRecording("/nonexistent-dir/rec.txt", &err));
  EXPECT_EQ(err.rfind("/nonexistent-dir/rec.txt: cannot create the recording", 0), 0u) << err;
  // A device is no recording: refused at once.
  EXPECT_FALSE(platform::StartRecording("/dev/full", &err));
  EXPECT_EQ(err, "/dev/full: cannot create the recording (it is not a regular file)");
  // A file that fills up (the process may write 16 bytes into a file).
  ScopedTempDir dir;
  const std::string path = (dir.path() / "rec.txt").string();
  ASSERT_TRUE(platform::StartRecording(path, &err)) << err;
  struct rlimit old {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  struct rlimit small = old;
  small.rlim_cur = 16;
  void (*oldHandler)(int) = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  platform::Config cfg;
  cfg.headless = true;
  platform::Configure(cfg);
  int32_t ran = 0;
  PlayLoop(
      3, [] { return false; }, &ran);
  const bool stopped = platform::StopRecording(&err);
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_FALSE(stopped);
  EXPECT_EQ(err, path + ": cannot write the recording");
}

}  // namespace
