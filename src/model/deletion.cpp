// The operations that make a table shrink: one character of the current cell
// (the column narrows when no line needs its last position any more), the
// line of a row group, the current row and the current column.
#include <algorithm>
#include <array>
#include <vector>

#include "model/editing.h"
#include "model/grid.h"
#include "model/nodes.h"
#include "model/registry.h"
#include "model/row_pass.h"
#include "model/undo.h"

namespace velk {

namespace {

int Len(const uzel* row) { return static_cast<int>(row->Text.size()); }

// Position of the border that closes the cell starting at `start` in `row`.
int CellEnd(const uzel* row, int start) {
  int q = std::max(start, 1);
  while (q <= Len(row) && row->At(q) != kBorder) ++q;
  return q;
}

// Position of the border that opens the cell holding position p of `row`.
int CellOpen(const uzel* row, int p) {
  while (p >= 1 && row->At(p) != kBorder) --p;
  return p;
}

void EraseAt(uzel* row, int p, int count = 1) {
  if (p < 1 || p > Len(row) || count <= 0) return;
  row->Text.erase(static_cast<std::size_t>(p - 1), static_cast<std::size_t>(count));
}

void InsertBlanksAt(uzel* row, int p, int count) {
  if (count <= 0) return;
  p = std::clamp(p, 1, Len(row) + 1);
  row->Text.insert(static_cast<std::size_t>(p - 1), static_cast<std::size_t>(count), ' ');
}

// EraseAt of the row of index `index`, told to the pass `edits` with the
// NodePos change `shift` made with it.
template <class Edits>
void EraseAt(uzel* row, int p, int count, Edits& edits, int index, int shift) {
  std::string_view taken;
  if (p >= 1 && p <= Len(row) && count > 0)
    taken = std::string_view(row->Text).substr(static_cast<std::size_t>(p - 1), static_cast<std::size_t>(count));
  edits.Add(index, std::max(p - 1, 0), taken, {}, shift, row->Text.size() - taken.size());
  EraseAt(row, p, count);
  if (shift != 0) row->NodePos += shift;
}

// InsertBlanksAt, told the same way.
template <class Edits>
void InsertBlanksAt(uzel* row, int p, int count, Edits& edits, int index, int shift) {
  const std::size_t n = static_cast<std::size_t>(std::max(count, 0));
  static constexpr char kBlanks[] = "                                                                ";
  const std::string many = n < sizeof kBlanks ? std::string() : std::string(n, ' ');
  const std::string_view blanks = n < sizeof kBlanks ? std::string_view(kBlanks, n) : std::string_view(many);
  edits.Add(index, std::clamp(p, 1, Len(row) + 1) - 1, {}, blanks, shift, row->Text.size() + n);
  InsertBlanksAt(row, p, count);
  if (shift != 0) row->NodePos += shift;
}

// Column borders read again from the last row, whose line has every border:
// each column ends at the next border and the next column starts there.
void BordersFromLastRow(Session& s) {
  const uzel* last = s.LastRow;
  if (!last || !s.FirstCol) return;
  int p = 1;
  for (uzel* c = s.FirstCol; c; c = c->Next) {
    int q = p + 1;
    while (q <= Len(last) && last->At(q) != kBorder) ++q;
    if (q > Len(last)) break;
    c->StartPos = p;
    c->EndPos = q;
    p = q;
  }
}

// The row holds something else than blanks and borders at positions from..to.
bool HoldsText(const uzel* row, int from, int to) {
  for (int p = from; p <= to; ++p) {
    const char ch = row->At(p);
    if (ch != ' ' && ch != kBorder && ch != '\0') return true;
  }
  return false;
}

// Stores the context and loads it again, so that the derived pointers
// (last header row, last fixed column, top row, ...) never name a node that
// was deleted.
void Reload(Session& s) {
  StoreContext(s);
  LoadContext(s);
}

int BodyRows(const Session& s) {
  int n = 0;
  for (const uzel* r = s.FirstRow; r; r = r->Next)
    if (r->HeadNo == 0 && ++n > 1) break;
  return n;
}

// The column DeleteColumn takes out: its borders, its width (inner
// positions and one border), whether it is fixed, and its neighbours.
struct GoingColumn {
  int p0 = 0;  // StartPos
  int q0 = 0;  // EndPos
  int w = 0;   // EndPos - StartPos
  bool fixed = false;
  uzel* prev = nullptr;
  uzel* next = nullptr;
};

// H: the first header row in which the column is a cell of its own, or the
// first body row (null when the table has neither).
uzel* FirstOwnCellRow(const Session& s, const GoingColumn& g) {
  uzel* h = s.FirstRow;
  while (h && h->HeadNo != 0 && !(h->At(g.p0) == kBorder && h->At(g.q0) == kBorder)) h = h->Next;
  return h;
}

// The neighbour that becomes current, and whether the column's left border
// goes with it instead of its right one.
struct Neighbour {
  uzel* col = nullptr;
  bool leftBorder = false;
};

// Decided by the cell above H that spans the column: the column on the
// side the cell carries on to.
Neighbour NeighbourTakingOver(const Session& s, const uzel* h, uzel* col, const GoingColumn& g) {
  Neighbour n{g.prev ? g.prev : g.next, false};
  if (h == s.FirstRow) return n;
  const uzel* above = h->Prev;
  uzel* spanLast = col;
  const int cs = HeadCellSpan(spanLast, above);
  const bool startsHere = cs == g.p0 + 1;
  if (spanLast != col) {
    n.col = startsHere ? g.next : g.prev;
  } else if (above->At(g.q0) == kBorder && cs < g.p0 + 1) {
    n.col = g.prev;
    n.leftBorder = true;
  } else {
    n.col = startsHere ? g.next : g.prev;
  }
  if (!n.col) n = {g.prev ? g.prev : g.next, false};
  return n;
}

// Edits every row from `h` on by `edit(row, index, passes, relaid)`, in
// parts on a few threads in a large table: the row is edited by each of the
// N passes in turn, and each pass tells its own edits. Returns the passes,
// to be told to the open undo step in order.
template <std::size_t N, class Edit>
std::array<LineEdits, N> EditRowsFrom(Session& s, uzel* h, Edit edit, std::size_t takenPerRow = 0) {
  const int index = NodeIndex(h);
  const int rows = s.LastRow ? NodeIndex(s.LastRow) + 1 - index : 0;
  std::vector<std::array<LineEdits, N>> parts(static_cast<std::size_t>(RowPassParts(s, rows)));
  ForRowSpans(s, h, index, rows, [&](const RowSpan& span, int part) {
    std::array<LineEdits, N>& passes = parts[static_cast<std::size_t>(part)];
    std::array<LineEditsWriter, N> writers;
    for (std::size_t k = 0; k < N; ++k) writers[k].Attach(passes[k]);
    const std::size_t count =
        static_cast<std::size_t>(span.Count < 0 ? std::max(rows - (span.Index - index), 0) : span.Count);
    // Only the first pass takes characters out.
    passes[0].Reserve(count * takenPerRow);
    LineChunks relaid;
    ForEachRowOf(span, [&](uzel* r, int i) { edit(r, i, writers, relaid); });
  });
  std::array<LineEdits, N> passes;
  for (auto& part : parts)
    for (std::size_t k = 0; k < N; ++k) passes[k].Append(std::move(part[k]));
  return passes;
}

// Removes the column from H and every row below: its inner characters and
// its right border, or its left border and inner characters. The open undo
// step holds what went.
void EraseColumnFrom(Session& s, uzel* h, const GoingColumn& g, bool leftBorder) {
  const int from = leftBorder ? g.p0 : g.p0 + 1;
  auto passes = EditRowsFrom<1>(
      s, h,
      [&g, from](uzel* r, int index, std::array<LineEditsWriter, 1>& edits, LineChunks&) {
        EraseAt(r, from, g.w, edits[0], index, g.fixed && r->NodePos >= g.q0 ? -g.w : 0);
      },
      static_cast<std::size_t>(g.w));
  NoteLineEdits(s, std::move(passes[0]));
}

// The same where header rows above H still span the column's width. Their
// spanning cells give up what trailing blanks they all have; the rest is
// made up by widening the neighbour in H and below, in the same pass over
// those rows as the column goes. Each pass is told to the open undo step.
void EraseColumnUnderSpanningCells(Session& s, uzel* h, const GoingColumn& g, bool leftBorder) {
  // A spanning cell that reaches past the fixed part (a title over the
  // whole table) says nothing about where the fixed part ends: in its row
  // the fixed edge moves as it does in H and below.
  std::vector<uzel*> pastEdge;
  if (g.fixed)
    for (uzel* r = s.FirstRow; r != h; r = r->Next)
      if (r->NodePos >= g.q0 && CellEnd(r, CellOpen(r, g.p0 + 1) + 1) > r->NodePos) pastEdge.push_back(r);
  const auto isPastEdge = [&](const uzel* r) {
    return std::find(pastEdge.begin(), pastEdge.end(), r) != pastEdge.end();
  };
  int d = g.w;
  for (const uzel* r = s.FirstRow; r != h; r = r->Next) {
    const int open = CellOpen(r, g.p0 + 1);
    const int close = CellEnd(r, open + 1);
    int blanks = 0;
    for (int p = close - 1; p > open && r->At(p) == ' '; --p) ++blanks;
    d = std::min(d, blanks);
  }
  const int extra = g.w - d;
  int at;
  if (!g.next) at = g.p0;
  else if (leftBorder) at = g.prev->EndPos;
  else at = g.next->EndPos - (g.next->StartPos - g.p0);

  // H and the rows below: the column goes, and the neighbour widens by
  // what the spanning cells keep.
  const int from = leftBorder ? g.p0 : g.p0 + 1;
  auto passes = EditRowsFrom<2>(
      s, h,
      [&g, from, at, extra](uzel* r, int index, std::array<LineEditsWriter, 2>& edits, LineChunks& relaid) {
        EraseAt(r, from, g.w, edits[0], index, g.fixed && r->NodePos >= g.q0 ? -g.w : 0);
        if (extra <= 0) return;  // the spanning cells give up the whole width
        relaid.MakeRoom(r->Text, static_cast<std::size_t>(extra));
        // Every position from the insertion on moved right.
        InsertBlanksAt(r, at, extra, edits[1], index, g.fixed && r->NodePos >= at ? extra : 0);
      },
      static_cast<std::size_t>(g.w));
  NoteLineEdits(s, std::move(passes[0]));

  // The header rows above H.
  LineEdits edge;
  for (uzel* r : pastEdge) {
    edge.Add(NodeIndex(r), 0, {}, {}, -g.w, r->Text.size());
    r->NodePos -= g.w;
  }
  NoteLineEdits(s, std::move(edge));
  if (d > 0) {
    LineEdits edits;
    int index = 0;
    for (uzel* r = s.FirstRow; r != h; r = r->Next, ++index) {
      const int close = CellEnd(r, CellOpen(r, g.p0 + 1) + 1);
      EraseAt(r, close - d, d, edits, index, g.fixed && !isPastEdge(r) && r->NodePos >= close ? -d : 0);
    }
    NoteLineEdits(s, std::move(edits));
  }
  if (extra <= 0) return;
  NoteLineEdits(s, std::move(passes[1]));
  LineEdits back;
  for (uzel* r : pastEdge) {
    if (r->NodePos < at) continue;
    back.Add(NodeIndex(r), 0, {}, {}, extra, r->Text.size());
    r->NodePos += extra;
  }
  NoteLineEdits(s, std::move(back));
}

// The column node goes; the first column's LineNo stays with the list.
void UnlinkColumn(Session& s, uzel* col) {
  uzel* node = col;
  if (col == s.FirstCol) {
    const int lineNo = col->LineNo();
    NodeListOp(s, 'F', s.FirstCol, s.LastCol, node);
    s.FirstCol->SetLineNo(lineNo);
  } else {
    NodeListOp(s, 'O', s.FirstCol, s.LastCol, node);
  }
}

// Borders from the last row; the fixed columns are those that end within
// the fixed part.
void BordersAndLevelsFromLastRow(Session& s) {
  BordersFromLastRow(s);
  int seq = 0;
  for (uzel* c = s.FirstCol; c; c = c->Next) {
    if (c == s.FirstCol || (seq != 0 && c->EndPos <= s.FirstRow->NodePos)) c->Seq = ++seq;
    else seq = c->Seq = 0;
  }
}

// The neighbour made current is scrolled into view, the table's right end
// kept at the view's edge, and the cursor put at the neighbour's end.
void ScrollToNeighbour(Session& s, const uzel* neighbour) {
  const int viewCols = s.CurWin->ViewCols;
  if (neighbour->Seq == 0) {
    if (neighbour->StartPos - s.ScrollX < s.FirstRow->NodePos)
      s.ScrollX = std::max(0, neighbour->StartPos - s.FirstRow->NodePos);
  }
  if (neighbour->Seq == 0 && neighbour->EndPos - s.ScrollX > viewCols) {
    s.ScrollX = neighbour->EndPos - viewCols;
  } else if (s.LastCol->EndPos < viewCols) {
    s.ScrollX = 0;
  } else if (s.ScrollX > 0 && s.LastCol->EndPos - s.ScrollX < viewCols) {
    s.ScrollX = s.LastCol->EndPos - viewCols;
  }
  s.CursorX = neighbour->EndPos - 1 - ScrollOf(s, neighbour);
}

}  // namespace

void DeleteCharAt(Session& s, int& code) {
  uzel* row = s.CurRow;
  if (!row || !s.CurCol || !s.FirstRow || !s.LastRow || !s.CurWin) return;
  const int b = ScrollOf(s, s.CurCol);
  uzel* last = s.CurCol;
  const int start = row->HeadNo != 0 ? HeadCellSpan(last, row) : s.CurCol->StartPos + 1;
  const int end = CellEnd(row, start);
  // A blank cell one character wide has nothing to give.
  if (end - start == 1 && row->At(start) == ' ') return;

  // The character the edit box removed.
  const int pos = s.CursorX + b;
  if (code == kBackspaceCode && row->HeadNo != 0) {
    if (s.CursorX > 2 && pos > start) code = 1;
    // The cursor at a border that this header line merges: the character
    // belongs to the cell of the previous column.
    if (s.LastRow->At(pos) == kBorder && pos == s.CurCol->StartPos) {
      if (row->At(pos) == kBorder) return;
      if (s.CurCol->Prev) s.CurCol = s.CurCol->Prev;
    }
  }
  // Only a character of the cell itself is removed, never a border.
  if (pos < start || pos >= end) return;
  // In a fixed column of a body row the cell may span several lines: only the
  // line on the cursor's screen line is edited.
  if (row->HeadNo == 0 && s.CurCol->Seq != 0 && NodeIndex(row) + 1 - s.ScrollY != s.CursorY) {
    if (code == kBackspaceCode) ++s.CursorX;
    return;
  }
  EraseAt(row, pos);

  if (end - start == 1) {
    // The cell was one character wide: it keeps its width, blank.
    InsertBlanksAt(row, start, 1);
    return;
  }

  // The column narrows when every other line has a blank at its last
  // position and a cell wider than one character there. A header cell that
  // spans on past the column gives up its own last position instead: taking
  // a blank from inside its text would change the text.
  const int q = last->EndPos;
  auto givenUp = [q](const uzel* r) { return r->At(q) == kBorder ? q - 1 : CellEnd(r, q) - 1; };
  bool narrow = q == end;
  const bool bodyWide = last->EndPos - last->StartPos - 1 > 1;
  for (const uzel* r = s.FirstRow; r && narrow; r = r->Next) {
    if (r == row) continue;
    const int p = r->HeadNo == 0 ? q - 1 : givenUp(r);
    if (r->At(p) != ' ') narrow = false;
    else if (r->HeadNo == 0) narrow = bodyWide;
    else narrow = CellEnd(r, p) - CellOpen(r, p) - 1 > 1;
  }
  if (narrow) {
    // Every other line gives up a blank. The open undo step is told the
    // narrowing as runs of rows alike, as a widening typed is: it keeps the
    // places, not the lines.
    uzel* const keptCol = s.CurCol;
    const int keptCursorX = s.CursorX;
    std::vector<WidenedRun> runs;
    int index = 0;
    for (uzel* r = s.FirstRow; r; r = r->Next, ++index) {
      const int p = r->HeadNo == 0 ? q - 1 : givenUp(r);
      if (r != row) EraseAt(r, p);
      const int shift = r->NodePos >= q ? 1 : 0;
      r->NodePos -= shift;
      const int at = std::max(p - 1, 0);
      if (!runs.empty() && runs.back().At == at && runs.back().Shift == shift) ++runs.back().Count;
      else runs.push_back({index, 1, at, 1, shift});
    }
    NoteColumnNarrowed(s, std::move(runs));
    BordersFromLastRow(s);
    s.VisCols = std::min(s.VisCols, s.LastCol->EndPos);
    s.CurCol = keptCol;
    s.CursorX = keptCursorX;
  } else {
    // The cell keeps its width: a blank closes it again.
    InsertBlanksAt(row, end - 1, 1);
  }

  // Scroll back when the cursor reached the left edge of the scrolling part,
  // or when the narrower table leaves room at the right.
  if (s.CurCol->Seq == 0 && b > 0) {
    const int viewCols = s.CurWin->ViewCols;
    const int cellEnd = last->EndPos;
    if (row->HeadNo == 0 && s.CursorX == s.FirstRow->NodePos + 1) {
      --s.ScrollX;
    } else if (viewCols >= cellEnd - b) {
      if (viewCols > s.LastCol->EndPos) s.ScrollX = 0;
      else if (viewCols > s.LastCol->EndPos - s.ScrollX) s.ScrollX = s.LastCol->EndPos - viewCols;
    }
  }
}

void CloseUpLine(Session& s, uzel* row) {
  if (!row || !s.CurCol || !IsCellBlank(s, row)) return;
  uzel* bottom = row;
  uzel* top = row;
  CellExtent(s, bottom, top, s.CurCol);
  if (bottom == row) return;  // the cell's last line: nothing below to move up
  uzel* r = row;
  uzel* c = s.CurCol;
  ShiftCellUp(s, r, bottom, c);
}

void DeleteRow(Session& s) {
  if (!s.CurRow || !s.CurCol || !s.FirstRow || !s.FirstCol) return;
  // One header row and one body row always remain.
  if (s.CurRow->HeadNo == 0 ? BodyRows(s) < 2 : s.CurRow == s.FirstRow && s.CurRow->Next && s.CurRow->Next->HeadNo == 0)
    return;
  uzel* const keptCol = s.CurCol;
  const int keptCursorX = s.CursorX;
  const bool header = s.CurRow->HeadNo != 0;

  uzel* level = nullptr;
  int code = 5;
  if (header) {
    // The column before the scrollable part.
    level = s.FirstCol;
    while (level->Next && level->Next->Seq != 0) level = level->Next;
  } else {
    FindNodeLevel(s, level, code);
  }

  if (code == 12) {
    // A root node's line: its cells are its own and go with it.
    uzel* node = s.CurRow;
    NodeListOp(s, 'O', s.FirstRow, s.LastRow, node);
    s.CurRow = node;
    if (node && node->Seq != 0) RenumberGroup(s, node);
  } else {
    // A line inside a node: the cells of the ancestors span further lines,
    // and their texts on this line move down into the next one first.
    uzel* const row = s.CurRow;
    s.CurCol = s.FirstCol;
    s.CursorX = s.FirstCol->StartPos + 1;
    if (!header) {
      // The line break leaves the cursor on the line below; the line to
      // delete is the one it started on.
      auto moveDown = [&](uzel* c) {
        s.CurCol = c;
        s.CursorX = c->StartPos + 1;
        LineBreak(s);
        s.CurRow = row;
      };
      if (HoldsText(row, s.FirstCol->StartPos, level->EndPos)) {
        for (uzel* c = s.FirstCol; c; c = c->Next) {
          moveDown(c);
          if (c == level) break;
        }
      }
      // The group's own key cells right of the level column span its further
      // lines too: their texts on this line are kept the same way.
      for (uzel* c = level->Next; c && c->Seq != 0; c = c->Next) {
        uzel* bottom = row;
        uzel* top = row;
        CellExtent(s, bottom, top, c);
        if (bottom != row && HoldsText(row, c->StartPos + 1, c->EndPos - 1)) moveDown(c);
      }
      s.CurCol = s.FirstCol;
      const int keptIndex = NodeIndex(row);
      uzel* node = row;
      NodeListOp(s, 'O', s.FirstRow, s.LastRow, node);
      s.CurRow = node;
      if (node) {
        const int index = NodeIndex(node);
        if (index > keptIndex && node->Prev) s.CurRow = node->Prev;
        else if (index < keptIndex && node->Next) s.CurRow = node->Next;
      }
    } else {
      uzel* fixedEnd = s.FirstCol;
      while (fixedEnd->Next && fixedEnd->Next->Seq != 0) fixedEnd = fixedEnd->Next;
      if (HoldsText(row, s.FirstCol->StartPos, fixedEnd->EndPos)) {
        LineBreak(s);
        s.CurRow = row;
      }
      uzel* node = row;
      NodeListOp(s, 'O', s.FirstRow, s.LastRow, node);
      s.CurRow = node;
    }
    if (s.CurRow) {
      s.CurCol = level;
      s.CursorY = NodeIndex(s.CurRow) + 1 - (s.CurRow->HeadNo == 0 ? s.ScrollY : 0);
    }
  }
  if (!s.FirstRow) return;  // the table is gone with its columns
  s.CurCol = keptCol;
  s.CursorX = keptCursorX;
  Reload(s);
}

void DeleteColumn(Session& s) {
  uzel* const col = s.CurCol;
  if (!col || !s.FirstRow || !s.LastRow || !s.CurWin) return;
  // The only fixed column and the only scrollable column stay.
  if (col == s.FirstCol && (!col->Next || col->Next->Seq == 0)) return;
  if (col == s.LastCol && (!col->Prev || col->Prev->Seq != 0)) return;
  uzel* const keptRow = s.CurRow;
  const GoingColumn going{col->StartPos, col->EndPos, col->EndPos - col->StartPos, col->Seq != 0, col->Prev,
                          col->Next};
  uzel* const h = FirstOwnCellRow(s, going);
  if (!h) return;
  const Neighbour neighbour = NeighbourTakingOver(s, h, col, going);
  if (h == s.FirstRow) EraseColumnFrom(s, h, going, neighbour.leftBorder);
  else EraseColumnUnderSpanningCells(s, h, going, neighbour.leftBorder);
  UnlinkColumn(s, col);
  BordersAndLevelsFromLastRow(s);
  s.CurCol = neighbour.col;
  s.CurRow = keptRow;
  ScrollToNeighbour(s, neighbour.col);
  Reload(s);
}

}  // namespace velk
