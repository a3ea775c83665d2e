// The base branches of a table window's keys and clicks, and the bookkeeping
// of an edit in an opened base, over small bases without a window: which
// key or click the action gate lets through, where the cursor ends, the
// captions and buttons, Enter on the names row, and the edit marks, key
// notes and formula marks an edit leaves.
#include "shell/base_editing.h"

#include <gtest/gtest.h>

#include "model/base_marks.h"
#include "model/cp1251.h"
#include "model/editing.h"
#include "model/nodes.h"
#include "model/registry.h"
#include "shell/keys.h"
#include "shell/messages.h"
#include "shell/mouse.h"
#include "support/base_builder.h"
#include "support/scripted_platform.h"
#include "support/tables.h"

namespace velk::shell {
namespace {

using test::BaseRow;
using test::BaseShape;
using test::BuildBase;

constexpr const char* kComputedField = "  Это расчетное поле.Отобразите формулы если хотите их изменить ";
constexpr const char* kUntouched = "-";

// The edit box as the key handler sees it: the repaints and messages it is
// asked for.
class FakeBox final : public EditBoxHost {
 public:
  int Caret() const override { return caret; }
  void SetCaret(int c) override { caret = c; }
  bool HasSelection() const override { return false; }
  std::string Text() const override { return {}; }
  void Select(int, int c) override { caret = c; }
  void Repaint(int code) override { repaints.push_back(code); }
  bool PlaceBox() override { return false; }
  void Cut() override {}
  void DeleteSelection() override {}
  void Send(int msg, int wParam) override { sent.push_back({msg, wParam}); }

  int caret = 0;
  std::vector<int> repaints;
  std::vector<std::pair<int, int>> sent;
};

enum class Act { Up, Down, CtrlUp, CtrlDown, CtrlLeft, CtrlRight, PageUp, Enter, Click };

class BaseKeysTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetRegistry(s);
    s.CharWidth = 8;
    s.LineHeight = 16;
  }

  // Rows: 0 the header, 1 the names row, 2 the condition row, then the
  // records: 3 one whose root cell is empty, 4 Анна (a root cell of two
  // rows: 4 and 5), 6 Борис (6 and 7). Columns: 0 and 1 fixed, 2 a
  // scrollable one, 3 the time stamp.
  void Records(int mode = kModeEditing) {
    ResetRegistry(s);
    BuildBase(s, {"Имя", "Вид", "Сумма", "DTNow"}, {"C", "C", "F", "D"},
              {{1, {"", "e", "50", ""}},
               {1, {"Анна", "a", "10", ""}},
               {2, {"", "b", "20", ""}},
               {1, {"Борис", "c", "30", ""}},
               {2, {"", "d", "40", ""}}},
              BaseShape{2, mode});
    Ready();
  }
  // An opened base without records (Mode 120).
  void Empty() {
    ResetRegistry(s);
    BuildBase(s, {"Имя", "Сумма", "DTNow"}, {"C", "F", "D"}, {}, BaseShape{1, kModeOpenedEmpty, false});
    Ready();
  }
  void Ready() {
    // A window large enough for the whole base.
    s.CurWin->ClientW = s.CurWin->ClientH = 4000;
    LoadContext(s);
    s.Menu.OpenBaseChecked = !DefiningNewBase(s.CurWin->Mode);
    s.Menu.NewBaseChecked = DefiningNewBase(s.CurWin->Mode);
  }

  void At(int row, int col) {
    s.CurRow = test::Nth(s.FirstRow, row);
    s.CurCol = test::Nth(s.FirstCol, col);
    s.CursorX = s.CurCol->StartPos + 1;
    s.ScrollY = 0;
    StoreContext(s);
    LoadContext(s);
  }

  void Do(Act a) {
    int key = kVkOther;
    KeyShift shift = KeyShift::Plain;
    switch (a) {
      case Act::Up: key = kVkUp; break;
      case Act::Down: key = kVkDown; break;
      case Act::CtrlUp: key = kVkUp, shift = KeyShift::Ctrl; break;
      case Act::CtrlDown: key = kVkDown, shift = KeyShift::Ctrl; break;
      case Act::CtrlLeft: key = kVkLeft, shift = KeyShift::Ctrl; break;
      case Act::CtrlRight: key = kVkRight, shift = KeyShift::Ctrl; break;
      case Act::PageUp: key = kVkPageUp; break;
      case Act::Enter: key = kVkReturn; break;
      case Act::Click: {
        // The middle of the cell's first character.
        const int x = s.CurCol->StartPos * s.CharWidth + s.CharWidth / 2;
        const int y = NodeIndex(s.CurRow) * s.LineHeight + s.LineHeight / 2;
        clicked = ClickCell(s, x, y);
        return;
      }
    }
    TableKeyDown(s, box, key, shift, "");
  }

  // NewRow, CutRow and InputBut: '1' on, '0' off.
  std::string Buttons() const {
    std::string b;
    for (const CommandState* c : {&s.Shell.NewRow, &s.Shell.CutRow, &s.Shell.InputBut}) b += c->Enabled ? '1' : '0';
    return b;
  }
  std::string Caption() { return s.Shell.Windows[s.CurWin->Handle].Caption; }

  test::ScriptedPlatform p;
  Session s{p};
  FakeBox box;
  bool clicked = false;
};

// A key or a click in a base window goes through the base's rules: the gate
// moves the cursor for Up and Down and decides a click; the column and area
// moves keep to the cells of the base.
TEST_F(BaseKeysTest, KeysAndClicksFollowTheBasesRules) {
  const char* define = "You can Define or Change Condition ";
  struct Case {
    const char* what;
    int row, col;
    Act act;
    int rowAfter, colAfter;
    int repaint;          // the repaint asked for, 0 none; a click: -1 refused
    const char* caption;  // kUntouched: as it was
    const char* buttons;  // NewRow CutRow InputBut, '.' whatever
  } cases[] = {
      {"Up on the names row never reaches the header", 1, 2, Act::Up, 1, 2, 0, "Input Dates", "001"},
      {"Up from the first record", 3, 2, Act::Up, 2, 2, 3, define, "100"},
      {"Up from the second line of a root cell", 5, 0, Act::Up, 3, 0, 3, kUntouched, "110"},
      {"Down from the condition row", 2, 2, Act::Down, 3, 2, 3, "Edit Dates", "110"},
      {"Down in a root cell of two rows", 4, 0, Act::Down, 6, 0, 3, "Edit Dates ", "..."},
      {"Down in the time-stamp column is refused", 4, 3, Act::Down, 4, 3, 0, kUntouched, "..."},
      {"Ctrl+Left goes to the first line of the root cell", 5, 1, Act::CtrlLeft, 4, 0, 1, kUntouched, "11."},
      {"Ctrl+Right on a record", 4, 0, Act::CtrlRight, 4, 1, 1, kUntouched, "11."},
      {"Ctrl+Right on the condition row", 2, 0, Act::CtrlRight, 2, 1, 1, kUntouched, "00."},
      {"Ctrl+Up to the names row", 6, 2, Act::CtrlUp, 1, 2, 1, "Input Dates", "001"},
      {"Ctrl+Down to the last row", 1, 2, Act::CtrlDown, 7, 2, 1, "Edit Dates", "110"},
      {"Ctrl+Down in a fixed column ends on its cell's first line", 1, 0, Act::CtrlDown, 6, 0, 1, "Edit Dates",
       "110"},
      {"PageUp to the names row places the cursor as a click", 6, 2, Act::PageUp, 1, 2, 1, "Input Dates", "001"},
      {"a click below the first line of a root cell", 5, 0, Act::Click, 4, 0, 0, "Edit Dates", "11."},
      {"a click on a record with an empty root goes to the root", 3, 2, Act::Click, 3, 0, 0, kUntouched, ".1."},
      {"a click on the names row", 1, 1, Act::Click, 1, 1, 0, "Input Dates", "001"},
      {"a click in the header is refused", 0, 2, Act::Click, 6, 2, -1, kUntouched, "..."},
      {"a click on the time-stamp column is refused", 4, 3, Act::Click, 6, 2, -1, kUntouched, "..."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Records();
    // A click starts from the cursor on a record, the cell under the mouse
    // given by the case.
    At(c.act == Act::Click ? 6 : c.row, c.act == Act::Click ? 2 : c.col);
    for (CommandState* b : {&s.Shell.NewRow, &s.Shell.CutRow, &s.Shell.InputBut}) b->Enabled = true;
    s.Shell.Windows[s.CurWin->Handle].Caption = kUntouched;
    box = FakeBox{};
    if (c.act == Act::Click) {
      s.CurRow = test::Nth(s.FirstRow, c.row);
      s.CurCol = test::Nth(s.FirstCol, c.col);
    }
    Do(c.act);
    LoadContext(s);  // what the window's record keeps
    EXPECT_EQ(NodeIndex(s.CurRow), c.rowAfter);
    EXPECT_EQ(NodeIndex(s.CurCol), c.colAfter);
    if (c.act == Act::Click) {
      EXPECT_EQ(clicked, c.repaint == 0);
    } else {
      EXPECT_EQ(box.repaints, c.repaint ? std::vector<int>{c.repaint} : std::vector<int>{});
    }
    EXPECT_EQ(s.CursorY, NodeIndex(s.CurRow) + 1 - s.ScrollY);
    EXPECT_EQ(Caption(), c.caption);
    const std::string b = Buttons();
    for (std::size_t i = 0; i < b.size(); ++i)
      if (c.buttons[i] != '.') {
        EXPECT_EQ(b[i], c.buttons[i]) << "button " << i;
      }
    EXPECT_TRUE(box.sent.empty());
    EXPECT_EQ(test::BaseViolations(s), "");
  }
}

// Ctrl+Up and Ctrl+Down in the root column of a scrolled base: the cursor
// ends on the first line of its root cell, and that line is in view.
TEST_F(BaseKeysTest, CtrlUpAndDownKeepTheRootCellInView) {
  std::vector<BaseRow> records;
  for (int i = 0; i < 40; ++i) {
    records.push_back({1, {"k" + std::to_string(100 + i), "a", std::to_string(i), ""}});
    records.push_back({2, {"", "b", "", ""}});
  }
  for (Act act : {Act::CtrlUp, Act::CtrlDown}) {
    for (int scrollY = 1; scrollY < 40; scrollY += 3) {
      SCOPED_TRACE(std::to_string(scrollY) + (act == Act::CtrlUp ? " up" : " down"));
      ResetRegistry(s);
      BuildBase(s, {"Имя", "Вид", "Сумма", "DTNow"}, {"C", "C", "F", "D"}, records, BaseShape{2});
      Ready();
      s.ScrollY = scrollY;
      StoreContext(s);
      LoadContext(s);
      s.CurRow = act == Act::CtrlUp ? s.TopRow : s.BottomRow;
      s.CurCol = s.FirstCol;
      StoreContext(s);
      Do(act);
      LoadContext(s);
      const int row = NodeIndex(s.CurRow);
      EXPECT_GE(row - s.ScrollY, NodeIndex(s.LastHeadRow) + 1) << row;
      EXPECT_LE(s.CursorY, s.CurWin->ViewRows) << row;
      EXPECT_EQ(s.CurRow->NodePos, s.FirstCol->StartPos) << row;  // the first line of a root cell
      EXPECT_EQ(test::BaseViolations(s), "");
    }
  }
}

TEST_F(BaseKeysTest, EnterOnTheNamesRowStartsTheGeneralInputAndBreaksNoLine) {
  struct Case {
    const char* what;
    int row;
    bool inputOffered;
    bool sends;
  } cases[] = {
      {"the names row with the general input offered", 1, true, true},
      {"the names row without it", 1, false, false},
      {"the condition row", 2, true, false},
      {"a record", 3, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Records();
    const std::vector<std::string> before = test::Lines(*s.CurWin);
    At(c.row, 2);
    s.Shell.InputBut.Enabled = c.inputOffered;
    box = FakeBox{};
    Do(Act::Enter);
    using Sent = std::vector<std::pair<int, int>>;
    const Sent expected = c.sends ? Sent{{kMsgBaseInput, 0}} : Sent{};
    EXPECT_EQ(box.sent, expected);
    EXPECT_EQ(test::Lines(*s.CurWin), before);
    EXPECT_EQ(NodeIndex(s.CurRow), c.row);
  }
}

TEST_F(BaseKeysTest, ABaseWithoutRecordsIsTypedFromItsRootColumn) {
  Empty();
  At(2, 1);
  Do(Act::CtrlRight);
  EXPECT_EQ(NodeIndex(s.CurCol), 0);
  EXPECT_EQ(s.CursorX, s.FirstCol->StartPos + 1);
  EXPECT_EQ(box.repaints, std::vector<int>{1});
  // Already there: nothing more; Ctrl+Up stays on the condition row.
  Do(Act::CtrlRight);
  Do(Act::CtrlUp);
  EXPECT_EQ(box.repaints, std::vector<int>{1});
  EXPECT_EQ(NodeIndex(s.CurRow), 2);
  // Up and Down are not offered there.
  Do(Act::Down);
  Do(Act::Up);
  EXPECT_EQ(NodeIndex(s.CurRow), 2);
}

// After a general input that found no record the cursor stands on the
// condition row (Mode 19): it can still leave it and a condition typed.
TEST_F(BaseKeysTest, TheConditionRowAfterAGeneralInputIsEditedAsEver) {
  Records(kModeOnConditionRow);
  At(2, 2);
  Do(Act::Up);
  EXPECT_EQ(NodeIndex(s.CurRow), 1);
  Do(Act::Down);
  EXPECT_EQ(NodeIndex(s.CurRow), 2);
  s.CurCol = test::Nth(s.FirstCol, 1);
  Do(Act::Click);
  EXPECT_TRUE(clicked);
  EXPECT_EQ(Caption(), "You can Define or Change Condition ");
}

// What an edit of the current cell notes in an opened base before it is
// written.
TEST_F(BaseKeysTest, AnEditMarksItsRowAndKeepsTheKeysOldValue) {
  struct Case {
    const char* what;
    int row, col;
    int markBefore;
    bool allowed;
    int markAfter;
    const char* notes;  // the column's notes afterwards (UTF-8)
  } cases[] = {
      {"a key", 6, 0, 0, true, 1, "#7#9Борис;"},
      {"an inner key", 5, 1, 0, true, 1, "#6#9b;"},
      {"the empty key of the first record", 3, 0, 0, true, 1, "#4#9;"},
      {"a value", 6, 2, 0, true, 1, ""},
      {"the condition row", 2, 0, 0, true, 1, ""},
      {"an inserted row keeps its mark and no note", 6, 0, 2, true, 2, ""},
      {"the names row", 1, 0, 0, true, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Records();
    At(c.row, c.col);
    SetEditMark(s.CurRow, c.markBefore);
    EXPECT_EQ(NoteBaseEdit(s), c.allowed);
    EXPECT_EQ(EditMark(s.CurRow), c.markAfter);
    EXPECT_EQ(Cp1251ToUtf8(s.CurCol->Text), c.notes);
    EXPECT_TRUE(p.messages.shown.empty());
    EXPECT_EQ(test::BaseViolations(s), "");
  }
  // A key edited twice keeps the value of before the first edit.
  Records();
  At(6, 0);
  ASSERT_TRUE(NoteBaseEdit(s));
  std::string changed;
  ASSERT_TRUE(Utf8ToCp1251("Борисов", changed));
  SetCellText(s, changed, s.CurRow, s.CurCol);
  ASSERT_TRUE(NoteBaseEdit(s));
  EXPECT_EQ(Cp1251ToUtf8(s.CurCol->Text), "#7#9Борис;");
  // Neither a table window nor a base being defined notes anything.
  for (bool defining : {false, true}) {
    Records(defining ? kModeNewBase : kModeEditing);
    if (!defining) s.CurWin->Name = "Wnd7";
    At(6, 0);
    EXPECT_TRUE(NoteBaseEdit(s));
    EXPECT_EQ(EditMark(s.CurRow), kRowUnchanged);
    EXPECT_EQ(s.CurCol->Text, "");
  }
}

// The first record holds the formulas of the computed columns: while the
// formula display shows values such a cell is refused with the message; a
// cell edited there otherwise counts as a changed formula (a scrollable
// column) or keeps its old value (a fixed one).
TEST_F(BaseKeysTest, AComputedCellOfTheFirstRecordNeedsTheFormulasShown) {
  struct Case {
    const char* what;
    int col;
    bool formulasShown;
    bool allowed;
    const char* notes;
    bool formulaMark;  // the column's NodePos is its StartPos
  } cases[] = {
      {"a computed inner key, values shown", 1, false, false, "", false},
      {"a computed inner key, formulas shown", 1, true, true, "#4#9Цена*2;", false},
      {"a computed value, values shown", 4, false, false, "", false},
      {"a computed value, formulas shown", 4, true, true, "", true},
      {"a plain value", 3, false, true, "", true},
      {"the root", 0, false, true, "#4#9a;", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetRegistry(s);
    p.messages.shown.clear();
    BuildBase(s, {"K", "Кол", "L", "Цена", "Сумма", "DTNow"}, {"C", "F", "C", "F", "F", "D"},
              {{1, {"a", "Цена*2", "x", "3", "Цена+1", ""}}, {1, {"b", "", "y", "4", "", ""}}}, BaseShape{3});
    Ready();
    s.Shell.RadBut.Down = c.formulasShown;
    At(3, c.col);
    EXPECT_EQ(NoteBaseEdit(s), c.allowed);
    EXPECT_EQ(EditMark(s.CurRow), c.allowed ? kRowEdited : kRowUnchanged);
    EXPECT_EQ(Cp1251ToUtf8(s.CurCol->Text), c.notes);
    EXPECT_EQ(s.CurCol->NodePos == s.CurCol->StartPos, c.formulaMark);
    EXPECT_EQ(p.messages.Texts(), c.allowed ? std::vector<std::string>{} : std::vector<std::string>{kComputedField});
    // Once passed, the cell is not asked again.
    if (c.allowed) {
      s.Shell.RadBut.Down = false;
      EXPECT_TRUE(NoteBaseEdit(s));
    }
  }
}

}  // namespace
}  // namespace velk::shell
