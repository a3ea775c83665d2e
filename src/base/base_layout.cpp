/*
 * Finds the rows of a base's layout and judges its columns by them. The row finders build on one
 * another, each a step below the last, and work from any row of the table. CheckColumnDefinitions
 * turns type letters into column kinds through KindFromTypeLetter, while IsComputedColumn tests a
 * column's formula in the base window first and then in the stored sheet. Both take TopRow as the
 * names row or count rows down from it.
 */
#include "base/base_layout.h"

#include "calc/formulas.h"
#include "model/cp1251.h"
#include "model/editing.h"
#include "model/registry.h"

namespace velk {

namespace {

// The column at the same place (same index) in the list that starts at `first`.
uzel* SamePlace(const uzel* col, uzel* first) {
  // Steps back to the head of one list while stepping forward in the other: the third column takes
  // two steps. A shorter list gives null.
  const uzel* c = col;
  while (c->Prev && first) {
    c = c->Prev;
    first = first->Next;
  }
  return first;
}

}  // namespace

char KindFromTypeLetter(const std::string& cell) {
  if (cell.empty()) return 0;
  const char k = Cp1251Upper(cell.front());
  switch (k) {
    case '$':
      return '4';
    case 'C':
    case 'F':
    case 'D':
    case 'P':
      return k;
    default:
      return 0;
  }
}

uzel* NamesRowOf(uzel* anyRow) {
  if (!anyRow) return nullptr;
  uzel* r = anyRow;
  while (r->Prev) r = r->Prev;
  while (r && r->HeadNo != 0) r = r->Next;
  return r;
}

uzel* TypesRowOf(uzel* anyRow) {
  uzel* names = NamesRowOf(anyRow);
  return names ? names->Next : nullptr;
}

uzel* FirstRecordOf(uzel* anyRow) {
  uzel* types = TypesRowOf(anyRow);
  return types ? types->Next : nullptr;
}

bool CheckColumnDefinitions(Session& s) {
  uzel* names = s.TopRow;
  uzel* types = names ? names->Next : nullptr;
  if (!names || !types || !s.FirstCol) return false;
  auto stop = [&](uzel* row, uzel* col, const char* text) {
    s.CurRow = row;
    s.CurCol = col;
    // Only scrollable columns (Seq 0) shift with the view: with StartPos 40 and ScrollX 15 the
    // cursor goes to 26, in a fixed column to 41.
    s.CursorX = col->StartPos + 1 - (col->Seq == 0 ? s.ScrollX : 0);
    StoreContext(s);
    s.Messages().Inform(text);
    return false;
  };
  for (uzel* c = s.FirstCol; c; c = c->Next) {
    const std::string name = GetCellText(names, c);
    if (name.empty()) return stop(names, c, "  Пожалуйста присвойте имя колонке  ");
    // Only columns to the left are compared, so of two equal names the later one is reported.
    for (const uzel* e = s.FirstCol; e != c; e = e->Next)
      if (GetCellText(names, e) == name) return stop(names, c, "  Дублирование имени колонки ");
    const std::string type = GetCellText(types, c);
    if (type.empty()) return stop(types, c, "  Пожалуйста укажите тип информации(C,F,D или $) в колонке  ");
    const char kind = KindFromTypeLetter(type);
    if (kind == 0) return stop(types, c, "  Этот тип информации не соответствует указанному в колонке  ");
    // Kinds are set during the walk; a fault further right leaves those already given in place.
    c->Kind = kind;
  }
  const std::string last = GetCellText(names, s.LastCol);
  // This overrides the type letter: a last column named "Data" with type C ends with Kind D.
  if (!last.empty() && Cp1251Upper(last.front()) == 'D') s.LastCol->Kind = 'D';
  s.CurRow = types;
  s.CurCol = s.FirstCol;
  s.CursorX = s.FirstCol->StartPos + 1;
  StoreContext(s);
  return true;
}

bool IsComputedColumn(Session& s, uzel* col, int& code) {
  code = 0;
  if (!col || !s.TopRow || !s.TopRow->Next || !s.TopRow->Next->Next) return false;
  if (col == s.FirstCol || col == s.LastFixedCol) return false;
  if (col->Seq != 0 && s.LastFixedCol && col->Seq > s.LastFixedCol->Seq) return false;
  // The formula is read against the names row, found from the first row
  // (the top of a scrolled view may lie far down the table).
  if (CheckColumnFormula(s, NamesRowOf(s.FirstRow ? s.FirstRow : s.TopRow), col, code)) return true;
  // A formula error ends the test here, so the stored sheet is consulted only when the window's
  // cell simply held no formula.
  if (code < 0) return false;

  // The window's first record holds no formula: the stored base may.
  okno2* const base = s.CurWin;
  bool computed = false;
  for (okno2* w = s.FirstWin; w; w = w->NextWin) {
    // A stored sheet without columns or rows is passed over; the first usable one decides, and the
    // search ends there.
    if (w->Name != kStoredBaseName || !w->FirstCol || !w->FirstRow) continue;
    uzel* stored = SamePlace(col, w->FirstCol);
    uzel* names = NamesRowOf(w->FirstRow);
    if (stored && names) {
      code = -1;
      computed = CheckColumnFormula(s, names, stored, code);
    }
    break;
  }
  s.CurWin = base;
  return computed;
}

}  // namespace velk
