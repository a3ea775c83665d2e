#include "calc/table_calc.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "calc/column_writer.h"
#include "calc/formulas.h"
#include "calc/numbers.h"
#include "model/base_marks.h"
#include "model/cp1251.h"
#include "model/editing.h"
#include "model/grid.h"
#include "model/nodes.h"
#include "model/registry.h"

namespace velk {

namespace {

// The value a cell adds to a sum: its text without blanks, normalised; a
// text that is empty or does not convert adds 0.
double SumTerm(const NumberFormats& f, const std::string& cellText) {
  std::string t;
  for (char c : cellText)
    if (c != ' ') t += c;
  if (t.empty()) return 0;
  double v = 0;
  return TextToFloat(f, NormalizeNumberText(f, t), v) ? v : 0;
}

// The column sum of `row`: the cells of `col` from `start` down to the row
// above `row`.
double SumAbove(Session& s, uzel* start, const uzel* row, const uzel* col) {
  double total = 0;
  for (uzel* r = start; r && r != row; r = r->Next) total += SumTerm(s.Formats, GetCellText(r, col));
  return total;
}

// The row sum of `row`: its cells from the first column up to the column
// left of `col`.
double SumLeft(Session& s, const uzel* row, const uzel* col) {
  const uzel* first = col;
  while (first->Prev) first = first->Prev;
  double total = 0;
  for (const uzel* c = first; c && c != col; c = c->Next) total += SumTerm(s.Formats, GetCellText(row, c));
  return total;
}

// Writes every value through the single-cell edit of the editing engine.
class CellByCellWriter {
 public:
  explicit CellByCellWriter(Session& s) : s_(s) {}
  void EnterColumn(uzel*) {}
  void Write(uzel* row, int, uzel* col, const std::string& text) { SetCellText(s_, text, row, col); }

 private:
  Session& s_;
};

// The walk of the run over the current table, writing through `writer`.
// With `running` the column sums are added up as the walk goes down the
// column (the same additions in the same order as adding the cells above
// anew for each sum) and formulas share one cache of the table's rows.
template <class Writer>
void Walk(Session& s, Writer& writer, bool running) {
  if (!s.FirstRow || !s.FirstCol) return;
  uzel* firstBody = s.FirstRow;
  while (firstBody && firstBody->HeadNo != 0) firstBody = firstBody->Next;
  if (!firstBody) return;
  // The last header row, or the first row when the table has none; the walk
  // begins below it.
  uzel* head = firstBody == s.FirstRow ? s.FirstRow : firstBody->Prev;
  uzel* start = head->Next;
  FormulaCache cache;

  // A cell computed as a formula: a number stays as it is, a formula that
  // computes is replaced by its value, any other text is kept.
  auto compute = [&](uzel* row, int index, uzel* col, const std::string& text) {
    if (IsNumberText(s.Formats, text)) return;
    std::string value = text;
    if (running) ComputeFormula(s, row, col, value, cache);
    else ComputeFormula(s, row, col, value);
    if (!value.empty()) writer.Write(row, index, col, value);
  };
  // A sum of 0 leaves the cell alone, and so does one beyond a double.
  auto writeSum = [&](uzel* row, int index, uzel* col, double total) {
    if (total != 0 && std::isfinite(total)) writer.Write(row, index, col, MoneyText(s.Formats, total));
  };

  // The header cell classified last and the last column under it: the
  // columns a header cell spans share its class, found once for all of them
  // (finding the cell anew for each column of a wide cell costs its width).
  CellClass mark = CellClass::Empty;
  const uzel* markLast = nullptr;
  for (uzel* col = s.FirstCol; col; col = col->Next) {
    // The column's class from its cell in the last header row. The mark lives
    // only here, for the walk down this column: the column nodes keep their
    // fields (the first column's LineNo belongs to the row numbering).
    if (!markLast || col->Prev == markLast) {
      uzel* last = col;
      if (head->HeadNo != 0) HeadCellSpan(last, head);
      mark = ClassifyCell(s, GetCellText(head, col));
      markLast = last;
    }
    const bool marked = mark != CellClass::Empty && mark != CellClass::Plain;
    writer.EnterColumn(col);
    double above = 0;
    int index = NodeIndex(start);
    for (uzel* row = start; row; row = row->Next, ++index) {
      const std::string text = GetCellText(row, col);
      switch (ClassifyCell(s, text)) {
        case CellClass::Formula:
          compute(row, index, col, text);
          break;
        case CellClass::ColumnSum:
          writeSum(row, index, col, running ? above : SumAbove(s, start, row, col));
          break;
        case CellClass::RowSum:
          writeSum(row, index, col, SumLeft(s, row, col));
          break;
        case CellClass::Empty:
        case CellClass::Plain:
          if (marked) compute(row, index, col, text);
          break;
      }
      if (running) above += SumTerm(s.Formats, GetCellText(row, col));
    }
  }
}

}  // namespace

CellClass ClassifyCell(Session& s, std::string_view cellText) {
  std::string t;
  for (char c : cellText)
    if (c != ' ') t += Cp1251Upper(c);
  if (t.empty()) return CellClass::Empty;
  const std::size_t at = t.find_first_of("*+-/S");
  if (at == std::string::npos || at + 1 == t.size()) return CellClass::Plain;
  if (t[at] == 'S') {
    if (t.find("S^") != std::string::npos) return CellClass::ColumnSum;
    if (t.find("S<") != std::string::npos) return CellClass::RowSum;
    return CellClass::Plain;
  }
  if (t[at] == '/') {
    DateValue d;
    if (TextToDateTime(s, cellText, d)) return CellClass::Plain;
  }
  return CellClass::Formula;
}

void RunTable(Session& s, int& result) {
  bool wrote = false;
  RunTable(s, result, wrote);
}

void RunTable(Session& s, int& result, bool& wrote) {
  result = 0;
  wrote = false;
  if (!s.FirstRow || !s.FirstCol) return;
  ColumnWriter writer(s);
  Walk(s, writer, true);
  wrote = writer.Wrote();
}

void RunTableCellByCell(Session& s, int& result) {
  result = 0;
  CellByCellWriter writer(s);
  Walk(s, writer, false);
}

}  // namespace velk
