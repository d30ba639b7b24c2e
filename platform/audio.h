// Where the mixed sound goes: the back end's audio device (the desktop's
// SDL audio, the page's WebAudio) or a WAV file. The frame loop asks once
// a frame how many stereo frames the output takes, mixes them and writes
// them; a device's own thread (the SDL callback) only copies from a ring the
// frame loop fills. Samples are 16-bit, interleaved left and right.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

enum class AudioSink {
  Device,   // the back end's device; SDL's callback or the page's audio graph
  WavFile,  // a WAV file whose samples follow the game clock exactly
};

// Opens the output at `rate` frames a second. On failure false with the
// reason in *why (no device, a file that cannot be created); nothing is open.
bool OpenAudio(AudioSink sink, const std::string& wavPath, int32_t rate, std::string* why);
bool AudioOpen();
// The frames to mix for the frame at game time `now` (ms, as GetTickCount):
// for the WAV file, those from the first frame's time to now at the rate (the
// first call gives 0); for a device, what fills its ring to its target
// (more while the window is in the background, whose frames come seldom).
int32_t AudioFramesWanted(uint32_t now);
// Appends frames (at most what AudioFramesWanted answered).
void WriteAudio(const int16_t* stereo, int32_t frames);
// The next frame written starts a sound: a device measures how long after
// this call it takes that frame (the latency from an event to its sound).
void MarkAudioStart();
// Closes the output. A WAV file gets its final sizes; false with the reason
// when a write failed. A device's latency figures, if any, go to *report.
bool CloseAudio(std::string* report, std::string* error);

namespace detail {
struct AudioOut {
  virtual ~AudioOut() = default;
  virtual int32_t Wanted(uint32_t now) = 0;
  virtual void Write(const int16_t* stereo, int32_t frames) = 0;
  virtual void Mark() {}
  virtual bool Close(std::string* report, std::string* error) = 0;
};
// The back end's device at `rate`; null with the reason in *why.
AudioOut* OpenDeviceAudio(int32_t rate, std::string* why);
}  // namespace detail

}  // namespace platform
