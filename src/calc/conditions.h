// Selection conditions and value checks of a base window.
//
// A condition is the trimmed text of a cell of the condition row (the second
// body row of the base window), one per column: "1" (the cell is filled), "0"
// (the cell is empty), an operator and a value for number and text columns
// (">=100", "<>0", "=Иванов"), or a letter, an operator and a value for date
// columns: C compares the date ("C>=01.01.2004"), M the month 1..12 ("M=12"),
// D the weekday 1 = Monday .. 7 = Sunday ("D=1"; "D=31" is still read as
// Sunday), R the whole days from the date to today ("R<=30").
//
// Before a base is run or saved, CheckConditionRow makes sure the run meets
// only conditions it can read, and CheckColumnValues that the numbers and
// dates the user typed are numbers and dates.
#pragma once

#include <string>
#include <string_view>

#include "model/records.h"
#include "model/session.h"

namespace velk {

// The relation of a condition: the cell against the value.
enum class CondOp { Eq, Lt, Gt, Le, Ge, Ne };

struct ConditionParts {
  CondOp op = CondOp::Eq;
  std::string value;  // the text with the operator's characters removed
};

// Reads the operator of a condition from the characters present anywhere in
// it: with "<" it is <= when "=" is present too, <> when ">" is, else <;
// otherwise with ">" it is >= when "=" is present, else >; otherwise =. One
// occurrence of each operator character used is removed ("=>", "=<" and "><"
// are read as ">=", "<=" and "<>"); what remains is the value.
ConditionParts ReadConditionOperator(std::string_view condition);

// Whether a comparison answer (negative, 0, positive: the cell against the
// value) satisfies `op`.
bool Satisfies(int comparison, CondOp op);

// The key path of a body row, used in messages: for every fixed column from
// the first, its name (the names-row cell), ":", the text of the cell that
// covers the row in that column (its head row), ";". For example
// "Фамилия:Иванов;Год:2003;". Works on the current context (cp1251).
std::string KeyPathText(Session& s, uzel* row);

// Checks the conditions of the current base window (context loaded) from
// column `col` to the last column against the column types of the stored-base
// sheet "TCTB". True: every condition is acceptable and `col` is FirstCol.
// False: `col` is the column whose condition was refused, after its message;
// also false, without a message, when the window has no condition row or no
// stored-base sheet exists.
bool CheckConditionRow(Session& s, uzel*& col);

// Checks the values of column `col` from `row` down to the last row: in a
// number column ('F', '4') every value must be a number and is rewritten in
// money form ("1234,5" becomes "1 234,50"); in a date column every value must
// be a date and time. Empty cells and "?" are skipped. True: all values are
// acceptable and `row` is CurRow. False: `row` is the row whose value was
// refused, after its message.
bool CheckColumnValues(Session& s, uzel*& row, uzel* col);

}  // namespace velk
