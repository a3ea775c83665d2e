// The arithmetic evaluator: precedence, the end of the input, reading errors,
// division by zero and values beyond a double.
#include "calc/evaluator.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace velk {

// Names the outcome in failure messages.
void PrintTo(EvalStatus st, std::ostream* os) {
  switch (st) {
    case EvalStatus::Ok: *os << "Ok"; break;
    case EvalStatus::ReadingError: *os << "ReadingError"; break;
    case EvalStatus::DivisionByZero: *os << "DivisionByZero"; break;
    case EvalStatus::Overflow: *os << "Overflow"; break;
  }
}

namespace {

struct Case {
  std::string input;
  EvalStatus status;
  double value;
};

void Check(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    std::string text = c.input;
    double value = -12345;
    const EvalStatus status = EvaluateExpression(text, value);
    EXPECT_EQ(status, c.status) << '"' << c.input << '"';
    EXPECT_DOUBLE_EQ(value, c.value) << '"' << c.input << '"';
  }
}

constexpr EvalStatus kOk = EvalStatus::Ok;
constexpr EvalStatus kBad = EvalStatus::ReadingError;
constexpr EvalStatus kZero = EvalStatus::DivisionByZero;
constexpr EvalStatus kOverflow = EvalStatus::Overflow;

TEST(EvaluateExpression, Arithmetic) {
  Check({
      {"1+2*3", kOk, 7},
      {"(1+2)*3", kOk, 9},
      {"8/2/2", kOk, 2},  // left to right
      {"10-2-3", kOk, 5},
      {"2*3+4*5", kOk, 26},
      {"0-3.5", kOk, -3.5},
      {"3+-5", kOk, -2},
      {"-2*-3", kOk, 6},
      {"0-(2)", kOk, -2},
      {"((2+3)*(4-1))/5", kOk, 3},
      {"1.25*4", kOk, 5},
      {"5.*2", kOk, 10},
      {"-.5+1", kOk, 0.5},
      {"0.1+0.2", kOk, 0.1 + 0.2},
      {"1234.50+0", kOk, 1234.5},
  });
}

TEST(EvaluateExpression, TheInputEndsAtTheFirstBlank) {
  Check({
      {"12+3 4", kOk, 15},
      {"1 +2", kBad, 0},  // the blank at position 2 leaves too little
      {"12 ", kOk, 12},   // the blank at position 3 leaves enough
      {"12", kBad, 0},
      {"5", kBad, 0},
      {"", kBad, 0},
      // Reading stops at the end mark: the rest after the blank is no part of
      // the expression, not even after an unclosed parenthesis.
      {"(1+2 *3", kOk, 3},
      {"1+2 +100", kOk, 3},
  });
  std::string text = "12+3 4 5";
  double value = 0;
  EvaluateExpression(text, value);
  EXPECT_EQ(text, "12+3;4 5");  // only the first blank is marked
}

TEST(EvaluateExpression, WhatFollowsTheExpressionIsIgnored) {
  Check({
      {"1+2)", kOk, 3},
      {"(1+2", kOk, 3},  // the closing parenthesis is assumed
      {"2*(3", kOk, 6},
      {"(1+2]*2", kOk, 6},  // whatever stands there is skipped unread
      {"1+2=5", kOk, 3},
      {"1.2.3+1", kOk, 1.2},
      {"-(2)", kOk, 0},  // "-" with no digits reads 0; "(2)" is left over
      {"-", kBad, 0},
      {"1e5", kOk, 1},
  });
}

TEST(EvaluateExpression, ReadingErrors) {
  Check({
      {"a+1", kBad, 0},
      {"1+a", kBad, 0},
      {"+1+2", kBad, 0},
      {"1*+2", kBad, 0},
      {"1+(a)", kBad, 0},
      {"()+1", kBad, 0},
      {".5+1", kBad, 0},
      {"1+*2", kBad, 0},
      {"1+2*", kBad, 0},  // a factor is missing at the end
  });
}

TEST(EvaluateExpression, DivisionByZeroIsReportedApart) {
  Check({
      {"2/0", kZero, 0},
      {"0/0", kZero, 0},
      {"2/0.0", kZero, 0},
      {"1+2/(3-3)", kZero, 0},
      {"2/-0", kZero, 0},
      {"5/(1-1)*0", kZero, 0},
      {"2/0+a", kZero, 0},  // the first fault decides
      {"a+2/0", kBad, 0},
      {"0/2", kOk, 0},
  });
}

TEST(EvaluateExpression, BeyondTheRangeOfADouble) {
  const std::string big(400, '9');
  Check({
      {big + "+1", kOverflow, 0},
      {"1e308*10", kOk, 1},  // no exponents: the 'e' ends the expression
      {std::string(200, '9') + "*" + std::string(200, '9'), kOverflow, 0},
      {"1/(" + std::string(200, '9') + "*" + std::string(200, '9') + ")", kOverflow, 0},
      {"0." + std::string(400, '0') + "1+1", kOk, 1},  // too small reads as 0
  });
}

TEST(EvaluateExpression, DeepNestingIsARefusalNotACrash) {
  const std::string deep = std::string(100000, '(') + "1" + std::string(100000, ')');
  const std::string fair = std::string(50, '(') + "1+1" + std::string(50, ')');
  Check({
      {deep, kBad, 0},
      {fair, kOk, 2},
  });
}

}  // namespace
}  // namespace velk
