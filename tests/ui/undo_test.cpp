// Undo and redo in a table window: typed characters in one cell are one step,
// every command another; Ctrl+Z, Ctrl+Y and Ctrl+Shift+Z, the menu items and
// their states, the cursor and the Modified mark as they were.
#include <gtest/gtest.h>

#include "input_fixture.h"
#include "model/undo.h"

namespace velk::test {
namespace {

using Strings = std::vector<std::string>;

class UndoTest : public InputTest {
 protected:
  void Menu() { form->IdleUpdate(); }
};

TEST_F(UndoTest, TypedCharactersInOneCellAreOneStepAndEveryCommandAnother) {
  Open({1, 3, 8}, {{1, 0, 3, 1, "|h|head|"}, {0, 0, 1, 3, "|x|ab  |"}, {0, 0, 1, 5, "|y|cd  |"}});
  const Strings opened = Lines(*rec);
  Menu();
  EXPECT_FALSE(form->Undo1->isEnabled());
  EXPECT_FALSE(form->Redo1->isEnabled());

  Put(1, 1, 2);
  Type("XYZ");  // the third character widens the column in every line
  const Strings typed = Lines(*rec);
  EXPECT_EQ(typed, (Strings{"|h|head |", "|x|abXYZ|", "|y|cd   |"}));
  Put(2, 1, 0);
  Type("q");
  w->SendMessage(ui::kMsgInsertRow, 0);  // a row command
  const Strings edited = Lines(*rec);
  ASSERT_NE(edited.size(), typed.size());
  Menu();
  EXPECT_TRUE(form->Undo1->isEnabled());
  EXPECT_FALSE(form->Redo1->isEnabled());

  // Ctrl+Z takes back the row, then "q" (the cursor back on its cell), then
  // the typing in the first cell, whose widening was one of its characters.
  Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Lines(*rec), (Strings{"|h|head |", "|x|abXYZ|", "|y|qcd  |"}));
  Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Lines(*rec), typed);
  EXPECT_EQ(RowIndex(), 2);
  EXPECT_EQ(ColIndex(), 1);
  form->Undo1->trigger();  // "XY" typed, "Z" typed widening
  form->Undo1->trigger();
  EXPECT_EQ(Lines(*rec), opened);
  EXPECT_EQ(RowIndex(), 1);
  EXPECT_EQ(rec->Modified, 0);
  EXPECT_EQ(BoxText().substr(0, 2), "ab");
  Menu();
  EXPECT_FALSE(form->Undo1->isEnabled());
  EXPECT_TRUE(form->Redo1->isEnabled());
  // Redo all of it: Ctrl+Y and Ctrl+Shift+Z.
  Key(Qt::Key_Y, Qt::ControlModifier);
  Key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  form->Redo1->trigger();
  form->Redo1->trigger();
  EXPECT_EQ(Lines(*rec), edited);
  EXPECT_EQ(rec->Modified, 1);
  Menu();
  EXPECT_FALSE(form->Redo1->isEnabled());
  EXPECT_TRUE(p.messages.shown.empty());
}

// Backspace that narrows the column in every line is a step of its own,
// undone and redone as such, in a node of one line and in a node of several
// (where the step compares the lines instead of being told the places).
TEST_F(UndoTest, ANarrowingBackspaceIsAStepOfItsOwn) {
  struct Case {
    const char* what;
    std::vector<RowSpec> rows;
    int row;
    Strings narrowed;
  };
  const Case cases[] = {
      {"node of one line",
       {{1, 0, 3, 1, "|h|hd  |"}, {0, 0, 1, 3, "|x|ab  |"}, {0, 0, 1, 5, "|y|cd  |"}},
       1,
       {"|h|hd |", "|x|ab |", "|y|cd |"}},
      {"node of two lines",
       {{1, 0, 3, 1, "|h|hd  |"}, {0, 1, 1, 3, "|x|ab  |"}, {0, 2, 1, 4, "| |ef  |"}, {0, 0, 1, 6, "|y|cd  |"}},
       1,
       {"|h|hd |", "|x|ab |", "| |ef |", "|y|cd |"}},
  };
  for (const Case& c : cases) {
    Open({1, 3, 8}, c.rows);
    const Strings opened = Lines(*rec);
    Put(c.row, 1, 2);
    Type("x");
    const Strings typed = Lines(*rec);
    Key(Qt::Key_Backspace);
    EXPECT_EQ(Lines(*rec), c.narrowed) << c.what;
    Menu();
    ASSERT_TRUE(form->Undo1->isEnabled()) << c.what;
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Lines(*rec), typed) << c.what;
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Lines(*rec), opened) << c.what;
    Key(Qt::Key_Y, Qt::ControlModifier);
    Key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(Lines(*rec), c.narrowed) << c.what;
    EXPECT_TRUE(p.messages.shown.empty()) << c.what;
  }
}

TEST_F(UndoTest, ModifiedIsClearExactlyWhereTheTableIsAsSaved) {
  Open({1, 3, 8}, {{1, 0, 3, 1, "|h|head|"}, {0, 0, 1, 3, "|x|ab  |"}});
  Put(1, 1, 0);
  Type("1");
  Put(1, 1, 0);  // the cursor moved: a new step
  Key(Qt::Key_Delete);
  // The table as it is now is saved.
  rec->Modified = 0;
  Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Lines(*rec)[1], "|x|1ab |");
  EXPECT_EQ(rec->Modified, 1);
  Key(Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(Lines(*rec)[1], "|x|ab  |");
  EXPECT_EQ(rec->Modified, 0);
}

TEST_F(UndoTest, AGeneralInputIsABarrier) {
  Open({1, 3, 8}, {{1, 0, 3, 1, "|h|head|"}, {0, 0, 1, 3, "|x|ab  |"}});
  Put(1, 1, 0);
  Type("1");
  ASSERT_TRUE(CanUndo(*rec));
  // The base code calls it once the stored base was written.
  UndoBarrier(*rec);
  EXPECT_FALSE(CanUndo(*rec));
  Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Lines(*rec)[1], "|x|1ab |");
  EXPECT_EQ(p.desktop.beeps, 1);
  // Steps after the barrier are undone as usual, down to it.
  Type("2");
  Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Lines(*rec)[1], "|x|1ab |");
  EXPECT_FALSE(CanUndo(*rec));
}

}  // namespace
}  // namespace velk::test
