// Numbers in cell text: normalising, the number test, conversion both ways,
// the money form and the comparison of two numbers.
#include "calc/numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "model/session.h"
#include "support/scripted_platform.h"

namespace velk {
namespace {

// Every case that passes kFormats relies on the default formats: a comma before the decimals, a
// blank between thousands, two money decimals and no currency text. Changing a default changes the
// expected texts below.
const NumberFormats kFormats;

TEST(NormalizeNumberText, Cases) {
  struct Case {
    std::string text, normal;
  };
  // Blanks go wherever they stand, and the first '.' becomes the decimal comma: "  1 234.5  "
  // becomes "1 234.5" without its outer blanks, then "1234.5", then "1234,5".
  const std::vector<Case> cases = {
      {"", ""},
      {"   ", ""},
      {"  1 234.5  ", "1234,5"},
      {"1.234.5", "1,234.5"},  // only the first '.' changes
      {"-3,5", "-3,5"},
      {"1 000 000", "1000000"},
      {".5", ",5"},
      {"12 abc", "12abc"},  // normalising does not judge
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NormalizeNumberText(kFormats, c.text), c.normal) << '"' << c.text << '"';
  }
}

TEST(IsNumberText, Cases) {
  struct Case {
    std::string text;
    bool number;
  };
  // The test judges the text as typed and is stricter than TextToFloat, which takes outer blanks
  // and exponents: "  7  " and "1,5e2" convert there, while " 12" and "1e5" are refused here. The
  // last case passes its length because a plain literal would end at the zero byte and leave "1",
  // which is a number.
  const std::vector<Case> cases = {
      {"12", true},
      {"-3,5", true},
      {"+7", true},
      {"007", true},
      {"5,", true},
      {",5", true},
      {"1.5", false},    // the '.'
      {" 12", false},    // the blank
      {"12 ", false},    // the blank
      {"1 234", false},  // although its normalised form converts
      {"1,2,3", false},  // does not convert
      {"+-1", false},    // two signs
      {"5-", false},     // does not convert
      {"-", false},
      {",", false},
      {"", false},
      {"1e5", false},       // a letter
      {"\xC0\xC1", false},  // Cyrillic letters
      {std::string("1\0", 2), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsNumberText(kFormats, c.text), c.number) << '"' << c.text << '"';
  }
}

TEST(TextToFloat, ReadsTheNumberForms) {
  struct Case {
    std::string text;
    double value;
  };
  // Too small and too large are treated differently: "1e-999" converts to 0, while "1e999" in the
  // next test is refused.
  const std::vector<Case> cases = {
      {"12", 12},          {"-3,5", -3.5},     {"+7", 7},     {"  7  ", 7},
      {"0,1", 0.1},        {"1234,50", 1234.5}, {",25", 0.25}, {"5,", 5},
      {"1,5e2", 150},      {"1E-2", 0.01},     {"-0", 0},     {"000123,4500", 123.45},
      {"1e-999", 0},  // too small for a double: zero
      {"0,000e999999", 0},
  };
  for (const Case& c : cases) {
    // No case expects -1, so a call that returned true without writing v would fail even where the
    // value is 0.
    double v = -1;
    ASSERT_TRUE(TextToFloat(kFormats, c.text, v)) << '"' << c.text << '"';
    EXPECT_EQ(v, c.value) << '"' << c.text << '"';
  }
}

TEST(TextToFloat, RefusesWhatIsNoFiniteNumber) {
  // Blanks around a number are accepted, but one inside it is not, and neither is '.' under these
  // formats. "1 000" and "1.5" therefore convert only after NormalizeNumberText has made them
  // "1000" and "1,5".
  const std::vector<std::string> bad = {
      "",     " ",     "-",     ",",     "1.5",  "1 000", "1,2,3", "5-",   "+-1",
      "1e",   "1e+",   "e5",    "inf",   "-inf", "nan",   "INF",   "1e999", "-1e999",
      "1e400", "0x10", "1,5 x", "1 5",
      std::string(400, '9'),  // beyond the largest double
  };
  for (const std::string& t : bad) {
    double v = 42;
    EXPECT_FALSE(TextToFloat(kFormats, t, v)) << '"' << t << '"';
    EXPECT_EQ(v, 42) << "the value stays alone for \"" << t << '"';
  }
}

TEST(FloatToText, ShortestPlainDecimal) {
  struct Case {
    double value;
    std::string text;
  };
  const std::vector<Case> cases = {
      {2.5, "2,5"},
      {2.50, "2,5"},
      {-3, "-3"},
      {0, "0"},
      {-0.0, "0"},
      {0.1 + 0.2, "0,3"},  // 15 significant digits hide the binary noise
      {1.0 / 3, "0,333333333333333"},
      {123456.789, "123456,789"},
      {1e15, "1000000000000000"},  // never an exponent
      {1e-5, "0,00001"},
      {-1234.5, "-1234,5"},
  };
  for (const Case& c : cases) EXPECT_EQ(FloatToText(kFormats, c.value), c.text) << c.value;
  // Infinity and NaN have no decimal form and give an empty text, which TextToFloat refuses in
  // turn.
  EXPECT_EQ(FloatToText(kFormats, std::numeric_limits<double>::infinity()), "");
  EXPECT_EQ(FloatToText(kFormats, std::nan("")), "");
}

TEST(FloatToText, ReadsBack) {
  // These values need at most 15 significant digits, so the text loses nothing. 1.0/3 would come
  // back slightly changed.
  for (double v : {2.5, -0.125, 1234567.25, 1e-7, 98765432109.5}) {
    double back = 0;
    ASSERT_TRUE(TextToFloat(kFormats, FloatToText(kFormats, v), back)) << v;
    EXPECT_DOUBLE_EQ(back, v);
  }
}

TEST(MoneyText, Cases) {
  struct Case {
    double value;
    std::string text;
  };
  // Rounding happens twice, with halves going away from zero. 2.675 is stored as slightly less, so
  // rounding straight to two decimals would give 2,67; four decimals first make it 2.6750, which
  // then gives 2,68. 1.00449 becomes 1.0045 and still gives 1,00.
  const std::vector<Case> cases = {
      {1234.5, "1 234,50"},
      {-1234.5, "-1 234,50"},
      {0, "0,00"},
      {0.5, "0,50"},
      {12, "12,00"},
      {123, "123,00"},
      {1000, "1 000,00"},
      {-12.3, "-12,30"},
      {-999999.999, "-1 000 000,00"},
      {1234567890.5, "1 234 567 890,50"},
      {-1e15, "-1 000 000 000 000 000,00"},
      {1e20, "100 000 000 000 000 000 000,00"},
      // Brought to four decimals before the two shown: the doubles below lie
      // just under the half, as typed they are exactly on it.
      {1.005, "1,01"},
      {2.675, "2,68"},
      {-2.675, "-2,68"},
      {1.00449, "1,00"},
      {999.995, "1 000,00"},
      // An amount that rounds to zero has no sign.
      {-0.001, "0,00"},
      {-0.0, "0,00"},
  };
  for (const Case& c : cases) EXPECT_EQ(MoneyText(kFormats, c.value), c.text) << c.value;
  EXPECT_EQ(MoneyText(kFormats, std::numeric_limits<double>::infinity()), "");
}

TEST(MoneyText, NormalisesBackToTheAmount) {
  // Amounts with no more than two decimals survive the money form. Normalising must come before
  // the conversion, since TextToFloat refuses the blanks between the thousands.
  for (double v : {1234.5, -1234.5, 0.07, 1234567890.25, -5.0}) {
    const std::string money = MoneyText(kFormats, v);
    double back = 0;
    ASSERT_TRUE(TextToFloat(kFormats, NormalizeNumberText(kFormats, money), back)) << money;
    EXPECT_DOUBLE_EQ(back, v) << money;
  }
}

TEST(MoneyText, FollowsTheFormats) {
  NumberFormats f;
  f.DecimalSeparator = '.';
  f.ThousandSeparator = ',';
  f.CurrencyDecimals = 3;
  f.CurrencyString = "$";
  EXPECT_EQ(MoneyText(f, -1234567.5), "-1,234,567.500$");
  // With no decimals the separator goes too, and the half is rounded up: 1234.5 gives 1,235, with
  // the currency text directly after it.
  f.CurrencyDecimals = 0;
  EXPECT_EQ(MoneyText(f, 1234.5), "1,235$");
}

class CompareNumberTextsTest : public ::testing::Test {
 protected:
  // Members are built in the order they are declared, so p has to stand before s, which takes it
  // in its initializer.
  test::ScriptedPlatform p;
  Session s{p};
};

TEST_F(CompareNumberTextsTest, ComparesValuesNotTexts) {
  struct Case {
    std::string a, b;
    int result;
  };
  // "?" and a blank count as 0. Other texts are normalised before they are converted, so "1
  // 234,50" and "1234.5" both become 1234.5 and compare equal. Compared as text, "10" would come
  // before "9,5".
  const std::vector<Case> cases = {
      {"?", "0", 0},
      {" ", "0", 0},
      {"?", " ", 0},
      {"10", "9,5", 1},
      {"9,5", "10", -1},
      {"-1", "1", -1},
      {"2", "?", 1},
      {"-2", " ", -1},
      // Equal numbers written differently.
      {"1 234,50", "1234.5", 0},
      {"1,50", "1.5", 0},
      {"  0,10 ", ",1", 0},
      {"-0", "0", 0},
      {"1,5e3", "1 500", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CompareNumberTexts(s, c.a, c.b), c.result) << '"' << c.a << "\" vs \"" << c.b << '"';
  }
  // Comparisons that succeed, including those with "?" or a blank, show no message.
  EXPECT_TRUE(p.messages.shown.empty());
}

TEST_F(CompareNumberTextsTest, ReportsTheBadOperand) {
  struct Case {
    std::string a, b;
    std::string message;
  };
  // The message shows the operand in its normalised form, so "x 1.5" appears as "x1,5". The empty
  // text is an error, unlike the single blank that counts as 0 above.
  const std::vector<Case> cases = {
      // An empty text is no "0": nothing between the colon and the blanks.
      {"", "1", "  Ошибка. Это не число :    "},
      {"1", "", "  Ошибка. Это не число :    "},
      {"1", "x 1.5", "  Ошибка. Это не число : x1,5   "},
      {"abc", "1", "  Ошибка. Это не число : abc   "},
      // Both bad: only b is reported.
      {"abc", "xyz", "  Ошибка. Это не число : xyz   "},
      {"1e999", "1", "  Ошибка. Это не число : 1e999   "},
      {"1", "\xF7\xE8\xF1\xEB\xEE", "  Ошибка. Это не число : число   "},  // cp1251 in, UTF-8 out
  };
  for (const Case& c : cases) {
    // The platform lives through the whole loop, so messages of earlier cases have to go before
    // the count of one can hold.
    p.messages.shown.clear();
    EXPECT_EQ(CompareNumberTexts(s, c.a, c.b), kCompareError) << c.a << " / " << c.b;
    // This has to stop the test when it fails, because the next lines read the first message.
    ASSERT_EQ(p.messages.shown.size(), 1u) << c.a << " / " << c.b;
    EXPECT_EQ(p.messages.shown[0].text, c.message);
    EXPECT_EQ(p.messages.shown[0].icon, platform::MsgIcon::Information);
  }
}

}  // namespace
}  // namespace velk
