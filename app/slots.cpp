/*
 * Writes, reads and checks the save slots, each a saved game with a description beside it.
 * SaveSlot encodes the running game to learn its size and CRC, has EncodeInfo put them into the
 * description, and then writes both files in a fixed order. ReadSlot goes the other way: ParseInfo
 * takes the description apart, and the saved game must then match the size and CRC found there.
 * EncodeInfo and ParseInfo share one strict layout, text lines followed by raw pixels, so a change
 * to one needs the same change in the other.
 */
#include "app/slots.h"

#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "app/game.h"
#include "base/regular_file.h"
#include "save/save.h"

namespace slots {
namespace {

constexpr const char* Magic = "VORN SLOT 1";

// Up to max bytes of a regular file; false when it cannot be read or is larger.
bool ReadBounded(const std::string& path, size_t max, std::vector<uint8_t>* bytes) {
  std::FILE* f = nullptr;
  if (OpenRegularFile(path.c_str(), &f) != OpenResult::Ok) return false;
  uint8_t chunk[1 << 16];
  size_t n = 0;
  // The size is tested before each chunk, so a huge file costs at most max bytes plus one chunk of
  // 64 KiB before it is refused.
  while (bytes->size() <= max && (n = std::fread(chunk, 1, sizeof chunk, f)) > 0)
    bytes->insert(bytes->end(), chunk, chunk + n);
  const bool failed = std::ferror(f) != 0;
  std::fclose(f);
  return !failed && bytes->size() <= max;
}

// One line of text without control characters: level names and side names come from files.
std::string Line(const std::string& s) {
  std::string out;
  // A newline in a name would start a new line in the description and break the order ParseInfo
  // expects. The cast keeps bytes above 127 from comparing as negative and turning into '?'.
  for (char c : s) out += (static_cast<unsigned char>(c) < 32 || c == 127) ? '?' : c;
  return out.substr(0, 200);
}

}  // namespace

std::string GameFile(int32_t slot) { return "slot" + std::to_string(slot) + ".vsg"; }
std::string InfoFile(int32_t slot) { return "slot" + std::to_string(slot) + ".vsi"; }

std::vector<uint8_t> EncodeInfo(const TSlotInfo& info) {
  std::ostringstream t;
  t << Magic << "\nlevel " << Line(info.Level) << "\nturn " << info.Turn << "\nside " << Line(info.Side)
    << "\ndate " << Line(info.Date) << "\nkinds ";
  // Only PlayerKind::Computer is written as "computer"; another strength would come out as
  // "human", so the strengths have to be folded into Computer beforehand, as SaveTo does.
  for (size_t k = 0; k < info.Kinds.size(); k++)
    t << (k ? "," : "") << (info.Kinds[k] == PlayerKind::Computer ? "computer" : "human");
  t << "\nrules " << (info.Rules == TRuleSet::Tactics ? "tactics" : "free");
  t << "\nsize " << info.GameSize << "\ncrc " << info.GameCrc << "\npicture " << ThumbW << " " << ThumbH
    << "\n";
  const std::string text = t.str();
  std::vector<uint8_t> out(text.begin(), text.end());
  for (int32_t k = 0; k < ThumbW * ThumbH; k++) {
    // There are always 9600 pixels, black where the picture is short or missing, because ParseInfo
    // demands exactly that many. Each goes out low byte first and without its top byte: 0x00112233
    // becomes 33 22 11.
    const uint32_t p = k < static_cast<int32_t>(info.Thumb.size()) ? info.Thumb[static_cast<size_t>(k)] : 0;
    for (int32_t b = 0; b < 3; b++) out.push_back(static_cast<uint8_t>(p >> (8 * b)));
  }
  return out;
}

bool ParseInfo(const uint8_t* data, size_t size, TSlotInfo* info, std::string* why) {
  *info = TSlotInfo{};
  size_t pos = 0;
  // Takes the line at pos, moves pos past it and succeeds only if the line begins with the key and
  // a space. This ties the keys to the order EncodeInfo writes them in; a line without its newline
  // fails.
  auto next = [&](const char* key, std::string* value) {
    const size_t end = static_cast<size_t>(std::find(data + pos, data + size, '\n') - data);
    if (end >= size) return false;
    const std::string line(reinterpret_cast<const char*>(data + pos), end - pos);
    pos = end + 1;
    const std::string k = std::string(key) + " ";
    if (line.compare(0, k.size(), k) != 0) return false;
    *value = line.substr(k.size());
    return true;
  };
  auto number = [](const std::string& s, uint64_t max, uint64_t* out) {
    // Ten digits are enough for any 32-bit value and cannot overflow 64 bits, so stoull does not
    // throw; the range is checked afterwards.
    if (s.empty() || s.size() > 10 || s.find_first_not_of("0123456789") != std::string::npos) return false;
    *out = std::stoull(s);
    return *out <= max;
  };
  const std::string magic = std::string(Magic) + "\n";
  if (size < magic.size() || std::memcmp(data, magic.data(), magic.size()) != 0) {
    *why = "it is not a slot description";
    return false;
  }
  pos = magic.size();
  std::string turn, kinds, rules, gameSize, crc, picture;
  uint64_t n = 0;
  if (!next("level", &info->Level) || !next("turn", &turn) || !next("side", &info->Side) ||
      !next("date", &info->Date) || !next("kinds", &kinds) || !next("rules", &rules) ||
      !next("size", &gameSize) || !next("crc", &crc) || !next("picture", &picture)) {
    *why = "its description is cut short or out of order";
    return false;
  }
  if (!number(turn, 1000000000, &n)) {
    *why = "its turn is not a number";
    return false;
  }
  info->Turn = static_cast<int32_t>(n);
  if (!number(gameSize, save::LargestSaveBytes, &n)) {
    *why = "its size is not a number";
    return false;
  }
  info->GameSize = static_cast<uint32_t>(n);
  if (!number(crc, 0xFFFFFFFFull, &n)) {
    *why = "its CRC is not a number";
    return false;
  }
  info->GameCrc = static_cast<uint32_t>(n);
  if (rules != "tactics" && rules != "free") {
    *why = "its rules are not tactics or free";
    return false;
  }
  info->Rules = rules == "tactics" ? TRuleSet::Tactics : TRuleSet::Free;
  std::stringstream ks(kinds);
  for (std::string kind; std::getline(ks, kind, ',');) {
    if ((kind != "human" && kind != "computer") || info->Kinds.size() == MaxPlayerKinds) {
      *why = "its sides are not human or computer";
      return false;
    }
    info->Kinds.push_back(kind == "human" ? PlayerKind::Human : PlayerKind::Computer);
  }
  // pos now stands just after the picture line, so what is left must be the pixels and nothing
  // more: 120 x 80 x 3 = 28800 bytes.
  if (info->Level.empty() || picture != std::to_string(ThumbW) + " " + std::to_string(ThumbH) ||
      size - pos != static_cast<size_t>(ThumbW * ThumbH * 3)) {
    *why = "its picture is not 120 x 80";
    return false;
  }
  info->Thumb.resize(static_cast<size_t>(ThumbW * ThumbH));
  for (size_t k = 0; k < info->Thumb.size(); k++, pos += 3)
    info->Thumb[k] = data[pos] | uint32_t(data[pos + 1]) << 8 | uint32_t(data[pos + 2]) << 16;
  info->State = TSlotInfo::TState::Ok;
  return true;
}

TSlotInfo ReadSlot(int32_t slot) {
  TSlotInfo info;
  std::vector<uint8_t> text, game;
  const bool hasInfo = access(InfoFile(slot).c_str(), F_OK) == 0;
  const bool hasGame = access(GameFile(slot).c_str(), F_OK) == 0;
  // Only a slot with neither file is empty. With just one of them there, a read below fails and
  // the slot counts as damaged.
  if (!hasInfo && !hasGame) return info;
  std::string why;
  if (!ReadBounded(InfoFile(slot), MaxInfoBytes, &text)) {
    why = "its description cannot be read";
  } else if (ParseInfo(text.data(), text.size(), &info, &why)) {
    // The description tells the game's size: reading stops past it.
    if (!ReadBounded(GameFile(slot), info.GameSize, &game))
      why = "its saved game cannot be read";
    else if (game.size() != info.GameSize ||
             crc32(0, game.data(), static_cast<uInt>(game.size())) != info.GameCrc)
      why = "its saved game does not match its description";
  }
  // A non-empty why is the failure flag, filled by whichever step failed. ParseInfo may have set
  // fields by then, even State to Ok, so info is wiped before the reason goes in.
  if (!why.empty()) {
    info = TSlotInfo{};
    info.State = TSlotInfo::TState::Damaged;
    info.Why = why;
  }
  return info;
}

std::vector<uint32_t> Thumbnail(const uint32_t* frame, int32_t frameW) {
  std::vector<uint32_t> out(static_cast<size_t>(ThumbW * ThumbH));
  // Takes the pixel at (10 + 4x, 10 + 4y). The last one, x = 119 and y = 79, is (486, 326), so the
  // frame must reach at least that far.
  for (int32_t y = 0; y < ThumbH; y++)
    for (int32_t x = 0; x < ThumbW; x++)
      out[static_cast<size_t>(y * ThumbW + x)] =
          frame[static_cast<size_t>(10 + y * 4) * static_cast<size_t>(frameW) +
                static_cast<size_t>(10 + x * 4)] &
          0xFFFFFF;
  return out;
}

bool SaveSlot(int32_t slot, uint32_t now, TSlotInfo info, std::string* why) {
  if (slot < 1 || slot > Count) {
    *why = "there is no slot " + std::to_string(slot);
    return false;
  }
  // The game as it will be written, so that the description can name its size and CRC.
  if (!Map || !MW || !SW || !Battle) {
    *why = "there is no game";
    return false;
  }
  // SaveGame below gets the same now and has to produce these same bytes, because ReadSlot holds
  // the size and CRC taken here against the file it wrote.
  const std::vector<uint8_t> game = save::EncodeSave(save::CaptureGame(now), Map->FileCrc);
  info.GameSize = static_cast<uint32_t>(game.size());
  info.GameCrc = crc32(0, game.data(), static_cast<uInt>(game.size()));
  // The description first, put in place only once the game is: a slot never
  // describes a game it does not hold.
  const std::vector<uint8_t> described = EncodeInfo(info);
  std::string infoTmp;
  if (!WriteReplacement(InfoFile(slot), described.data(), described.size(), &infoTmp, why)) return false;
  if (!save::SaveGame(GameFile(slot), now, why)) {
    DropReplacement(infoTmp);
    return false;
  }
  if (!CommitReplacement(infoTmp, InfoFile(slot), why)) return false;
  return true;
}

}  // namespace slots
