// The base window's action gate: which moves and edits each mode of a base
// window allows, the row, column and input buttons it sets, the captions it
// shows, and the Up and Down moves it makes itself.
#include "base/action_gate.h"

#include <gtest/gtest.h>

#include "model/base_marks.h"
#include "model/nodes.h"
#include "model/registry.h"
#include "support/base_builder.h"
#include "support/scripted_platform.h"
#include "support/tables.h"

namespace velk {
namespace {

using test::BaseRow;
using test::BaseShape;
using test::BuildBase;

// The rows of the bases below: 0 the header, 1 the names row, 2 the
// condition (or types) row, 3.. the records.
constexpr int kNames = 1;
constexpr int kCond = 2;
constexpr int kFirst = 3;

// The five buttons the gate sets, in the order NewRow, CutRow, NewCol,
// CutCol, InputBut: '1' on, '0' off, '.' left as it was.
const std::vector<CommandState ShellState::*> kButtons = {&ShellState::NewRow, &ShellState::CutRow,
                                                         &ShellState::NewCol, &ShellState::CutCol,
                                                         &ShellState::InputBut};
// Put in as the caption before each call, so that a caption the gate writes can be told from one
// it leaves alone.
constexpr const char* kUntouchedCaption = "-";

// The bases the cases run on: one with records under two fixed columns, one without records, one
// that is still being defined, and one with a formula in an inner fixed column.
enum class Shape { Records, Empty, Defining, Computed };

// What one call of the gate leaves behind: its answer, the buttons as a string of 1 and 0 in the
// order of kButtons, the caption, the index of the current row and the window's mode.
struct Outcome {
  bool ok = false;
  std::string buttons;
  std::string caption;
  int row = -1;
  int mode = 0;
};

// A case goes through Build, At and SetButtons before the gate is called, and the order matters:
// Build resets the registry and makes the window, At needs its rows and columns, and SetButtons
// writes the caption under the current window's handle.
class ActionGateTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetRegistry(s); }

  void Build(Shape shape, int mode) {
    ResetRegistry(s);
    // The columns of a case: 0 the root, 1 a scrollable column, 2 the
    // time-stamp column, in every shape but the computed one.
    skipFixed_ = shape == Shape::Records ? 1 : 0;
    // Whatever an earlier case left in the menu goes, not only the two marks set at the end.
    s.Menu = {};
    switch (shape) {
      // The records stand in rows 3 to 6. "Анна" covers rows 3 and 4, so in the root column a move
      // down from row 3 ends on row 5, and a click on row 4 goes back to row 3. Row 6 has an empty
      // root cell of its own.
      case Shape::Records:
        // Two fixed columns: "Анна" is a root cell of two rows.
        BuildBase(s, {"Имя", "Вид", "Сумма", "DTNow"}, {"C", "C", "F", "D"},
                  {{1, {"Анна", "a", "10", ""}}, {2, {"", "b", "20", ""}}, {1, {"Борис", "c", "30", ""}},
                   {1, {"", "d", "40", ""}}},
                  BaseShape{2, mode});
        break;
      case Shape::Empty: BuildBase(s, {"Имя", "Сумма", "DTNow"}, {"C", "F", "D"}, {}, BaseShape{1, mode, false}); break;
      // The single record, row 3, is also the last row, and in this shape a move down from it is
      // refused.
      case Shape::Defining:
        BuildBase(s, {"Имя", "Сумма", "DTNow"}, {"C", "F", "D"}, {{1, {"Анна", "10", ""}}}, BaseShape{1, mode});
        break;
      // "Кол" holds a formula in the first record and nothing in the second. The cases accept an
      // edit of that cell in the first record, refuse it in the second, and refuse a new row
      // there.
      case Shape::Computed:
        BuildBase(s, {"K", "Кол", "L", "Цена", "DTNow"}, {"C", "F", "C", "F", "D"},
                  {{1, {"a", "Цена*2", "x", "3", ""}}, {1, {"b", "", "y", "4", ""}}}, BaseShape{3, mode});
        break;
    }
    // The mode decides which one of the two marks is set. They have to agree with it, because the
    // gate lets everything pass when the menu is cleared, as the test without an open base shows.
    s.Menu.OpenBaseChecked = !DefiningNewBase(mode);
    s.Menu.NewBaseChecked = DefiningNewBase(mode);
  }

  // Puts the cursor on a cell in the cases' own count of columns. Column 0 is the root, and the
  // others are shifted by skipFixed_: in the Records shape column 1 is node 2, "Сумма", and column
  // 2 is node 3, DTNow, while in the other shapes column 1 is node 1.
  void At(int row, int col, int scrollY = 0) {
    s.CurRow = test::Nth(s.FirstRow, row);
    s.CurCol = test::Nth(s.FirstCol, col == 0 ? 0 : col + skipFixed_);
    s.ScrollY = scrollY;
    // Stored into the window and loaded back, so that the window and the session start the case
    // from the same position.
    StoreContext(s);
    LoadContext(s);
  }

  void SetButtons(bool on) {
    for (auto b : kButtons) (s.Shell.*b).Enabled = on;
    s.Shell.Windows[s.CurWin->Handle].Caption = kUntouchedCaption;
  }

  // Runs one case on a newly built base. A single run cannot tell a button the gate switched on
  // from one that was on already, so the test calls this twice, with opposite starting states.
  Outcome Run(Shape shape, int mode, int row, int col, int code, bool buttonsOn) {
    Build(shape, mode);
    At(row, col);
    SetButtons(buttonsOn);
    Outcome o;
    o.ok = BaseActionGate(s, code);
    for (auto b : kButtons) o.buttons += (s.Shell.*b).Enabled ? '1' : '0';
    o.caption = s.Shell.Windows[s.CurWin->Handle].Caption;
    o.row = NodeIndex(s.CurRow);
    o.mode = s.CurWin->Mode;
    return o;
  }

  // The session is made from the platform, so the platform has to be declared first.
  test::ScriptedPlatform p;
  Session s{p};
  // The inner fixed columns that At passes over: 1 in the Records shape, whose second column "Вид"
  // is fixed too, otherwise 0.
  int skipFixed_ = 0;
};

// One line of the table. The row and column are counted as in At, and the code is the request put
// to the gate; the expected answer and row must come out the same whichever way the buttons
// started.
struct Case {
  const char* what;
  Shape shape;
  int mode, row, col, code;
  bool ok;
  const char* buttons;  // NewRow CutRow NewCol CutCol InputBut
  const char* caption;  // kUntouchedCaption: unchanged
  int rowAfter;         // -1: where it was
};

TEST_F(ActionGateTest, EachModeAllowsAndSetsWhatTheCellCalls) {
  const char* define = kCaptionDefineCondition;
  const char* none = kUntouchedCaption;
  // Captions are compared to the letter: a move down from one record to another gives "Edit Dates
  // " with a blank at the end, while a move down from the condition row gives "Edit Dates" without
  // it.
  const std::vector<Case> cases = {
      // Records are edited.
      {"up from the first record", Shape::Records, 20, kFirst, 0, kGateUp, true, "10..0", define, kCond},
      {"up from the condition row", Shape::Records, 20, kCond, 1, kGateUp, true, "00..1", "Input Dates", kNames},
      {"up on the names row", Shape::Records, 20, kNames, 1, kGateUp, false, "00..1", "Input Dates", -1},
      {"up from a lower record", Shape::Records, 20, kFirst + 2, 1, kGateUp, true, "11..0", none, kFirst + 1},
      {"down from the names row, root column", Shape::Records, 20, kNames, 0, kGateDown, true, "1...0", define, kCond},
      {"down from the names row, other column", Shape::Records, 20, kNames, 1, kGateDown, true, "0...0", define, kCond},
      {"down from the condition row", Shape::Records, 20, kCond, 1, kGateDown, true, "11..0", "Edit Dates", kFirst},
      {"down on a record", Shape::Records, 20, kFirst, 1, kGateDown, true, ".....", "Edit Dates ", kFirst + 1},
      {"down on the last record", Shape::Records, 20, kFirst + 3, 1, kGateDown, true, ".....", "Edit Dates ", -1},
      {"down in a root cell of two rows", Shape::Records, 20, kFirst, 0, kGateDown, true, ".....", "Edit Dates ",
       kFirst + 2},
      {"no column inserted", Shape::Records, 20, kFirst, 1, kGateInsertColumn, false, "..0..", none, -1},
      {"no column deleted", Shape::Records, 20, kFirst, 1, kGateDeleteColumn, false, ".....", none, -1},
      {"the time-stamp column is refused", Shape::Records, 20, kFirst, 2, kGateEditCell, false, ".....", none, -1},
      {"row inserted on a record", Shape::Records, 20, kFirst, 1, kGateInsertRow, true, "1....", none, -1},
      {"row inserted on the condition row, root", Shape::Records, 20, kCond, 0, kGateInsertRow, true, ".....", none, -1},
      {"row inserted on the condition row, other", Shape::Records, 20, kCond, 1, kGateInsertRow, false, "0....", none,
       -1},
      {"no row inserted on the names row", Shape::Records, 20, kNames, 1, kGateInsertRow, false, ".....", none, -1},
      {"no row inserted in the header", Shape::Records, 20, 0, 1, kGateInsertRow, false, ".....", none, -1},
      {"row deleted on the condition row", Shape::Records, 20, kCond, 1, kGateDeleteRow, true, ".....", none, -1},
      {"no names row deleted", Shape::Records, 20, kNames, 1, kGateDeleteRow, false, ".....", none, -1},
      {"no edit on the names row", Shape::Records, 20, kNames, 1, kGateEditCell, false, ".....", none, -1},
      {"edit on the condition row", Shape::Records, 20, kCond, 1, kGateEditCell, true, ".....", none, -1},
      {"edit on a record", Shape::Records, 20, kFirst + 1, 1, kGateEditCell, true, ".....", none, -1},
      {"click on a record", Shape::Records, 20, kFirst, 1, kGateClick, true, "11...", "Edit Dates", -1},
      {"click below the root cell", Shape::Records, 20, kFirst + 1, 0, kGateClick, true, "11...", "Edit Dates",
       kFirst},
      {"click on a record with an empty root", Shape::Records, 20, kFirst + 3, 1, kGateClick, true, ".1...", none, -1},
      {"click on the names row", Shape::Records, 20, kNames, 1, kGateClick, true, "00..1", "Input Dates", -1},
      {"click on the condition row", Shape::Records, 20, kCond, 1, kGateClick, true, "....0", define, -1},
      {"click in the header", Shape::Records, 20, 0, 1, kGateClick, false, ".....", none, -1},
      {"after a save with records", Shape::Records, 20, kFirst, 1, kGateAfterSave, true, "11...", "Edit Dates", -1},
      {"general input on the names row", Shape::Records, 20, kNames, 1, kGateStartDefinition, true, "00..0",
       "Input Dates", -1},
      {"general input on a record", Shape::Records, 20, kFirst, 1, kGateStartDefinition, false, ".....", none, -1},

      // An open base without records, in edit mode.
      {"empty: up from the condition row", Shape::Empty, 20, kCond, 1, kGateUp, false, "00..0", none, -1},
      {"empty: down from the names row", Shape::Empty, 20, kNames, 1, kGateDown, true, "10..0", none, kCond},
      {"empty: click on the names row", Shape::Empty, 20, kNames, 1, kGateClick, false, "00..0", none, -1},
      {"empty: click on the condition row, root", Shape::Empty, 20, kCond, 0, kGateClick, true, "1...0", none, -1},
      {"empty: no edit on the condition row", Shape::Empty, 20, kCond, 1, kGateEditCell, false, ".....", none, -1},
      {"empty: after a save", Shape::Empty, 20, kCond, 1, kGateAfterSave, true, ".....", define, -1},

      // A base opened without records.
      {"opened empty: a row on the condition row", Shape::Empty, 120, kCond, 0, kGateInsertRow, true, "....0", none,
       -1},
      {"opened empty: no move", Shape::Empty, 120, kCond, 0, kGateDown, false, ".....", none, -1},
      {"opened empty: no row elsewhere", Shape::Empty, 120, kNames, 0, kGateInsertRow, false, ".....", none, -1},

      // A computed inner fixed column takes no new row.
      {"computed: no row inserted", Shape::Computed, 20, kFirst, 1, kGateInsertRow, false, "0....", none, -1},
      {"computed: no edit below the first record", Shape::Computed, 20, kFirst + 1, 1, kGateEditCell, false, ".....",
       none, -1},
      {"computed: the first record is edited", Shape::Computed, 20, kFirst, 1, kGateEditCell, true, ".....", none, -1},
      {"computed: down leaves NewRow off", Shape::Computed, 20, kCond, 1, kGateDown, true, "01..0", "Edit Dates",
       kFirst},

      // A new base is defined.
      {"defining: DTNow is never deleted", Shape::Defining, 10, kFirst, 2, kGateDeleteColumn, false, "...0.", none, -1},
      {"defining: nothing on DTNow", Shape::Defining, 110, kNames, 2, kGateClick, false, "...0.", none, -1},
      {"defining: the only fixed column stays", Shape::Defining, 10, kNames, 0, kGateDeleteColumn, false, "...0.",
       none, -1},
      {"defining: a scrollable column is deleted", Shape::Defining, 10, kNames, 1, kGateDeleteColumn, true, "...1.",
       none, -1},
      {"defining: no row above the names row", Shape::Defining, 10, kNames, 1, kGateInsertRow, false, "0....", none,
       -1},
      {"defining: a row below the names row", Shape::Defining, 10, kCond, 1, kGateInsertRow, true, "1....", none, -1},
      {"defining: the types row stays", Shape::Defining, 10, kCond, 1, kGateDeleteRow, false, ".0...", none, -1},
      {"defining: a record row is deleted", Shape::Defining, 10, kFirst, 1, kGateDeleteRow, true, ".1...", none, -1},
      {"defining: no column in the header", Shape::Defining, 10, 0, 1, kGateInsertColumn, false, "..0..", none, -1},
      {"defining: a column after the last fixed one", Shape::Defining, 10, kNames, 0, kGateInsertColumn, true,
       "...0.", none, -1},
      {"defining: a scrollable column", Shape::Defining, 10, kNames, 1, kGateInsertColumn, true, "..1..", none, -1},
      {"defining: up to the names row", Shape::Defining, 10, kCond, 1, kGateUp, true, "00..1", none, kNames},
      {"defining: up on the names row", Shape::Defining, 10, kNames, 1, kGateUp, false, ".....", none, -1},
      {"defining: down to the types row", Shape::Defining, 10, kNames, 1, kGateDown, true, "10..0", none, kCond},
      {"defining: down on the last row", Shape::Defining, 10, kFirst, 1, kGateDown, false, ".....", none, -1},
      {"defining: click on the names row", Shape::Defining, 10, kNames, 1, kGateClick, true, "00101", none, -1},
      {"defining: click on the root column", Shape::Defining, 10, kCond, 0, kGateClick, true, "1.100", none, -1},
      {"defining: an edit", Shape::Defining, 10, kFirst, 1, kGateEditCell, true, ".....", none, -1},
  };
  // Each run builds its own base, so a move made in the first does not shift the start of the
  // second.
  for (const Case& c : cases) {
    const Outcome off = Run(c.shape, c.mode, c.row, c.col, c.code, false);
    const Outcome on = Run(c.shape, c.mode, c.row, c.col, c.code, true);
    std::string buttons;
    // Equal results mean that the gate set the button, and a result that follows the starting
    // state means that it left the button alone. For "up from the first record" the runs give
    // 10000 and 10110, which join to "10..0". A button that came out opposite to its start both
    // times becomes '?', which no case expects.
    for (std::size_t i = 0; i < kButtons.size(); ++i)
      buttons += off.buttons[i] == on.buttons[i] ? off.buttons[i] : on.buttons[i] == '1' ? '.' : '?';
    EXPECT_EQ(on.ok, c.ok) << c.what;
    EXPECT_EQ(off.ok, c.ok) << c.what;
    EXPECT_EQ(buttons, c.buttons) << c.what;
    // The caption starts the same in both runs, so it is checked in one of them only.
    EXPECT_EQ(on.caption, c.caption) << c.what;
    // A negative rowAfter stands for the starting row.
    EXPECT_EQ(on.row, c.rowAfter < 0 ? c.row : c.rowAfter) << c.what;
    EXPECT_EQ(on.row, off.row) << c.what;
    // The allowed request on a base opened without records, a new row on the condition row, also
    // turns the window to editing; a refused one must leave the mode as it was.
    if (c.mode == kModeOpenedEmpty) {
      EXPECT_EQ(on.mode, c.ok ? kModeEditing : kModeOpenedEmpty) << c.what;
    }
    // The gate refuses by its answer alone, without a message box. The platform is shared by all
    // cases of the loop, so the case named in a failure may not be the one that showed the box.
    EXPECT_TRUE(p.messages.Texts().empty()) << c.what;
  }
}

// Puts ten gate codes to a window whose menu marks are cleared. Each must be allowed, even on a
// cell that the gate would otherwise refuse, and must leave the buttons, caption, row, scroll
// position and mode alone.
TEST_F(ActionGateTest, WithNoBaseOpenEverythingIsAllowedAndNothingChanges) {
  for (int code : {kGateInsertRow, kGateDeleteRow, kGateDeleteColumn, kGateInsertColumn, kGateUp, kGateDown,
                   kGateStartDefinition, kGateAfterSave, kGateClick, kGateEditCell}) {
    // With both starting states, a button that the gate sets either way shows up in one of the two
    // rounds.
    for (bool on : {false, true}) {
      Build(Shape::Records, kModeEditing);
      At(kNames, 2);  // the time-stamp column on the names row: the most refused cell
      // Has to follow Build, which sets one of the marks again.
      s.Menu = {};
      SetButtons(on);
      EXPECT_TRUE(BaseActionGate(s, code)) << code;
      for (auto b : kButtons) EXPECT_EQ((s.Shell.*b).Enabled, on) << code;
      EXPECT_EQ(s.Shell.Windows[s.CurWin->Handle].Caption, kUntouchedCaption) << code;
      EXPECT_EQ(NodeIndex(s.CurRow), kNames) << code;
      EXPECT_EQ(s.ScrollY, 0) << code;
      EXPECT_EQ(s.CurWin->Mode, kModeEditing) << code;
    }
  }
}

// Down through a base longer than its view and back up: every step moves one
// row, the cursor stays in view below the header, and the view scrolls back
// to the top on the way up.
TEST_F(ActionGateTest, UpAndDownMoveTheCursorAndScrollTheView) {
  // Thirty records fill rows 3 to 32. The keys k100 to k129 all differ, so each record has a root
  // cell of one row and the moves in the fixed column go row by row as well.
  std::vector<BaseRow> records;
  for (int i = 0; i < 30; ++i) records.push_back({1, {"k" + std::to_string(100 + i), std::to_string(i), ""}});
  for (int col : {0, 1}) {
    SCOPED_TRACE(col == 0 ? "fixed column" : "scrollable column");
    ResetRegistry(s);
    BuildBase(s, {"Имя", "Сумма", "DTNow"}, {"C", "F", "D"}, records);
    const int view = s.CurWin->ViewRows;
    const int last = NodeIndex(s.LastRow);
    // In a base that fits its view nothing would scroll, and the checks of the scroll position
    // would show nothing.
    ASSERT_GT(last + 1, view);
    At(kNames, col);
    auto inView = [&](int expectedRow) {
      // A failed ASSERT leaves only this lambda; the loop around it goes on to the next row.
      ASSERT_EQ(NodeIndex(s.CurRow), expectedRow);
      EXPECT_EQ(s.CursorY, expectedRow + 1 - s.ScrollY);
      EXPECT_GE(s.CursorY, 2) << expectedRow;
      EXPECT_LE(s.CursorY, view) << expectedRow;
      EXPECT_EQ(s.CursorX, s.CurCol->StartPos + 1);
      EXPECT_EQ(s.CurWin->CurRow, s.CurRow);  // stored
      if (s.ScrollY > 0) {
        EXPECT_FALSE(s.Shell.InputBut.Enabled) << expectedRow;
      }
    };
    for (int row = kNames + 1; row <= last; ++row) {
      ASSERT_TRUE(BaseActionGate(s, kGateDown)) << row;
      inView(row);
    }
    EXPECT_EQ(s.ScrollY, last + 1 - view);
    EXPECT_TRUE(BaseActionGate(s, kGateDown));  // on the last row it stays
    inView(last);
    // The way up ends on the names row, the highest row the moves reach; the header above it is
    // never entered.
    for (int row = last - 1; row >= kNames; --row) {
      ASSERT_TRUE(BaseActionGate(s, kGateUp)) << row;
      inView(row);
    }
    EXPECT_EQ(s.ScrollY, 0);
    EXPECT_EQ(s.Shell.Windows[s.CurWin->Handle].Caption, "Input Dates");
    EXPECT_TRUE(s.Shell.InputBut.Enabled);
    // Up on the names row is refused, whereas Down on the last row was allowed; in both cases the
    // cursor stays where it is.
    EXPECT_FALSE(BaseActionGate(s, kGateUp));
    inView(kNames);
  }
}

}  // namespace
}  // namespace velk
