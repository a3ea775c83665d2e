// Formulas: arithmetic over column names and numbers, written as the text of
// a cell. A computed column of a base keeps its formula in the base's first
// record; the calculation run computes the formula cells of any table.
//
// Columns are named by the texts of the table's names row (its first body
// row), compared case-insensitively after trimming. A formula is read left to
// right as operands and the six signs ( ) + - * /; an operand is a column
// name, a number (2.5, 2,5 and "1 000" are numbers), or "?" / nothing (no
// value). "+" and "-" are signs of the following operand at the start of the
// formula, after "(" and as the second character after a leading sign or "(".
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "model/records.h"
#include "model/session.h"

namespace velk {

// Result codes of a translation (passed in and out). On entry the code
// selects the mode: kFormulaCheck keeps the column names and applies the
// rules for computed columns; any other value (kFormulaCompute) replaces the
// names by the row's values.
inline constexpr int kFormulaCheck = 0;
inline constexpr int kFormulaCompute = 1;
inline constexpr int kFormulaOk = 0;           // translated; the text is the expression
inline constexpr int kFormulaNone = 10;        // no binary operator: no formula (text emptied)
inline constexpr int kFormulaNoValue = 110;    // an operand was empty or "?" (while scanning)
inline constexpr int kFormulaEmptyValue = -1;  // compute mode: a referenced value is empty or "?"
inline constexpr int kFormulaNotNumeric = -33;      // a referenced column is not numeric
inline constexpr int kFormulaBadOperand = -45;      // neither a column name nor a number
inline constexpr int kFormulaSyntax = -55;          // syntax error, or a value that is no number
inline constexpr int kFormulaLaterFixed = -66;      // a computed column that is computed later
inline constexpr int kFormulaLaterScrolling = -77;  // a computed scrollable column at or right of it

// Whether `text`, typed into column `col`, is a formula: only for columns of
// kind 'F', '4' or 'P'; the trimmed text holds one of * + - / and at least one
// token (a run of characters other than the six signs) that names a column of
// the names row of `row`'s table.
bool HasOperatorFormula(const uzel* col, const uzel* row, std::string_view text);

// Translates the formula `text` of column `col` for `row` into a plain
// arithmetic expression (numbers with ',' as decimal separator). `text` is
// trimmed in place; on an error it holds the part of the expression built so
// far (upper-cased names and '%' sign marks included). Nothing happens, with
// `code` unchanged, for a null row or column, a column of kind 'C' or 'D', an
// empty text, or a table without a body row.
void TranslateFormula(Session& s, uzel* row, uzel* col, std::string& text, int& code);

// Whether column `col` holds a valid formula in the first record of its table
// (the second body row after the names row). An empty cell, "?" and a plain
// number are no formula (code 0), as is a text without a binary operator
// (code 10). A faulty formula is reported in a message box and answered with
// false and its negative code.
bool CheckColumnFormula(Session& s, uzel* row, uzel* col, int& code);

// Replaces the formula `text` by its value for `row` in money form ("0" for a
// value of 0), or by an empty text when it cannot be computed: a translation
// error, a missing value in a scrollable column, a division by zero, or a
// value beyond the range of a double. An expression the evaluator cannot read
// gives "0".
void ComputeFormula(Session& s, uzel* row, uzel* col, std::string& text);

// The same for a run over a whole table: the cache remembers the table's
// names row and, for each fixed column a formula refers to, the head row of
// the node met last, so that computing a column from top to bottom neither
// walks up to the names row nor along a referenced node again for every row,
// and finds the column an operand names by looking at the names row once.
// One cache serves one table while its rows and columns keep their places.
class FormulaCache {
 public:
  // The names row of `row`'s table.
  uzel* NamesRow(uzel* row);
  // The head row of the cell that covers body row `row` in fixed column `col`.
  uzel* HeadRow(Session& s, uzel* row, const uzel* col);
  // FindColumnByName for an operand of a formula, remembered while the names
  // row's line stays as it was (a calculation may write into it).
  bool FindColumn(std::string& name, uzel* names, uzel*& col);

 private:
  struct Entry {
    const uzel* col;
    uzel* row;
    uzel* head;
  };
  struct Named {
    std::string operand;  // as the formula writes it
    std::string upper;    // as FindColumnByName leaves it
    uzel* col;            // null: no column has that name
  };
  uzel* names_ = nullptr;
  std::vector<Entry> heads_;
  const uzel* namesSeen_ = nullptr;
  std::string namesLine_;
  std::vector<Named> columns_;
};
void ComputeFormula(Session& s, uzel* row, uzel* col, std::string& text, FormulaCache& cache);

}  // namespace velk
