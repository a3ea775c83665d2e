// The layout of a base: one header row, then the names row (a column's name
// in each column), the types row (a type letter in each column; in the base
// window it becomes the condition row) and the records from the third body
// row on. The first record also holds the formulas of the computed columns.
//
// An open base is two window records: the base window "GNRL", which the user
// sees and edits, and the stored-base sheet "TCTB", a work sheet that holds
// the base as it is on disk.
//
// In a base window two fields of a row node that ordinary tables leave 0 are
// the row's marks: EditMark (StartPos) and InsertPos (EndPos).
#pragma once

#include <string>

#include "model/records.h"
#include "model/session.h"

namespace velk {

// Window names of an open base.
inline constexpr const char* kBaseWindowName = "GNRL";
inline constexpr const char* kStoredBaseName = "TCTB";

// Mode of a base window.
inline constexpr int kModeDefiningBase = 10;          // a new base is being defined
inline constexpr int kModeOnConditionRow = 19;        // after a general input, cursor on the condition row
inline constexpr int kModeEditingBase = 20;           // open for editing
inline constexpr int kModeDefiningFromOpenBase = 110;  // a new base defined from the open one
inline constexpr int kModeEmptyBase = 120;             // opened with no records

// SubMode of a base window: the formula display.
inline constexpr int kSubModeNoFormulas = 0;
inline constexpr int kSubModeValuesShown = 1;
inline constexpr int kSubModeFormulasShown = 12;

// FirstWin.BaseState.
inline constexpr int kBaseStateEmpty = 120;
inline constexpr int kBaseStateRecords = -1;

// EditMark of a base-window row.
inline constexpr int kRowUnchanged = 0;
inline constexpr int kRowEdited = 1;
inline constexpr int kRowInserted = 2;
inline constexpr int kRowScrollChanged = 3;  // changed in its scrollable columns only

inline int EditMark(const uzel* row) { return row->StartPos; }
inline void SetEditMark(uzel* row, int mark) { row->StartPos = mark; }
inline int InsertPos(const uzel* row) { return row->EndPos; }
inline void SetInsertPos(uzel* row, int pos) { row->EndPos = pos; }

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
