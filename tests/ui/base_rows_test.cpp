// The row buttons of the real main window on a base window: deleting a
// saved record asks first and takes it from the stored base and from the
// window at once; a new row is an inserted record.
#include <gtest/gtest.h>

#include <QTest>
#include <QToolBar>

#include "model/base_marks.h"
#include "model/registry.h"
#include "shell/messages.h"
#include "support/base_builder.h"
#include "support/system_texts.h"
#include "ui_fixture.h"

namespace velk::ui {
namespace {

using platform::MsgAnswer;
using test::BaseRows;
using Strings = std::vector<std::string>;

class BaseRowsTest : public test::StartedShell {
 protected:
  // A base with three records in a window of its own, the cursor on body
  // row `row` (0 the names row) in the first column.
  TMDIChild* OpenStock(int row) {
    test::BuildBase(s, {"Склад", "Код", "Кол", "DTNow"}, {"C", "F", "$", "D"},
                    {{1, {"Восток", "1", "10", "01.02.25"}},
                     {1, {"Запад", "1", "7", "20.11.26"}},
                     {1, {"Север", "4", "2", ""}}},
                    test::BaseShape{2, kModeEditing, true});
    base = s.CurWin;
    s.CreateMode = kAdoptRecord;
    TMDIChild* w = form->CreateTableWindow("Edit Dates");
    EXPECT_EQ(base->Handle, w->Handle());
    uzel* r = base->FirstRow;
    for (int i = 0; i <= row; ++i) r = r->Next;  // past the header row
    base->CurRow = r;
    base->CurCol = base->FirstCol;
    base->CursorX = base->FirstCol->StartPos + 1;
    w->SendMessage(shell::kMsgRepaint, shell::kRepaintFull);
    form->SendMessage(shell::kMainButtonStates, 3, 0);
    return w;
  }
  Strings Records(const char* name) {
    const okno2* w = s.FirstWin;
    while (w && w->Name != name) w = w->NextWin;
    if (!w) return {"no record " + std::string(name)};
    const Strings rows = BaseRows(*w);
    return Strings(rows.begin() + 2, rows.end());
  }

  okno2* base = nullptr;
};

TEST_F(BaseRowsTest, DeletingARecordAsksAndTakesItFromTheBaseAndTheWindow) {
  TMDIChild* w = OpenStock(3);
  ASSERT_TRUE(form->CutRow->isEnabled());

  // Cancel to both questions: nothing goes.
  p.messages.answers = {MsgAnswer::Cancel, MsgAnswer::Cancel};
  form->CutRow->trigger();
  EXPECT_EQ(p.messages.Texts(), (Strings{"Удалить эту инфомацию из базы?", test::text::kRowQuestion}));
  EXPECT_EQ(Records("TCTB").size(), 3u);
  EXPECT_EQ(Records("GNRL").size(), 3u);

  // A click on the tool button, OK to the question.
  p.messages.shown.clear();
  p.messages.answers = {MsgAnswer::Ok};
  QWidget* button = form->ToolBar1->widgetForAction(form->CutRow);
  ASSERT_NE(button, nullptr);
  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_EQ(p.messages.Texts(), Strings{"Удалить эту инфомацию из базы?"});
  EXPECT_EQ(Records("TCTB"), (Strings{"Восток|1|10|01.02.25", "Север|4|2|"}));
  EXPECT_EQ(Records("GNRL"), (Strings{"Восток|1|10|01.02.25", "Север|4|2|"}));
  EXPECT_EQ(base->Modified, 1);
  // The cursor on the first record at the record's own level, the edit box
  // over it.
  EXPECT_EQ(base->CurRow, base->FirstRow->Next->Next->Next);
  EXPECT_EQ(base->CurCol, base->FirstCol->Next);
  EXPECT_TRUE(w->FldTbl->isVisibleTo(w));
  EXPECT_EQ(w->FldTbl->text().trimmed(), QStringLiteral("1"));
  // The stored base does not come back by undoing the window's steps.
  EXPECT_FALSE(form->Undo1->isEnabled());
  EXPECT_EQ(test::BaseViolations(s), "");
}

TEST_F(BaseRowsTest, ANewRowIsAnInsertedRecordThatStaysWhenTheSavedOnesGo) {
  TMDIChild* w = OpenStock(2);
  ASSERT_TRUE(form->NewRow->isEnabled());
  form->NewRow->trigger();
  EXPECT_EQ(Records("GNRL").size(), 4u);
  EXPECT_EQ(EditMark(base->CurRow), kRowInserted);
  EXPECT_EQ(Records("TCTB").size(), 3u);

  // Every saved record deleted from the base, one after the other.
  for (int i = 0; i < 3; ++i) {
    base->CurRow = base->FirstRow->Next->Next->Next;
    if (EditMark(base->CurRow) == kRowInserted) base->CurRow = base->CurRow->Next;
    base->CurCol = base->FirstCol;
    w->SendMessage(shell::kMsgRepaint, shell::kRepaintFull);
    p.messages.answers = {MsgAnswer::Ok};
    form->CutRow->trigger();
  }
  EXPECT_TRUE(Records("TCTB").empty());
  // The inserted record is not saved yet: it stays in the window.
  EXPECT_EQ(Records("GNRL").size(), 1u);
  EXPECT_EQ(test::BaseViolations(s), "");
}

}  // namespace
}  // namespace velk::ui
