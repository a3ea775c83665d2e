// The calculation run of a table: the calculate command turns the sums and
// formulas of the current table into values, column by column from left to
// right and, inside a column, from the row below the last header row down to
// the last row. A formula therefore sees the values already computed in the
// columns to its left and in the rows above it in its own column.
#pragma once

#include <string_view>

#include "model/session.h"

namespace velk {

// What a cell's text asks of the run. The text is read with its blanks
// removed and upper-cased; the first of "*", "+", "-", "/", "S" decides:
// an "S" that is not the last character makes a column sum when the text
// holds "S^", else a row sum when it holds "S<"; an operator that is not the
// last character makes a formula, unless it is a "/" and the whole text is a
// date and time. Anything else is plain.
enum class CellClass { Empty, ColumnSum, RowSum, Formula, Plain };
CellClass ClassifyCell(Session& s, std::string_view cellText);

// Runs the calculation over the current context. Formulas are replaced by
// their values in money form ("0" for zero), a column sum ("S^") by the sum of
// the numbers above it in its column, a row sum ("S<") by the sum of the
// numbers left of it in its row; a sum of 0 leaves its cell alone. A cell
// that cannot be computed keeps its text, and so does a number. In a column
// whose cell in the last header row is a formula or a sum, every body cell is
// put through the formula computation. `result` is always 0.
//
// Column widths end as if every value had been written with SetCellText, the
// column growing when a value is wider than it and narrowing to the widest
// line when the old text was; CurCol ends on the last column written.
void RunTable(Session& s, int& result);
// The same run, telling whether it changed the table: `wrote` is true when
// a value it wrote changed the line it went into or moved the column's
// borders (a table so changed asks to be saved when it is closed).
void RunTable(Session& s, int& result, bool& wrote);

// The same run with every value written through SetCellText and every sum
// added up anew; it costs a pass over the column for each character written.
// RunTable gives the same table and context; the tests compare the two.
void RunTableCellByCell(Session& s, int& result);

}  // namespace velk
