/*
 * Decides whether the row and column commands may run, reading the current context of the session,
 * and carries out the deletion of a whole node. Each public check starts with HasTable, because
 * the later tests follow its pointers. For a node, NodeOfCurrentRow measures the lines and
 * DeleteNodeRows then takes that result, so no row may change between the two calls.
 */
#include "model/row_rules.h"

#include "model/editing.h"
#include "model/grid.h"
#include "model/nodes.h"

namespace velk {

namespace {

// Reads CurRow without a null test, so HasTable must have passed first.
bool IsHeader(const Session& s) { return s.CurRow->HeadNo != 0; }

// The right border of the fixed part.
int FixedEdge(const Session& s) { return s.FirstRow->NodePos; }

// Fixed columns have a nonzero Seq and scrollable ones 0, so the last fixed column is the one
// followed by a 0 or by nothing.
bool IsLastFixed(const uzel* col) { return col->Seq != 0 && (!col->Next || col->Next->Seq == 0); }

bool HasTable(const Session& s) {
  return s.CurWin && s.FirstRow && s.LastRow && s.CurRow && s.FirstCol && s.LastCol && s.CurCol && s.LastHeadRow &&
         s.LastFixedCol;
}

}  // namespace

bool InsertRowAllowed(const Session& s, int& cursorX) {
  if (!HasTable(s)) return false;
  const bool header = IsHeader(s);
  // With ScrollY 5 and VisRows 10, index 14 passes (14 - 5 + 1 = 10) and index 15 is refused.
  if (!header && NodeIndex(s.CurRow) - s.ScrollY + 1 > s.VisRows) return false;
  if (header && s.CurWin->ViewRows < NodeIndex(s.LastHeadRow) + 3) return false;
  const int edge = FixedEdge(s);
  int x = s.CursorX;
  // The step left comes before the header test, so a header row also refuses a cursor exactly on
  // the border. `cursorX` is written only on success.
  if (x == edge) --x;
  if (header && x < edge) return false;
  cursorX = x;
  return true;
}

bool DeleteRowAllowed(const Session& s) {
  if (!HasTable(s)) return false;
  const uzel* r = s.CurRow;
  if (IsHeader(s) && s.CursorX < FixedEdge(s)) return false;
  // The last row directly below a header row is the only body row.
  if (r == s.LastRow && r->Prev && r->Prev->HeadNo != 0) return false;
  if (r == s.FirstRow && r->Next && r->Next->HeadNo == 0) return false;
  // A table without rows has nothing left to show or to edit.
  return r->Prev || r->Next;
}

bool DeletesWholeNode(const Session& s) {
  return HasTable(s) && s.CurCol->Seq != 0 && s.CurCol != s.LastFixedCol;
}

NodeRows NodeOfCurrentRow(Session& s) {
  NodeRows node;
  if (!HasTable(s)) return node;
  node.bottom = s.CurRow;
  node.top = s.CurRow;
  CellExtent(s, node.bottom, node.top, s.CurCol);
  node.count = NodeIndex(node.bottom) - NodeIndex(node.top) + 1;
  // A node that covers all body rows gives up one line: three lines give a count of 2.
  if (node.bottom == s.LastRow && node.top->Prev && node.top->Prev->HeadNo != 0) --node.count;
  return node;
}

void DeleteNodeRows(Session& s, const NodeRows& node) {
  if (!node.top) return;
  s.CurRow = node.top;
  s.CurCol = s.LastFixedCol;
  // CurRow is set only once, so the loop relies on DeleteRow leaving it on the next line to
  // delete.
  for (int i = 0; i < node.count; ++i) DeleteRow(s);
  s.ScrollY = 0;
}

bool InsertColumnAllowed(const Session& s) {
  if (!HasTable(s)) return false;
  const uzel* col = s.CurCol;
  const int edge = FixedEdge(s);
  if (IsLastFixed(col) && s.CurWin->LevelLock >= kLevelLocked) return false;
  if (IsHeader(s) && s.CursorX < edge) return false;
  if (s.LastCol->EndPos >= kMaxTableWidth) return false;
  if (col->Seq != 0) return s.CurWin->ViewCols >= edge + 6;
  // With edge 20 and ScrollX 10, a column ending at 30 is hidden behind the fixed part (30 - 10 =
  // 20), while one ending at 31 passes.
  return col->EndPos - s.ScrollX > edge && col->StartPos - s.ScrollX - 2 < s.VisCols;
}

bool DeleteColumnAllowed(const Session& s) {
  if (!HasTable(s)) return false;
  const uzel* col = s.CurCol;
  const int edge = FixedEdge(s);
  if (col == s.LastFixedCol) return false;
  if (IsHeader(s)) {
    if (s.CursorX < edge) return false;
    uzel* last = const_cast<uzel*>(col);  // HeadCellSpan only moves the pointer
    const int start = HeadCellSpan(last, s.CurRow);
    // A header cell spanning several columns starts earlier or ends later than this column and is
    // refused; for StartPos 10 the cell must start at 11.
    if (start != col->StartPos + 1 || last->EndPos != col->EndPos) return false;
  }
  if (col == s.FirstCol && (!col->Next || col->Next->Seq == 0)) return false;
  if (col == s.LastCol && (!col->Prev || col->Prev->Seq != 0)) return false;
  if (col->Seq == 0) {
    // The position is tested only when the table is scrolled sideways.
    if (s.ScrollX > 0 && !(col->EndPos - s.ScrollX > edge && col->StartPos - s.ScrollX < s.VisCols)) return false;
    if (s.CurWin->LevelLock >= kLevelLocked && col != s.LastCol) return false;
  }
  return true;
}

}  // namespace velk
