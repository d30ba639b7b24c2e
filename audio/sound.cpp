/*
 * Turns the game's events, torches and interface requests into mixer voices and passes the mixed
 * samples to the platform's audio output. StartSound opens the output and fills the bank; after
 * that a frame calls either SoundFrame or MenuSoundFrame. Both first mix up to the given time with
 * the voices as they stand and only then start new sounds, which are therefore first heard in the
 * next mix. All of it works on the one g_sound, whose voices point into its bank, so the voices
 * must stop before the bank is emptied.
 */
#include "audio/sound.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

#include "audio/mixer.h"
#include "base/diag.h"
#include "map/map.h"
#include "platform/audio.h"
#include "platform/platform.h"
#include "resource/archive_format.h"
#include "resource/sound_format.h"
#include "units/bullet.h"
#include "view/projection.h"

namespace audio {
namespace {

// Requests beyond this many between two frames are dropped.
constexpr int32_t MaxPendingUi = 8;
constexpr int32_t TorchHearPixels =
    240;  // torches farther from the middle of the view (half its width) are not heard
constexpr int32_t ChunkFrames = 1024;  // frames mixed at a time into the buffer below

// Volume and mute are kept here apart from the mixer's master gain, which UpdateMaster works out
// from them before each mix.
struct TState {
  bool on = false;
  TSoundSettings settings;
  std::array<std::vector<int16_t>, SoundCount> bank;
  TMixer mixer;
  std::array<int16_t, 2 * ChunkFrames> chunk{};
  bool muted = false;
  int32_t volume = 100;
  std::array<UiSound, MaxPendingUi> pending{};
  int32_t pendingCount = 0;
  int32_t refusals = 0;
  bool refusalsKnown = false;
  // The fireballs in flight by thrower slot, and the one loop each has.
  std::array<int32_t, MaxLevelUnits> flights{};
  // Handles into the mixer; an entry means something only while the same slot of flights is above
  // zero.
  std::array<int32_t, MaxLevelUnits> loops{};
  // The last crackle period of each torch; -1 before the first frame.
  std::array<int64_t, MaxFlickerLights> crackle{};
};
TState g_sound;

void Report(const std::string& line, bool error) {
  PrintMsg((line + "\n").c_str());
  if (error) std::fprintf(stderr, "vorn: %s\n", line.c_str());
}

// The effects by id; a missing or damaged entry stays silent with a line in the log.
bool LoadBank() {
  // Without the archive the bank stays empty and each Play returns -1, so the callers need no
  // check of their own.
  TArchiveReader archive;
  if (const TArchiveError bad = archive.Open(SoundArchiveName)) {
    Report("No sound: " + archive.Describe(bad) + "; the game is silent.", false);
    return false;
  }
  for (int32_t id = 0; id < SoundCount; id++) {
    const int32_t index = archive.Find(SoundNames[id]);
    std::vector<uint8_t> bytes;
    TArchiveError bad;
    if (index >= 0) bad = archive.Read(index, &bytes);
    // An odd byte count cannot be whole 16-bit samples, and the upper limit bounds what one entry
    // may take up.
    if (index < 0 || bad || bytes.size() % 2 != 0 || bytes.size() > size_t(SoundMaxSamples) * 2) {
      Report(std::string(SoundArchiveName) + ": the sound \"" + SoundNames[id] +
                 (index < 0 ? "\" is missing"
                  : bad     ? "\" is damaged"
                            : "\" is not 16-bit samples") +
                 "; it stays silent.",
             false);
      continue;
    }
    std::vector<int16_t>& s = g_sound.bank[size_t(id)];
    s.resize(bytes.size() / 2);
    // Samples are stored low byte first, whatever the machine's own order: bytes 0x34 0x12 give
    // 0x1234.
    for (size_t n = 0; n < s.size(); n++) s[n] = int16_t(uint16_t(bytes[2 * n] | bytes[2 * n + 1] << 8));
  }
  return true;
}

// The view stays valid only while the bank's vector is left alone.
TSampleView Sound(TSoundId id) {
  const std::vector<int16_t>& s = g_sound.bank[size_t(id)];
  return {s.data(), int32_t(s.size())};
}

// The gains of a sound at the middle of tile (i, j).
TGains AtTile(const TMap& map, int32_t i, int32_t j, int32_t viewX, int32_t viewY) {
  const int32_t x = view::TileWorldX(i, j, map.SizeJ) + view::TileBoxW / 2;
  const int32_t y = view::TileWorldY(i, j) + view::TileBoxH / 2;
  return PlaceGains(x - viewX, y - viewY);
}

bool PlayAt(TSoundId id, const TMap& map, int32_t i, int32_t j, int32_t viewX, int32_t viewY) {
  return g_sound.mixer.Play(Sound(id), AtTile(map, i, j, viewX, viewY)) >= 0;
}

// One fireball of this thrower is gone; the loop stops with the last one. An end with no counted
// flight changes nothing, so the count never goes below zero.
void EndFlight(int32_t unit) {
  if (unit < 0 || unit >= MaxLevelUnits) return;
  int32_t& n = g_sound.flights[size_t(unit)];
  if (n > 0 && --n == 0) g_sound.mixer.Stop(g_sound.loops[size_t(unit)]);
}

// What this frame's events make heard; true when anything started.
bool PlayEvents(const TMap& map, int32_t viewX, int32_t viewY) {
  bool started = false;
  for (const TEvent& e : map.Events) {
    switch (e.Kind) {
      case TEventKind::Step: {
        static constexpr TSoundId steps[3] = {TSoundId::Step1, TSoundId::Step2, TSoundId::Step3};
        // Neighbouring tiles give different step sounds: unit 0 at (4, 5) gives 12 % 3 = 0, Step1,
        // and at (5, 5) Step2. The 3 added keeps the index from going negative for a unit of -1.
        started |= PlayAt(steps[(e.I + e.J + e.Unit + 3) % 3], map, e.I, e.J, viewX, viewY);
        break;
      }
      case TEventKind::Throw:
        started |= PlayAt(TSoundId::Throw, map, e.FromI, e.FromJ, viewX, viewY);
        // Only the first fireball in flight starts the loop; further ones by the same thrower
        // raise the count and share it.
        if (e.Unit >= 0 && e.Unit < MaxLevelUnits && g_sound.flights[size_t(e.Unit)]++ == 0)
          g_sound.loops[size_t(e.Unit)] =
              g_sound.mixer.Play(Sound(TSoundId::Flight), AtTile(map, e.FromI, e.FromJ, viewX, viewY), true);
        break;
      case TEventKind::Hit:
      case TEventKind::Stopped:
      case TEventKind::Arrived:
        // The unit here is taken as the thrower's slot, the same index that Throw counted under.
        EndFlight(e.Unit);
        started |= PlayAt(e.Kind == TEventKind::Hit       ? TSoundId::Hit
                          : e.Kind == TEventKind::Stopped ? TSoundId::Stopped
                                                          : TSoundId::Fizzle,
                          map, e.I, e.J, viewX, viewY);
        break;
      case TEventKind::Death:
        started |= PlayAt(TSoundId::Death, map, e.I, e.J, viewX, viewY);
        break;
      case TEventKind::DoorOpened:
        started |= PlayAt(TSoundId::Door, map, e.I, e.J, viewX, viewY);
        break;
      case TEventKind::TurnBegun:
        // Empty gains mean Unity on both sides: this sound belongs to no place on the map.
        started |= g_sound.mixer.Play(Sound(TSoundId::Turn), {}) >= 0;
        break;
      case TEventKind::Win:
        started |= g_sound.mixer.Play(Sound(TSoundId::Win), {}) >= 0;
        break;
      case TEventKind::Ordered:
      case TEventKind::Removed:
        break;
    }
  }
  // A fireball may leave without its end being heard (a load, a new game).
  if (map.Bullets == 0)
    for (int32_t u = 0; u < MaxLevelUnits; u++)
      if (g_sound.flights[size_t(u)] > 0) {
        // Setting the count to 1 lets EndFlight bring it to zero and stop the loop, however many
        // were counted; otherwise the loop would play on with no fireball.
        g_sound.flights[size_t(u)] = 1;
        EndFlight(u);
      }
  return started;
}

// A flight's loop follows its fireball (the thrower's first one in flight)
// to the tile and the part of it where it is now.
void FollowFlights(const TMap& map, int32_t viewX, int32_t viewY) {
  for (int32_t u = 0; u < MaxLevelUnits; u++) {
    if (g_sound.flights[size_t(u)] == 0) continue;
    for (int32_t k = 0; k < map.Bullets; k++) {
      const TBullet* b = map.Bullet[k];
      // FromTag is the thrower's slot plus one, and finished fireballs no longer steer the sound.
      if (b->FromTag != u + 1 || b->finished) continue;
      // The shifts move the point within the tile along the slanted axes: ShftI = 60 with ShftJ =
      // 0 goes a quarter of the box to the right and a quarter down.
      const int32_t x = view::TileWorldX(b->PosI, b->PosJ, map.SizeJ) + view::TileBoxW / 2 +
                        (b->ShftI - b->ShftJ) * (view::TileBoxW / 2) / 120;
      const int32_t y = view::TileWorldY(b->PosI, b->PosJ) + view::TileBoxH / 2 +
                        (b->ShftI + b->ShftJ) * (view::TileBoxH / 2) / 120;
      g_sound.mixer.SetGains(g_sound.loops[size_t(u)], PlaceGains(x - viewX, y - viewY));
      break;
    }
  }
}

// Each torch near the middle of the view crackles now and then, at its own
// pace of game time.
bool PlayTorches(uint32_t now, const TMap& map, int32_t viewX, int32_t viewY) {
  bool started = false;
  const int32_t count = std::min<int32_t>(int32_t(map.Level.lights.size()), MaxFlickerLights);
  for (int32_t k = 0; k < count; k++) {
    const TFlickerLight& l = map.Level.lights[size_t(k)];
    // The spread of periods and offsets keeps the torches from crackling together. Torch 1 has 700
    // + 379 = 1079 ms and an offset of 211, so its slot goes from 0 to 1 at 868 ms.
    const int32_t period = 700 + (k * 379) % 900;  // ms
    const int64_t slot = (int64_t(now) + k * 211) / period;
    int64_t& last = g_sound.crackle[size_t(k)];
    // The first frame only notes the slot, so a start does not set off all torches at once.
    // Testing for a difference also copes with game time that jumps back after a load.
    const bool fresh = last >= 0 && slot != last;
    // Noted before the distance test, so a torch that scrolls into hearing waits for its next
    // period.
    last = slot;
    if (!fresh) continue;
    const int32_t i = int32_t(l.i), j = int32_t(l.j);
    const TGains g = AtTile(map, i, j, viewX, viewY);
    const int32_t x = view::TileWorldX(i, j, map.SizeJ) + view::TileBoxW / 2 - viewX;
    const int32_t y = view::TileWorldY(i, j) + view::TileBoxH / 2 - viewY;
    // Squares are compared in 64 bits, which spares the root and cannot overflow for far tiles.
    if (int64_t(x) * x + int64_t(y) * y > int64_t(TorchHearPixels) * TorchHearPixels) continue;
    started |= g_sound.mixer.Play(Sound(TSoundId::Torch), {g.left / 2, g.right / 2}) >= 0;
  }
  return started;
}

bool PlayPending() {
  // Indexed by the value of UiSound, so the order here must follow that enumeration.
  static constexpr TSoundId ids[] = {TSoundId::MenuMove, TSoundId::MenuChoice, TSoundId::Save,
                                     TSoundId::Load,     TSoundId::Screenshot, TSoundId::Refused};
  bool started = false;
  for (int32_t k = 0; k < g_sound.pendingCount; k++)
    started |= g_sound.mixer.Play(Sound(ids[size_t(g_sound.pending[size_t(k)])]), {}) >= 0;
  g_sound.pendingCount = 0;
  return started;
}

// Mute only sets the master gain to zero; the voices still move on, so sound returns where it
// would have been. A volume of 50 gives 50 * 256 / 100 = 128.
void UpdateMaster() {
  const bool away = g_sound.settings.backgroundMute && !platform::HasFocus();
  g_sound.mixer.SetMaster(g_sound.muted || away ? 0 : g_sound.volume * Unity / 100);
}

}  // namespace

// Returns false only when an output that was asked for, or a WAV file, cannot be opened; a missing
// default device just leaves the game silent. A WAV file takes precedence over the device. The
// mute state survives a restart, while the volume comes from the settings.
bool StartSound(const TSoundSettings& settings) {
  StopSound();
  g_sound.settings = settings;
  g_sound.volume = std::clamp(settings.volume, 0, 100);
  if (settings.wavFile.empty() && !settings.device) return true;
  std::string why;
  const platform::AudioSink sink =
      settings.wavFile.empty() ? platform::AudioSink::Device : platform::AudioSink::WavFile;
  if (!platform::OpenAudio(sink, settings.wavFile, SoundRate, &why)) {
    const bool error = settings.asked || sink == platform::AudioSink::WavFile;
    Report(error ? "Cannot play the sound asked for: " + why + "."
                 : "No sound: " + why + "; the game is silent.",
           error);
    return !error;
  }
  LoadBank();
  g_sound.on = true;
  // Flights and crackle times from an earlier run would refer to voices that no longer exist. The
  // loops need no reset, since a zero flight count keeps them from being read.
  g_sound.mixer.StopAll();
  g_sound.flights.fill(0);
  g_sound.crackle.fill(-1);
  g_sound.pendingCount = 0;
  g_sound.refusalsKnown = false;
  return true;
}

bool StopSound() {
  if (!g_sound.on) return true;
  g_sound.on = false;
  // Has to come before the bank is released below, as the voices hold pointers into it.
  g_sound.mixer.StopAll();
  std::string report, error;
  const bool ok = platform::CloseAudio(&report, &error);
  if (!report.empty()) PrintMsg(report.c_str());
  if (!ok) Report(error, true);
  for (auto& s : g_sound.bank) s = {};
  return ok;
}

bool SoundOn() { return g_sound.on; }

namespace {

// Mixes the sound up to game time `now` into the output.
void MixTo(uint32_t now) {
  UpdateMaster();
  // The amount wanted is asked for once, then delivered in pieces that fit the chunk buffer.
  for (int32_t left = platform::AudioFramesWanted(now); left > 0;) {
    const int32_t n = std::min(left, ChunkFrames);
    g_sound.mixer.Render(g_sound.chunk.data(), n);
    platform::WriteAudio(g_sound.chunk.data(), n);
    left -= n;
  }
}

}  // namespace

void SoundFrame(uint32_t now, const TMap& map, int32_t viewX, int32_t viewY, int32_t refusals) {
  if (!g_sound.on) return;
  MixTo(now);
  // Any change in the caller's count is heard as one refusal sound, however large the change; the
  // first frame has nothing to compare with. Queued here, it starts in PlayPending below in the
  // same frame.
  if (g_sound.refusalsKnown && refusals != g_sound.refusals) PlayUiSound(UiSound::Refused);
  g_sound.refusals = refusals;
  g_sound.refusalsKnown = true;
  FollowFlights(map, viewX, viewY);  // where the fireballs flew to by now, before new ones start
  bool started = PlayEvents(map, viewX, viewY);
  started |= PlayTorches(now, map, viewX, viewY);
  started |= PlayPending();
  if (started) platform::MarkAudioStart();
}

// For frames with no match running: voices already started, loops included, play on, but no events
// or torches are looked at.
void MenuSoundFrame(uint32_t now) {
  if (!g_sound.on) return;
  MixTo(now);
  if (PlayPending()) platform::MarkAudioStart();
}

// Only queues the sound, so it may be called at any point of a frame; with sound off it is dropped
// and does not pile up.
void PlayUiSound(UiSound sound) {
  if (g_sound.on && g_sound.pendingCount < MaxPendingUi)
    g_sound.pending[size_t(g_sound.pendingCount++)] = sound;
}

// Takes effect at the next mix, through UpdateMaster.
void SetVolume(int32_t percent) { g_sound.volume = std::clamp(percent, 0, 100); }
int32_t Volume() { return g_sound.volume; }
void ToggleMute() { g_sound.muted = !g_sound.muted; }
bool Muted() { return g_sound.muted; }

}  // namespace audio
