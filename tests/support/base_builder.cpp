/*
 * Builds small bases inside a session for tests, checks their structure and carries them through a
 * file. One list of cells yields two tables, the stored sheet and the window over it, and the
 * window is left current. Several functions work through s.CurWin: a table has to be made current
 * and its context loaded before the session's row and column pointers refer to it, so the
 * functions that switch tables on the caller's session switch back at the end. Texts come in and
 * go out as UTF-8 and are held as cp1251 in between.
 */
#include "support/base_builder.h"

#include <algorithm>
#include <stdexcept>

#include "base/base_file.h"
#include "base/base_layout.h"
#include "base/column_notes.h"
#include "base/matching.h"
#include "calc/formulas.h"
#include "model/cp1251.h"
#include "model/editing.h"
#include "model/nodes.h"
#include "model/registry.h"
#include "support/scripted_platform.h"
#include "support/tables.h"

namespace velk::test {

namespace {

// A fixture text cp1251 cannot hold is the fixture's mistake: no base is built.
std::string FixtureText(const std::string& utf8) {
  std::string out;
  if (!Utf8ToCp1251(utf8, out)) throw std::invalid_argument("not storable: " + utf8);
  return out;
}

// A sheet of the given rows (cp1251 cells) with one blank header row.
okno2* Sheet(Session& s, const std::vector<std::vector<std::string>>& cells, const std::vector<int>& levels,
             int fixedColumns, int view) {
  const std::size_t n = cells.front().size();
  // Starting from 1 keeps a column whose cells are all empty one character wide.
  std::vector<int> widths(n, 1);
  for (const auto& row : cells)
    for (std::size_t j = 0; j < n; ++j) widths[j] = std::max(widths[j], static_cast<int>(row[j].size()));
  // Borders are one-based character positions: widths 4 and 2 give 1, 6 and 9, as in "|abcd|ef|".
  std::vector<int> borders{1};
  for (int w : widths) borders.push_back(borders.back() + w + 1);
  auto line = [&](const std::vector<std::string>& row) {
    std::string t = "|";
    for (std::size_t j = 0; j < n; ++j) {
      std::string c = row[j];
      c.resize(static_cast<std::size_t>(widths[j]), ' ');
      t += c + "|";
    }
    return t;
  };
  std::vector<RowSpec> rows;
  rows.push_back({1, 0, borders[static_cast<std::size_t>(fixedColumns)], 1, line(std::vector<std::string>(n)), 0});
  int lineNo = 1;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    lineNo += 2;
    const int level = levels[i];
    // The level becomes the border where the row starts: with borders 1, 6 and 9, level 1 starts
    // at 1 and level 2 at 6, right of the first column.
    rows.push_back({0, 0, borders[static_cast<std::size_t>(level - 1)], lineNo, line(cells[i]), 0});
  }
  // BuildTable works on '|' as the border: a cell text must not hold one.
  okno2* w = BuildTable(s, borders, rows, false, view, view);
  // Readable '|' became the border byte; cp1251 texts hold no '|'.
  return w;
}

}  // namespace

okno2* BuildBase(Session& s, const std::vector<std::string>& names, const std::vector<std::string>& types,
                 const std::vector<BaseRow>& records, BaseShape shape) {
  const std::size_t n = names.size();
  if (n < 2 || types.size() != n || shape.fixedColumns < 1 || shape.fixedColumns >= static_cast<int>(n))
    throw std::invalid_argument("a base needs names and types for at least one fixed and one other column");
  if (!s.FirstWin) ResetRegistry(s);
  std::vector<std::vector<std::string>> stored;
  std::vector<int> levels;
  auto add = [&](const std::vector<std::string>& row, int level) {
    std::vector<std::string> cp;
    for (const std::string& c : row) cp.push_back(FixtureText(c));
    // A row may be given with fewer cells than columns; the rest become blank, and cells beyond
    // the last column are dropped.
    cp.resize(n);
    stored.push_back(cp);
    levels.push_back(level);
  };
  add(names, 1);
  add(types, 1);
  for (const BaseRow& r : records) {
    // Two stored rows are the names and the types, so this is the first record; it has no row
    // above to be its parent and must be at level 1.
    if (r.level < 1 || r.level > shape.fixedColumns || (stored.size() == 2 && r.level != 1))
      throw std::invalid_argument("a record row starts in a fixed column, the first at the root");
    add(r.cells, r.level);
  }

  okno2* tctb = Sheet(s, stored, levels, shape.fixedColumns, 32000);
  tctb->Name = kStoredBaseName;
  tctb->Kind = kKindWorkSheet;

  std::vector<std::vector<std::string>> shown = stored;
  // The window keeps the types row but shows it blank, so its rows still line up with those of the
  // stored sheet.
  shown[1] = std::vector<std::string>(n);
  std::vector<int> shownLevels = levels;
  if (!shape.windowRecords) {
    shown.resize(2);
    shownLevels.resize(2);
  }
  okno2* gnrl = Sheet(s, shown, shownLevels, shape.fixedColumns, 19);
  gnrl->Name = kBaseWindowName;
  gnrl->Kind = kKindTable;
  gnrl->ViewCols = 77;
  gnrl->Mode = shape.mode;
  gnrl->NewFlag = 26;

  // Both tables take their column kinds from the stored types, since the window's own types row is
  // blank.
  for (okno2* w : {tctb, gnrl}) {
    uzel* c = w->FirstCol;
    for (std::size_t j = 0; j < n && c; ++j, c = c->Next) c->Kind = KindFromTypeLetter(stored[1][j]);
  }
  s.FirstWin->BaseState = records.empty() ? kBaseHasNoRecords : kBaseStateNone;
  s.Menu.OpenBaseChecked = true;
  s.CurWin = gnrl;
  LoadContext(s);
  return gnrl;
}

// Rows with a nonzero HeadNo are left out; the names and types rows come back ahead of the
// records.
std::vector<std::string> BaseRows(const okno2& w) {
  std::vector<std::string> out;
  for (const uzel* r = w.FirstRow; r; r = r->Next) {
    if (r->HeadNo != 0) continue;
    std::string line;
    for (const uzel* c = w.FirstCol; c; c = c->Next) {
      if (c != w.FirstCol) line += "|";
      line += Cp1251ToUtf8(GetCellText(r, c));
    }
    out.push_back(line);
  }
  return out;
}

// Returns one line for each finding, and an empty string when there is none.
std::string BaseViolations(Session& s) {
  std::string out;
  okno2* const kept = s.CurWin;
  okno2* gnrl = nullptr;
  okno2* tctb = nullptr;
  for (okno2* w = s.FirstWin; w; w = w->NextWin) {
    if (w->Name == kBaseWindowName) gnrl = w;
    if (w->Name == kStoredBaseName) tctb = w;
  }
  if (!gnrl) out += "no base window GNRL\n";
  if (!tctb) out += "no stored-base sheet TCTB\n";
  auto note = [&](const std::string& where, const std::string& what) { out += where + ": " + what + "\n"; };

  for (okno2* w : {gnrl, tctb}) {
    if (!w || !w->FirstRow) continue;
    s.CurWin = w;
    LoadContext(s);
    const std::string table = TableViolations(s);
    if (!table.empty()) note(w->Name, table);
    for (const uzel* r = s.TopRow; r; r = r->Next) {
      const int mark = EditMark(r);
      if (mark < 0 || mark > 3) note(w->Name, "EditMark " + std::to_string(mark) + " on row " + std::to_string(NodeIndex(r) + 1));
      if (InsertPos(r) != 0 && mark != kRowInserted)
        note(w->Name, "InsertPos on a row that is not inserted: row " + std::to_string(NodeIndex(r) + 1));
    }
    for (const uzel* c = s.FirstCol; c; c = c->Next) {
      if (c->Text.empty()) continue;
      // Note numbers must rise strictly from 1 up: 2, 5 passes, while 2, 2 is reported. An entry
      // that is not numeric is reported too but leaves the last number as it was.
      int last = 0;
      for (const NoteEntry& e : SplitNotes(c->Text)) {
        if (!e.Numeric || e.Number <= last) note(w->Name, "column notes out of order: " + Cp1251ToUtf8(c->Text));
        last = e.Numeric ? e.Number : last;
      }
    }
  }

  if (tctb && tctb->FirstRow) {
    s.CurWin = tctb;
    LoadContext(s);
    uzel* names = s.TopRow;
    uzel* types = names ? names->Next : nullptr;
    uzel* first = types ? types->Next : nullptr;
    if (!types) note("TCTB", "no types row");
    for (uzel* c = s.FirstCol; c && types; c = c->Next) {
      if (GetCellText(names, c).empty()) note("TCTB", "a column without a name");
      const char kind = KindFromTypeLetter(GetCellText(types, c));
      // Kind 'P' is accepted under any type letter; other kinds must match it.
      if (kind == 0) note("TCTB", "no type letter: " + Cp1251ToUtf8(GetCellText(types, c)));
      else if (c->Kind != kind && c->Kind != 'P') note("TCTB", std::string("kind ") + c->Kind + " under type " + kind);
    }
    if (first) {
      // Keys ascending among siblings, level by level.
      for (uzel* c = s.FirstCol; c && c->Seq != 0; c = c->Next) {
        if (c->Kind == 'P') continue;
        std::string prevKey;
        bool havePrev = false;
        for (uzel* r = first; r; r = r->Next) {
          // The row that opens a new parent also holds that parent's first child. Its key is
          // therefore not compared but becomes the next one to compare with: children 1, 2 under A
          // and then 1 under B are in order.
          if (r != first && r->NodePos < c->StartPos) havePrev = false;  // a new parent
          if (r != first && r->NodePos > c->StartPos) continue;          // not a node of this level
          const std::string key = GetCellText(r, c);
          // Equal keys among siblings are reported as well.
          if (havePrev && CompareKeys(s, c->Kind, prevKey, key) >= 0)
            note("TCTB", "keys out of order: " + Cp1251ToUtf8(prevKey) + " then " + Cp1251ToUtf8(key));
          prevKey = key;
          havePrev = true;
        }
      }
      for (uzel* c = s.FirstCol; c; c = c->Next) {
        int code = -1;
        if (!CheckColumnFormula(s, names, c, code)) continue;
        // The search starts after the first record, where a computed column may hold a value.
        for (uzel* r = first->Next; r; r = r->Next)
          if (!GetCellText(r, c).empty()) note("TCTB", "a computed column holds a value below the first record");
      }
    }
  }
  s.CurWin = kept;
  if (kept && kept->FirstRow) LoadContext(s);
  return out;
}

// Returns -1 with nothing changed when there is no stored sheet, otherwise the code set by
// WriteBase. The sheet keeps the new path as its file name.
int WriteStoredBase(Session& s, const std::string& path) {
  okno2* const window = s.CurWin;
  okno2* const stored = RecordNamed(s, kStoredBaseName);
  if (!stored) return -1;
  stored->FileName = path;
  s.CurWin = stored;
  LoadContext(s);
  int code = 0;
  WriteBase(s, code);
  // If no window was current before, the base window becomes current.
  s.CurWin = window ? window : RecordNamed(s, kBaseWindowName);
  if (s.CurWin) LoadContext(s);
  return code;
}

// Reads into a session of its own, so the rows come from the file and not from the caller's
// tables. A negative read code gives an empty list.
std::vector<std::string> BaseFileRows(const std::string& path) {
  ScriptedPlatform p;
  Session s(p);
  ResetRegistry(s);
  s.CurPath = path;
  int code = 0;
  ReadBaseFile(s, code);
  if (code < 0) return {};
  return BaseRows(*s.CurWin);
}

}  // namespace velk::test
