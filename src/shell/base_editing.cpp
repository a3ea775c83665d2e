#include "shell/base_editing.h"

#include <algorithm>

#include "base/action_gate.h"
#include "base/base_layout.h"
#include "base/column_notes.h"
#include "model/nodes.h"
#include "model/registry.h"
#include "shell/keys.h"

namespace velk::shell {

namespace {

// The rows of the base window's layout, whatever the view's scroll.
struct Layout {
  uzel* names = nullptr;
  uzel* cond = nullptr;
  uzel* first = nullptr;
  explicit Layout(const Session& s) {
    names = NamesRowOf(s.FirstRow);
    cond = names ? names->Next : nullptr;
    first = cond ? cond->Next : nullptr;
  }
};

bool Computed(Session& s, uzel* col) {
  int code = 0;
  return IsComputedColumn(s, col, code);
}

void SetCaption(Session& s, const char* text) { s.Shell.Windows[s.CurWin->Handle].Caption = text; }

// The first entry of the current column's notes is the current row's.
bool FirstNoteIsThisRow(const Session& s) {
  const std::vector<NoteEntry> entries = SplitNotes(s.CurCol->Text);
  return !entries.empty() && entries.front().Numeric && entries.front().Number == NodeIndex(s.CurRow) + 1;
}

}  // namespace

bool IsBaseWindow(const Session& s) { return s.CurWin && s.CurWin->Name == kBaseWindowName; }

bool InOpenedBase(const Session& s) { return IsBaseWindow(s) && s.Menu.OpenBaseChecked; }

bool GateDecides(const Session& s) {
  return IsBaseWindow(s) && (s.Menu.OpenBaseChecked || s.Menu.NewBaseChecked);
}

bool EmptyBase(const Session& s) {
  if (!IsBaseWindow(s)) return false;
  if (s.CurWin->Mode == kModeOpenedEmpty) return true;
  return s.FirstWin && s.FirstWin->Mode == kModeOpenedEmpty && s.FirstWin->BaseState == kBaseHasNoRecords;
}

bool NoteBaseEdit(Session& s) {
  if (!InOpenedBase(s) || !s.CurRow || !s.CurCol || s.CurRow->IsHeader()) return true;
  const Layout l(s);
  if (!l.cond || NodeIndex(s.CurRow) < NodeIndex(l.cond) || EditMark(s.CurRow) == kRowInserted) return true;
  const bool fixed = s.CurCol->IsFixed();
  if (s.CurRow == l.first) {
    // The first record holds the formulas of the computed columns: a computed
    // cell is changed only while the formulas are shown. A cell that has
    // passed once (its old value noted, its formula marked) is not asked
    // again.
    const bool passed = fixed ? FirstNoteIsThisRow(s) : s.CurCol->NodePos != 0;
    if (!passed) {
      if (Computed(s, s.CurCol) && !s.Shell.RadBut.Down) {
        s.Messages().Inform(kComputedFieldMessage);
        return false;
      }
      if (fixed) AddRowNote(s);
      else s.CurCol->NodePos = s.CurCol->StartPos;
    }
  } else if (s.CurRow != l.cond && fixed) {
    // A key cell keeps the value it had before its first edit.
    AddRowNote(s);
  }
  SetEditMark(s.CurRow, kRowEdited);
  return true;
}

void BaseButtonsAfterColumnMove(Session& s) {
  if (!InOpenedBase(s)) return;
  ShellState& sh = s.Shell;
  const bool computed = Computed(s, s.CurCol);
  if (s.ScrollY > 0) {
    sh.NewRow.Enabled = sh.CutRow.Enabled = !computed;
    return;
  }
  const Layout l(s);
  if (l.cond && !s.CurRow->IsHeader() && NodeIndex(s.CurRow) > NodeIndex(l.cond)) {
    sh.NewRow.Enabled = !computed;
    sh.CutRow.Enabled = true;
  } else if (s.CurRow == l.cond && s.CurCol == s.FirstCol) {
    sh.NewRow.Enabled = true;
    sh.CutRow.Enabled = false;
  } else {
    sh.NewRow.Enabled = sh.CutRow.Enabled = false;
  }
}

void ToTopOfBaseCell(Session& s) {
  if (!IsBaseWindow(s) || !s.CurCol->IsFixed() || s.CurRow->IsHeader()) return;
  uzel* bottom = s.CurRow;
  uzel* top = nullptr;
  CellExtent(s, bottom, top, s.CurCol);
  if (!top || top == s.CurRow) return;
  s.CurRow = top;
  // A cell that begins above the view brings the view up to its first row.
  if (s.TopRow && s.ScrollY > 0 && NodeIndex(top) < NodeIndex(s.TopRow)) {
    s.ScrollY = std::max(0, s.ScrollY - (NodeIndex(s.TopRow) - NodeIndex(top)));
    StoreContext(s);
    LoadContext(s);
  }
}

void BaseAfterFirstRowOfArea(Session& s) {
  if (!GateDecides(s)) return;
  ShellState& sh = s.Shell;
  ToTopOfBaseCell(s);
  if (s.ScrollY > 0 || s.CurRow != s.TopRow) {
    sh.InputBut.Enabled = false;
    sh.NewRow.Enabled = sh.CutRow.Enabled = true;
    SetCaption(s, kCaptionEditDates);
  } else {
    sh.InputBut.Enabled = true;
    sh.NewRow.Enabled = sh.CutRow.Enabled = false;
    SetCaption(s, kCaptionInputDates);
  }
  if (s.CurCol->IsFixed() && Computed(s, s.CurCol)) sh.NewRow.Enabled = false;
}

void BaseAfterLastRowOfArea(Session& s) {
  if (!GateDecides(s)) return;
  ShellState& sh = s.Shell;
  ToTopOfBaseCell(s);
  if (s.ScrollY > 0) {
    sh.NewRow.Enabled = sh.CutRow.Enabled = true;
    sh.InputBut.Enabled = false;
  } else if (s.CurRow == s.TopRow) {
    sh.InputBut.Enabled = true;
  } else if (!s.CurRow->IsHeader()) {
    sh.NewRow.Enabled = true;
    const Layout l(s);
    // Without a record the cursor stands on the condition row: a new row is
    // inserted there from the root column.
    if (l.cond && NodeIndex(s.LastRow) == NodeIndex(l.cond)) {
      s.CurCol = s.FirstCol;
      s.CursorX = s.CurCol->StartPos + 1;
      sh.CutRow.Enabled = false;
    } else {
      sh.CutRow.Enabled = true;
    }
    sh.InputBut.Enabled = false;
  }
  SetCaption(s, sh.InputBut.Enabled ? kCaptionInputDates : kCaptionEditDates);
  if (s.CurCol->IsFixed() && Computed(s, s.CurCol)) sh.NewRow.Enabled = false;
}

}  // namespace velk::shell
