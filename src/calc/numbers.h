// Numbers and dates in cell text: the forms the editor reads and writes, the
// four operations every calculation uses (normalising a number's text, telling
// whether a text is a number, comparing two numbers or two dates given as
// text), and the conversions between values and text under the process-wide
// formats (Session::Formats).
//
// Cell texts are cp1251 bytes; every character that matters here is ASCII, so
// the functions work on the bytes directly. None of them depends on the C
// locale: the rules are ours, and the digit conversions go through
// std::from_chars / std::to_chars.
#pragma once

#include <string>
#include <string_view>

#include "model/session.h"
#include "platform/platform.h"

namespace velk {

// The answer of the two comparisons for an operand that is no number or date.
// The comparison has shown its message already.
inline constexpr int kCompareError = -777;

// ---------------------------------------------------------------------------
// Numbers

// The text of a number made ready for conversion: empty when `text` is empty
// or blanks only; otherwise the text trimmed of blanks at both ends, its first
// '.' turned into the decimal separator, and every blank (the thousands
// separator) deleted. Later '.' stay as they are, so "1.234.5" becomes
// "1,234.5" and does not convert.
std::string NormalizeNumberText(const NumberFormats& f, std::string_view text);

// Whether a cell text is a plain number: not empty, made of digits, '+', '-'
// and the decimal separator only (no blank, no '.', no letter), at most one
// sign character, and it converts (TextToFloat) once normalised. "1 234" is
// no number although its normalised form converts.
bool IsNumberText(const NumberFormats& f, std::string_view text);

// Converts a number's text: blanks around it, an optional sign, digits with an
// optional decimal part after the decimal separator (digits on at least one
// side of it), and an optional exponent (E or e, an optional sign, digits).
// No thousands separator and no '.' are accepted. A text whose value is not a
// finite double (1e999, "inf", "nan") is no number; a value too small for a
// double reads as 0. Returns false, leaving `value` alone, on failure.
bool TextToFloat(const NumberFormats& f, std::string_view text, double& value);

// The shortest plain decimal text of a value: at most 15 significant digits,
// never an exponent, the decimal separator before the decimals, no trailing
// zeros, '-' before a negative value: 2.5 gives "2,5", -3 gives "-3", 0 "0".
// A value that is not finite gives an empty text.
std::string FloatToText(const NumberFormats& f, double value);

// The money form of an amount: the value brought to four decimals, then
// rounded (half away from zero) to the currency decimals, with the decimal
// separator before the decimals, the integer digits grouped by three with the
// thousands separator, and the currency string after the amount. A negative
// amount is written with '-' in front: 1234.5 gives "1 234,50", -1234.5 gives
// "-1 234,50"; an amount that rounds to zero has no sign. A value that is not
// finite gives an empty text.
std::string MoneyText(const NumberFormats& f, double value);

// Compares two numbers given as cell texts: 1 when a is greater, 0 when they
// are equal, -1 when a is smaller. An operand that is exactly " " or "?"
// counts as 0 (an empty operand does not). Both are normalised; b is
// converted first: an operand that does not convert is reported with
// "  Ошибка. Это не число : " + its normalised text + three blanks, and the
// answer is kCompareError (when both are bad only b is reported).
int CompareNumberTexts(Session& s, std::string_view a, std::string_view b);

// ---------------------------------------------------------------------------
// Dates

// A calendar date with a time of day, as cell texts hold it.
struct DateValue {
  int year = 1899, month = 12, day = 30;  // month 1..12, day 1..31
  int hour = 0, minute = 0, second = 0;

  friend bool operator==(const DateValue&, const DateValue&) = default;
};

// Reads a date and time: blanks around it, day, month and year separated by
// the date separator, optionally followed by blanks and a time hh:mm or
// hh:mm:ss. Day and month have one or two digits; the year has two or four. A
// two-digit year falls into the hundred years that begin fifty years before
// `currentYear` (in 2026: 00 is 2000, 75 is 2075, 76 is 1976). The date must
// exist (31.04 or 29.02 of a common year do not); hours are 0..23, minutes
// and seconds 0..59. Returns false, leaving `out` alone, on failure.
bool TextToDateTime(const NumberFormats& f, int currentYear, std::string_view text,
                    DateValue& out);
// The same at the session's formats and clock.
bool TextToDateTime(Session& s, std::string_view text, DateValue& out);

// The message parts shown when a text is no date (UTF-8): the kind of the
// error and its text, which quotes the cp1251 `text`.
extern const char* const kDateErrorKind;
std::string DateErrorText(std::string_view text);

// Compares two dates given as cell texts: 1 when a is later, 0 when they are
// the same moment, -1 when a is earlier. An operand that is exactly " ", "?"
// or "0" is a missing date, which comes before every date (two missing dates
// are equal). An operand that is no date is reported with
// "  Ошибка при преобразовании числа  " and the answer is kCompareError.
int CompareDateTexts(Session& s, std::string_view a, std::string_view b);

// Whole days since 30.12.1899 (day 0): 31.12.1899 is 1, 01.01.1900 is 2.
// The time of day is ignored.
int DayNumber(const DateValue& d);
// The date of a day number, at midnight.
DateValue DateOfDayNumber(int day);
// Day of the week: 1 Sunday, 2 Monday ... 7 Saturday.
int DayOfWeek(const DateValue& d);
// Whole days of the date with the time dropped.
DateValue DateOnly(const DateValue& d);
// The clock's reading as a date value.
DateValue ToDateValue(const platform::DateTime& t);
// The session clock's current date and time.
DateValue CurrentDateTime(Session& s);

// Formats a date by a pattern of these fields, all other characters copied
// as they are: d / dd day (without / with a leading zero), m / mm month,
// yy / yyyy year (two / four digits), h / hh hour, nn minutes, ss seconds.
// ("m" is always the month; minutes are "nn".)
std::string FormatDateText(std::string_view pattern, const DateValue& d);
// The date in the short date format ("dd.mm.yy"), with the date separator for
// every '.' of the format.
std::string DateToText(const NumberFormats& f, const DateValue& d);
// The date, followed by " hh:mm:ss" when the time of day is not midnight.
std::string DateTimeToText(const NumberFormats& f, const DateValue& d);

}  // namespace velk
