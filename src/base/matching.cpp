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

bool MatchDate(Session& s, std::string_view condition, const uzel* row, const uzel* col) {
  const std::string cell = GetCellText(row, col);
  if (cell.empty() || cell == "?" || condition.empty()) return false;
  const char letter = condition.front();
  // The letter goes; the operator is read from the rest.
  const ConditionParts parts = ReadConditionOperator(condition.substr(1));
  const std::string_view value = Trim(parts.value);
  DateValue d;
  if (!TextToDateTime(s, cell, d)) return false;
  long long left = 0;
  long long right = 0;
  switch (letter) {
    case 'C': {
      DateValue v;
      if (!TextToDateTime(s, value, v)) return false;
      left = DayNumber(d);
      right = DayNumber(v);
      break;
    }
    case 'M':
      if (!WholeNumber(value, right)) return false;
      left = d.month;
      break;
    case 'D':
      if (!WholeNumber(value, right)) return false;
      if (right == 31) right = 7;  // Sunday as conditions of old write it
      // 1 Monday .. 7 Sunday.
      left = DayOfWeek(d) == 1 ? 7 : DayOfWeek(d) - 1;
      break;
    case 'R':
      if (!WholeNumber(value, right)) return false;
      left = static_cast<long long>(DayNumber(CurrentDateTime(s))) - DayNumber(d);
      break;
    default:
      // No comparison of its own: two empty texts.
      return Satisfies(0, parts.op);
  }
  return Satisfies(left < right ? -1 : left > right ? 1 : 0, parts.op);
}

}  // namespace

bool MatchCondition(Session& s, std::string_view condition, const uzel* row, const uzel* col) {
  if (!row || !col) return false;
  if (col->Kind == 'D') return MatchDate(s, condition, row, col);
  const ConditionParts parts = ReadConditionOperator(condition);
  const std::string cell = GetCellText(row, col);
  if (cell.empty()) return false;
  if (col->Kind == 'F' || col->Kind == '4') {
    double a = 0;
    double b = 0;
    if (!NumberOf(s, cell, a) || !NumberOf(s, parts.value, b)) return false;
    return Satisfies(Sign(a - b), parts.op);
  }
  return Satisfies(CompareTexts(Cp1251UpperText(cell), Cp1251UpperText(parts.value)), parts.op);
}

int CompareKeys(Session& s, char kind, std::string_view a, std::string_view b) {
  if (kind == 'F' || kind == '4') return CompareNumberTexts(s, a, b);
  if (kind == 'D') return CompareDateTexts(s, a, b);
  return CompareTexts(Cp1251UpperText(Trim(a)), Cp1251UpperText(Trim(b)));
}

bool FindRowByKey(Session& s, std::string_view key, uzel*& row, const uzel* col, bool fromHere) {
  (void)s;
  if (!col) return false;
  uzel* start = fromHere ? row : FirstRecordOf(row ? row : s.FirstRow);
  if (!start) return false;
  const ConditionParts parts = ReadConditionOperator(Cp1251UpperText(Trim(key)));
  const std::string value(Trim(parts.value));
  for (uzel* r = start; r; r = r->Next) {
    if (Satisfies(CompareTexts(Cp1251UpperText(GetCellText(r, col)), value), parts.op)) {
      row = r;
      return true;
    }
  }
  return false;
}

}  // namespace velk
