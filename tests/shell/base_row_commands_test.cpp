// The row and column commands in a base window: what the base's gate lets
// through by mode and cell, the marks and notes a new or deleted row leaves,
// the deletion of a saved record from the base itself with its questions,
// and the tool buttons of a base window.
#include <gtest/gtest.h>

#include "base/base_file.h"
#include "base/column_notes.h"
#include "base/general_input.h"
#include "model/base_marks.h"
#include "model/cp1251.h"
#include "model/editing.h"
#include "model/nodes.h"
#include "model/registry.h"
#include "shell/messages.h"
#include "shell/row_commands.h"
#include "support/base_builder.h"
#include "support/scripted_platform.h"
#include "support/scripted_table_windows.h"
#include "support/system_texts.h"
#include "support/tables.h"

namespace velk::shell {
namespace {

using platform::MsgAnswer;
using platform::MsgIcon;
using test::BaseRows;
using test::BaseShape;
using test::BuildBase;
using Strings = std::vector<std::string>;

constexpr const char* kFromBaseQuestion = "Удалить эту инфомацию из базы?";
constexpr const char* kFromBaseScrollable = "Delete this Information from DataBase?";
using test::text::kNodeQuestion;
using test::text::kRowQuestion;

using test::Cp;

using Command = CommandOutcome (*)(Session&);

class BaseRowCommandsTest : public ::testing::Test {
 public:
  void SetUp() override {
    s.CharWidth = 8;
    s.LineHeight = 18;
  }

  // Two fixed levels (store, code), a quantity and the time stamp; the
  // window shows every record. `mode` is the window's Mode.
  void Stock(int mode = kModeEditing) {
    ResetRegistry(s);
    BuildBase(s, {"Склад", "Код", "Кол", "DTNow"}, {"C", "F", "$", "D"},
              {{1, {"Восток", "1", "10", "01.02.25"}},
               {2, {"", "2", "5", "15.03.25"}},
               {1, {"Запад", "1", "7", "20.11.26"}},
               {1, {"Север", "4", "2", ""}}},
              BaseShape{2, mode, true});
    Prepare();
  }
  // The same definitions without records, as an opened empty base.
  void Empty(int mode) {
    ResetRegistry(s);
    BuildBase(s, {"Склад", "Код", "Кол", "DTNow"}, {"C", "F", "$", "D"}, {}, BaseShape{2, mode, true});
    Prepare();
  }
  void Prepare() {
    okno2& w = *s.CurWin;
    w.Handle = 7;
    w.ClientW = 608;
    w.ClientH = 360;
    s.Shell.Windows[7].Caption = "Edit Dates";
    if (DefiningNewBase(w.Mode)) {
      s.Menu.OpenBaseChecked = false;
      s.Menu.NewBaseChecked = true;
    }
  }

  // Body row i (0 the names row, 1 the condition row, 2 the first record).
  uzel* Body(int i) {
    uzel* r = s.TopRow;
    while (i-- > 0 && r) r = r->Next;
    return r;
  }
  uzel* Column(int i) {
    uzel* c = s.FirstCol;
    while (i-- > 0 && c) c = c->Next;
    return c;
  }
  // The cursor on body row `row`, column `col`; every button enabled.
  void At(int row, int col) {
    s.CurWin = RecordNamed(s, kBaseWindowName);
    LoadContext(s);
    s.CurRow = Body(row);
    s.CurCol = Column(col);
    s.CursorX = s.CurCol->StartPos + 1;
    s.CursorY = NodeIndex(s.CurRow) + 1;
    StoreContext(s);
    for (CommandState* b : {&s.Shell.NewRow, &s.Shell.CutRow, &s.Shell.NewCol, &s.Shell.CutCol})
      b->Enabled = true;
  }

  // The user's first change of a key cell: the old value goes into the notes.
  void EditKey(uzel* row, uzel* col, const std::string& utf8) {
    col->Text += "#" + std::to_string(NodeIndex(row) + 1) + "#9" + GetCellText(row, col) + ";";
    SetCellText(s, Cp(utf8), row, col);
    SetEditMark(row, kRowEdited);
    StoreContext(s);
  }

  Strings Stored() {
    const Strings rows = BaseRows(*RecordNamed(s, kStoredBaseName));
    return Strings(rows.begin() + 2, rows.end());
  }
  Strings Window() {
    const Strings rows = BaseRows(*RecordNamed(s, kBaseWindowName));
    return Strings(rows.begin() + 2, rows.end());
  }

  test::ScriptedPlatform p;
  Session s{p};
};

// ---- what the gate lets through ----

TEST_F(BaseRowCommandsTest, EachCommandRunsExactlyWhereTheBaseAllowsIt) {
  enum Cmd { InsRow, DelRow, InsCol, DelCol };
  struct Case {
    const char* what;
    int mode;
    Cmd cmd;
    int row, col;
    bool runs;
  };
  const Case cases[] = {
      {"insert on a record", kModeEditing, InsRow, 3, 0, true},
      {"insert on a record, scrollable column", kModeEditing, InsRow, 4, 2, true},
      {"insert on the condition row, first column", kModeEditing, InsRow, 1, 0, true},
      {"insert on the condition row, other column", kModeEditing, InsRow, 1, 1, false},
      {"insert on the names row", kModeEditing, InsRow, 0, 0, false},
      {"insert in the time stamp", kModeEditing, InsRow, 3, 3, false},
      {"delete on the names row", kModeEditing, DelRow, 0, 0, false},
      {"delete the condition row", kModeEditing, DelRow, 1, 2, false},
      // The record goes from the base; only the window's own deletion is
      // refused in the time stamp.
      {"delete a record from the time stamp", kModeEditing, DelRow, 3, 3, true},
      {"insert a column while editing", kModeEditing, InsCol, 3, 2, false},
      {"delete a column while editing", kModeEditing, DelCol, 3, 2, false},
      {"defining: insert on the names row", kModeNewBase, InsRow, 0, 0, false},
      {"defining: insert on the types row", kModeNewBase, InsRow, 1, 0, true},
      {"defining: delete the types row", kModeNewBase, DelRow, 1, 0, false},
      {"defining: delete a record row", kModeNewBase, DelRow, 4, 2, true},
      {"defining: insert a column", kModeNewBase, InsCol, 2, 2, true},
      {"defining: delete the column after the fixed ones", kModeNewBase, DelCol, 2, 2, true},
      {"defining: delete the time stamp", kModeNewBase, DelCol, 2, 3, false},
      {"defining: delete a fixed column of two", kModeNewBase, DelCol, 2, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Stock(c.mode);
    p.messages.shown.clear();
    p.messages.answers.assign({MsgAnswer::Ok, MsgAnswer::Ok});
    At(c.row, c.col);
    const Strings before = BaseRows(*s.CurWin);
    const Strings stored = Stored();
    CommandOutcome out;
    switch (c.cmd) {
      case InsRow: out = InsertRowCommand(s); break;
      case DelRow: out = DeleteRowCommand(s); break;
      case InsCol: out = InsertColumnCommand(s); break;
      case DelCol: out = DeleteColumnCommand(s); break;
    }
    EXPECT_EQ(out.Repaint != 0, c.runs);
    if (!c.runs) {
      EXPECT_EQ(BaseRows(*s.CurWin), before);
      EXPECT_TRUE(p.messages.shown.empty());
    } else {
      EXPECT_NE(BaseRows(*s.CurWin), before);
      EXPECT_EQ(s.CurWin->Modified, 1);
    }
    // Nothing but a confirmed deletion from the base touches the stored base.
    if (c.cmd != DelRow || c.mode != kModeEditing) {
      EXPECT_EQ(Stored(), stored);
    }
    EXPECT_EQ(test::BaseViolations(s), "");
  }
}

// ---- inserting ----

TEST_F(BaseRowCommandsTest, ANewRowIsMarkedInsertedAtItsLevelAndTheNotesBelowMoveDown) {
  struct Case {
    const char* what;
    int row, col;
    int level;  // the column whose StartPos the new row keeps
  };
  const Case cases[] = {
      {"root column", 2, 0, 0},
      {"code column", 2, 1, 1},
      {"scrollable column: the last fixed level", 4, 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Stock();
    // Север renamed, not saved yet.
    EditKey(Body(5), s.FirstCol, "Юг");
    At(c.row, c.col);
    const CommandOutcome out = InsertRowCommand(s);
    EXPECT_EQ(out.Repaint, kRepaintAfterInsert);
    uzel* fresh = s.CurWin->CurRow;
    EXPECT_EQ(EditMark(fresh), kRowInserted);
    EXPECT_EQ(InsertPos(fresh), Column(c.level)->StartPos);
    // The renamed row is one further down, and so is its note.
    uzel* renamed = Body(6);
    EXPECT_EQ(Cp1251ToUtf8(GetCellText(renamed, s.FirstCol)), "Юг");
    EXPECT_EQ(FindNote(renamed, s.FirstCol, 0), 0u);
    EXPECT_EQ(s.CurWin->Modified, 1);
    EXPECT_EQ(test::BaseViolations(s), "");
  }
}

TEST_F(BaseRowCommandsTest, AnOpenedEmptyBaseTakesItsFirstRecordFromTheConditionRow) {
  Empty(kModeOpenedEmpty);
  At(1, 0);
  const CommandOutcome out = InsertRowCommand(s);
  EXPECT_EQ(out.Repaint, kRepaintAfterInsert);
  EXPECT_EQ(s.CurWin->Mode, kModeEditing);
  EXPECT_EQ(EditMark(Body(2)), kRowInserted);
  EXPECT_EQ(test::BaseViolations(s), "");
}

// ---- deleting from the base ----

TEST_F(BaseRowCommandsTest, ASavedRecordIsDeletedFromTheBaseAfterItsQuestion) {
  struct Case {
    const char* what;
    int row, col;
    const char* question;
    Strings stored;
  };
  const Case cases[] = {
      {"a single-row node in a fixed column", 5, 0, kFromBaseQuestion,
       {"Восток|1|10|01.02.25", "|2|5|15.03.25", "Запад|1|7|20.11.26"}},
      {"a node of two rows", 2, 0, kNodeQuestion, {"Запад|1|7|20.11.26", "Север|4|2|"}},
      {"a scrollable column", 3, 2, kFromBaseScrollable,
       {"Восток|1|10|01.02.25", "Запад|1|7|20.11.26", "Север|4|2|"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Stock();
    test::ScriptedTableWindows windows(s);
    windows.order.push_back(7);
    p.messages.shown.clear();
    p.messages.answers.assign({MsgAnswer::Ok});
    At(c.row, c.col);
    const CommandOutcome out = DeleteRowCommand(s, &windows);
    EXPECT_EQ(out.Repaint, kRepaintAfterDelete);
    EXPECT_TRUE(out.StoredBaseChanged);
    ASSERT_EQ(p.messages.shown.size(), 1u);
    EXPECT_EQ(p.messages.shown[0].text, c.question);
    EXPECT_EQ(p.messages.shown[0].icon, MsgIcon::Warning);
    EXPECT_EQ(Stored(), c.stored);
    EXPECT_EQ(Window(), c.stored);
    // The cursor on the first record, the formula display told, and the
    // general input will write the base: the stored-base sheet is marked
    // changed, and no record that nobody changed is marked.
    EXPECT_EQ(s.CurWin->CurRow, Body(2));
    EXPECT_EQ(windows.sent, (std::vector<test::ScriptedTableWindows::Sent>{{7, kMsgFormulas, 0, 0}}));
    for (uzel* r = Body(2); r; r = r->Next) EXPECT_EQ(EditMark(r), kRowUnchanged);
    EXPECT_EQ(RecordNamed(s, kStoredBaseName)->Modified, 1);
    EXPECT_EQ(s.CurWin->Modified, 1);
    EXPECT_EQ(test::BaseViolations(s), "");
  }
}

TEST_F(BaseRowCommandsTest, DecliningTheBaseQuestionLeadsToTheWindowsOwnDeletion) {
  struct Case {
    const char* what;
    std::vector<MsgAnswer> answers;
    Strings questions;
    Strings window;
  };
  const Strings all = {"Восток|1|10|01.02.25", "|2|5|15.03.25", "Запад|1|7|20.11.26", "Север|4|2|"};
  const Case cases[] = {
      {"the row goes from the window only", {MsgAnswer::Cancel, MsgAnswer::Ok},
       {kFromBaseScrollable, kRowQuestion}, {"Восток|1|10|01.02.25", "|2|5|15.03.25", "Север|4|2|"}},
      {"nothing goes", {MsgAnswer::Cancel, MsgAnswer::Cancel}, {kFromBaseScrollable, kRowQuestion}, all},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Stock();
    p.messages.shown.clear();
    p.messages.answers.assign(c.answers.begin(), c.answers.end());
    At(4, 2);
    DeleteRowCommand(s);
    EXPECT_EQ(p.messages.Texts(), c.questions);
    EXPECT_EQ(Window(), c.window);
    EXPECT_EQ(Stored(), all);
    EXPECT_EQ(test::BaseViolations(s), "");
  }
}

TEST_F(BaseRowCommandsTest, AnInsertedRowIsNotOfferedToTheBaseAndItsNotesFollowTheDeletion) {
  Stock();
  EditKey(Body(5), s.FirstCol, "Юг");
  At(3, 1);
  InsertRowCommand(s);
  ASSERT_EQ(EditMark(Body(4)), kRowInserted);
  EXPECT_EQ(FindNote(Body(6), s.FirstCol, 0), 0u);
  p.messages.shown.clear();
  p.messages.answers.assign({MsgAnswer::Ok});
  At(4, 1);
  const CommandOutcome out = DeleteRowCommand(s);
  EXPECT_EQ(out.Repaint, kRepaintAfterDelete);
  EXPECT_FALSE(out.StoredBaseChanged);
  EXPECT_EQ(p.messages.Texts(), Strings{kRowQuestion});
  // The renamed row and its note are back where they were.
  EXPECT_EQ(Cp1251ToUtf8(GetCellText(Body(5), s.FirstCol)), "Юг");
  EXPECT_EQ(FindNote(Body(5), s.FirstCol, 0), 0u);
  EXPECT_EQ(Window().size(), 4u);
  EXPECT_EQ(test::BaseViolations(s), "");
}

TEST_F(BaseRowCommandsTest, TheLastRecordGoneTheWindowSaysTheBaseIsEmpty) {
  ResetRegistry(s);
  BuildBase(s, {"Склад", "Кол", "DTNow"}, {"C", "$", "D"}, {{1, {"Восток", "3", ""}}});
  Prepare();
  p.messages.answers.assign({MsgAnswer::Ok});
  At(2, 0);
  const CommandOutcome out = DeleteRowCommand(s);
  EXPECT_EQ(out.Repaint, kRepaintAfterDelete);
  EXPECT_EQ(p.messages.Texts(), Strings{kFromBaseQuestion});
  EXPECT_TRUE(Stored().empty());
  EXPECT_TRUE(Window().empty());
  EXPECT_EQ(s.Shell.Windows[7].Caption, "DB Empty.Input Dates");
  EXPECT_EQ(s.FirstWin->BaseState, kBaseHasNoRecords);
  EXPECT_EQ(s.CurWin->Mode, kModeEditing);
  EXPECT_EQ(s.CurWin->CurRow, Body(1));
  EXPECT_EQ(s.CurWin->CurCol, s.FirstCol);
  // On the condition row of an empty base only a new record can be typed.
  EXPECT_TRUE(s.Shell.NewRow.Enabled);
  EXPECT_FALSE(s.Shell.CutRow.Enabled);
  EXPECT_EQ(test::BaseViolations(s), "");
}

TEST_F(BaseRowCommandsTest, TheDeletionReachesTheBaseFileWithTheNextGeneralInput) {
  Stock();
  const std::string path = test::TempDir() + "/stock.bdt";
  ASSERT_EQ(test::WriteStoredBase(s, path), 0);

  test::ScriptedTableWindows windows(s);
  windows.order.push_back(7);
  p.messages.answers.assign({MsgAnswer::Ok, MsgAnswer::Yes});
  At(5, 0);
  DeleteRowCommand(s, &windows);
  ASSERT_EQ(Stored().size(), 3u);
  s.CurWin = RecordNamed(s, kBaseWindowName);
  LoadContext(s);
  EXPECT_EQ(GeneralInput(s, windows, kInputCommit), kInputSaved) << testing::PrintToString(p.messages.Texts());

  const Strings file = test::BaseFileRows(path);
  ASSERT_EQ(file.size(), 5u);
  EXPECT_EQ(Strings(file.begin() + 2, file.begin() + 4), (Strings{"Восток|1|10|01.02.25", "|2|5|15.03.25"}));
  // The records nobody changed are written as they were: no money form, no
  // new day.
  EXPECT_EQ(file[4], "Запад|1|7|20.11.26");
  EXPECT_EQ(RecordNamed(s, kStoredBaseName)->Modified, 0);
  // Nothing changed since: the next input writes nothing and asks nothing.
  const std::size_t asked = p.messages.shown.size();
  s.CurWin = RecordNamed(s, kBaseWindowName);
  s.CurWin->Modified = 1;  // a condition typed, say
  LoadContext(s);
  EXPECT_NE(GeneralInput(s, windows, kInputCommit), kInputSaved);
  EXPECT_EQ(p.messages.shown.size(), asked);
}

// Cancel at the general input after a deletion takes back the edits, not the
// deletion, which is in the stored-base sheet already: the window stays
// changed, so that closing it still asks, and the next input writes it.
TEST_F(BaseRowCommandsTest, ADeletionOutlivesCancelAtTheGeneralInput) {
  Stock();
  const std::string path = test::TempDir() + "/stock.bdt";
  ASSERT_EQ(test::WriteStoredBase(s, path), 0);
  const std::string before = test::ReadBytes(path);
  test::ScriptedTableWindows windows(s);
  windows.order.push_back(7);
  p.messages.answers.assign({MsgAnswer::Ok, MsgAnswer::Cancel, MsgAnswer::Yes});
  At(5, 0);
  DeleteRowCommand(s, &windows);
  ASSERT_EQ(Stored().size(), 3u);
  s.CurWin = RecordNamed(s, kBaseWindowName);
  LoadContext(s);
  EXPECT_EQ(GeneralInput(s, windows, kInputCommit), kInputReloaded);
  EXPECT_EQ(test::ReadBytes(path), before);
  EXPECT_EQ(RecordNamed(s, kBaseWindowName)->Modified, 1);
  s.CurWin = RecordNamed(s, kBaseWindowName);
  LoadContext(s);
  EXPECT_EQ(GeneralInput(s, windows, kInputCommit), kInputSaved);
  EXPECT_EQ(test::BaseFileRows(path).size(), 5u);
  EXPECT_EQ(RecordNamed(s, kBaseWindowName)->Modified, 0);
}

// Deleting every record leaves the window without a record row: the general
// input (or the save of a closing window) still writes the emptied base.
TEST_F(BaseRowCommandsTest, DeletingEveryRecordReachesTheBaseFile) {
  for (const int wParam : {kInputCommit, kInputClosing}) {
    SCOPED_TRACE(wParam);
    Stock();
    const std::string path = test::TempDir() + "/stock.bdt";
    ASSERT_EQ(test::WriteStoredBase(s, path), 0);

    test::ScriptedTableWindows windows(s);
    windows.order.push_back(7);
    for (int i = 0; i < 5 && !Stored().empty(); ++i) {
      p.messages.answers.assign({MsgAnswer::Ok, MsgAnswer::No});
      At(2, 0);  // the first record's root cell
      DeleteRowCommand(s, &windows);
    }
    ASSERT_TRUE(Stored().empty());
    ASSERT_TRUE(Window().empty());
    s.CurWin = RecordNamed(s, kBaseWindowName);
    LoadContext(s);
    p.messages.answers.clear();
    GeneralInput(s, windows, wParam);
    EXPECT_EQ(RecordNamed(s, kStoredBaseName)->Modified, 0);

    // The names and the types rows only.
    EXPECT_EQ(test::BaseFileRows(path).size(), 2u) << testing::PrintToString(test::BaseFileRows(path));
  }
}

// ---- the tool buttons of a base window ----

TEST_F(BaseRowCommandsTest, TheButtonsFollowTheModeAndTheCell) {
  struct Case {
    const char* what;
    int mode;
    bool empty;
    int row, col;
    bool newRow, cutRow, newCol, cutCol, input, table;
  };
  const Case cases[] = {
      {"editing, names row", kModeEditing, false, 0, 0, true, true, false, false, true, true},
      {"editing, condition row, first column", kModeEditing, false, 1, 0, true, false, false, false, false, true},
      {"editing, condition row, other column", kModeEditing, false, 1, 2, false, false, false, false, false, true},
      {"editing, a record", kModeEditing, false, 3, 2, true, true, false, false, false, true},
      {"after a general input, condition row", kModeOnConditionRow, false, 1, 0, true, false, false, false, false,
       true},
      {"defining, names row", kModeNewBase, false, 0, 2, true, false, true, true, true, false},
      {"defining, types row, first column", kModeNewBase, false, 1, 0, true, false, true, false, false, false},
      {"defining, a record, last fixed column", kModeNewBase, false, 3, 1, true, true, true, false, false, false},
      {"opened empty, condition row, first column", kModeOpenedEmpty, true, 1, 0, true, false, false, false, false,
       false},
      {"opened empty, condition row, other column", kModeOpenedEmpty, true, 1, 1, false, false, false, false, false,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.empty) Empty(c.mode);
    else Stock(c.mode);
    At(c.row, c.col);
    s.Shell.InputBut.Enabled = s.Shell.Table.Enabled = true;
    SetToolButtonStates(s, 3);
    EXPECT_EQ(s.Shell.NewRow.Enabled, c.newRow);
    EXPECT_EQ(s.Shell.CutRow.Enabled, c.cutRow);
    EXPECT_EQ(s.Shell.NewCol.Enabled, c.newCol);
    EXPECT_EQ(s.Shell.CutCol.Enabled, c.cutCol);
    EXPECT_EQ(s.Shell.InputBut.Enabled, c.input);
    EXPECT_EQ(s.Shell.Table.Enabled, c.table);
  }
}

}  // namespace
}  // namespace velk::shell
