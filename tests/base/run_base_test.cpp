// The run of a base: the reload from the stored base, the computed columns
// and the filter by the condition row, each checked against the same run
// done with the editor's per-row operations.
#include "base/run_base.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>

#include "base/base_file.h"
#include "base/table_copy.h"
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

using test::BaseRow;
using test::BaseRows;
using test::BaseShape;
using test::BuildBase;

using Conditions = std::vector<std::pair<std::string, std::string>>;  // column name, condition (UTF-8)

// A stock list with a two-level key (store, item number) and a computed
// amount.
void StockList(Session& s) {
  BuildBase(s, {"Склад", "Код", "Товар", "Кол", "Цена", "Сумма", "Дата"}, {"C", "F", "C", "F", "$", "F", "D"},
            {{1, {"Восток", "1", "Болты", "10", "2,50", "Кол*Цена", "01.02.25"}},
             {2, {"", "2", "Гайки", "0", "1,00", "", "15.03.25"}},
             {2, {"", "5", "Шайбы", "", "3,00", "", "?"}},
             {1, {"Запад", "1", "Винты", "7", "4,00", "", "20.11.26"}},
             {2, {"", "3", "Дюбели", "100", "0,10", "", "07.12.26"}},
             {1, {"Север", "4", "Клей", "2", "9,99", "", ""}}},
            BaseShape{2, kModeEditing, false});
}

// Three levels: a group, a computed inner fixed column, an item number; the
// inner column sums A over its node.
void Sums(Session& s, const std::string& formula) {
  BuildBase(s, {"Группа", "Итог", "Ном", "A", "B"}, {"C", "F", "F", "F", "F"},
            {{1, {"g1", formula, "1", "1,5", "2"}},
             {3, {"", "", "2", "2", "-7"}},
             {2, {"", "", "3", "?", "1"}},
             {1, {"g2", "", "4", "10", "x"}},
             {2, {"", "", "5", "-4", "3"}}},
            BaseShape{3, kModeEditing, false});
}

void PutConditions(Session& s, const Conditions& conditions) {
  uzel* cond = s.TopRow->Next;
  for (const auto& [name, condition] : conditions) {
    std::string n;
    ASSERT_TRUE(Utf8ToCp1251(name, n));
    uzel* col = s.FirstCol;
    ASSERT_TRUE(FindColumnByName(n, s.TopRow, col)) << name;
    std::string c;
    ASSERT_TRUE(Utf8ToCp1251(condition, c));
    SetCellText(s, c, cond, col);
  }
}

struct Outcome {
  std::vector<std::string> lines;
  std::vector<int> borders, nodePos, lineNos, seqs;
  std::string kinds;
  int code = 0, curRow = 0, scrollX = 0, scrollY = 0, cursorX = 0;
  std::vector<std::string> messages;
  std::vector<std::string> rows;
};

template <class Build>
Outcome RunOnce(Build build, const Conditions& conditions, bool literal) {
  test::ScriptedPlatform p;
  Session s(p);
  ResetRegistry(s);
  build(s);
  PutConditions(s, conditions);
  Outcome o;
  o.code = kRunBaseStart;
  if (literal) RunBaseRowByRow(s, o.code);
  else RunBase(s, o.code);
  EXPECT_EQ(s.CurWin->Name, kBaseWindowName);
  LoadContext(s);
  const okno2& w = *s.CurWin;
  o.lines = test::Lines(w);
  o.borders = test::Borders(w);
  o.nodePos = test::NodePositions(w.FirstRow);
  o.lineNos = test::LineNos(w.FirstRow);
  o.seqs = test::Seqs(w.FirstRow);
  for (const uzel* c = w.FirstCol; c; c = c->Next) o.kinds += c->Kind;
  o.curRow = NodeIndex(w.CurRow);
  o.scrollX = w.ScrollX;
  o.scrollY = w.ScrollY;
  o.cursorX = w.CursorX;
  o.messages = p.messages.Texts();
  o.rows = BaseRows(w);
  EXPECT_EQ(test::TableViolations(s), "");
  EXPECT_EQ(test::BaseViolations(s), "");
  return o;
}

template <class Build>
Outcome RunBoth(Build build, const Conditions& conditions) {
  const Outcome fast = RunOnce(build, conditions, false);
  const Outcome literal = RunOnce(build, conditions, true);
  EXPECT_EQ(fast.lines, literal.lines);
  EXPECT_EQ(fast.borders, literal.borders);
  EXPECT_EQ(fast.nodePos, literal.nodePos);
  EXPECT_EQ(fast.lineNos, literal.lineNos);
  EXPECT_EQ(fast.seqs, literal.seqs);
  EXPECT_EQ(fast.kinds, literal.kinds);
  EXPECT_EQ(fast.code, literal.code);
  EXPECT_EQ(fast.curRow, literal.curRow);
  EXPECT_EQ(fast.scrollX, literal.scrollX);
  EXPECT_EQ(fast.scrollY, literal.scrollY);
  EXPECT_EQ(fast.cursorX, literal.cursorX);
  EXPECT_EQ(fast.messages, literal.messages);
  return fast;
}

// The records kept, as the cells of their rows after the names and the
// condition row.
std::vector<std::string> Records(const Outcome& o) {
  return std::vector<std::string>(o.rows.begin() + 2, o.rows.end());
}

TEST(RunBaseTest, ReloadsComputesAndKeepsTheConditionsUnderTheirColumns) {
  const Outcome o = RunBoth(StockList, {{"Товар", "1"}});
  EXPECT_EQ(o.code, kRunBaseComputed);
  // The stored types row came in over the condition row, which got its
  // condition back under its column.
  EXPECT_EQ(o.rows[0], "Склад|Код|Товар|Кол|Цена|Сумма|Дата");
  EXPECT_EQ(o.rows[1], "||1||||");
  EXPECT_EQ(Records(o), (std::vector<std::string>{
                            "Восток|1|Болты|10|2,50|25,00|01.02.25",
                            "|2|Гайки|0|1,00|0|15.03.25",
                            "|5|Шайбы||3,00||?",
                            "Запад|1|Винты|7|4,00|28,00|20.11.26",
                            "|3|Дюбели|100|0,10|10,00|07.12.26",
                            "Север|4|Клей|2|9,99|19,98|",
                        }));
  EXPECT_EQ(o.curRow, 2);  // the condition row
}

TEST(RunBaseTest, FiltersRowsAndNodesLikeTheEditorsDeletions) {
  struct Case {
    const char* what;
    Conditions conditions;
    std::vector<std::string> records;
  };
  const std::vector<Case> cases = {
      {"a number condition on a scrollable column", {{"Кол", ">5"}},
       {"Восток|1|Болты|10|2,50|25,00|01.02.25", "Запад|1|Винты|7|4,00|28,00|20.11.26",
        "|3|Дюбели|100|0,10|10,00|07.12.26"}},
      {"the head row fails, a sibling passes: the keys move down", {{"Товар", "=Гайки"}},
       {"Восток|2|Гайки|0|1,00|0|15.03.25"}},
      {"a root condition removes whole records", {{"Склад", "=Запад"}},
       {"Запад|1|Винты|7|4,00|28,00|20.11.26", "|3|Дюбели|100|0,10|10,00|07.12.26"}},
      {"a second-level condition removes its nodes", {{"Код", "<>1"}},
       {"Восток|2|Гайки|0|1,00|0|15.03.25", "|5|Шайбы||3,00||?", "Запад|3|Дюбели|100|0,10|10,00|07.12.26",
        "Север|4|Клей|2|9,99|19,98|"}},
      {"empty cells", {{"Кол", "0"}}, {"Восток|5|Шайбы||3,00||?"}},
      {"two conditions together", {{"Склад", "<Север"}, {"Кол", ">=7"}},
       {"Восток|1|Болты|10|2,50|25,00|01.02.25", "Запад|1|Винты|7|4,00|28,00|20.11.26",
        "|3|Дюбели|100|0,10|10,00|07.12.26"}},
      {"months compare as numbers", {{"Дата", "M>9"}},
       {"Запад|1|Винты|7|4,00|28,00|20.11.26", "|3|Дюбели|100|0,10|10,00|07.12.26"}},
      {"the last thirty days", {{"Дата", "R<=30"}},
       {"Запад|1|Винты|7|4,00|28,00|20.11.26", "|3|Дюбели|100|0,10|10,00|07.12.26"}},
      {"a computed column is filtered on its values", {{"Сумма", ">20"}},
       {"Восток|1|Болты|10|2,50|25,00|01.02.25", "Запад|1|Винты|7|4,00|28,00|20.11.26"}},
      {"nothing passes", {{"Кол", ">1000"}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Outcome o = RunBoth(StockList, c.conditions);
    EXPECT_EQ(Records(o), c.records);
  }
}

// A root condition deletes the record after one it keeps; the rows of the
// kept record below its head row must still meet the next condition.
TEST(RunBaseTest, ARecordKeptBeforeADeletedOneKeepsAllItsRowsForTheNextCondition) {
  const Outcome o = RunBoth(StockList, {{"Склад", "<>Запад"}, {"Кол", "<5"}});
  const std::vector<std::string> records = Records(o);
  ASSERT_FALSE(records.empty());
  EXPECT_EQ(records.front(), "Восток|2|Гайки|0|1,00|0|15.03.25");
  for (const std::string& r : records) EXPECT_EQ(r.find("Болты"), std::string::npos) << r;
}

TEST(RunBaseTest, ComputedFixedColumnsSumOverTheirNodes) {
  // "+A": the sum of A over each node of the level; "?" and non-numbers
  // count 0, a sum of 0 is written "0".
  const Outcome plus = RunBoth([](Session& s) { Sums(s, "+A"); }, {});
  EXPECT_EQ(plus.code, kRunBaseComputed);
  EXPECT_EQ(Records(plus), (std::vector<std::string>{"g1|3,50|1|1,5|2", "||2|2|-7", "|0|3|?|1",
                                                     "g2|10,00|4|10|x", "|-4,00|5|-4|3"}));
  // Another formula: the names summed over the node, negative sums in
  // parentheses.
  const Outcome formula = RunBoth([](Session& s) { Sums(s, "A*2+B"); }, {});
  EXPECT_EQ(Records(formula), (std::vector<std::string>{"g1|2,00|1|1,5|2", "||2|2|-7", "|1,00|3|?|1",
                                                        "g2|20,00|4|10|x", "|-5,00|5|-4|3"}));
}

TEST(RunBaseTest, ThreeLevelsFilteredAtEveryLevelAsTheEditorWould) {
  // Conditions on the computed inner column, on the last fixed column and on
  // scrollable columns, alone and together: the direct filter and the
  // editor's deletions leave the same table.
  const std::vector<Conditions> cases = {
      {{"Итог", ">5"}},
      {{"Ном", ">2"}},
      {{"Ном", "<>1"}},
      {{"B", "<3"}},
      {{"A", "1"}, {"Ном", "<5"}},
      {{"Группа", "=g2"}, {"B", ">0"}},
      {{"Итог", "0"}},
  };
  for (const Conditions& c : cases) {
    SCOPED_TRACE(c.front().first + c.front().second);
    RunBoth([](Session& s) { Sums(s, "+A"); }, c);
  }
  const Outcome o = RunBoth([](Session& s) { Sums(s, "+A"); }, {{"Ном", ">2"}});
  // The first item of g1 went: g1 and its first subtotal node moved down onto
  // the next row kept, which became the record's head.
  EXPECT_EQ(Records(o), (std::vector<std::string>{"g1|0|3|?|1", "g2|10,00|4|10|x", "|-4,00|5|-4|3"}));
}

TEST(RunBaseTest, AFormulaErrorStopsBeforeTheFilter) {
  auto faulty = [](Session& s) {
    BuildBase(s, {"K", "A", "S", "DTNow"}, {"C", "F", "F", "D"},
              {{1, {"a", "1", "A*/2", ""}}, {1, {"b", "2", "", ""}}}, BaseShape{1, kModeEditing, false});
  };
  const Outcome o = RunBoth(faulty, {{"A", ">1"}});
  EXPECT_EQ(o.code, -1);
  ASSERT_EQ(o.messages.size(), 1u);
  // Reloaded, not filtered.
  EXPECT_EQ(Records(o).size(), 2u);
}

// A base as files hold it (a title over all columns), in a window whose
// header cell over the scrollable columns holds a text over the end of the
// computed column, with a few blanks at its own end. The run writes the
// computed values into that column, wider than they need (it narrows as far
// as the header cell lets it), and gives what writing every value cell by
// cell gives.
TEST(RunBaseTest, UnderATitleOverAllColumnsAsCellByCell) {
  const std::string dir = test::TempDir();
  std::string file =
      "TCTB,0,0,40,0,3,2,0,0,0,0,0,0,0,32000,32000\r\n"
      "1,6,10,14,17,22,38,47\r\n"
      "0,0,0,0,10,0,1,1#{7}#0\r\n"
      "0,0,0,0,1,0,0,3#0G#0N#0Nm#0Q#0P#0S#0DTNow#0\r\n"
      "0,0,0,0,1,0,0,5#0C#0F#0C#0F#0$#0F#0D#0\r\n";
  int line = 7;
  for (int i = 0; i < 60; ++i, line += 2) {
    const bool root = i % 4 == 0;
    file += std::string(root ? "0,0,0,0,1,0,0," : "0,0,0,0,6,0,0,") + std::to_string(line) + "#0" +
            (root ? "g" + std::to_string(100 + i) : "") + "#0" + std::to_string(i % 4 + 1) + "#0n" + std::to_string(i) +
            "#0" + std::to_string(i * 37 % 1000) + "#0" + std::to_string(i % 9) + ",5" + "#0" +
            (i == 0 ? "Q*P" : "") + "#001.12.26#0\r\n";
  }
  file += "<Notadrt>\r\n";
  const std::string path = dir + "/titled.bdt";
  test::WriteBytes(path, file);
  const auto build = [&path](Session& s) {
    int code = 0;
    OpenBaseRecords(s, path, code);
    ASSERT_EQ(code, 0);
    SetCellText(s, "Stock list of the shop as of", s.FirstRow, s.LastFixedCol->Next);
    LoadContext(s);
  };
  for (const Conditions& c : {Conditions{}, Conditions{{"G", "g104"}}, Conditions{{"Q", ">300"}}}) {
    const Outcome o = RunBoth(build, c);
    EXPECT_EQ(o.code, kRunBaseComputed);
    EXPECT_FALSE(Records(o).empty());
    ASSERT_FALSE(o.lines.empty());
    EXPECT_NE(o.lines[0].find("Stock list of the shop as of"), std::string::npos);
  }
  // The walk row by row keeps exactly the records whose Q passes, also once
  // its deletions have moved the view's top row (the condition row is the
  // table's second body row).
  int passing = 0;
  for (int i = 0; i < 60; ++i) passing += i * 37 % 1000 > 300;
  EXPECT_EQ(static_cast<int>(Records(RunOnce(build, {{"Q", ">300"}}, true)).size()), passing);
}

TEST(RunBaseTest, ABaseLongerThanTheRunsViewRunsFromItsNamesRow) {
  // More rows than the 32 000 of the run's view: the reload scrolls to its
  // last row, yet the conditions go back into the condition row and the
  // filter walks every record.
  std::vector<BaseRow> records;
  for (int i = 0; i < 33000; ++i)
    records.push_back({i % 2 == 0 ? 1 : 2, {i % 2 == 0 ? "r" + std::to_string(100000 + i) : "", std::to_string(i % 2),
                                           std::to_string(i % 100), ""}});
  test::ScriptedPlatform p;
  Session s(p);
  ResetRegistry(s);
  BuildBase(s, {"K", "N", "V", "DTNow"}, {"C", "F", "F", "D"}, records, BaseShape{2, kModeEditing, false});
  PutConditions(s, {{"V", "<1"}});
  int code = kRunBaseStart;
  RunBase(s, code);
  EXPECT_EQ(s.ScrollY, 0);
  const std::vector<std::string> rows = BaseRows(*s.CurWin);
  ASSERT_EQ(rows.size(), 2u + 330u);
  EXPECT_EQ(rows[1], "||<1|");
  EXPECT_EQ(rows[2], "r100000|0|0|");
  EXPECT_EQ(rows.back(), "r132900|0|0|");
  EXPECT_EQ(test::TableViolations(s), "");
}

TEST(TableCopyTest, CopiesIntoAFreshTableLikeTheRowOperations) {
  // The table copy of a base window that has been run: from its names row on.
  for (bool literal : {false, true}) {
    SCOPED_TRACE(literal ? "row by row" : "direct");
    test::ScriptedPlatform p;
    Session s(p);
    ResetRegistry(s);
    StockList(s);
    int code = kRunBaseStart;
    RunBase(s, code);
    CreateWindowRecord(s, 1);
    InitStandardTable(s);
    s.CurWin->Name = "Wnd7";
    int r = 0;
    if (literal) TableCopyRowByRow(s, kBaseWindowName, "Wnd7", 2, r);
    else TableCopy(s, kBaseWindowName, "Wnd7", 2, r);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(s.CurWin->Name, "Wnd7");
    EXPECT_EQ(test::TableViolations(s), "");
    const std::vector<std::string> rows = BaseRows(*s.CurWin);
    ASSERT_EQ(rows.size(), 8u);
    EXPECT_EQ(rows[0], "Склад|Код|Товар|Кол|Цена|Сумма|Дата");
    EXPECT_EQ(rows[5], "Запад|1|Винты|7|4,00|28,00|20.11.26");
    // A node that starts in the second column starts there in the copy.
    EXPECT_EQ(test::NodePositions(s.CurWin->FirstRow)[4], s.FirstCol->EndPos);
    int missing = 0;
    TableCopy(s, "Nobody", "Wnd7", 2, missing);
    EXPECT_EQ(missing, -1);
  }
}

}  // namespace
}  // namespace velk
