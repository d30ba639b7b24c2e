// A small level built in memory for the map window's tests: a 12 x 10 grid of
// visible floor tiles with uniform static light, one solid-coloured picture of
// every kind, a status window, a battle of two human players and a map window
// at (10, 10) of 480 x 320 scrolled to the world's origin, all on the headless
// back end with a virtual clock.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "battle/battle.h"
#include "gui/statuswindow.h"
#include "map/map.h"
#include "platform/platform.h"
#include "units/bullet.h"
#include "units/hm.h"
#include "video/video.h"
#include "view/mapwindow.h"

namespace viewtest {

constexpr uint32_t Key = 0x00FF00FF;  // colour key of every keyed test picture

// Picture indices of the test collection.
enum : int32_t {
  PicFloor,
  PicLWall,
  PicRWall,
  PicLDoorOp,
  PicRDoorOp,
  PicLDoorCl,
  PicRDoorCl,
  PicLWindow,
  PicRWindow,
  PicObject,
  PicCursor,
  PicCursor2,
  PicCount
};

// A kx x ky surface of `colour` with the key colour in its top-left pixel.
inline MYSURFACE* MakeSolid(int32_t kx, int32_t ky, uint32_t colour, bool keyed = true) {
  MYSURFACE* s = nullptr;
  Video->CreateSurface(&s, kx, ky);
  for (int32_t k = 0; k < kx * ky; ++k) s->data[k] = colour;
  if (keyed) s->data[0] = Key;
  return s;
}

class ViewFixture : public ::testing::Test {
 protected:
  static constexpr int32_t SizeI = 12, SizeJ = 10;

  void SetUp() override {
    platform::Config config;
    config.headless = true;
    config.clockStepUs = 16000;
    platform::Configure(config);
    video = std::make_unique<TVideo>(640, 480, 32);
    Video = video.get();
    ASSERT_EQ(video->Init("view test"), 1);

    map = std::make_unique<TMap>(video.get());
    ::Map = map.get();
    BuildGrid();
    BuildPictures();

    battle = std::make_unique<TBattle>();
    human1 = std::make_unique<THumanPlayer>(map.get(), "Human 1");
    human2 = std::make_unique<THumanPlayer>(map.get(), "Human 2");
    battle->Player[0] = human1.get();
    battle->Player[1] = human2.get();
    battle->Players = 2;
    ::Battle = battle.get();

    sw = std::make_unique<TStatusWindow>(490, 10, 140, 460, nullptr, nullptr);
    ::SW = sw.get();
    mw = std::make_unique<TMapWindow>(video.get(), 10, 10, 480, 320, MakeDigits());
    ::MW = mw.get();
    mw->SetMap(map.get());
    mw->SetSW(sw.get());
    mw->Scroll(-100000, -100000);  // world (0, 0) at the window's corner
  }

  void TearDown() override {
    mw->SetSW(nullptr);
    ::MW = nullptr;
    mw.reset();
    ::SW = nullptr;
    sw.reset();
    ::Battle = nullptr;
    ::Map = nullptr;
    map.reset();
    for (MYSURFACE*& s : unitPictures) video->DeleteSurface(&s);
    Video = nullptr;
    video.reset();
  }

  // A unit in `slot` on (i, j) facing dir, owned by player `player`, with a
  // standing picture in every direction.
  THM* AddUnit(int32_t slot, int32_t i, int32_t j, int32_t player, int32_t dir = 5) {
    THM* hm = new THM(map.get(), "Unit", "", i, j, dir, slot + 1);
    hm->Player = player;
    for (int32_t d = 0; d < 8; ++d) {
      unitPictures.push_back(MakeSolid(60, 80, 0x00101080 + slot));
      hm->Skin[d].surf = unitPictures.back();
      hm->Skin[d].kx = 60;
      hm->Skin[d].ky = 80;
    }
    map->HM[slot] = hm;
    TVornPlayer* owner = battle->Player[player];
    owner->Army[owner->InArmy++] = slot;
    return hm;
  }

  TMapEntry Entry(int32_t i, int32_t j) const { return map->Map[static_cast<size_t>(i) * SizeJ + j]; }
  void SetEntry(int32_t i, int32_t j, const TMapEntry& e) {
    map->Map[static_cast<size_t>(i) * SizeJ + j] = e;
  }
  void SetLeftWall(int32_t i, int32_t j, uint32_t kind) {
    TMapEntry e = Entry(i, j);
    e.LWall = 1;
    e.LWObj = kind;
    SetEntry(i, j, e);
  }
  void SetRightWall(int32_t i, int32_t j, uint32_t kind) {
    TMapEntry e = Entry(i, j);
    e.RWall = 1;
    e.RWObj = kind;
    SetEntry(i, j, e);
  }

  // The window-relative point at the centre of tile (i, j)'s diamond.
  int32_t WinXOf(int32_t i, int32_t j) const { return 30 * (i - j + SizeJ - 1) + 30 - mw->GetMapPosX(); }
  int32_t WinYOf(int32_t i, int32_t j) const { return 20 * (i + j + 4) + 20 - mw->GetMapPosY(); }
  void PointAt(int32_t i, int32_t j) { mw->MouseOn(WinXOf(i, j), WinYOf(i, j), 0, 0); }

  // Advances the virtual clock by one frame step.
  // The next frame: the clock moves on and the window is told its time.
  void Tick() {
    platform::Present(nullptr);
    mw->SetTime(platform::GetTickCount());
  }

  uint32_t BackPixel(int32_t x, int32_t y) const {
    return video->lpDDSBack->data[static_cast<size_t>(y) * video->lpDDSBack->kx + x];
  }

  std::unique_ptr<TVideo> video;
  std::unique_ptr<TMap> map;
  std::vector<MYSURFACE*> unitPictures;  // the units' skins AddUnit made (a unit does not own its skin)
  std::unique_ptr<TBattle> battle;
  std::unique_ptr<THumanPlayer> human1, human2;
  std::unique_ptr<TStatusWindow> sw;
  std::unique_ptr<TMapWindow> mw;

 private:
  void BuildGrid() {
    const size_t n = static_cast<size_t>(SizeI) * SizeJ;
    map->SizeI = SizeI;
    map->SizeJ = SizeJ;
    TMapEntry floor{};
    floor.Visible = 1;
    map->Map.assign(n, floor);
    for (auto* a : {&map->SrcLNW, &map->SrcLNE, &map->SrcLSW, &map->SrcLSE, &map->LNW, &map->LNE, &map->LSW,
                    &map->LSE}) {
      a->assign(n, 128);
    }
    map->HMMask.assign(n, 0);
    for (auto* b : {&map->buf1, &map->buf2, &map->buf3, &map->buf4}) b->assign(n, 0);
  }

  void SetPicture(int32_t index, int32_t frames, int32_t kx, int32_t ky, uint32_t colour, bool keyed = true) {
    TPicture& p = map->SC.Sprites[index];
    p.CreateFrames(static_cast<unsigned char>(frames), 0);
    for (int32_t f = 0; f < frames; ++f) {
      p.Frame[f].surf = MakeSolid(kx, ky, colour + static_cast<uint32_t>(f), keyed);
      p.Frame[f].kx = kx;
      p.Frame[f].ky = ky;
    }
  }

  void BuildPictures() {
    TSpriteCollection& sc = map->SC;
    sc.TotalSprites = PicCount;
    sc.Sprites = std::make_unique<TPicture[]>(PicCount);
    sc.Floor_start = PicFloor;
    sc.LWall_start = PicLWall;
    sc.RWall_start = PicRWall;
    sc.LDoorOp_start = PicLDoorOp;
    sc.RDoorOp_start = PicRDoorOp;
    sc.LDoorCl_start = PicLDoorCl;
    sc.RDoorCl_start = PicRDoorCl;
    sc.LWindow_start = PicLWindow;
    sc.RWindow_start = PicRWindow;
    sc.Object_start = PicObject;
    sc.BlockCursor_start = PicCursor;
    sc.BlockCursor2_start = PicCursor2;
    SetPicture(PicFloor, 1, 58, 40, 0x00404040, false);
    SetPicture(PicLWall, 1, 30, 100, 0x00800000);
    SetPicture(PicRWall, 1, 30, 100, 0x00008000);
    SetPicture(PicLDoorOp, 2, 30, 100, 0x00800010);
    SetPicture(PicRDoorOp, 2, 30, 100, 0x00008010);
    SetPicture(PicLDoorCl, 1, 30, 100, 0x00800020);
    SetPicture(PicRDoorCl, 1, 30, 100, 0x00008020);
    SetPicture(PicLWindow, 2, 30, 100, 0x00800030);
    SetPicture(PicRWindow, 2, 30, 100, 0x00008030);
    SetPicture(PicObject, 2, 60, 60, 0x00606000);
    SetPicture(PicCursor, 1, 58, 40, 0xFF00C0C0);
    SetPicture(PicCursor2, 1, 58, 40, 0xFF00D0D0);
    sc.TotalObjects = 2;
    sc.Objects = std::make_unique<TMapObject[]>(2);
    for (int32_t k = 0; k < 2; ++k) {
      sc.Objects[k].SpriteN = PicObject;
      sc.Objects[k].Sprite = &sc.Sprites[PicObject];
      sc.Objects[k].Pos = static_cast<uint8_t>(k == 0 ? 1 : 2);
    }
  }

  // A 97 x 27 digits picture whose pixel (c, r) is r * 1000 + c + 1, so a
  // drawn pixel tells which source pixel it came from.
  static MYSURFACE* MakeDigits() {
    MYSURFACE* s = nullptr;
    Video->CreateSurface(&s, 97, 27);
    for (int32_t r = 0; r < 27; ++r) {
      for (int32_t c = 0; c < 97; ++c) s->data[r * 97 + c] = static_cast<uint32_t>(r * 1000 + c + 1);
    }
    return s;
  }
};

}  // namespace viewtest
