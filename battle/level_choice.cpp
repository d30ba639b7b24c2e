#include "battle/level_choice.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "base/regular_file.h"
#include "map/level.h"
#include "resource/resource.h"
#include "tools/levelc/level.h"

namespace {

constexpr size_t MaxSourceBytes = 16u << 20;  // as levelc: a level source is a few kilobytes
constexpr size_t SniffBytes = 16;             // a map file's first word (its version, 1) holds zero bytes

std::string BaseName(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool Number(const std::string& text, uint64_t hi, uint64_t* v) {
  if (text.empty() || text.size() > 10 || text.find_first_not_of("0123456789") != std::string::npos)
    return false;
  *v = std::strtoull(text.c_str(), nullptr, 10);
  return *v <= hi;
}

// The names and sizes of the archive's pictures, as levelc reads them from
// the archive file; kept for the manager last asked about.
const std::vector<TPictureInfo>& Pictures(TResourceManager* rm) {
  static uint64_t serial = 0;
  static std::vector<TPictureInfo> pictures;
  if (serial == rm->Serial()) return pictures;
  pictures.clear();
  for (int32_t k = 0; k < rm->Items; k++) {
    const std::vector<uint8_t> d = rm->ReadEntryData(k);
    if (d.size() < 30) continue;
    auto le32 = [&d](size_t at) {
      return static_cast<int32_t>(static_cast<uint32_t>(d[at]) | static_cast<uint32_t>(d[at + 1]) << 8 |
                                  static_cast<uint32_t>(d[at + 2]) << 16 |
                                  static_cast<uint32_t>(d[at + 3]) << 24);
    };
    const int32_t w = le32(18), h = le32(22);
    if (w > 0 && h > 0) pictures.push_back({rm->GetNameByIndex(k), w, h});
  }
  serial = rm->Serial();
  return pictures;
}

// Compiles a source into choice->Bytes, or sets its refusal from the errors.
void Compile(const std::string& source, const std::string& file, TResourceManager* rm, TLevelChoice* choice) {
  std::vector<TLevelError> errors;
  if (CompileLevel(source, Pictures(rm), &choice->Bytes, &errors)) return;
  choice->Bytes.clear();
  for (const TLevelError& e : errors)
    choice->Refusal +=
        file + ":" + std::to_string(e.line) + ":" + std::to_string(e.column) + ": " + e.what + "\n";
  if (choice->Refusal.empty()) choice->Refusal = file + ": the level does not compile\n";
}

// Reads the level file named by the player, a regular file, as far as it
// is a level source: false (and *map) when its first bytes show a map file,
// false (and *why) when it cannot be read or is too long for a source.
bool ReadSource(const std::string& path, std::string* bytes, bool* map, std::string* why) {
  std::FILE* f = nullptr;
  *map = false;
  const OpenResult opened = OpenRegularFile(path.c_str(), &f);
  if (opened != OpenResult::Ok) {
    *map = true;  // the map loader's own report names a file it cannot open
    return false;
  }
  bytes->clear();
  char chunk[65536];
  size_t n;
  while ((n = std::fread(chunk, 1, bytes->empty() ? SniffBytes : sizeof chunk, f)) > 0) {
    if (bytes->empty() && std::find(chunk, chunk + n, '\0') != chunk + n) break;
    bytes->append(chunk, n);
    if (bytes->size() > MaxSourceBytes) break;
  }
  *map = bytes->empty();
  const bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (failed)
    *why = path + ": it cannot be read\n";
  else if (bytes->size() > MaxSourceBytes)
    *why = path + ": a level source is at most 16 MiB\n";
  return !*map && why->empty();
}

}  // namespace

bool ParseDungeonName(const std::string& levelName, uint32_t* seed, int32_t* size, int32_t* sides,
                      std::string* why) {
  why->clear();
  static const std::string prefix = "dungeon:";
  if (levelName.compare(0, prefix.size(), prefix) != 0) return false;
  std::vector<std::string> fields;
  for (size_t from = prefix.size();;) {
    const size_t colon = levelName.find(':', from);
    fields.push_back(levelName.substr(from, colon == std::string::npos ? std::string::npos : colon - from));
    if (colon == std::string::npos) break;
    from = colon + 1;
  }
  uint64_t v[3] = {0, DefaultDungeonSize, MinSides};
  const uint64_t lo[3] = {0, MinDungeonSize, MinSides};
  const uint64_t hi[3] = {0xFFFFFFFFu, MaxDungeonSize, MaxSides};
  bool ok = fields.size() <= 3;
  for (size_t k = 0; ok && k < fields.size(); k++) ok = Number(fields[k], hi[k], &v[k]) && v[k] >= lo[k];
  if (!ok) {
    *why = "the level " + levelName +
           " is no dungeon: dungeon:SEED[:SIZE[:SIDES]] takes a SEED 0..4294967295, a SIZE 30..200 and 2..4 "
           "SIDES";
    return false;
  }
  *seed = static_cast<uint32_t>(v[0]);
  *size = static_cast<int32_t>(v[1]);
  *sides = static_cast<int32_t>(v[2]);
  return true;
}

std::string DungeonName(uint32_t seed, int32_t size, int32_t sides) {
  return "dungeon:" + std::to_string(seed) + ":" + std::to_string(size) + ":" + std::to_string(sides);
}

TLevelChoice ResolveLevel(const std::string& levelName, TResourceManager* rm) {
  TLevelChoice choice;
  uint32_t seed = 0;
  int32_t size = 0, sides = 0;
  std::string why;
  if (ParseDungeonName(levelName, &seed, &size, &sides, &why)) {
    choice.Name = DungeonName(seed, size, sides);
    const std::string source = DungeonSource(seed, size, sides);
    if (source.empty())
      choice.Refusal = "the level " + choice.Name + ": no dungeon of this seed passed its checks\n";
    else
      Compile(source, choice.Name, rm, &choice);
    return choice;
  }
  if (!why.empty()) {
    choice.Refusal = why + "\n";
    return choice;
  }
  choice.Name = BaseName(levelName);
  std::string source;
  bool map = false;
  if (ReadSource(levelName, &source, &map, &why))
    Compile(source, levelName, rm, &choice);
  else if (map)
    choice.File = levelName;  // the loader reads and checks it
  else
    choice.Refusal = why;
  return choice;
}
