#include "model/grid.h"

#include <gtest/gtest.h>

#include "model/nodes.h"
#include "model/registry.h"
#include "support/model_fixture.h"
#include "support/scripted_platform.h"
#include "support/tables.h"

namespace velk {
namespace {

using test::BuildTable;
using test::Lines;
using test::RowSpec;
using test::Nth;
using test::NodePositions;
using Strings = std::vector<std::string>;

class GridTest : public test::ModelTest {
 protected:
  // A table in a view of viewCols x viewRows characters, scrolled by scrollX,
  // in a client area of 608 x 316 pixels; the context is loaded from it.
  okno2* Build(const std::vector<int>& borders, const std::vector<RowSpec>& rows, int viewCols = 77,
               int viewRows = 19, int scrollX = 0) {
    okno2* w = BuildTable(s, borders, rows, false, viewCols, viewRows);
    w->ClientW = 608;
    w->ClientH = 316;
    w->ScrollX = scrollX;
    LoadContext(s);
    return w;
  }

  // Links a row with the given line after `after`, as the row-insert
  // operations do: the rows below it move down by `step` line numbers.
  uzel* LinkRow(uzel* after, int seq, int nodePos, int step, const std::string& readable) {
    auto* n = new uzel;
    n->Seq = seq;
    n->NodePos = nodePos;
    n->SetLineNo(after->LineNo() + step);
    n->Text = test::Grid(readable);
    n->Prev = after;
    n->Next = after->Next;
    if (after->Next) {
      after->Next->Prev = n;
    } else {
      s.LastRow = n;
      s.CurWin->LastRow = n;
    }
    after->Next = n;
    RenumberIndexFrom(n);
    ShiftLinesFrom(n->Next, step);
    return n;
  }

  // Two fixed levels and one scrollable column:
  //   row 0  header
  //   rows 1-2  root A with its child a (a two-line group); A's key runs
  //             over three lines (A, A2, A3)
  //   row 3  child b of A
  //   row 4  root B with child c
  okno2* Tree() {
    return Build({1, 4, 7, 12},
                 {{1, 0, 7, 1, "|L1|L2|Name|"},
                  {0, 1, 1, 3, "|A |a |x1  |"},
                  {0, 2, 1, 4, "|A2|a2|x2  |"},
                  {0, 0, 4, 6, "|A3|b |y   |"},
                  {0, 0, 1, 8, "|B |c |z   |"}});
  }
};

// ---------------------------------------------------------------------------
// Header cells

TEST_F(GridTest, HeadCellSpanFindsTheCellStartAndItsLastColumn) {
  Build({1, 4, 7, 10, 13},
        {{1, 0, 4, 1, "|abcdefgh|xy|"},   // first cell spans the first three columns
         {2, 0, 4, 3, "|ab|cdefg|xy|"},   // second cell spans the second and third
         {3, 0, 4, 5, "|abc|defg|xy|"},   // a border inside the second column
         {0, 0, 1, 7, "|a |b |c |d |"}});
  struct Case { int row, col, start, last; };
  const Case cases[] = {
      {0, 1, 2, 2},   // the second column lies in the first cell
      {0, 0, 2, 2},
      {0, 2, 2, 2},
      {0, 3, 11, 3},
      {1, 1, 5, 2},
      {1, 2, 5, 2},
      {1, 0, 2, 0},
      {3, 1, 5, 1},   // a body row: StartPos + 1, the column itself
      {3, 3, 11, 3},
      // A border out of step with the columns (position 5, inside the second
      // column): the walk stops at the column that holds it.
      {2, 0, 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "row " << c.row << " col " << c.col);
    uzel* col = Col(c.col);
    EXPECT_EQ(HeadCellSpan(col, Row(c.row)), c.start);
    EXPECT_EQ(col, Col(c.last));
  }
}

TEST_F(GridTest, HeadCellSpanStaysInsideALineWithoutBorders) {
  Build({1, 4, 7}, {{1, 0, 4, 1, "       "}, {0, 0, 1, 3, "|a |b |"}});
  uzel* col = Col(1);
  EXPECT_EQ(HeadCellSpan(col, Row(0)), 1);
  EXPECT_EQ(col, Col(1)) << "no border anywhere: the cell runs to the last column";
}

// ---------------------------------------------------------------------------
// Widening a column and inserting a column's text

TEST_F(GridTest, WideningAColumnAddsABlankInEveryLine) {
  struct Case {
    const char* what;
    std::vector<int> borders;
    std::vector<RowSpec> rows;
    int curRow, curCol;
    Strings lines;
    std::vector<int> newBorders;
    std::vector<int> nodePos;
  };
  const std::vector<Case> cases = {
      {"the first scrollable column of a two-column table",
       {1, 4, 8},
       {{1, 0, 4, 1, "|ab|cd |"}, {0, 0, 1, 3, "|x |yyy|"}, {0, 0, 1, 5, "|w |z  |"}},
       1, 1,
       {"|ab|cd  |", "|x |yyy |", "|w |z   |"},
       {1, 4, 9},
       {4, 1, 1}},
      {"the second fixed column: the fixed edge and the rows starting at it move",
       {1, 4, 7, 11},
       {{1, 0, 7, 1, "|L1|L2|Nam|"},
        {0, 0, 1, 3, "|A |a |x  |"},
        {0, 0, 4, 5, "|  |b |y  |"},
        {0, 0, 7, 7, "|  |  |z  |"}},  // a row whose node starts at the border itself
       1, 1,
       {"|L1|L2 |Nam|", "|A |a  |x  |", "|  |b  |y  |", "|  |   |z  |"},
       {1, 4, 8, 12},
       {8, 1, 4, 8}},
      {"the header's first row spans two columns: the last of them widens",
       {1, 4, 7, 11},
       {{1, 0, 4, 1, "|L1|Both  |"}, {0, 0, 1, 3, "|A |a |x  |"}},
       0, 1,
       {"|L1|Both   |", "|A |a |x   |"},
       {1, 4, 7, 12},
       {4, 1}},
      {"a body row under a spanning header cell: the cell widens, the body column gets the blank",
       {1, 4, 7, 11},
       {{1, 0, 4, 1, "|L1|Both  |"}, {0, 0, 1, 3, "|A |a |x  |"}},
       1, 1,
       {"|L1|Both   |", "|A |a  |x  |"},
       {1, 4, 8, 12},
       {4, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    okno2* w = Build(c.borders, c.rows);
    s.CurRow = Row(c.curRow);
    s.CurCol = Col(c.curCol);
    InsertColumnText(s, 1);
    EXPECT_EQ(Lines(*w), c.lines);
    EXPECT_EQ(test::Borders(*w), c.newBorders);
    EXPECT_EQ(NodePositions(s.FirstRow), c.nodePos);
  }
}

// A widening of every line lays the lines that have no room back to back in
// fresh chunks, in the order of the rows, with kLineRoom beyond the blank;
// the next kLineRoom widenings keep every line where it is, and the one
// after lays them afresh again. The lines read as the widenings make them.
TEST_F(GridTest, WideningEveryLineLaysThemBackToBackWithRoom) {
  std::vector<RowSpec> rows{{1, 0, 4, 1, "|L1|Nam|"}};
  for (int i = 0; i < 300; ++i) rows.push_back({0, 0, 1, 3 + 2 * i, i % 2 ? "|A |x  |" : "|  |y  |"});
  okno2* w = Build({1, 4, 8}, rows);
  s.CurRow = Row(1);
  s.CurCol = Col(1);
  auto places = [&] {
    std::vector<const char*> at;
    for (const uzel* r = w->FirstRow; r; r = r->Next) at.push_back(r->Text.data());
    return at;
  };
  // Every line in a chunk, each right after the one before but where a
  // chunk ends (the lines take a chunk or two).
  auto backToBack = [&] {
    int breaks = 0;
    for (const uzel* r = w->FirstRow; r; r = r->Next) {
      if (!r->Text.InChunk()) return false;
      if (r->Next && r->Next->Text.data() != r->Text.data() + r->Text.capacity()) ++breaks;
    }
    return breaks <= 2;
  };
  InsertColumnText(s, 1);
  EXPECT_TRUE(backToBack());
  EXPECT_EQ(w->FirstRow->Next->Text.room(), kLineRoom);
  const std::vector<const char*> laid = places();
  for (std::size_t i = 0; i < kLineRoom; ++i) InsertColumnText(s, 1);
  EXPECT_EQ(places(), laid);
  InsertColumnText(s, 1);
  EXPECT_TRUE(backToBack());
  EXPECT_NE(places(), laid);
  const std::string blanks(kLineRoom + 2, ' ');
  EXPECT_EQ(test::Readable(w->FirstRow->Next->Text), "|  |y  " + blanks + "|");
  EXPECT_EQ(test::Readable(w->LastRow->Text), "|A |x  " + blanks + "|");
}

// Widening by k blanks in one pass leaves every line, border and node
// position as k widenings by one do, from every cell of tables with fixed
// levels, spanning header cells and a header group of two lines.
TEST_F(GridTest, WideningByManyBlanksIsManyWideningsByOne) {
  struct Table { std::vector<int> borders; std::vector<RowSpec> rows; };
  const Table tables[] = {
      {{1, 4, 7, 11},
       {{1, 0, 7, 1, "|L1|L2|Nam|"}, {0, 0, 1, 3, "|A |a |x  |"}, {0, 0, 4, 5, "|  |b |y  |"}, {0, 0, 7, 7, "|  |  |z  |"}}},
      {{1, 4, 7, 11}, {{1, 0, 4, 1, "|L1|Both  |"}, {0, 0, 1, 3, "|A |a |x  |"}}},
      {{1, 4, 7, 11, 14},
       {{1, 1, 4, 1, "|L1|Title    |"}, {2, 2, 4, 2, "|  |ab|cd |ef|"}, {0, 1, 1, 4, "|A |a |x  |y |"},
        {0, 2, 1, 5, "|  |b |   |  |"}}},
  };
  for (std::size_t t = 0; t < std::size(tables); ++t)
    for (std::size_t row = 0; row < tables[t].rows.size(); ++row)
      for (int col = 0; col + 1 < static_cast<int>(tables[t].borders.size()); ++col)
        for (int k : {2, 5}) {
          SCOPED_TRACE(::testing::Message() << "table " << t << " row " << row << " col " << col << " by " << k);
          okno2* one = Build(tables[t].borders, tables[t].rows);
          s.CurRow = Row(static_cast<int>(row));
          s.CurCol = Col(col);
          for (int i = 0; i < k; ++i) InsertColumnText(s, 1);
          const Strings lines = Lines(*one);
          const std::vector<int> borders = test::Borders(*one);
          const std::vector<int> nodePos = NodePositions(s.FirstRow);
          ResetRegistry(s);
          okno2* many = Build(tables[t].borders, tables[t].rows);
          s.CurRow = Row(static_cast<int>(row));
          s.CurCol = Col(col);
          InsertColumnText(s, 1, k);
          EXPECT_EQ(Lines(*many), lines);
          EXPECT_EQ(test::Borders(*many), borders);
          EXPECT_EQ(NodePositions(s.FirstRow), nodePos);
          ResetRegistry(s);
        }
}

TEST_F(GridTest, InsertingColumnTextGivesTheCurrentGroupAndTheBodyANewBorder) {
  // A two-row header: the first row spans both scrollable columns.
  const std::vector<RowSpec> rows = {{1, 0, 4, 1, "|K |Top  |"},
                                     {2, 0, 4, 3, "|  |a |b |"},
                                     {0, 0, 1, 5, "|A |1 |2 |"},
                                     {0, 0, 1, 7, "|B |3 |4 |"}};
  struct Case {
    const char* what;
    int curRow, curCol;
    Strings lines;
    std::vector<int> nodePos;
  };
  const std::vector<Case> cases = {
      {"current group the second header row: the first header row only widens",
       1, 1,
       {"|K |Top    |", "|  |a | |b |", "|A |1 | |2 |", "|B |3 | |4 |"},
       {4, 4, 1, 1}},
      {"current group the first header row: every line gets the border",
       0, 2,
       {"|K |Top  | |", "|  |a |b | |", "|A |1 |2 | |", "|B |3 |4 | |"},
       {4, 4, 1, 1}},
      {"after the last fixed column from a body row: the header widens its fixed cells, the new "
       "column is fixed",
       2, 0,
       {"|K   |Top  |", "|    |a |b |", "|A | |1 |2 |", "|B | |3 |4 |"},
       {6, 6, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    okno2* w = Build({1, 4, 7, 10}, rows);
    s.CurRow = Row(c.curRow);
    s.CurCol = Col(c.curCol);
    InsertColumnText(s, 2);
    EXPECT_EQ(Lines(*w), c.lines);
    EXPECT_EQ(NodePositions(s.FirstRow), c.nodePos);
    EXPECT_EQ(test::Borders(*w), (std::vector<int>{1, 4, 7, 10})) << "the caller moves the columns";
  }
}

TEST_F(GridTest, ATitleOverTheWholeTableKeepsTheFixedEdgeOnItsBorder) {
  // The first row is one cell over the fixed column and both scrollable
  // ones; the fixed part ends at 4 all the same.
  const std::vector<RowSpec> rows = {{1, 0, 4, 1, "|Title   |"}, {0, 0, 1, 3, "|A |a |x |"}};
  struct Case {
    const char* what;
    int width;
    Strings lines;
    std::vector<int> nodePos;
  };
  const std::vector<Case> cases = {
      {"the fixed column widens", 1, {"|Title    |", "|A  |a |x |"}, {5, 1}},
      {"a new column after the fixed one", 2, {"|Title     |", "|A | |a |x |"}, {6, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    okno2* w = Build({1, 4, 7, 10}, rows);
    s.CurRow = Row(1);
    s.CurCol = Col(0);
    InsertColumnText(s, c.width);
    EXPECT_EQ(Lines(*w), c.lines);
    EXPECT_EQ(NodePositions(s.FirstRow), c.nodePos);
  }
}

// ---------------------------------------------------------------------------
// Moving cell texts up and down

TEST_F(GridTest, ShiftCellUpClosesUpTheLinesOfACell) {
  okno2* w = Build({1, 4, 10},
                   {{1, 0, 4, 1, "|K |Name |"},
                    {0, 1, 1, 3, "|A |     |"},
                    {0, 2, 1, 4, "|  |two  |"},
                    {0, 3, 1, 5, "|  |three|"},
                    {0, 0, 1, 7, "|B |next |"}});
  uzel* r = Row(1);
  uzel* stop = Row(3);
  uzel* col = Col(1);
  ShiftCellUp(s, r, stop, col);
  EXPECT_EQ(Lines(*w), (Strings{"|K |Name |", "|A |two  |", "|  |three|", "|  |     |", "|B |next |"}));
  EXPECT_EQ(r, Row(3));

  // A range of one line has nothing to move: the next cell's text stays put.
  r = Row(3);
  stop = Row(3);
  ShiftCellUp(s, r, stop, col);
  EXPECT_EQ(Lines(*w)[4], "|B |next |");
  // Nor does a stop above the row.
  r = Row(3);
  stop = Row(1);
  ShiftCellUp(s, r, stop, col);
  EXPECT_EQ(Lines(*w)[4], "|B |next |");
}

TEST_F(GridTest, ShiftCellUpInAHeaderCellKeepsTheBordersOfBothLines) {
  okno2* w = Build({1, 4, 7, 10},
                   {{1, 1, 4, 1, "|K |     |"}, {2, 2, 4, 2, "|  |ab|cd|"}, {0, 0, 1, 4, "|A |1 |2 |"}});
  uzel* r = Row(0);
  uzel* stop = Row(1);
  uzel* col = Col(1);
  ShiftCellUp(s, r, stop, col);
  EXPECT_EQ(Lines(*w), (Strings{"|K |ab cd|", "|  |  |  |", "|A |1 |2 |"}));
  EXPECT_EQ(col, Col(2)) << "the column moves to the last one of the header cell";
}

TEST_F(GridTest, ShiftCellDownSplitsTheCursorLine) {
  struct Case {
    const char* what;
    std::string line;
    int scrollX, cursorX;
    std::string cursorLine, newLine;
  };
  const std::vector<Case> cases = {
      {"in the middle", "|A |ab  |", 0, 6, "|A |a   |", "|  |b   |"},
      {"on the last character, a blank: the new line's cell is empty", "|A |ab  |", 0, 8, "|A |ab  |",
       "|  |    |"},
      {"on the last character, not blank", "|A |abcd|", 0, 8, "|A |abc |", "|  |d   |"},
      {"at the cell start", "|A |abcd|", 0, 5, "|A |    |", "|  |abcd|"},
      // The cursor is a window position: with the column scrolled by one, the
      // window position 7 names the line's position 8.
      {"scrolled, on the last character", "|A |ab d|", 1, 7, "|A |ab  |", "|  |d   |"},
      {"scrolled, in the middle", "|A |ab d|", 1, 5, "|A |a   |", "|  |b d |"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string blank(c.line.size() - 5, ' ');
    okno2* w = Build({1, 4, static_cast<int>(c.line.size())},
                     {{1, 0, 4, 1, "|K |" + std::string(c.line.size() - 5, 'N') + "|"},
                      {0, 1, 1, 3, c.line},
                      {0, 2, 1, 4, "|  |" + blank + "|"}});
    s.ScrollX = c.scrollX;
    s.CursorX = c.cursorX;
    s.SplitRow = Row(1);
    uzel* bottom = Row(2);
    uzel* col = Col(1);
    ShiftCellDown(s, bottom, col);
    EXPECT_EQ(Lines(*w)[1], c.cursorLine);
    EXPECT_EQ(Lines(*w)[2], c.newLine);
  }
}

TEST_F(GridTest, ShiftCellDownMovesTheLinesBelowTheCursor) {
  okno2* w = Build({1, 4, 9},
                   {{1, 0, 4, 1, "|K |Name|"},
                    {0, 1, 1, 3, "|A |one |"},
                    {0, 2, 1, 4, "|  |two |"},
                    {0, 3, 1, 5, "|  |    |"},
                    {0, 0, 1, 7, "|B |next|"}});
  s.CursorX = 6;
  s.SplitRow = Row(1);
  uzel* bottom = Row(3);
  uzel* col = Col(1);
  ShiftCellDown(s, bottom, col);
  EXPECT_EQ(Lines(*w), (Strings{"|K |Name|", "|A |o   |", "|  |ne  |", "|  |two |", "|B |next|"}));

  // A split row below the cell's last line is never reached going up: nothing moves.
  s.SplitRow = Row(4);
  bottom = Row(2);
  ShiftCellDown(s, bottom, col);
  EXPECT_EQ(Lines(*w), (Strings{"|K |Name|", "|A |o   |", "|  |ne  |", "|  |two |", "|B |next|"}));
}

struct LineBreakCase {
  const char* what;
  int bottomRow;      // the cell's last line, after which the row goes in
  bool groupStarts;   // that line was a one-line group and becomes line 1 of two
  int curCol, cursorX;
  Strings lines;
  int curRow;         // the row current afterwards
};

TEST_F(GridTest, MoveCellTextsAfterALineInsertedInTheGroup) {
  const std::vector<LineBreakCase> cases = {
      {"in the scrollable column of A's first line: A's key moves up over the new line",
       2, false, 2, 9,
       {"|L1|L2|Name|", "|A |a |x   |", "|A2|a2|1   |", "|A3|  |x2  |", "|  |b |y   |", "|B |c |z   |"},
       2},
      {"in a's cell: the split comes in the loop over the level columns",
       2, false, 1, 5,
       {"|L1|L2|Name|", "|A |  |x1  |", "|A2|a |x2  |", "|A3|a2|    |", "|  |b |y   |", "|B |c |z   |"},
       2},
      {"in A's key cell: the new line is the last of the first column's cell",
       3, true, 0, 2,
       {"|L1|L2|Name|", "|  |a |x1  |", "|A |a2|x2  |", "|A2|b |y   |", "|A3|  |    |", "|B |c |z   |"},
       2},
  };
  for (const LineBreakCase& c : cases) {
    SCOPED_TRACE(c.what);
    okno2* w = Tree();
    uzel* split = Row(1);
    uzel* last = Row(c.bottomRow);
    if (c.groupStarts) last->Seq = 1;
    uzel* added = LinkRow(last, last->Seq + 1, 4, 1, "|  |  |    |");
    s.CurRow = added;
    s.CurCol = Col(c.curCol);
    s.CursorX = c.cursorX;
    s.SplitRow = split;
    MoveCellTexts(s, 28, 26);
    EXPECT_EQ(Lines(*w), c.lines);
    EXPECT_EQ(s.CurRow, Row(c.curRow));
    EXPECT_EQ(s.CurCol, Col(c.curCol));
    EXPECT_EQ(s.CursorY, c.curRow + 1);
    EXPECT_EQ(s.SplitRow, nullptr);
  }
}

TEST_F(GridTest, MoveCellTextsWithoutAnInsertedRowUsesTheBlankLastLine) {
  okno2* w = Build({1, 4, 9},
                   {{1, 0, 4, 1, "|K |Name|"}, {0, 1, 1, 3, "|A |x1  |"}, {0, 2, 1, 4, "|  |    |"}},
                   77, 2);
  s.CurRow = Row(1);
  s.CurCol = Col(1);
  s.CursorX = 6;
  s.SplitRow = Row(1);
  MoveCellTexts(s, 28, 0);
  EXPECT_EQ(Lines(*w), (Strings{"|K |Name|", "|A |x   |", "|  |1   |"}));
  EXPECT_EQ(s.CurRow, Row(2));
  EXPECT_EQ(s.ScrollY, 1) << "the third line is below a view of two lines";
  EXPECT_EQ(s.CursorY, 2);
  EXPECT_EQ(s.SplitRow, nullptr);
}

TEST_F(GridTest, MoveCellTextsAfterANewNodeKeepsEveryLineOfTheParentsKey) {
  // A (key over three lines) with children b and c; a new child goes in
  // after b. A's third key line moves up onto the new row, exactly once.
  okno2* w = Build({1, 4, 7, 11},
                   {{1, 0, 7, 1, "|L1|L2|Nam|"},
                    {0, 0, 1, 3, "|A |a |x  |"},
                    {0, 0, 4, 5, "|A2|b |y  |"},
                    {0, 0, 4, 7, "|A3|c |z  |"},
                    {0, 0, 1, 9, "|B |d |w  |"}});
  uzel* b = Row(2);
  uzel* added = LinkRow(b, 0, 4, 2, "|  |  |   |");
  s.CurRow = added;
  s.CurCol = Col(1);
  s.SplitRow = b;
  MoveCellTexts(s, 62, 26);
  EXPECT_EQ(Lines(*w),
            (Strings{"|L1|L2|Nam|", "|A |a |x  |", "|A2|b |y  |", "|A3|  |   |", "|  |c |z  |", "|B |d |w  |"}));
  EXPECT_EQ(s.CurRow, added);
  EXPECT_EQ(s.CurCol, Col(1));
  EXPECT_EQ(s.SplitRow, nullptr);
}

TEST_F(GridTest, MoveCellTextsAfterANewLastNodeMovesNothing) {
  okno2* w = Build({1, 4, 7, 11},
                   {{1, 0, 7, 1, "|L1|L2|Nam|"}, {0, 0, 1, 3, "|A |a |x  |"}, {0, 0, 4, 5, "|A2|b |y  |"}});
  uzel* added = LinkRow(Row(2), 0, 4, 2, "|  |  |   |");
  const Strings before = Lines(*w);
  s.CurRow = added;
  s.CurCol = Col(1);
  s.SplitRow = Row(2);
  MoveCellTexts(s, 62, 26);
  EXPECT_EQ(Lines(*w), before);
  EXPECT_EQ(s.SplitRow, nullptr);
}

// ---------------------------------------------------------------------------
// Cell geometry, the column walk and the caret

// Two fixed columns and four scrollable ones in a view of 20 characters:
//   fixed 1..7 | 7..13 | 13..19 | 19..25 | 25..31
// The header has one cell over the fixed part and one over the first two
// scrollable columns.
class GridGeometryTest : public GridTest {
 protected:
  okno2* Wide(int scrollX) {
    return Build({1, 4, 7, 13, 19, 25, 31},
                 {{1, 0, 7, 1, "|Keys |Span of two|Last |Extra|"},
                  {0, 0, 1, 3, "|A |a |abcde|fghij|klmno|pqrst|"}},
                 20, 19, scrollX);
  }
  struct Geometry {
    int xLeft, xRight;
    std::string text;
  };
  Geometry Cell(const uzel* row, int col) {
    uzel* c = Col(col);
    Geometry g{-1, -1, "?"};
    CellGeometry(s, row, c, g.xLeft, g.text, g.xRight);
    EXPECT_EQ(c, Col(col)) << "the column comes back unchanged";
    return g;
  }
};

TEST_F(GridGeometryTest, CellsOfABodyRow) {
  okno2* w = Wide(3);
  ASSERT_EQ(s.ScrollX, 3);
  ASSERT_EQ(s.FirstScrollCol, Col(2));
  ASSERT_EQ(s.LastVisCol, Col(4));
  ASSERT_EQ(w->GridW, 156);
  struct Case { int col, xLeft, xRight; std::string text; };
  const Case cases[] = {
      {0, 1, 3 * 8 + 2, "A "},        // the first column
      {1, 28, 52, "a "},              // a fixed column: no scroll
      {2, 52, 76, "de"},              // partly under the fixed part: the visible rest
      {3, 76, 124, "fghij"},
      {4, 124, 156, "klm"},           // cut by the view; its right edge is the grid's
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.col);
    const Geometry g = Cell(Row(1), c.col);
    EXPECT_EQ(g.xLeft, c.xLeft);
    EXPECT_EQ(g.xRight, c.xRight);
    EXPECT_EQ(g.text, c.text);
  }
}

TEST_F(GridGeometryTest, CellsOfAHeaderRow) {
  Wide(3);
  struct Case { int col, xLeft, xRight; std::string text; };
  const Case cases[] = {
      {0, 1, 52, "Keys "},        // the fixed part is one cell
      {2, 52, 124, "n of two"},   // over two columns, partly under the fixed part
      {3, 52, 124, "n of two"},   // the same cell asked for by its last column
      {4, 124, 156, "Las"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.col);
    const Geometry g = Cell(Row(0), c.col);
    EXPECT_EQ(g.xLeft, c.xLeft);
    EXPECT_EQ(g.xRight, c.xRight);
    EXPECT_EQ(g.text, c.text);
  }
}

TEST_F(GridGeometryTest, WithoutARowOnlyTheRightEdgeIsGiven) {
  Wide(3);
  struct Case { int col, xRight; };
  const Case cases[] = {{0, 26}, {1, 52}, {2, 76}, {3, 124}, {4, 156}, {5, 156}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.col);
    const Geometry g = Cell(nullptr, c.col);
    EXPECT_EQ(g.xRight, c.xRight);
    EXPECT_EQ(g.xLeft, -1);
    EXPECT_EQ(g.text, "");
  }
}

TEST_F(GridGeometryTest, UnscrolledFirstColumnAndFirstScrollableColumn) {
  Wide(0);
  // LoadContext keeps the scroll: the table is wider than the view.
  const Geometry first = Cell(Row(1), 0);
  EXPECT_EQ(first.xLeft, 1);
  EXPECT_EQ(first.xRight, (4 - 1) * 8 + 2);
  const Geometry scroll = Cell(Row(1), 2);
  EXPECT_EQ(scroll.xLeft, 7 * 8 - 4);
  EXPECT_EQ(scroll.xRight, 12 * 8 + 4);
  EXPECT_EQ(scroll.text, "abcde");
  const Geometry head = Cell(Row(0), 2);
  EXPECT_EQ(head.xLeft, 7 * 8 - 4);
  EXPECT_EQ(head.xRight, 19 * 8 - 4);
  EXPECT_EQ(head.text, "Span of two");
}

TEST_F(GridGeometryTest, TheCaretMapsOntoTheTextShown) {
  // For every visible cell, the caret before the first character shown names
  // the line position of that character.
  for (int scrollX : {0, 3, 8}) {
    Wide(scrollX);
    for (int r = 0; r < 2; ++r) {
      uzel* row = Row(r);
      for (uzel* c = s.FirstCol; c; NextVisibleCell(s, row, c)) {
        SCOPED_TRACE(::testing::Message() << "scroll " << scrollX << " row " << r << " col " << c->StartPos);
        uzel* col = c;
        int xLeft = 0, xRight = 0;
        std::string text;
        CellGeometry(s, row, col, xLeft, text, xRight);
        if (text.empty()) continue;
        const int b = c->Seq == 0 ? s.ScrollX : 0;
        s.CurRow = row;
        s.CurCol = c;
        s.CursorX = (xLeft + 4) / 8 + 1;  // the window position right of the left border
        int pos = 0;
        CursorFromCellOffset(s, 4, pos, 1);
        EXPECT_EQ(row->At(pos + b), text[0]);
        EXPECT_EQ(row->Text.substr(static_cast<std::size_t>(pos + b - 1), text.size()), text);
      }
    }
  }
}

TEST_F(GridGeometryTest, NextVisibleCellWalksTheDrawnCells) {
  struct Case {
    int scrollX;
    std::vector<int> body, header, rules;  // StartPos of each column met
  };
  const Case cases[] = {
      {3, {1, 4, 7, 13, 19}, {1, 13, 19}, {1, 4, 7, 13, 19}},
      {8, {1, 4, 13, 19, 25}, {1, 13, 19, 25}, {1, 4, 13, 19, 25}},
  };
  auto walk = [&](const uzel* row) {
    std::vector<int> out;
    for (uzel* c = s.FirstCol; c; NextVisibleCell(s, row, c)) out.push_back(c->StartPos);
    return out;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scrollX);
    Wide(c.scrollX);
    EXPECT_EQ(walk(Row(1)), c.body);
    EXPECT_EQ(walk(Row(0)), c.header);
    EXPECT_EQ(walk(nullptr), c.rules);
  }
}

TEST_F(GridGeometryTest, SnapCurColToCursorFindsTheColumnUnderTheCursor) {
  Wide(0);
  struct Case { int row, col, cursorX, expected; };
  const Case cases[] = {
      {0, 2, 9, 2},    // the header cell over columns 2 and 3, cursor in column 2
      {0, 2, 15, 3},   // the same cell, cursor in column 3
      {0, 3, 8, 2},
      {1, 2, 15, 2},   // a body row keeps its column
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "row " << c.row << " cursor " << c.cursorX);
    s.CurRow = Row(c.row);
    s.CurCol = Col(c.col);
    s.CursorX = c.cursorX;
    EXPECT_EQ(SnapCurColToCursor(s), Col(c.expected));
    EXPECT_EQ(s.CurCol, Col(c.expected));
  }
}

TEST_F(GridTest, CursorFromCellOffsetByMode) {
  // Columns: fixed 1..4, a one-character column 4..6, a wide column 6..12.
  Build({1, 4, 6, 12}, {{1, 0, 4, 1, "|K |N|Wide |"}, {0, 0, 1, 3, "|A |x|hello|"}});
  struct Case { int col, mode, offset, pos; };
  const Case cases[] = {
      {1, 5, 1, 5},    // one-character cell: its own character, not its border
      {1, 5, 0, 5},
      {1, 4, 1, 5},
      {1, 1, 0, 5},
      {1, 1, 1, 5},
      {1, 3, 2, 5},    // past the end: back off the border
      {2, 1, 0, 7},
      {2, 1, 3, 9},
      {2, 3, 5, 11},
      {2, 3, 6, 11},
      {2, 4, 3, 9},
      {2, 5, 3, 10},
      {2, 5, 5, 11},
      {2, 7, 3, 99},   // another mode leaves the position alone
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "col " << c.col << " mode " << c.mode << " offset " << c.offset);
    s.CurRow = Row(1);
    s.CurCol = Col(c.col);
    int pos = 99;
    CursorFromCellOffset(s, c.mode, pos, c.offset);
    EXPECT_EQ(pos, c.pos);
  }
}

TEST_F(GridGeometryTest, CursorFromCellOffsetInScrolledCells) {
  Wide(3);
  struct Case { int row, col, cursorX, mode, offset, pos; };
  const Case cases[] = {
      {1, 2, 8, 4, 1, 8},     // the first scrollable column starts right of the fixed part
      {1, 2, 8, 5, 2, 9},     // its last character (line position 12), not the border
      {1, 3, 11, 1, 0, 11},   // column 13..19 starts at window position 11
      {1, 3, 11, 5, 5, 15},
      {1, 1, 5, 5, 1, 6},     // a fixed column never scrolls
      {0, 2, 8, 4, 1, 8},     // the header cell over columns 2 and 3
      {0, 2, 14, 5, 7, 15},
      {0, 4, 17, 1, 0, 17},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "row " << c.row << " col " << c.col << " mode " << c.mode);
    s.CurRow = Row(c.row);
    s.CurCol = Col(c.col);
    s.CursorX = c.cursorX;
    int pos = 0;
    CursorFromCellOffset(s, c.mode, pos, c.offset);
    EXPECT_EQ(pos, c.pos);
  }
}

}  // namespace
}  // namespace velk
