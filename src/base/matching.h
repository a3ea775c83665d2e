// Comparing the cells of a base with conditions and keys: whether a row's
// cell satisfies one selection condition of the condition row, the order of
// two key values by their column's kind, and finding a record or node by its
// key value.
#pragma once

#include <string>
#include <string_view>

#include "calc/conditions.h"
#include "model/records.h"
#include "model/session.h"

namespace velk {

// Whether the cell of `row` under `col` satisfies `condition` (upper-cased,
// trimmed; "0" and "1" are the run's own tests and not read here). By the
// column's Kind:
// - 'F' and '4' (money): numbers; the cell and the value are normalised and
//   converted, "?" counts as 0, a text that does not convert never matches;
// - 'D': date conditions (C the date, M the month 1..12, D the weekday 1 =
//   Monday .. 7 = Sunday with 31 also read as Sunday, R the whole days from
//   the date to today), all compared as numbers; an empty cell, "?" or a
//   text that is no date never matches; any other letter compares two empty
//   texts;
// - any other kind: texts, upper-cased, in the byte order of cp1251.
// An empty cell never matches a number or text condition.
bool MatchCondition(Session& s, std::string_view condition, const uzel* row, const uzel* col);

// One condition of one column, read once and tested on many rows: the same
// answers as MatchCondition.
class ConditionMatcher {
 public:
  ConditionMatcher(Session& s, std::string_view condition, const uzel* col);
  bool Matches(const uzel* row) const;

 private:
  Session& s_;
  const uzel* col_;
  char kind_ = 0;    // 'N' numbers, 'D' dates, 'T' texts
  char letter_ = 0;  // of a date condition
  CondOp op_ = CondOp::Eq;
  std::string value_;       // texts: upper-cased
  bool valueReads_ = false;  // numbers and dates: the value converted
  double number_ = 0;
  long long whole_ = 0;
  long long today_ = 0;  // the day number of today, for R
};

// The order of two key values of a column of kind `kind`: numbers for 'F'
// and '4', dates for 'D' (both reporting an operand that is none and
// answering kCompareError), texts upper-cased in byte order otherwise.
int CompareKeys(Session& s, char kind, std::string_view a, std::string_view b);

// Finds the first row, from the first record of `row`'s table (fromHere
// false; `row` may then be any row of the table) or from `row` itself
// (fromHere true), whose cell under `col`, upper-cased, satisfies the key: the
// key trimmed and upper-cased, with an operator read as for conditions ("="
// when none), compared as texts in byte order. True with `row` on it; false
// with `row` unchanged.
bool FindRowByKey(Session& s, std::string_view key, uzel*& row, const uzel* col, bool fromHere);

}  // namespace velk
