// One menu of the title screens: a column of rows, one of them chosen. A row
// is an action (Enter or a click does it) or a setting with choices (left
// and right, Enter or a click step through them); a row that is not
// selectable is a line of text. Keys and the mouse move the choice; what a
// row does is the screens' business (app/title.h), told by its id.
//
// Row texts are made when a row or its choice changes, so drawing a menu
// allocates nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class TMenuText;

struct TMenuRow {
  int32_t Id = 0;
  std::string Label;
  std::vector<std::string> Choices;  // empty for an action
  int32_t Choice = 0;
  bool Selectable = true;
  std::string Text;  // what the row shows: the label, and ": choice" for a setting
};

// What an input did to the menu.
enum class TMenuEventKind : uint8_t { None, Activated, Changed, Back };
struct TMenuEvent {
  TMenuEventKind Kind = TMenuEventKind::None;
  int32_t Id = 0;  // the row activated or changed
};

enum class TMenuKey : uint8_t { Up, Down, Left, Right, Enter, Escape };

class TMenu {
 public:
  // Rows stand from Top, RowH apart, centred on CentreX unless Left is 0 or more.
  int32_t CentreX = 320, Left = -1, Top = 196, RowH = 24;

  void Clear();
  TMenuRow& Add(int32_t id, const std::string& label, bool selectable = true);
  TMenuRow& AddSetting(int32_t id, const std::string& label, const std::vector<std::string>& choices,
                       int32_t choice);
  TMenuRow* Find(int32_t id);
  const std::vector<TMenuRow>& Rows() const { return rows_; }
  // The chosen row's index; -1 when no row is selectable.
  int32_t Selected() const { return selected_; }
  int32_t SelectedId() const;
  void Select(int32_t id);
  void SetChoice(int32_t id, int32_t choice);
  void SetLabel(int32_t id, const std::string& label);

  TMenuEvent OnKey(TMenuKey key);
  // The pointer at (x, y) chooses the row under it; a press there does what Enter does.
  TMenuEvent OnMouse(int32_t x, int32_t y, bool pressed);
  // The index of the selectable row under (x, y), or -1.
  int32_t RowAt(int32_t x, int32_t y) const;
  // The screen rectangle of row index k, as drawn.
  void RowRect(int32_t k, int32_t* x0, int32_t* y0, int32_t* x1, int32_t* y1) const;

  void Draw(const TMenuText& text) const;

 private:
  void Step(int32_t by);
  void Refresh(TMenuRow& row);
  TMenuEvent Activate();

  std::vector<TMenuRow> rows_;
  int32_t selected_ = -1;
};
