#include "model/grid.h"

#include <algorithm>
#include <vector>

#include "model/nodes.h"
#include "model/row_pass.h"
#include "model/undo.h"

namespace velk {

namespace {

int Len(const uzel* row) { return static_cast<int>(row->Text.size()); }

bool Inside(const uzel* row, int p) { return p >= 1 && p <= Len(row); }

// Blanks positions lo..hi of a row's line; borders and positions outside the
// line are left alone.
void BlankChars(uzel* row, int lo, int hi) {
  for (int p = std::max(lo, 1); p <= hi && p <= Len(row); ++p)
    if (row->At(p) != kBorder) row->Text[static_cast<std::size_t>(p - 1)] = ' ';
}

// Copies `count` characters of `from` starting at `fromPos` over `to` starting
// at `toPos`, and blanks the copied characters in `from` when `blankSource`.
// A position that is a border in either line, or lies outside either line, is
// skipped: text moves between cells, never over a border.
void MoveChars(uzel* from, int fromPos, uzel* to, int toPos, int count, bool blankSource) {
  for (int k = 0; k < count; ++k) {
    const int fp = fromPos + k;
    const int tp = toPos + k;
    if (!Inside(from, fp) || !Inside(to, tp)) continue;
    if (from->At(fp) == kBorder || to->At(tp) == kBorder) continue;
    to->Text[static_cast<std::size_t>(tp - 1)] = from->Text[static_cast<std::size_t>(fp - 1)];
    if (blankSource) from->Text[static_cast<std::size_t>(fp - 1)] = ' ';
  }
}

// Up to `count` characters of a row's line from 1-based position `from`.
std::string Slice(const uzel* row, int from, int count) {
  if (count <= 0) return std::string();
  if (from < 1) {
    count += from - 1;
    from = 1;
  }
  if (count <= 0 || from > Len(row)) return std::string();
  return row->Text.substr(static_cast<std::size_t>(from - 1), static_cast<std::size_t>(count));
}

// True when `stop` is one of the rows after `row`.
bool Below(const uzel* row, const uzel* stop) {
  for (const uzel* r = row->Next; r; r = r->Next)
    if (r == stop) return true;
  return false;
}

// No row was inserted: the cell's last line was blank and takes the text
// right of the cursor; the cursor goes down with it.
void TakeIntoBlankLastLine(Session& s) {
  SplitCellAtCursor(s, s.CurCol);
  if (s.SplitRow->Next) s.CurRow = s.SplitRow->Next;
  s.SplitRow = nullptr;
  const int idx = NodeIndex(s.CurRow);
  if (s.CurRow->HeadNo == 0) {
    if (s.CurWin && idx + 1 > s.CurWin->ViewRows) s.ScrollY = idx + 1 - s.CurWin->ViewRows;
    s.CursorY = idx + 1 - s.ScrollY;
  } else {
    s.CursorY = idx + 1;
  }
}

// The level columns left of CurCol whose cells reach below the split line
// close the gap the new line made (their texts move up), column by column
// until the first whose cell ends at the split line; the current column's
// cell is split at the cursor.
void CloseUpLevelsAndSplit(Session& s, bool head, uzel* bottom) {
  uzel* col = s.FirstCol;
  uzel* r = s.CurRow;
  uzel* top = s.CurRow;
  for (;;) {
    ShiftCellUp(s, r, bottom, col);
    col = col->Next;
    if (!col) return;
    if (head) HeadCellSpan(col, s.CurRow);
    bottom = s.CurRow;
    CellExtent(s, bottom, top, col);
    if (col == s.CurCol) {
      SplitCellAtCursor(s, col);
      return;
    }
    r = s.CurRow;
    if (s.CurRow == bottom) break;
  }
  if (col != s.CurCol) SplitCellAtCursor(s, s.CurCol);
}

// A line was inserted in the current group: the cells that span it close
// up and the current cell is split at the cursor, which goes to the line
// below.
void MoveAfterLineInserted(Session& s) {
  const int a = s.CurRow->HeadNo != 0 ? 0 : s.ScrollY;
  uzel* savedCol = s.CurCol;
  const bool head = s.CurRow->HeadNo != 0;
  if (head) HeadCellSpan(s.CurCol, s.CurRow);
  uzel* bottom = s.CurRow;
  uzel* top = s.CurRow;
  CellExtent(s, bottom, top, s.FirstCol);
  if (s.CurRow == bottom) SplitCellAtCursor(s, s.CurCol);
  else if (savedCol == s.FirstCol) SplitCellAtCursor(s, s.FirstCol);
  else CloseUpLevelsAndSplit(s, head, bottom);
  s.CurCol = savedCol;
  s.CurRow = s.SplitRow->Next ? s.SplitRow->Next : s.SplitRow;
  s.CursorY = NodeIndex(s.CurRow) + 1 - a;
}

// A new node was inserted below the current one. Its parent's cells (the
// level columns up to the one whose right border is where the new node
// starts) span it: their texts below it move up one line, once, so that the
// blank line goes to the end of each cell.
void MoveAfterNodeInserted(Session& s) {
  uzel* savedRow = s.CurRow;
  uzel* savedCol = s.CurCol;
  uzel* parent = nullptr;
  for (uzel* c = s.FirstCol; c; c = c->Next)
    if (c->EndPos == s.CurRow->NodePos) {
      parent = c;
      break;
    }
  if (parent && s.SplitRow->Next) {
    s.CurCol = parent;
    uzel* bottom = s.CurRow;
    uzel* top = s.CurRow;
    CellExtent(s, bottom, top, s.FirstCol);
    uzel* r = s.SplitRow->Next;
    uzel* col = s.FirstCol;
    if (s.CurRow != bottom) {
      for (;;) {
        ShiftCellUp(s, r, bottom, col);
        if (col == s.CurCol || !col->Next) break;
        col = col->Next;
        bottom = s.CurRow;
        CellExtent(s, bottom, top, col);
        r = s.SplitRow->Next;
      }
    }
  }
  s.CurCol = savedCol;
  s.CurRow = savedRow;
}

}  // namespace

int HeadCellSpan(uzel*& col, const uzel* row) {
  if (!col) return 0;
  if (!row) return col->StartPos + 1;
  // Left to the border that opens the cell (position 0 when the line has none).
  int p = std::min(col->StartPos, Len(row));
  while (p >= 1 && row->At(p) != kBorder) --p;
  const int start = p + 1;
  // Right to the border that closes it (one past the line when it has none).
  int q = start;
  while (q <= Len(row) && row->At(q) != kBorder) ++q;
  // The last column the cell spans. A border that falls inside a column (a
  // line out of step with the columns) stops the walk there rather than
  // letting it run to the last column.
  while (col->EndPos < q && col->Next) col = col->Next;
  return start;
}

void InsertColumnText(Session& s, int width, int blanks) {
  if (!s.FirstRow || !s.CurRow || !s.CurCol || (width != 1 && width != 2) || blanks < 1) return;
  // The positions every line grows by.
  const int grow = width == 1 ? blanks : 2;
  // A line at the longest a table may have grows no further (the caller
  // sees that nothing moved).
  if (s.LastCol && s.LastCol->EndPos > kMaxLineLength - grow) return;
  // The first row of the current row group.
  uzel* g = s.CurRow;
  while (g->Seq > 1 && g->Prev) g = g->Prev;
  uzel* c = s.CurCol;
  HeadCellSpan(c, s.FirstRow);
  // Widening a cell of a later line of the first header group widens that
  // line's own cell: the first line's span would put the blank into another
  // column, and the cell would stay full.
  const bool top = g == s.FirstRow && !(width == 1 && s.CurRow != s.FirstRow && s.CurRow->HeadNo != 0);
  // The column whose border moves in the body rows. NodePos follows that
  // border, also in a header row whose cell spans past the fixed part (a
  // title over the whole table): there the cell's own end says nothing about
  // where the fixed part ends.
  const int moved = top ? c->EndPos : s.CurCol->EndPos;
  // Header rows above the current group only widen the cell that spans the
  // place; the current group and every body row get the new border.
  const std::string withBorder = width == 2 ? std::string{kBorder, ' '} : std::string(static_cast<std::size_t>(grow), ' ');
  static const std::string kTwoBlanks = "  ";
  const std::string* piece = width == 2 && !top ? &kTwoBlanks : &withBorder;
  // A widening is told to the open undo step as runs of rows alike, a new
  // column as the pass that put its border into every line.
  struct Told {
    std::vector<WidenedRun> runs;
    LineEdits edits;
    LineEditsWriter writer{edits};
  };
  // One line: `put` goes in after the cell that spans the place, `c` the
  // column of that cell (the first line's cell when `top`, else found in
  // each header line; a body line's is the current column).
  const auto edit = [&](uzel* r, int index, uzel*& c, const std::string* put, LineChunks& relaid, Told& told) {
    if (!top && r->HeadNo != 0) {
      c = s.CurCol;
      HeadCellSpan(c, r);
    } else if (!top && r != s.FirstRow) {
      c = s.CurCol;
    }
    int at = std::clamp(c->EndPos - 1, 0, Len(r));
    // From the current group on, a header line whose cell spans on past the
    // new column's place widens that cell at its end instead: a border at
    // the place would cut the cell inside a column.
    if (width == 2 && r->HeadNo != 0 && put == &withBorder) {
      uzel* cell = c;
      HeadCellSpan(cell, r);
      if (cell->EndPos != moved) {
        at = std::clamp(cell->EndPos - 1, 0, Len(r));
        put = &kTwoBlanks;
      }
    }
    relaid.MakeRoom(r->Text, put->size());
    r->Text.insert(static_cast<std::size_t>(at), *put);
    const int shift = moved <= r->NodePos ? grow : 0;
    if (shift != 0) r->NodePos += shift;
    if (width == 2) told.writer.Add(index, at, {}, *put, shift, r->Text.size());
    if (width == 1) {
      std::vector<WidenedRun>& runs = told.runs;
      if (!runs.empty() && runs.back().At == at && runs.back().Shift == shift) ++runs.back().Count;
      else runs.push_back({index, 1, at, grow, shift});
    }
  };
  // The header rows before the current group widen only the cells that
  // span the place. From the current group (or the first body row) on,
  // every line gets `withBorder` alike: in parts on a few threads in a
  // large table.
  Told told;
  int index = 0;
  uzel* r = s.FirstRow;
  {
    LineChunks relaid;
    for (; r && r != g && r->HeadNo != 0 && piece != &withBorder; r = r->Next, ++index)
      edit(r, index, c, piece, relaid, told);
    told.writer.Flush();
  }
  if (r) {
    const int rest = s.LastRow ? NodeIndex(s.LastRow) + 1 - index : 0;
    std::vector<Told> parts(static_cast<std::size_t>(RowPassParts(s, rest)));
    uzel* const from = c;
    ForRowSpans(s, r, index, rest, [&](const RowSpan& span, int part) {
      Told& mine = parts[static_cast<std::size_t>(part)];
      LineChunks relaid;
      uzel* col = from;
      ForEachRowOf(span, [&](uzel* row, int i) { edit(row, i, col, &withBorder, relaid, mine); });
      mine.writer.Flush();
    });
    // The parts joined in row order, as one pass would have told them.
    for (Told& part : parts) {
      told.edits.Append(std::move(part.edits));
      for (const WidenedRun& run : part.runs) {
        WidenedRun* last = told.runs.empty() ? nullptr : &told.runs.back();
        if (last && last->First + last->Count == run.First && last->At == run.At && last->Shift == run.Shift &&
            last->Blanks == run.Blanks)
          last->Count += run.Count;
        else
          told.runs.push_back(run);
      }
    }
  }
  std::vector<WidenedRun>& runs = told.runs;
  LineEdits& edits = told.edits;
  if (width == 1) NoteColumnWidened(s, std::move(runs));
  else NoteLineEdits(s, std::move(edits));
  if (width != 1 || !s.LastRow || !s.FirstCol) return;
  // Widening moved the borders: read them again from the last row.
  const uzel* last = s.LastRow;
  int p = 1;
  for (uzel* col = s.FirstCol; col; col = col->Next) {
    int q = p + 1;
    while (q <= Len(last) && last->At(q) != kBorder) ++q;
    if (q > Len(last)) break;
    col->EndPos = q;
    if (col->Next) col->Next->StartPos = q;
    p = q;
  }
}

void ShiftCellUp(Session& s, uzel*& row, uzel*& stop, uzel*& col) {
  (void)s;
  if (!row || !row->Next || !col) return;
  const int i = row->HeadNo != 0 ? HeadCellSpan(col, row) : col->StartPos + 1;
  const int e = col->EndPos - 1;
  // The lines moved are those after `row` down to `stop` (to the end of the
  // table when there is no stop). A stop that is `row` itself or not below it
  // leaves nothing to move: shifting on would pull the texts of the following
  // cells up into this one.
  if (stop && (stop == row || !Below(row, stop))) return;
  while (row) {
    uzel* next = row->Next;
    if (next) MoveChars(next, i, row, i, e - i + 1, true);
    row = next;
    if (row && row == stop) {
      BlankChars(row, i, e);
      break;
    }
  }
}

void ShiftCellDown(Session& s, uzel*& bottom, uzel*& col) {
  if (!col || !bottom || !s.SplitRow || bottom == s.SplitRow) return;
  uzel* r = bottom->Prev;
  // The split row must lie above `bottom`, or the walk upwards never meets it.
  if (!r || (r != s.SplitRow && !Below(s.SplitRow, r))) return;
  const int b = ScrollOf(s, col);
  const int i = r->HeadNo != 0 ? HeadCellSpan(col, s.SplitRow) : col->StartPos + 1;
  const int e = col->EndPos - 1;
  for (uzel* x = r;; x = x->Prev) {
    MoveChars(x, i, x->Next, i, e - i + 1, false);
    if (x == s.SplitRow) break;
  }
  uzel* below = s.SplitRow->Next;
  const int cursor = s.CursorX + b;  // the cursor's position in the line
  BlankChars(below, i, e);
  if (s.CursorX == col->EndPos - 1 - b && s.SplitRow->At(cursor) == ' ') return;
  // The text from the cursor to the end of the cell opens the line below.
  const int from = std::max(cursor, i);
  MoveChars(s.SplitRow, from, below, i, e - from + 1, true);
}

void SplitCellAtCursor(Session& s, uzel* col) {
  if (!col || !s.CurRow) return;
  uzel* bottom = s.CurRow;
  uzel* top = s.CurRow;
  CellExtent(s, bottom, top, col);
  if (bottom != top) ShiftCellDown(s, bottom, col);
}

void MoveCellTexts(Session& s, int code, int inserted) {
  if (!s.SplitRow || !s.CurRow || !s.CurCol || !s.FirstCol) {
    s.SplitRow = nullptr;
    return;
  }
  if (inserted == 0) TakeIntoBlankLastLine(s);
  else if (code == 28) MoveAfterLineInserted(s);
  else if (code == 62) MoveAfterNodeInserted(s);
  s.SplitRow = nullptr;
}

void CellGeometry(Session& s, const uzel* row, uzel*& col, int& xLeft, std::string& text, int& xRight) {
  text.clear();
  if (!col || !s.CurWin || !s.FirstRow) return;
  uzel* const entry = col;
  const int cw = s.CharWidth;
  const int viewCols = s.CurWin->ViewCols;
  int b = ScrollOf(s, col);
  if (col->StartPos - b > s.VisCols && s.LastVisCol) {
    col = s.LastVisCol;
    b = ScrollOf(s, col);
  }
  // Right edge of the column (the whole answer when there is no row).
  const int w = col->EndPos - b > viewCols ? viewCols : col->EndPos - 1 - b;
  if (col == s.FirstCol) xRight = w * cw + 2;
  else if (w == viewCols || col == s.LastCol) xRight = s.CurWin->GridW;
  else xRight = w * cw + cw / 2;
  int e = std::min(w + 1, viewCols);
  const int edge = s.FirstRow->NodePos;  // right border of the fixed part

  if (row && row->HeadNo != 0) {
    // A header cell may span several columns; like the body it is placed in
    // window positions, and a scrollable cell that runs under the fixed part
    // shows from the fixed part's border on.
    uzel* last = col;
    int sw = HeadCellSpan(last, row) - b;
    e = std::min(last->EndPos - b, viewCols);
    xRight = e * cw - cw / 2;
    if (col->Seq == 0) {
      if (sw <= edge) {
        sw = edge + 1;
        xLeft = edge * cw - cw / 2;
      } else {
        xLeft = (sw - 1) * cw - cw / 2;
      }
    } else {
      xLeft = 1;
      e = edge;
    }
    text = Slice(row, sw + b, e - sw);
  } else if (row) {
    int sw;
    if (col == s.FirstCol) {
      xLeft = 1;
      sw = col->StartPos + 1;
    } else {
      sw = col->StartPos + 1 - b;
      if (col == s.FirstScrollCol) {
        xLeft = edge * cw - cw / 2;
        if (edge >= sw) sw = edge + 1;
      } else {
        xLeft = (sw - 1) * cw - cw / 2;
      }
    }
    text = Slice(row, b + sw, e - sw);
  }
  col = entry;
}

void NextVisibleCell(Session& s, const uzel* row, uzel*& col) {
  if (!col) return;
  // After the fixed part the walk goes on at the first scrollable column
  // shown; never back into the fixed part, or it would not end.
  uzel* const firstScroll = s.FirstScrollCol && s.FirstScrollCol->Seq == 0 ? s.FirstScrollCol : col->Next;
  if (!row || row->HeadNo == 0) {
    if (!col->Next) col = nullptr;
    else if (col == s.LastFixedCol) col = firstScroll;
    else if (col == s.LastVisCol) col = nullptr;
    else col = col->Next;
    return;
  }
  HeadCellSpan(col, row);
  if (!col->Next) {
    col = nullptr;
    return;
  }
  if (col == s.LastFixedCol) {
    col = s.FirstScrollCol && s.FirstScrollCol->Seq == 0 ? s.FirstScrollCol : col->Next;
    if (col) HeadCellSpan(col, row);
    return;
  }
  uzel* next = col->Next;
  if (s.LastVisCol && next->StartPos > s.LastVisCol->StartPos) {
    col = nullptr;
    return;
  }
  col = next;
  HeadCellSpan(col, row);
}

uzel* SnapCurColToCursor(Session& s) {
  if (!s.CurRow || !s.CurCol || s.CurRow->HeadNo == 0) return s.CurCol;
  const int b = ScrollOf(s, s.CurCol);
  uzel* c = s.CurCol;
  HeadCellSpan(c, s.CurRow);
  while (c->Prev && c->StartPos - b > s.CursorX) c = c->Prev;
  s.CurCol = c;
  return c;
}

void CursorFromCellOffset(Session& s, int mode, int& pos, int offset) {
  if (!s.CurRow || !s.CurCol || !s.FirstRow) return;
  const int b = ScrollOf(s, s.CurCol);
  const bool head = s.CurRow->HeadNo != 0;
  if (head) SnapCurColToCursor(s);
  const int edge = s.FirstRow->NodePos;
  int start;
  if (s.CurCol == s.FirstScrollCol) start = edge + 1;
  else if (!head) start = s.CurCol->StartPos + 1 - b;
  else start = HeadCellSpan(s.CurCol, s.CurRow) - b;
  // A scrollable header cell that runs under the fixed part starts, as shown,
  // right of the fixed part's border.
  if (s.CurCol->Seq == 0 && start <= edge) start = edge + 1;
  switch (mode) {
    case kCaretOnCharacter:
    case kCaretOnCharacterToo:
      pos = offset == 0 ? start : start + offset - 1;
      if (s.CurRow->At(pos + b) == kBorder) --pos;
      break;
    case kCaretBefore:
      pos = start + offset - 1;
      break;
    case kCaretAfter:
      pos = start + offset;
      break;
    default:
      break;
  }
  if (s.CurRow->At(pos + b) == kBorder) --pos;
}

}  // namespace velk
