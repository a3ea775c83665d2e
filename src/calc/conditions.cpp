/*
 * Checks what the user typed into a base window before it is used: the conditions of the condition
 * row and the values of a column. CheckConditionRow walks the columns beside those of the stored
 * base, which decide whether a condition is held to the number or the date rules, and gives each
 * one to a ConditionCheck. ReadConditionOperator splits a condition into operator and value, and
 * Satisfies applies such an operator to a comparison result. The first fault ends a check; the
 * caller's row or column then points at it.
 */
#include "calc/conditions.h"

#include "calc/numbers.h"
#include "model/cp1251.h"
#include "model/editing.h"
#include "model/nodes.h"
#include "model/registry.h"

namespace velk {

namespace {

bool IsOperatorChar(char c) { return c == '<' || c == '=' || c == '>'; }

// The names row of the table `row` belongs to.
uzel* NamesRowFrom(uzel* row) {
  while (row->Prev) row = row->Prev;
  while (row && row->HeadNo != 0) row = row->Next;
  // Null when the table has only header rows.
  return row;
}

// Letters that begin a date condition.
bool IsDateLetter(char c) { return c == 'C' || c == 'D' || c == 'M' || c == 'R'; }

// Whether `t` is a whole number (digits with an optional sign, blanks around).
bool IsWholeNumber(std::string_view t) {
  while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
  while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
  // Blanks are taken off before the sign only, so " -5 " passes but "- 5" fails on the inner
  // blank.
  if (!t.empty() && (t.front() == '+' || t.front() == '-')) t.remove_prefix(1);
  // A sign alone is refused. With nine digits at most, 999999999 passes, 1000000000 does not, and
  // an accepted number fits a 32-bit int.
  if (t.empty() || t.size() > 9) return false;
  for (char c : t)
    if (c < '0' || c > '9') return false;
  return true;
}

// The value of a number condition, or "?" (which counts as 0).
bool NumberValueReads(Session& s, const std::string& value) {
  if (value == "?") return true;
  double v = 0;
  return TextToFloat(s.Formats, NormalizeNumberText(s.Formats, value), v);
}

// Checks one condition for one column. Every refusal goes through Refuse, which shows the message
// and returns false, so callers need not report anything themselves.
class ConditionCheck {
 public:
  ConditionCheck(Session& s, char storedKind, bool dateColumn)
      : s_(s), storedKind_(storedKind), date_(dateColumn) {}

  bool Accepts(const std::string& condition) {
    // The tests for empty and filled cells suit every column kind, so they pass before any
    // parsing.
    if (condition == "0" || condition == "1") return true;
    const std::string t = Cp1251UpperText(condition);
    std::size_t op = 0;
    while (op < t.size() && !IsOperatorChar(t[op])) ++op;
    // The condition starts with its operator. ">5" is fine in a number column, but in a date
    // column DateCheck refuses it for want of a leading letter.
    if (op == 0) return date_ ? DateCheck(t) : NumberCheck(t);
    // The character just before the operator (with none, the next-to-last).
    const std::size_t before = op < t.size() ? op - 1 : (t.size() >= 2 ? t.size() - 2 : std::string::npos);
    // "D>5" has its operator at 1 and the letter at 0, so a date column passes it on. "15" has no
    // operator and looks at the "1", so it is refused below in any column.
    if (before != std::string::npos && IsDateLetter(t[before]) && date_) return DateCheck(t);
    return Refuse(" Ошибка в условии выбора : " + Cp1251ToUtf8(t));
  }

 private:
  bool Refuse(const std::string& text) {
    s_.Messages().Inform(text);
    return false;
  }

  bool NumberCheck(const std::string& t) {
    // Other kinds take any value after the operator.
    if (storedKind_ != 'F' && storedKind_ != '4') return true;
    const ConditionParts parts = ReadConditionOperator(t);
    const std::string value = NormalizeNumberText(s_.Formats, parts.value);
    if (value.empty()) return Refuse("    Не задано условие для выбора     ");
    if (!NumberValueReads(s_, value)) return Refuse(" Не цифра в числе. :" + Cp1251ToUtf8(value));
    return true;
  }

  bool DateCheck(const std::string& t) {
    if (t.empty() || !IsDateLetter(t[0])) return Refuse("Ошибка в заданном условии выбора : " + Cp1251ToUtf8(t));
    // Reached by "D5" and "DD>5": the operator must directly follow the first letter.
    if (t.size() < 2 || !IsOperatorChar(t[1]))
      return Refuse(" Ошибка в заданном условии выбора : " + Cp1251ToUtf8(t));
    // The letter is cut off first, so "D>=30" gives Ge and the value "30".
    const ConditionParts parts = ReadConditionOperator(std::string_view(t).substr(1));
    std::string value = parts.value;
    while (!value.empty() && value.front() == ' ') value.erase(0, 1);
    while (!value.empty() && value.back() == ' ') value.pop_back();
    if (value.empty()) return Refuse("    Не задано условие для выбора     ");
    // Only the letter C takes a date as its value.
    if (t[0] == 'C') {
      DateValue d;
      if (!TextToDateTime(s_, value, d))
        return Refuse(std::string(kDateErrorKind) + "\r\n" + DateErrorText(value));
      return true;
    }
    // Months, weekdays and day counts are whole numbers.
    if (!IsWholeNumber(value)) return Refuse(" Не цифра в числе. :" + Cp1251ToUtf8(value));
    return true;
  }

  Session& s_;
  char storedKind_;
  bool date_;
};

}  // namespace

// Operators are recognised by which characters occur, not by their order or place: "=<5" and "<=5"
// both give Le with the value "5". Without an operator the result is Eq and the whole text is the
// value.
ConditionParts ReadConditionOperator(std::string_view condition) {
  ConditionParts out;
  const bool lt = condition.find('<') != std::string_view::npos;
  const bool gt = condition.find('>') != std::string_view::npos;
  const bool eq = condition.find('=') != std::string_view::npos;
  std::string used;
  if (lt) {
    if (eq) {
      out.op = CondOp::Le;
      used = "<=";
    } else if (gt) {
      out.op = CondOp::Ne;
      used = "<>";
    } else {
      out.op = CondOp::Lt;
      used = "<";
    }
  } else if (gt) {
    out.op = eq ? CondOp::Ge : CondOp::Gt;
    used = eq ? ">=" : ">";
  } else {
    out.op = CondOp::Eq;
    if (eq) used = "=";
  }
  out.value.assign(condition);
  // Removes one occurrence of each operator character, so "==5" leaves "=5" as the value.
  for (char c : used) {
    const std::size_t at = out.value.find(c);
    if (at != std::string::npos) out.value.erase(at, 1);
  }
  return out;
}

// Only the sign of `comparison` counts: Le holds for any negative number and for 0.
bool Satisfies(int comparison, CondOp op) {
  switch (op) {
    case CondOp::Eq:
      return comparison == 0;
    case CondOp::Lt:
      return comparison < 0;
    case CondOp::Gt:
      return comparison > 0;
    case CondOp::Le:
      return comparison <= 0;
    case CondOp::Ge:
      return comparison >= 0;
    case CondOp::Ne:
      return comparison != 0;
  }
  return false;
}

// Names a record by its fixed columns as "name:value;" pairs, stopping at the first scrollable
// column. Each value is read from the top row of the cell's extent, since `row` may lie further
// down in the node. Empty without a row or columns.
std::string KeyPathText(Session& s, uzel* row) {
  std::string out;
  if (!row || !s.FirstCol) return out;
  uzel* names = NamesRowFrom(row);
  for (uzel* c = s.FirstCol; c && c->Seq != 0; c = c->Next) {
    uzel* bottom = row;
    uzel* top = row;
    CellExtent(s, bottom, top, c);
    out += GetCellText(names, c) + ":" + GetCellText(top, c) + ";";
  }
  return out;
}

// `col` is the column to start from. On a refused condition it becomes the faulty column, on
// success the first column; when the stored base or the condition row is missing, the result is
// false and `col` stays as it was.
bool CheckConditionRow(Session& s, uzel*& col) {
  okno2* const base = s.CurWin;
  okno2* stored = nullptr;
  for (okno2* w = s.FirstWin; w; w = w->NextWin)
    if (w->Name == "TCTB") {
      stored = w;
      break;
    }
  s.CurWin = base;
  LoadContext(s);
  if (!stored || !stored->FirstRow || !stored->FirstCol) return false;
  uzel* storedNames = NamesRowFrom(stored->FirstRow);
  uzel* storedTypes = storedNames ? storedNames->Next : nullptr;
  uzel* cond = s.TopRow ? s.TopRow->Next : nullptr;
  if (!cond || !col) return false;

  // The stored column at the place of `col`.
  uzel* sc = stored->FirstCol;
  // Columns are paired by position, not by name: for the third column `sc` moves on twice. If the
  // stored base runs out of columns, `sc` is null and the window's own kind decides.
  for (const uzel* c = s.FirstCol; c && c != col && sc; c = c->Next) sc = sc->Next;
  for (uzel* c = col; c; c = c->Next, sc = sc ? sc->Next : nullptr) {
    const std::string condition = GetCellText(cond, c);
    if (condition.empty()) continue;
    const char kind = sc ? sc->Kind : c->Kind;
    const bool date = sc ? Cp1251UpperText(GetCellText(storedTypes, sc)) == "D" : c->Kind == 'D';
    ConditionCheck check(s, kind, date);
    if (!check.Accepts(condition)) {
      col = c;
      return false;
    }
  }
  col = s.FirstCol;
  return true;
}

// Checks from `row` down to the last row and rewrites each number as money text on the way, so
// rows above a fault stay rewritten. Dates are only checked. On a fault `row` is the faulty row.
bool CheckColumnValues(Session& s, uzel*& row, uzel* col) {
  if (!col) return true;
  for (uzel* r = row; r; r = r->Next) {
    const std::string text = GetCellText(r, col);
    if (text.empty() || text == "?") continue;
    if (col->Kind == 'F' || col->Kind == '4') {
      const std::string normal = NormalizeNumberText(s.Formats, text);
      double v = 0;
      if (!TextToFloat(s.Formats, normal, v)) {
        row = r;
        s.Messages().Inform(" Не цифра в числе :" + Cp1251ToUtf8(normal));
        return false;
      }
      const std::string money = MoneyText(s.Formats, v);
      // A number that reads but has no money text is refused like an unreadable one.
      if (money.empty()) {
        row = r;
        s.Messages().Inform(" Не цифра в числе :" + Cp1251ToUtf8(normal));
        return false;
      }
      SetCellText(s, money, r, col);
    } else if (col->Kind == 'D') {
      DateValue d;
      if (!TextToDateTime(s, text, d)) {
        row = r;
        s.Messages().Inform(std::string(kDateErrorKind) + "\r\n" + DateErrorText(text) + "\r\n" +
                            Cp1251ToUtf8(KeyPathText(s, r)));
        return false;
      }
    }
    if (r == s.LastRow) break;
  }
  // On success the caller gets the cursor row, not the row it started from.
  row = s.CurRow;
  return true;
}

}  // namespace velk
