#include "calc/evaluator.h"

#include <cmath>
#include <cstddef>
#include <string_view>

#include "calc/numbers.h"

namespace velk {

namespace {

// Deeper nesting of parentheses than this is a reading error rather than a
// risk to the stack (no formula of a cell comes near it).
constexpr int kMaxDepth = 200;

// Numbers of an expression use '.' whatever the process-wide formats say.
const NumberFormats kPointFormats = [] {
  NumberFormats f;
  f.DecimalSeparator = '.';
  return f;
}();

class Parser {
 public:
  explicit Parser(std::string_view input) : input_(input) {}

  EvalStatus Run(double& value) {
    Advance();
    value = Expression();
    return status_;
  }

 private:
  bool Failed() const { return status_ != EvalStatus::Ok; }
  void Fail(EvalStatus why) {
    if (!Failed()) status_ = why;
  }

  // Moves to the next character; past the end of the input it is ';'.
  void Advance() {
    ch_ = pos_ < input_.size() ? input_[pos_] : ';';
    if (pos_ <= input_.size()) ++pos_;
  }

  static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

  double Number() {
    std::string text;
    bool digits = false;
    if (ch_ == '-') {
      text += '-';
      Advance();
    }
    while (IsDigit(ch_)) {
      text += ch_;
      digits = true;
      Advance();
    }
    if (ch_ == '.') {
      text += '.';
      Advance();
      while (IsDigit(ch_)) {
        text += ch_;
        digits = true;
        Advance();
      }
    }
    if (!digits) return 0;  // a lone "-" (or "-.") reads as 0
    double v = 0;
    if (!TextToFloat(kPointFormats, text, v)) Fail(EvalStatus::Overflow);
    return v;
  }

  double Factor() {
    if (ch_ == '(') {
      if (++depth_ > kMaxDepth) {
        Fail(EvalStatus::ReadingError);
        return 0;
      }
      Advance();
      double v = Expression();
      --depth_;
      if (!Failed()) Advance();  // the closing parenthesis, taken unread
      return v;
    }
    if (ch_ == '-' || IsDigit(ch_)) return Number();
    Fail(EvalStatus::ReadingError);
    return 0;
  }

  double Term() {
    double v = Factor();
    while (!Failed() && (ch_ == '*' || ch_ == '/')) {
      const char op = ch_;
      Advance();
      const double rhs = Factor();
      if (Failed()) break;
      if (op == '*') {
        v *= rhs;
      } else if (rhs == 0) {
        Fail(EvalStatus::DivisionByZero);
        break;
      } else {
        v /= rhs;
      }
      Check(v);
    }
    return v;
  }

  double Expression() {
    double v = Term();
    while (!Failed() && (ch_ == '+' || ch_ == '-')) {
      const char op = ch_;
      Advance();
      const double rhs = Term();
      if (Failed()) break;
      v = op == '+' ? v + rhs : v - rhs;
      Check(v);
    }
    return v;
  }

  void Check(double v) {
    if (!std::isfinite(v)) Fail(EvalStatus::Overflow);
  }

  std::string_view input_;
  std::size_t pos_ = 0;
  char ch_ = ';';
  int depth_ = 0;
  EvalStatus status_ = EvalStatus::Ok;
};

}  // namespace

EvalStatus EvaluateExpression(std::string& text, double& value) {
  value = 0;
  // The input ends at the first blank, which becomes the end mark ';'.
  const std::size_t blank = text.find(' ');
  std::size_t length = text.size();
  std::size_t p = text.size();  // 1-based place of the blank, or the length
  if (blank != std::string::npos) {
    text[blank] = ';';
    length = blank;
    p = blank + 1;
  }
  if (p < 3) return EvalStatus::ReadingError;

  double v = 0;
  const EvalStatus status = Parser(std::string_view(text).substr(0, length)).Run(v);
  if (status != EvalStatus::Ok) return status;
  value = v == 0 ? 0 : v;  // no negative zero: "-(2)" reads as 0
  return EvalStatus::Ok;
}

}  // namespace velk
