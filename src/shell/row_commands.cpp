#include "shell/row_commands.h"

#include "model/editing.h"
#include "model/grid.h"
#include "model/nodes.h"
#include "model/registry.h"
#include "model/row_rules.h"
#include "platform/platform.h"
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
  SetToolButtonStates(s, 2);
  return {repaint, true};
}

}  // namespace

CommandOutcome InsertRowCommand(Session& s) {
  if (!LoadTable(s) || !s.Shell.NewRow.Enabled || !EditBoxVisible(s)) return {};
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
  s.CurCol = col;

  w.Modified = 1;
  if (w.GridH + s.LineHeight <= w.ClientH - kScrollBarSize) w.GridH += s.LineHeight;
  return Finish(s, kRepaintAfterInsert);
}

CommandOutcome DeleteRowCommand(Session& s) {
  if (!LoadTable(s)) return {};
  okno2& w = *s.CurWin;
  // A current row below the view: the buttons that need it go off.
  if (NodeIndex(s.CurRow) - s.ScrollY + 1 > w.ViewRows) {
    s.Shell.NewRow.Enabled = s.Shell.NewCol.Enabled = false;
    s.Shell.CutRow.Enabled = s.Shell.CutCol.Enabled = false;
    return {kRepaintAfterDelete, false};
  }
  if (!s.Shell.CutRow.Enabled || !EditBoxVisible(s)) return {};
  if (!DeleteRowAllowed(s)) return {};

  uzel* const col = s.CurCol;
  if (DeletesWholeNode(s)) {
    // The whole node of the current row at this level.
    const NodeRows node = NodeOfCurrentRow(s);
    s.CurRow = node.top;
    if (!Confirmed(s, MsgIcon::Warning, node.top == node.bottom ? kDeleteRowQuestion : kDeleteNodeQuestion)) {
      LoadContext(s);  // the record was not touched: the cursor goes back too
      return {};
    }
    DeleteNodeRows(s, node);
    StoreContext(s);
    LoadContext(s);
    // The node held every body row: the row that remains is emptied.
    if (s.LastHeadRow && s.LastHeadRow->Next == s.LastRow && s.CurRow == s.LastRow) {
      for (uzel* c = s.FirstCol; c; c = c->Next) SetCellText(s, " ", s.CurRow, c);
      s.CurCol = s.FirstCol;
    }
  } else {
    const int keptX = s.CursorX;
    s.CursorX = col->StartPos + 1 - ScrollOf(s, col);
    if (!Confirmed(s, MsgIcon::Confirmation, kDeleteRowQuestion)) {
      s.CursorX = keptX;
      return {};
    }
    DeleteRow(s);
  }
  return Finish(s, kRepaintAfterDelete);
}

CommandOutcome InsertColumnCommand(Session& s) {
  if (!LoadTable(s) || !s.Shell.NewCol.Enabled || !EditBoxVisible(s)) return {};
  if (!InsertColumnAllowed(s)) return {};
  int result = 0;
  InsertColumn(s, result);
  if (result == 27) return {};  // cancelled by the user
  return Finish(s, kRepaintAfterInsert);
}

CommandOutcome DeleteColumnCommand(Session& s) {
  if (!LoadTable(s) || !s.Shell.CutCol.Enabled || !EditBoxVisible(s)) return {};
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

void SetToolButtonStates(Session& s, int wParam) {
  ShellState& sh = s.Shell;
  if (wParam == 1) {
    sh.NewRow.Enabled = sh.NewCol.Enabled = true;
    sh.CutRow.Enabled = sh.CutCol.Enabled = false;
    sh.Table.Enabled = sh.InputBut.Enabled = false;
    sh.FileOpen1.Enabled = sh.Open.Enabled = true;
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
