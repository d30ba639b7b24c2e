// What the desktop end-to-end test cannot see from outside the game, worked
// out by the real game in process, replaying the session's recording so far
// on the headless back end (run it in a directory holding the data files):
//   probe layout RECORDING   whether the map still scrolls, unit 1's tile and
//                            screen point, and a free tile two straight steps
//                            from it with its screen point, when both are on
//                            the map window
//   probe state RECORDING    the selected unit, unit 1's tile, the player on
//                            turn, the frames, the scroll position and every
//                            unit's health, at the recording's end
//   probe aim RECORDING      an enemy of the selected unit, on the map window,
//                            that a fireball thrown at it from where the unit
//                            stands would hit, with its screen point
//   probe --title ...        the same of a session that began at the title
//   probe panels XWD BMP     compares a window capture (xwd, 32-bit pixels)
//                            with a frame of the game (24-bit BMP) in the
//                            frame panels, which never change, and tells how
//                            much of the map window is lit
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/game.h"
#include "battle/battle.h"
#include "gui/statuswindow.h"
#include "map/map.h"
#include "platform/input_script.h"
#include "platform/platform.h"
#include "units/bullet.h"
#include "units/hm.h"
#include "view/mapwindow.h"
#include "view/projection.h"

namespace {

constexpr int32_t W = 640, H = 480;

struct Point {
  int32_t x, y;
};

Point ScreenPointOf(int32_t i, int32_t j) {
  return {10 + view::TileWorldX(i, j, Map->SizeJ) + 30 - MW->GetMapPosX(),
          10 + view::TileWorldY(i, j) + 20 - MW->GetMapPosY()};
}

bool InsideMapWindow(Point p) { return p.x >= 30 && p.x < 470 && p.y >= 30 && p.y < 310; }

// Replays the recording to its end; false (after a message) when it cannot.
bool Replay(const char* recording, PassResult* result) {
  std::vector<platform::InputEvent> input;
  std::string error;
  if (!platform::LoadInputScript(recording, &input, &error)) {
    std::fprintf(stderr, "probe: %s\n", error.c_str());
    return false;
  }
  platform::Config cfg;
  cfg.headless = true;
  cfg.input = input;
  platform::Configure(cfg);
  if (!GameStartUp()) return false;
  // The last recorded frame is the last one whose events the recording holds.
  const int32_t frames = input.empty() ? 0 : input.back().frame + 1;
  PassResult r = PassResult::Running;
  while (r == PassResult::Running && GameTotalFrames() < frames) r = GameRunPass();
  *result = r;
  return true;
}

void EndGame(PassResult r) {
  if (r != PassResult::Quit) GameShutDown();
}

// A free tile two straight steps from unit 1, both on the map window; false when there is none.
bool FindTarget(const THM* hm, int32_t* ti, int32_t* tj) {
  const int32_t steps[4][2] = {{2, 0}, {-2, 0}, {0, 2}, {0, -2}};
  for (const auto& s : steps) {
    *ti = hm->PosI + s[0];
    *tj = hm->PosJ + s[1];
    if (!InsideMapWindow(ScreenPointOf(hm->PosI, hm->PosJ)) || !InsideMapWindow(ScreenPointOf(*ti, *tj)))
      continue;
    if (Map->GetHMMask(*ti, *tj) == 0 && Map->IsPath(hm->PosI, hm->PosJ, *ti, *tj) == 4) return true;
  }
  return false;
}

// Where the session stands at the end of the recording so far: whether the
// map still scrolls, unit 1's screen x, and, when there is one, the target.
int Layout(const char* recording) {
  PassResult r = PassResult::Running;
  if (!Replay(recording, &r)) return 2;
  const THM* hm = Map->GetHM(1);
  const Point u = ScreenPointOf(hm->PosI, hm->PosJ);
  const bool still = MW->GetScrollSpeedX() == 0 && MW->GetScrollSpeedY() == 0;
  std::printf("still %d\nunit1 %d %d %d %d\n", still ? 1 : 0, hm->PosI, hm->PosJ, u.x, u.y);
  int32_t ti = 0, tj = 0;
  if (FindTarget(hm, &ti, &tj)) {
    const Point t = ScreenPointOf(ti, tj);
    std::printf("target %d %d %d %d\n", ti, tj, t.x, t.y);
  }
  EndGame(r);
  return 0;
}

int State(const char* recording) {
  PassResult r = PassResult::Running;
  if (!Replay(recording, &r)) return 2;
  const THM* shown = SW->GetHM();
  const THM* hm = Map->GetHM(1);
  std::printf("selected %d\nunit1 %d %d\nplayer %d\nframes %d\n", shown ? shown->Tag - 1 : -1, hm->PosI,
              hm->PosJ, Battle->ActivePlayer, GameTotalFrames());
  std::printf("view %d %d\n", MW->GetMapPosX(), MW->GetMapPosY());
  for (int32_t s = 0; s < MaxHM; s++)
    if (const THM* u = Map->GetHM(s)) std::printf("health %d %d\n", s, u->Health);
  EndGame(r);
  return 0;
}

int Aim(const char* recording) {
  PassResult r = PassResult::Running;
  if (!Replay(recording, &r)) return 2;
  THM* shown = SW->GetHM();
  std::printf("selected %d\n", shown ? shown->Tag - 1 : -1);
  for (int32_t s = 0; shown && s < MaxHM; s++) {
    const THM* e = Map->GetHM(s);
    if (!e || e->Player == shown->Player) continue;
    const Point p = ScreenPointOf(e->PosI, e->PosJ);
    if (!InsideMapWindow(p) ||
        TBullet::FirstHit(Map, shown, shown->PosI, shown->PosJ, e->PosI, e->PosJ, 100) != e)
      continue;
    std::printf("aim %d %d %d %d %d\n", s, e->PosI, e->PosJ, p.x, p.y);
    break;
  }
  EndGame(r);
  return 0;
}

std::vector<uint8_t> ReadAll(const char* path) {
  std::ifstream f(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

uint32_t Big32(const std::vector<uint8_t>& b, size_t at) {
  return at + 4 > b.size()
             ? 0
             : uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}

// A W x H capture with 32-bit pixels, least significant byte first, as xwd
// writes the window of a 24-bit screen; 0x00RRGGBB per pixel, or empty.
std::vector<uint32_t> ReadXwd(const char* path) {
  const std::vector<uint8_t> b = ReadAll(path);
  const uint32_t headerSize = Big32(b, 0), width = Big32(b, 16), height = Big32(b, 20);
  const uint32_t byteOrder = Big32(b, 28), bpp = Big32(b, 44), stride = Big32(b, 48), colours = Big32(b, 76);
  const size_t start = size_t(headerSize) + size_t(colours) * 12;
  if (width != W || height != H || bpp != 32 || byteOrder != 0 || stride < W * 4 ||
      b.size() < start + stride * H)
    return {};
  std::vector<uint32_t> px(size_t(W) * H);
  for (int32_t y = 0; y < H; y++)
    for (int32_t x = 0; x < W; x++) {
      const uint8_t* p = &b[start + size_t(y) * stride + size_t(x) * 4];
      px[size_t(y) * W + x] = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
    }
  return px;
}

// The game's own 24-bit BMP of W x H (bottom row first), as 0x00RRGGBB.
std::vector<uint32_t> ReadBmp(const char* path) {
  const std::vector<uint8_t> b = ReadAll(path);
  const size_t stride = (W * 3 + 3) & ~size_t(3);
  if (b.size() < 54 + stride * H || b[0] != 'B' || b[1] != 'M') return {};
  std::vector<uint32_t> px(size_t(W) * H);
  for (int32_t y = 0; y < H; y++)
    for (int32_t x = 0; x < W; x++) {
      const uint8_t* p = &b[54 + size_t(H - 1 - y) * stride + size_t(x) * 3];
      px[size_t(y) * W + x] = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
    }
  return px;
}

int Panels(const char* xwd, const char* bmp) {
  const std::vector<uint32_t> window = ReadXwd(xwd), frame = ReadBmp(bmp);
  if (window.empty() || frame.empty()) {
    std::fprintf(stderr, "probe: %s is not a 640x480 capture or %s not a 640x480 frame\n", xwd, bmp);
    return 1;
  }
  const struct {
    const char* name;
    int32_t x, y, w, h;
  } panels[] = {{"left", 0, 0, 10, 480},
                {"right", 630, 0, 10, 480},
                {"top", 10, 0, 620, 10},
                {"bottom", 10, 470, 620, 10}};
  int rc = 0;
  for (const auto& p : panels) {
    int32_t differ = 0;
    for (int32_t y = p.y; y < p.y + p.h; y++)
      for (int32_t x = p.x; x < p.x + p.w; x++)
        differ += window[size_t(y) * W + x] != frame[size_t(y) * W + x];
    std::printf("panel %s differs in %d pixels\n", p.name, differ);
    if (differ) rc = 1;
  }
  int32_t lit = 0;
  for (int32_t y = 10; y < 330; y++)
    for (int32_t x = 10; x < 490; x++) lit += window[size_t(y) * W + x] != 0;
  std::printf("map window lit %d%%\n", lit * 100 / (480 * 320));
  return rc;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--title") == 0) {
    SetTitleStart(true);
    argv[1] = argv[0];
    argv++;
    argc--;
  }
  if (argc == 3 && std::strcmp(argv[1], "layout") == 0) return Layout(argv[2]);
  if (argc == 3 && std::strcmp(argv[1], "state") == 0) return State(argv[2]);
  if (argc == 3 && std::strcmp(argv[1], "aim") == 0) return Aim(argv[2]);
  if (argc == 4 && std::strcmp(argv[1], "panels") == 0) return Panels(argv[2], argv[3]);
  std::fprintf(stderr, "usage: probe layout|state|aim RECORDING | probe panels XWD BMP\n");
  return 2;
}
