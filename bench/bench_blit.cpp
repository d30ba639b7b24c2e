// The blitters on the game's picture sizes, per path, beside SDL2's own
// software blit of the same job where SDL2 has one. Every benchmark reports
// ns_per_px (seconds per pixel drawn, shown with an "n" suffix) so ratios
// can be read from one run. Force one path with e.g.
//   vorn_bench --benchmark_filter='Blit.*/avx2'
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "video/blit.h"
#include "video/video.h"

namespace {

constexpr int32_t ScreenW = 640, ScreenH = 480;

// The device is never deleted: its destructor writes the shut-down lines
// of the message log into the working directory.
TVideo& Device() {
  static TVideo* video = [] {
    FillTileTables();
    return new TVideo(ScreenW, ScreenH, 32);
  }();
  return *video;
}

struct Picture {
  std::vector<uint32_t> px;
  MYSURFACE s;
  Picture(int32_t kx, int32_t ky) : px(static_cast<size_t>(kx) * ky), s{px.data(), kx, ky, nullptr, 0} {}
};

enum class Content { Opaque, Keyed, Shadowed, Cursor };

// Random colours; keyed pictures have about a third of their pixels keyed
// (the key is the top-left pixel); shadowed ones a fifth more shadow pixels.
Picture MakePicture(int32_t kx, int32_t ky, Content content) {
  std::mt19937 rng(kx * 1000 + ky);
  Picture p(kx, ky);
  const uint32_t key = 0x00FF00FF;
  for (uint32_t& v : p.px) {
    const uint32_t r = rng() % 10;
    v = rng() & 0x00FFFFFF;
    if (content == Content::Keyed || content == Content::Shadowed) {
      if (r < 3) v = key;
      if (content == Content::Shadowed && r >= 3 && r < 5) v = 0x00FFFF00;
    }
  }
  if (content == Content::Cursor) {
    // A cursor is shaped: transparent around an opaque disc of radius 12
    // with a soft rim about two pixels wide.
    for (int32_t y = 0; y < ky; ++y) {
      for (int32_t x = 0; x < kx; ++x) {
        const double r = std::hypot(x - kx / 2 + 0.5, y - ky / 2 + 0.5);
        const int32_t a = std::clamp(static_cast<int32_t>((12.0 - r) * 127.5 + 127.5), 0, 255);
        p.s.data[y * kx + x] = (p.s.data[y * kx + x] & 0x00FFFFFF) | static_cast<uint32_t>(a) << 24;
      }
    }
  }
  if (content != Content::Opaque && content != Content::Cursor) p.s.data[0] = key;
  if (content == Content::Cursor) p.s.data[0] = 0x00FF00FF;
  return p;
}

Picture& Screen() {
  static Picture screen = [] {
    Picture p(ScreenW, ScreenH);
    std::mt19937 rng(1);
    for (uint32_t& v : p.px) v = rng() & 0x00FFFFFF;
    return p;
  }();
  return screen;
}

int64_t DiamondPixels() {
  FillTileTables();
  int64_t n = 0;
  for (int32_t i = 0; i < TileRows; ++i) n += rightx[i] - leftx[i] + 1;
  return n;
}

void Report(benchmark::State& state, int64_t pixels) {
  state.SetItemsProcessed(state.iterations() * pixels);
  state.counters["ns_per_px"] =
      benchmark::Counter(static_cast<double>(pixels),
                         benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// False (and the benchmark skipped) when the processor lacks the path.
bool UsePath(benchmark::State& state, BlitPath path) {
  if (!SetBlitPath(path)) {
    state.SkipWithError("path not available on this processor");
    return false;
  }
  return true;
}

void BlitFloorShaded(benchmark::State& state, BlitPath path) {
  if (!UsePath(state, path)) return;
  TVideo& v = Device();
  const Picture tile = MakePicture(58, 40, Content::Opaque);
  int32_t light = 0;
  for (auto _ : state) {
    light = (light + 7) & 255;
    v.PutSpriteFloorShaded(&Screen().s, 200, 150, light, 255 - light, 128, light / 2, &tile.s, nullptr);
    benchmark::ClobberMemory();
  }
  Report(state, DiamondPixels());
}

void BlitClearTileFloor(benchmark::State& state, BlitPath path) {
  if (!UsePath(state, path)) return;
  TVideo& v = Device();
  for (auto _ : state) {
    v.ClearTileFloor(&Screen().s, 200, 150, nullptr);
    benchmark::ClobberMemory();
  }
  Report(state, DiamondPixels());
}

void BlitWallLRShaded(benchmark::State& state, BlitPath path) {
  if (!UsePath(state, path)) return;
  TVideo& v = Device();
  const Picture wall = MakePicture(30, 100, Content::Keyed);
  int32_t light = 0;
  for (auto _ : state) {
    light = (light + 7) & 255;
    v.PutSpriteLRShaded(&Screen().s, 201, 101, 30, 100, light, 255 - light, &wall.s, nullptr);
    benchmark::ClobberMemory();
  }
  Report(state, 30 * 100);
}

void BlitWallTransp(benchmark::State& state, BlitPath path) {
  if (!UsePath(state, path)) return;
  TVideo& v = Device();
  const Picture wall = MakePicture(30, 100, Content::Keyed);
  for (auto _ : state) {
    v.PutSpriteTransp(&Screen().s, 201, 101, 30, 100, &wall.s, nullptr);
    benchmark::ClobberMemory();
  }
  Report(state, 30 * 100);
}

void BlitUnitKeyed(benchmark::State& state, BlitPath path) {
  if (!UsePath(state, path)) return;
  TVideo& v = Device();
  const Picture unit = MakePicture(60, 90, Content::Keyed);
  for (auto _ : state) {
    v.PutSprite(&Screen().s, 203, 77, 60, 90, &unit.s, nullptr, 1);
    benchmark::ClobberMemory();
  }
  Report(state, 60 * 90);
}

void BlitUnitShadow(benchmark::State& state, BlitPath path) {
  if (!UsePath(state, path)) return;
  TVideo& v = Device();
  const Picture unit = MakePicture(60, 90, Content::Shadowed);
  for (auto _ : state) {
    v.PutSpriteShadow(&Screen().s, 203, 77, 60, 90, &unit.s, nullptr);
    benchmark::ClobberMemory();
  }
  Report(state, 60 * 90);
}

void BlitCursorAlpha(benchmark::State& state, BlitPath path) {
  if (!UsePath(state, path)) return;
  TVideo& v = Device();
  const Picture cursor = MakePicture(32, 32, Content::Cursor);
  for (auto _ : state) {
    v.PutSpriteAlpha(&Screen().s, 301, 203, &cursor.s, nullptr);
    benchmark::ClobberMemory();
  }
  Report(state, 32 * 32);
}

void BlitOpaque140x460(benchmark::State& state, BlitPath path) {
  if (!UsePath(state, path)) return;
  TVideo& v = Device();
  const Picture panel = MakePicture(140, 460, Content::Opaque);
  for (auto _ : state) {
    v.PutSprite(&Screen().s, 490, 10, 140, 460, &panel.s, nullptr, 0);
    benchmark::ClobberMemory();
  }
  Report(state, 140 * 460);
}

// The widgets' redraw of a frame in which the screen holds their picture
// already: every row compared, none written.
void BlitRefresh140x460(benchmark::State& state, BlitPath path) {
  if (!UsePath(state, path)) return;
  TVideo& v = Device();
  const Picture panel = MakePicture(140, 460, Content::Opaque);
  v.PutSprite(&Screen().s, 490, 10, 140, 460, &panel.s, nullptr, 0);
  for (auto _ : state) {
    v.RefreshSprite(&Screen().s, 490, 10, 140, 460, &panel.s, nullptr);
    benchmark::ClobberMemory();
  }
  Report(state, 140 * 460);
}

void BlitClear480x320(benchmark::State& state, BlitPath path) {
  if (!UsePath(state, path)) return;
  TVideo& v = Device();
  const tagRECT area = {10, 10, 490, 330};
  for (auto _ : state) {
    v.Clear(&Screen().s, &area);
    benchmark::ClobberMemory();
  }
  Report(state, 480 * 320);
}

#define VORN_BLIT_PATHS(fn)                        \
  BENCHMARK_CAPTURE(fn, scalar, BlitPath::Scalar); \
  BENCHMARK_CAPTURE(fn, sse2, BlitPath::Sse2);     \
  BENCHMARK_CAPTURE(fn, avx2, BlitPath::Avx2)

VORN_BLIT_PATHS(BlitFloorShaded);
VORN_BLIT_PATHS(BlitClearTileFloor);
VORN_BLIT_PATHS(BlitWallLRShaded);
VORN_BLIT_PATHS(BlitWallTransp);
VORN_BLIT_PATHS(BlitUnitKeyed);
VORN_BLIT_PATHS(BlitUnitShadow);
VORN_BLIT_PATHS(BlitCursorAlpha);
VORN_BLIT_PATHS(BlitOpaque140x460);
VORN_BLIT_PATHS(BlitRefresh140x460);
VORN_BLIT_PATHS(BlitClear480x320);

// SDL2's software blitter on the same jobs: surfaces over the same pixel
// blocks, no video initialisation needed.
SDL_Surface* Wrap(Picture& p, uint32_t format) {
  return SDL_CreateRGBSurfaceWithFormatFrom(p.px.data(), p.s.kx, p.s.ky, 32, p.s.kx * 4, format);
}

enum class SdlJob { Opaque, Keyed, Alpha };

void SdlBlit(benchmark::State& state, SdlJob job) {
  Picture src = job == SdlJob::Opaque  ? MakePicture(140, 460, Content::Opaque)
                : job == SdlJob::Keyed ? MakePicture(60, 90, Content::Keyed)
                                       : MakePicture(32, 32, Content::Cursor);
  // The game's own pixels carry alpha 0 outside the cursor; SDL's opaque
  // and keyed copies between equal formats ignore it.
  SDL_Surface* s = Wrap(src, job == SdlJob::Alpha ? SDL_PIXELFORMAT_ARGB8888 : SDL_PIXELFORMAT_XRGB8888);
  SDL_Surface* d = Wrap(Screen(), SDL_PIXELFORMAT_XRGB8888);
  if (s == nullptr || d == nullptr) {
    state.SkipWithError(SDL_GetError());
    return;
  }
  SDL_SetSurfaceBlendMode(s, job == SdlJob::Alpha ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
  if (job == SdlJob::Keyed) SDL_SetColorKey(s, SDL_TRUE, src.px[0]);
  SDL_Rect at = job == SdlJob::Opaque  ? SDL_Rect{490, 10, 0, 0}
                : job == SdlJob::Keyed ? SDL_Rect{203, 77, 0, 0}
                                       : SDL_Rect{301, 203, 0, 0};
  for (auto _ : state) {
    SDL_Rect r = at;
    SDL_BlitSurface(s, nullptr, d, &r);
    benchmark::ClobberMemory();
  }
  Report(state, static_cast<int64_t>(src.s.kx) * src.s.ky);
  SDL_FreeSurface(s);
  SDL_FreeSurface(d);
}

BENCHMARK_CAPTURE(SdlBlit, opaque140x460, SdlJob::Opaque);
BENCHMARK_CAPTURE(SdlBlit, unitKeyed60x90, SdlJob::Keyed);
BENCHMARK_CAPTURE(SdlBlit, cursorAlpha32x32, SdlJob::Alpha);

}  // namespace
