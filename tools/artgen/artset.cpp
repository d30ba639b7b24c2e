#include "tools/artgen/artset.h"

#include "resource/archive_writer.h"
#include "resource/bmp.h"
#include "tools/artgen/sprite.h"

void TArtSet::Picture(const std::string& name, TImage img, bool keyed, bool shadowOk) {
  // Key-coloured pixels of a keyed picture are meant transparent; yellow
  // that is not a drawn shadow would halve the floor, so it is moved off.
  for (uint32_t& p : img.px)
    if (p == ShadowColour && !shadowOk) p = 0xFEFE02;
  if (keyed) img.px[0] = KeyColour;
  entries_.push_back({name, EncodeBmp24(img.px.data(), img.w, img.h)});
}

void TArtSet::Mask(const std::string& name, const std::vector<uint8_t>& values, int32_t w, int32_t h) {
  entries_.push_back({name, EncodeBmp8(values.data(), w, h)});
}

bool TArtSet::Write(const std::string& path, std::string* error) const {
  TArchiveWriter writer;
  for (const Entry& e : entries_)
    if (!writer.Add(e.name, e.bmp, ArchiveMethodZlib)) {
      *error = writer.LastError();
      return false;
    }
  if (!writer.Write(path)) {
    *error = writer.LastError();
    return false;
  }
  return true;
}
