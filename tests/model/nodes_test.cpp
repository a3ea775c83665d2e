/*
 * Builds small tables in the session context, runs one node operation on them and compares the
 * links, numbers and current node it leaves behind. Rows and columns are the same node type in two
 * doubly linked lists, so NodeListOp serves both and is given the head and tail of the list it is
 * to change. It works on the pointers held in s; StoreContext then carries them over to the
 * current record, which is why each deletion is followed by that call. Positions count from 1 and
 * neighbouring columns share a border: {1, 4, 11} gives columns 1 to 4 and 4 to 11.
 */
#include <gtest/gtest.h>

#include "model/nodes.h"
#include "model/registry.h"
#include "support/model_fixture.h"
#include "support/scripted_platform.h"
#include "support/tables.h"

namespace velk {
namespace {

using test::BuildTable;
using test::RowSpec;
using test::Nth;

// The numbers a deletion may change in the rows that stay. Seq counts the lines of a group from 1
// and is 0 in a one-line group; NodePos is the column position where the row's own cells begin;
// LineNo grows by 1 inside a group and by 2 to the next group.
struct RowFields { int Seq, NodePos, LineNo; };
std::vector<RowFields> Fields(const uzel* first) {
  std::vector<RowFields> out;
  for (const uzel* r = first; r; r = r->Next) out.push_back({r->Seq, r->NodePos, r->LineNo()});
  return out;
}
// gtest finds this by argument-dependent lookup when it compares two vectors of fields.
bool operator==(const RowFields& a, const RowFields& b) {
  return a.Seq == b.Seq && a.NodePos == b.NodePos && a.LineNo == b.LineNo;
}
// gtest calls PrintTo for a failed comparison; without it a row would be shown as raw bytes.
void PrintTo(const RowFields& f, std::ostream* os) { *os << "{" << f.Seq << "," << f.NodePos << "," << f.LineNo << "}"; }

class NodesTest : public test::ModelTest {
 protected:
  // Two fixed columns and one scrollable one:
  //   row 0  header
  //   rows 1-2  root A with its first child a (a two-line group)
  //   row 3  child b of A (starts at the second level)
  //   row 4  root B with child c
  //   row 5  child d of B
  okno2* Tree() {
    return test::TwoLevelTree(s);
  }
  // Deletes a row the way a caller has to: node goes in as the victim and comes back as the row to
  // make current. CurRow is set from it before StoreContext, so that the record does not keep a
  // pointer to the deleted row.
  void Delete(uzel* row) {
    uzel* node = row;
    NodeListOp(s, 'O', s.FirstRow, s.LastRow, node);
    s.CurRow = node;
    StoreContext(s);
  }
};

TEST_F(NodesTest, CellExtentFindsTheRowsOfEachCell) {
  okno2* w = Tree();
  uzel* c1 = w->FirstCol;
  uzel* c2 = c1->Next;
  uzel* c3 = c2->Next;
  // row is where the search starts, bottom and top are the indexes expected back. found is false
  // in the cases whose cell begins at row 1, the first body row, and true in the others.
  struct Case { int row; uzel* col; int bottom; int top; bool found; };
  const Case cases[] = {
      {3, c1, 3, 1, false},  // A's cell reaches up to the first body row
      {2, c1, 3, 1, false},
      {3, c2, 3, 3, true},   // b has a cell of its own at the second level
      {1, c2, 2, 1, false},  // a's two lines
      {1, c3, 2, 1, false},
      {5, c1, 5, 4, true},   // B spans its child d
      {5, c2, 5, 5, true},
      {4, c3, 4, 4, true},
      {0, c1, 0, 0, true},   // a fixed column's header cell spans the header
      {0, c3, 0, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "row " << c.row << " col " << c.col->StartPos);
    uzel* bottom = Nth(w->FirstRow, c.row);
    uzel* top = nullptr;
    // bottom is input and output at once: from row 1 in c2 it moves down to 2, the second line of
    // a, while top becomes 1.
    EXPECT_EQ(CellExtent(s, bottom, top, c.col), c.found);
    EXPECT_EQ(NodeIndex(bottom), c.bottom);
    EXPECT_EQ(NodeIndex(top), c.top);
  }
}

// The numbers of a RowSpec are HeadNo, Seq, NodePos and LineNo. Asked from the same row 1, the
// last column's cell covers rows 1 to 2, the group, but the first column's cell covers rows 0 to
// 2.
TEST_F(NodesTest, HeaderCellsSpanByTheirSequence) {
  // A two-line header group (Seq 1, 2) under a one-line header.
  okno2* w = BuildTable(s, {1, 4, 11},
                        {{1, 0, 4, 1, "|T |title |"},
                         {2, 1, 0, 3, "|  |sub   |"},
                         {3, 2, 0, 4, "|  |more  |"},
                         {0, 0, 1, 6, "|a |x     |"}});
  uzel* bottom = Nth(w->FirstRow, 1);
  uzel* top = nullptr;
  EXPECT_TRUE(CellExtent(s, bottom, top, w->LastCol));
  EXPECT_EQ(NodeIndex(bottom), 2);
  EXPECT_EQ(NodeIndex(top), 1);
  // The first search has moved bottom to row 2, so it is set back to row 1 for the next one.
  bottom = Nth(w->FirstRow, 1);
  EXPECT_TRUE(CellExtent(s, bottom, top, w->FirstCol));
  EXPECT_EQ(bottom, Nth(w->FirstRow, 2));
  EXPECT_EQ(top, w->FirstRow);
}

TEST_F(NodesTest, NodeLevelNamesTheParentColumn) {
  okno2* w = Tree();
  struct Case { int row; int colStart; int code; };
  const Case cases[] = {
      {3, 1, 5},   // b lies inside A: level column 1
      {4, 1, 5},   // B's own cells begin in column 2: its child d shares column 1
      {1, 1, 5},   // the same for the first group
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    // FindNodeLevel takes its row from the context and answers through col and code, so CurRow has
    // to be set first.
    s.CurRow = Nth(w->FirstRow, c.row);
    uzel* col = nullptr;
    int code = 0;
    FindNodeLevel(s, col, code);
    EXPECT_EQ(col->StartPos, c.colStart);
    EXPECT_EQ(code, c.code);
  }
  // A root without children is its own cell in the first column.
  BuildTable(s, {1, 4, 7}, {{1, 0, 4, 1, "|L1|N |"}, {0, 0, 1, 3, "|A |x |"}, {0, 0, 1, 5, "|B |y |"}});
  // B is the last row and shares its first cell with no child, so the column found is its own and
  // the code is 12 instead of 5.
  s.CurRow = s.LastRow;
  uzel* col = nullptr;
  int code = 0;
  FindNodeLevel(s, col, code);
  EXPECT_EQ(col, s.FirstCol);
  EXPECT_EQ(code, 12);
}

TEST_F(NodesTest, DeletingRowsRenumbersLinesAndGroups) {
  struct Case {
    const char* what;
    int row;
    int newCurrent;
    std::vector<RowFields> after;  // body rows
  };
  const std::vector<Case> cases = {
      {"second line of a pair: the other line becomes a one-line group, b keeps its level", 2, 2,
       {{0, 1, 3}, {0, 4, 5}, {0, 1, 7}, {0, 4, 9}}},
      {"first line of a pair", 1, 1, {{0, 1, 3}, {0, 4, 5}, {0, 1, 7}, {0, 4, 9}}},
      {"one-line group: later lines move up by 2; the descendant d takes B's level", 4, 4,
       {{1, 1, 3}, {2, 1, 4}, {0, 4, 6}, {0, 1, 8}}},
      {"one-line group followed by a row further left: the row before becomes current", 3, 2,
       {{1, 1, 3}, {2, 1, 4}, {0, 1, 6}, {0, 4, 8}}},
      {"last row", 5, 4, {{1, 1, 3}, {2, 1, 4}, {0, 4, 6}, {0, 1, 8}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case needs a fresh tree, as the deletion before it has renumbered the old one.
    okno2* w = Tree();
    Delete(Nth(w->FirstRow, c.row));
    EXPECT_EQ(NodeIndex(s.CurRow), c.newCurrent);
    EXPECT_EQ(Fields(s.FirstRow->Next), c.after);
    EXPECT_EQ(s.LastRow->Next, nullptr);
    EXPECT_EQ(s.FirstRow->Prev, nullptr);
  }
}

TEST_F(NodesTest, DeletingALineOfALargerGroupRenumbersIt) {
  okno2* w = BuildTable(s, {1, 4, 11},
                        {{1, 0, 4, 1, "|L |Name  |"},
                         {0, 1, 1, 3, "|A |1     |"},
                         {0, 2, 1, 4, "|  |2     |"},
                         {0, 3, 1, 5, "|  |3     |"},
                         {0, 0, 1, 7, "|B |4     |"}});
  Delete(Nth(w->FirstRow, 2));
  EXPECT_EQ(Fields(s.FirstRow->Next), (std::vector<RowFields>{{1, 1, 3}, {2, 1, 4}, {0, 1, 6}}));
  // The numbers would be the same had the third line been deleted instead; the text shows which
  // one is left.
  EXPECT_EQ(test::Lines(s.FirstRow)[2], "|  |3     |");
  EXPECT_EQ(NodeIndex(s.CurRow), 1) << "the line before the deleted one, renumbered";
}

TEST_F(NodesTest, DeletingTheFirstLineOfALargerGroupNumbersTheRestFromOne) {
  okno2* w = BuildTable(s, {1, 4, 11},
                        {{1, 0, 4, 1, "|L |Name  |"},
                         {0, 1, 1, 3, "|A |1     |"},
                         {0, 2, 1, 4, "|  |2     |"},
                         {0, 3, 1, 5, "|  |3     |"},
                         {0, 0, 1, 7, "|B |4     |"}});
  Delete(Nth(w->FirstRow, 1));
  EXPECT_EQ(Fields(s.FirstRow->Next), (std::vector<RowFields>{{1, 1, 3}, {2, 1, 4}, {0, 1, 6}}));
  EXPECT_EQ(NodeIndex(s.CurRow), 1);
}

TEST_F(NodesTest, DeletingHeaderRowsRenumbersTheHeader) {
  okno2* w = BuildTable(s, {1, 4, 11},
                        {{1, 0, 4, 1, "|T |title |"},
                         {2, 0, 0, 3, "|  |sub   |"},
                         {3, 0, 0, 5, "|  |more  |"},
                         {0, 0, 1, 7, "|a |x     |"}});
  Delete(w->FirstRow);
  // HeadNo counts the header rows from 1 and is 0 in a body row, so the old 2 and 3 become 1 and
  // 2.
  EXPECT_EQ(s.FirstRow->HeadNo, 1);
  EXPECT_EQ(s.FirstRow->Next->HeadNo, 2);
  EXPECT_EQ(s.FirstRow->Next->Next->HeadNo, 0);
  // The first column's LineNo is tied to the last header row, one line below it, and has to follow
  // when the header shrinks.
  EXPECT_EQ(s.FirstCol->LineNo(), s.FirstRow->Next->LineNo() + 1);
  EXPECT_EQ(s.FirstRow->Next->Next->LineNo(), 5);
  // This row was built with NodePos 0, so the 4 must have been handed on from the deleted row.
  EXPECT_EQ(s.FirstRow->NodePos, 4) << "the new first row carries the edge of the fixed part";
}

TEST_F(NodesTest, DeletingTheOnlyHeaderEmptiesTheTable) {
  Tree();
  // The body rows are still there when the header goes, yet both lists end up empty, in the
  // context and in the record.
  Delete(s.FirstRow);
  EXPECT_EQ(s.FirstRow, nullptr);
  EXPECT_EQ(s.LastRow, nullptr);
  EXPECT_EQ(s.CurWin->FirstCol, nullptr);
  EXPECT_EQ(s.CurWin->FirstRow, nullptr);
  EXPECT_EQ(s.FirstCol, nullptr);
}

TEST_F(NodesTest, DeletingColumns) {
  // Fixed columns 1..3, then two scrollable ones.
  auto build = [&] {
    // NodePos 7 in the header row marks the end of the fixed part, so the columns start out with
    // Seq 1, 2, 3, 0, 0.
    return BuildTable(s, {1, 3, 5, 7, 9, 11},
                      {{1, 0, 7, 1, "|a|b|c|d|e|"}, {0, 0, 1, 3, "|a|b|c|d|e|"}});
  };
  auto seqs = [&] {
    std::vector<int> out;
    for (uzel* c = s.FirstCol; c; c = c->Next) out.push_back(c->Seq);
    return out;
  };
  {
    SCOPED_TRACE("middle fixed column: the next fixed one becomes current");
    build();
    uzel* node = s.FirstCol->Next;
    NodeListOp(s, 'O', s.FirstCol, s.LastCol, node);
    StoreContext(s);
    EXPECT_EQ(seqs(), (std::vector<int>{1, 2, 0, 0}));
    // The operation does not shift positions: 5 is where the third column was built, which tells
    // that it is the one now current.
    EXPECT_EQ(node->StartPos, 5);
  }
  {
    SCOPED_TRACE("last fixed column: the previous one becomes current");
    build();
    uzel* node = s.FirstCol->Next->Next;
    NodeListOp(s, 'O', s.FirstCol, s.LastCol, node);
    StoreContext(s);
    EXPECT_EQ(seqs(), (std::vector<int>{1, 2, 0, 0}));
    EXPECT_EQ(node->StartPos, 3);
  }
  {
    SCOPED_TRACE("first column");
    build();
    uzel* node = s.FirstCol;
    NodeListOp(s, 'O', s.FirstCol, s.LastCol, node);
    StoreContext(s);
    EXPECT_EQ(seqs(), (std::vector<int>{1, 2, 0, 0}));
    EXPECT_EQ(node, s.FirstCol);
    EXPECT_EQ(s.FirstCol->Prev, nullptr);
  }
  {
    SCOPED_TRACE("last column");
    build();
    uzel* node = s.LastCol;
    NodeListOp(s, 'O', s.FirstCol, s.LastCol, node);
    StoreContext(s);
    EXPECT_EQ(node, s.LastCol);
    // 9 is the end of the fourth column, the new tail of the list.
    EXPECT_EQ(s.LastCol->EndPos, 9);
    EXPECT_EQ(s.LastCol->Next, nullptr);
  }
  {
    SCOPED_TRACE("the first column stays when the second scrolls");
    BuildTable(s, {1, 3, 5}, {{1, 0, 3, 1, "|a|b|"}, {0, 0, 1, 3, "|a|b|"}});
    uzel* node = s.FirstCol;
    uzel* first = s.FirstCol;
    NodeListOp(s, 'O', s.FirstCol, s.LastCol, node);
    StoreContext(s);
    EXPECT_EQ(s.FirstCol, first);
    // Deleting the only fixed column is refused here, since the next one has Seq 0 and the table
    // would be left without a fixed part.
    EXPECT_EQ(seqs(), (std::vector<int>{1, 0}));
  }
}

TEST_F(NodesTest, InsertingRowsAndColumnsNextToTheCurrentOnes) {
  okno2* w = Tree();
  uzel* r2 = Nth(w->FirstRow, 2);
  s.CurRow = r2;
  auto* after = new uzel;
  NodeListOp(s, 'S', s.FirstRow, s.LastRow, after);
  EXPECT_EQ(r2->Next, after);
  EXPECT_EQ(after->Next->Prev, after);
  // Kind 9 on the current row turns the insertion round: the new row goes before it, not after.
  r2->Kind = 9;
  auto* before = new uzel;
  NodeListOp(s, 'S', s.FirstRow, s.LastRow, before);
  EXPECT_EQ(r2->Prev, before);
  EXPECT_EQ(before->Prev, Nth(w->FirstRow, 1));
  // Six rows and two inserted ones make eight, so the last index is 7.
  EXPECT_EQ(NodeIndex(s.LastRow), 7);

  s.CurCol = s.FirstCol;
  auto* col = new uzel;
  NodeListOp(s, 'G', s.FirstCol, s.LastCol, col);
  EXPECT_EQ(s.FirstCol->Next, col);
  EXPECT_EQ(col->Next->Prev, col);
  StoreContext(s);
}

TEST_F(NodesTest, DropFirstAndRenumberGroup) {
  okno2* w = Tree();
  uzel* node = s.FirstCol;
  // node comes back as the new head of the list, the old second column with its start still at 4.
  NodeListOp(s, 'F', s.FirstCol, s.LastCol, node);
  StoreContext(s);
  EXPECT_EQ(node, s.FirstCol);
  EXPECT_EQ(s.FirstCol->StartPos, 4);
  // A group grown by one line is numbered 1..3, the following group's number cleared.
  uzel* r3 = Nth(w->FirstRow, 3);
  r3->SetLineNo(5);
  Nth(w->FirstRow, 4)->Seq = 4;
  // Started from the middle line, the call still numbers the whole group and returns its last row.
  uzel* last = RenumberGroup(s, Nth(w->FirstRow, 2));
  EXPECT_EQ(last, r3);
  EXPECT_EQ(Fields(s.FirstRow->Next)[0].Seq, 1);
  EXPECT_EQ(r3->Seq, 3);
  EXPECT_EQ(Nth(w->FirstRow, 4)->Seq, 0);
}

TEST_F(NodesTest, EmptyTableIsOneFixedColumnAndOneRow) {
  CreateWindowRecord(s, 1);
  InitEmptyTable(s);
  ASSERT_EQ(s.FirstCol, s.LastCol);
  EXPECT_EQ(s.FirstCol->StartPos, 1);
  EXPECT_EQ(s.FirstCol->EndPos, 3);
  EXPECT_EQ(s.FirstCol->Seq, 1);
  ASSERT_EQ(s.FirstRow, s.LastRow);
  EXPECT_EQ(test::Readable(s.FirstRow->Text), "| |");
  EXPECT_EQ(s.CurRow, s.FirstRow);
  EXPECT_EQ(s.CurCol, s.FirstCol);
  // The visible width is the whole table, up to the end of its single column at 3.
  EXPECT_EQ(s.VisCols, 3);
  StoreContext(s);  // the record owns the nodes from now on
}

// The names row, the first body row, from any row of the table; none for a
// table of header rows only.
TEST_F(NodesTest, TheNamesRowIsTheFirstBodyRowFromAnyRow) {
  okno2* w = BuildTable(s, {1, 4, 8},
                        {{1, 0, 3, 1, "|h |   |"}, {2, 0, 3, 2, "|  |h2 |"}, {0, 0, 1, 4, "|N |Nam|"},
                         {0, 0, 1, 6, "|a |x  |"}, {0, 0, 1, 8, "|b |y  |"}});
  // Rows 0 and 1 carry a HeadNo, so the search goes forward from them and back from rows 3 and 4.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(NamesRow(Nth(w->FirstRow, i)), Nth(w->FirstRow, 2)) << "from row " << i;
  okno2* bare = BuildTable(s, {1, 4}, {{0, 0, 1, 1, "|N |"}, {0, 0, 1, 3, "|a |"}});
  EXPECT_EQ(NamesRow(bare->LastRow), bare->FirstRow);
  okno2* heads = BuildTable(s, {1, 4}, {{1, 0, 3, 1, "|h |"}, {2, 0, 3, 2, "|h |"}});
  EXPECT_EQ(NamesRow(heads->FirstRow), nullptr);
  EXPECT_EQ(NamesRow(static_cast<uzel*>(nullptr)), nullptr);
}

}  // namespace
}  // namespace velk
