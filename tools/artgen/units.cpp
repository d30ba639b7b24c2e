// The heroes' skins (88 pictures each) and a portrait of each hero.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "tools/artgen/artset.h"
#include "tools/artgen/hero.h"
#include "tools/artgen/noise.h"
#include "tools/artgen/sprite.h"

namespace {

constexpr int32_t SkinW = 60, SkinH = 88;
const char* const DirName[8] = {"N", "NE", "E", "SE", "S", "SW", "W", "NW"};
const int32_t DirI[8] = {0, 1, 1, 1, 0, -1, -1, -1};
const int32_t DirJ[8] = {-1, -1, 0, 1, 1, 1, 0, -1};

float YawOf(int32_t d) { return std::atan2(static_cast<float>(DirJ[d]), static_cast<float>(DirI[d])); }

TImage RenderHero(int32_t hero, int32_t d, float phase, bool walking) {
  TScene scene;
  BuildHero(&scene, HeroStyle(hero), YawOf(d), phase, walking);
  TCamera cam;
  cam.ax = 30;
  cam.ay = SkinH - 20;  // the tile centre
  cam.unitsPerPixel = 1.12f;
  const TShadowSpot shadow{30, SkinH - 20.5f, 13.0f, 6.0f, 0.55f};
  return ComposeSprite(RenderScene(scene, cam, SkinW, SkinH), &shadow);
}

// A bust of the hero on a torch-lit wall: opaque, 140 x 210.
TImage Portrait(int32_t hero) {
  constexpr int32_t W = 140, H = 210;
  TScene scene;
  // The hero turned a little to its right, seen from just above eye level.
  BuildHero(&scene, HeroStyle(hero), 0.55f, 0, false, true);
  TCamera cam = TCamera::Looking(0.55f + 3.14159265f + 0.3f, 0.22f);
  constexpr float zoom = 4.4f;
  cam.unitsPerPixel = 1.0f / zoom;
  cam.ax = 70;
  cam.ay = 84 + 80.0f * cam.u.z * zoom;
  TLightRig rig;
  rig.key = {1.15f, 0.95f, 0.72f};
  const TRender r = RenderScene(scene, cam, W, H, rig);
  TImage img(W, H);
  for (int32_t y = 0; y < H; ++y)
    for (int32_t x = 0; x < W; ++x) {
      // Wall of ashlar blocks, lit from the upper left by an unseen torch.
      const float bx = x / 34.0f + ((y / 22) & 1) * 0.5f;
      const float mortar = (std::fmod(bx, 1.0f) < 0.05f || y % 22 < 2) ? 0.55f : 1.0f;
      const float n = Fbm(x * 0.08f, y * 0.08f, 4, 91 + hero);
      const float glow = std::exp(-((x - 20.0f) * (x - 20.0f) + (y - 30.0f) * (y - 30.0f)) / 9000.0f);
      V3 c = Mix(V3{0.16f, 0.13f, 0.11f}, V3{0.3f, 0.25f, 0.2f}, n) * mortar * (0.45f + 0.9f * glow);
      const size_t at = static_cast<size_t>(y) * W + x;
      c = Mix(c, r.colour[at], r.cover[at]);
      // A dark frame with a thin gilt line.
      const int32_t edge = std::min(std::min(x, W - 1 - x), std::min(y, H - 1 - y));
      if (edge < 3)
        c = V3{0.08f, 0.06f, 0.05f};
      else if (edge < 4)
        c = V3{0.72f, 0.56f, 0.24f};
      img.At(x, y) = Pack(c);
    }
  return img;
}

}  // namespace

void AddUnits(TArtSet* art) {
  // The 264 skin pictures are independent: draw them on a few threads, then
  // add them in their fixed order, so the archive does not depend on timing.
  struct TJob {
    std::string name;
    int32_t hero, dir;
    float phase;
    bool walking;
    TImage img;
  };
  std::vector<TJob> jobs;
  for (int32_t hero = 1; hero <= 3; ++hero) {
    const std::string base = "Hero " + std::to_string(hero);
    for (int32_t d = 0; d < 8; ++d) jobs.push_back({base + " " + DirName[d], hero, d, 0, false, {}});
    for (int32_t d = 0; d < 8; ++d)
      for (int32_t f = 1; f <= 10; ++f) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, " %s %02d", DirName[d], f);
        jobs.push_back({base + suffix, hero, d, 2.0f * 3.14159265f * f / 10.0f, true, {}});
      }
  }
  std::atomic<size_t> next{0};
  auto work = [&] {
    for (size_t k; (k = next++) < jobs.size();)
      jobs[k].img = RenderHero(jobs[k].hero, jobs[k].dir, jobs[k].phase, jobs[k].walking);
  };
  const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
  std::vector<std::thread> pool;
  for (unsigned t = 1; t < threads; ++t) pool.emplace_back(work);
  work();
  for (std::thread& t : pool) t.join();
  for (TJob& j : jobs) art->Picture(j.name, std::move(j.img), true, true);
  art->Picture("Foto 1", Portrait(2), false);
  art->Picture("Foto 2", Portrait(1), false);
}

void AddLevelUnits(TArtSet* art) { art->Picture("Foto 3", Portrait(3), false); }
