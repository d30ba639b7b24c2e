// The frame as the window shows it: scaled by the largest whole factor that
// fits, nearest-neighbour, centred, the rest of the window black. Only a
// window smaller than the frame gets a shrunk picture (any ratio, aspect kept).
// Pixels are 32-bit and copied as they are; pitches count pixels.
#pragma once

#include <cstdint>

namespace platform {

constexpr int32_t MaxScaleFactor = 16;

// Where a fw x fh frame goes in a dw x dh window.
struct FrameFit {
  int32_t x = 0, y = 0;  // top-left corner of the picture in the window
  int32_t w = 0, h = 0;  // its size in window pixels
  int32_t factor = 0;    // whole scale factor, at most MaxScaleFactor; 0 when shrunk
};
FrameFit FitFrame(int32_t fw, int32_t fh, int32_t dw, int32_t dh);

// The scaler's implementations; all give the same pixels.
enum class ScalePath { Scalar, Sse2, Avx2 };
bool ScalePathAvailable(ScalePath path);
// The fastest available path, unless VORN_BLIT (scalar|sse2|avx2) names an available one.
ScalePath ChooseScalePath();
const char* ScalePathName(ScalePath path);

// Writes every pixel of the fw x fh frame as a factor x factor block into
// dst (fw * factor by fh * factor pixels, rows dstPitch pixels apart).
// factor 1..MaxScaleFactor; any other factor draws nothing.
void ScaleFrame(ScalePath path, const uint32_t* src, int32_t fw, int32_t fh, uint32_t* dst, int32_t dstPitch,
                int32_t factor);
// Nearest-neighbour resampling of the frame to dw x dh pixels at dst.
void ResampleFrame(const uint32_t* src, int32_t fw, int32_t fh, uint32_t* dst, int32_t dstPitch, int32_t dw,
                   int32_t dh);
// The whole window: the fitted picture and, when clearBorder, black around it.
void DrawFitted(ScalePath path, const uint32_t* src, int32_t fw, int32_t fh, uint32_t* dst, int32_t dstPitch,
                int32_t dw, int32_t dh, bool clearBorder);

}  // namespace platform
