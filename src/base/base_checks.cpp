/*
 * Prepares the current base window for a save and stops at the first fault, leaving the cursor
 * where the user has to act. FillMissingValues puts "?" into empty fixed cells, and
 * CheckBaseValues then walks root values, formulas, sibling keys and finally numbers and dates.
 * Both start at the second row after TopRow and use IsNodeHead to look at each node once instead
 * of at every row it covers. KeyForm turns a key into the text by which duplicates are found.
 * Refused formulas are put back from the column notes before the cursor is placed.
 */
#include "base/base_checks.h"

#include <algorithm>
#include <cstdio>
#include <unordered_map>

#include "base/action_gate.h"
#include "base/base_layout.h"
#include "base/column_notes.h"
#include "calc/conditions.h"
#include "calc/formulas.h"
#include "calc/numbers.h"
#include "model/cp1251.h"
#include "model/editing.h"
#include "model/nodes.h"
#include "model/registry.h"

namespace velk {

namespace {

void Say(Session& s, const std::string& text) {
  s.Messages().Show(platform::MsgIcon::Information, platform::MsgButtons::Ok, text);
}

// The cursor on the cell of `row` under `col`, the row scrolled into view.
void PutCursor(Session& s, uzel* row, uzel* col) {
  if (!row || !col) return;
  s.CurRow = row;
  s.CurCol = col;
  const int index = NodeIndex(row);
  const int firstBody = s.TopRow ? NodeIndex(s.TopRow) : 0;
  const int view = std::max(1, s.VisRows - firstBody);
  if (index - firstBody < s.ScrollY || index - firstBody >= s.ScrollY + view)
    s.ScrollY = std::max(0, index - firstBody);
  s.CursorX = col->StartPos + 1 - s.ScrollX;
  s.CursorY = index + 1 - s.ScrollY;
  StoreContext(s);
}

uzel* FirstRecord(Session& s) {
  return s.TopRow && s.TopRow->Next ? s.TopRow->Next->Next : nullptr;
}

bool Fixed(const uzel* col) { return col && col->Seq != 0; }

}  // namespace

bool IsNodeHead(const uzel* row, const uzel* col) {
  // Header rows and a row without a predecessor are never heads.
  if (!row || !col || row->HeadNo != 0 || !row->Prev) return false;
  // The first row after the header heads a node in every column.
  if (row->Prev->HeadNo != 0) return true;
  // A gap of 2 in line numbers marks the start of a node. NodePos tells how far left it begins:
  // with NodePos 9 the row is a head for columns starting at 9 or further right, but not for one
  // starting at 1.
  return row->LineNo() - row->Prev->LineNo() == 2 && row->NodePos <= col->StartPos;
}

bool KeyForm(Session& s, char kind, const std::string& text, std::string& form) {
  if (kind == 'F' || kind == '4') {
    // Unknown numbers share the key of zero, so "?" and "0" under one parent count as duplicates.
    if (text.empty() || text == "?") {
      form = "0";
      return true;
    }
    double v = 0;
    if (!TextToFloat(s.Formats, NormalizeNumberText(s.Formats, text), v)) {
      form = Cp1251UpperText(text);
      return false;
    }
    // The comparison turns negative zero into plain zero, which could otherwise be written with a
    // sign and pass for a different key.
    form = FloatToText(s.Formats, v == 0 ? 0.0 : v);
    return true;
  }
  if (kind == 'D') {
    if (text.empty() || text == "?" || text == "0") {
      form.clear();
      return true;
    }
    DateValue d;
    if (!TextToDateTime(s, text, d)) {
      form = Cp1251UpperText(text);
      return false;
    }
    char buf[32];
    // Fixed width makes equal moments equal text: 5 March 2024, 07:08:09 becomes 20240305070809.
    std::snprintf(buf, sizeof buf, "%04d%02d%02d%02d%02d%02d", d.year, d.month, d.day, d.hour, d.minute, d.second);
    form = buf;
    return true;
  }
  form = Cp1251UpperText(text);
  return true;
}

void FillMissingValues(Session& s, int& code) {
  code = 0;
  uzel* first = FirstRecord(s);
  if (!first) return;
  // The root column is left out because an empty root must be filled by the user; CheckBaseValues
  // refuses it.
  for (uzel* col = s.FirstCol ? s.FirstCol->Next : nullptr; Fixed(col); col = col->Next) {
    int fc = -1;
    if (CheckColumnFormula(s, s.TopRow, col, fc)) continue;
    for (uzel* r = first; r; r = r->Next)
      if (IsNodeHead(r, col) && GetCellText(r, col).empty()) SetCellText(s, "?", r, col);
  }
  StoreContext(s);
}

bool CheckBaseValues(Session& s) {
  uzel* const first = FirstRecord(s);
  uzel* const root = s.FirstCol;
  if (!root || !s.TopRow) return true;

  // 1. Every record has a root value, and no formula in it.
  if (!first) {
    // Without records most checks have nothing to look at; the function passes a little further
    // down.
    s.CurRow = s.LastRow;
  } else {
    for (uzel* r = first; r; r = r->Next) {
      if (!IsNodeHead(r, root)) continue;
      const std::string text = GetCellText(r, root);
      if (text.empty()) {
        PutCursor(s, r, root);
        Say(s, kRootValueRequired);
        return false;
      }
      if (HasOperatorFormula(root, r, text)) {
        RestoreNote(s, root, r);
        PutCursor(s, r, root);
        Say(s, kRootFormulaRefused);
        return false;
      }
    }
  }
  if (!first) {
    PutCursor(s, s.TopRow->Next ? s.TopRow->Next : s.TopRow, root);
    return true;
  }
  uzel* const lastFixed = s.LastFixedCol ? s.LastFixedCol : root;

  // 2. The formulas of the first record read.
  for (uzel* c = root->Next; c && c != s.LastCol; c = c->Next) {
    // Starts at -1, so a check that never sets the code also counts as failed. The same holds in
    // step 3.
    int code = -1;
    CheckColumnFormula(s, s.TopRow, c, code);
    if (code < 0) {
      s.ScrollY = 0;
      PutCursor(s, first, c);
      return false;
    }
  }

  // 3. The last fixed column is a key: it holds no formula.
  {
    int code = -1;
    const bool formula = CheckColumnFormula(s, s.TopRow, lastFixed, code);
    if (formula || code < 0 || HasOperatorFormula(lastFixed, first, GetCellText(first, lastFixed))) {
      RestoreNote(s, lastFixed, first);
      PutCursor(s, first, lastFixed);
      Say(s, kColumnFormulaRefused);
      return false;
    }
  }

  // 4. A formula of an inner fixed column belongs only in the first record.
  if (first->Next) {
    uzel* found = nullptr;
    for (uzel* c = root; Fixed(c); c = c->Next) {
      int code = -1;
      if (CheckColumnFormula(s, s.TopRow, c, code)) {
        found = c;
        break;
      }
      if (c == lastFixed) break;
    }
    if (found) {
      uzel* start = nullptr;
      // The search starts where the first record itself holds a formula. Only if no such cell
      // exists does the next loop take the first computed column.
      for (uzel* c = found; Fixed(c) && !start; c = c->Next)
        if (HasOperatorFormula(c, first, GetCellText(first, c))) start = c;
      for (uzel* c = found; Fixed(c) && !start; c = c->Next) {
        int code = 0;
        if (IsComputedColumn(s, c, code)) start = c;
      }
      for (uzel* c = start; Fixed(c); c = c->Next) {
        for (uzel* r = first->Next; r; r = r->Next) {
          if (!IsNodeHead(r, c)) continue;
          if (HasOperatorFormula(c, r, GetCellText(r, c))) {
            RestoreNote(s, c, r);
            // The cursor goes to the first record, where the column's formula belongs, and not to
            // the row whose value was restored.
            PutCursor(s, first, c);
            Say(s, kColumnFormulaRefused);
            return false;
          }
        }
        if (c == lastFixed) break;
      }
    }
  }

  // 5. Keys differ among siblings, compared by the column's kind.
  for (uzel* c = root; Fixed(c); c = c->Next) {
    int code = 0;
    // Computed keys are not compared; the root column is compared regardless.
    if (c != root && IsComputedColumn(s, c, code)) continue;
    std::unordered_map<std::string, uzel*> seen;
    for (uzel* r = first; r; r = r->Next) {
      // A node starting left of this column opens a new parent, so equal keys under different
      // parents are allowed. This must precede the insertion below, or the new parent's first key
      // would be lost. Root keys are never cleared and must differ throughout the base.
      if (r != first && c != root && r->NodePos < c->StartPos && IsNodeHead(r, c)) seen.clear();  // a new parent
      if (!IsNodeHead(r, c)) continue;
      const std::string text = GetCellText(r, c);
      std::string form;
      const bool reads = KeyForm(s, c->Kind, text, form);
      if (!reads && (c->Kind == 'F' || c->Kind == '4')) {
        PutCursor(s, r, c);
        Say(s, kKeyNotANumber);
        return false;
      }
      // The prefix keeps it from matching a readable date's form, yet two identical unreadable
      // texts still collide.
      if (!reads) form = "\x01" + form;  // an unreadable date is a key of its own
      // An existing entry is not replaced, so fresh is false exactly when a sibling already has
      // this form.
      auto [it, fresh] = seen.emplace(form, r);
      if (!fresh) {
        PutCursor(s, r, c);
        Say(s, kDuplicateKey + Cp1251ToUtf8(Cp1251UpperText(text)));
        // The buttons follow the cursor to the later of the two.
        BaseActionGate(s, kGateAfterSave);
        return false;
      }
    }
    if (c == lastFixed) break;
  }

  // 6. Numbers and dates read; numbers are rewritten in money form.
  for (uzel* c = root; c; c = c->Next) {
    if (c->Kind == 'F' || c->Kind == '4') {
      int code = 0;
      const bool computed = IsComputedColumn(s, c, code);
      if (code < 0) {
        PutCursor(s, first, c);
        return false;
      }
      // Computed number columns are not checked cell by cell.
      if (computed) continue;
    } else if (c->Kind != 'D' || c == s.LastCol) {
      continue;
    }
    uzel* row = first;
    s.CurRow = first;
    if (!CheckColumnValues(s, row, c)) {
      PutCursor(s, row, c);
      return false;
    }
  }

  // 7. All passed.
  PutCursor(s, s.TopRow->Next, root);
  return true;
}

}  // namespace velk
