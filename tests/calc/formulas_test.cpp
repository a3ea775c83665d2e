// Formulas: translation in its two modes, the check of a computed column's
// formula with its messages, and the value of a formula for one row.
#include "calc/formulas.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/editing.h"
#include "model/registry.h"
#include "support/scripted_platform.h"
#include "support/tables.h"

namespace velk {
namespace {

using test::BuildTable;
using test::CellsLine;
using test::PutCellText;
using test::Nth;
using test::RowSpec;

// The price sheet of the test support (names, types, two records).
class FormulaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetRegistry(s);
    test::PriceSheet(s);
  }
  uzel* Row(int i) { return Nth(s.FirstRow, i); }
  uzel* Col(int i) { return Nth(s.FirstCol, i); }
  uzel* Names() { return Row(1); }
  uzel* Record() { return Row(3); }
  uzel* Sum() { return Col(3); }
  std::vector<std::string> Shown() const { return p.messages.Texts(); }

  test::ScriptedPlatform p;
  Session s{p};
};

struct Case {
  std::string formula;
  int checkCode;        // TranslateFormula in check mode
  std::string checked;  // the text it leaves
  std::string value;    // ComputeFormula with Price 2, Qty 3
};

TEST_F(FormulaTest, BothModes) {
  const std::vector<Case> cases = {
      {"Price*Qty", kFormulaOk, "PRICE*QTY", "6,00"},
      {"price * qty", kFormulaOk, "PRICE*QTY", "6,00"},
      {"  Price*Qty  ", kFormulaOk, "PRICE*QTY", "6,00"},
      {"Price", kFormulaNone, "", ""},
      {"+Price", kFormulaOk, "+PRICE", "2,00"},  // "+" and a name copy the column
      {"-Price", kFormulaSyntax, "-%PRICE", ""},
      {"(Price)*2", kFormulaOk, "(PRICE)*2", "4,00"},
      {"Price*(Qty+1)", kFormulaOk, "PRICE*(QTY+1)", "8,00"},
      {"Price*(-Qty)", kFormulaOk, "PRICE*(-QTY)", "-6,00"},
      {"Price*( -Qty)", kFormulaOk, "PRICE*(-QTY)", "-6,00"},  // blanks do not count
      {"Price*(+Qty)", kFormulaOk, "PRICE*(+QTY)", "6,00"},
      {"Price*-Qty", kFormulaSyntax, "PRICE*", ""},
      {"2+3", kFormulaSyntax, "2+3", "5,00"},  // no column named: no column formula
      {"Price+", kFormulaSyntax, "", ""},
      {"Price*(Qty", kFormulaSyntax, "PRICE*(QTY", ""},
      {"Price*Qty)", kFormulaSyntax, "PRICE*QTY)", ""},
      {"*Price", kFormulaSyntax, "", ""},
      {"Price(Qty)", kFormulaSyntax, "", ""},
      {"Price*Foo", kFormulaBadOperand, "PRICE*", ""},
      {"Price*Name", kFormulaNotNumeric, "PRICE*", ""},
      {"Price-Price", kFormulaOk, "PRICE-PRICE", "0"},
      {"Price*2.50", kFormulaOk, "PRICE*2,5", "5,00"},
      {"Price*2,5", kFormulaOk, "PRICE*2,5", "5,00"},
      {"Price*1 000", kFormulaOk, "PRICE*1000", "2 000,00"},
      {"Qty-Price*4", kFormulaOk, "QTY-PRICE*4", "-5,00"},
      {"Price/Qty", kFormulaOk, "PRICE/QTY", "0,67"},
      {"Price*1e999", kFormulaBadOperand, "PRICE*", ""},  // overflows: no number
      {"Price*inf", kFormulaBadOperand, "PRICE*", ""},
      // "?" is no value: the expression built so far becomes one blank, which
      // the evaluator cannot read, so the value is 0.
      {"Price*?", kFormulaOk, " ", "0"},
      // Division by zero cannot be computed.
      {"Price/0", kFormulaOk, "PRICE/0", ""},
      {"Price/(Qty-3)", kFormulaOk, "PRICE/(QTY-3)", ""},
      {"Price*Qty*1000000000000", kFormulaOk, "PRICE*QTY*1000000000000", "6 000 000 000 000,00"},
  };
  for (const Case& c : cases) {
    std::string text = c.formula;
    int code = kFormulaCheck;
    TranslateFormula(s, Names(), Sum(), text, code);
    EXPECT_EQ(code, c.checkCode) << c.formula;
    EXPECT_EQ(text, c.checked) << c.formula;

    std::string value = c.formula;
    ComputeFormula(s, Record(), Sum(), value);
    EXPECT_EQ(value, c.value) << c.formula;
  }
  EXPECT_TRUE(Shown().empty());
}

TEST_F(FormulaTest, ComputeModeExpression) {
  // Names are replaced by the row's values in their plain decimal form.
  std::string text = "Price * (Qty + 0.5)";
  int code = kFormulaCompute;
  TranslateFormula(s, Record(), Sum(), text, code);
  EXPECT_EQ(code, kFormulaOk);
  EXPECT_EQ(text, "2*(3+0,5)");
}

TEST_F(FormulaTest, ValuesInEveryNumberForm) {
  struct V {
    std::string price;
    std::string value;  // of Price*1
  };
  const std::vector<V> cases = {
      {"1 234,50", "1 234,50"}, {"-1 234,5", "-1 234,50"}, {"+5", "5,00"}, {",5", "0,50"},
      {"2.5", "2,50"},          {"1e3", "1 000,00"},        {"0", "0"},    {"0,004", "0,00"},
      {"abc", ""},  // a referenced value that is no number
  };
  for (const V& c : cases) {
    PutCellText(Record(), Col(1), c.price);
    std::string text = "Price*1";
    ComputeFormula(s, Record(), Sum(), text);
    EXPECT_EQ(text, c.value) << c.price;
  }
}

TEST_F(FormulaTest, MissingValues) {
  // Row 4 has no Price and "?" as Qty: in a scrollable formula column the
  // result is empty.
  std::string text = "Price+1";
  int code = kFormulaCompute;
  TranslateFormula(s, Row(4), Sum(), text, code);
  EXPECT_EQ(code, kFormulaEmptyValue);
  EXPECT_EQ(text, "");
  text = "Qty*2";
  ComputeFormula(s, Row(4), Sum(), text);
  EXPECT_EQ(text, "");

  // In a fixed formula column a missing value counts as 0.
  Col(0)->Kind = 'F';
  text = "Price+1";
  ComputeFormula(s, Row(4), Col(0), text);
  EXPECT_EQ(text, "1,00");
}

TEST_F(FormulaTest, TextColumnsHoldNoFormula) {
  for (char kind : {'C', 'D'}) {
    Sum()->Kind = kind;
    std::string text = " Price*Qty ";
    int code = 777;
    TranslateFormula(s, Names(), Sum(), text, code);
    EXPECT_EQ(code, 777);
    EXPECT_EQ(text, "Price*Qty");

    text = "Price*Qty";
    ComputeFormula(s, Record(), Sum(), text);
    EXPECT_EQ(text, "");

    PutCellText(Record(), Sum(), "Price*Qty");
    code = -1;
    EXPECT_FALSE(CheckColumnFormula(s, Record(), Sum(), code));
    EXPECT_EQ(code, 0);
  }
  EXPECT_TRUE(Shown().empty());
}

TEST_F(FormulaTest, NothingWithoutRowOrColumn) {
  std::string text = "Price*Qty";
  int code = kFormulaCheck;
  TranslateFormula(s, nullptr, Sum(), text, code);
  TranslateFormula(s, Names(), nullptr, text, code);
  EXPECT_EQ(code, kFormulaCheck);
  EXPECT_EQ(text, "Price*Qty");
  code = 5;
  EXPECT_FALSE(CheckColumnFormula(s, nullptr, Sum(), code));
  EXPECT_EQ(code, 0);
  std::string empty;
  ComputeFormula(s, Record(), Sum(), empty);
  EXPECT_EQ(empty, "");
}

// ---------------------------------------------------------------------------
// CheckColumnFormula: the first record's cell of the column.

TEST_F(FormulaTest, CheckAcceptsAndDeclines) {
  struct C {
    std::string cell;
    bool ok;
    int code;
  };
  const std::vector<C> cases = {
      {"Price*Qty", true, 0}, {"", false, 0},     {"?", false, 0},
      {"-12,5", false, 0},    {"Price", false, 10}, {"(Qty)", false, 10},
  };
  for (const C& c : cases) {
    PutCellText(Record(), Sum(), c.cell);
    int code = -1;
    EXPECT_EQ(CheckColumnFormula(s, Row(4), Sum(), code), c.ok) << c.cell;
    EXPECT_EQ(code, c.code) << c.cell;
  }
  EXPECT_TRUE(Shown().empty());
}

TEST_F(FormulaTest, CheckNeedsAFirstRecord) {
  test::ScriptedPlatform p2;
  Session s2(p2);
  ResetRegistry(s2);
  BuildTable(s2, {1, 4, 10}, {{0, 0, 1, 3, "|N |Price|"}, {0, 0, 1, 5, "|  |2*3  |"}});
  s2.LastCol->Kind = 'F';
  int code = -1;
  EXPECT_FALSE(CheckColumnFormula(s2, s2.FirstRow, s2.LastCol, code));
  EXPECT_EQ(code, 0);
}

TEST_F(FormulaTest, CheckMessagesWordForWord) {
  // Columns: N (fixed, a number column here), Price, Qty, Sum, Name. Each case
  // puts formulas into the first record and checks one column.
  Col(0)->Kind = 'F';
  struct C {
    std::vector<std::pair<int, std::string>> cells;  // column index, first-record text
    int checked;                                     // column checked
    int code;
    std::string message;
  };
  const std::vector<C> cases = {
      {{{3, "Price*(Qty"}}, 3, kFormulaSyntax, " В формуле :Price*(Qty  ошибка : PRICE*(QTY"},
      {{{3, "-Price"}}, 3, kFormulaSyntax, " В формуле :-Price  ошибка : -%PRICE"},
      {{{3, "Price*Foo"}}, 3, kFormulaBadOperand,
       " В формуле :Price*Foo  ошибка в числовом данном : PRICE*"},
      {{{3, "Price*Name"}}, 3, kFormulaNotNumeric,
       " В формуле :Price*Name  ошибка.Ссылка на не числовое поле : PRICE*"},
      // A computed scrollable column at or right of the formula's own column.
      {{{1, "Qty*Sum"}, {3, "Qty*2"}}, 1, kFormulaLaterScrolling,
       " В формуле :Qty*Sum  ошибка.Ссылка на еще не вычесленную формулу : QTY*"},
      {{{3, "Sum+1"}}, 3, kFormulaLaterScrolling,
       " В формуле :Sum+1  ошибка.Ссылка на еще не вычесленную формулу : "},
      // A computed fixed column referred to from a scrollable one.
      {{{0, "Price*2"}, {3, "N+1"}}, 3, kFormulaLaterFixed,
       " В формуле :N+1  ошибка.Ссылка на еще не вычесленную формулу : "},
  };
  for (const C& c : cases) {
    for (int i = 0; i < 4; ++i) PutCellText(Record(), Col(i), i == 0 ? "1" : i == 1 ? "2" : i == 2 ? "3" : "");
    for (const auto& [col, text] : c.cells) PutCellText(Record(), Col(col), text);
    p.messages.shown.clear();
    int code = -1;
    EXPECT_FALSE(CheckColumnFormula(s, Record(), Col(c.checked), code)) << c.message;
    EXPECT_EQ(code, c.code) << c.message;
    EXPECT_EQ(Shown(), std::vector<std::string>{c.message});
  }
}

TEST_F(FormulaTest, CheckAllowsEarlierComputedColumns) {
  // Sum is computed from Price and Qty; a formula right of it may use it, and
  // a computed fixed column is no obstacle to a fixed column left of it.
  PutCellText(Record(), Sum(), "Price*Qty");
  Col(4)->Kind = 'F';
  PutCellText(Record(), Col(4), "Sum*0,2");
  int code = -1;
  EXPECT_TRUE(CheckColumnFormula(s, Record(), Col(4), code));
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(Shown().empty());
}

TEST(HasOperatorFormula, NamesAndOperators) {
  test::ScriptedPlatform p;
  Session s(p);
  ResetRegistry(s);
  BuildTable(s, {1, 4, 10, 16},
             {{0, 0, 1, 3, "|N |Price|Qty  |"}, {0, 0, 1, 5, "|  |F    |F    |"}, {0, 0, 1, 7, "|1 |2    |3    |"}});
  uzel* qty = s.LastCol;
  qty->Kind = 'F';
  struct C {
    std::string text;
    bool formula;
  };
  for (const C& c : std::vector<C>{{"price*2", true},
                                   {"Price * 2", true},
                                   {"(PRICE)-1", true},
                                   {"12,5", false},
                                   {"Price", false},
                                   {"2*3", false},
                                   {"Foo*2", false},
                                   {"", false}})
    EXPECT_EQ(HasOperatorFormula(qty, s.LastRow, c.text), c.formula) << c.text;
  qty->Kind = 'C';
  EXPECT_FALSE(HasOperatorFormula(qty, s.LastRow, "Price*2"));
}

// The value of an inner fixed column is the one of the node covering the row,
// read from the node's head row; the cache of a run finds the same head rows.
TEST(FormulaTree, InnerFixedColumnsGiveTheNodeValue) {
  test::ScriptedPlatform p;
  Session s(p);
  ResetRegistry(s);
  BuildTable(s, {1, 6, 11, 17, 23},
             {{1, 0, 11, 1, "|Rate|Item|Price|Sum  |"},
              {0, 0, 1, 3, "|Rate|Item|Price|Sum  |"},
              {0, 0, 1, 5, "|2   |a   |10   |     |"},
              {0, 1, 6, 7, "|    |b   |20   |     |"},
              {0, 2, 6, 8, "|    |    |30   |     |"},
              {0, 0, 1, 10, "|3   |c   |40   |     |"},
              {0, 0, 6, 12, "|    |d   |50   |     |"}});
  uzel* rate = s.FirstCol;
  uzel* item = rate->Next;
  uzel* price = item->Next;
  uzel* sum = price->Next;
  rate->Kind = item->Kind = price->Kind = 'F';
  const std::vector<std::string> expected = {"20,00", "40,00", "60,00", "120,00", "150,00"};
  FormulaCache cache;
  int i = 0;
  for (uzel* r = Nth(s.FirstRow, 2); r; r = r->Next, ++i) {
    std::string plain = "Rate*Price";
    ComputeFormula(s, r, sum, plain);
    EXPECT_EQ(plain, expected[static_cast<std::size_t>(i)]) << i;
    std::string cached = "Rate*Price";
    ComputeFormula(s, r, sum, cached, cache);
    EXPECT_EQ(cached, plain) << i;
  }
  // Item is the last fixed column: its value is the row's own, and "b" is no
  // number.
  std::string text = "Item+1";
  ComputeFormula(s, Nth(s.FirstRow, 4), sum, text);
  EXPECT_EQ(text, "");

  // The cache finds a column by the names row as it is now: renamed in the
  // middle of a run, the old name names nothing and the new one the column.
  uzel* names = Nth(s.FirstRow, 1);
  names->Text.replace(11, 5, "Cost ");
  uzel* row = Nth(s.FirstRow, 2);
  for (const auto& [formula, value] : std::vector<std::pair<std::string, std::string>>{
           {"Rate*Price", ""}, {"Rate*Cost", "20,00"}, {"2*Cost", "20,00"}}) {
    std::string plain = formula;
    ComputeFormula(s, row, sum, plain);
    std::string cached = formula;
    ComputeFormula(s, row, sum, cached, cache);
    EXPECT_EQ(plain, value) << formula;
    EXPECT_EQ(cached, value) << formula;
  }
}


}  // namespace
}  // namespace velk
