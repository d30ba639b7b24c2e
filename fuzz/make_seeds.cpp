// Writes the fuzz targets' seed corpora from the game's real files:
//
//   make_seeds DATA_DIR LEVEL_SOURCE OUT_DIR [SOURCE MAP]...
//
// OUT_DIR/<target>/ gets the map file, the level source (and each further
// level source and its compiled map: levels with a level part), small archives made
// of real entries (stored raw and as zlib streams), the smallest real
// pictures and masks decompressed, and command lines and scripts of every
// option and event, and a saved game a few frames into play.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/game.h"
#include "map/map.h"
#include "net/protocol.h"
#include "platform/platform.h"
#include "resource/archive_format.h"
#include "resource/archive_writer.h"
#include "save/save.h"
#include "tools/common/image.h"

namespace fs = std::filesystem;

namespace {

bool Put(const fs::path& dir, const std::string& name, const std::vector<uint8_t>& bytes) {
  fs::create_directories(dir);
  std::string error;
  if (WriteWholeFile((dir / name).string(), bytes, &error)) return true;
  std::fprintf(stderr, "make_seeds: %s\n", error.c_str());
  return false;
}

bool PutText(const fs::path& dir, const std::string& name, const std::string& text) {
  return Put(dir, name, std::vector<uint8_t>(text.begin(), text.end()));
}

struct Entry {
  std::string name;
  std::vector<uint8_t> data;  // decompressed
  bool mask;
};

// The smallest `count` pictures and `count` masks of the archive.
std::vector<Entry> SmallestEntries(TArchiveReader& a, size_t count) {
  std::vector<Entry> all;
  for (size_t k = 0; k < a.Entries().size(); k++) {
    Entry e{a.Entries()[k].Name, {}, false};
    std::string error;
    TBmpInfo info;
    if (a.Read(int32_t(k), &e.data) || !ParseBmpHeader(e.data, &info, &error)) continue;
    e.mask = info.bitCount == 8;
    all.push_back(std::move(e));
  }
  std::stable_sort(all.begin(), all.end(),
                   [](const Entry& x, const Entry& y) { return x.data.size() < y.data.size(); });
  std::vector<Entry> picked;
  size_t pictures = 0, masks = 0;
  for (Entry& e : all) {
    size_t& n = e.mask ? masks : pictures;
    if (n++ < count) picked.push_back(std::move(e));
  }
  return picked;
}

bool ArchiveSeeds(const std::vector<Entry>& entries, const fs::path& out) {
  for (const int8_t method : {ArchiveMethodRaw, ArchiveMethodZlib}) {
    TArchiveWriter w;
    for (const Entry& e : entries) w.Add(e.name, e.data, method);
    const std::string name = method == ArchiveMethodRaw ? "small-raw.res" : "small-zlib.res";
    if (!Put(out / "archive", name, w.Serialize())) return false;
  }
  for (size_t k = 0; k < entries.size(); k++) {
    const std::string name = (entries[k].mask ? "mask-" : "picture-") + std::to_string(k) + ".bmp";
    if (!Put(out / "archive_entry", name, entries[k].data) || !Put(out / "bmp", name, entries[k].data))
      return false;
  }
  return true;
}

bool TextSeeds(const fs::path& out) {
  return PutText(out / "cmdline", "all",
                 "-C\ndata\n--window\n--scale\n3\n--headless\n--frames\n20\n--clock-step\n10\n"
                 "--input\nin.txt\n--screenshot\n5:shot.bmp\n") &&
         PutText(out / "cmdline", "help", "--help\n") &&
         PutText(
             out / "input_script", "all",
             "# every event\n0 move 320 200\n1 press left\n2 release left\n3 press right\n4 release right\n"
             "5 key down return\n6 key up return\n7 key down up\n7 key up down\n8 key down left\n"
             "8 key up right\n9 key down escape\n40 focus lost\n41 focus gained\n90 quit\n") &&
         PutText(out / "input_script", "recording",
                 "# vorn recording: replay with --headless --input FILE\nsetup players human,computer\n"
                 "setup level 1a2b3c4d test.map\nsetup load none\n0 tick 10000000 +16\n3 message\n"
                 "9 later 16\n12 later 3 +17\n");
}

// A guest's and a host's streams of every kind of message, as the
// net_message target reads them: a first byte for the size of the pieces.
bool NetSeeds(const fs::path& out) {
  std::vector<uint8_t> guest{7}, host{0};
  net::EncodeHello({net::TRole::Player}, &guest);
  net::TInput in;
  in.Tick = 12;
  in.Count = 2;
  in.Commands[0] = {TCommandKind::Walk, 1, 3, 30, 9};
  in.Commands[1] = {TCommandKind::EndTurn, 1, -1, -1, -1};
  net::EncodeInput(in, &guest);
  net::EncodeMismatch({4, 0x12345678}, &guest);
  net::EncodeBye({"the other machine has quit"}, &guest);
  net::TWelcome w;
  w.GuestSide = 1;
  w.Tick = 12;
  w.Now = 10000192;
  w.Turn = 1;
  w.Hash = 0x9394F5F6;
  w.Level = "test.map";
  w.Kinds = {0, 1};
  w.Save = {'V', 'S', 'A', 'V', 2, 0, 0, 0};
  net::EncodeWelcome(w, &host);
  net::TTick t;
  t.Tick = 13;
  t.Now = 10000208;
  t.Turn = 2;
  t.Hash = 0x70FB7E47;
  t.Count = 2;
  t.Commands[0] = {{TCommandKind::Throw, 0, 1, 33, 6}, TRefusal::None};
  t.Commands[1] = {{TCommandKind::OpenDoor, 0, 2, 29, 8}, TRefusal::NoDoor};
  net::EncodeTick(t, &host);
  return Put(out / "net_message", "guest.bin", guest) && Put(out / "net_message", "host.bin", host);
}

// A saved game of the shipped level a few frames into play, as the save
// target reads its inputs: a first byte 1 (the rest is the file as it is) or
// 0 (the rest is the body behind a header the target writes right).
bool SaveSeeds(const fs::path& data, const fs::path& out) {
  const fs::path old = fs::current_path();
  std::string tmpl = (fs::temp_directory_path() / "vorn-seeds-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) return false;
  for (const char* f : {"vornmain.res", "demo.res", "test.map"})
    fs::create_symlink(fs::absolute(data) / f, fs::path(tmpl) / f);
  fs::current_path(tmpl);
  platform::Config cfg;
  cfg.headless = true;
  platform::Configure(cfg);
  bool ok = GameStartUp();
  std::vector<uint8_t> file;
  if (ok) {
    for (int k = 0; k < 30; k++) GameRunPass();
    file = save::EncodeSave(save::CaptureGame(platform::GetTickCount()), Map->FileCrc);
    GameShutDown();
  }
  fs::current_path(old);
  fs::remove_all(tmpl);
  if (!ok || file.size() < save::HeaderBytes) return false;
  std::vector<uint8_t> asIs{1}, body{0};
  asIs.insert(asIs.end(), file.begin(), file.end());
  body.insert(body.end(), file.begin() + std::ptrdiff_t(save::HeaderBytes), file.end());
  return Put(out / "save", "as-is.sav", asIs) && Put(out / "save", "body.sav", body);
}

bool CopyFile(const fs::path& from, const fs::path& dir) {
  std::vector<uint8_t> bytes;
  std::string error;
  if (ReadWholeFile(from.string(), &bytes, &error)) return Put(dir, from.filename().string(), bytes);
  std::fprintf(stderr, "make_seeds: %s\n", error.c_str());
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4 || argc % 2 != 0) {
    std::fprintf(stderr, "usage: make_seeds DATA_DIR LEVEL_SOURCE OUT_DIR [SOURCE MAP]...\n");
    return 2;
  }
  const fs::path data = argv[1], level = argv[2], out = argv[3];
  TArchiveReader archive;
  if (const TArchiveError e = archive.Open((data / "vornmain.res").string())) {
    std::fprintf(stderr, "make_seeds: %s\n", archive.Describe(e).c_str());
    return 1;
  }
  bool ok = ArchiveSeeds(SmallestEntries(archive, 4), out) && CopyFile(data / "demo.res", out / "archive") &&
            CopyFile(data / "test.map", out / "map") && CopyFile(level, out / "level") && TextSeeds(out) &&
            SaveSeeds(data, out) && NetSeeds(out);
  for (int k = 4; ok && k + 1 < argc; k += 2)
    ok = CopyFile(argv[k], out / "level") && CopyFile(argv[k + 1], out / "map");
  return ok ? 0 : 1;
}
