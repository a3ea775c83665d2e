/*
 * Checks deletion of single characters, rows and columns, and the closing up of a blank cell line,
 * in tables stored as bordered text lines. A test builds a small table, points the shared state
 * `s` at a row, column and cursor, runs the operation and compares the whole text, so damage to
 * neighbouring cells shows up too. Border positions, node positions, sequence and line numbers are
 * compared where the operation has to move them along with the text. The current row or column
 * must be set before the call, because the operations take their target from `s`, and rows and
 * columns have to be looked up again by index once a deletion has shifted them.
 */
#include <gtest/gtest.h>

#include "model/editing.h"
#include "model/nodes.h"
#include "model/registry.h"
#include "support/model_fixture.h"
#include "support/scripted_platform.h"
#include "support/tables.h"

namespace velk {
namespace {

using test::Borders;
using test::BuildTable;
using test::ExpectGridKept;
using test::Lines;
using test::RowSpec;
using test::Nth;
using test::Seqs;
using test::LineNos;
using test::NodePositions;
using Strings = std::vector<std::string>;
using Ints = std::vector<int>;

// Character deletion depends on the cursor as well as on the current row and column, so `At` sets
// all four fields together; row and column deletion tests mostly set just the fields they need.
class DeletionTest : public test::ModelTest {
 protected:
  // The cursor on `row`'s screen line at window position x in `col`.
  void At(uzel* row, uzel* col, int x) {
    s.CurRow = row;
    s.CurCol = col;
    s.CursorX = x;
    // Header rows stay put when the body scrolls, so ScrollY is subtracted for body rows alone.
    // Without this a fixed cell would not be on the cursor's screen line and the deletion would
    // leave it unedited.
    s.CursorY = NodeIndex(row) + 1 - (row->HeadNo == 0 ? s.ScrollY : 0);
  }
  void Delete(int code = kDeleteCode) { DeleteCharAt(s, code); }

  // Two fixed levels and a scrollable column:
  //   row 0  header
  //   rows 1-2  root A with its first child a (a two-line group)
  //   row 3  child b of A
  //   row 4  root B with child c
  //   row 5  child d of B
  okno2* Tree() {
    return test::TwoLevelTree(s);
  }
};

TEST_F(DeletionTest, DeletingTheOnlyCharacterOfAOneCharacterCellLeavesABlank) {
  okno2* w = BuildTable(s, {1, 4, 6}, {{1, 0, 4, 1, "|L1| |"}, {0, 0, 1, 3, "|A |x|"}, {0, 0, 1, 5, "|  | |"}});
  // The column starts at border 4 and ends at border 6, so 5 is its single text position.
  At(Row(1), Col(1), 5);
  Delete();
  EXPECT_EQ(Lines(*w), (Strings{"|L1| |", "|A | |", "|  | |"}));
  Delete();  // a blank one-character cell has nothing to give
  EXPECT_EQ(Borders(*w), (Ints{1, 4, 6}));
}

// Position 6 holds the 'b' of "abc", so the cell becomes "ac " with position 7 free. The column
// gives up that position only if it is blank in the other lines too: "xy " lets border 8 move to
// 7, while "xyz" holds it at 8.
TEST_F(DeletionTest, TheColumnNarrowsWhenNoOtherLineNeedsItsLastPosition) {
  struct Case {
    const char* name;
    const char* other;  // the other body line
    Strings expected;
    Ints borders;
  };
  const Case cases[] = {
      {"narrows", "|  |xy |  |", {"|L1|Nm|Qt|", "|A |ac|1 |", "|  |xy|  |"}, {1, 4, 7, 10}},
      {"another line fills it", "|  |xyz|  |", {"|L1|Nm |Qt|", "|A |ac |1 |", "|  |xyz|  |"}, {1, 4, 8, 11}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    okno2* w = BuildTable(s, {1, 4, 8, 11}, {{1, 0, 4, 1, "|L1|Nm |Qt|"}, {0, 0, 1, 3, "|A |abc|1 |"}, {0, 0, 1, 5, c.other}});
    ASSERT_EQ(s.VisCols, 11);
    At(Row(1), Col(1), 6);
    Delete();
    EXPECT_EQ(Lines(*w), c.expected);
    EXPECT_EQ(Borders(*w), c.borders);
    // The table fits in the view, so the visible width equals the last border and shrinks with it,
    // here from 11 to 10 in the narrowing case.
    EXPECT_EQ(s.VisCols, c.borders.back());
    EXPECT_EQ(s.CurCol, Col(1));
    EXPECT_EQ(s.CursorX, 6);
    ExpectGridKept(s);
  }
}

// A node position is the border where the row's own node starts. Removing one position from the
// first column moves border 5 to 4 and 8 to 7, so the child row goes from 5 to 4 and the header
// from 8 to 7, while the root row stays at 1.
TEST_F(DeletionTest, ANarrowerFixedColumnMovesTheNodePositionsRightOfIt) {
  okno2* w = BuildTable(s, {1, 5, 8, 11},
                        {{1, 0, 8, 1, "|L1 |L2|Q |"},
                         {0, 0, 1, 3, "|abc|a |x |"},
                         {0, 0, 5, 5, "|   |b |y |"}});
  At(Row(1), Col(0), 2);
  Delete();
  EXPECT_EQ(Lines(*w), (Strings{"|L1|L2|Q |", "|bc|a |x |", "|  |b |y |"}));
  EXPECT_EQ(NodePositions(w->FirstRow), (Ints{7, 1, 4}));
  EXPECT_EQ(Borders(*w), (Ints{1, 4, 7, 10}));
  ExpectGridKept(s);
}

TEST_F(DeletionTest, AFixedCellIsEditedOnlyOnTheCursorsScreenLine) {
  okno2* w = BuildTable(s, {1, 4, 8}, {{1, 0, 4, 1, "|L1|Nm |"}, {0, 0, 1, 3, "|ab|x  |"}});
  At(Row(1), Col(0), 2);
  // Overrides the line `At` has just set, so the current row and the cursor disagree and the text
  // must stay untouched.
  s.CursorY = 5;  // another screen line
  int code = kBackspaceCode;
  DeleteCharAt(s, code);
  EXPECT_EQ(Lines(*w)[1], "|ab|x  |");
  EXPECT_EQ(s.CursorX, 3);  // Backspace moves the cursor on instead
}

TEST_F(DeletionTest, DeletingInAHeaderCellNarrowsItsLastColumn) {
  // The header cell spans the two scrollable columns.
  okno2* w = BuildTable(s, {1, 4, 8, 13},
                        {{1, 0, 4, 1, "|Hd|Title   |"},
                         {0, 0, 1, 3, "|A |abc|12  |"},
                         {0, 0, 1, 5, "|  |x  |3   |"}});
  // Removing the 'T' frees position 12 at the end of the spanning cell. That position belongs to
  // the second scrollable column, so border 13 moves to 12 and border 8 between the two columns
  // stays.
  At(Row(0), Col(1), 5);
  Delete();
  EXPECT_EQ(Lines(*w), (Strings{"|Hd|itle   |", "|A |abc|12 |", "|  |x  |3  |"}));
  EXPECT_EQ(Borders(*w), (Ints{1, 4, 8, 12}));
}

TEST_F(DeletionTest, ANarrowingColumnUnderASpanningHeaderCellKeepsTheHeaderText) {
  // The header cell spans both scrollable columns; its text has a blank where
  // the first of them ends.
  okno2* w = BuildTable(s, {1, 4, 12, 22},
                        {{1, 0, 4, 1, "|K |Ab, cd ef        |"},
                         {0, 0, 1, 3, "|a |1234567|x        |"}});
  // The column shrinks from seven characters to one, so border 12 moves to 6 and border 22 to 16.
  // Header position 11 is blank, but it separates "cd" from "ef"; the six positions must come from
  // the blanks at the end of the header cell instead.
  SetCellText(s, "1", Row(1), Col(1));
  EXPECT_EQ(Lines(*w), (Strings{"|K |Ab, cd ef  |", "|a |1|x        |"}));
  EXPECT_EQ(Borders(*w), (Ints{1, 4, 6, 16}));
}

// Rows 1 to 3 are one group with sequence numbers 1 to 3, so they form one cell in this column.
// Text moves up within that cell and its last line is left blank.
TEST_F(DeletionTest, CloseUpLineMovesTheFollowingLinesOfTheCellUp) {
  okno2* w = BuildTable(s, {1, 4, 8},
                        {{1, 0, 4, 1, "|L1|Nam|"},
                         {0, 1, 1, 3, "|A |   |"},
                         {0, 2, 1, 4, "|  |b  |"},
                         {0, 3, 1, 5, "|  |c  |"},
                         {0, 0, 1, 7, "|B |z  |"}});
  s.CurCol = Col(1);
  CloseUpLine(s, Row(2));  // not blank: nothing
  EXPECT_EQ(Lines(*w), (Strings{"|L1|Nam|", "|A |   |", "|  |b  |", "|  |c  |", "|B |z  |"}));
  CloseUpLine(s, Row(1));
  EXPECT_EQ(Lines(*w), (Strings{"|L1|Nam|", "|A |b  |", "|  |c  |", "|  |   |", "|B |z  |"}));
  // Pulling text up here would take "z" from B, which belongs to another group.
  CloseUpLine(s, Row(3));  // blank, but the cell's last line: the next group stays
  EXPECT_EQ(Lines(*w), (Strings{"|L1|Nam|", "|A |b  |", "|  |c  |", "|  |   |", "|B |z  |"}));
}

TEST_F(DeletionTest, DeletingARootRowMovesTheFollowingRowsUp) {
  okno2* w = BuildTable(s, {1, 4, 8},
                        {{1, 0, 4, 1, "|L1|Nam|"},
                         {0, 0, 1, 3, "|A |x  |"},
                         {0, 1, 1, 5, "|B |y  |"},
                         {0, 2, 1, 6, "|  |y2 |"},
                         {0, 0, 1, 8, "|C |z  |"}});
  s.CurRow = Row(1);
  s.CurCol = Col(1);
  DeleteRow(s);
  EXPECT_EQ(Lines(*w), (Strings{"|L1|Nam|", "|B |y  |", "|  |y2 |", "|C |z  |"}));
  // Line numbers run on within a group, but one number is left out between nodes. Removing A
  // therefore lowers the following rows by two: 5, 6 and 8 become 3, 4 and 6.
  EXPECT_EQ(LineNos(w->FirstRow), (Ints{1, 3, 4, 6}));
  EXPECT_EQ(s.CurRow, Row(1));
  // The second line of a two-line root group: the other line stands alone.
  s.CurRow = Row(2);
  DeleteRow(s);
  EXPECT_EQ(Lines(*w), (Strings{"|L1|Nam|", "|B |y  |", "|C |z  |"}));
  // Sequence number 0 marks a row that stands alone, so the remaining line of the pair drops from
  // 1 to 0. Only one line number goes this time, and C moves from 6 to 5.
  EXPECT_EQ(Seqs(w->FirstRow), (Ints{0, 0, 0}));
  EXPECT_EQ(LineNos(w->FirstRow), (Ints{1, 3, 5}));
  EXPECT_EQ(s.CurCol, Col(1));
  ExpectGridKept(s);
}

TEST_F(DeletionTest, DeletingALineOfANodeKeepsTheNodesKeyText) {
  okno2* w = Tree();
  // B's first line goes: its key moves down into the line of its child d.
  s.CurRow = Row(4);
  s.CurCol = Col(2);
  s.CursorX = 9;
  DeleteRow(s);
  EXPECT_EQ(Lines(*w), (Strings{"|L1|L2|Name|",
                                "|A |a |x1  |",
                                "|  |  |x2  |",
                                "|  |b |y   |",
                                "|B |d |w   |"}));
  // The line of d now also carries the key B, so its node position changes from 4 to 1, making it
  // a root row.
  EXPECT_EQ(NodePositions(w->FirstRow), (Ints{7, 1, 1, 4, 1}));
  EXPECT_EQ(LineNos(w->FirstRow), (Ints{1, 3, 4, 6, 8}));
  EXPECT_EQ(s.CurCol, Col(2));
  EXPECT_EQ(s.CursorX, 9);

  // The first line of A and of its child group a: both keys move down.
  s.CurRow = Row(1);
  DeleteRow(s);
  EXPECT_EQ(Lines(*w), (Strings{"|L1|L2|Name|",
                                "|A |a |x2  |",
                                "|  |b |y   |",
                                "|B |d |w   |"}));
  // With one line left, neither A nor a is a group any more, so the sequence number returns to 0.
  EXPECT_EQ(Seqs(w->FirstRow), (Ints{0, 0, 0, 0}));
  EXPECT_EQ(NodePositions(w->FirstRow), (Ints{7, 1, 4, 1}));
  ExpectGridKept(s);
}

TEST_F(DeletionTest, DeletingAChildRowMakesTheNextNodeCurrent) {
  okno2* w = Tree();
  s.CurRow = Row(3);
  s.CurCol = Col(2);
  DeleteRow(s);
  EXPECT_EQ(Lines(*w), (Strings{"|L1|L2|Name|", "|A |a |x1  |", "|  |  |x2  |", "|B |c |z   |", "|  |d |w   |"}));
  EXPECT_EQ(LineNos(w->FirstRow), (Ints{1, 3, 4, 6, 8}));
  // Row(3) is now the line of B, which moved up into the deleted row's place; the new current row
  // is stored in the table as well as in `s`.
  EXPECT_EQ(s.CurRow, Row(3));
  EXPECT_EQ(w->CurRow, Row(3));
}

TEST_F(DeletionTest, DeletingAHeaderLine) {
  okno2* w = BuildTable(s, {1, 4, 8},
                        {{1, 0, 4, 1, "|L1|Nam|"},
                         {2, 0, 4, 2, "|  |sub|"},
                         {0, 0, 1, 4, "|A |x  |"}});
  s.CurRow = Row(1);
  s.CurCol = Col(1);
  DeleteRow(s);
  EXPECT_EQ(Lines(*w), (Strings{"|L1|Nam|", "|A |x  |"}));
  EXPECT_EQ(Row(0)->HeadNo, 1);
  // The deleted line was the last header row, so the end of the header has to step back to the
  // line before it.
  EXPECT_EQ(s.LastHeadRow, Row(0));
}

// A table keeps at least one header row and one body row, so both calls leave the text as it was.
TEST_F(DeletionTest, TheOnlyBodyRowAndTheOnlyHeaderRowStay) {
  okno2* w = BuildTable(s, {1, 4, 8}, {{1, 0, 4, 1, "|L1|Nam|"}, {0, 0, 1, 3, "|A |x  |"}});
  s.CurCol = Col(1);
  s.CurRow = Row(1);
  DeleteRow(s);
  s.CurRow = Row(0);
  DeleteRow(s);
  EXPECT_EQ(Lines(*w), (Strings{"|L1|Nam|", "|A |x  |"}));
}

TEST_F(DeletionTest, DeletingTheFirstColumnKeepsItsLineNo) {
  okno2* w = BuildTable(s, {1, 4, 7, 11},
                        {{1, 0, 7, 1, "|L1|L2|Nam|"},
                         {0, 0, 1, 3, "|A |a |x  |"},
                         {0, 0, 4, 5, "|  |b |y  |"}});
  // The second column becomes the first and must take over this number, which is checked again
  // after the deletion.
  ASSERT_EQ(w->FirstCol->LineNo(), 2);
  uzel* second = Col(1);
  s.CurCol = Col(0);
  DeleteColumn(s);
  EXPECT_EQ(Lines(*w), (Strings{"|L2|Nam|", "|a |x  |", "|b |y  |"}));
  EXPECT_EQ(w->FirstCol, second);
  EXPECT_EQ(w->FirstCol->LineNo(), 2);
  EXPECT_EQ(Borders(*w), (Ints{1, 4, 8}));
  // The second level is now the first, so the row of b becomes a root row and its node position
  // goes from 4 to 1.
  EXPECT_EQ(NodePositions(w->FirstRow), (Ints{4, 1, 1}));
  EXPECT_EQ(Col(0)->Seq, 1);
  EXPECT_EQ(Col(1)->Seq, 0);
  // There is no column to the left to fall back on, so the column that took the first place
  // becomes current.
  EXPECT_EQ(s.CurCol, second);
  EXPECT_EQ(s.CursorX, 3);
  EXPECT_EQ(s.LastFixedCol, second);
}

TEST_F(DeletionTest, DeletingAMiddleLevelRenumbersTheFixedColumns) {
  okno2* w = BuildTable(s, {1, 4, 7, 10, 14},
                        {{1, 0, 10, 1, "|L1|L2|L3|Nam|"},
                         {0, 0, 1, 3, "|A |a |1 |x  |"},
                         {0, 0, 7, 5, "|  |  |2 |y  |"},
                         {0, 0, 4, 7, "|  |b |3 |z  |"}});
  uzel* first = Col(0);
  s.CurCol = Col(1);
  DeleteColumn(s);
  EXPECT_EQ(Lines(*w), (Strings{"|L1|L3|Nam|", "|A |1 |x  |", "|  |2 |y  |", "|  |3 |z  |"}));
  // The third level now starts at border 4, so the row of "2" moves from 7 to 4. The row of b was
  // already at 4 and keeps that position although its level is gone.
  EXPECT_EQ(NodePositions(w->FirstRow), (Ints{7, 1, 4, 4}));
  EXPECT_EQ(Borders(*w), (Ints{1, 4, 7, 11}));
  EXPECT_EQ((Ints{Col(0)->Seq, Col(1)->Seq, Col(2)->Seq}), (Ints{1, 2, 0}));
  EXPECT_EQ(s.CurCol, first);
}

struct TitleCase {
  const char* name;
  const char* title;  // the spanning header cell above
  Strings expected;
};

// Removing the second column would take four positions: three characters and a border. "Title" has
// two trailing blanks to give, so the other two positions go to the "ab" column, which grows from
// three to five. "Ti" has five blanks, gives four, and the neighbour keeps its width.
TEST_F(DeletionTest, DeletingAColumnUnderASpanningHeaderCell) {
  struct Case {
    const char* name;
    const char* title;  // the spanning header cell above
    Strings expected;
  };
  const Case cases[] = {
      // The spanning cell gives up its trailing blanks; the rest widens the
      // neighbour below it.
      {"trailing blanks", "|Hd|Title  |", {"|Hd|Title|", "|  |ab   |", "|A |x    |"}},
      {"no trailing blanks", "|Hd|Title12|", {"|Hd|Title12|", "|  |ab     |", "|A |x      |"}},
      {"enough blanks", "|Hd|Ti     |", {"|Hd|Ti |", "|  |ab |", "|A |x  |"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    okno2* w = BuildTable(s, {1, 4, 8, 12},
                          {{1, 0, 4, 1, c.title},
                           {2, 0, 4, 2, "|  |ab |cd |"},
                           {0, 0, 1, 4, "|A |x  |y  |"}});
    uzel* prev = Col(1);
    s.CurCol = Col(2);
    DeleteColumn(s);
    EXPECT_EQ(Lines(*w), c.expected);
    EXPECT_EQ(s.CurCol, prev);
    ExpectGridKept(s);
  }
}

// Removing K2 takes three positions. "Title12" can give up two blanks, so one position is left
// over and widens "Nam", the column that follows, rather than the fixed K1.
TEST_F(DeletionTest, DeletingAFixedColumnUnderATitleOverTheWholeTable) {
  // The title spans past the fixed part; the fixed part still ends at the
  // border of the last fixed column in every header row.
  const TitleCase cases[] = {
      {"enough trailing blanks", "|Title    |", {"|Title |", "|K1|Nam|", "|A |x  |"}},
      {"some trailing blanks", "|Title12  |", {"|Title12|", "|K1|Nam |", "|A |x   |"}},
      {"no trailing blanks", "|TitleTitl|", {"|TitleTitl|", "|K1|Nam   |", "|A |x     |"}},
  };
  for (const TitleCase& c : cases) {
    SCOPED_TRACE(c.name);
    okno2* w = BuildTable(s, {1, 4, 7, 11},
                          {{1, 0, 7, 1, c.title}, {2, 0, 7, 2, "|K1|K2|Nam|"}, {0, 0, 1, 4, "|A |a |x  |"}});
    s.CurCol = Col(1);
    DeleteColumn(s);
    EXPECT_EQ(Lines(*w), c.expected);
    // Header rows hold the border that ends the fixed part, now 4, even in the title row, which
    // has no border there.
    EXPECT_EQ(NodePositions(w->FirstRow), (Ints{4, 4, 1}));
    EXPECT_EQ((Ints{Col(0)->Seq, Col(1)->Seq}), (Ints{1, 0}));
    ExpectGridKept(s);
  }
}

TEST_F(DeletionTest, DeletingAScrollableColumnOfItsOwn) {
  okno2* w = BuildTable(s, {1, 4, 8, 12}, {{1, 0, 4, 1, "|L1|Nam|Qty|"}, {0, 0, 1, 3, "|A |abc|12 |"}});
  s.CurCol = Col(1);
  DeleteColumn(s);
  EXPECT_EQ(Lines(*w), (Strings{"|L1|Qty|", "|A |12 |"}));
  // The column to the left becomes current, even though it is a fixed one.
  EXPECT_EQ(s.CurCol, Col(0));
  // The only scrollable column and the only fixed column stay.
  s.CurCol = Col(1);
  DeleteColumn(s);
  s.CurCol = Col(0);
  DeleteColumn(s);
  EXPECT_EQ(Lines(*w), (Strings{"|L1|Qty|", "|A |12 |"}));
}

}  // namespace
}  // namespace velk
