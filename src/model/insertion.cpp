// The operations that make a table grow: a new line of the current row group
// or a new node, a new column right of the current one, the line break that
// splits a cell at the cursor, and the standard new table.
#include <algorithm>
#include <string>

#include "model/editing.h"
#include "model/grid.h"
#include "model/nodes.h"
#include "model/registry.h"

namespace velk {

namespace {

// Numbers the row group that holds `r` from its line numbers: the rows of a
// run of consecutive LineNo get Seq 1..k, a group of one row Seq 0. Header
// rows and body rows never share a group.
void NumberGroup(uzel* r) {
  if (!r) return;
  const bool header = r->HeadNo != 0;
  const auto sameKind = [header](const uzel* x) { return (x->HeadNo != 0) == header; };
  uzel* first = r;
  while (first->Prev && sameKind(first->Prev) && first->LineNo() - first->Prev->LineNo() == 1) first = first->Prev;
  uzel* last = r;
  while (last->Next && sameKind(last->Next) && last->Next->LineNo() - last->LineNo() == 1) last = last->Next;
  if (first == last) {
    first->Seq = 0;
    return;
  }
  int seq = 0;
  for (uzel* x = first;; x = x->Next) {
    x->Seq = ++seq;
    if (x == last) break;
  }
}

// Links `n` before or after the current row as the list operation does
// (appended after the last row); the rows after n move down by `linesBelow`
// line numbers.
void LinkRow(Session& s, uzel* n, bool before, int linesBelow) {
  uzel* cur = s.CurRow;
  if (!before && cur == s.LastRow) {
    NodeListOp(s, 'I', s.FirstRow, s.LastRow, n);
    return;
  }
  const char kind = cur->Kind;
  if (!before) cur->Kind = 0;
  NodeListOp(s, 'S', s.FirstRow, s.LastRow, n, linesBelow);
  cur->Kind = kind;
}

// Where the node of a row inserted after CurRow starts. A new node at the
// level of a fixed CurCol goes after the whole cell: CurRow moves to the
// cell's last line first.
int NewRowNodePos(Session& s, bool newNode) {
  uzel* cur = s.CurRow;
  uzel* const col = s.CurCol;
  const bool header = cur->HeadNo != 0;
  if (col->Seq == 0) {
    if (header) return s.FirstRow->NodePos;
    uzel* level = nullptr;
    int levelCode = 0;
    FindNodeLevel(s, level, levelCode);
    return levelCode == 12 ? level->StartPos : level->EndPos;
  }
  if (!newNode) {
    if (cur == s.LastRow) return cur->NodePos;
    if (header) return s.FirstRow->NodePos;
    uzel* level = nullptr;
    int levelCode = 0;
    FindNodeLevel(s, level, levelCode);
    return level->EndPos;
  }
  uzel* bottom = cur;
  uzel* top = cur;
  CellExtent(s, bottom, top, col);
  s.CurRow = cur = bottom;
  // The cell texts above the new row close up from the row it follows.
  if (header) s.SplitRow = cur;
  if (cur->Seq != 0 && cur->NodePos < col->StartPos) {
    for (uzel* r = cur; r && r->Seq > 1; r = r->Prev) r->NodePos = col->StartPos;
    if (top->Next && top->Next->NodePos < top->NodePos) top->NodePos = top->Next->NodePos;
  }
  return col->StartPos;
}

// A blank line `width` long with the borders of `like`.
std::string BlankLineLike(const uzel* like, int width) {
  std::string text(static_cast<std::size_t>(width), ' ');
  for (int p = 1; p <= width; ++p)
    if (like->At(p) == kBorder) text[static_cast<std::size_t>(p - 1)] = kBorder;
  return text;
}

// Links the new row `n` next to CurRow with its line number: after it, or
// in its place when CurRow.Kind is 9 (not for the first row), the rows
// after it moving down.
void LinkNewRow(Session& s, uzel* n, bool newNode) {
  uzel* const cur = s.CurRow;
  const bool before = cur->Kind == 9 && cur != s.FirstRow;
  if (!before) {
    const int step = newNode ? 2 : 1;
    n->SetLineNo(cur->LineNo() + step);
    LinkRow(s, n, false, step);
    return;
  }
  // The current row and every row after it move down, a new node keeping
  // two lines from the rows on either side.
  const uzel* prev = cur->Prev;
  const bool prevInGroup = prev && prev->LineNo() == cur->LineNo() - 1;
  n->SetLineNo(newNode && prevInGroup ? cur->LineNo() + 1 : cur->LineNo());
  const int shift = newNode ? n->LineNo() + 2 - cur->LineNo() : 1;
  if (!newNode) {
    n->Seq = cur->Seq;
    // Inserted as the first line of the group, the row carries its start.
    if (!prevInGroup) n->NodePos = cur->NodePos;
  }
  LinkRow(s, n, true, shift);
}

// The view follows the new row at `index`: scrolled when it lies below the
// view, one more row shown otherwise.
void ScrollToNewRow(Session& s, int index) {
  const int viewRows = s.CurWin->ViewRows;
  if (s.CursorY > viewRows) {
    s.ScrollY = s.CursorY - viewRows;
    s.CursorY = index + 1 - s.ScrollY;
    s.VisRows = viewRows;
  } else {
    s.VisRows = std::min(s.VisRows + 1, viewRows);
  }
}

}  // namespace

void InsertRow(Session& s, int code) {
  if (code != kInsertLine && code != kInsertNode) return;
  if (!s.CurRow || !s.CurCol || !s.FirstRow || !s.LastRow || !s.FirstCol || !s.LastCol || !s.CurWin) return;
  const bool newNode = code == kInsertNode;
  s.InsertionCode = newNode ? 26 : 0;
  uzel* const col = s.CurCol;
  const bool header = s.CurRow->HeadNo != 0;
  if (newNode) s.SplitRow = header ? s.CurRow : nullptr;

  auto* n = new uzel;  // Reserved, StartPos, EndPos and Kind 0
  n->NodePos = NewRowNodePos(s, newNode);
  uzel* const cur = s.CurRow;  // a new node goes after the whole cell
  // A further line makes the current row the first line of a group, when it
  // was a group of its own (Seq 0), so that the group reads 1, 2, ...
  if (!newNode && cur->Seq == 0) cur->Seq = 1;
  n->Seq = newNode ? 0 : cur->Seq + 1;
  n->HeadNo = header ? cur->HeadNo + 1 : 0;
  n->Text = BlankLineLike(cur, s.LastCol->EndPos);
  LinkNewRow(s, n, newNode);
  s.CurRow = n;
  const int index = NodeIndex(n);
  s.CursorY = index + 1;

  // The groups around the new row, numbered from their line numbers (a new
  // node inside a group leaves the lines after it a group of their own).
  NumberGroup(n->Prev);
  NumberGroup(n);
  NumberGroup(n->Next);
  if (n->HeadNo != 0) RenumberHeader(s);
  if (newNode && !header && col != s.FirstCol)
    s.SplitRow = n->Next && n->Next->NodePos < n->NodePos ? nullptr : n->Prev;

  ScrollToNewRow(s, index);
  if (newNode && s.SplitRow) MoveCellTexts(s, kInsertNode, s.InsertionCode);
  s.SplitRow = nullptr;
  s.InsertionCode = 26;
  StoreContext(s);
}

void InsertColumn(Session& s, int& result) {
  result = 0;
  if (!s.CurRow || !s.CurCol || !s.FirstRow || !s.FirstCol || !s.CurWin) return;
  if (s.LastCol->EndPos > kMaxLineLength - 2) return;  // the text would not get the column
  // The new column's text goes in after the cell that spans CurCol: in the
  // first line for a row of the first header group (there every line gets
  // the border after the first line's cell), else in the current line.
  const uzel* g = s.CurRow;
  while (g->Seq > 1 && g->Prev) g = g->Prev;
  const uzel* spanRow = g == s.FirstRow ? s.FirstRow : s.CurRow;
  if (spanRow->HeadNo != 0 && s.CurCol != s.LastCol) HeadCellSpan(s.CurCol, spanRow);
  InsertColumnText(s, 2);

  uzel* const cur = s.CurCol;
  auto* n = new uzel;
  n->StartPos = cur->EndPos;
  n->EndPos = cur->EndPos + 2;
  n->Seq = cur->Seq != 0 ? cur->Seq + 1 : 0;
  if (cur == s.LastCol) NodeListOp(s, 'I', s.FirstCol, s.LastCol, n);
  else NodeListOp(s, 'G', s.FirstCol, s.LastCol, n);
  s.CurCol = n;
  for (uzel* c = n->Next; c; c = c->Next) {
    c->StartPos += 2;
    c->EndPos += 2;
  }

  const int viewCols = s.CurWin->ViewCols;
  if (n->Seq != 0) {
    // A new level: the fixed columns are those within the fixed part.
    s.FirstCol->Seq = 1;
    bool fixed = true;
    for (uzel* c = s.FirstCol->Next; c; c = c->Next) {
      fixed = fixed && c->EndPos <= s.FirstRow->NodePos;
      c->Seq = fixed ? c->Prev->Seq + 1 : 0;
    }
  } else if (s.LastCol->EndPos > viewCols) {
    s.ScrollX = s.LastCol->EndPos - viewCols;
  }
  s.VisCols = std::min(s.LastCol->EndPos, viewCols);
  s.CursorX = n->StartPos + 1 - ScrollOf(s, n);
  StoreContext(s);
}

void LineBreak(Session& s) {
  if (!s.CurRow || !s.CurCol || !s.FirstRow || !s.CurWin) return;
  s.InsertionCode = 0;
  uzel* const r0 = s.CurRow;
  if (r0->HeadNo != 0) {
    // A header cell that runs across the edge of the fixed part (a title over
    // the whole table) has no line of its own to break into: the cell moves
    // of a line break would scramble its text, so the break is refused.
    uzel* last = s.CurCol;
    const int start = HeadCellSpan(last, r0);
    const int edge = s.FirstRow->NodePos;
    if (start <= edge && last->EndPos > edge) return;
  }
  const int a = r0->HeadNo != 0 ? 0 : s.ScrollY;
  // A blank last line of the cell takes the text; otherwise the cell gets a
  // further line after its last one.
  uzel* bottom = r0;
  uzel* top = r0;
  CellExtent(s, bottom, top, s.CurCol);
  if (bottom == r0 || !IsCellBlank(s, bottom)) {
    s.CurRow = bottom;
    if (bottom->Seq == 0) bottom->Seq = 1;
    InsertRow(s, kInsertLine);
  }
  s.CursorY = NodeIndex(r0) + 1 - a;
  s.SplitRow = r0;
  MoveCellTexts(s, kInsertLine, s.InsertionCode);
  s.InsertionCode = 26;
  StoreContext(s);
}

void SplitRowIntoNode(Session& s) {
  if (!s.CurRow || !s.CurCol || !s.FirstRow || !s.CurWin) return;
  uzel* const row = s.CurRow;
  uzel* const keptCol = s.CurCol;
  for (uzel* c = keptCol; c; c = c->Next) {
    s.CurCol = c;
    s.CurRow = row;
    // The cursor at the cell's first position, in window positions.
    s.CursorX = c->StartPos + 1 - ScrollOf(s, c);
    LineBreak(s);
  }
  s.CurRow = row;
  s.CurCol = keptCol;
  s.CursorX = keptCol->StartPos + 1 - ScrollOf(s, keptCol);
  row->Seq = 0;
  if (uzel* next = row->Next) {
    // The line below becomes a group of its own.
    next->Seq = 0;
    next->NodePos = keptCol->StartPos;
    ShiftLinesFrom(next, 1);
    NumberGroup(row);
    NumberGroup(next);
    if (row->HeadNo != 0) RenumberHeader(s);
  }
  s.CursorY = NodeIndex(row) + 1 - (row->HeadNo == 0 ? s.ScrollY : 0);
  StoreContext(s);
  LoadContext(s);
}

void InitStandardTable(Session& s) {
  if (s.FirstRow || !s.CurWin) return;
  s.SplitRow = nullptr;
  InitEmptyTable(s);
  uzel* const head = s.FirstRow;
  head->HeadNo = 1;
  head->SetLineNo(2);
  // For a moment the first column is scrollable, so that the second column
  // added after it is a scrollable one.
  s.FirstCol->Seq = 0;
  int result = 0;
  InsertColumn(s, result);

  auto* body = new uzel;
  body->SetLineNo(4);
  body->NodePos = 1;
  body->Text = head->Text;
  for (char& c : body->Text)
    if (c != kBorder) c = ' ';
  NodeListOp(s, 'I', s.FirstRow, s.LastRow, body);
  s.CurRow = body;

  s.FirstCol->Kind = 0;
  s.FirstCol->Seq = 1;
  s.FirstCol->SetLineNo(3);
  head->NodePos = 3;  // the fixed part ends at the first column's right border
  head->HeadNo = 1;

  s.CurCol = s.LastCol;
  s.CursorX = 4;
  s.CursorY = 2;
  s.ScrollX = s.ScrollY = 0;
  s.VisCols = 5;
  StoreContext(s);
  LoadContext(s);
  s.InsertionCode = 26;
}

}  // namespace velk
