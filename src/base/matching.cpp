/*
 * Tests the cells of base rows against conditions and keys, and orders key values. A condition is
 * split into operator and value once, when the matcher is built; after that a row costs only the
 * conversion of its own cell. The column's Kind chooses between numbers, dates and upper-cased
 * cp1251 texts, and the result of a comparison, reduced to -1, 0 or 1, goes to Satisfies with the
 * operator. The key search uses the same operator syntax but compares as text whatever the Kind.
 */
#include "base/matching.h"

#include "base/base_layout.h"
#include "calc/conditions.h"
#include "calc/numbers.h"
#include "model/cp1251.h"
#include "model/editing.h"

namespace velk {

namespace {

std::string_view Trim(std::string_view t) {
  while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
  while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
  return t;
}

int Sign(double d) { return d < 0 ? -1 : d > 0 ? 1 : 0; }

int CompareTexts(std::string_view a, std::string_view b) {
  const int c = a.compare(b);  // byte order: char_traits<char> compares as unsigned
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

// A number of a cell or of a condition's value; "?" is 0.
bool NumberOf(Session& s, std::string_view text, double& v) {
  if (Trim(text) == "?") {
    v = 0;
    return true;
  }
  return TextToFloat(s.Formats, NormalizeNumberText(s.Formats, text), v);
}

// Accepts blanks around one optional sign and 1 to 12 digits, which cannot overflow long long. A
// lone sign fails as empty. After a false result v may hold the digits read so far and must not be
// used.
bool WholeNumber(std::string_view t, long long& v) {
  t = Trim(t);
  bool neg = false;
  if (!t.empty() && (t.front() == '+' || t.front() == '-')) {
    neg = t.front() == '-';
    t.remove_prefix(1);
  }
  if (t.empty() || t.size() > 12) return false;
  v = 0;
  for (char c : t) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  if (neg) v = -v;
  return true;
}

}  // namespace

bool MatchCondition(Session& s, std::string_view condition, const uzel* row, const uzel* col) {
  if (!row || !col) return false;
  return ConditionMatcher(s, condition, col).Matches(row);
}

ConditionMatcher::ConditionMatcher(Session& s, std::string_view condition, const uzel* col) : s_(s), col_(col) {
  if (!col) return;
  if (col->Kind == 'D') {
    kind_ = 'D';
    // letter_ stays 0 here, and Matches answers false for that.
    if (condition.empty()) return;
    // The first character is taken as the letter unconditionally: "M>=3" gives letter M and leaves
    // ">=3" for the operator.
    letter_ = condition.front();
    // The letter goes; the operator is read from the rest.
    const ConditionParts parts = ReadConditionOperator(condition.substr(1));
    op_ = parts.op;
    value_ = std::string(Trim(parts.value));
    if (letter_ == 'C') {
      DateValue v;
      valueReads_ = TextToDateTime(s, value_, v);
      if (valueReads_) whole_ = DayNumber(v);
    } else if (letter_ == 'M' || letter_ == 'D' || letter_ == 'R') {
      valueReads_ = WholeNumber(value_, whole_);
      // Read once, so that rows tested by one matcher are measured against the same day even
      // across midnight.
      if (letter_ == 'R') today_ = DayNumber(CurrentDateTime(s));
      if (letter_ == 'D' && whole_ == 31) whole_ = 7;  // Sunday as conditions of old write it
    } else {
      valueReads_ = true;
    }
    return;
  }
  const ConditionParts parts = ReadConditionOperator(condition);
  op_ = parts.op;
  if (col->Kind == 'F' || col->Kind == '4') {
    kind_ = 'N';
    valueReads_ = NumberOf(s, parts.value, number_);
  } else {
    kind_ = 'T';
    value_ = Cp1251UpperText(parts.value);
  }
}

bool ConditionMatcher::Matches(const uzel* row) const {
  if (!row || !col_) return false;
  const std::string cell = GetCellText(row, col_);
  if (cell.empty()) return false;
  if (kind_ == 'N') {
    double a = 0;
    if (!valueReads_ || !NumberOf(s_, cell, a)) return false;
    return Satisfies(Sign(a - number_), op_);
  }
  if (kind_ == 'T') return Satisfies(CompareTexts(Cp1251UpperText(cell), value_), op_);
  // Dates: an empty cell, "?" or a text that is no date never matches.
  if (cell == "?" || letter_ == 0) return false;
  DateValue d;
  if (!TextToDateTime(s_, cell, d)) return false;
  long long left = 0;
  switch (letter_) {
    case 'C':
      left = DayNumber(d);
      break;
    case 'M':
      left = d.month;
      break;
    // DayOfWeek numbers Sunday 1, so 1 becomes 7 and 2 becomes 1.
    case 'D':
      // 1 Monday .. 7 Sunday.
      left = DayOfWeek(d) == 1 ? 7 : DayOfWeek(d) - 1;
      break;
    case 'R':
      // A date three days ago gives 3; a future date gives a negative number.
      left = today_ - DayNumber(d);
      break;
    default:
      // No comparison of its own: two empty texts.
      return Satisfies(0, op_);
  }
  if (!valueReads_) return false;
  return Satisfies(left < whole_ ? -1 : left > whole_ ? 1 : 0, op_);
}

int CompareKeys(Session& s, char kind, std::string_view a, std::string_view b) {
  if (kind == 'F' || kind == '4') return CompareNumberTexts(s, a, b);
  if (kind == 'D') return CompareDateTexts(s, a, b);
  return CompareTexts(Cp1251UpperText(Trim(a)), Cp1251UpperText(Trim(b)));
}

bool FindRowByKey(Session& s, std::string_view key, uzel*& row, const uzel* col, bool fromHere) {
  (void)s;
  if (!col) return false;
  // Searching from the top with a null row falls back to s.FirstRow; fromHere with a null row
  // finds nothing.
  uzel* start = fromHere ? row : FirstRecordOf(row ? row : s.FirstRow);
  if (!start) return false;
  const ConditionParts parts = ReadConditionOperator(Cp1251UpperText(Trim(key)));
  const std::string value(Trim(parts.value));
  // Empty cells take part here, unlike in Matches. The order is that of bytes even in a number
  // column, so "10" comes before "9".
  for (uzel* r = start; r; r = r->Next) {
    if (Satisfies(CompareTexts(Cp1251UpperText(GetCellText(r, col)), value), parts.op)) {
      row = r;
      return true;
    }
  }
  return false;
}

}  // namespace velk
