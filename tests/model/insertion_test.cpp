#include <gtest/gtest.h>

#include "model/editing.h"
#include "model/grid.h"
#include "model/nodes.h"
#include "model/registry.h"
#include "support/model_fixture.h"
#include "support/scripted_platform.h"
#include "support/tables.h"

namespace velk {
namespace {

using test::Borders;
using test::BuildTable;
using test::Lines;
using test::RowSpec;
using test::Nth;
using test::Seqs;
using test::LineNos;
using test::NodePositions;
using Strings = std::vector<std::string>;
using Ints = std::vector<int>;

// Body groups: LineNo steps of 1 inside a group and 2 between groups, Seq
// 1..k in a group of k rows and 0 in a group of one.
void ExpectGroupsNumbered(const uzel* first) {
  const uzel* r = first;
  while (r && r->HeadNo != 0) r = r->Next;
  while (r) {
    const uzel* g = r;
    int k = 1;
    while (r->Next && r->Next->LineNo() == r->LineNo() + 1) {
      r = r->Next;
      ++k;
    }
    int seq = 0;
    for (const uzel* x = g;; x = x->Next) {
      EXPECT_EQ(x->Seq, k == 1 ? 0 : ++seq) << "line " << x->LineNo();
      if (x == r) break;
    }
    if (r->Next) {
      EXPECT_EQ(r->Next->LineNo(), r->LineNo() + 2) << "after line " << r->LineNo();
    }
    r = r->Next;
  }
}

class InsertionTest : public test::ModelTest {
 protected:
  okno2* Roots() {
    return BuildTable(s, {1, 4, 8}, {{1, 0, 4, 1, "|L1|Nam|"}, {0, 0, 1, 3, "|A |abc|"}, {0, 0, 1, 5, "|B |y  |"}});
  }
  // Two fixed levels: root A with children a (two lines) and b, root B with
  // children c and d.
  okno2* Tree() {
    return BuildTable(s, {1, 4, 7, 12},
                      {{1, 0, 7, 1, "|L1|L2|Name|"},
                       {0, 1, 1, 3, "|A |a |x1  |"},
                       {0, 2, 1, 4, "|  |  |x2  |"},
                       {0, 0, 4, 6, "|  |b |y   |"},
                       {0, 0, 1, 8, "|B |c |z   |"},
                       {0, 0, 4, 10, "|B2|d |w   |"}});
  }
};

TEST_F(InsertionTest, EnterInATitleAcrossTheFixedPartChangesNothing) {
  // A title over the whole table, then the column names.
  okno2* w = BuildTable(s, {1, 4, 7, 12, 16},
                        {{1, 0, 7, 1, "|Stock1234xyzab|"},
                         {2, 0, 7, 3, "|L1|L2|Name|Qty|"},
                         {0, 0, 1, 5, "|A |a |x1  |1  |"},
                         {0, 0, 1, 7, "|B |c |z   |4  |"}},
                        true, 1000, 1000);
  const Strings before = Lines(*w);
  for (int x : {3, 6, 9}) {
    SCOPED_TRACE(x);
    s.CurRow = s.FirstRow;
    s.CurCol = s.FirstCol;
    s.CursorX = x;
    s.CursorY = 1;
    SnapCurColToCursor(s);
    LineBreak(s);
    EXPECT_EQ(Lines(*w), before);
    EXPECT_EQ(test::TableViolations(s), "");
  }
  // The column names below break as usual.
  s.CurRow = Row(1);
  s.CurCol = Col(2);
  s.CursorX = 10;
  s.CursorY = 2;
  LineBreak(s);
  EXPECT_EQ(Lines(*w).size(), before.size() + 1);
}

TEST_F(InsertionTest, ALineOrANodeAfterASingleLineGroup) {
  struct Case {
    const char* name;
    int code;
    int col;
    Ints seqs, lineNos, nodePos;
  };
  const Case cases[] = {
      {"a further line", kInsertLine, 1, {0, 1, 2, 0}, {1, 3, 4, 6}, {4, 1, 1, 1}},
      {"a further line, fixed column", kInsertLine, 0, {0, 1, 2, 0}, {1, 3, 4, 6}, {4, 1, 4, 1}},
      {"a new node", kInsertNode, 0, {0, 0, 0, 0}, {1, 3, 5, 7}, {4, 1, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    okno2* w = Roots();
    s.CurRow = Row(1);
    s.CurCol = Col(c.col);
    InsertRow(s, c.code);
    EXPECT_EQ(Lines(*w), (Strings{"|L1|Nam|", "|A |abc|", "|  |   |", "|B |y  |"}));
    EXPECT_EQ(Seqs(w->FirstRow), c.seqs);
    EXPECT_EQ(LineNos(w->FirstRow), c.lineNos);
    EXPECT_EQ(NodePositions(w->FirstRow), c.nodePos);
    EXPECT_EQ(s.CurRow, Row(2));
    EXPECT_EQ(w->CurRow, Row(2));  // stored
    EXPECT_EQ(s.CursorY, 3);
    EXPECT_EQ(s.InsertionCode, 26);
  }
}

TEST_F(InsertionTest, ANewNodeGoesAfterTheWholeCellOfItsLevel) {
  okno2* w = Tree();
  s.CurRow = Row(1);
  s.CurCol = Col(0);
  InsertRow(s, kInsertNode);
  EXPECT_EQ(Lines(*w), (Strings{"|L1|L2|Name|",
                                "|A |a |x1  |",
                                "|  |  |x2  |",
                                "|  |b |y   |",
                                "|  |  |    |",
                                "|B |c |z   |",
                                "|B2|d |w   |"}));
  EXPECT_EQ(s.CurRow, Row(4));
  EXPECT_EQ(Row(4)->NodePos, 1);  // a new root
  EXPECT_EQ(LineNos(w->FirstRow), (Ints{1, 3, 4, 6, 8, 10, 12}));
  ExpectGroupsNumbered(w->FirstRow);
}

TEST_F(InsertionTest, ANewChildNodeKeepsTheParentsTextTogether) {
  // A new sibling of c under B: B's two lines of text stay together above
  // the blank line, which goes to the end of B's cell.
  okno2* w = Tree();
  s.CurRow = Row(4);
  s.CurCol = Col(1);
  InsertRow(s, kInsertNode);
  EXPECT_EQ(Lines(*w), (Strings{"|L1|L2|Name|",
                                "|A |a |x1  |",
                                "|  |  |x2  |",
                                "|  |b |y   |",
                                "|B |c |z   |",
                                "|B2|  |    |",
                                "|  |d |w   |"}));
  EXPECT_EQ(NodePositions(w->FirstRow), (Ints{7, 1, 1, 4, 1, 4, 4}));
  EXPECT_EQ(s.CurRow, Row(5));
  EXPECT_EQ(s.SplitRow, nullptr);
  ExpectGroupsNumbered(w->FirstRow);
}

TEST_F(InsertionTest, ARowOfKind9ReceivesTheNewRowBeforeIt) {
  okno2* w = BuildTable(s, {1, 4, 8},
                        {{1, 0, 4, 1, "|L1|Nam|"},
                         {0, 0, 1, 3, "|A |x  |"},
                         {0, 0, 1, 5, "|  |sum|", 9}});
  s.CurRow = Row(2);
  s.CurCol = Col(0);
  InsertRow(s, kInsertNode);
  EXPECT_EQ(Lines(*w), (Strings{"|L1|Nam|", "|A |x  |", "|  |   |", "|  |sum|"}));
  EXPECT_EQ(LineNos(w->FirstRow), (Ints{1, 3, 5, 7}));
  EXPECT_EQ(s.CurRow, Row(2));
  EXPECT_EQ(Row(3)->Kind, 9);
  ExpectGroupsNumbered(w->FirstRow);
}

TEST_F(InsertionTest, ALineBeforeALineOfKind9JoinsItsGroup) {
  okno2* w = BuildTable(s, {1, 4, 8},
                        {{1, 0, 4, 1, "|L1|Nam|"},
                         {0, 1, 1, 3, "|A |x1 |"},
                         {0, 2, 1, 4, "|  |x2 |", 9},
                         {0, 0, 1, 6, "|B |y  |"}});
  s.CurRow = Row(2);
  s.CurCol = Col(1);
  InsertRow(s, kInsertLine);
  EXPECT_EQ(Lines(*w), (Strings{"|L1|Nam|", "|A |x1 |", "|  |   |", "|  |x2 |", "|B |y  |"}));
  EXPECT_EQ(Seqs(w->FirstRow), (Ints{0, 1, 2, 3, 0}));
  EXPECT_EQ(LineNos(w->FirstRow), (Ints{1, 3, 4, 5, 7}));
  EXPECT_EQ(s.CurRow, Row(2));
  ExpectGroupsNumbered(w->FirstRow);
}

TEST_F(InsertionTest, ANewHeaderLineRenumbersTheHeader) {
  okno2* w = BuildTable(s, {1, 4, 8},
                        {{1, 0, 4, 1, "|L1|Nam|"},
                         {2, 0, 4, 2, "|  |sub|"},
                         {0, 0, 1, 4, "|A |x  |"}});
  s.CurRow = Row(0);
  s.CurCol = Col(1);
  InsertRow(s, kInsertNode);
  EXPECT_EQ(Lines(*w), (Strings{"|L1|Nam|", "|  |   |", "|  |sub|", "|A |x  |"}));
  Ints heads;
  for (const uzel* r = w->FirstRow; r; r = r->Next) heads.push_back(r->HeadNo);
  EXPECT_EQ(heads, (Ints{1, 2, 3, 0}));
  EXPECT_EQ(LineNos(w->FirstRow), (Ints{1, 3, 4, 6}));
  EXPECT_EQ(w->FirstCol->LineNo(), 5);
  EXPECT_EQ(Row(1)->NodePos, 4);
}

TEST_F(InsertionTest, ANewHeaderLineInsideAHeaderGroup) {
  struct Case {
    const char* name;
    int col;
    Strings lines;
    Ints seqs, lineNos;
  };
  const Case cases[] = {
      // After the first line of the two-line header cell: the line after the
      // new one is a group with it; the fixed part's header lines close up.
      {"scrollable column", 1, {"|T1|Title|", "|T2|     |", "|  |sub  |", "|A |x    |"}, {0, 1, 2, 0}, {1, 3, 4, 6}},
      // From a fixed column the new line goes below the whole header.
      {"fixed column", 0, {"|T1|Title|", "|T2|sub  |", "|  |     |", "|A |x    |"}, {1, 2, 0, 0}, {1, 2, 4, 6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    okno2* w = BuildTable(s, {1, 4, 10},
                          {{1, 1, 4, 1, "|T1|Title|"},
                           {2, 2, 4, 2, "|T2|sub  |"},
                           {0, 0, 1, 4, "|A |x    |"}});
    s.CurRow = Row(0);
    s.CurCol = Col(c.col);
    InsertRow(s, kInsertNode);
    EXPECT_EQ(Lines(*w), c.lines);
    EXPECT_EQ(Seqs(w->FirstRow), c.seqs);
    EXPECT_EQ(LineNos(w->FirstRow), c.lineNos);
    Ints heads;
    for (const uzel* r = w->FirstRow; r; r = r->Next) heads.push_back(r->HeadNo);
    EXPECT_EQ(heads, (Ints{1, 2, 3, 0}));
    EXPECT_EQ(w->FirstCol->LineNo(), c.lineNos[2] + 1);
  }
}

TEST_F(InsertionTest, LineBreakUsesABlankLastLineOrAddsOne) {
  {
    SCOPED_TRACE("blank last line");
    okno2* w = BuildTable(s, {1, 4, 8},
                          {{1, 0, 4, 1, "|L1|Nam|"},
                           {0, 1, 1, 3, "|A |abc|"},
                           {0, 2, 1, 4, "|  |   |"},
                           {0, 0, 1, 6, "|B |y  |"}});
    s.CurRow = Row(1);
    s.CurCol = Col(1);
    s.CursorX = 6;  // before the b
    LineBreak(s);
    EXPECT_EQ(Lines(*w), (Strings{"|L1|Nam|", "|A |a  |", "|  |bc |", "|B |y  |"}));
    EXPECT_EQ(LineNos(w->FirstRow), (Ints{1, 3, 4, 6}));
    EXPECT_EQ(s.CurRow, Row(2));
    EXPECT_EQ(s.InsertionCode, 26);
  }
  {
    SCOPED_TRACE("a line of its own");
    okno2* w = Roots();
    s.CurRow = Row(1);
    s.CurCol = Col(1);
    s.CursorX = 6;
    LineBreak(s);
    EXPECT_EQ(Lines(*w), (Strings{"|L1|Nam|", "|A |a  |", "|  |bc |", "|B |y  |"}));
    EXPECT_EQ(Seqs(w->FirstRow), (Ints{0, 1, 2, 0}));
    EXPECT_EQ(LineNos(w->FirstRow), (Ints{1, 3, 4, 6}));
    EXPECT_EQ(s.CurRow, Row(2));
  }
}

TEST_F(InsertionTest, LineBreakInAFixedCellSpanningChildrenAddsALineAtItsEnd) {
  okno2* w = Tree();
  s.CurRow = Row(4);
  s.CurCol = Col(0);
  s.CursorX = 2;  // the whole of B's first line moves down
  LineBreak(s);
  EXPECT_EQ(Lines(*w), (Strings{"|L1|L2|Name|",
                                "|A |a |x1  |",
                                "|  |  |x2  |",
                                "|  |b |y   |",
                                "|  |c |z   |",
                                "|B |d |w   |",
                                "|B2|  |    |"}));
  ExpectGroupsNumbered(w->FirstRow);
}

TEST_F(InsertionTest, InsertColumnAddsAColumnRightOfTheCurrentOne) {
  // From a body row: the new column has a border in the body, and the
  // header cell above it widens to span it.
  struct Case {
    const char* name;
    int col;
    Strings lines;
    Ints seqs;
    int nodePos;
  };
  const Case cases[] = {
      {"after the last column", 1, {"| |   |", "| | | |"}, {1, 0, 0}, 3},
      {"a new level", 0, {"|   | |", "| | | |"}, {1, 2, 0}, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CreateWindowRecord(s, 1);
    okno2* w = s.CurWin;
    InitStandardTable(s);
    s.CurCol = Col(c.col);
    int result = -1;
    InsertColumn(s, result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(Lines(*w), c.lines);
    EXPECT_EQ(Borders(*w), (Ints{1, 3, 5, 7}));
    EXPECT_EQ((Ints{Col(0)->Seq, Col(1)->Seq, Col(2)->Seq}), c.seqs);
    EXPECT_EQ(w->FirstRow->NodePos, c.nodePos);
    EXPECT_EQ(s.CurCol, Col(c.col + 1));
    EXPECT_EQ(s.CursorX, Col(c.col + 1)->StartPos + 1);
    EXPECT_EQ(s.VisCols, 7);
  }
}

TEST_F(InsertionTest, InsertColumnFromTheLaterLineOfTheFirstHeaderGroup) {
  // A header group of two lines at the top: a title over both scrollable
  // columns, the column names below it. From the names line the new column
  // comes after the title's cell, where its border goes in every line, and
  // the column node is the one after that border.
  okno2* w = BuildTable(s, {1, 4, 9, 14},
                        {{1, 1, 4, 1, "|K |Group    |"}, {2, 2, 4, 2, "|  |one |two |"},
                         {0, 0, 1, 4, "|a |1   |2   |"}, {0, 0, 1, 6, "|b |3   |4   |"}});
  s.CurRow = Row(1);
  s.CurCol = Col(1);
  s.CursorX = 5;
  int result = -1;
  InsertColumn(s, result);
  EXPECT_EQ(Lines(*w), (Strings{"|K |Group    | |", "|  |one |two | |", "|a |1   |2   | |", "|b |3   |4   | |"}));
  EXPECT_EQ(Borders(*w), (Ints{1, 4, 9, 14, 16}));
  EXPECT_EQ(s.CurCol, Col(3));
  EXPECT_EQ(test::TableViolations(s), "");
}

TEST_F(InsertionTest, InsertColumnUnderALineOfTheGroupThatSpansThePlace) {
  // The current header group is its second and third lines; its first line
  // has one cell over the two scrollable columns. A new column after "one"
  // widens that cell, as it widens the cell of the line above the group,
  // and gets its border in the names line and the body.
  okno2* w = BuildTable(s, {1, 4, 9, 14},
                        {{1, 0, 4, 1, "|K |Top      |"}, {2, 1, 4, 3, "|  |Group    |"},
                         {3, 2, 4, 4, "|  |one |two |"}, {0, 0, 1, 6, "|a |1   |2   |"}});
  s.CurRow = Row(2);
  s.CurCol = Col(1);
  s.CursorX = 5;
  int result = -1;
  InsertColumn(s, result);
  EXPECT_EQ(Lines(*w), (Strings{"|K |Top        |", "|  |Group      |", "|  |one | |two |", "|a |1   | |2   |"}));
  EXPECT_EQ(s.CurCol, Col(2));
  EXPECT_EQ(test::TableViolations(s), "");
}

TEST_F(InsertionTest, InsertColumnScrollsANewColumnBeyondTheView) {
  okno2* w = BuildTable(s, {1, 4, 8}, {{1, 0, 4, 1, "|L1|Nam|"}, {0, 0, 1, 3, "|A |abc|"}}, true, 9, 19);
  s.CurCol = Col(1);
  int result = -1;
  InsertColumn(s, result);
  EXPECT_EQ(Lines(*w), (Strings{"|L1|Nam| |", "|A |abc| |"}));
  EXPECT_EQ(s.ScrollX, 1);
  EXPECT_EQ(s.VisCols, 9);
  EXPECT_EQ(s.CursorX, 8);
}

TEST_F(InsertionTest, TheStandardNewTableIsTwoLinesOfFiveCharacters) {
  CreateWindowRecord(s, 1);
  okno2* w = s.CurWin;
  InitStandardTable(s);
  EXPECT_EQ(Lines(*w), (Strings{"| | |", "| | |"}));
  EXPECT_EQ(Borders(*w), (Ints{1, 3, 5}));
  const uzel* head = w->FirstRow;
  const uzel* body = w->LastRow;
  EXPECT_EQ((Ints{head->HeadNo, head->LineNo(), head->NodePos, head->Seq}), (Ints{1, 2, 3, 0}));
  EXPECT_EQ((Ints{body->HeadNo, body->LineNo(), body->NodePos, body->Seq}), (Ints{0, 4, 1, 0}));
  EXPECT_EQ((Ints{w->FirstCol->Seq, w->FirstCol->LineNo(), w->FirstCol->Kind}), (Ints{1, 3, 0}));
  EXPECT_EQ(w->LastCol->Seq, 0);
  EXPECT_EQ(w->CurRow, body);
  EXPECT_EQ(w->CurCol, w->LastCol);
  EXPECT_EQ(w->CursorX, 4);
  EXPECT_EQ(s.CursorY, 2);
  EXPECT_EQ(s.VisCols, 5);
  EXPECT_EQ(s.InsertionCode, 26);
  EXPECT_EQ(s.LastFixedCol, w->FirstCol);
  EXPECT_EQ(s.LastHeadRow, head);

  // A table that has rows is left alone.
  InitStandardTable(s);
  EXPECT_EQ(Lines(*w), (Strings{"| | |", "| | |"}));
}

TEST_F(InsertionTest, SplitRowIntoNodeMovesTheLineIntoANodeOfItsOwn) {
  okno2* w = Roots();
  s.CurRow = Row(1);
  s.CurCol = Col(0);
  SplitRowIntoNode(s);
  EXPECT_EQ(Lines(*w), (Strings{"|L1|Nam|", "|  |   |", "|A |abc|", "|B |y  |"}));
  EXPECT_EQ(LineNos(w->FirstRow), (Ints{1, 3, 5, 7}));
  EXPECT_EQ(NodePositions(w->FirstRow), (Ints{4, 1, 1, 1}));
  EXPECT_EQ(s.CurRow, Row(1));
  EXPECT_EQ(s.CurCol, Col(0));
  ExpectGroupsNumbered(w->FirstRow);
}

}  // namespace
}  // namespace velk
