#include "shell/keys.h"

#include <algorithm>
#include <string_view>

#include "base/action_gate.h"
#include "base/base_layout.h"
#include "base/column_notes.h"
#include "base/edit_marks.h"
#include "model/base_marks.h"
#include "model/cp1251.h"
#include "model/editing.h"
#include "model/grid.h"
#include "model/nodes.h"
#include "model/registry.h"
#include "model/storable.h"
#include "shell/base_editing.h"
#include "shell/messages.h"

namespace velk::shell {

namespace {


bool IsHeader(const uzel* row) { return row && row->HeadNo != 0; }

// Horizontal offset of the current column: fixed columns never scroll.
int ColOffset(const Session& s) { return ScrollOf(s, s.CurCol); }
// Vertical offset of a row: header rows never scroll.
int RowOffset(const Session& s, const uzel* row) { return IsHeader(row) ? 0 : s.ScrollY; }

int HeadIndex(const Session& s) { return s.LastHeadRow ? NodeIndex(s.LastHeadRow) : -1; }

// The right edge of the fixed part.
int FixedEdge(const Session& s) { return s.FirstRow->NodePos; }

// The first character position of the current cell: in a header row the
// start of the header cell that covers CurCol.
int CellTextStart(const Session& s) {
  if (!IsHeader(s.CurRow)) return s.CurCol->StartPos + 1;
  uzel* c = s.CurCol;
  return HeadCellSpan(c, s.CurRow);
}

// In a header row CurCol becomes the column under CursorX.
void CorrectHeaderColumn(Session& s) {
  if (IsHeader(s.CurRow)) SnapCurColToCursor(s);
}

void MarkModified(Session& s) {
  if (s.CurWin) s.CurWin->Modified = 1;
}

// The absolute position of the edit box's first character.
int BoxStart(const Session& s) { return EditBoxTextStart(s, s.CurCol, CellTextStart(s)); }

// ---- the keys ----

// Backspace, or Delete without a selection, on an empty cell of a row group
// that goes on below: the cells of this column in the following lines of the
// group move up by one line, the group's last line gets a blank cell.
bool CloseUp(Session& s, EditBoxHost& box) {
  uzel* const r = s.CurRow;
  if (r->Seq == 0 || !r->Next || r->Seq >= r->Next->Seq) return false;
  // The lines of a record in an opened base keep their places: the cells
  // that would move up belong to rows whose edits the base keeps track of
  // one by one (the line break is not offered there either).
  if (InOpenedBase(s)) return false;
  if (!GetCellText(r, s.CurCol).empty()) return false;
  s.LastKey = kVkBack;
  box.SetCaret(0);
  s.LastKey = kLastKeyProgram;
  CloseUpLine(s, r);
  if (GetCellText(r, s.CurCol).empty()) {
    box.SetCaret(0);
    s.CursorX = CellTextStart(s) - ColOffset(s);
  }
  StoreContext(s);
  s.LastKey = 0;
  MarkModified(s);
  StoreContext(s);
  box.Repaint(kRepaintFull);
  return true;
}

// Enter: the cell is split at the caret; the text right of it, and the texts
// below it in the cell, move one line down.
void BreakLine(Session& s, EditBoxHost& box) {
  // In a base window Enter on the names row starts the general input while
  // it is offered; no line is ever broken there (a base keeps one header
  // line and one line per row of its layout).
  if (IsBaseWindow(s)) {
    if (s.CurRow == s.TopRow && s.ScrollY == 0 && s.Shell.InputBut.Enabled) box.Send(kMsgBaseInput, 0);
    return;
  }
  s.LastKey = kVkReturn;
  // A new header line must leave at least four lines for the body.
  if (IsHeader(s.CurRow) && HeadIndex(s) + 4 > s.CurWin->ViewRows) return;
  const int caret = box.Caret();
  CursorFromCellOffset(s, kCaretAfter, s.CursorX, caret);
  CorrectHeaderColumn(s);
  // A caret after the last character of a full cell: the cursor stands on
  // the cell's border, so that nothing of the cell's text goes down (the
  // caret mode steps back from the border onto the last character).
  {
    const int b = ColOffset(s);
    const int pos = BoxStart(s) - b + caret;
    if (caret > 0 && s.CurRow->At(pos + b) == kBorder && s.CurRow->At(pos + b - 1) != kBorder) s.CursorX = pos;
  }
  // A first scrollable column partly hidden under the fixed part is scrolled
  // into view, so that the split takes place where the caret is shown.
  const int edge = FixedEdge(s);
  if (s.CurCol == s.FirstScrollCol && s.CurCol->Seq == 0 && s.CurCol->StartPos - s.ScrollX < edge) {
    while (s.ScrollX > 0 && s.CurCol->StartPos - s.ScrollX < edge) {
      --s.ScrollX;
      ++s.CursorX;
    }
    StoreContext(s);
  }
  LineBreak(s);
  MarkModified(s);

  CorrectHeaderColumn(s);
  s.LastKey = kLastKeyProgram;
  // The cursor goes to the new line when the split left text on both sides;
  // when all of the text went down, it stays on the line that is now empty.
  if (!GetCellText(s.CurRow, s.CurCol).empty()) {
    uzel* const prev = s.CurRow->Prev;
    if (prev && GetCellText(prev, s.CurCol).empty()) s.CurRow = prev;
  }
  box.SetCaret(0);
  s.CursorX = CellTextStart(s) - ColOffset(s);
  s.CursorY = NodeIndex(s.CurRow) + 1 - RowOffset(s, s.CurRow);
  s.LastKey = 0;
  StoreContext(s);
  box.Repaint(kRepaintFull);
}

// Brings CurCol into view after a column move: a scrollable column whose
// start lies under the fixed part is scrolled back.
void BringColumnIntoView(Session& s) {
  s.CursorX = s.CurCol->StartPos + 1;
  if (s.CurCol->Seq != 0) return;
  const int edge = FixedEdge(s);
  if (s.CursorX - s.ScrollX < edge) {
    while (s.CurCol->StartPos - s.ScrollX < edge && s.ScrollX > 0) --s.ScrollX;
    s.CursorX = edge + 1;
  } else {
    s.CursorX = s.CurCol->StartPos - s.ScrollX + 1;
  }
}

// Left: the edit box moves the caret; at the left edge of the scrollable
// area the view scrolls by one.
void MoveLeft(Session& s, EditBoxHost& box) {
  s.LastKey = kVkLeft;
  if (IsHeader(s.CurRow) && s.CurCol->Prev) {
    // The cursor stands at a border that this header line merges.
    const int p = s.CursorX + ColOffset(s) - 1;
    if (s.LastRow->At(p) == kBorder && s.CurRow->At(p) != kBorder) {
      s.CurCol = s.CurCol->Prev;
      StoreContext(s);
    }
  }
  CursorFromCellOffset(s, kCaretAfter, s.CursorX, box.Caret());
  StoreContext(s);
  if (s.CurCol == s.FirstScrollCol && s.CurCol->Seq == 0 && s.CursorX - 1 <= FixedEdge(s) && s.ScrollX > 0) {
    --s.ScrollX;
    StoreContext(s);
    box.Repaint(kRepaintFull);
  }
}

// Near the right edge of the view a column whose end is hidden scrolls by one.
void ScrollAtTheRightEdge(Session& s, EditBoxHost& box) {
  const int viewCols = s.CurWin->ViewCols;
  if (s.CurCol->Seq == 0 && s.CurCol->EndPos - s.ScrollX > viewCols && s.CursorX + 3 >= viewCols) {
    ++s.ScrollX;
    StoreContext(s);
    box.Repaint(kRepaintFull);
  }
}

// Right: the edit box moves the caret; near the right edge of the view a
// column whose end is hidden scrolls by one.
void MoveRight(Session& s, EditBoxHost& box) {
  s.LastKey = kVkRight;
  if (IsHeader(s.CurRow)) {
    const int p = s.CursorX + ColOffset(s) + 1;
    if (s.LastRow->At(p) == kBorder && s.CurRow->At(p) != kBorder && s.CurCol->Next) {
      s.CurCol = s.CurCol->Next;
      ++s.CursorX;
      StoreContext(s);
    }
  } else {
    // The cursor follows the caret, so that the edge is noticed.
    CursorFromCellOffset(s, kCaretAfter, s.CursorX, box.Caret());
    StoreContext(s);
  }
  ScrollAtTheRightEdge(s, box);
}

// Ctrl+Left: the previous column (in a header row, the column before the
// header cell).
void PreviousColumn(Session& s, EditBoxHost& box, int& key) {
  s.LastKey = kVkLeft;
  if (IsHeader(s.CurRow)) {
    uzel* c = s.CurCol;
    const int start = HeadCellSpan(c, s.CurRow);
    s.CurCol = c;
    if (s.CurCol->Seq != 0) {
      s.CurCol = s.FirstCol;
      s.CursorX = s.FirstCol->StartPos + 1;
    } else {
      while (s.CurCol->Prev && start < s.CurCol->StartPos) s.CurCol = s.CurCol->Prev;
      if (s.CurCol->Prev) s.CurCol = s.CurCol->Prev;
      BringColumnIntoView(s);
    }
  } else {
    if (!s.CurCol->Prev) {
      key = kVkHome;  // the first column: the caret to the cell's start
      return;
    }
    s.CurCol = s.CurCol->Prev;
    BringColumnIntoView(s);
  }
  s.LastKey = kLastKeyProgram;
  key = kVkHome;
  if (IsBaseWindow(s)) {
    ToTopOfBaseCell(s);
    BaseButtonsAfterColumnMove(s);
  }
  StoreContext(s);
  box.Repaint(kRepaintFull);
}

// Ctrl+Right: the next column (in a header row, the column after the header
// cell); a column whose end is hidden scrolls to the right edge.
void NextColumn(Session& s, EditBoxHost& box, int& key) {
  s.LastKey = kVkRight;
  // Whatever column the cursor ends in, the caret is at the start of its
  // cell: the edit box never takes Ctrl+Right as its own word move (which
  // would put the caret after the blanks of a cell, say of a column just
  // inserted as the last one).
  key = kVkHome;
  // A base without records is typed from its root column.
  if (IsBaseWindow(s) && !IsHeader(s.CurRow) && EmptyBase(s)) {
    if (s.CurCol != s.FirstCol) {
      s.CurCol = s.FirstCol;
      s.CursorX = s.CurCol->StartPos + 1;
      StoreContext(s);
      box.Repaint(kRepaintFull);
    }
    return;
  }
  uzel* c = s.CurCol;
  if (IsHeader(s.CurRow)) HeadCellSpan(c, s.CurRow);
  if (!c->Next) return;
  s.CurCol = c->Next;
  s.CursorX = s.CurCol->StartPos + 1;
  if (IsBaseWindow(s) && !IsHeader(s.CurRow)) BaseButtonsAfterColumnMove(s);
  if (s.CurCol->Seq == 0) {
    const int viewCols = s.CurWin->ViewCols;
    if (s.CurCol->EndPos > viewCols) s.ScrollX = s.CurCol->EndPos - viewCols;
    // A column still left of the fixed part's border comes back into view;
    // otherwise the cursor is the column's window position.
    BringColumnIntoView(s);
  }
  s.LastKey = kLastKeyProgram;
  key = kVkHome;
  ToTopOfBaseCell(s);
  StoreContext(s);
  box.Repaint(kRepaintFull);
}

// Up: the previous row; at the top of the body the view scrolls back by one.
void PreviousRow(Session& s, EditBoxHost& box, int& key) {
  key = kVkHome;
  s.LastKey = kVkHome;
  if (s.CurRow == s.FirstRow) return;
  // In a base the gate decides and moves the cursor itself.
  if (GateDecides(s) && !IsHeader(s.CurRow)) {
    if (BaseActionGate(s, kGateUp)) box.Repaint(kRepaintAfterUpDown);
    return;
  }
  if (s.CurRow == s.TopRow && s.ScrollY > 0) {
    --s.ScrollY;
    s.CurRow = s.TopRow->Prev;
  } else {
    s.CurRow = s.CurRow->Prev;
  }
  s.CursorY = NodeIndex(s.CurRow) + 1 - RowOffset(s, s.CurRow);
  CorrectHeaderColumn(s);
  StoreContext(s);
  box.Repaint(kRepaintAfterUpDown);
}

// Down: the next row (from the header to the first body row shown); at the
// bottom of the view it scrolls by one.
void NextRow(Session& s, EditBoxHost& box, int& key) {
  key = kVkHome;
  s.LastKey = kVkHome;
  if (s.CurRow == s.LastRow) return;
  if (GateDecides(s) && !IsHeader(s.CurRow)) {
    if (BaseActionGate(s, kGateDown)) box.Repaint(kRepaintAfterUpDown);
    return;
  }
  s.CurRow = s.CurRow == s.LastHeadRow ? s.TopRow : s.CurRow->Next;
  if (NodeIndex(s.CurRow) - RowOffset(s, s.CurRow) + 1 > s.CurWin->ViewRows) ++s.ScrollY;
  s.CursorY = NodeIndex(s.CurRow) + 1 - RowOffset(s, s.CurRow);
  CorrectHeaderColumn(s);
  StoreContext(s);
  box.Repaint(kRepaintAfterUpDown);
}

// The rows of a page: the view less the header and one line.
int PageRows(const Session& s) { return s.CurWin->ViewRows - (HeadIndex(s) + 2); }

// Ctrl+Up: the first header row, or the top of the body, or a page up.
void FirstRowOfArea(Session& s, EditBoxHost& box, int& key) {
  if (IsHeader(s.CurRow)) {
    s.CurRow = s.FirstRow;
  } else if (IsBaseWindow(s) && EmptyBase(s)) {
    // A base without records: the cursor stays where the record is typed.
    s.LastKey = kLastKeyProgram;
    key = kVkHome;
    return;
  } else if (s.CurRow == s.TopRow && s.ScrollY > 0) {
    const int page = PageRows(s);
    for (int i = 0; i < page && s.ScrollY > 0 && s.CurRow->Prev && !IsHeader(s.CurRow->Prev); ++i) {
      s.CurRow = s.CurRow->Prev;
      --s.ScrollY;
    }
  } else if (s.CurRow != s.TopRow) {
    s.CurRow = s.TopRow;
  }
  s.LastKey = kLastKeyProgram;
  key = kVkHome;
  if (!IsHeader(s.CurRow)) BaseAfterFirstRowOfArea(s);
  StoreContext(s);
  box.Repaint(kRepaintFull);
}

// Ctrl+Down: the last header row, or the bottom of the view, or a page down.
void LastRowOfArea(Session& s, EditBoxHost& box, int& key) {
  if (IsHeader(s.CurRow)) {
    s.CurRow = s.LastHeadRow;
  } else if (s.CurRow == s.BottomRow) {
    if (s.CurRow->Next && NodeIndex(s.LastRow) + 1 > s.CurWin->ViewRows) {
      const int page = PageRows(s);
      for (int i = 0; i < page && s.CurRow->Next; ++i) {
        s.CurRow = s.CurRow->Next;
        ++s.ScrollY;
      }
    } else {
      s.CurRow = s.LastRow;
    }
  } else {
    s.CurRow = s.BottomRow;
  }
  s.LastKey = kLastKeyProgram;
  key = kVkHome;
  if (!IsHeader(s.CurRow)) BaseAfterLastRowOfArea(s);
  StoreContext(s);
  box.Repaint(kRepaintFull);
}

// The first body row and the index of the row shown on the view's last line
// when the last row is there: the bounds of the page keys.
uzel* FirstBodyRow(const Session& s) { return s.LastHeadRow ? s.LastHeadRow->Next : s.FirstRow; }
int LastScroll(const Session& s) { return std::max(0, NodeIndex(s.LastRow) + 1 - s.CurWin->ViewRows); }

// The cursor on `row` of the body with the view scrolled by `scrollY`, moved
// as little as it takes for the row to be shown; the caret at the start of
// the cell, the whole view repainted.
void ShowBodyRow(Session& s, EditBoxHost& box, int& key, uzel* row, int scrollY) {
  const int index = NodeIndex(row);
  const int head = HeadIndex(s);
  scrollY = std::clamp(scrollY, 0, LastScroll(s));
  if (index - scrollY <= head) scrollY = index - head - 1;
  if (index + 1 - scrollY > s.CurWin->ViewRows) scrollY = index + 1 - s.CurWin->ViewRows;
  s.CurRow = row;
  s.ScrollY = std::max(0, scrollY);
  s.CursorY = index + 1 - s.ScrollY;
  s.LastKey = kLastKeyProgram;
  key = kVkDone;
  box.SetCaret(0);
  StoreContext(s);
  // In a base the cursor is placed as a click places it: the gate sets the
  // buttons and the caption for the row (and may put the cursor on the
  // first row of the cell).
  if (GateDecides(s)) BaseActionGate(s, kGateClick);
  box.Repaint(kRepaintFull);
}

// PageUp and PageDown: a page of rows up or down, the view with them, never
// above the first body row nor below the last row; from the header PageDown
// goes to the first body row shown, PageUp to the first header row.
void PageRowsUpOrDown(Session& s, EditBoxHost& box, int& key, bool down) {
  if (IsHeader(s.CurRow)) {
    if (down) {
      ShowBodyRow(s, box, key, s.TopRow, s.ScrollY);
      return;
    }
    s.CurRow = s.FirstRow;
    s.CursorY = 1;
    CorrectHeaderColumn(s);
    s.LastKey = kLastKeyProgram;
    key = kVkDone;
    box.SetCaret(0);
    StoreContext(s);
    box.Repaint(kRepaintFull);
    return;
  }
  const int page = std::max(1, PageRows(s));
  uzel* row = s.CurRow;
  uzel* const first = FirstBodyRow(s);
  for (int i = 0; i < page; ++i) {
    uzel* next = down ? row->Next : (row == first ? nullptr : row->Prev);
    if (!next) break;
    row = next;
  }
  ShowBodyRow(s, box, key, row, down ? s.ScrollY + page : s.ScrollY - page);
}

// End: the caret after the cell's text, never after the blanks that pad the
// cell (Shift+End selects up to there); the cursor follows the caret and the
// view scrolls at the right edge as for Right.
void TextEnd(Session& s, EditBoxHost& box, int& key, bool select) {
  std::string text;
  if (!Utf8ToCp1251(box.Text(), text)) return;  // the box does it itself
  int end = static_cast<int>(text.size());
  while (end > 0 && text[static_cast<std::size_t>(end - 1)] == ' ') --end;
  const int anchor = box.Caret();
  s.LastKey = kVkEnd;
  if (select) box.Select(anchor, end);
  else box.SetCaret(end);
  key = kVkDone;
  if (!IsHeader(s.CurRow)) {
    CursorFromCellOffset(s, kCaretAfter, s.CursorX, end);
    StoreContext(s);
  }
  ScrollAtTheRightEdge(s, box);
}

// A typed character into a full fixed cell while the fixed part is within
// six characters of the view's width: the column may not grow.
void CheckWidthLimit(Session& s, EditBoxHost& box, int& key) {
  if (s.CurWin->ViewCols >= FixedEdge(s) + 6 || s.CurCol->Seq == 0) return;
  // The character would go in after the caret's character.
  if (TypedCharacterFits(s.CurRow, CellTextStart(s), BoxStart(s) + box.Caret())) return;
  s.Messages().Inform(kWidthLimitMessage);
  s.LastKey = kLastKeyProgram;
  key = kVkDone;  // the edit box keeps the table's text
}

// ---- the change ----

// The characters of the cell that covers `row` under `col`, between its
// borders, and the position of its first one.
std::string CellContent(const uzel* row, uzel* col, int& start) {
  uzel* c = col;
  start = IsHeader(row) ? HeadCellSpan(c, row) : col->StartPos + 1;
  int end = start;
  while (end <= static_cast<int>(row->Text.size()) && row->At(end) != kBorder) ++end;
  return row->Text.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(end - start));
}

int CountMarkers(std::string_view t) {
  int n = 0;
  for (std::size_t i = 0; i + 1 < t.size(); ++i)
    if (t[i] == '#' && (t[i + 1] == '0' || t[i + 1] == '{')) ++n;
  return n;
}

// The change the edit box made, when it is the one the key stands for: a
// character typed before the caret, or (Backspace, Delete) one character
// removed at the caret. Texts are cp1251.
bool ExpectedChange(int key, const std::string& before, const std::string& after, int caret) {
  const auto at = static_cast<std::size_t>(caret);
  if (key == kKeyBackspace || key == kKeyDelete) {
    if (after.size() + 1 != before.size() || at > after.size()) return false;
    std::string t = before;
    t.erase(at, 1);
    return t == after;
  }
  if (after.size() != before.size() + 1 || caret < 1 || at > after.size()) return false;
  std::string t = after;
  t.erase(at - 1, 1);
  return t == before;
}

}  // namespace

void TableKeyDown(Session& s, EditBoxHost& box, int& key, KeyShift shift, const std::string& typed) {
  if (!s.CurWin || !s.FirstRow || !s.CurRow || !s.CurCol) return;
  s.LastKey = 0;
  const bool ctrl = shift == KeyShift::Ctrl;
  switch (key) {
    case kVkBack:
      s.LastKey = kVkBack;
      if (box.HasSelection()) {
        // The selection goes as one edit; the clipboard keeps what it held.
        box.DeleteSelection();
        s.LastKey = kLastKeyProgram;
        key = kVkDone;
      } else if (CloseUp(s, box)) {
        key = kVkDone;
      }
      return;
    case kVkReturn:
      BreakLine(s, box);
      key = kVkDone;
      return;
    case kVkEscape:
      s.LastKey = kVkEscape;
      key = kVkDone;
      return;
    case kVkLeft:
      if (ctrl) PreviousColumn(s, box, key);
      else MoveLeft(s, box);
      return;
    case kVkRight:
      if (ctrl) NextColumn(s, box, key);
      else MoveRight(s, box);
      return;
    case kVkUp:
      if (ctrl) FirstRowOfArea(s, box, key);
      else PreviousRow(s, box, key);
      return;
    case kVkDown:
      if (ctrl) LastRowOfArea(s, box, key);
      else NextRow(s, box, key);
      return;
    case kVkPageUp:
    case kVkPageDown:
      if (shift == KeyShift::Plain) PageRowsUpOrDown(s, box, key, key == kVkPageDown);
      return;
    case kVkHome:
      // Ctrl+Home: the first body row, the view at the top.
      if (ctrl) ShowBodyRow(s, box, key, FirstBodyRow(s), 0);
      return;
    case kVkEnd:
      // Ctrl+End: the last row, with the view scrolled to it.
      if (ctrl) ShowBodyRow(s, box, key, s.LastRow, LastScroll(s));
      else if (shift != KeyShift::Ctrl) TextEnd(s, box, key, shift == KeyShift::Shift);
      return;
    case kVkDelete:
      s.LastKey = kVkDelete;
      if (box.HasSelection()) {
        box.Cut();
        StoreContext(s);
        box.Repaint(kRepaintFull);
        s.LastKey = kLastKeyProgram;
        key = kVkDone;
      } else if (CloseUp(s, box)) {
        key = kVkDone;
      }
      return;
    default:
      if (key == kVkInsert && shift == KeyShift::Shift) {
        // The edit box would paste the desktop's clipboard: not into the table.
        s.LastKey = kLastKeyProgram;
        key = kVkDone;
        return;
      }
      if (!typed.empty()) CheckWidthLimit(s, box, key);
      return;
  }
}

void TableTextChanged(Session& s, EditBoxHost& box, const std::string& before, const std::string& after) {
  if (s.LastKey == kLastKeyProgram || s.LastKey == kLastKeyIgnored) return;
  if (!s.CurWin || !s.FirstRow || !s.CurRow || !s.CurCol) return;
  const int key = s.LastKey;
  const bool deletion = key == kKeyBackspace || key == kKeyDelete;
  const bool clipboard = key == kKeyCut || key == kKeyPaste;
  const int caret = box.Caret();
  uzel* const keptCol = s.CurCol;
  const int keptCursorX = s.CursorX;

  // The box gets the table's text back, the caret where it was before the
  // change; a change the table cannot take is refused with a beep, one the
  // base does not allow here silently.
  const auto refuse = [&](bool beep = true) {
    s.CurCol = keptCol;
    s.CursorX = keptCursorX;
    if (beep) s.Platform().Screen().Beep();
    box.PlaceBox();
    int back = caret;
    if (key == kKeyBackspace) back = caret + 1;
    else if (!deletion && !clipboard) back = caret - 1;
    box.SetCaret(std::max(0, back));
  };

  // In a base the gate decides whether the cell may be edited. A condition
  // may still be deleted character by character where typing is refused
  // (the condition row of a base whose records were all deleted shows the
  // type letters).
  if (GateDecides(s) && !BaseActionGate(s, kGateEditCell)) {
    const bool clearingCondition = deletion && s.CurRow == TypesRowOf(s.FirstRow) &&
                                   !GetCellText(s.CurRow, s.CurCol).empty() &&
                                   s.CurWin->Mode != kModeOpenedEmpty;
    if (!clearingCondition) {
      refuse(false);
      box.Repaint(kRepaintFull);
      return;
    }
  }

  std::string text, old;
  if (!Utf8ToCp1251(after, text) || !Utf8ToCp1251(before, old)) {
    refuse();
    return;
  }
  if (!clipboard && !ExpectedChange(key, old, text, caret)) {
    refuse();
    return;
  }

  if (key != kKeyPaste) {
    const int mode = deletion || key == kKeyCut ? kCaretAfter : kCaretBefore;
    CursorFromCellOffset(s, mode, s.CursorX, caret);
  }

  // What the cell will hold: no character our files cannot hold, and no
  // marker of the row format that was not there before.
  int cellStart = 0;
  const std::string content = CellContent(s.CurRow, s.CurCol, cellStart);
  std::string next = content;
  if (!clipboard) {
    // A typed character stands where the box put it, which may be past the
    // end of a full cell (the cursor then stops at the cell's last position).
    const int pos = deletion ? s.CursorX + ColOffset(s) : BoxStart(s) + caret - 1;
    const int at = std::clamp(pos - cellStart, 0, static_cast<int>(content.size()));
    if (deletion) {
      if (at < static_cast<int>(next.size())) next.erase(static_cast<std::size_t>(at), 1);
    } else {
      const char c = text[static_cast<std::size_t>(caret - 1)];
      if (!IsStorableCellText(std::string(1, c), IsHeader(s.CurRow))) {
        refuse();
        return;
      }
      next.insert(static_cast<std::size_t>(at), 1, c);
    }
    if (CountMarkers(next) > CountMarkers(content)) {
      refuse();
      return;
    }
  }
  // The box may show only the visible part of the cell: when it is emptied,
  // the cell still holds what is out of view, and only the character goes.
  if (deletion && text.empty()) {
    std::string rest = next;
    std::erase(rest, ' ');
    if (!rest.empty()) text = rest;
  }

  // The base keeps the row's edit mark and a key cell's old value; a
  // computed cell whose formulas are hidden is not written.
  if (!NoteBaseEdit(s)) {
    refuse(false);
    return;
  }

  const int scrollX = s.ScrollX, scrollY = s.ScrollY;
  const int startBefore = BoxStart(s);
  uzel* row = s.CurRow;
  uzel* col = s.CurCol;
  WriteCellText(s, text, row, col, caret, key);
  NoteCellEdit(s, text, row, col, caret, key);
  MarkModified(s);

  // The box over the cell; the whole table when the box changed its width or
  // the view scrolled.
  const bool resized = box.PlaceBox();
  if (resized || s.ScrollX != scrollX || s.ScrollY != scrollY) box.Repaint(kRepaintFull);
  // The box shows the cell from another position when the view scrolled
  // under it: the caret stays after the same character of the cell.
  const int shift = BoxStart(s) - startBefore;
  if (shift != 0) box.SetCaret(std::max(0, caret - shift));
}

void AddRowNote(Session& s) {
  if (!s.CurRow || !s.CurCol) return;
  const int k = NodeIndex(s.CurRow) + 1;
  LineText& notes = s.CurCol->Text;
  const std::string entry = "#" + std::to_string(k) + "#9" + GetCellText(s.CurRow, s.CurCol) + ";";
  for (const NoteEntry& e : SplitNotes(notes)) {
    if (!e.Numeric) continue;
    if (e.Number == k) return;
    if (e.Number > k) {
      notes.insert(e.Begin, entry);
      return;
    }
  }
  notes += entry;
}

}  // namespace velk::shell
