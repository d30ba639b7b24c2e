/*
 * Draws menu strings by sliding a one-row glyph strip under a cell-sized clip rectangle, one
 * sprite call per visible character. The constructor fetches both strips and the destructor hands
 * them back through the same video object, which must therefore outlive this one. DrawCentred only
 * works out a start position from Width and leaves the drawing to Draw.
 */
#include "gui/text.h"

#include <algorithm>

#include "resource/resource.h"

namespace {
constexpr char First = ' ', Last = '~';

MYSURFACE* Take(TResourceManager* rm, const char* name) {
  const int32_t index = rm ? rm->GetIndexByName(name) : -1;
  return index >= 0 ? rm->GetSurface(index) : nullptr;
}
}  // namespace

TMenuText::TMenuText(TVideo* video, TResourceManager* rm)
    : video_(video), plain_(Take(rm, "Menu Font")), lit_(Take(rm, "Menu Font Lit")) {}

TMenuText::~TMenuText() {
  if (plain_) video_->DeleteSurface(&plain_);
  if (lit_) video_->DeleteSurface(&lit_);
}

int32_t TMenuText::Width(std::string_view text) {
  // Three characters give 2 * 12 + (16 - 6) = 34; the last one counts its glyph, not a full
  // advance.
  return text.empty() ? 0 : static_cast<int32_t>(text.size() - 1) * Advance + (CellW - 2 * GlyphX);
}

void TMenuText::Draw(int32_t x, int32_t y, std::string_view text, bool lit, const tagRECT* clip) const {
  const MYSURFACE* font = lit ? lit_ : plain_;
  if (!font) return;
  const tagRECT screen{0, 0, video_->XRes, video_->YRes};
  const tagRECT& outer = clip ? *clip : screen;
  for (size_t k = 0; k < text.size(); k++) {
    const char ch = text[k] >= First && text[k] <= Last ? text[k] : '?';
    // A space still takes up its advance, because cx is computed from k.
    if (ch == ' ') continue;
    const int32_t cx = x + static_cast<int32_t>(k) * Advance;
    // The whole strip placed so that the glyph's cell falls on (cx, y), clipped to that cell.
    const tagRECT cell{std::max(cx, outer.left), std::max(y, outer.top), std::min(cx + CellW, outer.right),
                       std::min(y + CellH, outer.bottom)};
    if (cell.left >= cell.right || cell.top >= cell.bottom) continue;
    // For 'A' at cx = 100 the strip starts at 100 - 33 * 16 = -428, which puts cell 33 at 100.
    video_->PutSprite(nullptr, cx - (ch - First) * CellW, y, font->kx, font->ky, font, &cell, 1);
  }
}

void TMenuText::DrawCentred(int32_t x, int32_t y, std::string_view text, bool lit) const {
  // Width leaves out the blank left margin of the first cell, so GlyphX is taken off too: width 34
  // centred on 100 starts at 80, with glyphs from 83 to 117.
  Draw(x - Width(text) / 2 - GlyphX, y, text, lit);
}
