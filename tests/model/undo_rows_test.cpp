// Undo steps of row commands in a long table: the rows below an inserted or
// deleted row only move in line numbers, so the step holds the few rows that
// changed, and undo and redo give back their line numbers exactly.
#include <gtest/gtest.h>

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

  // One command on the body row `body` as one step; returns what the step holds.
  template <class Command>
  std::size_t Step(int body, Command command) {
    s.CurRow = test::Nth(s.FirstRow, body + 1);
    s.CurCol = s.LastCol;
    StoreContext(s);
    UndoBarrier(*w);  // the steps of earlier cases go
    BeginStep(s, *w, StepKind::Edit);
    const std::size_t before = UndoMemory(*w);
    LoadContext(s);
    command();
    StoreContext(s);
    EndStep(s, *w);
    return UndoMemory(*w) - before;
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

}  // namespace
}  // namespace velk
