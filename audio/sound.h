// The game's sound: the effects of "sound.res" mixed (audio/mixer.h) from
// what the match reports each frame (map/event.h) and what the screens ask
// for, placed by where it happens relative to the middle of the map window,
// and written to the platform's audio output (platform/audio.h). It reads the
// game and never changes it. Without an output nothing is loaded or mixed.
#pragma once

#include <cstdint>
#include <string>

class TMap;

namespace audio {

struct TSoundSettings {
  std::string wavFile;         // the whole mixed stream to this WAV file (--audio-out); empty: none
  bool device = false;         // play on the back end's audio device
  bool asked = false;          // sound was asked for (--volume): no device is then an error
  int32_t volume = 100;        // 0..100; 0 is silent
  bool backgroundMute = true;  // silent while the window is in the background
};

// Opens the output and the sound archive (SoundArchiveName in the working
// directory). Without a device, or without the archive, the game goes on
// silent with a line in "messages.txt"; false (the reason on stderr and in
// the log) when the sound asked for cannot be had: a WAV file that cannot be
// created, or no device after --volume.
bool StartSound(const TSoundSettings& settings);
// Closes the output and the archive; false (the reason on stderr and in the
// log) when the WAV file could not be written.
bool StopSound();
bool SoundOn();

// Once a frame, after the match moved to game time `now` and the frame's
// commands were given: mixes the sound up to now, then starts what the
// map's events of this frame make heard. (viewX, viewY) is the world pixel
// at the middle of the map window; refusals counts the commands refused so
// far (a new refusal is heard).
void SoundFrame(uint32_t now, const TMap& map, int32_t viewX, int32_t viewY, int32_t refusals);

// Once a frame while a menu shows, in place of SoundFrame: mixes up to game
// time `now` (which stands still in a menu, so a WAV file gets no samples
// until the match goes on) and starts the screens' sounds asked for.
void MenuSoundFrame(uint32_t now);

// Sounds of the screens, heard at the next SoundFrame or MenuSoundFrame, in
// the middle: MenuMove when a menu's choice moves to another row, MenuChoice
// when a row is done or its setting changed.
enum class UiSound : uint8_t { MenuMove, MenuChoice, Save, Load, Screenshot, Refused };
void PlayUiSound(UiSound sound);

// The volume 0..100 (the options screen's, and --volume); M toggles the mute.
void SetVolume(int32_t percent);
int32_t Volume();
void ToggleMute();
bool Muted();

}  // namespace audio
