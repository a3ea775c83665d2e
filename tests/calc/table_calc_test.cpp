// The calculation run: cell classes, sums and formulas written back into the
// grid (columns growing and narrowing as the values need), texts that cannot
// be computed kept, fixture tables calculated in full, and the run against
// the same run done cell by cell through SetCellText on random tables.
#include "calc/table_calc.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "files/velk_format.h"
#include "model/cp1251.h"
#include "model/editing.h"
#include "model/nodes.h"
#include "model/registry.h"
#include "support/scripted_platform.h"
#include "support/tables.h"

namespace velk {
namespace {

using test::BuildTable;
using test::CellsLine;
using test::Lines;
using test::RowSpec;
using test::Nth;
using Strings = std::vector<std::string>;

// A line of cells of the given widths, '|' for the borders.
std::vector<int> BordersOf(const std::vector<int>& widths) {
  std::vector<int> b = {1};
  for (int w : widths) b.push_back(b.back() + w + 1);
  return b;
}

Strings Utf8Lines(const okno2& w) {
  Strings out;
  for (const std::string& l : Lines(w)) out.push_back(Cp1251ToUtf8(l));
  return out;
}

class RunTableTest : public ::testing::Test {
 protected:
  RunTableTest() { ResetRegistry(s); }
  // A table of one header row and single-line root nodes; the first column is
  // the fixed one.
  okno2* Table(const std::vector<int>& widths, const std::vector<Strings>& rows) {
    std::vector<RowSpec> specs;
    int line = 1;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      if (i == 0) specs.push_back({1, 0, widths[0] + 2, line, CellsLine(widths, rows[i])});
      else specs.push_back({0, 0, 1, line += 2, CellsLine(widths, rows[i])});
    }
    return BuildTable(s, BordersOf(widths), specs);
  }
  uzel* Col(int i) { return Nth(s.FirstCol, i); }
  uzel* Row(int i) { return Nth(s.FirstRow, i); }
  void Run() {
    int result = -1;
    RunTable(s, result);
    EXPECT_EQ(result, 0);
  }

  test::ScriptedPlatform p;
  Session s{p};
};

TEST_F(RunTableTest, CellClasses) {
  struct C {
    std::string text;
    CellClass cls;
  };
  const std::vector<C> cases = {
      {"", CellClass::Empty},           {"   ", CellClass::Empty},
      {"2+3*4", CellClass::Formula},    {"north-south", CellClass::Formula},
      {"-5", CellClass::Formula},       {"5-", CellClass::Plain},
      {"S^", CellClass::ColumnSum},     {"s ^", CellClass::ColumnSum},
      {"Итого S^", CellClass::ColumnSum}, {"S<", CellClass::RowSum},
      {"s<", CellClass::RowSum},        {"S", CellClass::Plain},
      {"Sum", CellClass::Plain},        {"Sales*2", CellClass::Plain},
      {"2*S^", CellClass::Formula},     {"S^S<", CellClass::ColumnSum},
      {"12.05.26", CellClass::Plain},   {"1/2", CellClass::Formula},
      {"a/b", CellClass::Formula},      {"text", CellClass::Plain},
  };
  for (const C& c : cases) EXPECT_EQ(ClassifyCell(s, c.text), c.cls) << c.text;
}

// One cell under a header, the run, and the cell's text afterwards.
TEST_F(RunTableTest, CellsAfterTheRun) {
  struct C {
    std::string text;
    std::string after;
  };
  const std::vector<C> cases = {
      {"2+3*4", "14,00"},
      {"(1+2)*3", "9,00"},
      {"10/4", "2,50"},
      {"2-2", "0"},
      {"-2*3", "-6,00"},
      {"1 000*2", "2 000,00"},
      {"0,5+0.25", "0,75"},
      // Texts that cannot be computed keep their text.
      {"north-south", "north-south"},
      {"Цех-2", "Цех-2"},
      {"Иванов-Петров", "Иванов-Петров"},
      {"1/0", "1/0"},
      {"1e999*2", "1e999*2"},
      {"5-", "5-"},
      {"S^", "S^"},  // nothing above it
      {"S<", "S<"},  // nothing left of it but the empty first column
      // A number keeps its text.
      {"-5", "-5"},
      {"+7", "+7"},
  };
  for (const C& c : cases) {
    std::string cp;
    ASSERT_TRUE(Utf8ToCp1251(c.text, cp));
    okno2* w = Table({1, 15}, {{"", "Value"}, {"", cp}});
    Run();
    EXPECT_EQ(Cp1251ToUtf8(GetCellText(w->LastRow, w->LastCol)), c.after) << c.text;
    EXPECT_TRUE(p.messages.shown.empty()) << c.text;
  }
}

TEST_F(RunTableTest, ColumnSumWidensTheColumnInEveryLine) {
  okno2* w = Table({1, 3}, {{"H", "N"}, {"a", "1"}, {"b", "2"}, {"c", "x"}, {"d", "S^"}});
  Run();
  EXPECT_EQ(Lines(*w), (Strings{"|H|N   |", "|a|1   |", "|b|2   |", "|c|x   |", "|d|3,00|"}));
  EXPECT_EQ(s.CurCol, w->LastCol);
  EXPECT_EQ(s.CurRow, w->FirstRow);  // the current row stays
}

TEST_F(RunTableTest, AValueNarrowsTheColumnToTheWidestLine) {
  okno2* w = Table({1, 11, 2}, {{"H", "N", "Z"}, {"a", "1", "z"}, {"b", "100+200+300", "z"}});
  Run();
  EXPECT_EQ(Lines(*w), (Strings{"|H|N     |Z |", "|a|1     |z |", "|b|600,00|z |"}));
  EXPECT_EQ(test::Borders(*w), (std::vector<int>{1, 3, 10, 13}));
}

// Columns far wider than their values (a tiny file can bring them) narrow to
// the widest value in one go: the run ends at once and leaves the table the
// same table with a column of five gives.
TEST_F(RunTableTest, AColumnFarWiderThanItsValuesNarrowsToThemAtOnce) {
  struct Case { int width; std::vector<Strings> rows; };
  const Case cases[] = {
      {1000000, {{"H", "N"}, {"a", "1"}, {"b", "2"}, {"c", "S^"}}},
      {65535, {{"H", "N", "Z"}, {"a", "1", "2"}, {"b", "2", "3"}, {"c", "3", "4"}, {"d", "4", "5"},
               {"e", "5", "6"}, {"f", "2*3", "S<"}, {"g", "7", "S<"}, {"h", "S^", "S^"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    std::vector<int> narrow(c.rows[0].size(), 5);
    std::vector<int> wideWidths = narrow;
    wideWidths[1] = c.width;
    okno2* w = Table(wideWidths, c.rows);
    Run();
    const Strings wideLines = Lines(*w);
    EXPECT_EQ(test::TableViolations(s), "");
    ResetRegistry(s);
    okno2* v = Table(narrow, c.rows);
    Run();
    EXPECT_EQ(wideLines, Lines(*v));
  }
}

TEST_F(RunTableTest, RowSum) {
  okno2* w = Table({1, 4, 4, 4}, {{"", "A", "B", "C"}, {"", "1,5", "2", "S<"}, {"", "x", "-1", "s <"}});
  Run();
  EXPECT_EQ(GetCellText(Row(1), w->LastCol), "3,50");
  EXPECT_EQ(GetCellText(Row(2), w->LastCol), "-1,00");
}

TEST_F(RunTableTest, SumsSeeTheValuesComputedBefore) {
  // The column sum adds the value of the formula above it; the row sum adds
  // the column sum on its left.
  okno2* w = Table({1, 5, 5}, {{"", "A", "B"}, {"", "1+1", "7"}, {"", "3", "1"}, {"", "S^", "S<"}});
  Run();
  EXPECT_EQ(Lines(*w)[3], "| |5,00|5,00|");
}

TEST_F(RunTableTest, FormulasNeedNumberColumns) {
  const std::vector<int> widths = {1, 5, 3, 9};
  const std::vector<Strings> rows = {{"", "Price", "Qty", "Sum"}, {"", "Price", "Qty", "Sum"},
                                     {"", "2", "3", "Price*Qty"}};
  // As a table copied from a base leaves them: number columns.
  okno2* w = Table(widths, rows);
  Col(1)->Kind = Col(2)->Kind = Col(3)->Kind = 'F';
  Run();
  EXPECT_EQ(GetCellText(w->LastRow, w->LastCol), "6,00");

  // In an ordinary table the columns have no type: the formula cannot be
  // computed and keeps its text.
  w = Table(widths, rows);
  Run();
  EXPECT_EQ(GetCellText(w->LastRow, w->LastCol), "Price*Qty");
}

TEST_F(RunTableTest, AFormulaOnTheRightIsNotYetAValue) {
  okno2* w = Table({1, 7, 5}, {{"", "A", "B"}, {"", "A", "B"}, {"", "B*2", "1+2"}});
  Col(1)->Kind = Col(2)->Kind = 'F';
  Run();
  EXPECT_EQ(Lines(*w)[2], "| |B*2    |3,00|");
}

TEST_F(RunTableTest, MarkedColumnsLeaveNoMark) {
  // The header cell S^ marks its column: there plain cells go through the
  // formula computation ("Sales*2" names the number column Sales); the same
  // text in an unmarked column stays. The column nodes keep their fields.
  okno2* w = Table({1, 7, 7, 7}, {{"", "Sales", "S^", "Other"},
                                  {"", "Sales", "M", "O"},
                                  {"", "4", "Sales*2", "Sales*2"},
                                  {"", "1", "5-", "x"}});
  Col(1)->Kind = Col(2)->Kind = Col(3)->Kind = 'F';
  const int firstLineNo = w->FirstCol->LineNo();
  Run();
  EXPECT_EQ(Lines(*w), (Strings{"| |Sales  |S^  |Other  |", "| |Sales  |M   |O      |",
                                "| |4      |8,00|Sales*2|", "| |1      |5-  |x      |"}));
  EXPECT_EQ(w->FirstCol->LineNo(), firstLineNo);
  for (uzel* c = w->FirstCol->Next; c; c = c->Next) EXPECT_EQ(c->LineNo(), 0);
}

TEST_F(RunTableTest, WithoutAHeaderTheFirstRowIsNotComputed) {
  okno2* w = BuildTable(s, {1, 3, 9}, {{0, 0, 3, 1, "| |1+1  |"}, {0, 0, 1, 3, "| |2+2  |"},
                                       {0, 0, 1, 5, "| |S^   |"}});
  Run();
  EXPECT_EQ(Lines(*w), (Strings{"| |1+1 |", "| |4,00|", "| |4,00|"}));
}

// ---------------------------------------------------------------------------
// Fixture tables, calculated in full.

struct Fixture {
  std::string file;
  Strings after;  // UTF-8, '|' for the borders
};

TEST(RunTableFixtures, CalculatedInFull) {
  const std::vector<Fixture> fixtures = {
      {"calc_sums.orv",
       {"|Item  |Q1   |Q2    |Total |",
        "|a     |1    |2,5   |3,50  |",
        "|b     |10   |20    |30,00 |",
        "|c     |x    |100   |100,00|",
        "|Sum   |11,00|122,50|133,50|"}},
      {"calc_sheet.orv",
       {"|Склад                                             |",
        "|Код|Товар   |Price   |Qty |Sum      |Note         |",
        "|C  |C       |F       |F   |$        |C            |",
        "|1  |Гвозди  |12,50   |4   |50,00    |Цех-2        |",
        "|2  |Шурупы  |1 234,00|2   |2 469,00 |north-south  |",
        "|3  |Болты   |        |3   |Price*Qty|Иванов-Петров|",
        "|4  |Гайки   |5       |0   |Price/Qty|2+3*4        |",
        "|5  |Итого   |1 251,50|9,00|2 519,00 |             |"}},
      {"calc_tree.orv",
       {"|Группа|Изд. |Шт  |Сумма|",
        "|Rate  |Item |Qty |Cost |",
        "|F     |C    |F   |F    |",
        "|2     |a    |3   |6,00 |",
        "|      |b    |4   |8,00 |",
        "|5     |c    |1   |6,00 |",
        "|      |Всего|8,00|20,00|"}},
  };
  for (const Fixture& f : fixtures) {
    test::ScriptedPlatform p;
    Session s(p);
    ResetRegistry(s);
    CreateWindowRecord(s, 1);
    ASSERT_EQ(ReadVelkFile(s, test::DataPath(f.file)), kReadOk) << f.file;
    LoadContext(s);
    int result = -1;
    RunTable(s, result);
    StoreContext(s);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(Utf8Lines(*s.CurWin), f.after) << f.file;
    EXPECT_TRUE(p.messages.shown.empty()) << f.file;
  }
}

// ---------------------------------------------------------------------------
// The run against the same run cell by cell, on random tables.

// Everything of a table and its context that the run may change.
struct Snapshot {
  Strings lines;
  std::vector<int> rowFields;  // NodePos, Seq, LineNo, StartPos, EndPos of every row
  std::vector<int> colFields;  // StartPos, EndPos, Seq, LineNo, NodePos, Kind of every column
  std::vector<int> context;

  friend bool operator==(const Snapshot&, const Snapshot&) = default;
};

Snapshot Take(Session& s) {
  Snapshot out;
  const okno2& w = *s.CurWin;
  out.lines = Lines(w);
  for (const uzel* r = w.FirstRow; r; r = r->Next)
    out.rowFields.insert(out.rowFields.end(), {r->NodePos, r->Seq, r->LineNo(), r->StartPos, r->EndPos});
  for (const uzel* c = w.FirstCol; c; c = c->Next)
    out.colFields.insert(out.colFields.end(), {c->StartPos, c->EndPos, c->Seq, c->LineNo(), c->NodePos, c->Kind});
  auto index = [](const uzel* n) { return n ? NodeIndex(n) : -1; };
  out.context = {index(s.CurRow), index(s.CurCol), index(w.CurRow), index(w.CurCol), s.ScrollX, s.ScrollY,
                 s.CursorX, s.CursorY, s.VisCols, s.VisRows, w.ScrollX, w.ScrollY, w.CursorX, w.CurLineNo,
                 w.Left, w.Top, w.ViewCols, w.ViewRows, w.GridW, w.GridH, index(s.LastRow), index(s.LastCol)};
  return out;
}

struct RandomTable {
  std::vector<int> borders;
  std::vector<RowSpec> rows;
  std::vector<char> kinds;
  int scrollX = 0;
  int curRow = 0;
  int curCol = 0;
  int viewCols = 77;
  int viewRows = 19;
};

// `slack`: how many blanks at most a column has beyond its widest text.
RandomTable MakeRandomTable(std::mt19937& rng, int slack = 2) {
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  const Strings names = {"A", "B", "C", "D", "E", "F"};
  const Strings texts = {"",      "",      "1",        "2,5",        "-3",       "1 000",     "x",
                         "text",  "S^",    "S<",       "s^",         "2+3*4",    "A*B",       "A+1",
                         "B/0",   "(A+1)*2", "north-south", "A*?",   "C-A",      "1234567*89", "+A",
                         "5-",    "A*1e3", "12.05.26", "Sum",        "D*E*F",    "100+200+300+400"};
  // Header texts, some wider than the values below them.
  const Strings heads_ = {"h", "S^", "A*2", "Long title", "Quarter totals"};
  RandomTable t;
  const int fixed = pick(1, 2);
  const int cols = fixed + pick(1, 4);
  const int heads = pick(0, 2);
  const int bodies = pick(3, 12);
  std::vector<Strings> cells(static_cast<std::size_t>(heads + bodies));
  std::vector<int> widths(static_cast<std::size_t>(cols), 1);
  for (int r = 0; r < heads + bodies; ++r) {
    for (int c = 0; c < cols; ++c) {
      std::string text;
      if (r == heads) text = names[static_cast<std::size_t>(c)];  // the names row
      else if (r < heads) text = heads_[static_cast<std::size_t>(pick(0, static_cast<int>(heads_.size()) - 1))];
      else text = texts[static_cast<std::size_t>(pick(0, static_cast<int>(texts.size()) - 1))];
      cells[static_cast<std::size_t>(r)].push_back(text);
      widths[static_cast<std::size_t>(c)] =
          std::max(widths[static_cast<std::size_t>(c)], static_cast<int>(text.size()) + pick(0, slack));
    }
  }
  t.borders = BordersOf(widths);
  const int fixedEnd = t.borders[static_cast<std::size_t>(fixed)];
  int line = 0;
  for (int r = 0; r < heads + bodies; ++r) {
    std::string text = CellsLine(widths, cells[static_cast<std::size_t>(r)]);
    if (r < heads) {
      // Now and then a header cell spans the scrollable columns after the first.
      if (r == 0 && cols - fixed >= 2 && pick(0, 1)) {
        std::string merged = text.substr(0, static_cast<std::size_t>(t.borders[static_cast<std::size_t>(fixed) + 1]));
        std::string span(static_cast<std::size_t>(t.borders.back() - t.borders[static_cast<std::size_t>(fixed) + 1] - 1), ' ');
        const std::string title = "Spanning title";
        if (pick(0, 1) && title.size() <= span.size()) span.replace(0, title.size(), title);
        merged += span;
        merged += '|';
        text = merged;
      }
      t.rows.push_back({r + 1, 0, r == 0 ? fixedEnd : 0, ++line, text});
      continue;
    }
    // Body rows: root nodes, nodes of the second fixed column, and lines of a
    // group.
    const int shape = r <= heads + 1 ? 0 : pick(0, 3);
    if (shape == 3 && t.rows.back().HeadNo == 0) {
      RowSpec& prev = t.rows.back();
      if (prev.Seq == 0) prev.Seq = 1;
      t.rows.push_back({0, prev.Seq + 1, prev.NodePos, ++line, text});
      // A further line of a node holds nothing in the fixed columns.
      for (int p = 2; p < fixedEnd; ++p)
        if (t.rows.back().text[static_cast<std::size_t>(p - 1)] != '|') t.rows.back().text[static_cast<std::size_t>(p - 1)] = ' ';
      continue;
    }
    const bool inner = shape == 2 && fixed == 2;
    if (inner)  // a node of the second fixed column lies inside its parent's cell
      for (int p = 2; p < t.borders[1]; ++p) text[static_cast<std::size_t>(p - 1)] = ' ';
    line += 2;
    // The first row's NodePos is the right edge of the fixed part.
    t.rows.push_back({0, 0, r == 0 ? fixedEnd : inner ? t.borders[1] : 1, line, text});
  }
  const std::string kinds("\0FF4C", 5);
  for (int c = 0; c < cols; ++c) t.kinds.push_back(kinds[static_cast<std::size_t>(pick(0, 4))]);
  t.viewCols = pick(0, 1) ? 77 : pick(10, 30);
  t.viewRows = pick(0, 1) ? 19 : pick(3, 8);
  t.scrollX = t.viewCols < t.borders.back() ? pick(0, t.borders.back() - t.viewCols) : 0;
  t.curRow = pick(0, heads + bodies - 1);
  t.curCol = pick(0, cols - 1);
  return t;
}

okno2* Build(Session& s, const RandomTable& t) {
  ResetRegistry(s);
  okno2* w = BuildTable(s, t.borders, t.rows, false, t.viewCols, t.viewRows);
  int i = 0;
  for (uzel* c = w->FirstCol; c; c = c->Next) c->Kind = t.kinds[static_cast<std::size_t>(i++)];
  w->ScrollX = t.scrollX;
  w->CurRow = Nth(w->FirstRow, t.curRow);
  w->CurCol = Nth(w->FirstCol, t.curCol);
  w->CurLineNo = w->CurRow->LineNo();
  w->CursorX = w->CurCol->StartPos + 1 - (w->CurCol->IsFixed() ? 0 : t.scrollX);
  return w;
}

void ExpectSameAsCellByCell(unsigned seed, int rounds, int slack) {
  std::mt19937 rng(seed);
  int resized = 0;  // rounds in which a column grew or narrowed
  int changed = 0;  // rounds in which the run changed the table
  for (int round = 0; round < rounds; ++round) {
    const RandomTable t = MakeRandomTable(rng, slack);
    test::ScriptedPlatform p1, p2;
    Session fast(p1), slow(p2);
    for (Session* s : {&fast, &slow}) {
      okno2* w = Build(*s, t);
      w->ClientW = 608;
      s->CharWidth = 8;
      s->LineHeight = 16;
      LoadContext(*s);
    }
    const std::vector<int> before = test::Borders(*fast.CurWin);
    const std::vector<std::string> linesBefore = test::Lines(*fast.CurWin);
    int r1 = -1, r2 = -1;
    bool wrote = false;
    RunTable(fast, r1, wrote);
    RunTableCellByCell(slow, r2);
    const Snapshot a = Take(fast), b = Take(slow);
    // The run tells whether it changed the table.
    ASSERT_EQ(wrote, test::Lines(*fast.CurWin) != linesBefore) << "round " << round;
    changed += wrote;
    ASSERT_EQ(a.lines, b.lines) << "round " << round;
    ASSERT_EQ(a.rowFields, b.rowFields) << "round " << round;
    ASSERT_EQ(a.colFields, b.colFields) << "round " << round;
    ASSERT_EQ(a.context, b.context) << "round " << round;
    resized += test::Borders(*fast.CurWin) != before;
    // A second run over the values says it wrote only when it changed the table.
    int r3 = -1;
    bool again = true;
    const std::vector<std::string> linesAfter = test::Lines(*fast.CurWin);
    RunTable(fast, r3, again);
    ASSERT_EQ(again, test::Lines(*fast.CurWin) != linesAfter) << "round " << round;
  }
  EXPECT_GT(resized, rounds / 2);
  EXPECT_GT(changed, rounds / 2);
}

TEST(RunTableRandom, SameAsCellByCell) { ExpectSameAsCellByCell(20260518, 400, 2); }

// Columns many blanks wider than their texts: values narrow them by several
// positions and widen them again in the same write.
TEST(RunTableRandom, SameAsCellByCellWithGenerousColumns) { ExpectSameAsCellByCell(20261219, 300, 14); }

}  // namespace
}  // namespace velk
