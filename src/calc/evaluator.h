// The arithmetic evaluator: the value of a plain expression of numbers, the
// four operators and parentheses. It is the last step of computing a formula,
// after the column names have been replaced by numbers and the decimal commas
// by points.
#pragma once

#include <string>

namespace velk {

// How an evaluation ended. Only Ok comes with a meaningful value; every other
// outcome leaves the value 0.
enum class EvalStatus {
  Ok,              // the value is the expression's value
  ReadingError,    // the expression cannot be read: too short, or a factor
                   // begins with a character that is none of "(", "-", a digit
  DivisionByZero,  // a divisor was 0
  Overflow,        // a number or a result is beyond the range of a double
};

// Evaluates `text` into `value` and tells how it went.
//
// The input ends at the first blank of `text` (which is overwritten by ';' to
// mark the end, as the caller may see) or at the end of the text. An input of
// fewer than three characters (counting up to the blank, or the whole text
// when it has none) is too short: a reading error.
//
//   expression = term { ("+" | "-") term }
//   term       = factor { ("*" | "/") factor }
//   factor     = "(" expression <one character, skipped unread> | number
//   number     = ["-"] digits ["." digits]   (the digits may be absent: "-" is 0)
//
// Operators of one level associate to the left; whatever follows the
// expression is ignored ("1+2)" is 3). Numbers are read with a '.' decimal
// point, independent of the process-wide formats.
EvalStatus EvaluateExpression(std::string& text, double& value);

}  // namespace velk
