#include "shell/row_commands.h"

#include "model/editing.h"
#include "model/grid.h"
#include "model/nodes.h"
#include "model/registry.h"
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

bool IsLastFixed(const uzel* col) { return col->Seq != 0 && (!col->Next || col->Next->Seq == 0); }

}  // namespace

CommandOutcome InsertRowCommand(Session& s) {
  if (!LoadTable(s) || !s.Shell.NewRow.Enabled || !EditBoxVisible(s)) return {};
  okno2& w = *s.CurWin;
  const bool header = s.CurRow->HeadNo != 0;
  // A body row must be on the screen; a header must leave the view room.
  if (!header && NodeIndex(s.CurRow) - s.ScrollY + 1 > s.VisRows) return {};
  if (header && w.ViewRows < NodeIndex(s.LastHeadRow) + 3) return {};
  // A cursor on the fixed part's border moves into the fixed part; in a
  // header row it must stand right of that border.
  const int edge = s.FirstRow->NodePos;
  int x = s.CursorX;
  if (x == edge) --x;
  if (header && x < edge) return {};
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
  const bool header = s.CurRow->HeadNo != 0;
  // A header line is not deleted from the fixed part; the only body row and
  // the only header row stay.
  if (header && s.CursorX < s.FirstRow->NodePos) return {};
  if (s.CurRow == s.LastRow && s.CurRow->Prev && s.CurRow->Prev->HeadNo != 0) return {};
  if (s.CurRow == s.FirstRow && s.CurRow->Next && s.CurRow->Next->HeadNo == 0) return {};

  uzel* const col = s.CurCol;
  if (col->Seq != 0 && col != s.LastFixedCol) {
    // The whole node of the current row at this level.
    uzel* bottom = s.CurRow;
    uzel* top = s.CurRow;
    CellExtent(s, bottom, top, col);
    s.CurRow = top;
    if (!Confirmed(s, MsgIcon::Warning, top == bottom ? kDeleteRowQuestion : kDeleteNodeQuestion)) {
      LoadContext(s);  // the record was not touched: the cursor goes back too
      return {};
    }
    int count = NodeIndex(bottom) - NodeIndex(top) + 1;
    // One body row always remains.
    if (bottom == s.LastRow && top->Prev && top->Prev->HeadNo != 0) --count;
    s.CurCol = s.LastFixedCol;
    for (int i = 0; i < count; ++i) DeleteRow(s);
    s.ScrollY = 0;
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
  const okno2& w = *s.CurWin;
  const uzel* col = s.CurCol;
  const int edge = s.FirstRow->NodePos;
  // Locked levels take no new fixed column.
  if (IsLastFixed(col) && w.LevelLock >= kLevelLocked) return {};
  if (s.CurRow->HeadNo != 0 && s.CursorX < edge) return {};
  if (s.LastCol->EndPos >= kMaxTableWidth) return {};
  if (col->Seq != 0) {
    // The scrollable part keeps some room.
    if (w.ViewCols < edge + 6) return {};
  } else if (!(col->EndPos - s.ScrollX > edge && col->StartPos - s.ScrollX - 2 < s.VisCols)) {
    return {};
  }
  int result = 0;
  InsertColumn(s, result);
  if (result == 27) return {};  // cancelled by the user
  return Finish(s, kRepaintAfterInsert);
}

CommandOutcome DeleteColumnCommand(Session& s) {
  if (!LoadTable(s) || !s.Shell.CutCol.Enabled || !EditBoxVisible(s)) return {};
  okno2& w = *s.CurWin;
  uzel* const col = s.CurCol;
  const bool header = s.CurRow->HeadNo != 0;
  const int edge = s.FirstRow->NodePos;
  if (col == s.LastFixedCol) return {};
  if (header && s.CursorX < edge) return {};
  if (header) {
    // Only a header cell of exactly this column goes with it.
    uzel* last = col;
    const int start = HeadCellSpan(last, s.CurRow);
    if (start != col->StartPos + 1 || last->EndPos != col->EndPos) return {};
  }
  // The only fixed column and the only scrollable column stay.
  if (col == s.FirstCol && (!col->Next || col->Next->Seq == 0)) return {};
  if (col == s.LastCol && (!col->Prev || col->Prev->Seq != 0)) return {};
  if (col->Seq == 0) {
    if (s.ScrollX > 0 && !(col->EndPos - s.ScrollX > edge && col->StartPos - s.ScrollX < s.VisCols)) return {};
    // Locked levels: only the last column may go.
    if (w.LevelLock >= kLevelLocked && col != s.LastCol) return {};
  }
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
