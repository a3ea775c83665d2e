#include "model/nodes.h"

namespace velk {

namespace {

// A row about to be freed is no longer where any window's view starts.
void ForgetRow(Session& s, const uzel* row) {
  for (okno2* w = s.FirstWin; w; w = w->NextWin)
    if (w->TopRowSeen == row) w->TopRowSeen = nullptr;
}

void FixedColsFrom(uzel* first) {
  if (!first) return;
  first->Seq = 1;
  for (uzel* c = first->Next; c && c->Seq != 0; c = c->Next) c->Seq = c->Prev->Seq + 1;
}

void DeleteColumnNode(uzel*& first, uzel*& last, uzel*& node) {
  uzel* n = node;
  if (n == first) {
    // The first column goes only when a fixed column can take its place.
    if (!n->Next || n->Next->Seq == 0) return;
    first = n->Next;
    first->Prev = nullptr;
    delete n;
    node = first;
    FixedColsFrom(first);
    RenumberIndexFrom(first);
    return;
  }
  if (n == last) {
    last = n->Prev;
    last->Next = nullptr;
    delete n;
    node = last;
    return;
  }
  uzel* prev = n->Prev;
  uzel* next = n->Next;
  prev->Next = next;
  next->Prev = prev;
  delete n;
  RenumberIndexFrom(next);
  node = next->Seq != 0 ? next : prev;
  FixedColsFrom(first);
}

// Deleting the first row in front of the body leaves no table: the remaining
// rows and the record's columns go with it.
void EmptyTable(Session& s, uzel*& first, uzel*& last, uzel*& node) {
  uzel* n = node;
  okno2* w = s.CurWin;
  const bool recordRows = w && w->FirstRow == n;
  for (okno2* o = s.FirstWin; o; o = o->NextWin) o->TopRowSeen = nullptr;
  FreeNodeList(n);
  node = first = last = nullptr;
  s.FirstRow = s.CurRow = s.LastRow = nullptr;
  if (recordRows) w->FirstRow = w->LastRow = w->CurRow = nullptr;
  if (w && w->FirstCol) {
    if (s.FirstCol == w->FirstCol) s.FirstCol = s.LastCol = s.CurCol = nullptr;
    FreeNodeList(w->FirstCol);
    w->FirstCol = w->LastCol = w->CurCol = nullptr;
  }
}

void DeleteRowNode(Session& s, uzel*& first, uzel*& last, uzel*& node) {
  uzel* n = node;
  ForgetRow(s, n);
  if (n == last) {
    last = n->Prev;
    if (!last) {
      first = nullptr;
      delete n;
      node = nullptr;
      return;
    }
    last->Next = nullptr;
    delete n;
    node = last;
    if (node->Seq == 1) node->Seq = 0;
    return;
  }
  if (n == first && n->Next->HeadNo == 0) {
    EmptyTable(s, first, last, node);
    return;
  }

  const bool header = n->HeadNo != 0;
  const int saved = n->NodePos;
  // Only the first row of a group holds the start of its tree node; a later
  // row's neighbour below belongs to another group, whose level stays.
  const bool groupStart = n->Seq <= 1;
  int lvl = 0;
  int d = 2;
  if (n->Seq != 0) {
    uzel* bottom = n;
    uzel* top = n;
    CellExtent(s, bottom, top, s.LastCol);
    if (bottom->LineNo - top->LineNo == 1) {
      (bottom == n ? top : bottom)->Seq = 0;
      lvl = 0;
    } else {
      lvl = n->Seq;
    }
    d = 1;
  }
  // A row of a multi-row group takes one line; a single-row group also the
  // ruled line after it: the rows below move up by that many line numbers
  // (in the same walk that gives them their Index, once n is unlinked).
  const int lines = first == s.FirstRow ? -d : 0;

  if (n == first) {
    first = n->Next;
    first->Prev = nullptr;
    delete n;
    RenumberIndexFrom(first, lines);
    node = first;
    // The first row carries the right edge of the fixed part.
    first->NodePos = saved;
    if (first->Seq != 0) {
      if (!first->Next || first->Next->LineNo == first->LineNo + 2) first->Seq = 0;
      else RenumberGroup(s, first);
    }
    if (first == s.FirstRow) RenumberHeader(s);
    return;
  }

  uzel* prev = n->Prev;
  uzel* next = n->Next;
  prev->Next = next;
  next->Prev = prev;
  delete n;
  RenumberIndexFrom(next, lines);
  if (header) {
    node = lvl == 1 ? next : prev;
    if (lvl != 0) RenumberGroup(s, node);
    RenumberHeader(s);
  } else if (lvl <= 1) {
    node = next;
    // The first line of a larger group went: the rest of the group is
    // numbered from 1 again here, whichever command deleted it.
    if (lvl == 1) RenumberGroup(s, node);
  } else {
    node = prev;
    RenumberGroup(s, node);
  }
  // A following descendant takes over the deleted row's node position.
  if (!groupStart) return;
  if (saved > node->NodePos) {
    if (node->Prev) node = node->Prev;
  } else {
    node->NodePos = saved;
  }
}

}  // namespace

void NodeListOp(Session& s, char op, uzel*& first, uzel*& last, uzel*& node, int linesBelow) {
  switch (op) {
    case 'I':
      node->Prev = last;
      node->Next = nullptr;
      node->Index = !last ? 0 : last->Index >= 0 ? last->Index + 1 : -1;
      if (last) last->Next = node; else first = node;
      last = node;
      return;
    case 'F':
      if (node != first || !node->Next) return;
      ForgetRow(s, node);
      first = node->Next;
      first->Prev = nullptr;
      delete node;
      node = first;
      RenumberIndexFrom(first);
      return;
    case 'O':
      if (!node) return;
      if (first && first == s.FirstCol) DeleteColumnNode(first, last, node);
      else DeleteRowNode(s, first, last, node);
      return;
    case 'G': {
      uzel* c = s.CurCol;
      node->Prev = c;
      node->Next = c->Next;
      if (c->Next) c->Next->Prev = node;
      c->Next = node;
      if (last == c) last = node;
      if (s.LastCol == c) s.LastCol = node;
      RenumberIndexFrom(node);
      return;
    }
    case 'S': {
      uzel* r = s.CurRow;
      if (r->Kind == 9) {
        node->Next = r;
        node->Prev = r->Prev;
        if (r->Prev) r->Prev->Next = node;
        r->Prev = node;
        if (first == r) first = node;
        if (s.FirstRow == r) s.FirstRow = node;
      } else {
        node->Prev = r;
        node->Next = r->Next;
        if (r->Next) r->Next->Prev = node;
        r->Next = node;
        if (last == r) last = node;
        if (s.LastRow == r) s.LastRow = node;
      }
      node->Index = node->Prev ? NodeIndex(node->Prev) + 1 : 0;
      RenumberIndexFrom(node->Next, linesBelow);
      return;
    }
    default:
      return;
  }
}

const uzel* NamesRow(const uzel* row) {
  if (!row) return nullptr;
  // From a header row it lies below; from a body row it is the row after the
  // last header row (the first row when there is no header).
  if (row->HeadNo != 0) {
    while (row && row->HeadNo != 0) row = row->Next;
    return row;
  }
  while (row->Prev && row->Prev->HeadNo == 0) row = row->Prev;
  return row;
}

uzel* NamesRow(uzel* row) { return const_cast<uzel*>(NamesRow(static_cast<const uzel*>(row))); }

int NodeIndex(const uzel* node) {
  if (!node) return 0;
  if (node->Index >= 0) return node->Index;
  return CountNodesBefore(node);
}

int CountNodesBefore(const uzel* node) {
  int i = 0;
  if (!node) return 0;
  for (const uzel* p = node->Prev; p; p = p->Prev) ++i;
  return i;
}

void RenumberIndexFrom(uzel* node, int lines) {
  if (!node) return;
  int i = node->Prev ? NodeIndex(node->Prev) + 1 : 0;
  if (lines != 0) {
    for (; node; node = node->Next) {
      node->Index = i++;
      node->LineNo += lines;
    }
    return;
  }
  // Past the first node that already has its index the rest have theirs
  // (or are not known, which is also sound).
  for (; node && node->Index != i; node = node->Next) node->Index = i++;
}

void InitEmptyTable(Session& s) {
  auto* col = new uzel;
  col->StartPos = 1;
  col->EndPos = 3;
  col->Seq = 1;
  NodeListOp(s, 'I', s.FirstCol, s.LastCol, col);
  auto* row = new uzel;
  row->Text = {kBorder, ' ', kBorder};
  NodeListOp(s, 'I', s.FirstRow, s.LastRow, row);
  s.CurRow = s.LastRow;
  s.CurCol = s.LastCol;
  s.VisCols = s.LastCol->EndPos;
}

uzel* RenumberGroup(Session& s, uzel* r) {
  while (r != s.FirstRow && r->Prev && r->LineNo - r->Prev->LineNo == 1) r = r->Prev;
  if (!r->Next || r->Next->LineNo != r->LineNo + 1) {
    // A group of one row has Seq 0.
    r->Seq = 0;
    return r;
  }
  r->Seq = 1;
  r = r->Next;
  for (;;) {
    r->Seq = r->Prev->Seq + 1;
    if (!r->Next) break;
    if (r->Next->LineNo == r->LineNo + 1) {
      r = r->Next;
      continue;
    }
    if (r->Next->Seq != 1) r->Next->Seq = 0;
    break;
  }
  return r;
}

void RenumberHeader(Session& s) {
  uzel* r = s.FirstRow;
  if (!r) return;
  r->HeadNo = 1;
  for (r = r->Next; r; r = r->Next) {
    if (r->HeadNo == 0) {
      if (s.FirstCol) s.FirstCol->LineNo = r->Prev->LineNo + 1;
      return;
    }
    r->HeadNo = r->Prev->HeadNo + 1;
  }
}

void RenumberFixedCols(Session& s) { FixedColsFrom(s.FirstCol); }

bool CellExtent(Session& s, uzel*& bottom, uzel*& top, const uzel* col) {
  if (bottom->HeadNo != 0) {
    if (col->Seq != 0) {
      // A fixed column's header cell spans the whole header.
      while (bottom->Next && bottom->Next->HeadNo != 0) bottom = bottom->Next;
      top = s.FirstRow;
      return true;
    }
    if (bottom->Seq != 0) {
      while (bottom->Next && bottom->Next->HeadNo != 0 && bottom->Next->Seq > bottom->Seq) bottom = bottom->Next;
      top = bottom;
      while (top->Prev && top->Prev->Seq > 0 && top->Prev->Seq < top->Seq) top = top->Prev;
      return true;
    }
    top = bottom;
    return true;
  }
  while (uzel* e = bottom->Next) {
    if (e->LineNo - bottom->LineNo == 2 && e->NodePos <= col->StartPos) break;
    bottom = e;
  }
  top = bottom;
  bool found = false;
  while (!found && top->Prev && top->Prev->HeadNo == 0) {
    if (top->LineNo - top->Prev->LineNo == 2 && top->NodePos <= col->StartPos) found = true;
    else top = top->Prev;
  }
  return found;
}

void FindNodeLevel(Session& s, uzel*& col, int& code) {
  uzel* b0 = s.CurRow;
  uzel* t0 = s.CurRow;
  if (s.CurRow->Seq != 0) CellExtent(s, b0, t0, s.LastCol);
  uzel* c = s.FirstCol;
  while (c && c->Seq != 0) {
    uzel* b = s.CurRow;
    uzel* t = s.CurRow;
    CellExtent(s, b, t, c);
    if (b == b0 && t == t0) break;
    c = c->Next;
  }
  if (!c) c = s.LastCol;
  if (c == s.FirstCol) {
    col = c;
    code = 12;
  } else {
    col = c->Prev;
    code = 5;
  }
}

}  // namespace velk
