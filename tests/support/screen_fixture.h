// Test support for the screen pieces: a temporary working folder, a small
// archive written there, a 640 x 480 video device on the headless back end
// installed as `Video`, and pixel access to the back buffer.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "resource/bmp.h"
#include "resource/resource.h"
#include "tests/support/archive_bytes.h"
#include "tests/support/temp_dir.h"
#include "video/video.h"

namespace screen_test {

// One archive entry: a 24-bit picture (pixels 0x00RRGGBB, top row first) or,
// with `mask`, an 8-bit mask of `values`.
struct Picture {
  std::string name;
  int32_t w = 0, h = 0;
  std::vector<uint32_t> pixels;
  bool mask = false;
  std::vector<uint8_t> values;
};

inline Picture Solid(const std::string& name, int32_t w, int32_t h, uint32_t colour) {
  return Picture{name, w, h, std::vector<uint32_t>(static_cast<size_t>(w) * h, colour), false, {}};
}

// A picture whose pixel (x, y) is 0x00xxyy11 with x, y in the high bytes, so
// every pixel tells where it came from.
inline uint32_t GradientPixel(int32_t x, int32_t y) {
  return static_cast<uint32_t>(x) << 16 | static_cast<uint32_t>(y) << 8 | 0x11u;
}
inline Picture Gradient(const std::string& name, int32_t w, int32_t h) {
  Picture p{name, w, h, {}, false, {}};
  for (int32_t y = 0; y < h; y++)
    for (int32_t x = 0; x < w; x++) p.pixels.push_back(GradientPixel(x, y));
  return p;
}

inline Picture Mask(const std::string& name, int32_t w, int32_t h, uint8_t value) {
  return Picture{name, w, h, {}, true, std::vector<uint8_t>(static_cast<size_t>(w) * h, value)};
}

// Writes an "RDF1" archive with every entry stored as is.
inline void WriteArchive(const std::string& path, const std::vector<Picture>& pictures) {
  std::vector<TestEntry> entries;
  for (const Picture& p : pictures)
    entries.push_back(
        {p.name, p.mask ? EncodeBmp8(p.values.data(), p.w, p.h) : EncodeBmp24(p.pixels.data(), p.w, p.h),
         ArchiveMethodRaw});
  ASSERT_TRUE(WriteFileBytes(path, BuildArchive(entries)));
}

// A video device as `Video`, a temporary folder for archives, and helpers.
class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tempDir_ = std::make_unique<ScopedTempDir>();
    dir_ = tempDir_->path();
    // The headless back end: its clock stands still between presented frames.
    platform::Config config;
    config.headless = true;
    platform::Configure(config);
    video_ = std::make_unique<TVideo>(640, 480, 32);
    ASSERT_EQ(video_->Init("test"), 1);
    previousVideo_ = Video;
    Video = video_.get();
    FillBack(0xDEADBEEF);
  }
  void TearDown() override {
    archives_.clear();
    Video = previousVideo_;
    video_.reset();
    tempDir_.reset();
  }

  // Writes the pictures to a new archive and opens it; owned by the fixture.
  TResourceManager* MakeArchive(const std::vector<Picture>& pictures) {
    std::string file = "a";
    file += std::to_string(archives_.size());
    file += ".res";
    const std::string path = (dir_ / file).string();
    WriteArchive(path, pictures);
    archives_.push_back(std::make_unique<TResourceManager>(path.c_str(), video_.get()));
    return archives_.back().get();
  }

  uint32_t Back(int32_t x, int32_t y) const {
    return Video->lpDDSBack->data[static_cast<size_t>(y) * 640 + x];
  }
  void FillBack(uint32_t colour) {
    for (int32_t k = 0; k < 640 * 480; k++) Video->lpDDSBack->data[k] = colour;
    Video->NoteDrawn(nullptr, tagRECT{0, 0, 640, 480});
  }

  std::unique_ptr<ScopedTempDir> tempDir_;  // the working folder: logs land there
  std::unique_ptr<TVideo> video_;
  TVideo* previousVideo_ = nullptr;
  std::filesystem::path dir_;
  std::vector<std::unique_ptr<TResourceManager>> archives_;
};

}  // namespace screen_test
