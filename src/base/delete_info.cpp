#include "base/delete_info.h"

#include <string>
#include <vector>

#include "base/base_checks.h"
#include "base/base_file.h"
#include "base/base_layout.h"
#include "base/column_notes.h"
#include "base/merge.h"
#include "calc/formulas.h"
#include "model/base_marks.h"
#include "model/cp1251.h"
#include "model/editing.h"
#include "model/nodes.h"
#include "model/registry.h"

namespace velk {

namespace {

using platform::MsgAnswer;
using platform::MsgButtons;
using platform::MsgIcon;

okno2* RecordNamed(Session& s, const char* name) {
  for (okno2* w = s.FirstWin; w; w = w->NextWin)
    if (w->Name == name) return w;
  return nullptr;
}

// The first and last row of the cell of `col` that covers `row` (current
// context).
void Extent(Session& s, uzel* row, const uzel* col, uzel*& top, uzel*& bottom) {
  bottom = row;
  top = row;
  CellExtent(s, bottom, top, col);
  if (!top) top = row;
}

// The column whose names-row cell, upper-cased, is `upperName`.
uzel* ColumnNamed(uzel* names, uzel* firstCol, const std::string& upperName) {
  for (uzel* c = firstCol; c; c = c->Next)
    if (Cp1251UpperText(GetCellText(names, c)) == upperName) return c;
  return nullptr;
}

// The column in whose level a deletion at `level` takes its rows: an inner
// fixed column itself, else the last fixed column (the record's group).
uzel* UnitColumn(uzel* level, uzel* lastFixed) {
  return level && level->IsFixed() && level != lastFixed ? level : lastFixed;
}

// One key of the window row's path: the column's name and the key as the
// stored base knows it.
struct PathKey {
  std::string name;  // upper-cased
  std::string text;
};

// Before `row` is deleted: its notes go, except those of the cells whose
// texts the deletion moves down into the next row (the keys of the parents
// it heads, and its own group's keys that span further lines), which then
// belong to that row.
void DropNotesOfDeletedRow(Session& s, uzel* row) {
  uzel* const keptRow = s.CurRow;
  s.CurRow = row;
  uzel* level = nullptr;
  int code = 0;
  FindNodeLevel(s, level, code);
  s.CurRow = keptRow;
  bool leftOfLevel = code != 12 && level;
  for (uzel* c = s.FirstCol; c && c->IsFixed(); c = c->Next) {
    bool moves = leftOfLevel;
    if (!moves && code != 12) {
      uzel *top = nullptr, *bottom = nullptr;
      Extent(s, row, c, top, bottom);
      moves = bottom != row;
    }
    if (c == level) leftOfLevel = false;
    if (moves) continue;
    const std::size_t at = FindNote(row, c, 0);
    if (at != std::string::npos) EraseNote(c, at);
  }
}

}  // namespace

bool DeletionLosesKeyChange(Session& s, uzel* top, uzel* bottom) {
  if (!top || !bottom || !bottom->Next || EditMark(bottom->Next) != kRowInserted) return false;
  for (uzel* c = s.FirstCol; c && c->IsFixed(); c = c->Next) {
    uzel *cellTop = nullptr, *cellBottom = nullptr;
    Extent(s, top, c, cellTop, cellBottom);
    // The key's cell goes on below the deleted rows: its text, and the
    // change kept in the note of the row heading it, move down.
    if (cellTop == top && cellBottom != bottom && NodeIndex(cellBottom) > NodeIndex(bottom) &&
        FindNote(top, c, 0) != std::string::npos)
      return true;
  }
  return false;
}

int DeleteBaseWindowRows(Session& s, uzel* top, int rows) {
  if (!top || rows <= 0 || !s.LastFixedCol || !s.FirstCol) return 0;
  uzel* const before = top->Prev;
  if (!before) return 0;
  int deleted = 0;
  for (int i = 0; i < rows; ++i) {
    uzel* row = before->Next;
    if (!row) break;
    // A table keeps one body row.
    if (row == s.LastRow && row->Prev && row->Prev->IsHeader()) break;
    DropNotesOfDeletedRow(s, row);
    int err = 0;
    RenumberNotes(s, -1, err, s.LastFixedCol, row);
    s.CurRow = row;
    s.CurCol = s.LastFixedCol;
    s.CursorX = s.CurCol->StartPos + 1;
    DeleteRow(s);
    if (before->Next == row) break;  // refused
    ++deleted;
  }
  // The row now in the deleted rows' place took over the texts of the keys
  // the deleted rows passed down: an unsaved change of such a key (its note,
  // now at this row's number) makes it an edited row.
  uzel* after = before->Next;
  if (after && !after->IsHeader() && EditMark(after) == kRowUnchanged) {
    for (uzel* c = s.FirstCol; c && c->IsFixed(); c = c->Next)
      if (FindNote(after, c, 0) != std::string::npos) {
        SetEditMark(after, kRowEdited);
        break;
      }
  }
  s.CurRow = after ? after : before;
  StoreContext(s);
  LoadContext(s);
  return deleted;
}

void DeleteBaseInformation(Session& s, int& count) {
  count = 0;
  okno2* const win = s.CurWin;
  if (!win || !win->FirstRow) return;
  LoadContext(s);
  if (!s.CurRow || !s.CurCol || !s.TopRow || !s.LastFixedCol || !s.FirstCol) return;
  // The names row of the window: the top of the view only while it is not
  // scrolled down the records.
  uzel* const winNames = NamesRowOf(s.FirstRow);
  if (!winNames) return;
  uzel* const cond = winNames->Next;
  // Only a record row holds information of the base.
  if (!cond || s.CurRow->IsHeader() || NodeIndex(s.CurRow) <= NodeIndex(cond)) return;
  // An inserted row is no record of the stored base yet, even where its key
  // path happens to be one.
  if (EditMark(s.CurRow) == kRowInserted) return;

  auto back = [&] {
    s.CurWin = win;
    LoadContext(s);
  };

  // The level: the current column, left of any computed columns.
  uzel* level = s.CurCol;
  int code = 0;
  while (level->Prev && IsComputedColumn(s, level, code)) level = level->Prev;
  s.CurCol = level;
  if (!level->IsFixed() || level == s.FirstCol) s.CurCol = s.LastFixedCol;
  uzel* const unitCol = UnitColumn(level, s.LastFixedCol);

  // The key path of the window row, from the root down to the level.
  std::vector<PathKey> path;
  for (uzel* c = s.FirstCol; c && c->IsFixed(); c = c->Next) {
    if (!IsComputedColumn(s, c, code)) {
      uzel *top = nullptr, *bottom = nullptr;
      Extent(s, s.CurRow, c, top, bottom);
      const std::size_t at = FindNote(top, c, 0);
      PathKey k;
      k.name = Cp1251UpperText(GetCellText(winNames, c));
      k.text = at != std::string::npos ? NoteText(c->Text, at) : GetCellText(top, c);
      path.push_back(std::move(k));
    }
    if (c == unitCol) break;
  }
  uzel *winTop = nullptr, *winBottom = nullptr;
  Extent(s, s.CurRow, unitCol, winTop, winBottom);
  const std::string unitName = Cp1251UpperText(GetCellText(winNames, unitCol));
  const bool winFirstRecord = winTop == cond->Next;
  uzel* const winCursorCol = s.CurCol;
  if (DeletionLosesKeyChange(s, winTop, winBottom)) {
    s.Messages().Show(MsgIcon::Information, MsgButtons::Ok, kKeyChangeWouldBeLost);
    count = -1;
    return;
  }
  StoreContext(s);

  // The stored base, read from the base file when it is not open.
  okno2* stored = RecordNamed(s, kStoredBaseName);
  if (!stored) {
    int rc = 0;
    ReadBaseFile(s, rc);
    if (rc != 0) {
      back();
      return;
    }
    stored = s.CurWin;
  }
  s.CurWin = stored;
  LoadContext(s);
  uzel* const names = s.TopRow;
  uzel* const types = names ? names->Next : nullptr;
  uzel* const first = types ? types->Next : nullptr;
  if (!first || path.empty() || !s.LastFixedCol) {
    back();
    return;
  }
  auto computedStored = [&](uzel* c) {
    int rc = -1;
    return c->Kind == 'P' || CheckColumnFormula(s, names, c, rc);
  };

  // The stored node: each key among the nodes of its level under the node
  // found so far.
  uzel* head = nullptr;
  uzel* parentCol = nullptr;
  for (const PathKey& k : path) {
    uzel* col = ColumnNamed(names, s.FirstCol, k.name);
    if (!col || !col->IsFixed()) {
      back();
      return;
    }
    if (computedStored(col)) continue;
    uzel* from = first;
    uzel* to = s.LastRow;
    if (head) {
      uzel* top = nullptr;
      Extent(s, head, parentCol, top, to);
      from = head;
    }
    const KeyPart want = MakeKeyPart(s, col->Kind, k.text);
    // A text key is its cell upper-cased: the cells are compared in place,
    // without a copy of each (numbers and dates are read as values).
    const bool textKey = col->Kind != 'F' && col->Kind != '4' && col->Kind != 'D';
    const auto sameKey = [&](const uzel* r) {
      if (!textKey) return MakeKeyPart(s, col->Kind, GetCellText(r, col)) == want;
      const std::string_view t = CellTextView(r, col);
      if (t.size() != want.text.size()) return false;
      for (std::size_t i = 0; i < t.size(); ++i)
        if (Cp1251Upper(t[i]) != want.text[i]) return false;
      return true;
    };
    uzel* hit = nullptr;
    for (uzel* r = from; r; r = r->Next) {
      if ((r == first || IsNodeHead(r, col)) && sameKey(r)) {
        hit = r;
        break;
      }
      if (r == to) break;
    }
    if (!hit) {
      back();
      return;
    }
    head = hit;
    parentCol = col;
  }
  uzel* storedUnit = ColumnNamed(names, s.FirstCol, unitName);
  if (!head || !storedUnit || !storedUnit->IsFixed()) {
    back();
    return;
  }
  storedUnit = UnitColumn(storedUnit, s.LastFixedCol);
  uzel *top = nullptr, *bottom = nullptr;
  Extent(s, head, storedUnit, top, bottom);
  if (NodeIndex(top) < NodeIndex(first)) {
    // A group that reaches above the records (a file whose first record
    // carries on the line numbers of its types row) is no record to delete.
    back();
    return;
  }

  // The formulas of the first record, carried over to the next one on Yes.
  std::vector<std::pair<uzel*, std::string>> kept;
  if (top == first && bottom->Next) {
    for (uzel* c = s.FirstCol->Next; c && c->Next; c = c->Next) {
      if (c == s.LastFixedCol) continue;
      int rc = 0;
      if (CheckColumnFormula(s, names, c, rc)) kept.emplace_back(c, GetCellText(first, c));
    }
    if (!kept.empty()) {
      const MsgAnswer a = s.Messages().Show(MsgIcon::Confirmation, MsgButtons::YesNoCancel, kKeepFormulasQuestion);
      if (a == MsgAnswer::Cancel) {
        back();
        return;
      }
      if (a != MsgAnswer::Yes) kept.clear();
    }
  }

  // Delete in the stored base.
  const int rows = NodeIndex(bottom) - NodeIndex(top) + 1;
  uzel* const above = top->Prev;
  for (int i = 0; i < rows && above->Next; ++i) {
    s.CurRow = above->Next;
    s.CurCol = s.LastFixedCol;
    s.CursorX = s.CurCol->StartPos + 1;
    DeleteRow(s);
  }
  uzel* const newFirst = types->Next;
  if (!newFirst) {
    // The only record went: no formula is left to show.
    kept.clear();
    s.Shell.RadBut.Enabled = false;
    s.Shell.RadBut.Down = false;
  }
  for (const auto& [c, formula] : kept)
    if (HasOperatorFormula(c, newFirst, formula)) SetCellText(s, formula, newFirst, c);
  bool storedFormulas = false;
  if (newFirst)
    for (uzel* c = s.FirstCol->Next; c && c->Next && !storedFormulas; c = c->Next) {
      int rc = -1;
      storedFormulas = c != s.LastFixedCol && CheckColumnFormula(s, names, c, rc);
    }
  stored->Modified = 1;
  s.CurRow = newFirst ? newFirst : types;
  s.CurCol = s.FirstCol;
  s.ScrollX = s.ScrollY = 0;
  StoreContext(s);

  // Delete in the base window.
  back();
  if (winFirstRecord) {
    win->SubMode = kSubModeNoComputed;
    s.Shell.RadBut.Down = false;
    s.Shell.RadBut.Enabled = storedFormulas;
  }
  count = DeleteBaseWindowRows(s, winTop, NodeIndex(winBottom) - NodeIndex(winTop) + 1);

  // The cursor on the head of its node in a fixed column.
  s.ScrollY = 0;
  s.CurCol = winCursorCol;
  if (s.CurCol->IsFixed() && !s.CurRow->IsHeader()) {
    uzel *t = nullptr, *b = nullptr;
    Extent(s, s.CurRow, s.CurCol, t, b);
    s.CurRow = t;
  }
  s.CursorX = s.CurCol->StartPos + 1;
  StoreContext(s);
  LoadContext(s);
}

}  // namespace velk
