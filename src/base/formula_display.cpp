// The formula display of a base (see formula_display.h).
#include "base/formula_display.h"

#include <string>

#include "base/base_layout.h"
#include "calc/formulas.h"
#include "calc/numbers.h"
#include "model/base_marks.h"
#include "model/editing.h"
#include "model/nodes.h"
#include "model/registry.h"

namespace velk {

namespace {

// The entry kept for the column at `place`, or null.
ComputedValue* KeptAt(okno2& base, int place) {
  for (ComputedValue& v : base.ComputedValues)
    if (v.Place == place) return &v;
  return nullptr;
}

// The column of the base window that a kept value belongs to: the one at its
// place when it still has the column's name there, else the first column of
// exactly that name; null when the column is gone.
uzel* ColumnOf(const Session& s, const uzel* names, const ComputedValue& v) {
  int place = 0;
  for (uzel* c = s.FirstCol; c; c = c->Next, ++place)
    if (place == v.Place && GetCellText(names, c) == v.Name) return c;
  for (uzel* c = s.FirstCol; c; c = c->Next)
    if (GetCellText(names, c) == v.Name) return c;
  return nullptr;
}

// The column at `place` in the list that starts at `first`, or null.
uzel* ColumnAt(uzel* first, int place) {
  for (; first && place > 0; --place) first = first->Next;
  return first;
}

// Whether the stored sheet's first record holds a formula for `col` that the
// check of computed columns accepts. The same test as the column formula
// check, without its messages: the run that came before has shown them.
bool StoredFormula(Session& s, uzel* names, uzel* col) {
  uzel* first = FirstRecordOf(names);
  if (!first || col->Kind == 'C' || col->Kind == 'D') return false;
  std::string f = GetCellText(first, col);
  if (f.empty() || f == "?" || IsNumberText(s.Formats, f)) return false;
  int result = kFormulaCheck;
  TranslateFormula(s, names, col, f, result);
  return result == kFormulaOk;
}

// Keeps the value `text` that the first record shows in column `col` at `place`.
void Keep(okno2& base, int place, const uzel* names, const uzel* col, const std::string& text) {
  ComputedValue* v = KeptAt(base, place);
  if (!v) {
    base.ComputedValues.push_back({});
    v = &base.ComputedValues.back();
    v->Place = place;
  }
  v->Name = GetCellText(names, col);
  v->Value = text;
}

void Rebuild(Session& s, okno2& base, okno2* sheet, uzel* first) {
  if (!sheet || !sheet->FirstCol) return;
  uzel* const storedNames = NamesRowOf(sheet->FirstRow);
  uzel* const names = NamesRowOf(s.FirstRow);
  base.ComputedValues.clear();
  int counted = 0;
  int place = 0;
  uzel* c = s.FirstCol;
  for (uzel* sc = sheet->FirstCol; sc && sc->Next; sc = sc->Next, ++place) {
    if (storedNames && StoredFormula(s, storedNames, sc)) {
      ++counted;
      const std::string shown = c ? GetCellText(first, c) : std::string();
      // A formula left in the cell is no value (the run did not compute it).
      if (c && !HasOperatorFormula(c, first, shown)) Keep(base, place, names, c, shown);
    }
    if (c) c = c->Next;
  }
  s.Shell.RadBut.Down = false;
  s.Shell.RadBut.Enabled = counted > 0;
  base.SubMode = counted > 0 ? kSubModeValues : kSubModeNoComputed;
}

void ShowStored(Session& s, okno2& base, okno2* sheet, uzel* first) {
  if (!sheet || !sheet->FirstCol) return;
  uzel* const storedFirst = FirstRecordOf(sheet->FirstRow);
  if (!storedFirst) return;
  uzel* const names = NamesRowOf(s.FirstRow);
  int place = 0;
  uzel* sc = sheet->FirstCol;
  for (uzel* c = s.FirstCol; c && c != s.LastCol && sc; c = c->Next, sc = sc->Next, ++place) {
    const std::string formula = GetCellText(storedFirst, sc);
    if (formula.empty() || !HasOperatorFormula(sc, storedFirst, formula)) continue;
    const std::string shown = GetCellText(first, c);
    if (HasOperatorFormula(c, first, shown)) continue;
    Keep(base, place, names, c, shown);
    SetCellText(s, formula, first, c);
  }
}

void ShowKept(Session& s, okno2& base, okno2* sheet, uzel* first) {
  uzel* const names = NamesRowOf(s.FirstRow);
  uzel* const storedFirst = sheet ? FirstRecordOf(sheet->FirstRow) : nullptr;
  for (const ComputedValue& v : base.ComputedValues) {
    uzel* c = ColumnOf(s, names, v);
    if (!c || c == s.LastCol) continue;
    const std::string shown = GetCellText(first, c);
    if (!HasOperatorFormula(c, first, shown)) continue;
    // A formula the user has changed stays until a general input computes it.
    if (storedFirst) {
      int place = 0;
      for (const uzel* k = s.FirstCol; k != c; k = k->Next) ++place;
      const uzel* sc = ColumnAt(sheet->FirstCol, place);
      if (sc && GetCellText(storedFirst, sc) != shown) continue;
    }
    SetCellText(s, v.Value, first, c);
  }
}

}  // namespace

bool ShowFormulas(Session& s, int what) {
  if (!s.Menu.OpenBaseChecked) return false;
  okno2* const base = RecordNamed(s, kBaseWindowName);
  if (!base || !base->FirstRow || !base->FirstCol) return false;
  if (what == kShowByButton) what = s.Shell.RadBut.Down ? kShowFormulas : kShowValues;
  if (what != kShowValues && what != kShowFormulas && what != kRebuildValues) return false;
  s.CurWin = base;
  LoadContext(s);
  uzel* const first = FirstRecordOf(s.FirstRow);
  if (!first) return false;

  uzel* const col = s.CurCol;
  const int cursorX = s.CursorX;
  const int start = col ? col->StartPos : 0;
  okno2* const sheet = RecordNamed(s, kStoredBaseName);
  switch (what) {
    case kRebuildValues: Rebuild(s, *base, sheet, first); break;
    case kShowFormulas: ShowStored(s, *base, sheet, first); break;
    default: ShowKept(s, *base, sheet, first); break;
  }
  if (what != kRebuildValues && (base->SubMode == kSubModeValues || base->SubMode == kSubModeFormulas)) {
    base->SubMode = what == kShowFormulas ? kSubModeFormulas : kSubModeValues;
    s.Shell.RadBut.Down = what == kShowFormulas;
  }

  s.CurWin = base;
  StoreContext(s);
  LoadContext(s);
  // The cursor stays in its column, which a wider or narrower cell may have
  // moved.
  if (col) {
    s.CurCol = col;
    s.CursorX = cursorX + (col->StartPos - start);
  }
  if (s.ScrollY != 0) {
    s.ScrollY = 0;
    s.CurRow = first;
    s.CursorY = NodeIndex(first) + 1;
  }
  StoreContext(s);
  return true;
}

}  // namespace velk
