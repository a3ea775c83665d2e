// Dates in cell text: reading with the two-digit-year window, comparing,
// day numbers, the day of the week and writing dates back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "calc/numbers.h"
#include "model/session.h"
#include "support/scripted_platform.h"

namespace velk {
namespace {

// Checks the date functions with fixed inputs, from cell text to DateValue, on to day numbers and
// weekdays, and back to text. Some calls get the formats and the current year directly; the ones
// that take a Session depend on its scripted clock, so tests set that clock wherever a two-digit
// year matters. The default formats here write and read dates with dots.
const NumberFormats kFormats;

// Without a time the value is midnight. The comparisons below include the time of day, so a stray
// hour in a result fails the test.
DateValue Date(int y, int m, int d, int hh = 0, int mm = 0, int ss = 0) {
  DateValue v;
  v.year = y;
  v.month = m;
  v.day = d;
  v.hour = hh;
  v.minute = mm;
  v.second = ss;
  return v;
}

TEST(TextToDateTime, ReadsDatesAndTimes) {
  struct Case {
    std::string text;
    DateValue date;
  };
  // Blanks around the text and several blanks before the time are accepted, and so are one-digit
  // days, months and hours. Seconds may be left out, but a time needs its minutes.
  const std::vector<Case> cases = {
      {"31.12.02", Date(2002, 12, 31)},
      {"1.2.03", Date(2003, 2, 1)},
      {"01.02.2003", Date(2003, 2, 1)},
      {"  05.06.07  ", Date(2007, 6, 5)},
      {"29.02.2024", Date(2024, 2, 29)},
      {"29.02.00", Date(2000, 2, 29)},
      {"01.01.03 12:30", Date(2003, 1, 1, 12, 30)},
      {"01.01.03  7:05:09", Date(2003, 1, 1, 7, 5, 9)},
      {"31.12.1899 23:59:59", Date(1899, 12, 31, 23, 59, 59)},
      {"01.01.0001", Date(1, 1, 1)},
  };
  for (const Case& c : cases) {
    DateValue d;
    ASSERT_TRUE(TextToDateTime(kFormats, 2026, c.text, d)) << '"' << c.text << '"';
    EXPECT_EQ(d, c.date) << '"' << c.text << '"';
  }
}

TEST(TextToDateTime, RefusesWhatIsNoDate) {
  // The year must have two or four digits, the day at most two. 29.02.1900 is refused because 1900
  // divides by 100 but not by 400, while 29.02.00 is accepted above as a day of 2000.
  const std::vector<std::string> bad = {
      "",           " ",           "0",           "12",           "M=12",
      "01.01",      "01.01.",      "01.01.003",   "01.01.20030",  "01/01/03",
      "01-01-03",   "00.01.03",    "32.01.03",    "31.04.03",     "29.02.2023",
      "29.02.1900", "01.00.03",    "01.13.03",    "01.01.0000",   "001.01.03",
      "1.1.03x",    "01.01.03T12:00", "01.01.03 12", "01.01.03 24:00", "01.01.03 12:60",
      "01.01.03 12:30:60", "01.01.03 12:30:", "01.01.03 :30", "01.01.03 12:300",
      "+1.01.03",   "01.01.03 12:30 x",
  };
  for (const std::string& t : bad) {
    // The preset date is one that no text in the list spells, so a reader that fills in some
    // fields before it refuses is caught.
    DateValue d = Date(1999, 9, 9);
    EXPECT_FALSE(TextToDateTime(kFormats, 2026, t, d)) << '"' << t << '"';
    EXPECT_EQ(d, Date(1999, 9, 9)) << "the date stays alone for \"" << t << '"';
  }
}

TEST(TextToDateTime, TwoDigitYearWindow) {
  struct Case {
    int currentYear;
    std::string text;
    int year;
  };
  // The window is the hundred years that begin fifty before the current one. For 2000 it runs from
  // 1950 to 2049, so "50" reads as 1950 and "49" as 2049; for 2050 it runs from 2000 to 2099.
  const std::vector<Case> cases = {
      // In 2026 the window is 1976 to 2075.
      {2026, "01.01.76", 1976},
      {2026, "01.01.99", 1999},
      {2026, "01.01.00", 2000},
      {2026, "01.01.26", 2026},
      {2026, "01.01.75", 2075},
      // It moves with the clock.
      {2000, "01.01.50", 1950},
      {2000, "01.01.49", 2049},
      {2050, "01.01.00", 2000},
      {2050, "01.01.99", 2099},
      // Four digits are taken as they are.
      {2026, "01.01.1975", 1975},
      {2026, "01.01.2076", 2076},
  };
  for (const Case& c : cases) {
    DateValue d;
    ASSERT_TRUE(TextToDateTime(kFormats, c.currentYear, c.text, d)) << c.text;
    EXPECT_EQ(d.year, c.year) << c.text << " in " << c.currentYear;
  }
}

TEST(TextToDateTime, SessionUsesItsClock) {
  test::ScriptedPlatform p;
  Session s(p);
  DateValue d;
  p.clock.now.year = 2026;
  ASSERT_TRUE(TextToDateTime(s, "01.01.75", d));
  EXPECT_EQ(d.year, 2075);
  // The year is taken from the clock at each call, not kept from the session's start: with the
  // window now 1950 to 2049, the same text gives 1975.
  p.clock.now.year = 2000;
  ASSERT_TRUE(TextToDateTime(s, "01.01.75", d));
  EXPECT_EQ(d.year, 1975);
}

TEST(DateErrorText, QuotesTheCellText) {
  // The escaped bytes are single-byte cell text, while the message comes back in UTF-8.
  EXPECT_EQ(DateErrorText("32.\xDF\xED\xE2"), "«32.Янв» не является правильной датой и временем");
}

class CompareDateTextsTest : public ::testing::Test {
 protected:
  void SetUp() override { p.clock.now.year = 2026; }
  test::ScriptedPlatform p;
  Session s{p};
};

TEST_F(CompareDateTextsTest, Cases) {
  struct Case {
    std::string a, b;
    int result;
  };
  // "?", "0" and a blank all stand for a missing date: they are equal to each other and come
  // before a real date. Texts are compared by the moment they name, not by their spelling.
  const std::vector<Case> cases = {
      {"?", "01.01.03", -1},  // a missing date comes first
      {"01.01.03", " ", 1},
      {"0", "?", 0},
      {" ", "0", 0},
      {"31.12.02", "01.01.03", -1},
      {"01.01.03", "31.12.02", 1},
      {"01.02.03", "02.01.03", 1},  // the month counts before the day
      // The same date written differently.
      {"01.01.03", "1.1.2003", 0},
      {" 01.01.03", "01.01.03 ", 0},
      {"01.01.03 00:00", "01.01.03", 0},
      // The time of day counts.
      {"01.01.03 10:00", "01.01.03", 1},
      {"01.01.03 09:59:59", "01.01.03 10:00", -1},
      // Across the two-digit-year window: 80 is 1980, 70 is 2070.
      {"01.01.80", "01.01.70", -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CompareDateTexts(s, c.a, c.b), c.result) << '"' << c.a << "\" vs \"" << c.b << '"';
  }
  EXPECT_TRUE(p.messages.shown.empty());
}

TEST_F(CompareDateTextsTest, ReportsAnOperandThatIsNoDate) {
  // Only a single "0" means a missing date; "00" is an error. With two faulty operands, as in
  // "abc" and "xyz", there is still just one message.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"32.01.03", "01.01.03"},
      {"01.01.03", "31.04.03"},
      {"", "01.01.03"},  // an empty text is no missing date
      {"01.01.03", "00"},
      {"abc", "xyz"},
  };
  for (const auto& [a, b] : cases) {
    // The cases share one platform, so messages of the case before would spoil the exact
    // comparison below.
    p.messages.shown.clear();
    EXPECT_EQ(CompareDateTexts(s, a, b), kCompareError) << a << " / " << b;
    ASSERT_EQ(p.messages.Texts(), std::vector<std::string>{"  Ошибка при преобразовании числа  "})
        << a << " / " << b;
  }
}

TEST(DayNumber, CountsFromTheLastDaysOf1899) {
  EXPECT_EQ(DayNumber(Date(1899, 12, 30)), 0);
  EXPECT_EQ(DayNumber(Date(1899, 12, 31)), 1);
  EXPECT_EQ(DayNumber(Date(1900, 1, 1)), 2);
  // 1 January 1900 is day 2, and January and February add 31 + 28 = 59 days, which gives 61.
  EXPECT_EQ(DayNumber(Date(1900, 3, 1)), 61);  // 1900 is no leap year
  EXPECT_EQ(DayNumber(Date(2000, 1, 1)), 36526);
  EXPECT_EQ(DayNumber(Date(2003, 1, 1, 23, 59)), DayNumber(Date(2003, 1, 1)));
  EXPECT_EQ(DayNumber(Date(1899, 12, 29)), -1);
}

TEST(DayNumber, DateOfDayNumberIsItsInverse) {
  // 01.01.0001 is day -693593, so the walk starts before year 1 and ends in the 99th century. The
  // step of 997 days makes it land on varying days and months.
  for (int n = -700000; n <= 2900000; n += 997) {
    const DateValue d = DateOfDayNumber(n);
    ASSERT_EQ(DayNumber(d), n);
    ASSERT_EQ(d, DateOnly(d));
  }
  // The round trip alone would also pass if both functions were shifted by the same amount; these
  // fixed dates pin the zero point.
  EXPECT_EQ(DateOfDayNumber(0), Date(1899, 12, 30));
  EXPECT_EQ(DateOfDayNumber(60), Date(1900, 2, 28));
  EXPECT_EQ(DateOfDayNumber(61), Date(1900, 3, 1));
}

TEST(DayOfWeek, SundayIsOne) {
  EXPECT_EQ(DayOfWeek(Date(2026, 12, 18)), 6);  // a Friday
  EXPECT_EQ(DayOfWeek(Date(2026, 12, 20)), 1);  // a Sunday
  EXPECT_EQ(DayOfWeek(Date(2000, 1, 1)), 7);    // a Saturday
  EXPECT_EQ(DayOfWeek(Date(1899, 12, 30)), 7);
  EXPECT_EQ(DayOfWeek(Date(1899, 12, 31)), 1);
  // The clock's own weekday (0 Sunday .. 6 Saturday) agrees.
  test::ScriptedPlatform p;
  Session s(p);
  // The clock carries its weekday as a field of its own, counted from 0, hence the added 1.
  // DayOfWeek works it out from the date.
  EXPECT_EQ(DayOfWeek(CurrentDateTime(s)), p.clock.now.weekday + 1);
}

TEST(FormatDateText, Fields) {
  const DateValue d = Date(2003, 3, 5, 7, 8, 9);
  struct Case {
    std::string pattern, text;
  };
  // One letter writes the number without padding, two letters pad it to two digits. Minutes are
  // "nn" because "m" is the month, and other characters are copied as they stand.
  const std::vector<Case> cases = {
      {"dd.mm.yy", "05.03.03"}, {"d.m.yy", "5.3.03"},    {"yyyy", "2003"},
      {"m", "3"},               {"hh:nn:ss", "07:08:09"}, {"h", "7"},
      {"d-mm/yyyy!", "5-03/2003!"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatDateText(c.pattern, d), c.text) << c.pattern;
  EXPECT_EQ(FormatDateText("d", Date(2012, 12, 31)), "31");
  EXPECT_EQ(FormatDateText("yyyy", Date(987, 1, 1)), "0987");
}

TEST(DateToText, ShortFormatAndTime) {
  EXPECT_EQ(DateToText(kFormats, Date(2003, 3, 5, 7, 8, 9)), "05.03.03");
  EXPECT_EQ(DateTimeToText(kFormats, Date(2003, 3, 5, 7, 8, 9)), "05.03.03 07:08:09");
  // At midnight the time is left out, so a pure date gets no "00:00:00".
  EXPECT_EQ(DateTimeToText(kFormats, Date(2003, 3, 5)), "05.03.03");
  NumberFormats slash;
  slash.DateSeparator = '/';
  EXPECT_EQ(DateToText(slash, Date(2003, 3, 5)), "05/03/03");
}

TEST(DateToText, TodayReadsBack) {
  test::ScriptedPlatform p;
  Session s(p);
  p.clock.now = {2026, 12, 18, 15, 4, 5, 5};
  const DateValue today = DateOnly(CurrentDateTime(s));
  // The text has a two-digit year, so it reads back only for years inside the window. 26 lies in
  // 1976 to 2075 and returns as 2026; a date in 1975 would come back as 2075.
  const std::string text = DateTimeToText(s.Formats, today);
  EXPECT_EQ(text, "18.12.26");
  DateValue back;
  ASSERT_TRUE(TextToDateTime(s, text, back));
  EXPECT_EQ(back, today);
  ASSERT_TRUE(TextToDateTime(s, DateTimeToText(s.Formats, CurrentDateTime(s)), back));
  EXPECT_EQ(back, Date(2026, 12, 18, 15, 4, 5));
}

}  // namespace
}  // namespace velk
