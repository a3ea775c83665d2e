#include "model/nodes.h"

namespace velk {

namespace {

// A block holds kBlockNodes nodes when the index is built, is split in two
// above twice that and joins the block before it below a quarter of it.
constexpr int kBlockNodes = 128;

// `n` becomes a node of `b` (or of no block), keeping its line number.
void MoveToBlock(uzel* n, NodeBlock* b) {
  if (n->Block == b) return;
  const int line = n->LineNo();
  if (NodeBlock* old = n->Block) {
    // The block keeps a node of its own to be found by: a neighbour of the
    // same block (the list is whole here).
    if (old->Member == n) {
      old->Member = nullptr;
      if (n->Prev && n->Prev->Block == old) old->Member = n->Prev;
      else if (n->Next && n->Next->Block == old) old->Member = n->Next;
    }
    LeaveNodeBlock(old, n);
  }
  n->Block = b;
  if (b) {
    ++b->Count;
    if (!b->Member) b->Member = n;
  }
  n->SetLineNo(line);
}

// A new block after `after` in its chain (the first of a chain when null).
NodeBlock* NewBlockAfter(NodeBlock* after, int base) {
  auto* b = new NodeBlock;
  b->Base = base;
  if (after) {
    b->LineBase = after->LineBase;
    b->Prev = after;
    b->Next = after->Next;
    if (after->Next) after->Next->Prev = b;
    after->Next = b;
  }
  return b;
}

void MoveBlocksAfter(NodeBlock* b, int nodes, int lines) {
  for (NodeBlock* x = b->Next; x; x = x->Next) {
    x->Base += nodes;
    x->LineBase += lines;
  }
}

// The first node of the run of `n`'s block.
uzel* RunStart(uzel* n) {
  while (n->Prev && n->Prev->Block == n->Block) n = n->Prev;
  return n;
}

// A block grown beyond twice kBlockNodes gives its second half to a new one.
void SplitIfFull(uzel* n) {
  NodeBlock* b = n->Block;
  if (b->Count <= 2 * kBlockNodes) return;
  uzel* y = RunStart(n);
  for (int i = 0; i < kBlockNodes; ++i) y = y->Next;
  NodeBlock* nb = NewBlockAfter(b, b->Base + kBlockNodes);
  for (; y && y->Block == b; y = y->Next) MoveToBlock(y, nb);
}

// A block shrunk below a quarter of kBlockNodes joins the block before it,
// so that the chain stays short.
void JoinIfSmall(uzel* n) {
  NodeBlock* b = n ? n->Block : nullptr;
  if (!b || !b->Prev || b->Count >= kBlockNodes / 4) return;
  NodeBlock* into = b->Prev;
  uzel* y = RunStart(n);
  // The run before belongs to `into` only when it ends right before.
  if (!y->Prev || y->Prev->Block != into) return;
  for (; y && y->Block == b;) {
    uzel* next = y->Next;
    MoveToBlock(y, into);  // the last one frees `b`
    y = next;
  }
}

// `n` was just linked between its neighbours: it joins the block of the one
// before it (or after it), and the blocks after that count one node more.
void Linked(uzel* n) {
  uzel* nb = n->Prev ? n->Prev : n->Next;
  if (!nb) {
    MoveToBlock(n, NewBlockAfter(nullptr, 0));
    return;
  }
  NodeBlock* b = nb->Block;
  if (!b) {
    // A list of no index stays one: its indices are counted.
    MoveToBlock(n, nullptr);
    return;
  }
  if (n->Block) MoveToBlock(n, nullptr);
  if (!n->Next && n->Prev && b->Count >= kBlockNodes) {
    // Appended to a full last block: a block of its own.
    MoveToBlock(n, NewBlockAfter(b, b->Base + b->Count));
    return;
  }
  MoveToBlock(n, b);
  MoveBlocksAfter(b, 1, 0);
  SplitIfFull(n);
}

// `n` is about to be unlinked and freed: the blocks after its own count one
// node less.
void Unlinking(uzel* n) {
  NodeBlock* b = n->Block;
  if (!b) return;
  MoveBlocksAfter(b, -1, 0);
  if (b->Member == n) {
    b->Member = nullptr;
    if (n->Prev && n->Prev->Block == b) b->Member = n->Prev;
    else if (n->Next && n->Next->Block == b) b->Member = n->Next;
  }
}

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
    Unlinking(n);
    first = n->Next;
    first->Prev = nullptr;
    delete n;
    node = first;
    FixedColsFrom(first);
    JoinIfSmall(first);
    return;
  }
  Unlinking(n);
  if (n == last) {
    last = n->Prev;
    last->Next = nullptr;
    delete n;
    node = last;
    JoinIfSmall(last);
    return;
  }
  uzel* prev = n->Prev;
  uzel* next = n->Next;
  prev->Next = next;
  next->Prev = prev;
  delete n;
  JoinIfSmall(next);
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
    Unlinking(n);
    last->Next = nullptr;
    delete n;
    node = last;
    JoinIfSmall(last);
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
    if (bottom->LineNo() - top->LineNo() == 1) {
      (bottom == n ? top : bottom)->Seq = 0;
      lvl = 0;
    } else {
      lvl = n->Seq;
    }
    d = 1;
  }
  // A row of a multi-row group takes one line; a single-row group also the
  // ruled line after it: the rows below move up by that many line numbers.
  const int lines = first == s.FirstRow ? -d : 0;

  Unlinking(n);
  if (n == first) {
    first = n->Next;
    first->Prev = nullptr;
    delete n;
    ShiftLinesFrom(first, lines);
    JoinIfSmall(first);
    node = first;
    // The first row carries the right edge of the fixed part.
    first->NodePos = saved;
    if (first->Seq != 0) {
      if (!first->Next || first->Next->LineNo() == first->LineNo() + 2) first->Seq = 0;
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
  ShiftLinesFrom(next, lines);
  JoinIfSmall(next);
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
      AppendNode(first, last, node);
      return;
    case 'F':
      if (node != first || !node->Next) return;
      ForgetRow(s, node);
      Unlinking(node);
      first = node->Next;
      first->Prev = nullptr;
      delete node;
      node = first;
      JoinIfSmall(first);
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
      Linked(node);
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
      Linked(node);
      ShiftLinesFrom(node->Next, linesBelow);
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

void LeaveNodeBlock(NodeBlock* b, const uzel* node) {
  if (b->Member == node) b->Member = nullptr;
  if (--b->Count > 0) return;
  if (b->Prev) b->Prev->Next = b->Next;
  if (b->Next) b->Next->Prev = b->Prev;
  delete b;
}

void AppendNode(uzel*& first, uzel*& last, uzel* node) {
  node->Prev = last;
  node->Next = nullptr;
  if (last) last->Next = node; else first = node;
  last = node;
  Linked(node);
}

void LinkNodeBefore(uzel*& first, uzel*& last, uzel* before, uzel* node) {
  if (!before) {
    AppendNode(first, last, node);
    return;
  }
  node->Next = before;
  node->Prev = before->Prev;
  if (before->Prev) before->Prev->Next = node;
  else first = node;
  before->Prev = node;
  Linked(node);
}

void FreeNode(uzel*& first, uzel*& last, uzel* node) {
  Unlinking(node);
  uzel* prev = node->Prev;
  uzel* next = node->Next;
  if (prev) prev->Next = next;
  else first = next;
  if (next) next->Prev = prev;
  else last = prev;
  node->Next = node->Prev = nullptr;
  delete node;
  JoinIfSmall(next ? next : prev);
}

int NodeIndex(const uzel* node) {
  if (!node) return 0;
  const NodeBlock* b = node->Block;
  if (!b) return CountNodesBefore(node);
  int k = 0;
  for (const uzel* p = node->Prev; p && p->Block == b; p = p->Prev) ++k;
  return b->Base + k;
}

int CountNodesBefore(const uzel* node) {
  int i = 0;
  if (!node) return 0;
  for (const uzel* p = node->Prev; p; p = p->Prev) ++i;
  return i;
}

void RenumberIndexFrom(uzel* node, int lines) {
  if (!node) return;
  if (lines != 0)
    for (uzel* y = node; y; y = y->Next) y->SetLineNo(y->LineNo() + lines);
  uzel* y = node;
  while (y->Prev) y = y->Prev;
  // New blocks of kBlockNodes from the first node; the old ones go with
  // their last node.
  NodeBlock* b = nullptr;
  for (int i = 0; y; y = y->Next, ++i) {
    if (!b || b->Count == kBlockNodes) {
      NodeBlock* nb = NewBlockAfter(b, i);
      nb->LineBase = 0;
      b = nb;
    }
    MoveToBlock(y, b);
  }
}

void ShiftLinesFrom(uzel* node, int lines) {
  if (!node || lines == 0) return;
  NodeBlock* b = node->Block;
  if (!b) {
    for (; node; node = node->Next) node->LineInBlock += lines;
    return;
  }
  for (; node && node->Block == b; node = node->Next) node->LineInBlock += lines;
  MoveBlocksAfter(b, 0, lines);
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
  while (r != s.FirstRow && r->Prev && r->LineNo() - r->Prev->LineNo() == 1) r = r->Prev;
  if (!r->Next || r->Next->LineNo() != r->LineNo() + 1) {
    // A group of one row has Seq 0.
    r->Seq = 0;
    return r;
  }
  r->Seq = 1;
  r = r->Next;
  for (;;) {
    r->Seq = r->Prev->Seq + 1;
    if (!r->Next) break;
    if (r->Next->LineNo() == r->LineNo() + 1) {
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
      if (s.FirstCol) s.FirstCol->SetLineNo(r->Prev->LineNo() + 1);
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
    if (e->LineNo() - bottom->LineNo() == 2 && e->NodePos <= col->StartPos) break;
    bottom = e;
  }
  top = bottom;
  bool found = false;
  while (!found && top->Prev && top->Prev->HeadNo == 0) {
    if (top->LineNo() - top->Prev->LineNo() == 2 && top->NodePos <= col->StartPos) found = true;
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
