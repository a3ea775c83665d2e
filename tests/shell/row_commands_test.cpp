// The row and column commands of a table window and the tool-button states
// they set, driven through a session and the scripted platform.
#include "shell/row_commands.h"

#include <gtest/gtest.h>

#include "files/velk_format.h"
#include "model/editing.h"
#include "model/nodes.h"
#include "model/registry.h"
#include "support/scripted_platform.h"
#include "support/system_texts.h"
#include "support/tables.h"
#include "shell/display.h"
#include "shell/messages.h"

namespace velk::shell {
namespace {

using platform::MsgAnswer;
using platform::MsgButtons;
using platform::MsgIcon;
using test::Lines;
using test::RowSpec;
using Strings = std::vector<std::string>;

using test::text::kColumnQuestion;
using test::text::kNodeQuestion;
using test::text::kRowQuestion;

// Walks the Next chain i steps, so index 0 is the first node itself. A list that ends early gives
// null, as does a null start. Rows and columns are both chained through uzel::Next, which is why
// Row and Col can share it.
uzel* Nth(uzel* first, int i) {
  while (i-- > 0 && first) first = first->Next;
  return first;
}

using Command = CommandOutcome (*)(Session&);

// The members are public because the arrange lambdas of the refusal test reach s, Row and Col
// through a RowCommandsTest reference. A test body belongs to a derived class, and protected
// members would not be accessible to it through a reference to the base.
class RowCommandsTest : public ::testing::Test {
 public:
  void SetUp() override {
    ResetRegistry(s);
    s.CharWidth = 8;
    s.LineHeight = 18;
  }

  // A table record with the cursor in row `row`, column `col` (the cursor at
  // the cell's first character), its context loaded.
  okno2* Table(const std::vector<int>& borders, const std::vector<RowSpec>& rows, int row, int col,
               int viewCols = 74, int viewRows = 16) {
    // The default view of 74 columns and 16 rows fits the client size set below: (608 - 16) / 8 =
    // 74 characters and (316 - 16) / 18 = 16 whole lines, with the metrics from SetUp.
    okno2* w = test::BuildTable(s, borders, rows, false, viewCols, viewRows);
    w->Name = "Wnd1001";
    w->Kind = kKindTable;
    w->ClientW = 608;
    w->ClientH = 316;
    // Both indexes count from 0, header rows included, and must exist in the table: a column index
    // past the end would give null, which the cursor line below dereferences.
    w->CurRow = Nth(w->FirstRow, row);
    w->CurCol = Nth(w->FirstCol, col);
    // StartPos is the position of the cell's left border, so the first character is one further.
    // With borders 1, 4, 7, 12, column 2 starts at 7 and the cursor stands at 8.
    w->CursorX = w->CurCol->StartPos + 1;
    // The context is loaded after the cursor fields are set, so that it is taken from the finished
    // record. Tests that change the record afterwards either hand it straight to a command or load
    // again themselves.
    LoadContext(s);
    StoreContext(s);
    return w;
  }

  // Two fixed levels and a scrollable column:
  //   row 0 header; rows 1-3 root A (its child a a two-line group, then b);
  //   rows 4-5 root B (children c and d); row 6 root C with child e.
  okno2* Tree(int row, int col) {
    // In a row's numbers the first is the header line (0 for a body row), the second its place in
    // a group of lines, the third where its node starts: 1 for a root, 4 for a child, 7 for the
    // header. The fourth is the text line, which advances by one inside a group and by two between
    // nodes.
    return Table({1, 4, 7, 12},
                 {{1, 0, 7, 1, "|L1|L2|Name|"},
                  {0, 1, 1, 3, "|A |a |x1  |"},
                  {0, 2, 1, 4, "|  |  |x2  |"},
                  {0, 0, 4, 6, "|  |b |y   |"},
                  {0, 0, 1, 8, "|B |c |z   |"},
                  {0, 0, 4, 10, "|  |d |w   |"},
                  {0, 0, 1, 12, "|C |e |v   |"}},
                 row, col);
  }

  // The record as its file would hold it: every field, row and cell.
  std::string Bytes() {
    // A failed encoding is reported but does not stop the test; whatever text was produced is
    // still returned. The record encoded is the one current at the time of the call.
    std::string out, error;
    EXPECT_TRUE(EncodeVelkText(*s.CurWin, out, error)) << error;
    return out;
  }

  // Looked up afresh in the current record at every call, so after an insertion or deletion the
  // same index may name another node. Row(0) is the first header row.
  uzel* Row(int i) { return Nth(s.CurWin->FirstRow, i); }
  uzel* Col(int i) { return Nth(s.CurWin->FirstCol, i); }

  // Runs a command that must do nothing at all.
  void ExpectRefused(Command command) {
    // The state is captured here, after the caller has arranged its case, so the comparison covers
    // just what the command does. Modified is compared separately from the encoded text.
    const std::string before = Bytes();
    const std::uint8_t modified = s.CurWin->Modified;
    const CommandOutcome out = command(s);
    EXPECT_EQ(out.Repaint, 0);
    EXPECT_EQ(Bytes(), before);
    EXPECT_EQ(s.CurWin->Modified, modified);
    // A refusal must come before any question is asked. The list of shown messages has to be empty
    // on entry, so a test that has already answered a question clears it first.
    EXPECT_TRUE(p.messages.shown.empty());
  }

  // Expects exactly one message since the list was last cleared. The fatal size check keeps the
  // index below valid, but it leaves this helper alone and the calling test goes on.
  void ExpectAsked(MsgIcon icon, const char* text) {
    ASSERT_EQ(p.messages.shown.size(), 1u);
    EXPECT_EQ(p.messages.shown[0].text, text);
    EXPECT_EQ(p.messages.shown[0].icon, icon);
    EXPECT_EQ(p.messages.shown[0].buttons, MsgButtons::OkCancel);
  }

  // The platform is declared before the session because members are built in that order and the
  // session is constructed from it; at the end the session goes first.
  test::ScriptedPlatform p;
  Session s{p};
};

// ---- insert a row ----

TEST_F(RowCommandsTest, InsertRowAddsANodeBelowTheCurrentOne) {
  struct Case {
    const char* name;
    int row, col;
    Strings lines;
    int newRow;      // index of the new, current row
    int newNodePos;  // where its node starts
  };
  // The first two cases end with the same lines. Root A covers rows 1 to 3, so a new root after it
  // lands in row 4, just like a new child after row 3. The node position tells them apart: 4 for
  // the child level, 1 for the root level.
  const Case cases[] = {
      // In the scrollable column: a node of the last fixed level after the row.
      {"scrollable column", 3, 2,
       {"|L1|L2|Name|", "|A |a |x1  |", "|  |  |x2  |", "|  |b |y   |", "|  |  |    |", "|B |c |z   |",
        "|  |d |w   |", "|C |e |v   |"},
       4, 4},
      // In the first fixed column: a root after the whole of A.
      {"first level", 1, 0,
       {"|L1|L2|Name|", "|A |a |x1  |", "|  |  |x2  |", "|  |b |y   |", "|  |  |    |", "|B |c |z   |",
        "|  |d |w   |", "|C |e |v   |"},
       4, 1},
      // In a header row right of the fixed part: a further header line.
      {"header row", 0, 2,
       {"|L1|L2|Name|", "|  |  |    |", "|A |a |x1  |", "|  |  |x2  |", "|  |b |y   |", "|B |c |z   |",
        "|  |d |w   |", "|C |e |v   |"},
       1, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetRegistry(s);
    okno2* w = Tree(c.row, c.col);
    // Kept as a pointer from before the command, so the later check is that the very same column
    // node is current, not just one with the same index.
    uzel* const col = Col(c.col);
    const CommandOutcome out = InsertRowCommand(s);
    EXPECT_EQ(out.Repaint, kRepaintAfterInsert);
    EXPECT_TRUE(out.CaretHome);
    EXPECT_EQ(Lines(*w), c.lines);
    EXPECT_EQ(w->CurRow, Row(c.newRow));
    EXPECT_EQ(Row(c.newRow)->NodePos, c.newNodePos);
    EXPECT_EQ(w->CurCol, col);  // the column the command started in
    EXPECT_EQ(w->Modified, 1);
    EXPECT_TRUE(p.messages.shown.empty());
  }
}

TEST_F(RowCommandsTest, InsertRowIsRefusedWhereItCannotApply) {
  struct Case {
    const char* name;
    void (*arrange)(RowCommandsTest&);
  };
  // Each change is made to the table with the cursor at row 3, column 2, a place where the
  // insertion test shows the command succeeding. The change alone is therefore the cause of the
  // refusal.
  const Case cases[] = {
      {"button disabled", [](RowCommandsTest& t) { t.s.Shell.NewRow.Enabled = false; }},
      {"scrollable cell out of view (no edit box)",
       [](RowCommandsTest& t) {
         t.s.CurWin->ScrollX = 20;
         t.s.CurWin->ViewCols = 10;
       }},
      {"header row, cursor in the fixed part",
       [](RowCommandsTest& t) {
         t.s.CurWin->CurRow = t.Row(0);
         t.s.CurWin->CurCol = t.Col(0);
         t.s.CurWin->CursorX = 2;
       }},
      {"header row, cursor on the fixed part's border",
       [](RowCommandsTest& t) {
         // Position 7 is the border itself and still counts as the fixed part. At 8, one further,
         // the header case of the insertion test is accepted.
         t.s.CurWin->CurRow = t.Row(0);
         t.s.CurWin->CursorX = 7;
       }},
      {"header row, the view keeps no room",
       [](RowCommandsTest& t) {
         // Row 0 with the cursor at 8 is accepted in a view of 16 rows, so in this case it is the
         // height of two rows that refuses.
         t.s.CurWin->CurRow = t.Row(0);
         t.s.CurWin->CursorX = 8;
         t.s.CurWin->ViewRows = 2;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetRegistry(s);
    // The first case leaves the button off. Without turning it on again, the later cases could be
    // refused for that reason and would prove nothing about their own.
    s.Shell.NewRow.Enabled = true;
    Tree(3, 2);
    c.arrange(*this);
    ExpectRefused(&InsertRowCommand);
  }
}

// ---- delete a row or a node ----

TEST_F(RowCommandsTest, DeleteRowAsksAndCancelLeavesTheTableAsItWas) {
  struct Case {
    const char* name;
    int row, col;
    MsgIcon icon;
    const char* question;
    Strings after;  // after OK
  };
  // The icon follows the column and the question follows the number of rows. Column 0 holds an
  // inner level and gives a warning, columns 1 and 2 a plain confirmation; root C has a single
  // row, so its warning comes with the row question.
  const Case cases[] = {
      {"row in the scrollable column", 3, 2, MsgIcon::Confirmation, kRowQuestion,
       {"|L1|L2|Name|", "|A |a |x1  |", "|  |  |x2  |", "|B |c |z   |", "|  |d |w   |", "|C |e |v   |"}},
      {"row in the last fixed column", 5, 1, MsgIcon::Confirmation, kRowQuestion,
       {"|L1|L2|Name|", "|A |a |x1  |", "|  |  |x2  |", "|  |b |y   |", "|B |c |z   |", "|C |e |v   |"}},
      // From any row of the node: its whole node goes.
      {"node of several rows", 5, 0, MsgIcon::Warning, kNodeQuestion,
       {"|L1|L2|Name|", "|A |a |x1  |", "|  |  |x2  |", "|  |b |y   |", "|C |e |v   |"}},
      {"node of one row", 6, 0, MsgIcon::Warning, kRowQuestion,
       {"|L1|L2|Name|", "|A |a |x1  |", "|  |  |x2  |", "|  |b |y   |", "|B |c |z   |", "|  |d |w   |"}},
      {"first node", 3, 0, MsgIcon::Warning, kNodeQuestion,
       {"|L1|L2|Name|", "|B |c |z   |", "|  |d |w   |", "|C |e |v   |"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetRegistry(s);
    p.messages.shown.clear();
    okno2* w = Tree(c.row, c.col);
    const std::string before = Bytes();

    // Cancel comes first and OK second on the same record, so the second half also shows that a
    // cancelled deletion can simply be repeated with the same question.
    p.messages.answers = {MsgAnswer::Cancel};
    EXPECT_EQ(DeleteRowCommand(s).Repaint, 0);
    ExpectAsked(c.icon, c.question);
    EXPECT_EQ(Bytes(), before);
    EXPECT_EQ(w->Modified, 0);

    p.messages.shown.clear();
    p.messages.answers = {MsgAnswer::Ok};
    const CommandOutcome out = DeleteRowCommand(s);
    ExpectAsked(c.icon, c.question);
    EXPECT_EQ(out.Repaint, kRepaintAfterDelete);
    EXPECT_TRUE(out.CaretHome);
    EXPECT_EQ(Lines(*w), c.after);
    EXPECT_EQ(w->Modified, 1);
    EXPECT_EQ(s.CurWin, w);
    EXPECT_NE(w->CurRow, nullptr);
    // Header rows have a HeadNo from 1 up, so 0 means that the cursor ended on a body row. The
    // case of root C matters most: it removes the last row of the table, and the cursor has to
    // find another.
    EXPECT_EQ(w->CurRow->HeadNo, 0);
  }
}

TEST_F(RowCommandsTest, DeletingANodeThatCoversEveryBodyRowKeepsOneBlankRow) {
  // Root A owns all three body rows: the second and third start their nodes at 4, below it. The
  // cursor is in row 2, column 0, so the whole root is meant although it begins a row higher.
  okno2* w = Table({1, 4, 7, 12},
                   {{1, 0, 7, 1, "|L1|L2|Name|"},
                    {0, 0, 1, 3, "|A |a |x   |"},
                    {0, 0, 4, 5, "|  |b |y   |"},
                    {0, 0, 4, 7, "|  |c |z   |"}},
                   2, 0);
  p.messages.answers = {MsgAnswer::Ok};
  EXPECT_EQ(DeleteRowCommand(s).Repaint, kRepaintAfterDelete);
  ExpectAsked(MsgIcon::Warning, kNodeQuestion);
  EXPECT_EQ(Lines(*w), (Strings{"|L1|L2|Name|", "|  |  |    |"}));
  EXPECT_EQ(w->CurRow, w->LastRow);
  EXPECT_EQ(w->CurCol, w->FirstCol);
  // The blank row is a root of its own, starting at 1, and a single line rather than part of a
  // group.
  EXPECT_EQ(w->LastRow->NodePos, 1);
  EXPECT_EQ(w->LastRow->Seq, 0);
  EXPECT_EQ(w->ScrollY, 0);
  // The one body row left cannot go: the button is off, and the command
  // refuses even when it is sent.
  EXPECT_FALSE(s.Shell.CutRow.Enabled);
  s.Shell.CutRow.Enabled = true;
  // The question answered above is still in the list, and ExpectRefused accepts no message at all.
  p.messages.shown.clear();
  ExpectRefused(&DeleteRowCommand);
}

TEST_F(RowCommandsTest, DeleteRowIsRefusedWhereItCannotApply) {
  struct Case {
    const char* name;
    std::vector<RowSpec> rows;
    int row, col, cursorX;  // cursorX 0: the cell's first character
    bool buttonOn;
  };
  const std::vector<RowSpec> two = {{1, 0, 4, 1, "|L1|Name|"}, {0, 0, 1, 3, "|A |x   |"}, {0, 0, 1, 5, "|B |y   |"}};
  const std::vector<RowSpec> one = {{1, 0, 4, 1, "|L1|Name|"}, {0, 0, 1, 3, "|A |x   |"}};
  const std::vector<RowSpec> headers = {
      {1, 0, 4, 1, "|L1|Name|"}, {2, 0, 4, 2, "|  |sub |"}, {0, 0, 1, 4, "|A |x   |"}, {0, 0, 1, 6, "|B |y   |"}};
  // The row counts decide the second and third case: one body row, one header row. The last case
  // has two header lines and two body rows, so neither count stands in its way and the cursor in
  // the fixed part is what refuses.
  const Case cases[] = {
      {"button disabled", two, 1, 1, 0, false},
      {"the only body row", one, 1, 1, 0, true},
      {"the only header row", two, 0, 1, 0, true},
      {"header line from the fixed part", headers, 1, 0, 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetRegistry(s);
    Table({1, 4, 9}, c.rows, c.row, c.col);
    if (c.cursorX) s.CurWin->CursorX = c.cursorX;
    s.Shell.CutRow.Enabled = c.buttonOn;
    ExpectRefused(&DeleteRowCommand);
  }
}

TEST_F(RowCommandsTest, DeleteRowBelowTheViewOnlyTurnsTheButtonsOff) {
  okno2* w = Tree(6, 2);
  w->ViewRows = 5;
  // Taken after the view has been made shorter, so that this change is not mistaken for one made
  // by the command.
  const std::string before = Bytes();
  const CommandOutcome out = DeleteRowCommand(s);
  // The repaint code is the same as after a real deletion, so it does not tell a caller that a row
  // has gone. Here CaretHome stays false, the bytes are equal and no question was asked.
  EXPECT_EQ(out.Repaint, kRepaintAfterDelete);
  EXPECT_FALSE(out.CaretHome);
  EXPECT_EQ(Bytes(), before);
  EXPECT_TRUE(p.messages.shown.empty());
  for (const CommandState* b : {&s.Shell.NewRow, &s.Shell.NewCol, &s.Shell.CutRow, &s.Shell.CutCol})
    EXPECT_FALSE(b->Enabled);
}

// ---- insert a column ----

TEST_F(RowCommandsTest, InsertColumnAddsAColumnRightOfTheCurrentOne) {
  okno2* w = Tree(3, 2);
  const CommandOutcome out = InsertColumnCommand(s);
  EXPECT_EQ(out.Repaint, kRepaintAfterInsert);
  EXPECT_TRUE(out.CaretHome);
  EXPECT_EQ(Lines(*w)[3], "|  |b |y   | |");
  EXPECT_EQ(w->CurCol, w->LastCol);
  // The new column is one blank wide and brings its own right border: the old last border is at
  // 12, the blank at 13, the new border at 14.
  EXPECT_EQ(w->LastCol->EndPos, 14);
  EXPECT_EQ(w->Modified, 1);
  // Now there are two scrollable columns: either may be deleted.
  EXPECT_TRUE(s.Shell.CutCol.Enabled);
}

TEST_F(RowCommandsTest, InsertColumnIsRefusedWhereItCannotApply) {
  struct Case {
    const char* name;
    int row, col, cursorX;
    int lastEnd;  // where the last column ends
    int levelLock, viewCols;
    bool buttonOn;
  };
  const Case cases[] = {
      {"button disabled", 1, 2, 0, 12, 0, 74, false},
      {"the table reaches 255 characters", 1, 2, 0, 255, 0, 300, true},
      {"last fixed column with locked levels", 1, 1, 0, 12, 100, 74, true},
      {"header row, cursor in the fixed part", 0, 0, 2, 12, 0, 74, true},
      {"fixed column, the view is too narrow", 1, 0, 0, 12, 0, 12, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetRegistry(s);
    // The fixed text before the padding has 8 characters and the closing border is one more, hence
    // 9. For an end at 12 the padding is 3 blanks, for 255 it is 246.
    const std::string cell(static_cast<std::size_t>(c.lastEnd - 9), ' ');
    Table({1, 4, 7, c.lastEnd},
          {{1, 0, 7, 1, "|L1|L2|N" + cell + "|"}, {0, 0, 1, 3, "|A |a |x" + cell + "|"}}, c.row, c.col, c.viewCols);
    if (c.cursorX) s.CurWin->CursorX = c.cursorX;
    s.CurWin->LevelLock = static_cast<std::uint8_t>(c.levelLock);
    s.Shell.NewCol.Enabled = c.buttonOn;
    ExpectRefused(&InsertColumnCommand);
  }
  // One character narrower, the column goes in.
  ResetRegistry(s);
  const std::string cell(245, ' ');
  okno2* w = Table({1, 4, 7, 254}, {{1, 0, 7, 1, "|L1|L2|N" + cell + "|"}, {0, 0, 1, 3, "|A |a |x" + cell + "|"}},
                   1, 2, 300);
  EXPECT_EQ(InsertColumnCommand(s).Repaint, kRepaintAfterInsert);
  // The width is tested before the insertion: a table ending at 254 is accepted and grows by two
  // to 256, while one ending at 255 is refused above. The view of 300 columns keeps the view width
  // out of both cases.
  EXPECT_EQ(w->LastCol->EndPos, 256);
}

// ---- delete a column ----

TEST_F(RowCommandsTest, DeleteColumnAsksAndCancelLeavesTheTableAsItWas) {
  okno2* w = Table({1, 4, 7, 11, 15},
                   {{1, 0, 7, 1, "|L1|L2|Nam|Qty|"}, {0, 0, 1, 3, "|A |a |x  |1  |"}, {0, 0, 4, 5, "|  |b |y  |2  |"}},
                   1, 2);
  const std::string before = Bytes();
  p.messages.answers = {MsgAnswer::Cancel};
  EXPECT_EQ(DeleteColumnCommand(s).Repaint, 0);
  ExpectAsked(MsgIcon::Confirmation, kColumnQuestion);
  EXPECT_EQ(Bytes(), before);

  p.messages.shown.clear();
  p.messages.answers = {MsgAnswer::Ok};
  const CommandOutcome out = DeleteColumnCommand(s);
  ExpectAsked(MsgIcon::Confirmation, kColumnQuestion);
  EXPECT_EQ(out.Repaint, kRepaintAfterDelete);
  EXPECT_EQ(Lines(*w), (Strings{"|L1|L2|Qty|", "|A |a |1  |", "|  |b |2  |"}));
  EXPECT_EQ(w->Modified, 1);
  // Qty is now the only scrollable column: its button goes off.
  EXPECT_FALSE(s.Shell.CutCol.Enabled);

  // A fixed level left of the last one may go too.
  p.messages.shown.clear();
  p.messages.answers = {MsgAnswer::Ok};
  w->CurCol = w->FirstCol;
  // Turned on by hand, because the deletion above left it off for Qty and moving CurCol directly
  // does not work out the button states again.
  s.Shell.CutCol.Enabled = true;
  EXPECT_EQ(DeleteColumnCommand(s).Repaint, kRepaintAfterDelete);
  EXPECT_EQ(Lines(*w), (Strings{"|L2|Qty|", "|a |1  |", "|b |2  |"}));
}

TEST_F(RowCommandsTest, DeleteColumnIsRefusedWhereItCannotApply) {
  struct Case {
    const char* name;
    std::vector<int> borders;
    std::vector<RowSpec> rows;
    int row, col, cursorX;
    int levelLock;
    bool buttonOn;
  };
  const std::vector<int> b4 = {1, 4, 7, 11, 15};
  const std::vector<RowSpec> r4 = {{1, 0, 7, 1, "|L1|L2|Nam|Qty|"}, {0, 0, 1, 3, "|A |a |x  |1  |"}};
  const std::vector<RowSpec> spanning = {
      {1, 0, 7, 1, "|L1|L2|Title  |"}, {2, 0, 7, 2, "|  |  |Nam|Qty|"}, {0, 0, 1, 4, "|A |a |x  |1  |"}};
  // Column 1 is the last fixed one in b4 and column 3 the last of all. In the spanning table the
  // title cell runs from 7 to 15 without a border at 11, so no header cell in row 0 belongs to
  // column 2 alone.
  const Case cases[] = {
      {"button disabled", b4, r4, 1, 2, 0, 0, false},
      {"the last fixed column", b4, r4, 1, 1, 0, 0, true},
      {"the only fixed column", {1, 4, 8, 12}, {{1, 0, 4, 1, "|L1|Nam|Qty|"}, {0, 0, 1, 3, "|A |x  |1  |"}}, 1, 0, 0, 0,
       true},
      {"the only scrollable column", {1, 4, 7, 11}, {{1, 0, 7, 1, "|L1|L2|Nam|"}, {0, 0, 1, 3, "|A |a |x  |"}}, 1, 2,
       0, 0, true},
      {"header row, cursor in the fixed part", b4, r4, 0, 0, 2, 0, true},
      {"header cell spanning two columns", b4, spanning, 0, 2, 0, 0, true},
      {"locked levels, not the last column", b4, r4, 1, 2, 0, 100, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetRegistry(s);
    Table(c.borders, c.rows, c.row, c.col);
    if (c.cursorX) s.CurWin->CursorX = c.cursorX;
    s.CurWin->LevelLock = static_cast<std::uint8_t>(c.levelLock);
    s.Shell.CutCol.Enabled = c.buttonOn;
    ExpectRefused(&DeleteColumnCommand);
  }
  // With locked levels the last column may still go; in a header row a
  // column whose cell is its own.
  ResetRegistry(s);
  okno2* w = Table(b4, spanning, 1, 3);
  w->LevelLock = 100;
  p.messages.answers = {MsgAnswer::Ok};
  // Qty takes its 4 positions away, but the title still needs 5 characters. Its cell shrinks from
  // 7 to 5, and the remaining column grows from 3 to 5 to carry it, so the table ends at 13.
  EXPECT_EQ(DeleteColumnCommand(s).Repaint, kRepaintAfterDelete);
  // The spanning cell above gives up its trailing blanks.
  EXPECT_EQ(Lines(*w), (Strings{"|L1|L2|Title|", "|  |  |Nam  |", "|A |a |x    |"}));
}

// ---- the tool-button states ----

TEST_F(RowCommandsTest, ToolButtonStatesFollowTheCurrentTable) {
  struct Case {
    const char* name;
    int row, col, viewRows;
    bool newRow, cutRow, cutCol;
  };
  // In the last case the cursor is in row 6 of a view of 5 rows. Both insert buttons and the
  // column deletion are off, yet row deletion stays on; sending that command is what turns it off.
  const Case cases[] = {
      {"scrollable column", 3, 2, 16, true, true, false},  // the only scrollable column
      {"inner fixed column", 3, 0, 16, true, true, true},
      {"last fixed column", 3, 1, 16, true, true, false},
      {"cursor beyond the view", 6, 0, 5, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetRegistry(s);
    // Set to true beforehand so that the false values checked below must come from the call.
    s.Shell.Table.Enabled = s.Shell.InputBut.Enabled = true;
    Tree(c.row, c.col);
    s.CurWin->ViewRows = c.viewRows;
    // The view height was changed after Tree had loaded the context, and SetToolButtonStates is
    // called directly here, so the context is loaded again first.
    LoadContext(s);
    SetToolButtonStates(s, 2);
    EXPECT_EQ(s.Shell.NewRow.Enabled, c.newRow);
    EXPECT_EQ(s.Shell.NewCol.Enabled, c.newRow);
    EXPECT_EQ(s.Shell.CutRow.Enabled, c.cutRow);
    EXPECT_EQ(s.Shell.CutCol.Enabled, c.cutCol);
    EXPECT_FALSE(s.Shell.Table.Enabled);
    EXPECT_FALSE(s.Shell.InputBut.Enabled);
  }
  // A table of one body row: its row cannot go.
  ResetRegistry(s);
  Table({1, 4, 9}, {{1, 0, 4, 1, "|L1|Name|"}, {0, 0, 1, 3, "|A |x   |"}}, 1, 1);
  SetToolButtonStates(s, 2);
  EXPECT_FALSE(s.Shell.CutRow.Enabled);
  // A new frame.
  s.Shell.Open.Enabled = s.Shell.FileOpen1.Enabled = false;
  // State 1 is the one sent after a new table is made, 2 the one sent after a file is opened. In
  // state 1 both deletions are off whatever the table holds.
  SetToolButtonStates(s, 1);
  EXPECT_TRUE(s.Shell.NewRow.Enabled && s.Shell.NewCol.Enabled && s.Shell.Open.Enabled && s.Shell.FileOpen1.Enabled);
  EXPECT_FALSE(s.Shell.CutRow.Enabled || s.Shell.CutCol.Enabled || s.Shell.Table.Enabled || s.Shell.InputBut.Enabled);
}

}  // namespace
}  // namespace velk::shell
