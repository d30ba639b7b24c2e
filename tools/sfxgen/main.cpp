// sfxgen: synthesises every sound of the game into "sound.res".
//
//   sfxgen OUT_DIR      writes OUT_DIR/sound.res
//
// Exit status 0 on success, 1 on a failed write, 2 on bad usage.
#include <cstdio>
#include <string>

#include "resource/sound_format.h"
#include "tools/common/image.h"
#include "tools/sfxgen/synth.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: sfxgen OUT_DIR\n");
    return 2;
  }
  const std::string path = std::string(argv[1]) + "/" + SoundArchiveName;
  std::string error;
  if (!WriteWholeFile(path, sfx::BuildSoundArchive(), &error)) {
    std::fprintf(stderr, "sfxgen: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
