/*
 * Turns cell text into numbers and dates, and values back into text, under the separators and
 * formats the caller passes. Number text is normalised first and then parsed by TextToFloat, which
 * checks the grammar itself and leaves only the digit conversion to the standard library. Dates
 * are parsed field by field, then mapped to a running day count on which day numbers, weekdays and
 * date comparison rest. The functions keep no state between calls; those taking a Session draw
 * formats, clock or message output from it.
 */
#include "calc/numbers.h"

#include <charconv>
#include <cmath>
#include <cstddef>
#include <system_error>

#include "model/cp1251.h"

namespace velk {

namespace {

// A plain range test, since std::isdigit has undefined behaviour for the negative values that
// cp1251 letters take where char is signed.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Index of the first character after the blanks starting at i.
std::size_t SkipBlanks(std::string_view t, std::size_t i) {
  while (i < t.size() && t[i] == ' ') ++i;
  return i;
}

// The run of digits starting at i; i moves past it.
std::string_view DigitRun(std::string_view t, std::size_t& i) {
  std::size_t start = i;
  while (i < t.size() && IsDigit(t[i])) ++i;
  // The view points into the caller's text. With no digit at i it is empty and i stays put, which
  // the callers test for.
  return t.substr(start, i - start);
}

// An operand of the two comparisons: " " and "?" stand for "0".
std::string_view ZeroForMissing(std::string_view t) {
  return t == " " || t == "?" ? std::string_view("0") : t;
}

// Adds one unit in the last place of a string of decimal digits, carrying
// leftwards; a carry out of the first digit puts a '1' in front.
void IncrementDigits(std::string& digits) {
  // The test runs before the decrement, so the unsigned index stops at 0 without wrapping. "199"
  // becomes "200"; "99" becomes "00" and leaves the loop to gain its leading '1'.
  for (std::size_t i = digits.size(); i-- > 0;) {
    if (digits[i] != '9') {
      ++digits[i];
      return;
    }
    digits[i] = '0';
  }
  digits.insert(digits.begin(), '1');
}

}  // namespace

// ---------------------------------------------------------------------------
// Numbers

std::string NormalizeNumberText(const NumberFormats& f, std::string_view text) {
  std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  std::size_t last = text.find_last_not_of(' ');
  std::string t(text.substr(first, last - first + 1));
  // The point is converted before the loop below drops thousands separators, so with two different
  // separators it survives even where ThousandSeparator is itself '.'.
  std::size_t dot = t.find('.');
  if (dot != std::string::npos) t[dot] = f.DecimalSeparator;
  std::string out;
  out.reserve(t.size());
  for (char c : t) {
    if (c != ' ' && c != f.ThousandSeparator) out += c;
  }
  return out;
}

bool IsNumberText(const NumberFormats& f, std::string_view text) {
  if (text.empty()) return false;
  // Only the number of signs is checked here; their place is left to TextToFloat. "5-" passes this
  // count and fails the conversion.
  int signs = 0;
  for (char c : text) {
    if (c == '+' || c == '-') {
      ++signs;
    } else if (!IsDigit(c) && c != f.DecimalSeparator) {
      return false;
    }
  }
  if (signs > 1) return false;
  std::string normal = NormalizeNumberText(f, text);
  if (normal.empty()) return false;
  double value = 0;
  return TextToFloat(f, normal, value);
}

// Works in two stages: the text is split into views of its whole, fraction and exponent digits,
// then rebuilt in canonical form for std::from_chars. `value` is assigned only on the paths that
// return true.
bool TextToFloat(const NumberFormats& f, std::string_view text, double& value) {
  std::size_t i = SkipBlanks(text, 0);
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  std::string_view whole = DigitRun(text, i);
  std::string_view fraction;
  if (i < text.size() && text[i] == f.DecimalSeparator) {
    ++i;
    fraction = DigitRun(text, i);
  }
  // Refuses a lone sign or separator, while ",5" and "5," both pass.
  if (whole.empty() && fraction.empty()) return false;
  bool expNegative = false;
  std::string_view expDigits;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
      expNegative = text[i] == '-';
      ++i;
    }
    expDigits = DigitRun(text, i);
    if (expDigits.empty()) return false;
  }
  // Whatever the grammar did not consume makes the text no number, such as the second separator in
  // "1,2,3".
  if (SkipBlanks(text, i) != text.size()) return false;

  // The same number in the form std::from_chars reads, with '.' as the point.
  std::string canonical;
  canonical.reserve(text.size() + 4);
  // std::from_chars accepts a leading '-' but no '+', so a plus is simply left out.
  if (negative) canonical += '-';
  canonical += whole.empty() ? std::string_view("0") : whole;
  canonical += '.';
  canonical += fraction.empty() ? std::string_view("0") : fraction;
  if (!expDigits.empty()) {
    canonical += expNegative ? "e-" : "e";
    canonical += expDigits;
  }
  double parsed = 0;
  const char* begin = canonical.data();
  const char* end = begin + canonical.size();
  auto [ptr, ec] = std::from_chars(begin, end, parsed, std::chars_format::general);
  if (ec == std::errc() && ptr == end && std::isfinite(parsed)) {
    value = parsed;
    return true;
  }
  if (ec != std::errc::result_out_of_range) return false;

  // Out of range: too large is no number, too small reads as zero. The
  // decimal magnitude is the place of the first significant digit plus the
  // exponent (saturated: only its sign and rough size matter here).
  long long exponent = 0;
  for (char c : expDigits) {
    exponent = exponent * 10 + (c - '0');
    // The cap keeps a very long run of exponent digits from overflowing the accumulator.
    if (exponent > 1000000000) exponent = 1000000000;
  }
  if (expNegative) exponent = -exponent;
  long long magnitude = 0;
  std::size_t lead = whole.find_first_not_of('0');
  if (lead != std::string_view::npos) {
    magnitude = static_cast<long long>(whole.size() - lead);
  } else {
    std::size_t firstFrac = fraction.find_first_not_of('0');
    // A mantissa of zeros only is zero whatever its exponent.
    if (firstFrac == std::string_view::npos) {
      value = 0;
      return true;
    }
    magnitude = -static_cast<long long>(firstFrac);
  }
  // Out-of-range values lie far from 1 on either side, so the sign of the sum is enough. "1e999"
  // gives 1 + 999 = 1000 and is refused; "0,001e-400" gives -2 - 400 = -402 and reads as 0.
  if (magnitude + exponent > 0) return false;
  value = 0;
  return true;
}

std::string FloatToText(const NumberFormats& f, double value) {
  if (!std::isfinite(value)) return {};
  // Negative zero also compares equal to 0, so it gives "0" and never "-0".
  if (value == 0) return "0";
  // 15 significant digits: d.dddddddddddddde±x.
  char buf[64];
  // Fifteen digits hide the binary noise of a double: 0.1 + 0.2 comes out as "0,3".
  auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 14);
  if (ec != std::errc()) return {};
  std::string_view sci(buf, static_cast<std::size_t>(ptr - buf));
  bool negative = sci.front() == '-';
  if (negative) sci.remove_prefix(1);
  std::size_t e = sci.find('e');
  std::string digits;
  for (char c : sci.substr(0, e)) {
    if (IsDigit(c)) digits += c;
  }
  int exponent = 0;
  std::string_view expText = sci.substr(e + 1);
  bool expNegative = expText.front() == '-';
  // The exponent always carries a sign, and std::from_chars would stop at a '+', so the sign is
  // skipped here and applied below.
  std::from_chars(expText.data() + 1, expText.data() + expText.size(), exponent);
  if (expNegative) exponent = -exponent;
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

  std::string out;
  if (negative) out += '-';
  int len = static_cast<int>(digits.size());
  // `exponent` is the power of ten of the first digit. When it reaches the last digit or beyond
  // there are no decimals, only zeros to add: 1200 has digits "12" and exponent 3, so two zeros
  // follow.
  if (exponent >= len - 1) {
    out += digits;
    out.append(static_cast<std::size_t>(exponent - (len - 1)), '0');
  } else if (exponent >= 0) {
    // The point falls inside the digits: 12.5 has digits "125" and exponent 1, so two digits go
    // before the separator.
    out.append(digits, 0, static_cast<std::size_t>(exponent + 1));
    out += f.DecimalSeparator;
    out.append(digits, static_cast<std::size_t>(exponent + 1));
  } else {
    out += '0';
    out += f.DecimalSeparator;
    // 0.05 has digits "5" and exponent -2, so one zero stands between the separator and the
    // digits.
    out.append(static_cast<std::size_t>(-exponent - 1), '0');
    out += digits;
  }
  return out;
}

std::string MoneyText(const NumberFormats& f, double value) {
  if (!std::isfinite(value)) return {};
  const int decimals = f.CurrencyDecimals > 0 ? f.CurrencyDecimals : 0;
  // First the amount at four decimals (two more than shown), the exact
  // decimal rounding of the double; then that decimal text rounded half away
  // from zero, so that 1,005 (stored as 1.00499999...) still shows 1,01.
  char buf[400];
  // The absolute value is formatted because the sign can be decided only after rounding. The
  // largest double has 309 integer digits, so the buffer holds it with the usual few decimals; a
  // currency setting too long for it makes the call fail and the text empty.
  auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, std::fabs(value),
                                 std::chars_format::fixed, decimals + 2);
  if (ec != std::errc()) return {};
  std::string fixed(buf, ptr);
  // At least two decimals are always requested, so a point is always present.
  std::size_t point = fixed.find('.');
  std::string digits = fixed.substr(0, point);
  std::string extra = fixed.substr(point + 1);  // decimals + 2 digits
  digits += extra.substr(0, static_cast<std::size_t>(decimals));
  // With two decimals 1.005 is "1.0050" here: the kept digits are "100", the next one is '5', and
  // the result is "101", shown as 1,01.
  if (extra[static_cast<std::size_t>(decimals)] >= '5') IncrementDigits(digits);
  // Measured after the increment, because a carry can add a digit: 9.995 turns "999" into "1000",
  // which leaves two integer digits.
  const std::size_t intLen = digits.size() - static_cast<std::size_t>(decimals);

  std::string out;
  // The sign depends on the rounded digits, so -0.001 at two decimals shows no '-'.
  if (digits.find_first_not_of('0') != std::string::npos && value < 0) out += '-';
  for (std::size_t i = 0; i < intLen; ++i) {
    // A separator goes in wherever the digits still to come are a multiple of three; a '\0'
    // separator turns grouping off.
    if (i > 0 && (intLen - i) % 3 == 0 && f.ThousandSeparator != '\0') out += f.ThousandSeparator;
    out += digits[i];
  }
  if (decimals > 0) {
    out += f.DecimalSeparator;
    out.append(digits, intLen);
  }
  out += f.CurrencyString;
  return out;
}

int CompareNumberTexts(Session& s, std::string_view a, std::string_view b) {
  const std::string na = NormalizeNumberText(s.Formats, ZeroForMissing(a));
  const std::string nb = NormalizeNumberText(s.Formats, ZeroForMissing(b));
  auto notANumber = [&s](const std::string& t) {
    s.Messages().Inform("  Ошибка. Это не число : " + Cp1251ToUtf8(t) + "   ");
    // This code is negative too, so a caller must test for it before reading a result below 0 as
    // "smaller".
    return kCompareError;
  };
  double va = 0;
  double vb = 0;
  if (!TextToFloat(s.Formats, nb, vb)) return notANumber(nb);
  if (!TextToFloat(s.Formats, na, va)) return notANumber(na);
  if (va == vb) return 0;
  return va > vb ? 1 : -1;
}

// ---------------------------------------------------------------------------
// Dates

namespace {

bool IsLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int y, int m) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // m must already be within 1..12, as it indexes the table.
  return m == 2 && IsLeapYear(y) ? 29 : kDays[m - 1];
}

// Days since 01.01.1970 of a proleptic Gregorian date.
long long CivilDays(int y, int m, int d) {
  // Years are counted from March, so January and February belong to the year before and the leap
  // day falls at the very end.
  y -= m <= 2 ? 1 : 0;
  // Shifting negative years by 399 makes the division round down instead of towards zero.
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const long long yoe = y - era * 400;
  // Days since 1 March: with March as month 0, (153 * month + 2) / 5 gives the days before a
  // month, 31 for April.
  const long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 400 Gregorian years have 146097 days; 719468 is the count from 1 March of year 0 to
  // 01.01.1970, so that date yields 0.
  return era * 146097 + doe - 719468;
}

// CivilDays is not constexpr, so this may be set only at start-up; the day number functions should
// not be called from static initialisers elsewhere.
const long long kDayZero = CivilDays(1899, 12, 30);

// A number of one or two digits at i, within [low, high].
bool SmallNumber(std::string_view t, std::size_t& i, int low, int high, int& out) {
  std::string_view run = DigitRun(t, i);
  // The whole run is judged, so "123" is refused and not read as 12. The index has moved even on
  // failure, so a caller has to give up then.
  if (run.empty() || run.size() > 2) return false;
  int v = 0;
  for (char c : run) v = v * 10 + (c - '0');
  if (v < low || v > high) return false;
  out = v;
  return true;
}

// Seconds since midnight.
int SecondOfDay(const DateValue& d) { return (d.hour * 60 + d.minute) * 60 + d.second; }

// Expects a non-negative value; digits above the tens are dropped.
std::string TwoDigits(int v) {
  std::string out(1, static_cast<char>('0' + (v / 10) % 10));
  out += static_cast<char>('0' + v % 10);
  return out;
}

}  // namespace

const char* const kDateErrorKind = "Ошибка преобразования";

std::string DateErrorText(std::string_view text) {
  return "«" + Cp1251ToUtf8(text) + "» не является правильной датой и временем";
}

bool TextToDateTime(const NumberFormats& f, int currentYear, std::string_view text,
                    DateValue& out) {
  // Parsing fills a local value, so `out` stays untouched on failure and a missing time or missing
  // seconds stay 0.
  DateValue d;
  std::size_t i = SkipBlanks(text, 0);
  if (!SmallNumber(text, i, 1, 31, d.day)) return false;
  if (i >= text.size() || text[i] != f.DateSeparator) return false;
  ++i;
  if (!SmallNumber(text, i, 1, 12, d.month)) return false;
  if (i >= text.size() || text[i] != f.DateSeparator) return false;
  ++i;
  std::string_view year = DigitRun(text, i);
  if (year.size() != 2 && year.size() != 4) return false;
  int y = 0;
  for (char c : year) y = y * 10 + (c - '0');
  if (year.size() == 2) {
    // The hundred years that begin fifty years before the current year.
    const int start = currentYear - 50;
    // For 2026 `start` is 1976 and `century` 1900: 76 gives 1976, while 75 gives 1975, which lies
    // before the start and moves to 2075.
    const int century = start - ((start % 100) + 100) % 100;
    y += century;
    if (y < start) y += 100;
  } else if (y == 0) {
    return false;
  }
  d.year = y;
  // Can be tested only once the full year is known, since 29.02 depends on it.
  if (d.day > DaysInMonth(d.year, d.month)) return false;

  std::size_t afterDate = i;
  i = SkipBlanks(text, i);
  if (i < text.size()) {
    if (i == afterDate) return false;  // the time stands apart from the date
    if (!SmallNumber(text, i, 0, 23, d.hour)) return false;
    if (i >= text.size() || text[i] != ':') return false;
    ++i;
    if (!SmallNumber(text, i, 0, 59, d.minute)) return false;
    if (i < text.size() && text[i] == ':') {
      ++i;
      if (!SmallNumber(text, i, 0, 59, d.second)) return false;
    }
    if (SkipBlanks(text, i) != text.size()) return false;
  }
  out = d;
  return true;
}

bool TextToDateTime(Session& s, std::string_view text, DateValue& out) {
  return TextToDateTime(s.Formats, s.Platform().Time().Now().year, text, out);
}

int CompareDateTexts(Session& s, std::string_view a, std::string_view b) {
  a = ZeroForMissing(a);
  b = ZeroForMissing(b);
  const bool aMissing = a == "0";
  const bool bMissing = b == "0";
  if (aMissing || bMissing) {
    if (aMissing && bMissing) return 0;
    return aMissing ? -1 : 1;
  }
  DateValue da;
  DateValue db;
  // One message covers both operands, even when neither is a date.
  if (!TextToDateTime(s, a, da) || !TextToDateTime(s, b, db)) {
    s.Messages().Inform("  Ошибка при преобразовании числа  ");
    return kCompareError;
  }
  const int dayA = DayNumber(da);
  const int dayB = DayNumber(db);
  if (dayA != dayB) return dayA > dayB ? 1 : -1;
  const int secA = SecondOfDay(da);
  const int secB = SecondOfDay(db);
  if (secA == secB) return 0;
  return secA > secB ? 1 : -1;
}

int DayNumber(const DateValue& d) {
  return static_cast<int>(CivilDays(d.year, d.month, d.day) - kDayZero);
}

// The inverse of CivilDays, undoing its steps in reverse. Day 2 gives z = 693901, era 4, day
// 109513 of the era, year 299 of the era and day 306 from 1 March; that is month 10 counted from
// March, hence 01.01.1900.
DateValue DateOfDayNumber(int day) {
  const long long z = day + kDayZero + 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const long long doe = z - era * 146097;
  // Takes out the leap days passed so far, so that dividing by 365 gives a year within 0..399.
  const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long long mp = (5 * doy + 2) / 153;
  DateValue d;
  d.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  d.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  d.year = static_cast<int>(yoe + era * 400 + (d.month <= 2 ? 1 : 0));
  return d;
}

int DayOfWeek(const DateValue& d) {
  // 01.01.1970 was a Thursday (4 counting from Sunday as 0).
  const long long days = CivilDays(d.year, d.month, d.day);
  // The second remainder lifts negative results for dates before 1970: 30.12.1899 is day -25569,
  // which gives -1, then 6, then 7 for Saturday.
  return static_cast<int>(((days + 4) % 7 + 7) % 7) + 1;
}

DateValue DateOnly(const DateValue& d) {
  DateValue out = d;
  out.hour = out.minute = out.second = 0;
  return out;
}

DateValue ToDateValue(const platform::DateTime& t) {
  DateValue d;
  d.year = t.year;
  d.month = t.month;
  d.day = t.day;
  d.hour = t.hour;
  d.minute = t.minute;
  d.second = t.second;
  return d;
}

DateValue CurrentDateTime(Session& s) { return ToDateValue(s.Platform().Time().Now()); }

std::string FormatDateText(std::string_view pattern, const DateValue& d) {
  std::string out;
  std::size_t i = 0;
  while (i < pattern.size()) {
    const char c = pattern[i];
    std::size_t run = 1;
    while (i + run < pattern.size() && pattern[i + run] == c) ++run;
    // Any run of two or more gives two digits, so "ddd" prints the same as "dd".
    auto field = [&](int v) { out += run >= 2 ? TwoDigits(v) : std::to_string(v); };
    switch (c) {
      case 'd':
        field(d.day);
        break;
      case 'm':
        field(d.month);
        break;
      case 'h':
        field(d.hour);
        break;
      case 'n':
        out += TwoDigits(d.minute);
        break;
      case 's':
        out += TwoDigits(d.second);
        break;
      case 'y':
        // A run of one to three letters gives the two-digit year.
        if (run >= 4) {
          std::string y = std::to_string(d.year);
          out.append(y.size() < 4 ? 4 - y.size() : 0, '0');
          out += y;
        } else {
          out += TwoDigits(d.year % 100);
        }
        break;
      default:
        out.append(run, c);
        break;
    }
    i += run;
  }
  return out;
}

std::string DateToText(const NumberFormats& f, const DateValue& d) {
  // Works on a copy, as the separators are replaced in place.
  std::string pattern = f.ShortDateFormat;
  for (char& c : pattern) {
    if (c == '.') c = f.DateSeparator;
  }
  return FormatDateText(pattern, d);
}

std::string DateTimeToText(const NumberFormats& f, const DateValue& d) {
  std::string out = DateToText(f, d);
  // Midnight is left out without loss, since TextToDateTime reads a date with no time as 00:00:00.
  if (SecondOfDay(d) != 0) out += FormatDateText(" hh:nn:ss", d);
  return out;
}

}  // namespace velk
