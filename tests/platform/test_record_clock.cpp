// The recorded clock: runs where the clock advances steadily take the stepped
// forms of the tick line, the file is never longer after any frame than with a
// plain "tick MS" line wherever the reading changed, and the headless back end
// replays every reading. Then an hour of play, generated frame by frame, must
// fit the input-script limits and replay the same clock, pointer and keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/input_script.h"
#include "platform/platform.h"
#include "platform/record.h"
#include "tests/support/temp_dir.h"

namespace {

using platform::InputEvent;

constexpr int64_t NoRead = -1;  // a frame in which the game does not read the clock

// The clock readings of one frame after another.
struct Clock {
  std::vector<int64_t> reads;
  uint32_t now = 0;
  Clock& From(uint32_t ms) {
    now = ms;
    return *this;
  }
  // n frames, each reading step more than the one before.
  Clock& Steady(uint32_t step, int32_t n) {
    for (int32_t k = 0; k < n; k++) reads.push_back(now += step);
    return *this;
  }
  // Advances in turn, n frames.
  Clock& Cycle(std::vector<uint32_t> advances, int32_t n) {
    for (int32_t k = 0; k < n; k++) reads.push_back(now += advances[size_t(k) % advances.size()]);
    return *this;
  }
  // Paced uncapped play: the clock stands for 40 to 90 frames, then moves 16.
  Clock& Paced(int32_t changes, uint32_t seed) {
    for (int32_t c = 0; c < changes; c++) {
      seed = seed * 1103515245u + 12345u;
      for (uint32_t k = 40 + (seed >> 16) % 51; k > 0; k--) reads.push_back(now);
      reads.push_back(now += 16);
    }
    return *this;
  }
  // Any advances: still, small, large, backwards, and frames without a read.
  Clock& Random(int32_t n, uint32_t seed) {
    const uint32_t advances[] = {0, 0, 0, 1, 16, 16, 17, 33, 1000, 4294967280u, 4000000000u};
    for (int32_t k = 0; k < n; k++) {
      seed = seed * 1103515245u + 12345u;
      const uint32_t r = seed >> 8;
      if (r % 13 == 0) {
        reads.push_back(NoRead);
        continue;
      }
      reads.push_back(now += advances[r % std::size(advances)]);
    }
    return *this;
  }
  // Keeps the reads of the frames where keep(k) holds, none in the others.
  Clock& Only(const std::function<bool(size_t)>& keep) {
    for (size_t k = 0; k < reads.size(); k++)
      if (!keep(k)) reads[k] = NoRead;
    return *this;
  }
};

int64_t PlainTickBytes(int32_t frame, uint32_t ms) {
  return std::snprintf(nullptr, 0, "%d tick %u\n", frame, ms);
}

struct Recorded {
  std::string text;
  std::vector<int64_t> bytesAfter;  // the file's length after every frame
};

// Records the readings through the recorder, as the frame loop hands them over.
Recorded RecordClock(const std::vector<int64_t>& reads) {
  char* buffer = nullptr;
  size_t size = 0;
  std::FILE* f = open_memstream(&buffer, &size);
  Recorded r;
  {
    platform::Recorder rec(f, "memory");
    rec.Opened(640, 480);
    for (size_t k = 0; k < reads.size(); k++) {
      if (reads[k] != NoRead) rec.Tick(int32_t(k), uint32_t(reads[k]));
      rec.EndOfFrame();
      r.bytesAfter.push_back(int64_t(size));
    }
    std::string err;
    EXPECT_TRUE(rec.Close(&err)) << err;
  }
  r.text.assign(buffer, size);
  std::free(buffer);
  return r;
}

// What the headless back end reads at every frame that the game reads, replaying events.
std::vector<int64_t> ReplayClock(const std::vector<InputEvent>& events, size_t frames,
                                 int32_t clockStep = 16) {
  platform::Config cfg;
  cfg.headless = true;
  cfg.clockStepUs = int32_t(clockStep) * 1000;
  cfg.input = events;
  platform::Configure(cfg);
  platform::OpenOutput("t", 640, 480);
  std::vector<int64_t> got;
  for (size_t k = 0; k < frames; k++) {
    got.push_back(platform::BackEndTicks());
    platform::Present(nullptr);
  }
  platform::CloseOutput();
  return got;
}

size_t CountLines(const std::string& text, const char* event) {
  size_t n = 0;
  for (size_t at = text.find(event); at != std::string::npos; at = text.find(event, at + 1)) n++;
  return n;
}

const struct ClockCase {
  const char* name;
  Clock clock;
  size_t maxClockLines;  // tick and later lines at most
} ClockCases[] = {
    {"the headless 16 ms clock", Clock().From(10000000 - 16).Steady(16, 2000), 8},
    {"a steady 7 ms clock from 0", Clock().From(0).Steady(7, 2000), 50},
    {"16 and 17 ms in turn", Clock().From(5000).Cycle({16, 17}, 600), 600},
    {"frames of 1000/60 ms", Clock().From(123456).Cycle({17, 17, 16}, 900), 320},
    {"paced uncapped play", Clock().From(10000000).Paced(300, 7), 301},
    {"steady past 2^32", Clock().From(4294967295u - 800).Steady(16, 400), 8},
    {"paced past 2^32", Clock().From(4294967295u - 800).Paced(100, 3), 101},
    {"a step change", Clock().From(9000).Steady(16, 300).Steady(33, 300).Steady(0, 100).Steady(16, 300), 40},
    {"a clock that stands still", Clock().From(77).Steady(0, 500), 1},
    {"steady, read every other frame",
     Clock().From(1 << 20).Steady(16, 1000).Only([](size_t k) { return k % 2; }), 10},
    {"random advances, seed 1", Clock().From(2000).Random(3000, 1), 3000},
    {"random advances, seed 2", Clock().From(0).Random(3000, 2), 3000},
    {"random advances in runs",
     Clock()
         .From(4294967000u)
         .Random(50, 3)
         .Steady(16, 200)
         .Random(50, 4)
         .Cycle({16, 16, 0}, 300)
         .Random(50, 5),
     3000},
};

TEST(RecordClock, NeverLongerAfterAnyFrameThanPlainTicks) {
  for (const ClockCase& c : ClockCases) {
    const Recorded r = RecordClock(c.clock.reads);
    int64_t plain = std::snprintf(nullptr, 0, "# vorn recording: replay with --headless --input FILE\n");
    bool known = false;
    uint32_t last = 0;
    for (size_t k = 0; k < c.clock.reads.size(); k++) {
      const int64_t ms = c.clock.reads[k];
      if (ms != NoRead && (!known || uint32_t(ms) != last)) plain += PlainTickBytes(int32_t(k), uint32_t(ms));
      if (ms != NoRead) {
        known = true;
        last = uint32_t(ms);
      }
      ASSERT_LE(r.bytesAfter[k], plain) << c.name << ", after frame " << k << "\n" << r.text;
    }
    const size_t clockLines = CountLines(r.text, " tick ") + CountLines(r.text, " later ");
    EXPECT_LE(clockLines, c.maxClockLines) << c.name << "\n" << r.text;
  }
}

TEST(RecordClock, TheHeadlessBackEndReplaysEveryReading) {
  for (const ClockCase& c : ClockCases) {
    const Recorded r = RecordClock(c.clock.reads);
    std::vector<InputEvent> events;
    std::string err;
    ASSERT_TRUE(platform::ParseInputScript(r.text, "rec", &events, &err)) << err;
    // Another clock step than the recorded clock's: only the lines count.
    const std::vector<int64_t> got = ReplayClock(events, c.clock.reads.size(), 9);
    for (size_t k = 0; k < got.size(); k++) {
      if (c.clock.reads[k] == NoRead) continue;
      ASSERT_EQ(got[k], c.clock.reads[k]) << c.name << ", frame " << k << "\n" << r.text;
    }
  }
}

// The forms of the clock's lines as the headless back end reads them; the
// plain tick keeps the clock where it puts it.
TEST(RecordClock, EveryFormOfTheClockLine) {
  constexpr int64_t S = 10000000;  // the headless clock's start
  const struct {
    const char* script;
    std::vector<int64_t> reads;
  } cases[] = {
      {"", {S, S + 16, S + 32, S + 48}},
      {"2 tick 500", {S, S + 16, 500, 500, 500}},
      {"1 tick 500\n3 tick 400", {S, 500, 500, 400, 400}},
      {"2 tick 500 +7", {S, S + 16, 500, 507, 514}},
      {"1 tick 500 +7\n3 tick 90", {S, 500, 507, 90, 90}},
      {"1 tick 500 +7\n3 later 3", {S, 500, 507, 510, 510}},
      {"1 tick 500 +7\n3 later 3 +1", {S, 500, 507, 510, 511}},
      {"0 later 5", {S + 5, S + 5, S + 5}},
      {"3 later 10 +1", {S, S + 16, S + 32, S + 42, S + 43}},
      {"2 later 0", {S, S + 16, S + 16, S + 16}},
      {"1 tick 4294967290 +4", {S, 4294967290, 4294967294, 2, 6}},
      {"1 tick 4294967294\n2 later 5 +4294967295", {S, 4294967294, 3, 2, 1}},
      {"1 tick 100 +0", {S, 100, 100, 100}},
  };
  for (const auto& c : cases) {
    std::vector<InputEvent> events;
    std::string err;
    ASSERT_TRUE(platform::ParseInputScript(c.script, "s", &events, &err)) << err;
    EXPECT_EQ(ReplayClock(events, c.reads.size()), c.reads) << c.script;
  }
}

// ---- An hour of play ----

// How a session plays: frames of frameUs (plus or minus jitterUs) of real
// time; a paced clock moves in 16 ms steps (frames shorter than 16 ms), else it
// is the real clock in ms. The mouse moves for 0.3 to 3 s, then rests for 0.5
// to 6 s (never, when restless), reporting motion every 8 ms while it moves; a
// click now and then while it rests, and a key pressed for 0.1 to 1 s every 5
// to 30 s.
struct PlayModel {
  const char* name;
  int64_t frameUs, jitterUs;
  bool paced, restless;
};

constexpr int64_t HourUs = int64_t(3600) * 1000000;

// What the game reads in one frame.
struct FrameRead {
  uint32_t ms = 0;
  platform::MouseSample mouse;
  uint8_t key = 0;  // the key held, 0 none
};

class Session {
 public:
  explicit Session(const PlayModel& m) : m_(m) {}

  // The next frame's reads; false once the hour is over.
  bool Next(FrameRead* r) {
    if (t_ >= HourUs) return false;
    const int64_t ms = t_ / 1000;
    r->ms = 1500u + uint32_t(m_.paced ? ms / 16 * 16 : ms);  // the clock since the program started
    // The mouse starts or stops moving.
    if (t_ >= phaseEnd_) {
      moving_ = m_.restless || !moving_;
      phaseEnd_ = t_ + (moving_ ? Uniform(300000, 3000000) : Uniform(500000, 6000000));
      nextMotion_ = t_;
      if (!moving_) clickAt_ = t_ + Uniform(200000, 400000);
    }
    r->mouse = platform::MouseSample{};
    for (; moving_ && nextMotion_ <= t_; nextMotion_ += 8000) {
      r->mouse.dx += int32_t(Uniform(-6, 6)) | 1;
      r->mouse.dy += int32_t(Uniform(-4, 4));
    }
    if (!moving_ && t_ >= clickAt_) {
      buttonUntil_ = t_ + Uniform(60000, 150000);
      clickAt_ = t_ + Uniform(1000000, 4000000);
    }
    r->mouse.left = t_ < buttonUntil_;
    if (t_ >= keyAt_) {
      constexpr uint8_t Keys[] = {platform::VK_LEFT, platform::VK_RIGHT, platform::VK_UP,
                                  platform::VK_RETURN};
      key_ = Keys[Rand() % 4];
      keyUntil_ = t_ + Uniform(100000, 1000000);
      keyAt_ = t_ + Uniform(5000000, 30000000);
    }
    r->key = t_ < keyUntil_ ? key_ : 0;
    t_ += m_.frameUs + (m_.jitterUs ? Uniform(-m_.jitterUs, m_.jitterUs) : 0);
    return true;
  }

 private:
  uint64_t Rand() {
    seed_ ^= seed_ << 13;
    seed_ ^= seed_ >> 7;
    seed_ ^= seed_ << 17;
    return seed_;
  }
  int64_t Uniform(int64_t lo, int64_t hi) { return lo + int64_t(Rand() % uint64_t(hi - lo + 1)); }

  PlayModel m_;
  uint64_t seed_ = 0x9E3779B97F4A7C15ull;
  int64_t t_ = 0;  // real time of the frame, µs
  bool moving_ = false;
  int64_t phaseEnd_ = 0, nextMotion_ = 0, clickAt_ = HourUs, buttonUntil_ = 0;
  int64_t keyAt_ = 2000000, keyUntil_ = 0;
  uint8_t key_ = 0;
};

// A desktop as the session's frames answer it.
class SessionDesktop final : public platform::detail::Backend {
 public:
  explicit SessionDesktop(const PlayModel& m) : session_(m) { session_.Next(&now_); }
  platform::Window* Open(const char*, int32_t, int32_t) override {
    return reinterpret_cast<platform::Window*>(this);
  }
  void Present(const uint32_t*) override { session_.Next(&now_); }
  void Close() override {}
  bool Peek() override { return false; }
  bool Get(platform::Message* msg) override {
    *msg = platform::Message{};
    return true;
  }
  void Dispatch(const platform::Message&) override {}
  void Keyboard(uint8_t keys[256]) override {
    std::fill(keys, keys + 256, uint8_t(0));
    if (now_.key) keys[now_.key] = platform::KeyDown;
  }
  uint32_t Ticks() override { return now_.ms; }
  bool FullScreen() override { return false; }
  bool HasMouse() override { return true; }
  bool Acquire() override { return true; }
  void Unacquire() override {}
  platform::MouseRead Read(platform::MouseSample* s) override {
    *s = now_.mouse;
    return platform::MouseRead::Ok;
  }

 private:
  Session session_;
  FrameRead now_;
};

struct HourResult {
  int64_t frames = 0;
  int64_t mismatches = 0;  // frames whose reads differ from the session's
  int64_t firstMismatch = -1;
  int64_t plainClockBytes = 0;  // of a plain tick line wherever the reading changed
};

// The frame loop's reads for an hour of the session, compared with the session's own.
HourResult PlayHour(const PlayModel& m) {
  HourResult h;
  Session session(m);
  platform::OpenOutput("t", 640, 480);
  platform::AcquireMouse();
  uint8_t keys[256];
  uint32_t lastMs = 0;
  for (FrameRead want; session.Next(&want); h.frames++) {
    platform::GetKeyboardState(keys);
    const uint32_t ms = platform::GetTickCount();
    if (h.frames == 0 || ms != lastMs) h.plainClockBytes += PlainTickBytes(int32_t(h.frames), ms);
    lastMs = ms;
    platform::MouseSample s;
    const bool ok = platform::ReadMouse(&s) == platform::MouseRead::Ok;
    bool same = ok && ms == want.ms && s.dx == want.mouse.dx && s.dy == want.mouse.dy &&
                s.left == want.mouse.left && s.right == want.mouse.right;
    for (uint8_t vk : {platform::VK_LEFT, platform::VK_RIGHT, platform::VK_UP, platform::VK_RETURN})
      same = same && (keys[vk] != 0) == (vk == want.key);
    if (!same && h.mismatches++ == 0) h.firstMismatch = h.frames;
    platform::Present(nullptr);
  }
  platform::CloseOutput();
  return h;
}

// Records an hour of each kind of play and replays it: the recording loads
// within the input-script limits (16 MiB, a million events) and the replay
// reads what the session read, frame by frame. The sizes printed are the
// figures the README gives.
TEST(RecordClock, AnHourOfPlayFitsTheLimitsAndReplays) {
  const struct {
    PlayModel play;
    bool replay;  // the restless hour only measures the pointer's share: it would double the test's time
  } models[] = {
      {{"uncapped, about 4000 frames a second", 250, 100, true, false}, true},
      {{"uncapped, the mouse never at rest", 250, 100, true, true}, false},
      {{"16 ms frames", 16000, 0, false, false}, true},
      {{"--fps 60", 16667, 300, false, false}, true},
  };
  ScopedTempDir dir;
  for (const auto& model : models) {
    const PlayModel& m = model.play;
    const std::string file = (dir.path() / "hour.txt").string();
    std::string err;
    ASSERT_TRUE(platform::StartRecording(file, &err)) << err;
    platform::detail::InstallBackend(platform::Config{}, new SessionDesktop(m));
    const HourResult recorded = PlayHour(m);
    ASSERT_TRUE(platform::StopRecording(&err)) << err;
    ASSERT_EQ(recorded.mismatches, 0) << m.name;

    const int64_t bytes = int64_t(std::filesystem::file_size(file));
    platform::Config cfg;
    cfg.headless = true;
    ASSERT_TRUE(platform::LoadInputScript(file, &cfg.input, &err)) << m.name << ": " << err;
    const std::string text = ReadWholeFile(file);
    int64_t clockBytes = 0;
    for (size_t at = 0, end = 0; at < text.size(); at = end + 1) {
      end = text.find('\n', at);
      const std::string line = text.substr(at, end - at + 1);
      if (line.find(" tick ") != std::string::npos || line.find(" later ") != std::string::npos)
        clockBytes += int64_t(line.size());
    }
    const int64_t plainBytes = bytes - clockBytes + recorded.plainClockBytes;
    std::printf(
        "[ figures  ] %s: %lld frames, %lld bytes (%lld with plain ticks), %zu events (%zu tick or later "
        "lines of %lld bytes, %zu move)\n",
        m.name, static_cast<long long>(recorded.frames), static_cast<long long>(bytes),
        static_cast<long long>(plainBytes), cfg.input.size(),
        CountLines(text, " tick ") + CountLines(text, " later "), static_cast<long long>(clockBytes),
        CountLines(text, " move "));
    EXPECT_LE(bytes, plainBytes) << m.name;
    EXPECT_LT(bytes, int64_t(16) << 20) << m.name;
    EXPECT_LT(cfg.input.size(), 1000000u) << m.name;

    if (!model.replay) continue;
    platform::Configure(cfg);
    const HourResult replayed = PlayHour(m);
    EXPECT_EQ(replayed.frames, recorded.frames) << m.name;
    EXPECT_EQ(replayed.mismatches, 0) << m.name << ", first at frame " << replayed.firstMismatch;
  }
}

}  // namespace
