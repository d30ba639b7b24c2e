// Recording of a session's input: what the game read from the back end, at
// the frame it read it, written as an input script. A headless run with the
// file as --input then reads the same keyboard states, messages, mouse samples
// and clock readings, so it plays the same game and composes the same frames.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace platform {

// Starts recording into path (created, or emptied; never a link, a FIFO, a
// device or a folder), the file beginning with `setup` as set-up lines
// ("NAME VALUE" each, written as "setup NAME VALUE"). False with the reason
// when the file cannot be created; an earlier recording stays in force.
bool StartRecording(const std::string& path, std::string* error, const std::vector<std::string>& setup = {});
// Ends the recording and closes the file (nothing when none runs). False with
// the reason when some of it could not be written.
bool StopRecording(std::string* error);
// Writes "# text" as a line of the recording, if one runs: what the replay
// needs to be given besides the recording (a comment to the script reader).
void NoteInRecording(const std::string& text);

// Turns the results of back-end reads into script events. Every method takes
// the frame the read belongs to (presented frames so far).
class Recorder {
 public:
  // Owns out; writes the heading and the set-up lines ("NAME VALUE" each).
  Recorder(std::FILE* out, std::string name, const std::vector<std::string>& setup = {});
  ~Recorder();
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;

  void Opened(int32_t w, int32_t h);  // the headless pointer starts at the centre
  void Keys(int32_t frame, const uint8_t keys[256]);
  void Taken(int32_t frame, bool taken, const platform::Message& msg);  // GetMessage's answer
  // The clock's reading of the frame (read once a frame). Written as a tick
  // or a later line where the replay would read otherwise; the file is never
  // longer than with a plain tick line wherever the reading changed.
  void Tick(int32_t frame, uint32_t ms);
  void Acquired(int32_t frame, bool ok);
  void Mouse(int32_t frame, MouseRead result, const MouseSample& sample);
  void EndOfFrame();  // hands the frame's lines to the file
  void Comment(const std::string& text);
  bool Close(std::string* error);

 private:
  void Line(int32_t frame, const char* event);
  uint32_t ReplayedMs(int32_t frame) const { return tickMs_ + uint32_t(frame - tickFrame_) * tickStep_; }
  // Writes the shorter line that makes the replay read ms at frame and step
  // from then on, if the savings allow it with that step; true when written.
  bool TickLine(int32_t frame, uint32_t ms, uint32_t step);
  void Focus(int32_t frame, bool focused);
  void Key(int32_t frame, uint8_t vk, bool down);
  bool Held(uint8_t vk) const { return (keys_[vk] & KeyDown) != 0; }

  std::FILE* out_;
  std::string name_;
  char line_[64] = {};
  bool unflushed_ = true;  // lines (at first the heading) written since the last flush
  uint8_t keys_[256] = {};
  uint8_t lastKeys_[256] = {};  // the keyboard as the last read gave it
  // The state the headless back end will be in when it replays the lines so far.
  int32_t w_ = 0, h_ = 0;
  int32_t x_ = 0, y_ = 0;
  bool buttons_[2] = {false, false};
  bool focused_ = true;
  // The clock: what the game read last, and what the replay will read, which
  // from tickFrame_ on reads tickMs_ and then tickStep_ more every frame.
  bool tickKnown_ = false;
  int32_t readFrame_ = 0;
  uint32_t readMs_ = 0;
  bool rateKnown_ = false;  // the last two reads were a whole number of ms per frame apart
  uint32_t rate_ = 0;       // that number
  int32_t tickFrame_ = 0;
  uint32_t tickMs_ = 0;
  uint32_t tickStep_ = 0;
  // Bytes the clock's lines took fewer than plain "tick MS" lines wherever the
  // reading changed would have: never below 0, and never below the longest
  // correction while the replayed clock steps.
  int64_t saved_ = 0;
};

}  // namespace platform
