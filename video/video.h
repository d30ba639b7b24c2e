// The video device: the 640 x 480 back buffer, image surfaces, presentation,
// the floor-diamond tables and the pixel routines (blitters).
//
// Pixels are 0xAARRGGBB (bytes in memory B, G, R, A); rows are stored top to
// bottom with no padding. Every blitter takes a destination surface first;
// null means the back buffer. Clip rectangles are {left, top} inclusive,
// {right, bottom} exclusive; null means the whole destination.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/platform.h"

class TResourceManager;
namespace blit {
class KeptPlaces;
}

struct tagRECT {
  int32_t left, top, right, bottom;
};

// An image in memory. Whoever asks the video device for one owns it and
// releases it with TVideo::DeleteSurface.
struct MYSURFACE {
  uint32_t* data;        // kx * ky pixels, owned by the record
  int32_t kx;            // width in pixels
  int32_t ky;            // height in pixels
  TResourceManager* RM;  // the archive the image came from (null from the reader)
  int32_t Index;         // its directory index (0 from the reader)
  // A new value after every change of the pixels that the device sees (its
  // blitters, TVideo::NoteDrawn); 0 for a record made elsewhere, whose
  // pixels are never taken to be unchanged.
  uint64_t Version = 0;
};

// Rows of the 58 x 40 floor diamond: first and last column (inclusive) and
// the divisor that spreads light across the row. The tables are filled by
// TVideo::Init from TileRowAt, which the floor blitter also reads at compile time.
constexpr int32_t TileRows = 40;
struct TileRow {
  int32_t left, right, len;
};
constexpr TileRow TileRowAt(int32_t i) {
  const int32_t h = i / 2, k = i - 20;
  if (i < 20) return TileRow{28 - i - h, 29 + i + h, 2 * (i + h) + 1};
  return TileRow{k + k / 2, 57 - (3 * k) / 2, 118 - 2 * (i + h)};
}
extern int32_t leftx[TileRows];
extern int32_t rightx[TileRows];
extern int32_t lenx[TileRows];
void FillTileTables();

class TVideo {
 public:
  TVideo(int32_t xres, int32_t yres, int32_t bpp);
  ~TVideo();
  TVideo(const TVideo&) = delete;
  TVideo& operator=(const TVideo&) = delete;

  // Opens the output and fills the tile tables: 1 on success, 0 on failure.
  int32_t Init(const char* Title);
  // Presents the whole back buffer.
  void Flip();
  // Marks a screen area as changed; every Flip presents everything anyway.
  void UpdateArea(int32_t x1, int32_t y1, int32_t x2, int32_t y2);

  // Surfaces. CreateSurface leaves the pixels unset.
  void CreateSurface(MYSURFACE** surf, int32_t kx, int32_t ky);
  void DeleteSurface(MYSURFACE** surf);
  // From ky rows of 24-bit pixels (B, G, R), top row first, rows padded to 4 bytes.
  MYSURFACE* CreateSurfaceFromData(int32_t kx, int32_t ky, const uint8_t* bits, TResourceManager* RM,
                                   int32_t Index);
  // ORs (255 - mask) << 24 into every pixel from ky rows of 8-bit values padded to 4 bytes.
  MYSURFACE* AddSurfaceAlphaFromData(MYSURFACE* pdds, int32_t kx, int32_t ky, const uint8_t* bits);
  void GetSurfaceSize(const MYSURFACE* surf, int32_t* kx, int32_t* ky) const;
  platform::Window* GetHWND() const { return hwnd; }

  // Blitters (video/blit_*.cpp). Light values are 0..255.
  void PutSprite(MYSURFACE* dest, int32_t x, int32_t y, int32_t kx, int32_t ky, const MYSURFACE* surf,
                 const tagRECT* ClipRect, int32_t transp);
  // The opaque PutSprite (transp 0) for a target that often holds the
  // picture already, such as a widget redrawn every frame: rows that are
  // equal to the source are only read, not written. The result is the same.
  // In the back buffer the device also remembers the place: the next
  // refresh of the same picture there, unchanged, redraws only what has been
  // drawn over it since (any writer other than the blitters says so with
  // NoteDrawn).
  void RefreshSprite(MYSURFACE* dest, int32_t x, int32_t y, int32_t kx, int32_t ky, const MYSURFACE* surf,
                     const tagRECT* ClipRect);
  void PutSpriteTransp(MYSURFACE* dest, int32_t x, int32_t y, int32_t kx, int32_t ky, const MYSURFACE* surf,
                       const tagRECT* ClipRect);
  // Source pixels of the shadow key 0x00FFFF00 halve the destination; the
  // picture's first pixel is its colour key.
  void PutSpriteShadow(MYSURFACE* dest, int32_t x, int32_t y, int32_t kx, int32_t ky, const MYSURFACE* surf,
                       const tagRECT* ClipRect);
  void PutSpriteAlpha(MYSURFACE* dest, int32_t x, int32_t y, const MYSURFACE* surf, const tagRECT* ClipRect);
  void PutSpriteLRShaded(MYSURFACE* dest, int32_t x, int32_t y, int32_t kx, int32_t ky, int32_t BrLeft,
                         int32_t BrRight, const MYSURFACE* surf, const tagRECT* ClipRect);
  void PutSpriteFloorShaded(MYSURFACE* dest, int32_t x, int32_t y, int32_t BrTop, int32_t BrLeft,
                            int32_t BrRight, int32_t BrBottom, const MYSURFACE* surf,
                            const tagRECT* ClipRect);
  void ClearTileFloor(MYSURFACE* dest, int32_t x, int32_t y, const tagRECT* ClipRect);
  void Clear(MYSURFACE* dest, const tagRECT* ClipRect);

  // Pixels written without the blitters: in the back buffer (target null or
  // the back buffer) within area, or anywhere in another surface.
  void NoteDrawn(MYSURFACE* target, const tagRECT& area);
  // For tests: with CheckKept set, every refresh that skips a remembered
  // place compares it all the same and counts the places found different.
  struct KeptCounts {
    uint64_t skipped = 0;     // refreshes of an unchanged place that drew less than all
    uint64_t mismatches = 0;  // of those, places whose pixels were not the picture's
  };
  bool CheckKept = false;
  KeptCounts Kept;

  int32_t XRes;
  int32_t YRes;
  int32_t BPP;
  MYSURFACE* lpDDSBack;  // the back buffer, owned by the device

 private:
  platform::Window* hwnd = nullptr;
  std::unique_ptr<blit::KeptPlaces> kept;
  uint64_t versions = 0;  // the last Version handed out
};

// The one video device, created and deleted by the start-up.
extern TVideo* Video;
