// Operations on the grid text of a table: header cells that span columns,
// widening a column or inserting a column's text in every line, moving cell
// texts between rows when a row is inserted inside a tall cell, and the
// screen geometry of cells and of the caret.
#pragma once

#include <string>

#include "model/records.h"
#include "model/session.h"

namespace velk {

// Horizontal scroll that applies to `col`: ScrollX for a scrollable column,
// 0 for a fixed one (fixed columns never scroll) and for no column.
inline int ScrollOf(const Session& s, const uzel* col) { return col && col->Seq == 0 ? s.ScrollX : 0; }

// The line position where the edit box's text starts for a cell of `col`
// whose first character position is `cellStart`: the cell's own start, but
// a scrollable cell that starts under the fixed part (the first scrollable
// column always does) shows from the fixed part's border on. Needs the
// context's FirstRow.
inline int EditBoxTextStart(const Session& s, const uzel* col, int cellStart) {
  const int b = ScrollOf(s, col);
  const int edge = s.FirstRow->NodePos;  // right border of the fixed part
  int start = col == s.FirstScrollCol ? edge + 1 : cellStart - b;
  if (col->Seq == 0 && start <= edge) start = edge + 1;
  return start + b;
}

// The cell of `row` that covers the start of `col`: returns the position of
// its first character and moves `col` to the last column the cell spans.
int HeadCellSpan(uzel*& col, const uzel* row);

// Width 1 widens CurCol by `blanks` blanks in every row (in one pass over
// the rows, as that many widenings by one would leave them); width 2 inserts
// the text of a new column (a border and a blank) right of CurCol.
void InsertColumnText(Session& s, int width, int blanks = 1);

void ShiftCellUp(Session& s, uzel*& row, uzel*& stop, uzel*& col);
void ShiftCellDown(Session& s, uzel*& bottom, uzel*& col);
void SplitCellAtCursor(Session& s, uzel* col);
// Code 28: a row inserted in the current group; 62: a new node inserted below.
void MoveCellTexts(Session& s, int code, int inserted);

// Pixel borders and visible text of the cell of `row` (null: only xRight) in
// `col`; `col` is unchanged on return.
void CellGeometry(Session& s, const uzel* row, uzel*& col, int& xLeft, std::string& text, int& xRight);
// The next cell to draw in `row` after `col`, or null.
void NextVisibleCell(Session& s, const uzel* row, uzel*& col);
// In a header row, makes CurCol the column of the header cell holding CursorX.
uzel* SnapCurColToCursor(Session& s);
// Caret codes of CursorFromCellOffset: which character of the current cell
// an edit box caret offset stands for.
inline constexpr int kCaretOnCharacter = 1;  // the one before the caret, the first at offset 0
inline constexpr int kCaretOnCharacterToo = 3;  // the same as kCaretOnCharacter
inline constexpr int kCaretBefore = 4;  // the one before the caret (a typed character)
inline constexpr int kCaretAfter = 5;  // the one after the caret (Delete, cut)

// Window position of caret `offset` inside the current cell, by caret code;
// another code leaves `pos` as it was but for a border under it.
void CursorFromCellOffset(Session& s, int mode, int& pos, int offset);

}  // namespace velk
