// The audio output in use and the WAV file output.
#include "platform/audio.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "base/regular_file.h"
#include "platform/wav.h"

namespace platform {
namespace {

// The whole mixed stream, its samples paced by the game clock: each frame
// adds what its game time since the first frame gives at the rate, so a
// replay of the same game writes the same bytes.
class WavOut final : public detail::AudioOut {
 public:
  WavOut(std::FILE* file, std::string path, int32_t rate) : file_(file), path_(std::move(path)), rate_(rate) {
    const auto head = WavHeader(rate_, 2, 0);
    ok_ = std::fwrite(head.data(), 1, head.size(), file_) == head.size();
  }
  ~WavOut() override {
    if (file_) std::fclose(file_);
  }
  WavOut(const WavOut&) = delete;
  WavOut& operator=(const WavOut&) = delete;

  int32_t Wanted(uint32_t now) override {
    if (!started_) {
      started_ = true;
      previous_ = now;
    }
    elapsed_ += uint32_t(now - previous_);  // unsigned: a clock that wraps goes on counting
    previous_ = now;
    const uint64_t due = elapsed_ * uint64_t(rate_) / 1000;
    // A WAV file holds at most 4 GiB of samples (about 13.5 hours here):
    // a game time beyond that ends the file where it stands.
    if (due > MaxFrames) tooLong_ = true;
    if (tooLong_) return 0;
    return int32_t(std::min<uint64_t>(due - written_, 1 << 20));
  }

  void Write(const int16_t* stereo, int32_t frames) override {
    if (frames <= 0) return;
    const size_t samples = size_t(frames) * 2;
    for (size_t from = 0; from < samples; from += bytes_.size() / 2) {
      const size_t n = std::min(samples - from, bytes_.size() / 2);
      for (size_t k = 0; k < n; k++) {  // little-endian on every machine
        const uint16_t v = uint16_t(stereo[from + k]);
        bytes_[2 * k] = uint8_t(v);
        bytes_[2 * k + 1] = uint8_t(v >> 8);
      }
      ok_ = ok_ && std::fwrite(bytes_.data(), 1, 2 * n, file_) == 2 * n;
    }
    written_ += uint64_t(frames);
  }

  bool Close(std::string*, std::string* error) override {
    const auto head = WavHeader(rate_, 2, uint32_t(written_));
    ok_ = ok_ && std::fseek(file_, 0, SEEK_SET) == 0 &&
          std::fwrite(head.data(), 1, head.size(), file_) == head.size();
    ok_ = std::fclose(file_) == 0 && ok_;
    file_ = nullptr;
    if (!ok_) {
      *error = path_ + ": cannot write the sound (" + std::strerror(errno) + ")";
      return false;
    }
    if (tooLong_) {
      *error = path_ + ": the game ran longer than a WAV file holds; its sound ends after " +
               std::to_string(written_ / uint64_t(rate_)) + " s";
      return false;
    }
    return true;
  }

 private:
  std::FILE* file_;
  std::string path_;
  int32_t rate_;
  // Stereo frames of 16-bit samples whose data chunk fits the file's 32-bit sizes.
  static constexpr uint64_t MaxFrames = (0xFFFFFFFFull - 36) / 4;
  bool ok_ = true;
  bool tooLong_ = false;
  bool started_ = false;
  uint32_t previous_ = 0;  // the game time of the last frame
  uint64_t elapsed_ = 0;   // ms from the first frame to the last
  uint64_t written_ = 0;   // frames
  std::array<uint8_t, 4096> bytes_{};
};

std::unique_ptr<detail::AudioOut> g_out;

}  // namespace

bool OpenAudio(AudioSink sink, const std::string& wavPath, int32_t rate, std::string* why) {
  g_out.reset();
  if (sink == AudioSink::WavFile) {
    std::FILE* f = nullptr;
    const OpenResult opened = OpenRegularFileForWriting(wavPath.c_str(), WriteMode::Truncate, &f);
    if (opened != OpenResult::Ok) {
      *why = wavPath + ": cannot create the sound file (" + DescribeOpenFailure(opened, errno) + ")";
      return false;
    }
    g_out = std::make_unique<WavOut>(f, wavPath, rate);
    return true;
  }
  g_out.reset(detail::OpenDeviceAudio(rate, why));
  return g_out != nullptr;
}

bool AudioOpen() { return g_out != nullptr; }

int32_t AudioFramesWanted(uint32_t now) { return g_out ? std::max(g_out->Wanted(now), 0) : 0; }

void WriteAudio(const int16_t* stereo, int32_t frames) {
  if (g_out) g_out->Write(stereo, frames);
}

void MarkAudioStart() {
  if (g_out) g_out->Mark();
}

bool CloseAudio(std::string* report, std::string* error) {
  if (!g_out) return true;
  const bool ok = g_out->Close(report, error);
  g_out.reset();
  return ok;
}

}  // namespace platform
