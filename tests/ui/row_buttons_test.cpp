// The tool buttons of the real main window reaching the row and column
// commands of the active table window.
#include <gtest/gtest.h>

#include "model/registry.h"
#include "shell/messages.h"
#include "support/system_texts.h"
#include "support/tables.h"
#include "ui_fixture.h"

namespace velk::ui {
namespace {

using platform::MsgAnswer;
using test::Lines;
using Strings = std::vector<std::string>;

using test::text::kColumnQuestion;
using test::text::kRowQuestion;

// ---- the tool buttons of the main window ----

class RowButtonsTest : public test::StartedShell {};

TEST_F(RowButtonsTest, TheToolButtonsReachTheCommandsOfTheActiveWindow) {
  TMDIChild* w = OpenFile(test::ExamplePath("sample.orv"));
  ASSERT_NE(w, nullptr);
  okno2* rec = s.CurWin;
  ASSERT_EQ(rec->Handle, w->Handle());
  const std::size_t rows = Lines(*rec).size();
  // Opening set the buttons for a table window.
  EXPECT_TRUE(form->NewRow->isEnabled());
  EXPECT_TRUE(form->CutRow->isEnabled());

  form->NewRow->trigger();
  EXPECT_EQ(Lines(*rec).size(), rows + 1);
  EXPECT_EQ(rec->Modified, 1);
  EXPECT_EQ(w->FldTbl->cursorPosition(), 0);
  EXPECT_TRUE(w->FldTbl->isVisibleTo(w));

  // The new row is in the last fixed column: deleting it asks and, on OK,
  // removes it again.
  p.messages.answers = {MsgAnswer::Cancel};
  form->CutRow->trigger();
  EXPECT_EQ(p.messages.Texts(), Strings{kRowQuestion});
  EXPECT_EQ(Lines(*rec).size(), rows + 1);
  p.messages.answers = {MsgAnswer::Ok};
  form->CutRow->trigger();
  EXPECT_EQ(Lines(*rec).size(), rows);

  // A column right of a scrollable one, and deleted again.
  rec->CurCol = rec->FirstCol->Next->Next;
  rec->CursorX = rec->CurCol->StartPos + 1;
  w->SendMessage(kMsgRepaint, kRepaintFull);
  form->SendMessage(kMainButtonStates, 2, 0);
  const int width = rec->LastCol->EndPos;
  form->NewCol->trigger();
  EXPECT_EQ(rec->LastCol->EndPos, width + 2);
  EXPECT_TRUE(form->CutCol->isEnabled());
  p.messages.answers = {MsgAnswer::Ok};
  form->CutCol->trigger();
  EXPECT_EQ(p.messages.Texts().back(), kColumnQuestion);
  EXPECT_EQ(rec->LastCol->EndPos, width);

  // A disabled button sends nothing; the message alone is refused too.
  s.Shell.NewRow.Enabled = false;
  form->Mirror();
  EXPECT_FALSE(form->NewRow->isEnabled());
  w->SendMessage(kMsgInsertRow, 0);
  EXPECT_EQ(Lines(*rec).size(), rows);
}

}  // namespace
}  // namespace velk::ui
