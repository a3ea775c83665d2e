#include "base/edit_marks.h"

#include "base/base_layout.h"
#include "calc/formulas.h"
#include "model/base_marks.h"
#include "model/cp1251.h"
#include "model/editing.h"
#include "model/nodes.h"

namespace velk {

namespace {

// While a new base is being defined, a letter typed into the types row (the
// row after TopRow) gives the column its type: '$' is stored as '4'.
void TakeTypeLetter(Session& s, const uzel* row, uzel* col) {
  if (!s.Menu.NewBaseChecked || !s.TopRow || row != s.TopRow->Next) return;
  const std::string t = GetCellText(row, col);
  char k = t.empty() ? '\0' : Cp1251Upper(t.front());
  if (k == '$') k = '4';
  col->Kind = k;
}

// The formula mark, after a cut, a cleared cell or a paste: when the column
// formula check accepts the formula that the first record (the second row
// after the first body row) holds in the column, the formula counts as
// changed: the first record's EditMark becomes 1 and the column's NodePos its
// StartPos. Only a number column holds a formula; other columns are not put
// to the check, so that clearing a cell of an ordinary table (whose columns
// have no type) never reports a text of its third body row as a faulty
// formula.
void MarkColumnFormula(Session& s, uzel* row, uzel* col) {
  if (col->Kind != 'F' && col->Kind != '4' && col->Kind != 'P') return;
  // The row is one of the current table's: its names row is found from the
  // first row, not by walking up from a row far down.
  uzel* names = s.FirstRow ? NamesRowOf(s.FirstRow) : NamesRow(row);
  uzel* first = names && names->Next ? names->Next->Next : nullptr;
  if (!first) return;
  int code = -1;
  if (CheckColumnFormula(s, names, col, code)) {
    SetEditMark(first, kRowEdited);
    col->NodePos = col->StartPos;
  }
}

}  // namespace

void NoteCellEdit(Session& s, const std::string& text, uzel* row, uzel* col, int caret, int key) {
  // What the engine left alone is not noted either.
  if (!row || !col || !s.CurWin || !s.FirstRow) return;
  if (key == kKeyReplace) return;
  if (key == kKeyCut || key == kKeyPaste) {
    if (s.CellClipboard.empty()) return;  // nothing was cut or pasted
    if (key == kKeyCut) {
      MarkColumnFormula(s, row, col);
    } else {
      if (EditMark(row) != kRowInserted) MarkColumnFormula(s, row, col);
      TakeTypeLetter(s, row, col);
    }
    return;
  }
  if (text.empty()) {  // the cell was cleared
    MarkColumnFormula(s, row, col);
    return;
  }
  if (key == kKeyBackspace || key == kKeyDelete) return;
  // A typed character: the one before the caret, never a border.
  if (caret >= 1 && caret <= static_cast<int>(text.size()) && text[static_cast<std::size_t>(caret - 1)] != kBorder)
    TakeTypeLetter(s, row, col);
}

}  // namespace velk
