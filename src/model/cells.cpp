// Cell access and the editing engine: reading a cell, finding a column by
// its name, and writing into a cell, whether the program sets a value or the
// edit box reports a typed character, Backspace, Delete, cut or paste.
#include <algorithm>
#include <string_view>

#include "model/base_marks.h"
#include "model/cp1251.h"
#include "model/editing.h"
#include "model/grid.h"
#include "model/kept_view.h"
#include "model/nodes.h"
#include "model/registry.h"
#include "model/undo.h"

namespace velk {

namespace {

// The view a program write works in: wide enough that nothing scrolls.
constexpr int kWideView = kWorkSheetView;

int Len(const uzel* row) { return static_cast<int>(row->Text.size()); }

// The cell of `row` under `col`: its first position, and the column it ends
// in (the column itself in a body row; a header cell may span several).
struct CellPlace {
  int start = 0;
  uzel* last = nullptr;
};

CellPlace PlaceOf(const uzel* row, const uzel* col) {
  uzel* last = const_cast<uzel*>(col);  // HeadCellSpan only moves the pointer
  if (row->HeadNo != 0) {
    const int start = HeadCellSpan(last, row);
    return {start, last};
  }
  return {col->StartPos + 1, last};
}

// Position of the border that closes the cell starting at `start` in `row`
// (one past the line when the line has none).
int CellEnd(const uzel* row, int start) {
  int q = std::max(start, 1);
  while (q <= Len(row) && row->At(q) != kBorder) ++q;
  return q;
}

std::string_view TrimBlanks(std::string_view t) {
  while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
  while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
  return t;
}

// The border byte is no character of a cell's text: written into a line it
// would split the cell. The caller tells the user; the engine never writes it.
std::string WithoutBorders(std::string_view text) {
  std::string out(text);
  std::erase(out, kBorder);
  return out;
}

uzel* ListHead(uzel* n) {
  while (n->Prev) n = n->Prev;
  return n;
}

uzel* ListTail(uzel* n) {
  while (n->Next) n = n->Next;
  return n;
}

bool AllBlank(const uzel* row, int from, int to) {
  for (int p = from; p < to; ++p)
    if (row->At(p) != ' ') return false;
  return true;
}

// Widens CurCol by `k` positions in every row (in one pass); the view grows
// with it as with k widenings by one.
void WidenColumn(Session& s, int k = 1) {
  InsertColumnText(s, 1, k);
  okno2* w = s.CurWin;
  for (int i = 0; i < k; ++i) {
    if (s.VisCols < w->ViewCols) ++s.VisCols;
    if (w->GridW < w->ClientW) w->GridW += s.CharWidth;
  }
}

// Puts `text` into the cell of `row` from CursorX on, one character at a
// time: each character is inserted at CursorX and pushes a free blank out
// at the cell's end. Free blanks are counted once, before the first
// character: the text's own blanks are not free space, so a text that holds
// blanks is never taken for a shorter one. When no free blank is left the
// column is first widened by one position in every row. A written text
// therefore never overflows its cell and loses nothing.
void PutText(Session& s, uzel* row, int start, std::string_view text) {
  int end = CellEnd(row, start);
  int free = 0;
  for (int p = end - 1; p >= std::max(s.CursorX, start) && row->At(p) == ' '; --p) ++free;
  // Widening once per character would rewrite every line each time: the
  // first widening shows that the line grows, the next one gives all the
  // blanks the rest of the text needs, which then count as the widenings
  // one by one would have come (`spare`: blanks beyond `end` already there).
  int left = static_cast<int>(std::count_if(text.begin(), text.end(), [](char c) { return c != kBorder; }));
  int spare = 0;
  bool widened1 = false;
  for (char c : text) {
    if (c == kBorder) continue;
    if (free > 0) {
      --free;
    } else if (spare > 0) {
      --spare;
      ++end;
    } else {
      WidenColumn(s, widened1 ? left : 1);
      widened1 = true;
      const int widened = CellEnd(row, start);
      // A header line out of step with the columns may not have grown: the
      // rest of the text is not written rather than written over a border.
      if (widened <= end || row->At(widened - 1) != ' ') return;
      spare = widened - end - 1;
      ++end;
    }
    --left;
    const int at = std::clamp(s.CursorX, start, end - 1);
    row->Text.insert(static_cast<std::size_t>(at - 1), 1, c);
    row->Text.erase(static_cast<std::size_t>(end - 1), 1);  // the blank pushed out
    s.CursorX = at + 1;
  }
}

// Deletes at the cell start `count` times (the column narrows when no other
// line needs the space).
void DeleteAtStart(Session& s, int start, int count) {
  for (int i = 0; i < count; ++i) {
    s.CursorX = start;
    int code = kDeleteCode;
    DeleteCharAt(s, code);
  }
}

// The position of the border that opens the cell holding position p.
int CellOpen(const uzel* row, int p) {
  while (p >= 1 && row->At(p) != kBorder) --p;
  return p;
}

// Replaces the text of a body cell at once. The result is the one that
// emptying the cell by deletions at its start and putting the text
// character by character gives: while the cell is emptied the column
// narrows by one position per deletion as long as every other line has a
// blank at the column's last position in a cell wider than one character,
// and the text then widens it as far as it needs. Done that way on a long
// table the other lines would be rewritten once per narrowing and once per
// widening; here each of them is touched once, by the difference. Needs
// every line in step with the column (as long as the table is wide, with a
// border at the column's end, and a header cell ending there or spanning on
// to the end of a later column, as the title over a whole base does: such a
// cell gives and takes its blanks at its own end); returns false, having
// changed nothing, when that does not hold.
bool ReplaceBodyCell(Session& s, uzel* row, uzel* col, std::string_view text) {
  if (row->HeadNo != 0 || !s.FirstRow || !s.LastCol) return false;
  const int width = s.LastCol->EndPos;
  const int p0 = col->StartPos;
  const int q0 = col->EndPos;
  const int cw0 = q0 - p0 - 1;
  if (cw0 < 1 || Len(row) != width || row->At(p0) != kBorder || row->At(q0) != kBorder) return false;
  // Lines may not grow past the longest a table may have.
  if (static_cast<long long>(width) + static_cast<long long>(text.size()) > kMaxLineLength) return false;
  const int m = static_cast<int>(text.size());
  int narrowings = cw0 - 1;
  for (const uzel* r = s.FirstRow; r; r = r->Next) {
    // Nothing narrows and the text fits: no other line changes. A text as
    // wide as the column widens it back by as much as it narrowed: no other
    // line changes either, and with the whole width in view and a grid that
    // grows no further the view ends alike.
    if (narrowings == 0 && m <= cw0) break;
    if (m == cw0 && s.VisCols >= width && (!s.CurWin || s.CurWin->GridW >= s.CurWin->ClientW)) break;
    if (r == row) continue;
    if (Len(r) != width) return false;
    int open = p0;
    int end = q0;
    if (r->HeadNo != 0) {
      open = CellOpen(r, q0 - 1);
      if (open > p0) return false;  // a border inside the column
      end = HeaderCellEnd(r, col);
      if (end == 0) return false;
    } else if (r->At(q0) != kBorder) {
      return false;
    }
    if (narrowings == 0) continue;
    int blanks = 0;
    for (int p = end - 1; p > open && blanks < narrowings && r->At(p) == ' '; --p) ++blanks;
    narrowings = std::min({narrowings, blanks, end - open - 2});
  }
  ReplaceCellInStep(s, row, col, text, narrowings);
  return true;
}

// The lists of the table a program write works on. The row (and its column
// list) may belong to another table than the current one: the grid
// operations then work on the lists of that table, and the context's own
// are kept to be given back.
struct TableLists {
  bool otherRows = false;
  bool otherCols = false;
  uzel* firstRow = nullptr;
  uzel* lastRow = nullptr;
  uzel* firstCol = nullptr;
  uzel* lastCol = nullptr;
};

// Whether `row` is one of the current table's rows, told without walking
// the rows: it belongs to the table whose columns `col` is one of (the
// column list is walked, a few nodes), and its line is as long as that
// table's lines and its place within its row count.
bool RowOfCurrentTable(const Session& s, const uzel* row, bool ownCols) {
  if (row == s.CurRow) return true;
  return ownCols && s.FirstRow && s.LastRow && s.LastCol && Len(row) == s.LastCol->EndPos &&
         NodeIndex(row) <= NodeIndex(s.LastRow);
}

TableLists TakeListsOf(Session& s, uzel* row, uzel* col) {
  TableLists kept{false, false, s.FirstRow, s.LastRow, s.FirstCol, s.LastCol};
  uzel* const colHead = ListHead(col);
  if (!RowOfCurrentTable(s, row, colHead == s.FirstCol)) {
    // Another table's row: its lists are found from its ends.
    uzel* head = ListHead(row);
    if (head != s.FirstRow) {
      s.FirstRow = head;
      s.LastRow = ListTail(row);
      kept.otherRows = true;
    }
  }
  if (colHead != s.FirstCol) {
    s.FirstCol = colHead;
    s.LastCol = ListTail(col);
    kept.otherCols = true;
  }
  return kept;
}

void GiveListsBack(Session& s, const TableLists& kept) {
  if (kept.otherRows) {
    s.FirstRow = kept.firstRow;
    s.LastRow = kept.lastRow;
  }
  if (kept.otherCols) {
    s.FirstCol = kept.firstCol;
    s.LastCol = kept.lastCol;
  }
}

// How wide the current table is shown: a write into another table leaves it so.
struct ShownWidth {
  int visCols = 0;
  int gridW = 0;
};

// Empties the cell and writes `text` (without borders) into it. A header
// cell is the whole cell that covers the column; it already holds every
// column it spans, and the other cells of the line are left alone. A body
// cell whose lines are in step with the column is replaced at once.
void ReplaceCellText(Session& s, uzel* row, uzel* col, const std::string& text) {
  if (ReplaceBodyCell(s, row, col, text)) return;
  // Delete at the cell's first position once per position it has.
  const CellPlace cell = PlaceOf(row, col);
  DeleteAtStart(s, cell.start, CellEnd(row, cell.start) - cell.start);
  s.CursorX = col->StartPos + 1;
  uzel* r = row;
  uzel* c = col;
  WriteCellText(s, text, r, c, 0, kKeyReplace);
}

// The view as a program write leaves it: the current row as it was, the
// column written current when it belongs to the current table, the
// window's view back, the scroll offsets where they still apply, and the
// cursor at the start of the current cell.
void ViewAfterWrite(Session& s, const KeptView& kept, const TableLists& lists, const ShownWidth& shown, uzel* col) {
  okno2* w = s.CurWin;
  s.CurRow = kept.CurRow;
  s.CurCol = lists.otherCols ? kept.CurCol : col;
  RestoreWindowView(kept);
  RestoreScroll(s, kept, s.LastRow ? NodeIndex(s.LastRow) + 1 : 0);
  if (lists.otherRows || lists.otherCols) {
    // Another table's columns grew: the current view is unchanged.
    s.VisCols = shown.visCols;
    w->GridW = shown.gridW;
    s.CursorX = kept.CursorX;
  } else {
    s.VisCols = std::min(s.VisCols, w->ViewCols);
    s.CursorX = s.CurCol ? s.CurCol->StartPos + 1 - ScrollOf(s, s.CurCol) : kept.CursorX;
  }
  if (s.CurRow) s.CursorY = NodeIndex(s.CurRow) + 1 - (s.CurRow->HeadNo == 0 ? s.ScrollY : 0);
  // Without rows in the context there is nothing of the current table to keep.
  if (s.FirstRow) StoreContext(s);
}

// What the engine changes of the view while it works, kept to be put back:
// it works in a view as wide as any table, with positions absolute (a
// scrollable column unscrolled).
struct EngineView {
  int viewCols = 0;
  int scrollX = 0;
  int cursorX = 0;
  uzel* col = nullptr;
};

EngineView EnterEngineView(Session& s, uzel* col) {
  okno2* w = s.CurWin;
  const EngineView kept{w->ViewCols, s.ScrollX, s.CursorX, col};
  w->ViewCols = kWideView;
  if (col->Seq == 0) {
    s.CursorX += s.ScrollX;
    s.ScrollX = 0;
  }
  return kept;
}

void LeaveEngineView(Session& s, const EngineView& kept, uzel*& col) {
  okno2* w = s.CurWin;
  s.ScrollX = kept.scrollX;
  w->ViewCols = kept.viewCols;
  col = kept.col;
  s.CurCol = kept.col;
  s.CursorX = kept.cursorX;
  s.VisCols = std::min(s.VisCols, w->ViewCols);
}

// The cell's text with `caret` clamped into it.
std::size_t CaretIn(const std::string& t, int caret) {
  return static_cast<std::size_t>(std::clamp(caret, 0, static_cast<int>(t.size())));
}

// Cut: the clipboard's text is taken out of the cell at the caret. False
// when the clipboard is empty and nothing changed.
bool CutAtCaret(Session& s, uzel* row, const uzel* col, const CellPlace& cell, int caret) {
  const std::string& clip = s.CellClipboard;
  if (clip.empty()) return false;
  std::string t = GetCellText(row, col);
  t.erase(CaretIn(t, caret), clip.size());
  const int width = CellEnd(row, cell.start) - cell.start;
  DeleteAtStart(s, cell.start, width - 1);
  if (row->At(cell.start) != kBorder) row->Text[static_cast<std::size_t>(cell.start - 1)] = ' ';
  s.CursorX = cell.start;
  PutText(s, row, cell.start, t);
  return true;
}

// Paste: the clipboard's text is inserted at the caret. False when the
// clipboard is empty and nothing changed.
bool PasteAtCaret(Session& s, uzel* row, const uzel* col, const CellPlace& cell, int caret) {
  const std::string& clip = s.CellClipboard;
  if (clip.empty()) return false;
  std::string t = GetCellText(row, col);
  t.insert(CaretIn(t, caret), clip);
  // One deletion per character of the new text; a cell whose text did not
  // start at its first position is emptied the rest of the way, or its
  // leftover would stay behind the pasted text.
  const int width = CellEnd(row, cell.start) - cell.start;
  DeleteAtStart(s, cell.start, static_cast<int>(t.size()));
  for (int i = static_cast<int>(t.size()); i < width && !AllBlank(row, cell.start, CellEnd(row, cell.start)); ++i)
    DeleteAtStart(s, cell.start, 1);
  s.CursorX = cell.start;
  PutText(s, row, cell.start, t);
  return true;
}

// The cell becomes blank and keeps its width.
void BlankCell(uzel* row, const CellPlace& cell) {
  const int end = CellEnd(row, cell.start);
  for (int p = cell.start; p < end; ++p) row->Text[static_cast<std::size_t>(p - 1)] = ' ';
}

// Backspace or Delete: the edit box has already removed the character; the
// table removes it too.
void DeleteAsTheBoxDid(Session& s, const uzel* col, int key) {
  int code = key == kKeyBackspace ? kBackspaceCode : kDeleteCode;
  DeleteCharAt(s, code);
  if (s.ScrollX > 0 && col->Seq == 0 && col == s.FirstScrollCol && s.LastCol->EndPos - s.ScrollX < s.CurWin->ViewCols)
    --s.ScrollX;
}

// The line position of the edit box's first character. The box shows a
// scrollable cell from the fixed part's border on when it starts under the
// fixed part: a first scrollable column partly hidden, or a header cell that
// spans the fixed part.
int ShownStart(const Session& s, const uzel* col, int cellStart) {
  const int edgeShown = s.FirstRow->NodePos + 1 + ScrollOf(s, col);
  return col->Seq == 0 && (col == s.FirstScrollCol || cellStart < edgeShown) ? edgeShown : cellStart;
}

// A typed character: the one before the caret in the edit box's text. It
// pushes the blank at the cell's end out; a full cell first widens its
// column by one position in every row.
void PutTypedCharacter(Session& s, uzel* row, const uzel* col, const CellPlace& cell, const std::string& text, int caret) {
  if (caret < 1 || caret > static_cast<int>(text.size()) || text[static_cast<std::size_t>(caret - 1)] == kBorder) return;
  const char c = text[static_cast<std::size_t>(caret - 1)];
  int end = CellEnd(row, cell.start);
  // Where the box put the character: the caret counts from the first
  // position the box shows.
  int at = caret + ShownStart(s, col, cell.start) - 1;
  if (!TypedCharacterFits(row, cell.start, at)) {
    WidenColumn(s);
    const int widened = CellEnd(row, cell.start);
    // A header line out of step with the columns may not have grown.
    if (widened <= end || row->At(widened - 1) != ' ') return;
    end = widened;
  }
  at = std::clamp(at, cell.start, end - 1);
  row->Text.insert(static_cast<std::size_t>(at - 1), 1, c);
  row->Text.erase(static_cast<std::size_t>(end - 1), 1);  // the blank pushed out
}

// A scrollable cell that runs on past the view scrolls on with the typing.
void KeepTypingInView(Session& s, const uzel* col) {
  const okno2* w = s.CurWin;
  if (col->Seq == 0 && col->EndPos - s.ScrollX > w->ViewCols && s.CursorX + 3 >= w->ViewCols) ++s.ScrollX;
}

}  // namespace

// The border that closes the header cell of `r` over the end of `col`: the
// column's own end, or the end of a later column that the cell spans on to;
// 0 when the line is out of step with the columns there (no border at a
// column's end).
int HeaderCellEnd(const uzel* r, const uzel* col) {
  const int q0 = col->EndPos;
  if (r->At(q0) == kBorder) return q0;
  // A cell over very many columns is left to the steps one by one: looking
  // for its end would cost a walk over those columns at every write.
  constexpr int kMostSpanned = 64;
  int p = q0 + 1;
  int spanned = 0;
  for (const uzel* c = col->Next; c && spanned < kMostSpanned; c = c->Next, ++spanned) {
    if (c->EndPos > Len(r)) return 0;
    for (; p < c->EndPos; ++p)
      if (r->At(p) == kBorder) return 0;  // a border inside a column
    if (r->At(c->EndPos) == kBorder) return c->EndPos;
    p = c->EndPos + 1;
  }
  return 0;
}

void ReplaceCellInStep(Session& s, uzel* row, uzel* col, std::string_view text, int narrowings) {
  const int width = s.LastCol->EndPos;
  const int p0 = col->StartPos;
  const int q0 = col->EndPos;
  const int cw0 = q0 - p0 - 1;
  narrowings = std::clamp(narrowings, 0, cw0 - 1);
  const int m = static_cast<int>(text.size());
  const int widenings = std::max(0, m - (cw0 - narrowings));
  const int delta = widenings - narrowings;
  if (delta != 0) {
    NoteRowsChanged(s);
    LineChunks relaid;
    for (uzel* r = s.FirstRow; r; r = r->Next) {
      if (r != row) {
        // A header cell spanning on past the column changes at its own end.
        const int end = r->HeadNo != 0 && r->At(q0) != kBorder ? std::max(q0, HeaderCellEnd(r, col)) : q0;
        if (delta < 0) {
          r->Text.erase(static_cast<std::size_t>(end + delta - 1), static_cast<std::size_t>(-delta));
        } else {
          relaid.MakeRoom(r->Text, static_cast<std::size_t>(delta));
          r->Text.insert(static_cast<std::size_t>(end - 1), static_cast<std::size_t>(delta), ' ');
        }
      }
      if (r->NodePos >= q0) r->NodePos += delta;
    }
    col->EndPos += delta;
    for (uzel* c = col->Next; c; c = c->Next) {
      c->StartPos += delta;
      c->EndPos += delta;
    }
  }
  std::string cell(text);
  cell.resize(static_cast<std::size_t>(cw0 + delta), ' ');
  row->Text.replace(static_cast<std::size_t>(p0), static_cast<std::size_t>(cw0), cell);
  // The view as the narrowings and widenings leave it.
  okno2* w = s.CurWin;
  s.VisCols = std::min(s.VisCols, width - narrowings) + widenings;
  for (int i = 0; i < widenings; ++i)
    if (w->GridW < w->ClientW) w->GridW += s.CharWidth;
}

std::string_view CellTextView(const uzel* row, const uzel* col) {
  if (!row || !col) return {};
  const CellPlace cell = PlaceOf(row, col);
  const int end = std::min(cell.last->EndPos, Len(row) + 1);
  if (cell.start < 1 || end <= cell.start) return {};
  const std::string_view t(row->Text.data() + cell.start - 1, static_cast<std::size_t>(end - cell.start));
  return TrimBlanks(t);
}

std::string GetCellText(const uzel* row, const uzel* col) { return std::string(CellTextView(row, col)); }

bool FindColumnByName(std::string& name, const uzel* row, uzel*& col) {
  name = Cp1251UpperText(name);
  if (!row || !col || name.empty()) return false;  // an empty name names no column
  const uzel* names = NamesRow(row);
  if (!names) return false;
  for (uzel* c = ListHead(col); c; c = c->Next) {
    if (Cp1251UpperText(GetCellText(names, c)) == name) {
      col = c;
      return true;
    }
  }
  return false;
}

bool IsCellBlank(Session& s, const uzel* row) {
  if (!row || !s.CurCol) return true;
  const CellPlace cell = PlaceOf(row, s.CurCol);
  return AllBlank(row, cell.start, CellEnd(row, cell.start));
}

bool TypedCharacterFits(const uzel* row, int start, int at) {
  if (!row) return false;
  const int end = CellEnd(row, start);
  return at < end && row->At(end - 1) == ' ';
}

void SubExtent(Session& s, uzel*& bottom, uzel*& top, uzel*& col) {
  if (!bottom || !col) return;
  uzel* const row = bottom;
  uzel* b = row;
  uzel* t = row;
  CellExtent(s, b, t, col);
  while (col->Next) {
    uzel* nb = row;
    uzel* nt = row;
    CellExtent(s, nb, nt, col->Next);
    col = col->Next;
    if (nb != b || nt != t) {
      b = nb;
      t = nt;
      break;
    }
  }
  bottom = b;
  top = t;
}

void SetCellText(Session& s, const std::string& text, uzel* row, uzel* col) {
  if (!row || !col || !s.CurWin) return;
  const KeptView kept = KeepView(s);
  const ShownWidth shown{s.VisCols, s.CurWin->GridW};
  EnterWriteView(s);
  const TableLists lists = TakeListsOf(s, row, col);
  s.CurRow = row;
  s.CurCol = col;
  s.CursorY = NodeIndex(row) + 1;
  ReplaceCellText(s, row, col, WithoutBorders(text));
  GiveListsBack(s, lists);
  ViewAfterWrite(s, kept, lists, shown, col);
}

void WriteCellText(Session& s, const std::string& text, uzel*& row, uzel*& col, int caret, int key) {
  if (!row || !col || !s.CurWin || !s.FirstRow) return;
  // The engine works on the cell of `row` under `col`, which are current.
  s.CurRow = row;
  s.CurCol = col;
  const EngineView view = EnterEngineView(s, col);
  const CellPlace cell = PlaceOf(row, col);

  if (key == kKeyReplace) {
    s.CursorX = cell.start;
    PutText(s, row, cell.start, text);
    LeaveEngineView(s, view, col);
    return;
  }
  if (key == kKeyCut || key == kKeyPaste || text.empty()) {
    bool wrote = true;
    if (key == kKeyCut) wrote = CutAtCaret(s, row, col, cell, caret);
    else if (key == kKeyPaste) wrote = PasteAtCaret(s, row, col, cell, caret);
    else BlankCell(row, cell);  // the edit box was cleared
    LeaveEngineView(s, view, col);
    if (wrote) StoreContext(s);
    return;
  }

  // The edit box has changed by one key: the table follows it.
  LeaveEngineView(s, view, col);
  if (key == kKeyBackspace || key == kKeyDelete) DeleteAsTheBoxDid(s, col, key);
  else PutTypedCharacter(s, row, col, cell, text, caret);
  KeepTypingInView(s, col);
  StoreContext(s);
}

}  // namespace velk
