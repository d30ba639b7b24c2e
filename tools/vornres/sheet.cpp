/*
 * Decodes archive entries into cells, flows the cells into rows on an image of fixed width and
 * writes the result as a 24-bit BMP. Placement is a pass of its own between decoding and drawing,
 * because the image can be allocated only once the last row has settled its height. Cells and
 * positions are parallel lists sharing one index, so neither may be reordered alone.
 */
#include "tools/vornres/sheet.h"

#include <algorithm>

#include "resource/bmp.h"
#include "tools/common/glyphs.h"

namespace {

constexpr int32_t SheetWidth = 1400;
constexpr int32_t Gap = 6;
constexpr uint32_t Backdrop = 0x3A3C40;
constexpr uint32_t CellGround = 0x5A5650;
constexpr uint32_t NameColour = 0xE8E0C8;

struct Cell {
  std::string name;
  TImage pic;
  bool keyed = false;
};

// Entries drawn with a colour key: everything but opaque screen pictures.
bool IsKeyed(const TImage& pic, const TBmpInfo& info) {
  return info.bitCount == 24 && pic.w > 0 && pic.h > 0;
}

// The key is tested before yellow, so a picture whose top-left pixel is yellow shows plain ground
// and no shadow.
TImage Composite(const Cell& cell) {
  TImage out(cell.pic.w, cell.pic.h, CellGround);
  const uint32_t key = cell.pic.px.empty() ? 0 : cell.pic.px[0];
  for (int32_t y = 0; y < cell.pic.h; ++y)
    for (int32_t x = 0; x < cell.pic.w; ++x) {
      const uint32_t s = cell.pic.At(x, y);
      if (cell.keyed && s == key) continue;
      // The mask drops the bit each channel shifts into its lower neighbour; 0x5A5650 becomes
      // 0x2D2B28.
      out.At(x, y) = (cell.keyed && s == 0xFFFF00u) ? ((CellGround >> 1) & 0x7F7F7F) : s;
    }
  return out;
}

}  // namespace

bool MakeContactSheet(TArchiveReader* archive, TImage* sheet, std::string* error) {
  std::vector<Cell> cells;
  for (size_t k = 0; k < archive->Entries().size(); ++k) {
    Cell cell;
    cell.name = archive->Entries()[k].Name;
    std::vector<uint8_t> data;
    // An entry that cannot be read ends the whole sheet, while one that merely fails to decode
    // still gets a cell for its name.
    if (const TArchiveError bad = archive->Read(static_cast<int32_t>(k), &data)) {
      *error = archive->Describe(bad);
      return false;
    }
    TBmpInfo info;
    std::string why;
    if (DecodeBmp(data, &cell.pic, &info, &why)) {
      cell.keyed = IsKeyed(cell.pic, info);
      // Very long strips (the frame panels) are shown cut to the sheet.
      if (cell.pic.w > SheetWidth - 2 * Gap) cell.pic.w = 0;
    }
    cells.push_back(std::move(cell));
  }
  // Lay the cells out in rows, left to right.
  struct Placed {
    int32_t x, y;
  };
  std::vector<Placed> at(cells.size());
  int32_t x = Gap, y = Gap, rowH = 0;
  for (size_t k = 0; k < cells.size(); ++k) {
    const int32_t w = std::max(cells[k].pic.w, TextWidth(cells[k].name));
    const int32_t h = cells[k].pic.h + GlyphH + 3;
    // Without x > Gap, a name too wide for the sheet would start another row while its own is
    // still empty. A picture 1388 wide just fits: 6 + 1388 + 6 = 1400.
    if (x + w + Gap > SheetWidth && x > Gap) {
      x = Gap;
      y += rowH + Gap;
      rowH = 0;
    }
    at[k] = {x, y};
    x += w + Gap;
    rowH = std::max(rowH, h);
  }
  *sheet = TImage(SheetWidth, y + rowH + Gap, Backdrop);
  for (size_t k = 0; k < cells.size(); ++k) {
    if (cells[k].pic.w > 0) {
      TImage shown = Composite(cells[k]);
      sheet->Blit(shown, at[k].x, at[k].y);
    }
    DrawText(sheet, at[k].x, at[k].y + cells[k].pic.h + 2, cells[k].name, NameColour);
  }
  return true;
}

bool WriteSheetBmp(const TImage& sheet, const std::string& path, std::string* error) {
  if (!WriteFileBytes(path, EncodeBmp24(sheet.px.data(), sheet.w, sheet.h))) {
    *error = "cannot write " + path;
    return false;
  }
  return true;
}
