#include "calc/formulas.h"

#include <cmath>
#include <cstddef>

#include "calc/evaluator.h"
#include "calc/numbers.h"
#include "model/cp1251.h"
#include "model/editing.h"
#include "model/nodes.h"

namespace velk {

namespace {

bool IsSign(char c) { return c == '(' || c == ')' || c == '+' || c == '-' || c == '*' || c == '/'; }
bool IsOperator(char c) { return c == '+' || c == '-' || c == '*' || c == '/'; }
bool IsNumericKind(char k) { return k == '4' || k == 'F' || k == 'P'; }
bool IsTextKind(char k) { return k == 'C' || k == 'D'; }

std::string Trimmed(std::string_view t) {
  const std::size_t first = t.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const std::size_t last = t.find_last_not_of(' ');
  return std::string(t.substr(first, last - first + 1));
}

bool EndsWithAny(const std::string& t, std::string_view chars) {
  return !t.empty() && chars.find(t.back()) != std::string_view::npos;
}

// The first record: the second body row after the names row.
uzel* FirstRecordOf(uzel* names) {
  return names && names->Next ? names->Next->Next : nullptr;
}

// The last fixed column of `col`'s list (null when it has none).
const uzel* LastFixedOf(const uzel* col) {
  while (col->Prev) col = col->Prev;
  const uzel* last = nullptr;
  for (; col && col->Seq != 0; col = col->Next) last = col;
  return last;
}

// The head row of the cell covering `row` in `col`, as the node lists define it.
uzel* HeadRowByExtent(Session& s, uzel* row, const uzel* col) {
  uzel* bottom = row;
  uzel* top = row;
  CellExtent(s, bottom, top, col);
  return top;
}

// One translation: the state of the left-to-right scan of a formula.
class Translation {
 public:
  Translation(Session& s, uzel* row, uzel* col, uzel* names, FormulaCache* cache, int code)
      : s_(s), row_(row), col_(col), names_(names), cache_(cache), check_(code == kFormulaCheck),
        code_(code) {}

  // Translates `text` (trimmed, not empty); the outcome is in `text` and `code`.
  void Run(std::string& text, int& code);

 private:
  // The six signs of the formula, by kind.
  void OpenParen(const std::string& operand, bool last);
  void CloseParen(const std::string& operand);
  void Operator(char c, const std::string& operand, bool last);
  void End(const std::string& operand);
  // Resolves a non-empty operand; `c` follows it (0 at the end of the text).
  void Resolve(const std::string& operand, char c);
  // Fetches the value or checks the rules of referenced column `r`; appends
  // the name or the value. False when the translation ends.
  bool Fetch(uzel* r, const std::string& name);
  bool IsComputed(const uzel* r);
  void Fail(int err) {
    failed_ = true;
    code_ = err;
  }

  Session& s_;
  uzel* row_;
  uzel* col_;
  uzel* names_;
  FormulaCache* cache_;
  const bool check_;
  int code_;
  std::string formula_;
  std::string out_;
  int opens_ = 0;
  int closes_ = 0;
  bool binop_ = false;
  bool named_ = false;
  bool failed_ = false;
  bool emptied_ = false;  // a missing value emptied the result (code -1)
};

void Translation::Run(std::string& text, int& code) {
  formula_ = text;
  const std::size_t n = formula_.size();
  std::size_t start = 0;
  int prevNonBlank = -1;  // index of the last non-blank character before i
  for (std::size_t i = 0; i <= n && !failed_; ++i) {
    if (i < n && !IsSign(formula_[i])) {
      if (formula_[i] != ' ') prevNonBlank = static_cast<int>(i);
      continue;
    }
    const std::string operand = Trimmed(std::string_view(formula_).substr(start, i - start));
    start = i + 1;
    if (i == n) {
      End(operand);
      break;
    }
    const char c = formula_[i];
    const bool last = i + 1 == n;
    if (c == '(') {
      OpenParen(operand, last);
    } else if (c == ')') {
      CloseParen(operand);
    } else {
      // "+" and "-" are signs of the following operand at the start, after
      // "(" and as the second character after a leading sign or "(" (blanks
      // between do not count).
      const bool signOfOperand =
          (c == '+' || c == '-') &&
          (prevNonBlank < 0 || formula_[static_cast<std::size_t>(prevNonBlank)] == '(' ||
           (prevNonBlank == 0 && (formula_[0] == '+' || formula_[0] == '-')));
      if (signOfOperand) {
        out_ += c;
        out_ += '%';
      } else {
        Operator(c, operand, last);
      }
    }
    prevNonBlank = static_cast<int>(i);
  }

  if (failed_) {
    text = emptied_ ? std::string() : out_;
    code = code_;
    return;
  }
  if (code_ == kFormulaCompute) named_ = true;
  if (!binop_) {
    code = kFormulaNone;
    text.clear();
  } else if (named_ && opens_ == closes_) {
    std::string expr;
    for (char ch : out_)
      if (ch != '%') expr += ch;
    text = expr;
    code = kFormulaOk;
  } else {
    text = out_;
    code = kFormulaSyntax;
  }
}

void Translation::OpenParen(const std::string& operand, bool last) {
  ++opens_;
  if (last || !operand.empty() || (!out_.empty() && !EndsWithAny(out_, "%(*+-/"))) {
    Fail(kFormulaSyntax);
    return;
  }
  out_ += '(';
}

void Translation::CloseParen(const std::string& operand) {
  ++closes_;
  if (!operand.empty()) {
    Resolve(operand, ')');
  } else if (out_.empty() || EndsWithAny(out_, "(*+-/")) {
    Fail(kFormulaSyntax);
  } else {
    out_ += ')';
  }
}

void Translation::Operator(char c, const std::string& operand, bool last) {
  binop_ = true;
  if (last) {
    Fail(kFormulaSyntax);
  } else if (!operand.empty()) {
    Resolve(operand, c);
  } else if (EndsWithAny(out_, ")")) {
    out_ += c;
  } else {
    Fail(kFormulaSyntax);  // "*" or "/" at the start, or an operand missing
  }
}

void Translation::End(const std::string& operand) {
  if (out_.empty()) return;  // a lone operand is dropped
  if (EndsWithAny(out_, "%*+-/")) {
    if (operand.empty()) Fail(kFormulaSyntax);
    else Resolve(operand, 0);
  } else if (!operand.empty()) {
    Resolve(operand, 0);
  }
}

void Translation::Resolve(const std::string& operand, char c) {
  std::string name = operand;
  uzel* r = col_;
  if (cache_ ? cache_->FindColumn(name, names_, r) : FindColumnByName(name, names_, r)) {
    if (!Fetch(r, name)) return;
    if (c == 0) {
      if (!binop_) {
        // "+" and one column name copy that column; "-" and a name does not.
        if (out_.find('%') != std::string::npos && formula_.front() != '-') binop_ = true;
        else Fail(kFormulaSyntax);
      }
    } else {
      out_ += c;
    }
    return;
  }
  const std::string normal = NormalizeNumberText(s_.Formats, operand);
  if (operand == "?" || normal.empty()) {
    out_ = " ";
    code_ = kFormulaNoValue;
    return;
  }
  double value = 0;
  if (!TextToFloat(s_.Formats, normal, value)) {
    Fail(kFormulaBadOperand);
    return;
  }
  out_ += FloatToText(s_.Formats, value);
  if (c != 0) out_ += c;
}

bool Translation::IsComputed(const uzel* r) {
  uzel* first = FirstRecordOf(names_);
  return first && HasOperatorFormula(r, names_, GetCellText(first, r));
}

bool Translation::Fetch(uzel* r, const std::string& name) {
  if (!IsNumericKind(r->Kind)) {
    Fail(kFormulaNotNumeric);
    return false;
  }
  named_ = true;
  if (check_) {
    if (IsComputed(r)) {
      if (!col_->IsFixed()) {
        if (r->IsFixed()) {
          Fail(kFormulaLaterFixed);
          return false;
        }
        if (r->StartPos >= col_->StartPos) {
          Fail(kFormulaLaterScrolling);
          return false;
        }
      } else if (r->IsFixed() && r->Seq <= col_->Seq) {
        Fail(kFormulaLaterFixed);
        return false;
      }
    }
    out_ += name;
    return true;
  }

  // Compute mode: the row's value; an inner fixed column gives the value of
  // the node that covers the row, read from the node's head row.
  uzel* from = row_;
  if (r->IsFixed() && r != LastFixedOf(r))
    from = cache_ ? cache_->HeadRow(s_, row_, r) : HeadRowByExtent(s_, row_, r);
  std::string value = GetCellText(from, r);
  if (value.empty() || value == "?") {
    if (!col_->IsFixed() && code_ == kFormulaCompute) {
      out_.clear();
      emptied_ = true;
      Fail(kFormulaEmptyValue);
      return false;
    }
    value = "0";
  }
  double v = 0;
  if (!TextToFloat(s_.Formats, NormalizeNumberText(s_.Formats, value), v)) {
    Fail(kFormulaSyntax);
    return false;
  }
  // The value in its plain decimal form, which the evaluator reads whatever
  // form the cell holds (",5", "+5", "1e3" and "1 234,50" all convert).
  out_ += FloatToText(s_.Formats, v);
  return true;
}

void Translate(Session& s, uzel* row, uzel* col, std::string& text, int& code, FormulaCache* cache) {
  if (!row || !col) return;
  text = Trimmed(text);
  if (IsTextKind(col->Kind) || text.empty()) return;
  uzel* names = cache ? cache->NamesRow(row) : NamesRow(row);
  if (!names) return;
  Translation(s, row, col, names, cache, code).Run(text, code);
}

void Compute(Session& s, uzel* row, uzel* col, std::string& text, FormulaCache* cache) {
  if (text.empty()) return;
  int code = kFormulaCompute;
  Translate(s, row, col, text, code, cache);
  if (code != kFormulaOk) {
    text.clear();
    return;
  }
  // The evaluator takes a sign only before a number: a leading sign gets a 0
  // in front, and a "+" that signs an operand after "(" or an operator is
  // dropped ("(+2)" is "(2)").
  std::string expr = text;
  if (!expr.empty() && (expr.front() == '+' || expr.front() == '-')) expr.insert(expr.begin(), '0');
  std::string plain;
  for (std::size_t i = 0; i < expr.size(); ++i) {
    if (expr[i] == '+' && i > 0 && (expr[i - 1] == '(' || IsOperator(expr[i - 1]))) continue;
    plain += expr[i] == ',' ? '.' : expr[i];
  }
  double value = 0;
  const EvalStatus status = EvaluateExpression(plain, value);
  if (status == EvalStatus::DivisionByZero || status == EvalStatus::Overflow || !std::isfinite(value)) {
    text.clear();
    return;
  }
  if (status != EvalStatus::Ok) value = 0;  // an expression that cannot be read
  text = value != 0 ? MoneyText(s.Formats, value) : std::string("0");
}

}  // namespace

bool HasOperatorFormula(const uzel* col, const uzel* row, std::string_view text) {
  if (!col || !row || !IsNumericKind(col->Kind)) return false;
  const std::string t = Trimmed(text);
  bool op = false;
  for (char c : t) op = op || IsOperator(c);
  if (!op) return false;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= t.size(); ++i) {
    if (i < t.size() && !IsSign(t[i])) continue;
    std::string token = Trimmed(std::string_view(t).substr(start, i - start));
    start = i + 1;
    uzel* found = const_cast<uzel*>(col);
    if (!token.empty() && FindColumnByName(token, row, found)) return true;
  }
  return false;
}

void TranslateFormula(Session& s, uzel* row, uzel* col, std::string& text, int& code) {
  Translate(s, row, col, text, code, nullptr);
}

bool CheckColumnFormula(Session& s, uzel* row, uzel* col, int& code) {
  code = 0;
  if (!row || !col) return false;
  uzel* names = NamesRow(row);
  uzel* first = FirstRecordOf(names);
  if (!first || IsTextKind(col->Kind)) return false;
  const std::string f = GetCellText(first, col);
  if (f.empty() || f == "?" || IsNumberText(s.Formats, f)) return false;

  std::string t = f;
  int result = kFormulaCheck;
  TranslateFormula(s, names, col, t, result);
  const std::string head = " В формуле :" + Cp1251ToUtf8(f);
  const std::string expr = Cp1251ToUtf8(t);
  switch (result) {
    case kFormulaOk:
      return true;
    case kFormulaNone:
      code = kFormulaNone;
      return false;
    case kFormulaLaterFixed:
    case kFormulaLaterScrolling:
      s.Messages().Inform(head + "  ошибка.Ссылка на еще не вычесленную" + " формулу : " + expr);
      break;
    case kFormulaSyntax:
      s.Messages().Inform(head + "  ошибка : " + expr);
      break;
    case kFormulaBadOperand:
      s.Messages().Inform(head + "  ошибка в числовом данном : " + expr);
      break;
    case kFormulaNotNumeric:
      s.Messages().Inform(head + "  ошибка.Ссылка на не числовое поле : " + expr);
      break;
    default:
      return false;  // a translation that did not run (no body row)
  }
  code = result;
  return false;
}

void ComputeFormula(Session& s, uzel* row, uzel* col, std::string& text) {
  Compute(s, row, col, text, nullptr);
}

void ComputeFormula(Session& s, uzel* row, uzel* col, std::string& text, FormulaCache& cache) {
  Compute(s, row, col, text, &cache);
}

uzel* FormulaCache::NamesRow(uzel* row) {
  if (!names_) names_ = velk::NamesRow(row);
  return names_;
}

bool FormulaCache::FindColumn(std::string& name, uzel* names, uzel*& col) {
  if (!names || !col) return FindColumnByName(name, names, col);
  const std::string_view line(names->Text.data(), names->Text.size());
  if (names != namesSeen_ || line != namesLine_) {
    namesSeen_ = names;
    namesLine_.assign(line.data(), line.size());
    columns_.clear();
  }
  for (const Named& n : columns_)
    if (n.operand == name) {
      name = n.upper;
      if (!n.col) return false;
      col = n.col;
      return true;
    }
  Named n{name, {}, col};
  const bool found = FindColumnByName(name, names, n.col);
  n.upper = name;
  if (found) col = n.col;
  else n.col = nullptr;
  // A formula names a few columns and numbers: the list stays short.
  if (columns_.size() < 64) columns_.push_back(std::move(n));
  return found;
}

uzel* FormulaCache::HeadRow(Session& s, uzel* row, const uzel* col) {
  Entry* e = nullptr;
  for (Entry& x : heads_)
    if (x.col == col) e = &x;
  if (!e) {
    heads_.push_back({col, nullptr, nullptr});
    e = &heads_.back();
  }
  if (row->HeadNo == 0 && e->row && e->row->HeadNo == 0 && row == e->row->Next) {
    // The next row: the node goes on unless a node at this level starts here.
    if (row->LineNo() - e->row->LineNo() == 2 && row->NodePos <= col->StartPos) e->head = row;
  } else if (row != e->row) {
    e->head = HeadRowByExtent(s, row, col);
  }
  e->row = row;
  return e->head;
}

}  // namespace velk
