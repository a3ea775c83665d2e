/*
 * Checks the list of window records and the context that mirrors the current one. Records are
 * created at the end of the list, found by name or file and deleted by name, and each of these
 * steps decides which record is current afterwards. LoadContext reads the current record into s
 * and derives the visible rows, columns and cursor line from its scroll and view sizes;
 * StoreContext writes the context back. The tests therefore set fields of the record before a
 * load, or fields of s before a store. Where rows are many, the derived rows are compared with
 * plain walks along the list.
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
using test::Nth;
using test::RowSpec;

class RegistryTest : public test::ModelTest {
 protected:
  // A new record becomes current, so the name can be set through CurWin. Code 1 would otherwise
  // leave every record with the same name, "0000".
  okno2* Add(const std::string& name) {
    CreateWindowRecord(s, 1);
    s.CurWin->Name = name;
    return s.CurWin;
  }
  // Follows the NextWin links from the head, so the result shows the order of the list as well as
  // its content.
  std::vector<std::string> Names() const {
    std::vector<std::string> out;
    for (okno2* w = s.FirstWin; w; w = w->NextWin) out.push_back(w->Name);
    return out;
  }
};

// The test calls nothing itself: it looks at the state the fixture leaves before each test, a list
// of one record.
TEST_F(RegistryTest, ResetLeavesOnlyTheCommandRecord) {
  ASSERT_EQ(s.FirstWin, s.LastWin);
  EXPECT_EQ(s.CurWin->Name, "KMND");
  EXPECT_EQ(s.CurWin->Kind, 0);
  EXPECT_EQ(s.CurWin->BaseState, -1);
  EXPECT_EQ(s.CurWin->ViewCols, 77);
  EXPECT_EQ(s.CurWin->ViewRows, 19);
}

TEST_F(RegistryTest, CreateCodesGiveTheirNamesAndViews) {
  // The character size has to be set before the records are created, because the grid is computed
  // from it: 77 columns of 8 give 616, 19 lines of 16 give 304. Code 40 takes 32000 for both sides
  // instead.
  s.CharWidth = 8;
  s.LineHeight = 16;
  struct Case { std::uint8_t code; const char* name; int kind; int view; int gridW; int gridH; };
  const Case cases[] = {
      {1, "0000", 0, 77, 77 * 8, 19 * 16},
      {5, "KMND", 0, 77, 77 * 8, 19 * 16},
      {7, "", 0, 77, 77 * 8, 19 * 16},
      {40, "0000", 40, 32000, 32000, 32000},
  };
  for (const Case& c : cases) {
    // The cast makes the trace print a number; a std::uint8_t would be printed as a character.
    SCOPED_TRACE(int(c.code));
    okno2* before = s.LastWin;
    CreateWindowRecord(s, c.code);
    ASSERT_NE(s.CurWin, before);
    EXPECT_EQ(s.CurWin, s.LastWin);
    // The new record is linked behind the old tail, whatever its code.
    EXPECT_EQ(s.CurWin->PrevWin, before);
    EXPECT_EQ(s.CurWin->Name, c.name);
    EXPECT_EQ(s.CurWin->Kind, c.kind);
    EXPECT_EQ(s.CurWin->ViewCols, c.view);
    EXPECT_EQ(s.CurWin->GridW, c.gridW);
    EXPECT_EQ(s.CurWin->GridH, c.gridH);
    EXPECT_EQ(s.CurWin->BaseState, -1);
    EXPECT_EQ(s.CurWin->Handle, 0);
    EXPECT_EQ(s.CurWin->Modified, 0);
  }
}

TEST_F(RegistryTest, CreateCodeZeroOnlyDropsAddrLines) {
  okno2* w = Add("a");
  w->AddrLines = std::make_unique<std::vector<std::string>>(std::vector<std::string>{"x"});
  // Code 0 adds no record; it works on the current one and leaves the list as it was.
  CreateWindowRecord(s, 0);
  EXPECT_EQ(s.CurWin, w);
  EXPECT_EQ(s.LastWin, w);
  EXPECT_EQ(w->AddrLines, nullptr);
  EXPECT_EQ(Names(), (std::vector<std::string>{"KMND", "a"}));
}

TEST_F(RegistryTest, FailedSearchLeavesTheLastRecordCurrent) {
  Add("a");
  Add("b");
  s.CurWin = s.FirstWin;
  // FindWindow returns true when the name is not found. It then leaves the last record current, so
  // a caller must test the result before using CurWin.
  EXPECT_TRUE(FindWindow(s, "GNRL"));
  EXPECT_EQ(s.CurWin, s.LastWin);
  EXPECT_FALSE(FindWindow(s, "a"));
  EXPECT_EQ(s.CurWin->Name, "a");
  EXPECT_TRUE(FindWindow(s, "A")) << "names compare case-sensitively";

  char op = 'O';
  s.CurWin = s.FirstWin;
  // op is also the answer: 'O' goes in, and 'N' comes back when no record has the name, 'Y' when
  // one was deleted.
  WinListOp(s, op, "none", nullptr);
  EXPECT_EQ(op, 'N');
  EXPECT_EQ(s.CurWin, s.LastWin);
  EXPECT_EQ(Names(), (std::vector<std::string>{"KMND", "a", "b"}));
}

TEST_F(RegistryTest, DeletingMakesTheRightNeighbourCurrent) {
  struct Case { const char* del; std::vector<std::string> left; const char* current; };
  const Case cases[] = {
      {"KMND", {"a", "b"}, "a"},   // first: the next one, last stays
      {"a", {"KMND", "b"}, "b"},   // inner: the next one
      {"b", {"KMND", "a"}, "a"},   // last: the previous one
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.del);
    ResetRegistry(s);
    Add("a");
    okno2* b = Add("b");
    char op = 'O';
    WinListOp(s, op, c.del, nullptr);
    EXPECT_EQ(op, 'Y');
    EXPECT_EQ(Names(), c.left);
    EXPECT_EQ(s.CurWin->Name, c.current);
    EXPECT_EQ(s.FirstWin->PrevWin, nullptr);
    EXPECT_EQ(s.LastWin->NextWin, nullptr);
    // b is the tail only while it has not been deleted itself. The conversion to std::string
    // compares the text, not the two pointers.
    if (std::string(c.del) != "b") {
      EXPECT_EQ(s.LastWin, b);
    }
  }
  char op = 'O';
  ResetRegistry(s);
  // Deleting the only record leaves no neighbour, so head, tail and current all become null.
  WinListOp(s, op, "KMND", nullptr);
  EXPECT_EQ(s.FirstWin, nullptr);
  EXPECT_EQ(s.LastWin, nullptr);
  EXPECT_EQ(s.CurWin, nullptr);
  // A search in the empty list has to report failure too, with no last record to fall back on.
  EXPECT_TRUE(FindWindow(s, "KMND"));
}

TEST_F(RegistryTest, DeletingTheCurrentTableClearsTheContext) {
  BuildTable(s, {1, 4, 8}, {{1, 0, 4, 1, "|ab|cd |"}, {0, 0, 1, 3, "|x |y  |"}});
  s.CurWin->Name = "t";
  ASSERT_NE(s.FirstRow, nullptr);
  char op = 'O';
  WinListOp(s, op, "t", nullptr);
  // The context held pointers into the deleted table, and any of them left in place would point to
  // freed nodes.
  EXPECT_EQ(s.FirstRow, nullptr);
  EXPECT_EQ(s.CurRow, nullptr);
  EXPECT_EQ(s.FirstCol, nullptr);
  EXPECT_EQ(s.TopRow, nullptr);
}

TEST_F(RegistryTest, FindByFileComparesExactlyAndKeepsCurrentOnFailure) {
  okno2* a = Add("a");
  a->FileName = "/home/u/a.orv";
  okno2* b = Add("b");
  // The result is the other way round from FindWindow: true means found. A failed search also
  // keeps the current record instead of moving to the last.
  EXPECT_FALSE(FindWindowByFile(s, "/home/u/A.orv"));
  EXPECT_EQ(s.CurWin, b);
  EXPECT_TRUE(FindWindowByFile(s, "/home/u/a.orv"));
  EXPECT_EQ(s.CurWin, a);
}

// A header row and five body rows, the fixed part ending at position 4.
std::vector<RowSpec> FiveRows() {
  // Each line is 13 characters wide to match the borders {1, 4, 13}, and LineNo goes up by 2
  // because each row is a group of its own.
  return {{1, 0, 4, 1, "|Lv|Text    |"},
          {0, 0, 1, 3, "|a |one     |"},
          {0, 0, 1, 5, "|b |two     |"},
          {0, 0, 1, 7, "|c |three   |"},
          {0, 0, 1, 9, "|d |four    |"},
          {0, 0, 1, 11, "|e |five    |"}};
}

TEST_F(RegistryTest, LoadContextResetsScrollWhenTheTableFits) {
  s.CharWidth = 8;
  okno2* w = BuildTable(s, {1, 4, 13}, FiveRows(), false, 74, 19);
  // A scroll left in the record from earlier is put in before the load. Six rows fit into 19 and
  // 13 columns into 74, so the load sets both back to 0 in the record as well.
  w->ScrollX = 3;
  w->ScrollY = 2;
  w->ClientW = 608;
  LoadContext(s);
  EXPECT_EQ(w->ScrollX, 0);
  EXPECT_EQ(w->ScrollY, 0);
  EXPECT_EQ(s.VisRows, 6);
  EXPECT_EQ(s.VisCols, 13);
  EXPECT_EQ(w->GridW, 13 * 8 - 4);
}

TEST_F(RegistryTest, GridWidthFollowsTheClientWidth) {
  s.CharWidth = 8;
  s.LineHeight = 16;
  struct Case { int lastEnd; int viewCols; int clientW; int gridW; };
  const Case cases[] = {
      {40, 74, 608, 316},   // the whole width fits: 40 x 8 - 4
      {80, 74, 590, 568},   // 74 x 8 - 4 + 8 = 596 > 590: (590 - 16) div 8 x 8
      {80, 74, 608, 588},   // 596 fits into 608
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.clientW);
    // The frame and the first column take 5 characters, so lastEnd - 5 fill ones bring the line to
    // lastEnd: 35 and 5 make 40.
    std::string head = "|Lv|" + std::string(static_cast<std::size_t>(c.lastEnd - 5), ' ') + "|";
    std::string body = "|a |" + std::string(static_cast<std::size_t>(c.lastEnd - 5), 'x') + "|";
    okno2* w = BuildTable(s, {1, 4, c.lastEnd}, {{1, 0, 4, 1, head}, {0, 0, 1, 3, body}}, false, c.viewCols);
    w->ClientW = c.clientW;
    LoadContext(s);
    EXPECT_EQ(s.VisCols, std::min(c.lastEnd, c.viewCols));
    EXPECT_EQ(w->GridW, c.gridW);
    // The height counts the rows shown, header included: two of 16.
    EXPECT_EQ(w->GridH, 2 * 16);
  }
}

TEST_F(RegistryTest, CursorLineIgnoresScrollInTheHeader) {
  std::vector<RowSpec> rows = FiveRows();
  // Line numbers go on from 11 in steps of 2. With 36 rows in a view of 10, the scroll of 4 is
  // kept.
  for (int i = 0; i < 30; ++i) rows.push_back({0, 0, 1, 13 + 2 * i, "|f |more    |"});
  okno2* w = BuildTable(s, {1, 4, 13}, rows, false, 74, 10);
  w->ScrollY = 4;
  w->CurRow = w->FirstRow->Next->Next->Next->Next->Next->Next;  // index 6
  LoadContext(s);
  EXPECT_EQ(s.ScrollY, 4);
  EXPECT_EQ(s.CursorY, 6 + 1 - 4);
  EXPECT_EQ(s.VisRows, 10);
  EXPECT_EQ(s.TopRow, w->FirstRow->Next->Next->Next->Next->Next);  // index 5 = header + scroll 4
  EXPECT_EQ(NodeIndex(s.BottomRow), 10 - 1 + 4);
  w->CurRow = w->FirstRow;
  LoadContext(s);
  EXPECT_EQ(s.CursorY, 1);
}

TEST_F(RegistryTest, DerivedColumnsFollowTheHorizontalScroll) {
  // Two fixed columns (ending at 7) and four scrollable ones.
  okno2* w = BuildTable(s, {1, 4, 7, 12, 17, 22, 27},
                        {{1, 0, 7, 1, "|A |B |C   |D   |E   |F   |"},
                         {0, 0, 1, 3, "|a |b |c   |d   |e   |f   |"}},
                        false, 15);
  w->ScrollX = 10;
  LoadContext(s);
  uzel* c1 = w->FirstCol;
  uzel* c2 = c1->Next;
  uzel* c3 = c2->Next;
  // c5 runs from 17 to 22; scrolled by 10 it starts at 7, right where the fixed part ends.
  uzel* c5 = c3->Next->Next;
  EXPECT_EQ(s.LastFixedCol, c2);
  EXPECT_EQ(s.LastHeadRow, w->FirstRow);
  // Borders 22, 17 lie right of the fixed part after scrolling by 10; 12 does not.
  EXPECT_EQ(s.FirstScrollCol, c5);
  // StartPos - ScrollX > 15 walks back from 27 (22 - 10 = 12 stops).
  EXPECT_EQ(s.LastVisCol, w->LastCol);
  // The table is 27 wide, so the view of 15 is the limit.
  EXPECT_EQ(s.VisCols, 15);
  (void)c3;
}

// The rows shown, as the walks back from the last row define them, for
// every mix of header size, table length, view height and vertical scroll
// (a file may even bring a negative one).
TEST_F(RegistryTest, TopAndBottomRowsFollowTheWalksFromTheLastRow) {
  for (int heads : {0, 1, 3})
    for (int rows : {1, 2, 10, 40})
      for (int view : {1, 5, 19, 50})
        for (int scroll : {-2, 0, 1, 5, 39, 100}) {
          SCOPED_TRACE(::testing::Message() << heads << " header rows, " << rows << " body rows, view " << view
                                            << ", scroll " << scroll);
          std::vector<RowSpec> rowSpecs;
          for (int i = 0; i < heads; ++i) rowSpecs.push_back({i + 1, 0, 4, 1 + 2 * i, "|h |x|"});
          for (int i = 0; i < rows; ++i) rowSpecs.push_back({0, 0, 1, 2 * heads + 3 + 2 * i, "|a |y|"});
          okno2* w = BuildTable(s, {1, 4, 6}, rowSpecs, false, 77, view);
          w->ScrollY = scroll;
          // The remainder is negative for a negative scroll, so the count is added and the
          // remainder taken again: with 3 rows and scroll -2, -14 gives -2 and then index 1.
          w->CurRow = Nth(w->FirstRow, ((scroll * 7) % (heads + rows) + heads + rows) % (heads + rows));
          LoadContext(s);
          const int n = heads + rows;
          // Read after the load, since LoadContext sets the scroll to 0 when the table fits.
          const int sy = s.ScrollY;
          uzel* lastHead = heads > 0 ? Nth(w->FirstRow, heads - 1) : nullptr;
          // -1 stands for no header, so that the first row below the header is headIndex + 1 in
          // both cases.
          const int headIndex = lastHead ? NodeIndex(lastHead) : -1;
          uzel* top = w->LastRow;
          int idx = n - 1;
          // Stops at index headIndex + 1 + sy: with one header row and scroll 5 that is 6. A table
          // too short for this keeps its last row as the top.
          while (top && !(headIndex >= idx - sy - 1)) {
            top = top->Prev;
            --idx;
          }
          // A negative scroll asks for an index before the first row, and the walk runs off the
          // list.
          if (!top) top = w->FirstRow;
          uzel* bottom = w->LastRow;
          idx = n - 1;
          // Stops at index view + sy - 1, for example 5 for a view of 5 and scroll 1, but goes no
          // further than the first row.
          while (bottom->Prev && !(view >= idx - sy + 1)) {
            bottom = bottom->Prev;
            --idx;
          }
          EXPECT_EQ(s.LastHeadRow, lastHead);
          EXPECT_EQ(s.TopRow, top);
          EXPECT_EQ(s.BottomRow, bottom);
          EXPECT_EQ(s.VisRows, std::min(n, view));
          EXPECT_EQ(s.CursorY, NodeIndex(w->CurRow) + 1 - (w->CurRow->HeadNo == 0 ? sy : 0));
        }
}

// The same walks while the view jumps about, away from the current row, and
// rows go and come between the loads (among them the row at the top of the
// view, where the next load starts looking): every load finds the rows a walk
// from the last row finds, every row keeps the index a count gives, and
// ContextRowAt finds every row a walk from the first finds.
TEST_F(RegistryTest, TheRowsShownStayThoseOfTheWalksAsTheViewJumpsAndRowsGoAndCome) {
  std::vector<RowSpec> rowSpecs{{1, 0, 4, 1, "|h |x|"}};
  for (int i = 0; i < 60; ++i) rowSpecs.push_back({0, 0, 1, 3 + 2 * i, "|a |y|"});
  okno2* w = BuildTable(s, {1, 4, 6}, rowSpecs, false, 77, 7);
  w->CurRow = Nth(w->FirstRow, 3);
  struct Step { int scroll; char change; };  // change: 'T' delete the top row, 'C' delete the current one, 'S' insert
  const Step steps[] = {{0, 0},   {40, 0},  {41, 'T'}, {41, 0},  {20, 'S'}, {55, 'T'}, {3, 'C'},
                        {50, 'S'}, {49, 0}, {10, 'T'}, {10, 'T'}, {0, 'S'},  {70, 0},   {30, 'C'}};
  for (const Step& step : steps) {
    SCOPED_TRACE(::testing::Message() << "scroll " << step.scroll << " change " << (step.change ? step.change : '-'));
    w->ScrollY = step.scroll;
    LoadContext(s);
    // Counted anew in each step, as the changes below add and remove rows.
    const int n = CountNodesBefore(w->LastRow) + 1;
    const int sy = s.ScrollY;
    uzel* top = w->LastRow;
    // The 0 is the index of the single header row, so the top is at sy + 1 unless the table ends
    // before it.
    for (int idx = n - 1; top->Prev && !(0 >= idx - sy - 1); --idx) top = top->Prev;
    uzel* bottom = w->LastRow;
    for (int idx = n - 1; bottom->Prev && !(w->ViewRows >= idx - sy + 1); --idx) bottom = bottom->Prev;
    EXPECT_EQ(s.TopRow, top);
    EXPECT_EQ(s.BottomRow, bottom);
    // The scroll is taken off without a test, because the current row stays a body row through all
    // the steps.
    EXPECT_EQ(s.CursorY, CountNodesBefore(w->CurRow) + 1 - sy);
    int i = 0;
    for (uzel* r = w->FirstRow; r; r = r->Next, ++i) {
      ASSERT_EQ(NodeIndex(r), i);
      EXPECT_EQ(ContextRowAt(s, i), r);
    }
    // Indexes outside the table are clamped to its first and last row.
    EXPECT_EQ(ContextRowAt(s, -5), w->FirstRow);
    EXPECT_EQ(ContextRowAt(s, n + 5), w->LastRow);
    uzel* victim = step.change == 'T' ? s.TopRow : step.change == 'C' ? s.CurRow : nullptr;
    // The header row is spared, since deleting the only one would empty the table.
    if (victim && victim != s.FirstRow) {
      // CurRow has to leave the victim before it is deleted, or StoreContext would put a dangling
      // pointer into the record.
      if (victim == s.CurRow) s.CurRow = victim->Next ? victim->Next : victim->Prev;
      NodeListOp(s, 'O', s.FirstRow, s.LastRow, victim);
      StoreContext(s);
    } else if (step.change == 'S') {
      auto* row = new uzel;
      row->Text = s.CurRow->Text;
      NodeListOp(s, 'S', s.FirstRow, s.LastRow, row, 2);
      // Two lines below the row before it, the new row is a one-line group of its own.
      row->SetLineNo(row->Prev->LineNo() + 2);
      StoreContext(s);
    }
    // An empty text means that the table's numbers and links still agree after the change.
    EXPECT_EQ(test::TableViolations(s), "");
  }
}

TEST_F(RegistryTest, StoreAndLoadCarryTheContextExactly) {
  okno2* w = BuildTable(s, {1, 4, 13}, FiveRows(), true, 74, 3);
  s.CurRow = s.LastRow;
  s.CurCol = s.LastCol;
  s.ScrollX = 70000;  // no 16-bit wrap
  s.ScrollY = 2;
  s.CursorX = 300;
  StoreContext(s);
  EXPECT_EQ(w->CurRow, s.LastRow);
  EXPECT_EQ(w->CurLineNo, 11);
  EXPECT_EQ(w->ScrollX, 70000);
  EXPECT_EQ(w->CursorX, 300);
  // Cleared so that the 300 seen after the load can only come from the record.
  s.CursorX = 0;
  LoadContext(s);
  EXPECT_EQ(s.CursorX, 300);
  // Six rows do not fit into a view of 3, so this scroll survives the load.
  EXPECT_EQ(s.ScrollY, 2);
  EXPECT_EQ(s.CursorY, 5 + 1 - 2);
}

TEST_F(RegistryTest, LinesLongerThanAByteKeepTheirWidth) {
  // With 300 blanks the line is 305 long, which would be 49 if kept in one byte. The view of 1000
  // is wide enough not to cut it.
  std::string wide(300, ' ');
  std::string head = "|Lv|" + wide + "|";
  std::string body = "|a |" + wide + "|";
  BuildTable(s, {1, 4, 305}, {{1, 0, 4, 1, head}, {0, 0, 1, 3, body}}, true, 1000);
  EXPECT_EQ(s.VisCols, 305);
}

TEST_F(RegistryTest, LoadOnARecordWithoutRowsChangesNothing) {
  BuildTable(s, {1, 4, 13}, FiveRows());
  uzel* first = s.FirstRow;
  s.ScrollX = 5;
  CreateWindowRecord(s, 1);  // clears the node pointers of the context
  // Puts back a pointer the new record does not own, as a marker: the load must return before it
  // touches the context.
  s.FirstRow = first;
  LoadContext(s);
  EXPECT_EQ(s.FirstRow, first);
  EXPECT_EQ(s.ScrollX, 5);
}

}  // namespace
}  // namespace velk
