// Row commands in a long table, whose order index is many blocks: the rows
// below an inserted or deleted row only move in index and line numbers (the
// blocks after it do), so an undo step holds the few rows that changed, and
// undo and redo give back their line numbers exactly.
#include <gtest/gtest.h>

#include <random>

#include "model/editing.h"
#include "model/nodes.h"
#include "model/registry.h"
#include "model/undo.h"
#include "support/scripted_platform.h"
#include "support/tables.h"

namespace velk {
namespace {

class UndoRowsTest : public ::testing::Test {
 protected:
  static constexpr int kRows = 2000;

  void SetUp() override {
    ResetRegistry(s);
    std::vector<test::RowSpec> rows{{1, 0, 4, 1, "|K |Name  |"}};
    for (int i = 0; i < kRows; ++i)
      rows.push_back({0, 0, 1, 3 + 2 * i, "|" + std::string(i % 10 == 0 ? "r " : "  ") + "|n" + std::to_string(i % 100000) +
                                                std::string(5 - std::to_string(i % 100000).size(), ' ') + "|"});
    w = test::BuildTable(s, {1, 4, 11}, rows);
    w->Kind = kKindTable;
    opened = test::Lines(*w);
    lines = test::LineNos(w->FirstRow);
  }

  // One command on the body row `body` as one step; returns what the step
  // holds (the history's image of the table apart).
  template <class Command>
  std::size_t Step(int body, Command command, bool fresh = true, StepKind kind = StepKind::Edit) {
    s.CurRow = test::Nth(s.FirstRow, body + 1);
    s.CurCol = s.LastCol;
    StoreContext(s);
    if (fresh) UndoBarrier(*w);  // the steps of earlier cases go
    BeginStep(s, *w, kind);
    const std::size_t before = UndoMemory(*w) - UndoImageBytes(*w);
    LoadContext(s);
    command();
    StoreContext(s);
    EndStep(s, *w);
    return UndoMemory(*w) - UndoImageBytes(*w) - before;
  }

  test::ScriptedPlatform p;
  Session s{p};
  okno2* w = nullptr;
  std::vector<std::string> opened;
  std::vector<int> lines;
};

TEST_F(UndoRowsTest, ARowCommandNearTheTopHoldsOnlyTheRowsItChanged) {
  struct Case {
    const char* name;
    int body;
    void (*command)(Session&);
  };
  const Case cases[] = {
      {"insert a node", 1, [](Session& s) { InsertRow(s, kInsertNode); }},
      {"insert a line", 1, [](Session& s) { InsertRow(s, kInsertLine); }},
      {"delete a row", 2, [](Session& s) { DeleteRow(s); }},
      {"line break", 3, [](Session& s) { LineBreak(s); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t held = Step(c.body, [&] { c.command(s); });
    const std::vector<std::string> edited = test::Lines(*w);
    const std::vector<int> editedLines = test::LineNos(w->FirstRow);
    ASSERT_NE(edited, opened);
    ASSERT_EQ(test::TableViolations(s), "");
    // Far less than the two thousand rows below, each at least its line.
    EXPECT_LT(held, std::size_t{100} * 200);

    ASSERT_TRUE(Undo(s, *w));
    EXPECT_EQ(test::Lines(*w), opened);
    EXPECT_EQ(test::LineNos(w->FirstRow), lines);
    EXPECT_EQ(test::TableViolations(s), "");
    ASSERT_TRUE(Redo(s, *w));
    EXPECT_EQ(test::Lines(*w), edited);
    EXPECT_EQ(test::LineNos(w->FirstRow), editedLines);
    EXPECT_EQ(test::TableViolations(s), "");
    ASSERT_TRUE(Undo(s, *w));
    EXPECT_EQ(test::LineNos(w->FirstRow), lines);
  }
}

// A row command that says which lines it may change (a Rows step) holds the
// same step as the comparison of the whole table would have found, at the
// top, in the middle and at the end of the table, and undo and redo give
// back the same tables.
TEST_F(UndoRowsTest, ARowStepHoldsWhatTheWholeComparisonFinds) {
  struct Case {
    const char* name;
    void (*command)(Session&);
  };
  const Case cases[] = {
      {"insert a node", [](Session& s) { InsertRow(s, kInsertNode); }},
      {"insert a line", [](Session& s) { InsertRow(s, kInsertLine); }},
      {"delete a row", [](Session& s) { DeleteRow(s); }},
      {"line break", [](Session& s) { LineBreak(s); }},
      {"line break in the first column", [](Session& s) {
         s.CurCol = s.FirstCol;
         LineBreak(s);
       }},
  };
  CheckRowSteps(*w);
  for (const Case& c : cases) {
    for (const int body : {0, 1, 10, kRows / 2, kRows / 2 + 1, kRows - 2, kRows - 1}) {
      SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(body));
      const std::size_t compared = Step(body, [&] { c.command(s); });
      const std::vector<std::string> expected = test::Lines(*w);
      const std::vector<int> expectedLines = test::LineNos(w->FirstRow);
      ASSERT_TRUE(Undo(s, *w));
      ASSERT_EQ(test::Lines(*w), opened);

      const std::size_t told = Step(body, [&] { c.command(s); }, true, StepKind::Rows);
      EXPECT_EQ(RowStepsMisfound(*w), 0);
      EXPECT_EQ(told, compared);
      ASSERT_EQ(test::Lines(*w), expected);
      ASSERT_TRUE(Undo(s, *w));
      EXPECT_EQ(test::Lines(*w), opened);
      EXPECT_EQ(test::LineNos(w->FirstRow), lines);
      ASSERT_TRUE(Redo(s, *w));
      EXPECT_EQ(test::Lines(*w), expected);
      EXPECT_EQ(test::LineNos(w->FirstRow), expectedLines);
      EXPECT_EQ(test::TableViolations(s), "");
      ASSERT_TRUE(Undo(s, *w));
    }
  }
}

// Rows inserted and deleted at random places of the long table, many in one
// place so that blocks split and shrink: after every command each row's index
// is its place in the list and the line numbers make a table; undoing every
// step gives back the table and its line numbers.
TEST_F(UndoRowsTest, RandomRowCommandsKeepTheIndexAndTheLineNumbers) {
  std::mt19937 rng(17);
  int steps = 0;
  for (int i = 0; i < 300; ++i) {
    const int rows = NodeIndex(w->LastRow);
    // A third of the commands near row 40, the others anywhere.
    const int body = i % 3 == 0 ? 40 + static_cast<int>(rng() % 8) : static_cast<int>(rng() % static_cast<unsigned>(rows));
    const unsigned what = rng() % 3;
    Step(body, [&] {
      if (what == 0) InsertRow(s, kInsertNode);
      else if (what == 1) InsertRow(s, kInsertLine);
      else if (rows > 2) DeleteRow(s);
    }, false);
    ASSERT_EQ(test::TableViolations(s), "") << "step " << i;
  }
  const std::vector<std::string> edited = test::Lines(*w);
  const std::vector<int> editedLines = test::LineNos(w->FirstRow);
  while (Undo(s, *w)) ++steps;
  EXPECT_EQ(test::Lines(*w), opened);
  EXPECT_EQ(test::LineNos(w->FirstRow), lines);
  EXPECT_EQ(test::TableViolations(s), "");
  while (Redo(s, *w)) --steps;
  EXPECT_EQ(steps, 0);
  EXPECT_EQ(test::Lines(*w), edited);
  EXPECT_EQ(test::LineNos(w->FirstRow), editedLines);
  EXPECT_EQ(test::TableViolations(s), "");
}


// A table that is one node of the first column over thousands of lines: a
// row command takes the image of the table once instead of copying the
// node's lines at every command, and its steps stay what the whole
// comparison finds.
TEST(UndoRowsOneNodeTest, ARowCommandInOneHugeNodeUsesTheImage) {
  test::ScriptedPlatform p;
  Session s{p};
  ResetRegistry(s);
  std::vector<test::RowSpec> rows{{1, 0, 4, 1, "|K |Name  |"}};
  for (int i = 0; i < 6000; ++i)
    rows.push_back({0, 0, i == 0 ? 1 : 4, 3 + 2 * i, std::string(i == 0 ? "|r " : "|  ") + "|n" + std::to_string(i % 10000) +
                                                     std::string(5 - std::to_string(i % 10000).size(), ' ') + "|"});
  okno2* w = test::BuildTable(s, {1, 4, 11}, rows);
  w->Kind = kKindTable;
  const std::vector<std::string> opened = test::Lines(*w);
  CheckRowSteps(*w);
  for (const int body : {3, 3000}) {
    for (const bool insert : {true, false}) {
      SCOPED_TRACE(std::string(insert ? "insert" : "delete") + " at " + std::to_string(body));
      UndoBarrier(*w);
      s.CurRow = test::Nth(s.FirstRow, body + 1);
      s.CurCol = s.LastCol;
      StoreContext(s);
      BeginStep(s, *w, StepKind::Rows);
      EXPECT_GT(UndoImageBytes(*w), 0u);
      LoadContext(s);
      if (insert) InsertRow(s, kInsertLine);
      else DeleteRow(s);
      StoreContext(s);
      EndStep(s, *w);
      EXPECT_EQ(RowStepsMisfound(*w), 0);
      EXPECT_NE(test::Lines(*w), opened);
      ASSERT_TRUE(Undo(s, *w));
      EXPECT_EQ(test::Lines(*w), opened);
      EXPECT_EQ(test::TableViolations(s), "");
    }
  }
}

}  // namespace
}  // namespace velk
