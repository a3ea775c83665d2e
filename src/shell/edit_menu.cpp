#include "shell/edit_menu.h"

#include <algorithm>

#include "model/find.h"
#include "model/grid.h"
#include "model/nodes.h"
#include "model/registry.h"
#include "model/undo.h"

namespace velk::shell {

void ShowCell(Session& s, uzel* row, uzel* col) {
  okno2* w = s.CurWin;
  if (!w || !row || !col || !s.FirstRow) return;
  const int index = NodeIndex(row);
  int headRows = 0;
  for (const uzel* r = s.FirstRow; r && r->HeadNo != 0; r = r->Next) ++headRows;
  // Header lines never scroll; a body row is brought between the header and
  // the view's last line.
  if (row->HeadNo == 0) {
    if (index < headRows + s.ScrollY) s.ScrollY = index - headRows;
    else if (index > w->ViewRows + s.ScrollY - 1) s.ScrollY = index - w->ViewRows + 1;
    s.ScrollY = std::max(0, s.ScrollY);
  }
  // Fixed columns never scroll; a scrollable one is brought right of the
  // fixed part, its start first when it is wider than the view.
  int start = col->StartPos + 1;
  if (row->HeadNo != 0) {
    uzel* c = col;
    start = HeadCellSpan(c, row);
  }
  if (col->Seq == 0) {
    const int edge = s.FirstRow->NodePos;
    if (col->StartPos - s.ScrollX < edge) s.ScrollX = col->StartPos - edge;
    else if (col->EndPos - s.ScrollX > w->ViewCols) s.ScrollX = std::min(col->EndPos - w->ViewCols, col->StartPos - edge);
    s.ScrollX = std::max(0, s.ScrollX);
  }
  s.CurRow = row;
  s.CurCol = col;
  s.CursorX = start - (col->Seq == 0 ? s.ScrollX : 0);
  s.CursorY = index + 1 - (row->HeadNo == 0 ? s.ScrollY : 0);
  StoreContext(s);
}

void UpdateEditMenu(Session& s, int windows, const okno2* front) {
  ShellState& sh = s.Shell;
  sh.Find1.Enabled = sh.FindNext1.Enabled = sh.FindPrev1.Enabled = windows > 0;
  sh.Undo1.Enabled = windows > 0 && front && CanUndo(*front);
  sh.Redo1.Enabled = windows > 0 && front && CanRedo(*front);
}

FindOutcome FindFromCursor(Session& s, bool backward) {
  FindOutcome out;
  okno2* w = s.CurWin;
  if (!w || !w->FirstRow || s.Find.Text.empty()) return out;
  FindOptions o;
  o.MatchCase = s.Find.MatchCase;
  o.Backward = backward;
  FindHit hit;
  if (!FindCell(*w, s.CurRow, s.CurCol, s.Find.Text, o, hit)) {
    out.Note = kFindNotFound;
    return out;
  }
  ShowCell(s, hit.Row, hit.Col);
  out.Found = true;
  if (hit.Wrapped) out.Note = backward ? kFindWrappedToBottom : kFindWrappedToTop;
  return out;
}

}  // namespace velk::shell
