#include <gtest/gtest.h>

#include <vector>

#include "audio/mixer.h"

namespace {

using audio::TGains;
using audio::TMixer;
using audio::Unity;

// One voice of a constant sample, mixed for a few frames.
std::vector<int16_t> Mix(TMixer& m, int32_t frames) {
  std::vector<int16_t> out(size_t(frames) * 2, 7);
  m.Render(out.data(), frames);
  return out;
}

TEST(Mixer, SumsVoicesWithTheirGainsAndSaturates) {
  const struct {
    std::vector<int16_t> samples;  // one constant sample per voice
    std::vector<TGains> gains;
    int32_t master;
    int16_t left, right;
  } cases[] = {
      {{1000}, {{Unity, Unity}}, Unity, 1000, 1000},
      {{1000}, {{Unity / 2, Unity / 4}}, Unity, 500, 250},
      {{-1000}, {{Unity, Unity / 2}}, Unity, -1000, -500},
      {{1000, 2000}, {{Unity, Unity}, {Unity, 0}}, Unity, 3000, 1000},
      {{1000}, {{Unity, Unity}}, Unity / 2, 500, 500},
      {{1000}, {{Unity, Unity}}, 0, 0, 0},
      // Sums beyond 16 bits stop at the ends of the range, either way.
      {{30000, 30000}, {{Unity, Unity}, {Unity, Unity / 8}}, Unity, 32767, 32767},
      {{-30000, -30000}, {{Unity, Unity}, {Unity, 0}}, Unity, -32768, -30000},
      {{32767, 32767, 32767}, {{Unity, Unity}, {Unity, Unity}, {Unity, Unity}}, Unity / 4, 24575, 24575},
  };
  for (const auto& c : cases) {
    TMixer m;
    std::vector<std::vector<int16_t>> sounds;
    for (int16_t s : c.samples) sounds.push_back(std::vector<int16_t>(600, s));
    for (size_t k = 0; k < sounds.size(); k++) ASSERT_GE(m.Play({sounds[k].data(), 600}, c.gains[k]), 0);
    m.SetMaster(c.master);
    const std::vector<int16_t> out = Mix(m, 300);  // more than one block of the mixer
    for (size_t t = 0; t < out.size(); t += 2) {
      ASSERT_EQ(out[t], c.left) << "first sample " << c.samples[0] << ", frame " << t / 2;
      ASSERT_EQ(out[t + 1], c.right) << "first sample " << c.samples[0] << ", frame " << t / 2;
    }
  }
}

TEST(Mixer, PlacesSoundsByTheirOffsetFromTheMiddle) {
  const struct {
    int32_t dx, dy;
    TGains gains;
  } cases[] = {
      {0, 0, {256, 256}},           // the middle: full on both sides
      {0, 320, {128, 128}},         // half as loud at NearPixels, straight below
      {0, -320, {128, 128}},        //   or above
      {240, 0, {73, 146}},          // the right edge of the map window: louder right
      {-240, 0, {146, 73}},         // the left edge
      {480, 0, {0, 102}},           // PanPixels: on the right only
      {-2000, 0, {35, 0}},          // far off to the left: faint, left only
      {300, 400, {37, 99}},         // 500 px away, down and right
      {-4000000, 3000000, {0, 0}},  // beyond hearing, without overflow
  };
  for (const auto& c : cases) EXPECT_EQ(audio::PlaceGains(c.dx, c.dy), c.gains) << c.dx << ", " << c.dy;
}

TEST(Mixer, VoicesEndLoopStopAndAreTakenOverOldestFirst) {
  TMixer m;
  const std::vector<int16_t> one(100, 100), looped = {1, 2, 3};
  const int32_t a = m.Play({one.data(), 100}, {});
  const int32_t loop = m.Play({looped.data(), 3}, {Unity, 0}, true);
  std::vector<int16_t> out = Mix(m, 101);
  EXPECT_EQ(out[0], 101);           // 100 + the loop's first sample, on the left
  EXPECT_EQ(out[2 * 99], 100 + 1);  // frame 99: the loop's sample 99 % 3
  EXPECT_EQ(out[2 * 100], 2);       // the short sound has ended, the loop goes on
  EXPECT_EQ(out[2 * 100 + 1], 0);
  EXPECT_FALSE(m.Playing(a));
  EXPECT_TRUE(m.Playing(loop));
  m.SetGains(loop, {Unity / 2, Unity});  // a sound that moves: from the next frame on
  m.SetGains(a, {0, 0});                 // an ended sound's handle changes nothing
  out = Mix(m, 3);                       // the loop's samples 3, 1, 2 (frames 101..103)
  EXPECT_EQ(out, (std::vector<int16_t>{1, 3, 0, 1, 1, 2}));
  m.Stop(loop);
  EXPECT_EQ(m.Active(), 0);
  EXPECT_EQ(Mix(m, 4), std::vector<int16_t>(8, 0));

  // With every voice busy the first started gives way; its old handle no longer reaches the new sound.
  std::vector<int32_t> handles;
  for (int32_t k = 0; k < audio::MixVoices; k++) handles.push_back(m.Play({one.data(), 100}, {}));
  EXPECT_EQ(m.Active(), audio::MixVoices);
  const int32_t late = m.Play({looped.data(), 3}, {});
  EXPECT_FALSE(m.Playing(handles[0]));
  EXPECT_TRUE(m.Playing(handles[1]));
  m.Stop(handles[0]);  // the old handle stops nothing
  EXPECT_TRUE(m.Playing(late));
  EXPECT_EQ(m.Play({nullptr, 0}, {}), -1);
}

}  // namespace

namespace {

TEST(Mixer, TheFastInnerLoopEqualsThePlainOne) {
  std::vector<int16_t> samples(300);
  uint32_t seed = 12345;
  for (int16_t& s : samples) {
    seed = seed * 1664525u + 1013904223u;
    s = int16_t(seed >> 16);
  }
  samples[0] = -32768, samples[1] = 32767;
  for (const auto& g : {TGains{0, 0}, TGains{Unity, Unity}, TGains{1, Unity}, TGains{173, 41}}) {
    for (int32_t n : {0, 1, 7, 8, 9, 16, 31, 257}) {
      for (int32_t offset : {0, 1, 3}) {
        std::vector<int32_t> fast(2 * 260, -5), plain(2 * 260, -5);
        const int16_t* other = samples.data() + 40 - offset;
        audio::detail::Accumulate2(fast.data(), samples.data() + offset, other, n, g.left, g.right, g.right,
                                   77);
        audio::detail::Accumulate2Plain(plain.data(), samples.data() + offset, other, n, g.left, g.right,
                                        g.right, 77);
        ASSERT_EQ(fast, plain) << "n " << n << ", offset " << offset << ", gains " << g.left << " "
                               << g.right;
      }
    }
  }
  std::vector<int32_t> sums = {0,       1,          255,         256,         -1,           -255,
                               -256,    -257,       32767 * 256, 32768 * 256, -32768 * 256, -32769 * 256,
                               1 << 30, -(1 << 30), 511,         -511,        12345678,     -12345678};
  for (int32_t n : {0, 1, 8, 9, 17, int32_t(sums.size())}) {
    std::vector<int16_t> fast(sums.size(), 3), plain(sums.size(), 3);
    audio::detail::Finish(fast.data(), sums.data(), n);
    audio::detail::FinishPlain(plain.data(), sums.data(), n);
    ASSERT_EQ(fast, plain) << n;
  }
}

}  // namespace
