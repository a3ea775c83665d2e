// The layout of a base: one header row, then the names row (a column's name
// in each column), the types row (a type letter in each column; in the base
// window it becomes the condition row) and the records from the third body
// row on. The first record also holds the formulas of the computed columns.
//
// An open base is two window records: the base window "GNRL", which the user
// sees and edits, and the stored-base sheet "TCTB", a work sheet that holds
// the base as it is on disk.
//
// The window names, modes and row marks are in model/base_marks.h.
#pragma once

#include <string>

#include "model/base_marks.h"
#include "model/records.h"
#include "model/session.h"

namespace velk {

// The column Kind of a type letter, read case-insensitively from the first
// character of a types-row cell: 'C', 'F', 'D', 'P' give themselves, '$'
// gives '4' (money). Anything else (an empty cell included) gives 0.
char KindFromTypeLetter(const std::string& cell);

// The rows of the layout in the table that `anyRow` belongs to: the names row
// (first body row), the types or condition row after it, and the first
// record after that. Null where the table has no such row.
uzel* NamesRowOf(uzel* anyRow);
uzel* TypesRowOf(uzel* anyRow);
uzel* FirstRecordOf(uzel* anyRow);

// The check of the column definitions of a base being defined (current
// context): every column named, no name twice (exact comparison), every
// types-row cell a known type letter, which gives the column its Kind. A
// last column whose name, upper-cased, begins with "D" becomes a date column.
// On a fault: the message, the cursor on the faulty cell (names or types
// row), false. True leaves the cursor on the first column of the types row.
bool CheckColumnDefinitions(Session& s);

// Whether column `col` of the current base window is computed: the base has
// a first record, the column is scrollable or an inner fixed column (neither
// the root column nor the last fixed column), and the formula check accepts
// its first-record cell as a formula. When the base window's first record
// holds no formula there, the same test is made on the column at the same
// place in the stored-base sheet. `code` is the formula check's code: negative
// when it has shown a formula error (the column then counts as not
// computed). The base window stays current.
bool IsComputedColumn(Session& s, uzel* col, int& code);

}  // namespace velk
