#include <gtest/gtest.h>

#include "model/cp1251.h"
#include "model/editing.h"
#include "model/grid.h"
#include "model/nodes.h"
#include "model/registry.h"
#include "support/model_fixture.h"
#include "support/scripted_platform.h"
#include "support/tables.h"

namespace velk {
namespace {

using test::BuildTable;
using test::ExpectGridKept;
using test::Lines;
using test::RowSpec;
using test::Nth;
using Strings = std::vector<std::string>;

std::string Cp(const char* utf8) {
  std::string out;
  EXPECT_TRUE(Utf8ToCp1251(utf8, out));
  return out;
}

class CellsTest : public test::ModelTest {
 protected:
  // One fixed column and two scrollable ones, a header row and two root rows.
  okno2* Small() {
    okno2* w = BuildTable(s, {1, 4, 8, 11},
                          {{1, 0, 4, 1, "|L1|Nam|Qt|"},
                           {0, 0, 1, 3, "|A |abc|1 |"},
                           {0, 0, 1, 5, "|  |x  |  |"}},
                          false);
    w->ClientW = 608;
    w->ClientH = 316;
    LoadContext(s);
    return w;
  }

  // What the edit box reports after it inserted `c` at caret `caret` of the
  // cell text shown: the caret stands after the new character, and CursorX
  // names it (cell start + caret - 1, kept off the border).
  void Type(uzel* row, uzel* col, int caret, char c) {
    s.CurRow = row;
    s.CurCol = col;
    const int start = col->StartPos + 1 - (col->Seq == 0 ? s.ScrollX : 0);
    // The edit box holds the cell's text as it is shown, trailing blanks too.
    std::string shown = row->Text.substr(static_cast<std::size_t>(col->StartPos), static_cast<std::size_t>(col->EndPos - col->StartPos - 1));
    shown.insert(static_cast<std::size_t>(caret - 1), 1, c);
    s.CursorX = start + caret - 1;
    if (row->At(s.CursorX + (col->Seq == 0 ? s.ScrollX : 0)) == kBorder) --s.CursorX;
    uzel* r = row;
    uzel* k = col;
    WriteCellText(s, shown, r, k, caret, c);
  }
};

TEST_F(CellsTest, GetCellTextTrimsAndReadsWholeHeaderCells) {
  BuildTable(s, {1, 4, 11, 15},
             {{1, 0, 4, 1, "|Hd|Title     |"},
              {2, 0, 4, 2, "|  |Sub   |Q  |"},
              {0, 0, 1, 4, "|A |  abc |7  |"}});
  struct Case { int row; int col; const char* text; };
  const Case cases[] = {
      {2, 1, "abc"},    // blanks on both sides go
      {0, 1, "Title"},  // a header cell spanning two columns, asked for its first
      {0, 2, "Title"},  // ... and for its second
      {1, 1, "Sub"},
      {1, 2, "Q"},
      {2, 0, "A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "row " << c.row << " col " << c.col);
    EXPECT_EQ(GetCellText(Row(c.row), Col(c.col)), c.text);
  }
  EXPECT_EQ(GetCellText(nullptr, Col(0)), "");
  EXPECT_EQ(GetCellText(Row(0), nullptr), "");
}

TEST_F(CellsTest, FindColumnByNameSearchesTheNamesRowFromTheFirstColumn) {
  const std::string price = Cp("ЦЕНА");
  BuildTable(s, {1, 5, 13, 19},
             {{1, 0, 5, 1, "|   |       |     |"},
              {0, 0, 1, 3, "|Key| " + price + "  |Qty  |"},
              {0, 0, 1, 5, "|k1 |12     |3    |"}});
  uzel* col = Col(2);  // the search starts at the first column whatever col is
  std::string name = Cp("Цена");
  EXPECT_TRUE(FindColumnByName(name, Row(2), col));
  EXPECT_EQ(col, Col(1));
  EXPECT_EQ(name, price);  // upper-cased in place

  std::string key = "key";
  EXPECT_TRUE(FindColumnByName(key, Row(0), col));
  EXPECT_EQ(col, Col(0));

  std::string missing = "Sum";
  EXPECT_FALSE(FindColumnByName(missing, Row(1), col));
  EXPECT_EQ(col, Col(0));
  EXPECT_EQ(missing, "SUM");

  // An empty name names no column, not the first empty names cell.
  std::string empty;
  EXPECT_FALSE(FindColumnByName(empty, Row(1), col));
}

TEST_F(CellsTest, IsCellBlankLooksAtTheCellUnderTheCurrentColumn) {
  Small();
  s.CurCol = Col(1);
  EXPECT_FALSE(IsCellBlank(s, Row(1)));
  EXPECT_FALSE(IsCellBlank(s, Row(2)));
  s.CurCol = Col(2);
  EXPECT_TRUE(IsCellBlank(s, Row(2)));
  EXPECT_EQ(s.CurCol, Col(2));
}

TEST_F(CellsTest, SetCellTextWidensAndNarrowsTheColumnInEveryLine) {
  okno2* w = Small();
  s.VisCols = 11;
  SetCellText(s, "hello", Row(1), Col(1));
  EXPECT_EQ(Lines(*w), (Strings{"|L1|Nam  |Qt|",
                                "|A |hello|1 |",
                                "|  |x    |  |"}));
  EXPECT_EQ(test::Borders(*w), (std::vector<int>{1, 4, 10, 13}));
  EXPECT_EQ(s.VisCols, 13);
  ExpectGridKept(s);

  // A short text: the column narrows to the widest of the other lines.
  SetCellText(s, "z", Row(1), Col(1));
  EXPECT_EQ(Lines(*w), (Strings{"|L1|Nam|Qt|",
                                "|A |z  |1 |",
                                "|  |x  |  |"}));
  EXPECT_EQ(test::Borders(*w), (std::vector<int>{1, 4, 8, 11}));
  EXPECT_EQ(s.VisCols, 11);
}

TEST_F(CellsTest, SetCellTextKeepsTheWidthAnotherLineFills) {
  okno2* w = Small();
  SetCellText(s, "12345", Row(2), Col(1));
  SetCellText(s, "hello", Row(1), Col(1));
  SetCellText(s, "z", Row(1), Col(1));
  EXPECT_EQ(Lines(*w), (Strings{"|L1|Nam  |Qt|",
                                "|A |z    |1 |",
                                "|  |12345|  |"}));
  // An empty text empties the cell; a one-character column keeps one position.
  SetCellText(s, "", Row(1), Col(2));
  SetCellText(s, "", Row(0), Col(2));
  EXPECT_EQ(Lines(*w), (Strings{"|L1|Nam  | |",
                                "|A |z    | |",
                                "|  |12345| |"}));
  ExpectGridKept(s);
}

TEST_F(CellsTest, SetCellTextWritesATextWithBlanksWhole) {
  // Money form: its blank is part of the text, not free space in the cell.
  okno2* w = Small();
  SetCellText(s, "1 234,50", Row(1), Col(2));
  EXPECT_EQ(Lines(*w), (Strings{"|L1|Nam|Qt      |",
                                "|A |abc|1 234,50|",
                                "|  |x  |        |"}));
  EXPECT_EQ(GetCellText(Row(1), Col(2)), "1 234,50");
  // Blanks inside and at the end of a shorter text.
  SetCellText(s, "a  b ", Row(2), Col(1));
  EXPECT_EQ(GetCellText(Row(2), Col(1)), "a  b");
  EXPECT_EQ(Row(2)->Text.substr(4, 5), "a  b ");
  ExpectGridKept(s);
}

// SetCellText against its steps done one by one: the cell emptied by a
// deletion at its start per position, then the text put by the replace key,
// in an unscrolled view as wide as any table. Both must leave the same
// lines, borders, node positions and visible width.
TEST_F(CellsTest, SetCellTextGivesWhatItsStepsOneByOneGive) {
  struct Case {
    const char* name;
    std::vector<int> borders;
    std::vector<RowSpec> rows;
    int row, col;
    const char* text;
  };
  const std::vector<RowSpec> small = {{1, 0, 4, 1, "|L1|Nam|Qt|"}, {0, 0, 1, 3, "|A |abc|1 |"}, {0, 0, 1, 5, "|  |x  |  |"}};
  const std::vector<RowSpec> spanning = {{1, 0, 4, 1, "|Hd|Title    |"},
                                         {2, 0, 4, 2, "|  |ab |cd   |"},
                                         {0, 0, 1, 4, "|A |abc|1    |"},
                                         {0, 0, 1, 6, "|  |x  |22   |"}};
  const std::vector<RowSpec> tree = {{1, 0, 8, 1, "|L1 |L2|Code  |"},
                                     {0, 1, 1, 3, "|A  |a |K1    |"},
                                     {0, 2, 1, 4, "|   |  |K22   |"},
                                     {0, 0, 5, 6, "|   |b |      |"},
                                     {0, 0, 1, 8, "|Bcd|c |K3    |"}};
  // A title over the whole table, as every base has, and one that spans the
  // scrollable columns only; the second has fewer blanks at its end than the
  // column could narrow by.
  const std::vector<RowSpec> titled = {{1, 0, 4, 1, "|Title of all    |"},
                                       {0, 0, 1, 3, "|A |abc   |1     |"},
                                       {0, 0, 1, 5, "|  |x     |22    |"}};
  const std::vector<RowSpec> titledTight = {{1, 0, 4, 1, "|Hd|Long titlex  |"},
                                            {0, 0, 1, 3, "|A |ab    |1     |"},
                                            {0, 0, 1, 5, "|  |x     |      |"}};
  // A header line out of step with the columns: its border falls inside the
  // last column.
  const std::vector<RowSpec> crooked = {{1, 0, 4, 1, "|Hd|Title    |   |"},
                                        {0, 0, 1, 3, "|A |abc   |1     |"},
                                        {0, 0, 1, 5, "|  |x     |22    |"}};
  const Case cases[] = {
      {"under a title over all, narrows", {1, 4, 11, 18}, titled, 1, 1, "q"},
      {"under a title over all, widens", {1, 4, 11, 18}, titled, 2, 1, "a longer text"},
      {"under a title over all, a level", {1, 4, 11, 18}, titled, 1, 0, "ROOT"},
      {"under a title over all, the last column", {1, 4, 11, 18}, titled, 2, 2, ""},
      {"a title with few blanks at its end", {1, 4, 11, 18}, titledTight, 1, 1, ""},
      {"a title with few blanks at its end, widens", {1, 4, 11, 18}, titledTight, 2, 1, "seven77"},
      {"a header line out of step", {1, 4, 11, 18}, crooked, 1, 1, ""},
      {"widens", {1, 4, 8, 11}, small, 1, 1, "hello"},
      {"narrows", {1, 4, 8, 11}, small, 2, 1, ""},
      {"stays", {1, 4, 8, 11}, small, 1, 1, "xyz"},
      {"fixed column", {1, 4, 8, 11}, small, 2, 0, "LONGER"},
      {"money form", {1, 4, 8, 11}, small, 1, 2, "1 234,50"},
      {"under a spanning header cell", {1, 4, 8, 14}, spanning, 3, 2, "x"},
      {"under a spanning header cell, wider", {1, 4, 8, 14}, spanning, 2, 2, "123456789"},
      {"a column the header line spans", {1, 4, 8, 14}, spanning, 2, 1, "wide text"},
      {"a header cell", {1, 4, 8, 14}, spanning, 1, 2, "c"},
      {"narrows then widens", {1, 5, 8, 15}, tree, 1, 2, "ABCDEFGHIJ"},
      {"narrows and widens back to the same width", {1, 5, 8, 15}, tree, 1, 2, "ABCDEF"},
      {"as wide as a column under a title over all", {1, 4, 11, 18}, titled, 1, 1, "sixsix"},
      {"a level: node positions move", {1, 5, 8, 15}, tree, 4, 0, "B"},
      {"a level, wider", {1, 5, 8, 15}, tree, 1, 0, "ROOT A"},
      {"a group's second line", {1, 5, 8, 15}, tree, 2, 2, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One by one.
    okno2* steps = BuildTable(s, c.borders, c.rows);
    {
      s.ScrollX = s.ScrollY = 0;
      steps->ViewCols = steps->ViewRows = 32000;
      uzel* row = Row(c.row);
      uzel* col = Col(c.col);
      s.CurRow = row;
      s.CurCol = col;
      s.CursorY = NodeIndex(row) + 1;
      uzel* last = col;
      const int start = row->HeadNo != 0 ? HeadCellSpan(last, row) : col->StartPos + 1;
      int end = start;
      while (row->At(end) != kBorder) ++end;
      for (int i = start; i < end; ++i) {
        s.CursorX = start;
        int code = kDeleteCode;
        DeleteCharAt(s, code);
      }
      s.CursorX = col->StartPos + 1;
      WriteCellText(s, c.text, row, col, 0, kKeyReplace);
      steps->ViewCols = 77;
      steps->ViewRows = 19;
      s.VisCols = std::min(s.VisCols, 77);
    }
    const Strings stepLines = Lines(*steps);
    const std::vector<int> stepBorders = test::Borders(*steps);
    std::vector<int> stepNodePos;
    for (const uzel* r = steps->FirstRow; r; r = r->Next) stepNodePos.push_back(r->NodePos);
    const int stepVisCols = s.VisCols;

    // At once.
    okno2* w = BuildTable(s, c.borders, c.rows);
    SetCellText(s, c.text, Row(c.row), Col(c.col));
    EXPECT_EQ(Lines(*w), stepLines);
    EXPECT_EQ(test::Borders(*w), stepBorders);
    std::vector<int> nodePos;
    for (const uzel* r = w->FirstRow; r; r = r->Next) nodePos.push_back(r->NodePos);
    EXPECT_EQ(nodePos, stepNodePos);
    EXPECT_EQ(s.VisCols, stepVisCols);
    EXPECT_EQ(GetCellText(Row(c.row), Col(c.col)), c.text);
    ExpectGridKept(s);
  }
}

TEST_F(CellsTest, TheBorderByteIsNeverWrittenIntoACell) {
  okno2* w = Small();
  SetCellText(s, std::string("a") + kBorder + "b", Row(1), Col(1));
  EXPECT_EQ(Lines(*w)[1], "|A |ab |1 |");
  Type(Row(1), Col(1), 1, kBorder);
  EXPECT_EQ(Lines(*w)[1], "|A |ab |1 |");
  ExpectGridKept(s);
}

TEST_F(CellsTest, SetCellTextLeavesTheColumnWrittenCurrentAndTheRowAsItWas) {
  okno2* w = Small();
  s.CurRow = Row(2);
  s.CurCol = Col(0);
  StoreContext(s);
  SetCellText(s, "q", Row(1), Col(2));
  EXPECT_EQ(s.CurRow, Row(2));
  EXPECT_EQ(s.CurCol, Col(2));
  EXPECT_EQ(w->CurCol, Col(2));  // stored
  EXPECT_EQ(w->CurRow, Row(2));
  EXPECT_EQ(s.ScrollX, 0);
  EXPECT_EQ(w->ViewCols, 77);
  EXPECT_EQ(w->ViewRows, 19);
  EXPECT_EQ(GetCellText(Row(1), Col(2)), "q");
}

TEST_F(CellsTest, SetCellTextKeepsTheScrollOfATableWiderThanTheView) {
  okno2* w = BuildTable(s, {1, 4, 8, 11},
                        {{1, 0, 4, 1, "|L1|Nam|Qt|"},
                         {0, 0, 1, 3, "|A |abc|1 |"}},
                        false, 9, 19);
  w->ScrollX = 2;
  LoadContext(s);
  ASSERT_EQ(s.ScrollX, 2);
  SetCellText(s, "long", Row(1), Col(2));
  EXPECT_EQ(s.ScrollX, 2);
  EXPECT_EQ(w->ViewCols, 9);
  EXPECT_EQ(s.VisCols, 9);
}

TEST_F(CellsTest, SetCellTextIntoAnotherTableLeavesTheCurrentOneAlone) {
  okno2* other = BuildTable(s, {1, 4, 7}, {{1, 0, 4, 1, "|K |V |"}, {0, 0, 1, 3, "|k |v |"}}, false);
  okno2* w = Small();
  const int visCols = s.VisCols;
  uzel* row = Nth(other->FirstRow, 1);
  uzel* col = other->LastCol;
  SetCellText(s, "value", row, col);
  EXPECT_EQ(Lines(*other), (Strings{"|K |V    |", "|k |value|"}));
  EXPECT_EQ(other->LastCol->EndPos, 10);
  EXPECT_EQ(s.FirstRow, w->FirstRow);
  EXPECT_EQ(s.LastCol, w->LastCol);
  EXPECT_EQ(s.CurCol, w->FirstCol);
  EXPECT_EQ(s.VisCols, visCols);
  EXPECT_EQ(Lines(*w), (Strings{"|L1|Nam|Qt|", "|A |abc|1 |", "|  |x  |  |"}));
}

TEST_F(CellsTest, TypingIntoACellWithRoomInsertsTheCharacter) {
  okno2* w = Small();
  Type(Row(2), Col(1), 2, 'y');  // "x  " -> "xy "
  Type(Row(2), Col(1), 1, '>');  // before everything
  EXPECT_EQ(Lines(*w)[2], "|  |>xy|  |");
  EXPECT_EQ(test::Borders(*w), (std::vector<int>{1, 4, 8, 11}));
}

TEST_F(CellsTest, TypingIntoAFullCellWidensItsColumnInEveryRow) {
  okno2* w = Small();
  s.VisCols = 11;
  Type(Row(1), Col(1), 4, 'd');  // at the end
  EXPECT_EQ(Lines(*w), (Strings{"|L1|Nam |Qt|",
                                "|A |abcd|1 |",
                                "|  |x   |  |"}));
  EXPECT_EQ(test::Borders(*w), (std::vector<int>{1, 4, 9, 12}));
  EXPECT_EQ(s.VisCols, 12);
  Type(Row(1), Col(1), 2, 'X');  // in the middle of the full cell
  EXPECT_EQ(Lines(*w)[1], "|A |aXbcd|1 |");
  // A full fixed cell widens the fixed part: the rows' node positions follow.
  Type(Row(1), Col(0), 2, 'Z');
  Type(Row(1), Col(0), 3, 'W');
  EXPECT_EQ(Lines(*w), (Strings{"|L1 |Nam  |Qt|",
                                "|AZW|aXbcd|1 |",
                                "|   |x    |  |"}));
  EXPECT_EQ(s.FirstRow->NodePos, 5);
  EXPECT_EQ(Row(1)->NodePos, 1);
  ExpectGridKept(s);
}

TEST_F(CellsTest, TypingIntoAScrolledColumnUsesWindowPositions) {
  okno2* w = BuildTable(s, {1, 4, 8, 12},
                        {{1, 0, 4, 1, "|L1|Nam|Qty|"},
                         {0, 0, 1, 3, "|A |abc|1  |"}},
                        false, 9, 19);
  w->ScrollX = 1;
  LoadContext(s);
  ASSERT_EQ(s.ScrollX, 1);
  Type(Row(1), Col(2), 2, '5');  // "1  " -> "15 "
  EXPECT_EQ(Lines(*w)[1], "|A |abc|15 |");
}

TEST_F(CellsTest, BackspaceAndDeleteRemoveTheCharacterTheEditBoxRemoved) {
  okno2* w = Small();
  s.CurRow = Row(1);
  s.CurCol = Col(1);
  // Backspace after "ab": the box holds "ac", caret 1, CursorX names the 'b'.
  s.CursorX = 6;
  uzel* r = Row(1);
  uzel* c = Col(1);
  WriteCellText(s, "ac ", r, c, 1, kKeyBackspace);
  EXPECT_EQ(Lines(*w)[1], "|A |ac |1 |");
  s.CursorX = 5;
  WriteCellText(s, "c  ", r, c, 0, kKeyDelete);
  EXPECT_EQ(Lines(*w)[1], "|A |c  |1 |");
  // A cleared edit box blanks the cell; the column keeps its width.
  WriteCellText(s, "", r, c, 0, kKeyBackspace);
  EXPECT_EQ(Lines(*w)[1], "|A |   |1 |");
  ExpectGridKept(s);
}

TEST_F(CellsTest, PasteInsertsTheClipboardAtTheCaretAndCutTakesItOut) {
  okno2* w = Small();
  s.CurRow = Row(1);
  s.CurCol = Col(1);
  uzel* r = Row(1);
  uzel* c = Col(1);
  s.CellClipboard = "XY";
  WriteCellText(s, s.CellClipboard, r, c, 1, kKeyPaste);
  EXPECT_EQ(Lines(*w)[1], "|A |aXYbc|1 |");
  WriteCellText(s, s.CellClipboard, r, c, 1, kKeyPaste);  // twice: twice the text
  EXPECT_EQ(Lines(*w)[1], "|A |aXYXYbc|1 |");
  // Cut: the column narrows back as far as the other lines allow.
  WriteCellText(s, s.CellClipboard, r, c, 3, kKeyCut);
  EXPECT_EQ(Lines(*w), (Strings{"|L1|Nam  |Qt|",
                                "|A |aXYbc|1 |",
                                "|  |x    |  |"}));
  ExpectGridKept(s);
  // Nothing to paste: nothing changes.
  s.CellClipboard.clear();
  WriteCellText(s, "", r, c, 0, kKeyPaste);
  EXPECT_EQ(Lines(*w)[1], "|A |aXYbc|1 |");
}

TEST_F(CellsTest, PasteIntoACellWithLeadingBlanksDoesNotRepeatItsText) {
  okno2* w = BuildTable(s, {1, 4, 9}, {{1, 0, 4, 1, "|L1|    |"}, {0, 0, 1, 3, "|A |   a|"}});
  s.CurRow = Nth(w->FirstRow, 1);
  s.CurCol = w->LastCol;
  uzel* r = s.CurRow;
  uzel* c = s.CurCol;
  s.CellClipboard = "X";
  WriteCellText(s, "X", r, c, 1, kKeyPaste);
  EXPECT_EQ(Lines(*w), (Strings{"|L1|  |", "|A |aX|"}));
}

TEST_F(CellsTest, SubExtentMovesOnWhileTheColumnsGiveTheSameCell) {
  // Root A spans two lines in the first column; its child a is a two-line
  // group, so the second column and the scrollable one give the same cell.
  BuildTable(s, {1, 4, 7, 11},
             {{1, 0, 7, 1, "|  |  |   |"},
              {0, 1, 1, 3, "|A |a |x  |"},
              {0, 2, 1, 4, "|  |  |y  |"},
              {0, 0, 4, 6, "|  |b |z  |"}});
  uzel* bottom = Row(1);
  uzel* top = nullptr;
  uzel* col = Col(0);
  SubExtent(s, bottom, top, col);
  EXPECT_EQ(top, Row(1));
  EXPECT_EQ(bottom, Row(2));
  EXPECT_EQ(col, Col(1));

  bottom = Row(1);
  col = Col(1);
  SubExtent(s, bottom, top, col);  // the columns run out on the same cell
  EXPECT_EQ(top, Row(1));
  EXPECT_EQ(bottom, Row(2));
  EXPECT_EQ(col, Col(2));
}

}  // namespace
}  // namespace velk
