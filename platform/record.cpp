#include "platform/record.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/input_script.h"

namespace platform {

Recorder::Recorder(std::FILE* out, std::string name, const std::vector<std::string>& setup)
    : out_(out), name_(std::move(name)) {
  std::fputs("# vorn recording: replay with --headless --input FILE\n", out_);
  for (const std::string& line : setup) std::fprintf(out_, "setup %s\n", line.c_str());
}

void Recorder::Comment(const std::string& text) {
  std::fprintf(out_, "# %s\n", text.c_str());
  unflushed_ = true;
}

Recorder::~Recorder() {
  if (out_) std::fclose(out_);
}

void Recorder::Line(int32_t frame, const char* event) {
  std::fprintf(out_, "%d %s\n", frame, event);
  unflushed_ = true;
}

void Recorder::Opened(int32_t w, int32_t h) {
  w_ = w;
  h_ = h;
  x_ = w / 2;
  y_ = h / 2;
}

void Recorder::Keys(int32_t frame, const uint8_t keys[256]) {
  // The usual pass reads what the one before read; the held keys then match it.
  if (std::memcmp(keys, lastKeys_, sizeof lastKeys_) == 0) return;
  std::memcpy(lastKeys_, keys, sizeof lastKeys_);
  for (int32_t vk = 0; vk < 256; vk++) {
    const bool down = (keys[vk] & KeyDown) != 0;
    if (down == Held(uint8_t(vk)) || !KeyName(uint8_t(vk))) continue;  // no back end sets unnamed keys
    // The headless back end takes Return pressed with Alt held for the
    // full-screen switch and hides it; a read that saw both lets Alt go
    // around the Return, so the replay reads both as this read did.
    const bool unhideReturn = vk == VK_RETURN && down && Held(VK_MENU);
    if (unhideReturn) Key(frame, VK_MENU, false);
    Key(frame, uint8_t(vk), down);
    if (unhideReturn) Key(frame, VK_MENU, true);
  }
}

void Recorder::Key(int32_t frame, uint8_t vk, bool down) {
  std::snprintf(line_, sizeof line_, "key %s %s", down ? "down" : "up", KeyName(vk));
  Line(frame, line_);
  keys_[vk] = down ? KeyDown : 0;
}

void Recorder::Taken(int32_t frame, bool taken, const platform::Message& msg) {
  Line(frame, taken ? "message" : msg.closed ? "close" : "quit");
}

namespace {

// The longest clock line without a step: "FRAME tick MS\n" with a 10-digit
// frame and reading. Stepping costs at most this when the clock stands still
// where the step said it would move.
constexpr int64_t LongestCorrection = 10 + 6 + 10 + 1;

int64_t Digits(uint32_t v) {
  int64_t n = 1;
  for (; v >= 10; v /= 10) n++;
  return n;
}

}  // namespace

// At a frame where the replay would read otherwise, the step tried first is
// the ms per frame of the last two intervals between reads when they agree (a
// steady run begins), then the step in force when the clock moved by another
// amount (one frame off a steady run), then none. A step is a guess at the
// frames to come: it is taken only while the bytes saved so far pay for the
// correction it may cost, so the file stays no longer than with plain lines,
// and every frame's lines are in the file when the frame ends.
void Recorder::Tick(int32_t frame, uint32_t ms) {
  const bool changed = !tickKnown_ || ms != readMs_;
  if (changed) saved_ += Digits(uint32_t(frame)) + 6 + Digits(ms) + 1;  // "FRAME tick MS\n"
  const uint32_t frames = uint32_t(frame - readFrame_);
  const bool rateKnown = tickKnown_ && frame > readFrame_ && (ms - readMs_) % frames == 0;
  const uint32_t rate = rateKnown ? (ms - readMs_) / frames : 0;
  if (!tickKnown_ || ms != ReplayedMs(frame)) {
    const bool steady = rateKnown && rateKnown_ && rate != 0 && rate == rate_;
    const bool offRun = tickKnown_ && tickStep_ != 0 && changed;
    if (!(steady && TickLine(frame, ms, rate)) && !(offRun && TickLine(frame, ms, tickStep_)))
      TickLine(frame, ms, 0);
  }
  rateKnown_ = rateKnown;
  rate_ = rate;
  readFrame_ = frame;
  readMs_ = ms;
  tickKnown_ = true;
}

bool Recorder::TickLine(int32_t frame, uint32_t ms, uint32_t step) {
  const uint32_t since = tickKnown_ && frame > tickFrame_ ? ms - ReplayedMs(frame - 1) : 0;
  const bool later =
      tickKnown_ && frame > tickFrame_ && Digits(since) + 1 < Digits(ms);  // "later" is one longer
  const uint32_t value = later ? since : ms;
  const int64_t bytes =
      Digits(uint32_t(frame)) + (later ? 7 : 6) + Digits(value) + (step ? 2 + Digits(step) : 0) + 1;
  if (step && saved_ - bytes < LongestCorrection) return false;  // without a step it is never longer
  saved_ -= bytes;
  if (step)
    std::snprintf(line_, sizeof line_, "%s %u +%u", later ? "later" : "tick", value, step);
  else
    std::snprintf(line_, sizeof line_, "%s %u", later ? "later" : "tick", value);
  Line(frame, line_);
  tickFrame_ = frame;
  tickMs_ = ms;
  tickStep_ = step;
  return true;
}

void Recorder::Focus(int32_t frame, bool focused) {
  if (focused == focused_) return;
  focused_ = focused;
  Line(frame, focused ? "focus gained" : "focus lost");
}

void Recorder::Acquired(int32_t frame, bool ok) { Focus(frame, ok); }

// Only what the game used counts: a read that failed left it with no movement
// and both buttons up. Movement becomes the absolute position the headless
// pointer must reach to report it, which then rests on the screen's edge as
// the headless one does, so relative motion past the edges replays exactly.
void Recorder::Mouse(int32_t frame, MouseRead result, const MouseSample& sample) {
  if (result == MouseRead::InputLost) Focus(frame, false);
  const MouseSample used = result == MouseRead::Ok ? sample : MouseSample{};
  const bool down[2] = {used.left, used.right};
  for (int32_t b = 0; b < 2; b++) {
    if (down[b] == buttons_[b]) continue;
    buttons_[b] = down[b];
    std::snprintf(line_, sizeof line_, "%s %s", down[b] ? "press" : "release", b == 0 ? "left" : "right");
    Line(frame, line_);
  }
  if (used.dx == 0 && used.dy == 0) return;
  x_ += used.dx;
  y_ += used.dy;
  std::snprintf(line_, sizeof line_, "move %d %d", x_, y_);
  Line(frame, line_);
  x_ = std::clamp(x_, 0, std::max(w_ - 1, 0));
  y_ = std::clamp(y_, 0, std::max(h_ - 1, 0));
}

void Recorder::EndOfFrame() {
  if (unflushed_) std::fflush(out_);
  unflushed_ = false;
}

bool Recorder::Close(std::string* error) {
  bool ok = std::fflush(out_) == 0 && !std::ferror(out_);
  ok = std::fclose(out_) == 0 && ok;
  out_ = nullptr;
  if (!ok) *error = name_ + ": cannot write the recording";
  return ok;
}

}  // namespace platform
