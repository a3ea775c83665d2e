#include "shell/row_commands.h"

#include "base/action_gate.h"
#include "base/base_layout.h"
#include "base/column_notes.h"
#include "base/delete_info.h"
#include "model/base_marks.h"
#include "model/editing.h"
#include "model/grid.h"
#include "model/nodes.h"
#include "model/registry.h"
#include "model/row_rules.h"
#include "platform/platform.h"
#include "platform/table_windows.h"
#include "shell/display.h"
#include "shell/messages.h"

namespace velk::shell {

namespace {

using platform::MsgAnswer;
using platform::MsgButtons;
using platform::MsgIcon;

constexpr const char* kDeleteRowQuestion = "Удалять строку?";
constexpr const char* kDeleteNodeQuestion = "Будет удален весь узел(группа строк).Удалять?";
constexpr const char* kDeleteColumnQuestion = "Удалять колонку?";
constexpr const char* kDeleteFromBaseQuestion = "Удалить эту инфомацию из базы?";
constexpr const char* kDeleteFromBaseScrollableQuestion = "Delete this Information from DataBase?";
constexpr const char* kCaptionBaseEmpty = "DB Empty.Input Dates";

// The base window of the active base (its rows have the roles of a base).
bool IsBaseWindow(const Session& s) { return s.CurWin && s.CurWin->Name == kBaseWindowName; }

// The row after the names row: the condition row of a base window (the
// names row found from the first row: the top of a view scrolled down the
// records is a record).
uzel* ConditionRow(const Session& s) {
  uzel* const names = NamesRowOf(s.FirstRow);
  return names ? names->Next : nullptr;
}

// A base window whose records are all gone shows only its names and
// condition rows.
bool BaseWithoutRecords(const Session& s) { return ConditionRow(s) && s.LastRow == ConditionRow(s); }

// The cursor on the first character of the current cell.
void PlaceCursor(Session& s) {
  s.CursorY = NodeIndex(s.CurRow) + 1 - (s.CurRow->IsHeader() ? 0 : s.ScrollY);
  s.CursorX = s.CurCol->StartPos + 1 - ScrollOf(s, s.CurCol);
}

// Loads the context of CurWin; false when it has no table a command can work on.
bool LoadTable(Session& s) {
  if (!s.CurWin || !s.CurWin->FirstRow) return false;
  LoadContext(s);
  return s.FirstRow && s.LastRow && s.CurRow && s.FirstCol && s.LastCol && s.CurCol && s.LastHeadRow &&
         s.LastFixedCol;
}

bool Confirmed(Session& s, MsgIcon icon, const char* question) {
  return s.Messages().Show(icon, MsgButtons::OkCancel, question) == MsgAnswer::Ok;
}

// The end of every command that changed the table.
CommandOutcome Finish(Session& s, int repaint) {
  s.CurWin->Modified = 1;
  StoreContext(s);
  LoadContext(s);
  SetToolButtonStates(s, IsBaseWindow(s) ? 3 : 2);
  return {repaint, true};
}

}  // namespace

CommandOutcome InsertRowCommand(Session& s) {
  if (!LoadTable(s)) return {};
  const bool base = IsBaseWindow(s);
  if (base && !BaseActionGate(s, kGateInsertRow)) return {};
  if (!s.Shell.NewRow.Enabled || !EditBoxVisible(s)) return {};
  okno2& w = *s.CurWin;
  const bool header = s.CurRow->HeadNo != 0;
  int x = s.CursorX;
  if (!InsertRowAllowed(s, x)) return {};
  s.CursorX = x;

  // In a scrollable column of a body row the new node is one of the last
  // fixed level.
  uzel* const col = s.CurCol;
  if (col->Seq == 0 && !header) s.CurCol = s.LastFixedCol;
  InsertRow(s, kInsertNode);
  uzel* const fresh = s.CurRow;
  uzel* const level = s.CurCol->IsFixed() ? s.CurCol : s.LastFixedCol;
  s.CurCol = col;

  // A base window's new row is an inserted record at its level; the notes of
  // the rows below it take their new row numbers.
  if (base && fresh && !fresh->IsHeader()) {
    SetEditMark(fresh, kRowInserted);
    SetInsertPos(fresh, level->StartPos);
    if (s.Menu.OpenBaseChecked) {
      int err = 0;
      RenumberNotes(s, +1, err, level, fresh);
    }
  }

  w.Modified = 1;
  if (w.GridH + s.LineHeight <= w.ClientH - kScrollBarSize) w.GridH += s.LineHeight;
  return Finish(s, kRepaintAfterInsert);
}

namespace {

// After DeleteBaseInformation removed rows of the base window (and their
// node from the stored base): the cursor goes to the first record, or to the
// condition row of a base left without records.
CommandOutcome AfterBaseDeletion(Session& s, platform::TableWindows* windows) {
  okno2& w = *s.CurWin;
  w.Modified = 1;
  uzel* const cond = ConditionRow(s);
  if (BaseWithoutRecords(s)) {
    s.Shell.Windows[w.Handle].Caption = kCaptionBaseEmpty;
    s.CurCol = s.FirstCol;
    s.CurRow = s.LastRow;
    PlaceCursor(s);
    StoreContext(s);
    w.Mode = kModeEditing;
    s.Shell.NewRow.Enabled = false;
    if (s.FirstWin) s.FirstWin->BaseState = kBaseHasNoRecords;
  } else {
    s.CurRow = cond->Next;
    PlaceCursor(s);
    StoreContext(s);
    // The first record may have changed: the formula display follows it.
    if (windows) windows->Send(w.Handle, kMsgFormulas, 0);
    s.CurWin = &w;
    LoadContext(s);
    BaseActionGate(s, kGateDeleteRow);
    // The deletion is in the stored-base sheet already, which stays marked
    // changed until the general input writes it to the file.
  }
  StoreContext(s);
  LoadContext(s);
  SetToolButtonStates(s, 3);
  CommandOutcome out{kRepaintAfterDelete, true};
  out.StoredBaseChanged = true;
  return out;
}

// The question before the information under the cursor goes from the base.
const char* BaseDeletionQuestion(Session& s) {
  if (!s.CurCol->IsFixed()) return kDeleteFromBaseScrollableQuestion;
  uzel* bottom = s.CurRow;
  uzel* top = s.CurRow;
  CellExtent(s, bottom, top, s.CurCol);
  return top == bottom ? kDeleteFromBaseQuestion : kDeleteNodeQuestion;
}

}  // namespace

CommandOutcome DeleteRowCommand(Session& s) { return DeleteRowCommand(s, nullptr); }

CommandOutcome DeleteRowCommand(Session& s, platform::TableWindows* windows) {
  if (!LoadTable(s)) return {};
  okno2& w = *s.CurWin;
  // A current row below the view: the buttons that need it go off.
  if (NodeIndex(s.CurRow) - s.ScrollY + 1 > w.ViewRows) {
    s.Shell.NewRow.Enabled = s.Shell.NewCol.Enabled = false;
    s.Shell.CutRow.Enabled = s.Shell.CutCol.Enabled = false;
    return {kRepaintAfterDelete, false};
  }
  const bool base = IsBaseWindow(s);
  uzel* const cond = ConditionRow(s);
  // A saved record of an opened base: the information goes from the base
  // itself, at once. Declined, or not found in the base, the row may still
  // leave the window alone.
  if (base && s.Menu.OpenBaseChecked && !DefiningNewBase(w.Mode) && cond && !s.CurRow->IsHeader() &&
      NodeIndex(s.CurRow) > NodeIndex(cond) && EditMark(s.CurRow) != kRowInserted && s.Shell.CutRow.Enabled &&
      EditBoxVisible(s)) {
    if (Confirmed(s, MsgIcon::Warning, BaseDeletionQuestion(s))) {
      s.CursorX = s.CurCol->StartPos + 1 - ScrollOf(s, s.CurCol);
      StoreContext(s);
      int count = 0;
      DeleteBaseInformation(s, count);
      if (count > 0) return AfterBaseDeletion(s, windows);
      if (count < 0) {
        LoadContext(s);
        return {};
      }
    }
    LoadContext(s);
  }
  if (base && !BaseActionGate(s, kGateDeleteRow)) return {};
  // The names row and the condition row make the layout of a base.
  if (base && cond && (s.CurRow == cond->Prev || s.CurRow == cond)) return {};
  if (!s.Shell.CutRow.Enabled || !EditBoxVisible(s)) return {};
  if (!DeleteRowAllowed(s)) return {};

  uzel* const col = s.CurCol;
  if (DeletesWholeNode(s)) {
    // The whole node of the current row at this level.
    const NodeRows node = NodeOfCurrentRow(s);
    if (base && !node.top->IsHeader() && DeletionLosesKeyChange(s, node.top, node.bottom)) {
      s.Messages().Show(MsgIcon::Information, MsgButtons::Ok, kKeyChangeWouldBeLost);
      return {};
    }
    s.CurRow = node.top;
    if (!Confirmed(s, MsgIcon::Warning, node.top == node.bottom ? kDeleteRowQuestion : kDeleteNodeQuestion)) {
      LoadContext(s);  // the record was not touched: the cursor goes back too
      return {};
    }
    if (base && !s.CurRow->IsHeader()) {
      // The column notes of the rows below keep in step with them.
      s.CurCol = s.LastFixedCol;
      DeleteBaseWindowRows(s, node.top, node.count);
      s.ScrollY = 0;
      PlaceCursor(s);
    } else {
      DeleteNodeRows(s, node);
    }
    StoreContext(s);
    LoadContext(s);
    // The node held every body row: the row that remains is emptied.
    if (s.LastHeadRow && s.LastHeadRow->Next == s.LastRow && s.CurRow == s.LastRow) {
      for (uzel* c = s.FirstCol; c; c = c->Next) SetCellText(s, " ", s.CurRow, c);
      s.CurCol = s.FirstCol;
    }
  } else {
    if (base && !s.CurRow->IsHeader() && DeletionLosesKeyChange(s, s.CurRow, s.CurRow)) {
      s.Messages().Show(MsgIcon::Information, MsgButtons::Ok, kKeyChangeWouldBeLost);
      return {};
    }
    const int keptX = s.CursorX;
    s.CursorX = col->StartPos + 1 - ScrollOf(s, col);
    if (!Confirmed(s, MsgIcon::Confirmation, kDeleteRowQuestion)) {
      s.CursorX = keptX;
      return {};
    }
    if (base && !s.CurRow->IsHeader()) {
      DeleteBaseWindowRows(s, s.CurRow, 1);
      s.CurCol = col;
      PlaceCursor(s);
    } else {
      DeleteRow(s);
    }
  }
  // An opened base whose window shows no record any more.
  if (base && s.Menu.OpenBaseChecked && BaseWithoutRecords(s)) {
    s.CurCol = s.FirstCol;
    PlaceCursor(s);
    StoreContext(s);
    if (s.FirstWin) s.FirstWin->BaseState = kBaseHasNoRecords;
  }
  return Finish(s, kRepaintAfterDelete);
}

CommandOutcome InsertColumnCommand(Session& s) {
  if (!LoadTable(s) || !s.Shell.NewCol.Enabled || !EditBoxVisible(s)) return {};
  if (IsBaseWindow(s) && !BaseActionGate(s, kGateInsertColumn)) return {};
  if (!InsertColumnAllowed(s)) return {};
  int result = 0;
  InsertColumn(s, result);
  if (result == 27) return {};  // cancelled by the user
  return Finish(s, kRepaintAfterInsert);
}

CommandOutcome DeleteColumnCommand(Session& s) {
  if (!LoadTable(s)) return {};
  if (IsBaseWindow(s) && !BaseActionGate(s, kGateDeleteColumn)) return {};
  if (!s.Shell.CutCol.Enabled || !EditBoxVisible(s)) return {};
  okno2& w = *s.CurWin;
  if (!DeleteColumnAllowed(s)) return {};
  if (!Confirmed(s, MsgIcon::Confirmation, kDeleteColumnQuestion)) return {};

  DeleteColumn(s);
  w.Modified = 1;
  const int scrollX = s.LastCol->EndPos < w.ViewCols ? 0 : s.LastCol->EndPos - w.ViewCols;
  if (scrollX != s.ScrollX) {
    s.ScrollX = scrollX;
    // The cursor stays at the end of the column the deletion made current.
    s.CursorX = s.CurCol->EndPos - 1 - ScrollOf(s, s.CurCol);
  }
  return Finish(s, kRepaintAfterDelete);
}

namespace {

// The buttons of the base window of CurWin, by its Mode.
void BaseButtonStates(Session& s) {
  ShellState& sh = s.Shell;
  if (!s.CurWin || !s.CurWin->FirstRow) return;
  if (s.FirstRow != s.CurWin->FirstRow) LoadContext(s);
  if (!s.CurRow || !s.CurCol || !s.TopRow || !s.LastFixedCol || !s.LastRow || !s.LastHeadRow) return;
  const okno2& w = *s.CurWin;
  uzel* const types = s.TopRow->Next;
  const bool header = s.CurRow->IsHeader();
  const bool beyondView = NodeIndex(s.CurRow) + 1 - s.ScrollY > w.ViewRows;
  // The table has rows after the types (condition) row.
  const bool rec = types && NodeIndex(s.LastRow) > NodeIndex(types);
  const bool emptyBase = s.FirstWin && s.FirstWin->BaseState == kBaseHasNoRecords;
  auto newBase = [&](bool on) { sh.NewBase.Enabled = sh.NewBase1.Enabled = on; };
  auto computedFixed = [&] {
    if (!s.CurCol->IsFixed()) return false;
    int code = 0;
    return IsComputedColumn(s, s.CurCol, code);
  };

  switch (w.Mode) {
    case kModeNewBase:
    case kModeNewBaseFromOpen: {
      newBase(false);
      sh.Table.Enabled = false;
      sh.InputBut.Enabled = s.CurRow == s.TopRow;
      if (s.ScrollY == 0 && !header) {
        if (s.CurRow == types) {
          sh.CutRow.Enabled = false;
          sh.NewRow.Enabled = s.CurCol == s.FirstCol;
        } else {
          const bool singleBody = s.LastHeadRow->Next == s.LastRow;
          sh.CutRow.Enabled = !(singleBody || s.CurRow == s.TopRow);
        }
      } else {
        sh.CutRow.Enabled = !header;
      }
      if (s.CurCol == s.LastFixedCol) sh.CutCol.Enabled = false;
      else if (!s.CurCol->IsFixed()) sh.CutCol.Enabled = s.LastFixedCol->Next != s.LastCol;
      else sh.CutCol.Enabled = s.LastFixedCol->Seq != 2;
      break;
    }
    // The cursor left on the condition row by a general input (Mode 19) is
    // in a base open for editing too, as the gate takes it.
    case kModeEditing:
    case kModeOnConditionRow:
      sh.NewCol.Enabled = sh.CutCol.Enabled = false;
      if (emptyBase) {
        newBase(false);
        sh.CutRow.Enabled = false;
        sh.Table.Enabled = rec;
        if (s.CurRow == types) {
          sh.InputBut.Enabled = false;
          sh.NewRow.Enabled = true;
        } else if (s.CurRow == s.TopRow) {
          sh.InputBut.Enabled = rec;
        } else {
          sh.InputBut.Enabled = false;
          sh.CutRow.Enabled = sh.NewRow.Enabled = !(header || beyondView);
        }
        break;
      }
      if (rec) {
        if (s.BaseBuilding == 1) newBase(false);
        sh.Table.Enabled = true;
      } else {
        sh.Table.Enabled = false;
      }
      sh.InputBut.Enabled = s.CurRow == s.TopRow;
      // Above the condition row nothing more changes.
      if (header || !types || NodeIndex(s.CurRow) < NodeIndex(types)) break;
      {
        const bool computed = computedFixed();
        sh.NewRow.Enabled = s.CurRow == types ? s.CurCol == s.FirstCol : !computed;
        sh.CutRow.Enabled = !(s.CurRow == types && s.ScrollY == 0);
        if (beyondView) sh.NewRow.Enabled = sh.CutRow.Enabled = false;
        if (computed) sh.NewRow.Enabled = false;
      }
      break;
    case kModeOpenedEmpty:
      newBase(false);
      sh.CutRow.Enabled = sh.NewCol.Enabled = sh.CutCol.Enabled = sh.Table.Enabled = false;
      sh.NewRow.Enabled = s.CurRow == types && s.CurCol == s.FirstCol;
      sh.InputBut.Enabled = s.CurRow == s.TopRow && !emptyBase;
      break;
    default:
      break;
  }
}

}  // namespace

void SetToolButtonStates(Session& s, int wParam) {
  ShellState& sh = s.Shell;
  if (wParam == 1) {
    sh.NewRow.Enabled = sh.NewCol.Enabled = true;
    sh.CutRow.Enabled = sh.CutCol.Enabled = false;
    sh.Table.Enabled = sh.InputBut.Enabled = false;
    sh.FileOpen1.Enabled = sh.Open.Enabled = true;
    return;
  }
  if (wParam == 3) {
    BaseButtonStates(s);
    return;
  }
  if (wParam != 2) return;
  sh.Table.Enabled = false;
  sh.InputBut.Enabled = false;
  if (!s.CurWin || !s.CurWin->FirstRow) return;
  if (s.FirstRow != s.CurWin->FirstRow) LoadContext(s);
  if (!s.CurRow || !s.CurCol || !s.LastHeadRow || !s.LastFixedCol) return;
  const bool beyondView = NodeIndex(s.CurRow) + 1 - s.ScrollY > s.CurWin->ViewRows;
  sh.NewRow.Enabled = sh.NewCol.Enabled = !beyondView;
  sh.CutRow.Enabled = s.LastHeadRow->Next != s.LastRow;
  const bool onlyScrollable = s.CurCol->Seq == 0 && s.LastFixedCol->Next == s.LastCol;
  sh.CutCol.Enabled = !(s.CurCol == s.LastFixedCol || onlyScrollable || beyondView);
}

}  // namespace velk::shell
