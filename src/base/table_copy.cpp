#include "base/table_copy.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "model/editing.h"
#include "model/nodes.h"
#include "model/registry.h"

namespace velk {

namespace {

okno2* RecordNamed(Session& s, const std::string& name) {
  for (okno2* w = s.FirstWin; w; w = w->NextWin)
    if (w->Name == name) return w;
  return nullptr;
}

// The source row with number `n` (1-based), or the last row.
uzel* SourceRow(okno2* src, int n) {
  uzel* r = src->FirstRow;
  for (int i = 1; i < n && r && r->Next; ++i) r = r->Next;
  return r;
}

// Moves the destination column on with the source column, as the copy of a
// row does: a destination without a next column, or whose next column is not
// fixed where the source's next one is, gets a new column after the current
// one.
uzel* NextDestColumn(Session& s, uzel* dc, const uzel* nextSource) {
  const bool insert = !dc->Next || (nextSource->Seq != 0 && dc->Next->Seq == 0);
  if (!insert) return dc->Next;
  s.CurCol = dc;
  int result = 0;
  InsertColumn(s, result);
  return s.CurCol;
}

// Copies the cells of source row `srow` into the destination's current row.
void CopyRowCells(Session& s, okno2* src, uzel* srow) {
  uzel* sc = src->FirstCol;
  uzel* dc = s.FirstCol;
  uzel* const row = s.CurRow;
  for (;;) {
    const std::string text = GetCellText(srow, sc);
    if (!text.empty()) SetCellText(s, text, row, dc);
    if (!sc->Next) break;
    s.CurRow = row;
    dc = NextDestColumn(s, dc, sc->Next);
    sc = sc->Next;
    dc->Kind = sc->Kind;
  }
  s.CurRow = row;
}

// The destination column where the node of source row `next` starts: both
// column lists walked together from the first column until the source
// column's StartPos is the row's NodePos (kinds copied on the way). The
// index of that column is returned in `index`.
uzel* NodeColumn(Session& s, okno2* src, const uzel* next, int& index) {
  uzel* sc = src->FirstCol;
  uzel* dc = s.FirstCol;
  index = 0;
  while (sc->StartPos != next->NodePos && sc->Next && dc->Next) {
    sc = sc->Next;
    dc = dc->Next;
    dc->Kind = sc->Kind;
    ++index;
  }
  return dc;
}

// Step 4: the cursor of the destination on its first column, on the first
// record, or the row before it, or the first body row.
void PlaceCursor(Session& s) {
  uzel* body = s.FirstRow;
  while (body && body->HeadNo != 0) body = body->Next;
  uzel* row = body;
  if (body && body->Next) row = body->Next->Next ? body->Next->Next : body->Next;
  if (row) s.CurRow = row;
  s.CurCol = s.FirstCol;
  if (s.FirstCol) s.CursorX = s.FirstCol->StartPos + 1;
  if (s.CurRow) s.CursorY = NodeIndex(s.CurRow) + 1 - (s.CurRow->HeadNo == 0 ? s.ScrollY : 0);
  StoreContext(s);
}

// Steps 1 and 2, and the first source row: the records, the destination
// made current and loaded, the first row copied over its last row. Returns
// the source row that follows, or null when the copy is done (or failed).
uzel* Begin(Session& s, const std::string& source, const std::string& destination, int firstRow, int& code,
            okno2*& src, bool& ok) {
  src = RecordNamed(s, source);
  okno2* dst = RecordNamed(s, destination);
  ok = src && dst && src->FirstRow && src->FirstCol && dst->FirstRow && dst->FirstCol;
  if (!ok) {
    code = -1;
    return nullptr;
  }
  uzel* srow = SourceRow(src, firstRow);
  s.CurWin = dst;
  LoadContext(s);
  s.CurRow = s.LastRow;
  s.CurCol = s.FirstCol;
  s.FirstCol->Kind = src->FirstCol->Kind;
  CopyRowCells(s, src, srow);
  return srow->Next;
}

// Inserts the destination's new node for source row `next` and copies it.
void AppendRowLiterally(Session& s, okno2* src, uzel* next) {
  int index = 0;
  uzel* dc = NodeColumn(s, src, next, index);
  s.CurRow = s.LastRow;
  s.CurCol = dc;
  InsertRow(s, kInsertNode);
  CopyRowCells(s, src, next);
}

// ---- the direct path ----

int Width(const uzel* c) { return c->EndPos - c->StartPos - 1; }

// The last position of column `c` holding a character in `r`, counted from
// the column's first position (0 when the cell is blank).
int ContentWidth(const uzel* r, const uzel* c) {
  for (int p = c->EndPos - 1; p > c->StartPos; --p)
    if (r->At(p) != ' ') return p - c->StartPos;
  return 0;
}

// Whether a header line holds only blanks and borders, its borders at column
// borders (a blank title row, whose cells may span several columns).
bool BlankHeaderLine(const uzel* r, const std::vector<uzel*>& cols) {
  std::size_t j = 0;
  for (int p = 2; p <= static_cast<int>(r->Text.size()); ++p) {
    const char ch = r->At(p);
    while (j < cols.size() && cols[j]->EndPos < p) ++j;
    if (ch == kBorder) {
      if (j >= cols.size() || cols[j]->EndPos != p) return false;
    } else if (ch != ' ') {
      return false;
    }
  }
  return true;
}

// Whether the destination is in the shape the direct path reads: every line
// as long as the table, every body line with a border at every column border,
// header lines blank, every row's NodePos on a column border, the last row a
// group of its own, and no scroll.
bool DirectPathFits(const Session& s, const std::vector<uzel*>& cols) {
  if (s.ScrollX != 0 || s.ScrollY != 0 || !s.LastRow || s.LastRow->Seq != 0 || s.FirstCol->StartPos != 1)
    return false;
  const int width = s.LastCol->EndPos;
  for (const uzel* r = s.FirstRow; r; r = r->Next) {
    if (static_cast<int>(r->Text.size()) != width || r->At(1) != kBorder || r->At(width) != kBorder) return false;
    bool onBorder = r->NodePos == 0;
    for (const uzel* c : cols) {
      if (r->HeadNo == 0 && r->At(c->EndPos) != kBorder) return false;
      onBorder = onBorder || r->NodePos == c->StartPos || r->NodePos == c->EndPos;
    }
    if (!onBorder) return false;
    if (r->HeadNo != 0 && !BlankHeaderLine(r, cols)) return false;
  }
  return true;
}

// The text a source cell puts into the destination, as SetCellText writes
// it: trimmed, without border bytes. A body cell is read in place.
std::string_view TrimmedCell(const uzel* r, const uzel* c, std::string& spare) {
  if (r->HeadNo != 0) {
    spare = GetCellText(r, c);
  } else {
    const int len = static_cast<int>(r->Text.size());
    const int from = c->StartPos + 1;
    const int to = std::min(c->EndPos, len + 1);
    if (from < 1 || to <= from) return {};
    std::string_view v(r->Text.data() + from - 1, static_cast<std::size_t>(to - from));
    while (!v.empty() && v.front() == ' ') v.remove_prefix(1);
    while (!v.empty() && v.back() == ' ') v.remove_suffix(1);
    if (v.find(kBorder) == std::string_view::npos) return v;
    spare.assign(v);
  }
  std::erase(spare, kBorder);
  return spare;
}

// Appends the source rows from `first` on to the destination at once.
void AppendRowsDirectly(Session& s, okno2* src, uzel* first) {
  std::vector<uzel*> dcols;
  for (uzel* c = s.FirstCol; c; c = c->Next) dcols.push_back(c);
  std::vector<uzel*> scols;
  for (uzel* c = src->FirstCol; c; c = c->Next) scols.push_back(c);
  const std::size_t nd = dcols.size();
  const std::size_t ns = std::min(scols.size(), nd);

  // Where each row's node starts, and that the column is fixed.
  std::vector<int> level;
  std::vector<uzel*> srows;
  for (uzel* r = first; r; r = r->Next) {
    int index = 0;
    uzel* dc = NodeColumn(s, src, r, index);
    if (dc->Seq == 0) {
      // A node that starts in a scrollable column: the literal operations say
      // what that gives.
      for (uzel* x = first; x; x = x->Next) AppendRowLiterally(s, src, x);
      return;
    }
    level.push_back(index);
    srows.push_back(r);
  }

  // The widths: a column written to ends as wide as its widest content (and
  // at least 1); one not written to keeps its width.
  std::vector<int> widest(nd, 0);
  std::vector<bool> written(nd, false);
  for (const uzel* r = s.FirstRow; r; r = r->Next)
    for (std::size_t j = 0; j < nd; ++j) widest[j] = std::max(widest[j], ContentWidth(r, dcols[j]));
  std::string spare;
  for (const uzel* r : srows) {
    for (std::size_t j = 0; j < ns; ++j) {
      const std::string_view cell = TrimmedCell(r, scols[j], spare);
      if (!cell.empty()) {
        written[j] = true;
        widest[j] = std::max(widest[j], static_cast<int>(cell.size()));
      }
    }
  }
  std::vector<int> oldStart(nd), newStart(nd), newWidth(nd);
  int pos = dcols[0]->StartPos;
  for (std::size_t j = 0; j < nd; ++j) {
    oldStart[j] = dcols[j]->StartPos;
    newWidth[j] = written[j] ? std::max(1, widest[j]) : Width(dcols[j]);
    newStart[j] = pos;
    pos += newWidth[j] + 1;
  }
  const int newTotal = pos;
  auto newBorder = [&](int oldPos) {
    for (std::size_t j = 0; j < nd; ++j) {
      if (oldPos == oldStart[j]) return newStart[j];
      if (oldPos == dcols[j]->EndPos && j + 1 == nd) return newTotal;
    }
    return oldPos;
  };

  // The lines already there: each cell keeps its text, its trailing blanks
  // taken or given at its end.
  bool changed = false;
  for (std::size_t j = 0; j < nd; ++j) changed = changed || newWidth[j] != Width(dcols[j]);
  if (changed) {
    for (uzel* r = s.FirstRow; r; r = r->Next) {
      std::string line;
      line.reserve(static_cast<std::size_t>(newTotal));
      line += kBorder;
      for (std::size_t j = 0; j < nd; ++j) {
        if (r->HeadNo != 0) {
          // A blank title line: blanks, and its borders where its cells end.
          line.append(static_cast<std::size_t>(newWidth[j]), ' ');
          line += r->At(dcols[j]->EndPos) == kBorder ? kBorder : ' ';
          continue;
        }
        const int w = Width(dcols[j]);
        std::string cell = r->Text.substr(static_cast<std::size_t>(oldStart[j]), static_cast<std::size_t>(w));
        cell.resize(static_cast<std::size_t>(newWidth[j]), ' ');
        line += cell;
        line += kBorder;
      }
      r->Text = std::move(line);
      if (r->NodePos != 0) r->NodePos = newBorder(r->NodePos);
    }
    for (std::size_t j = 0; j < nd; ++j) {
      dcols[j]->StartPos = newStart[j];
      dcols[j]->EndPos = newStart[j] + newWidth[j] + 1;
    }
  }

  // The new rows, each a node of its own after the last row.
  int lineNo = s.LastRow->LineNo();
  for (std::size_t i = 0; i < srows.size(); ++i) {
    auto* n = new uzel;
    LineText& line = n->Text;
    line.reserve(static_cast<std::size_t>(newTotal));
    line += kBorder;
    for (std::size_t j = 0; j < nd; ++j) {
      const std::string_view cell = j < ns ? TrimmedCell(srows[i], scols[j], spare) : std::string_view();
      line += cell;
      line.append(static_cast<std::size_t>(newWidth[j]) - cell.size(), ' ');
      line += kBorder;
    }
    lineNo += 2;
    n->SetLineNo(lineNo);
    n->NodePos = dcols[static_cast<std::size_t>(level[i])]->StartPos;
    NodeListOp(s, 'I', s.FirstRow, s.LastRow, n);
  }
  s.CurRow = s.LastRow;
  s.SplitRow = nullptr;
  if (!srows.empty()) {
    s.InsertionCode = 26;
    // The insert-row operation scrolls the last row it inserts into the view.
    const int rows = NodeIndex(s.LastRow) + 1;
    if (rows > s.CurWin->ViewRows) s.ScrollY = rows - s.CurWin->ViewRows;
  }
  StoreContext(s);
}

}  // namespace

void TableCopy(Session& s, const std::string& source, const std::string& destination, int firstRow, int& code) {
  okno2* src = nullptr;
  bool ok = false;
  uzel* next = Begin(s, source, destination, firstRow, code, src, ok);
  if (next) {
    std::vector<uzel*> cols;
    for (uzel* c = s.FirstCol; c; c = c->Next) cols.push_back(c);
    if (DirectPathFits(s, cols)) {
      AppendRowsDirectly(s, src, next);
    } else {
      for (uzel* r = next; r; r = r->Next) AppendRowLiterally(s, src, r);
    }
  }
  if (ok) PlaceCursor(s);
}

void TableCopyRowByRow(Session& s, const std::string& source, const std::string& destination, int firstRow,
                       int& code) {
  okno2* src = nullptr;
  bool ok = false;
  uzel* next = Begin(s, source, destination, firstRow, code, src, ok);
  for (uzel* r = next; r; r = r->Next) AppendRowLiterally(s, src, r);
  if (ok) PlaceCursor(s);
}

}  // namespace velk
