// Selection conditions: the check of the condition row against the stored
// column types, the comparisons of the run, finding a row by key; and the
// value check of a column.
#include "calc/conditions.h"

#include <gtest/gtest.h>

#include "base/matching.h"
#include "model/base_marks.h"
#include "model/cp1251.h"
#include "model/editing.h"
#include "model/nodes.h"
#include "model/registry.h"
#include "support/base_builder.h"
#include "support/scripted_platform.h"
#include "support/tables.h"

namespace velk {
namespace {

using test::BaseShape;
using test::BuildBase;

// Turns a UTF-8 literal into the cp1251 bytes the cells hold. A failed conversion fails the test
// but does not stop it, because the function still has to return a string.
std::string Cp(const std::string& utf8) {
  std::string out;
  EXPECT_TRUE(Utf8ToCp1251(utf8, out));
  return out;
}

// Three records with two fixed columns. The second record leaves its first field empty because it
// continues the first one's Иванов node, so its key comes from the row above. The "?" cells and
// the empty Имя of the last record are the unknown and missing values the comparisons have to cope
// with.
class ConditionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetRegistry(s);
    BuildBase(s, {"Фамилия", "Год", "Имя", "Сумма", "Деньги", "Дата"}, {"C", "F", "C", "F", "$", "D"},
              {{1, {"Иванов", "2003", "Пётр", "5", "1 234,50", "31.12.2024"}},
               {2, {"", "2004", "Анна", "?", "0", "01.01.2004"}},
               {1, {"Ёжиков", "1999", "", "10", "-3", "?"}}},
              BaseShape{2});
  }
  uzel* Col(int i) { return test::Nth(s.FirstCol, i); }
  uzel* Row(int i) { return test::Nth(s.FirstRow, i); }  // 1 names, 2 conditions, 3.. records
  std::vector<std::string> Shown() const { return p.messages.Texts(); }

  // Declared before the session, which is built from it: members are initialised in the order of
  // their declaration.
  test::ScriptedPlatform p;
  Session s{p};
};

// CheckConditionRow takes the column by reference, as the start of its walk and as its answer:
// after a refusal it is the refused column. Conditions are echoed in upper case, so "north" comes
// back as NORTH, and the first point of a number as a comma, so "1.2.3" comes back as "1,2.3".
TEST_F(ConditionTest, TheConditionRowCheckAcceptsWhatTheRunCanCompare) {
  struct Case {
    int col;
    const char* condition;
    const char* message;  // nullptr: accepted
  };
  // A bare "1" or "0" passes without a comparison sign, while a bare "5" is refused. In the date
  // column a letter (C, M, D or R) has to stand before the sign, so "<01.01.03" is refused
  // although its date is good.
  const std::vector<Case> cases = {
      {3, "1", nullptr},
      {0, "0", nullptr},
      {3, ">=100", nullptr},
      {3, "<>100", nullptr},  // read as the comparison reads it
      {3, "=>100", nullptr},
      {4, "=<1 234,50", nullptr},
      {4, "=?", nullptr},
      {3, "=", "    Не задано условие для выбора     "},
      {3, "<>", "    Не задано условие для выбора     "},
      {3, ">1.2.3", " Не цифра в числе. :1,2.3"},
      {3, "5", " Ошибка в условии выбора : 5"},
      {2, "=abc", nullptr},
      {2, "north", " Ошибка в условии выбора : NORTH"},
      {5, "C>=01.01.03", nullptr},
      {5, "c=>01.01.2004", nullptr},
      {5, "M=12", nullptr},
      {5, "D=31", nullptr},
      {5, "R<=30", nullptr},
      {5, "M=дек", " Не цифра в числе. :ДЕК"},
      {5, "C>32.01.03", nullptr /* checked below */},
      {5, "<01.01.03", "Ошибка в заданном условии выбора : <01.01.03"},
      {5, "CX5", " Ошибка в условии выбора : CX5"},
      {5, "C", " Ошибка в условии выбора : C"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.condition);
    p.messages.shown.clear();
    uzel* cond = Row(2);
    // Empties the whole condition row first. A refused condition left over from an earlier case
    // could otherwise stop the walk before it reaches the column under test.
    for (uzel* x = s.FirstCol; x; x = x->Next) SetCellText(s, "", cond, x);
    SetCellText(s, Cp(c.condition), cond, Col(c.col));
    uzel* col = s.FirstCol;
    const bool ok = CheckConditionRow(s, col);
    // Handled apart because its nullptr would send it to the accepted branch below. The wording
    // belongs to the date conversion, so just the offending text is looked for.
    if (std::string(c.condition) == "C>32.01.03") {
      // A date that is none is refused with the conversion's message.
      EXPECT_FALSE(ok);
      ASSERT_EQ(Shown().size(), 1u);
      EXPECT_NE(Shown()[0].find("32.01.03"), std::string::npos);
      continue;
    }
    if (c.message) {
      EXPECT_FALSE(ok);
      EXPECT_EQ(col, Col(c.col));
      EXPECT_EQ(Shown(), std::vector<std::string>{c.message});
    } else {
      EXPECT_TRUE(ok);
      EXPECT_EQ(col, s.FirstCol);
      EXPECT_TRUE(Shown().empty());
    }
  }
}

// Columns 2 and 3 both hold a bad condition, a text without a sign and a sign without a value. The
// column reported therefore shows where the walk began and that it ended at the first refusal.
TEST_F(ConditionTest, TheWalkStopsAtTheFirstRefusalFromTheGivenColumn) {
  uzel* cond = Row(2);
  SetCellText(s, Cp("x"), cond, Col(2));
  SetCellText(s, Cp("="), cond, Col(3));
  uzel* col = Col(3);
  EXPECT_FALSE(CheckConditionRow(s, col));
  EXPECT_EQ(col, Col(3));  // the walk began at the number column
  col = s.FirstCol;
  EXPECT_FALSE(CheckConditionRow(s, col));
  EXPECT_EQ(col, Col(2));
}

// In a number column "?" counts as 0, so "=0" matches it and "<>0" does not; in a date column it
// matches nothing. D is the weekday counted from Monday as 1. R is the number of days from the
// cell's date to today: 31.12.2024 to 18.12.2026 is 717, which lies above 365 and within 720.
TEST_F(ConditionTest, ConditionsCompareByTheColumnKind) {
  struct Case {
    int col;
    int row;
    const char* condition;  // upper-cased, as the run hands it over
    bool match;
  };
  // Today is 18.12.2026, a Friday; 31.12.2024 was a Tuesday, 01.01.2004 a Thursday.
  const std::vector<Case> cases = {
      {3, 3, "5", true},        {3, 3, "=5,0", true},     {3, 3, "=5.0", true},  {3, 3, ">5", false},
      {3, 4, "<>0", false},     {3, 4, "=0", true},       {3, 5, "<>0", true},   {3, 5, "><5", true},
      {4, 3, ">=1234,5", true}, {4, 5, "<0", true},       {3, 3, "=X", false},
      {2, 3, ">5", true},       {1, 3, ">5", true},       {1, 3, "<5", false},
      {0, 3, "=ИВАНОВ", true},  {0, 5, "<А", true},  // "Ё" sorts before "А"
      {2, 5, "=", false},  // an empty cell never matches
      {5, 3, "M=12", true},     {5, 3, "M>9", true},      {5, 4, "M>9", false},
      {5, 3, "D=2", true},      {5, 4, "D=4", true},      {5, 4, "D=31", false},
      {5, 3, "C>=01.01.2004", true}, {5, 4, "C>=01.01.2004", true}, {5, 4, "C>01.01.2004", false},
      {5, 3, "C<01.01.1926", false},
      {5, 3, "R>365", true},    {5, 3, "R<=720", true},   {5, 5, "R>0", false},  // "?" never matches
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.condition) + " row " + std::to_string(c.row));
    EXPECT_EQ(MatchCondition(s, Cp(c.condition), Row(c.row), Col(c.col)), c.match);
  }
  // Texts compare as texts: 10 is less than 5.
  SetCellText(s, "10", Row(5), Col(2));
  // Column 2 is of kind C, so "10" and "5" are compared from their first characters, and "1" sorts
  // before "5". In a number column the same pair would give the opposite answers.
  EXPECT_FALSE(MatchCondition(s, ">5", Row(5), Col(2)));
  EXPECT_TRUE(MatchCondition(s, "<5", Row(5), Col(2)));
  // Sunday is 7 and, as conditions of old write it, 31.
  SetCellText(s, "20.12.2026", Row(3), Col(5));
  EXPECT_TRUE(MatchCondition(s, "D=7", Row(3), Col(5)));
  EXPECT_TRUE(MatchCondition(s, "D=31", Row(3), Col(5)));
  // A date after today gives a negative count: 18.12.2026 less 20.12.2026 is -2.
  EXPECT_TRUE(MatchCondition(s, "R=-2", Row(3), Col(5)));
}

// With the last argument false the search starts at the first record, whatever row is passed in;
// with true it starts at the passed row and includes it. The row is replaced by the one found and
// keeps its value when nothing is found.
TEST_F(ConditionTest, FindRowByKeyFromTheFirstRecordOrFromARow) {
  uzel* row = nullptr;
  row = Row(1);
  // Outer spaces and letter case do not matter: " ёжиков " finds "Ёжиков".
  EXPECT_TRUE(FindRowByKey(s, Cp(" ёжиков "), row, s.FirstCol, false));
  EXPECT_EQ(row, Row(5));
  row = Row(4);
  EXPECT_TRUE(FindRowByKey(s, "2003", row, Col(1), false));  // from the first record, not from row 4
  EXPECT_EQ(row, Row(3));
  row = Row(4);
  // 2003 stands in row 3, above the start, so the search down from row 4 fails.
  EXPECT_FALSE(FindRowByKey(s, "2003", row, Col(1), true));
  EXPECT_EQ(row, Row(4));
  row = Row(4);
  EXPECT_TRUE(FindRowByKey(s, ">2003", row, Col(1), true));
  // Row 4 holds 2004 and matches itself, which shows that the starting row is examined too.
  EXPECT_EQ(row, Row(4));
}

TEST_F(ConditionTest, KeyPathNamesEveryFixedColumnOfTheRow) {
  EXPECT_EQ(Cp1251ToUtf8(KeyPathText(s, Row(3))), "Фамилия:Иванов;Год:2003;");
  // The first cell of row 4 is empty, so Иванов is taken from row 3, the head of the node that row
  // 4 belongs to.
  EXPECT_EQ(Cp1251ToUtf8(KeyPathText(s, Row(4))), "Фамилия:Иванов;Год:2004;");
}

// CheckColumnValues walks down from the given row, rewrites numbers in money form (two decimals, a
// comma, a space between thousands) and moves the row to the first value it refuses.
TEST_F(ConditionTest, ColumnValuesAreNumbersInMoneyFormAndDates) {
  SetCellText(s, "1234,5", Row(3), Col(3));
  SetCellText(s, "1.5", Row(5), Col(3));
  uzel* row = Row(3);
  EXPECT_TRUE(CheckColumnValues(s, row, Col(3)));
  EXPECT_EQ(GetCellText(Row(3), Col(3)), "1 234,50");
  EXPECT_EQ(GetCellText(Row(4), Col(3)), "?");  // not known: left alone
  EXPECT_EQ(GetCellText(Row(5), Col(3)), "1,50");
  // "1234,5" has grown to "1 234,50", so the layout of the table is checked again after the
  // rewriting.
  EXPECT_EQ(test::TableViolations(s), "");

  SetCellText(s, "12a", Row(4), Col(4));
  row = Row(3);
  EXPECT_FALSE(CheckColumnValues(s, row, Col(4)));
  // Row 3 holds "1 234,50" in this column and passes, so the walk goes on and stops at row 4.
  EXPECT_EQ(row, Row(4));
  EXPECT_EQ(Shown().back(), " Не цифра в числе :12a");

  SetCellText(s, "31.02.2004", Row(4), Col(5));
  row = Row(3);
  EXPECT_FALSE(CheckColumnValues(s, row, Col(5)));
  EXPECT_EQ(row, Row(4));
  // February has no 31st day. The box names the value and, on a new line, the key path of its
  // record, so that the user can find the row.
  const std::string box = Shown().back();
  EXPECT_NE(box.find("31.02.2004"), std::string::npos);
  EXPECT_NE(box.find("\r\nФамилия:Иванов;Год:2004;"), std::string::npos);
  EXPECT_EQ(GetCellText(Row(4), Col(5)), "31.02.2004");  // dates are not rewritten
}

}  // namespace
}  // namespace velk
