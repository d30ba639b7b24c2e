/*
 * Owns the back buffer and hands out heap-allocated image surfaces, turning padded 24-bit rows and
 * 8-bit masks into 32-bit pixels. Init must succeed before anything draws or flips, since the
 * constructor leaves the back buffer without pixels. Changes are tracked in two ways: back buffer
 * writes become damaged rectangles in the kept places, while other surfaces take a fresh number
 * from one shared counter.
 */
#include "video/video.h"

#include <cstring>

#include "base/diag.h"
#include "video/kept.h"

TVideo* Video = nullptr;

int32_t leftx[TileRows];
int32_t rightx[TileRows];
int32_t lenx[TileRows];

void FillTileTables() {
  for (int32_t i = 0; i < TileRows; i++) {
    const TileRow r = TileRowAt(i);
    leftx[i] = r.left;
    rightx[i] = r.right;
    lenx[i] = r.len;
  }
}

TVideo::TVideo(int32_t xres, int32_t yres, int32_t bpp)
    : XRes(xres), YRes(yres), BPP(bpp), kept(std::make_unique<blit::KeptPlaces>()) {
  // Init later fills this same record in place, so pointers to it copied in between stay valid.
  lpDDSBack = new MYSURFACE{nullptr, 0, 0, nullptr, 0};
}

TVideo::~TVideo() {
  PrintMsg("TVideo::~TVideo\n");
  platform::FreeFrameMemory(lpDDSBack->data);
  lpDDSBack->data = nullptr;
  PrintMsg("lpDDSBack->data deleted\n");
  delete lpDDSBack;
  lpDDSBack = nullptr;
  PrintMsg("lpDDSBack deleted\n");
  platform::CloseOutput();
  PrintMsg("TinyPTC closed\n");
}

int32_t TVideo::Init(const char* Title) {
  hwnd = platform::OpenOutput(Title, XRes, YRes);
  if (!hwnd) return 0;
  // Cleared so that a frame never shows stale memory, whatever draws first.
  lpDDSBack->data = static_cast<uint32_t*>(
      platform::AllocateFrameMemory(static_cast<size_t>(XRes) * YRes * sizeof(uint32_t)));
  if (!lpDDSBack->data) {
    PrintMsg("No memory for the back buffer\n");
    return 0;
  }
  lpDDSBack->kx = XRes;
  lpDDSBack->ky = YRes;
  // Remembered places describe earlier pixels, which a new buffer does not hold.
  kept->Clear();
  FillTileTables();
  return 1;
}

void TVideo::Flip() { platform::Present(lpDDSBack->data); }

void TVideo::UpdateArea(int32_t, int32_t, int32_t, int32_t) {}

void TVideo::CreateSurface(MYSURFACE** surf, int32_t kx, int32_t ky) {
  // Sizes come from checked sources (the archive reader, fixed widget sizes);
  // a non-positive one gives an empty surface rather than a bad allocation.
  if (kx < 0) kx = 0;
  if (ky < 0) ky = 0;
  auto* s = new MYSURFACE{nullptr, kx, ky, nullptr, 0};
  size_t n = static_cast<size_t>(kx) * static_cast<size_t>(ky);
  s->data = n ? new uint32_t[n] : nullptr;
  // Counting up before use makes the first number 1, so 0 stays reserved for records made
  // elsewhere.
  s->Version = ++versions;
  *surf = s;
}

void TVideo::DeleteSurface(MYSURFACE** surf) {
  if (!surf || !*surf) return;
  // Kept places refer to surfaces by raw pointer, so they must let go before the record is freed.
  kept->Forget(*surf);
  delete[](*surf)->data;
  delete *surf;
  *surf = nullptr;
}

MYSURFACE* TVideo::CreateSurfaceFromData(int32_t kx, int32_t ky, const uint8_t* bits, TResourceManager* RM,
                                         int32_t Index) {
  MYSURFACE* s = nullptr;
  CreateSurface(&s, kx, ky);
  s->RM = RM;
  s->Index = Index;
  // Rounds the row up to a multiple of 4: kx = 5 gives 15 bytes, so a pitch of 16.
  const size_t pitch = (static_cast<size_t>(kx) * 3 + 3) & ~static_cast<size_t>(3);
  for (int32_t y = 0; y < ky; y++) {
    const uint8_t* row = bits + y * pitch;
    uint32_t* out = s->data + static_cast<size_t>(y) * kx;
    for (int32_t x = 0; x < kx; x++)
      out[x] = uint32_t(row[3 * x]) | uint32_t(row[3 * x + 1]) << 8 | uint32_t(row[3 * x + 2]) << 16;
  }
  s->Version = ++versions;
  return s;
}

MYSURFACE* TVideo::AddSurfaceAlphaFromData(MYSURFACE* pdds, int32_t kx, int32_t ky, const uint8_t* bits) {
  const size_t pitch = (static_cast<size_t>(kx) + 3) & ~static_cast<size_t>(3);
  for (int32_t y = 0; y < ky && y < pdds->ky; y++) {
    const uint8_t* row = bits + y * pitch;
    uint32_t* out = pdds->data + static_cast<size_t>(y) * pdds->kx;
    // OR can only set bits, so the mask lands exactly only where the top byte is still 0, as
    // CreateSurfaceFromData leaves it; mask 255 adds 0, mask 0 adds 255.
    for (int32_t x = 0; x < kx && x < pdds->kx; x++) out[x] |= uint32_t(255 - row[x]) << 24;
  }
  NoteDrawn(pdds, tagRECT{0, 0, pdds->kx, pdds->ky});
  return pdds;
}

void TVideo::NoteDrawn(MYSURFACE* target, const tagRECT& area) {
  MYSURFACE* t = target != nullptr ? target : lpDDSBack;
  // The back buffer's Version never moves here; for other surfaces area is ignored and the whole
  // picture counts as changed.
  if (t == lpDDSBack)
    kept->Damage(area);
  else
    t->Version = ++versions;
}

void TVideo::GetSurfaceSize(const MYSURFACE* surf, int32_t* kx, int32_t* ky) const {
  *kx = surf->kx;
  *ky = surf->ky;
}
