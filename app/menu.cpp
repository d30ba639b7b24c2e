/*
 * Keeps a column of rows and the index of the chosen one, and turns keys and pointer positions
 * into moves of that index, changed settings or events for the caller. Each change of a label or
 * choice made here ends in Refresh, so Draw and RowRect can rely on a finished Text. RowRect
 * supplies the geometry for both drawing and hit testing, which keeps the two in step.
 */
#include "app/menu.h"

#include <algorithm>

#include "gui/text.h"

void TMenu::Clear() {
  rows_.clear();
  selected_ = -1;
}

// The returned reference holds only until the next Add or Clear, since a growing rows_ may move
// its elements.
TMenuRow& TMenu::Add(int32_t id, const std::string& label, bool selectable) {
  TMenuRow row;
  row.Id = id;
  row.Label = label;
  row.Selectable = selectable;
  rows_.push_back(row);
  Refresh(rows_.back());
  // The first selectable row added becomes the chosen one; plain text lines before it are passed
  // over.
  if (selected_ < 0 && selectable) selected_ = static_cast<int32_t>(rows_.size()) - 1;
  return rows_.back();
}

TMenuRow& TMenu::AddSetting(int32_t id, const std::string& label, const std::vector<std::string>& choices,
                            int32_t choice) {
  TMenuRow& row = Add(id, label);
  row.Choices = choices;
  // An index out of range is pulled to the nearest end: 7 among 3 choices becomes 2.
  row.Choice = choices.empty() ? 0 : std::max(0, std::min(choice, static_cast<int32_t>(choices.size()) - 1));
  Refresh(row);
  return row;
}

TMenuRow* TMenu::Find(int32_t id) {
  for (TMenuRow& r : rows_)
    if (r.Id == id) return &r;
  return nullptr;
}

int32_t TMenu::SelectedId() const { return selected_ >= 0 ? rows_[static_cast<size_t>(selected_)].Id : -1; }

void TMenu::Select(int32_t id) {
  for (size_t k = 0; k < rows_.size(); k++)
    if (rows_[k].Id == id && rows_[k].Selectable) selected_ = static_cast<int32_t>(k);
}

void TMenu::SetChoice(int32_t id, int32_t choice) {
  TMenuRow* r = Find(id);
  if (!r || r->Choices.empty()) return;
  r->Choice = std::max(0, std::min(choice, static_cast<int32_t>(r->Choices.size()) - 1));
  Refresh(*r);
}

void TMenu::SetLabel(int32_t id, const std::string& label) {
  if (TMenuRow* r = Find(id)) {
    r->Label = label;
    Refresh(*r);
  }
}

void TMenu::Refresh(TMenuRow& row) {
  row.Text =
      row.Choices.empty() ? row.Label : row.Label + ": " + row.Choices[static_cast<size_t>(row.Choice)];
}

void TMenu::Step(int32_t by) {
  if (selected_ < 0) return;
  const int32_t n = static_cast<int32_t>(rows_.size());
  for (int32_t k = 1; k <= n; k++) {
    // The second + n is needed because % keeps the sign: from row 0 of 5, a step of -1 gives -1,
    // then 4. At k = n the search is back at the starting row, so a lone selectable row stays
    // chosen.
    const int32_t i = ((selected_ + by * k) % n + n) % n;
    if (rows_[static_cast<size_t>(i)].Selectable) {
      selected_ = i;
      return;
    }
  }
}

TMenuEvent TMenu::Activate() {
  if (selected_ < 0) return {};
  TMenuRow& r = rows_[static_cast<size_t>(selected_)];
  if (r.Choices.empty()) return {TMenuEventKind::Activated, r.Id};
  r.Choice = (r.Choice + 1) % static_cast<int32_t>(r.Choices.size());
  Refresh(r);
  return {TMenuEventKind::Changed, r.Id};
}

TMenuEvent TMenu::OnKey(TMenuKey key) {
  switch (key) {
    case TMenuKey::Up:
      Step(-1);
      return {};
    case TMenuKey::Down:
      Step(1);
      return {};
    case TMenuKey::Enter:
      return Activate();
    case TMenuKey::Escape:
      return {TMenuEventKind::Back, SelectedId()};
    case TMenuKey::Left:
    case TMenuKey::Right: {
      if (selected_ < 0) return {};
      TMenuRow& r = rows_[static_cast<size_t>(selected_)];
      if (r.Choices.empty()) return {};
      const int32_t n = static_cast<int32_t>(r.Choices.size());
      // Left adds n - 1 instead of subtracting 1, so the sum cannot go negative: with 3 choices, 0
      // becomes 2.
      r.Choice = (r.Choice + (key == TMenuKey::Left ? n - 1 : 1)) % n;
      Refresh(r);
      return {TMenuEventKind::Changed, r.Id};
    }
  }
  return {};
}

void TMenu::RowRect(int32_t k, int32_t* x0, int32_t* y0, int32_t* x1, int32_t* y1) const {
  const int32_t w = TMenuText::Width(rows_[static_cast<size_t>(k)].Text);
  *x0 = Left >= 0 ? Left : CentreX - w / 2;
  *x1 = *x0 + w;
  *y0 = Top + k * RowH;
  *y1 = *y0 + RowH;
}

int32_t TMenu::RowAt(int32_t x, int32_t y) const {
  for (size_t k = 0; k < rows_.size(); k++) {
    if (!rows_[k].Selectable) continue;
    int32_t x0, y0, x1, y1;
    RowRect(static_cast<int32_t>(k), &x0, &y0, &x1, &y1);
    // The 8 pixels widen the target sideways only; vertically the end is exclusive, so adjoining
    // rows never both match.
    if (x >= x0 - 8 && x < x1 + 8 && y >= y0 && y < y1) return static_cast<int32_t>(k);
  }
  return -1;
}

TMenuEvent TMenu::OnMouse(int32_t x, int32_t y, bool pressed) {
  const int32_t k = RowAt(x, y);
  if (k < 0) return {};
  selected_ = k;
  return pressed ? Activate() : TMenuEvent{};
}

void TMenu::Draw(const TMenuText& text) const {
  for (size_t k = 0; k < rows_.size(); k++) {
    int32_t x0, y0, x1, y1;
    RowRect(static_cast<int32_t>(k), &x0, &y0, &x1, &y1);
    text.Draw(x0 - TMenuText::GlyphX, y0 + 2, rows_[k].Text, static_cast<int32_t>(k) == selected_);
  }
}
