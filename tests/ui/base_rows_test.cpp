// The row buttons of the real main window on a base window: deleting a
// saved record asks first and takes it from the stored base and from the
// window at once; a new row is an inserted record.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QToolBar>
#include <random>

#include "model/base_marks.h"
#include "model/editing.h"
#include "model/nodes.h"
#include "model/undo.h"
#include "model/registry.h"
#include "shell/messages.h"
#include "support/base_builder.h"
#include "support/system_texts.h"
#include "support/tables.h"
#include "ui_fixture.h"

namespace velk::ui {
namespace {

using platform::MsgAnswer;
using test::BaseRows;
using Strings = std::vector<std::string>;

class BaseRowsTest : public test::StartedShell {
 protected:
  // A base of stock records (store, code, quantity, date) in a window of its
  // own, as a base being edited.
  TMDIChild* OpenBase(const std::vector<test::BaseRow>& records) {
    test::BuildBase(s, {"Склад", "Код", "Кол", "DTNow"}, {"C", "F", "$", "D"}, records,
                    test::BaseShape{2, kModeEditing, true});
    base = s.CurWin;
    s.CreateMode = kAdoptRecord;
    TMDIChild* w = form->CreateTableWindow("Edit Dates");
    EXPECT_EQ(base->Handle, w->Handle());
    return w;
  }

  // A base with three records in a window of its own, the cursor on body
  // row `row` (0 the names row) in the first column.
  TMDIChild* OpenStock(int row) {
    TMDIChild* w = OpenBase({{1, {"Восток", "1", "10", "01.02.25"}},
                             {1, {"Запад", "1", "7", "20.11.26"}},
                             {1, {"Север", "4", "2", ""}}});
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

  // A view scrolled down the records: the record deleted goes from the stored
  // base too (the top of the view is a record, not the names row), and the
  // record at the top of the view can be deleted like any other. `at`: the
  // record deleted (1 the first); "Запад", the second, is at the top.
  void DeleteFromScrolledView(int at, const Strings& left) {
    OpenBase({{1, {"Восток", "1", "10", "01.02.25"}},
              {1, {"Запад", "1", "7", "20.11.26"}},
              {1, {"Север", "4", "2", ""}},
              {1, {"Юг", "6", "3", ""}}});
    // A view of a few rows, scrolled by three.
    base->ViewRows = 4;
    base->ScrollY = 3;
    base->CurRow = test::Nth(base->FirstRow, 2 + at);
    base->CurCol = test::Nth(base->FirstCol, 2);
    base->CursorX = base->CurCol->StartPos + 1;
    LoadContext(s);
    ASSERT_EQ(GetCellText(s.TopRow, s.FirstCol), "\xC7\xE0\xEF\xE0\xE4");  // Запад
    form->SendMessage(shell::kMainButtonStates, 3, 0);
    ASSERT_TRUE(form->CutRow->isEnabled());
    p.messages.shown.clear();
    p.messages.answers = {MsgAnswer::Ok};
    form->CutRow->trigger();
    EXPECT_EQ(p.messages.Texts(), Strings{"Delete this Information from DataBase?"});
    for (const char* name : {"TCTB", "GNRL"}) {
      const okno2* r = s.FirstWin;
      while (r && r->Name != name) r = r->NextWin;
      ASSERT_NE(r, nullptr);
      const Strings rows = BaseRows(*r);
      EXPECT_EQ(Strings(rows.begin() + 2, rows.end()), left) << name;
    }
    EXPECT_EQ(test::BaseViolations(s), "");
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


TEST_F(BaseRowsTest, ARecordBelowTheTopOfAScrolledViewGoesFromTheBase) {
  DeleteFromScrolledView(3, {"Восток|1|10|01.02.25", "Запад|1|7|20.11.26", "Юг|6|3|"});
}

TEST_F(BaseRowsTest, TheRecordAtTheTopOfAScrolledViewGoesFromTheBase) {
  DeleteFromScrolledView(2, {"Восток|1|10|01.02.25", "Север|4|2|", "Юг|6|3|"});
}

// Everything an undo step of the base window must put back: every line with
// its node fields (the row marks among them) and the column notes.
std::string WindowState(const okno2& w) {
  std::string out;
  for (const uzel* r = w.FirstRow; r; r = r->Next)
    out += std::string(r->Text.data(), r->Text.size()) + "#" + std::to_string(r->StartPos) + "," +
           std::to_string(r->EndPos) + "," + std::to_string(r->NodePos) + "," + std::to_string(r->Seq) + "," +
           std::to_string(r->LineNo() - (r->Prev ? r->Prev->LineNo() : 0)) + "\n";
  for (const uzel* c = w.FirstCol; c; c = c->Next) out += "[" + std::string(c->Text.data(), c->Text.size()) + "]";
  return out;
}

// Row commands and the editing keys in a base window take undo steps of the
// lines around the current row, as in a table, while no column holds notes,
// and steps of the whole table once the key cells' old values are noted: in
// a random run of new rows, deletions of new and saved rows, typing and
// Backspace in key and data cells, every step is exactly what changed, the
// base stays sound, and undoing and redoing everything passes through the
// states of the run in order.
TEST_F(BaseRowsTest, RowCommandsAndKeysTakeUndoStepsOfWhatTheyChange) {
  {
    const unsigned seed = 23;
    TMDIChild* w = OpenBase({{1, {"Восток", "1", "10", "01.02.25"}},
                             {2, {"", "2", "5", ""}},
                             {2, {"", "3", "1", ""}},
                             {1, {"Запад", "1", "7", "20.11.26"}},
                             {2, {"", "4", "8", ""}},
                             {1, {"Север", "4", "2", ""}},
                             {1, {"Юг", "6", "3", ""}}});
    CheckRowSteps(*base);
    std::mt19937 rng(seed);
    const auto pick = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    // The cursor on row `row` (its index in the window) in column `col`,
    // placed as a click places it.
    const auto put = [&](int row, int col, bool atEnd) {
      base->CurRow = test::Nth(base->FirstRow, row);
      base->CurCol = test::Nth(base->FirstCol, col);
      base->ScrollX = base->ScrollY = 0;
      base->CursorX = base->CurCol->StartPos + 1;
      w->SendMessage(shell::kMsgRepaint, shell::kRepaintFull);
      w->SendMessage(shell::kMsgRepaint, shell::kRepaintAfterGate);
      form->SendMessage(shell::kMainButtonStates, 3, 0);
      w->FldTbl->setCursorPosition(atEnd ? static_cast<int>(w->FldTbl->text().size()) : 0);
    };
    const auto type = [&](const char* text) {
      for (const QChar c : QString::fromUtf8(text)) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w->FldTbl, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w->FldTbl, &release);
      }
    };
    // The states since the history last began (a barrier or a forgotten
    // history starts it again).
    std::vector<std::string> states{WindowState(*base)};
    for (int step = 0; step < 150; ++step) {
      const int records = NodeIndex(base->LastRow) - 2;
      if (records < 2) break;
      const int row = 3 + pick(records);
      const int action = pick(10);
      p.messages.answers.clear();
      p.messages.answers.push_back(MsgAnswer::Ok);
      if (action < 3) {
        put(row, pick(3), false);
        form->NewRow->trigger();
      } else if (action < 5) {
        // A new row again, or a saved one now and then (from the stored
        // base too: a barrier).
        int at = -1;
        for (uzel* r = base->FirstRow; r; r = r->Next)
          if (EditMark(r) == kRowInserted) at = NodeIndex(r);
        if (at < 0 && pick(3) != 0) continue;
        put(at < 0 ? row : at, 1 + pick(2), false);
        form->CutRow->trigger();
      } else if (action < 7) {
        put(row, 2, true);
        type("9");
      } else if (action < 9) {
        put(row, 2, true);
        QTest::keyClick(w->FldTbl, Qt::Key_Backspace);
      } else {
        put(row, pick(2), true);
        if (pick(2)) type("z");
        else QTest::keyClick(w->FldTbl, Qt::Key_Backspace);
      }
      ASSERT_EQ(RowStepsMisfound(*base), 0) << "step " << step << " action " << action;
      ASSERT_EQ(test::BaseViolations(s), "") << "step " << step;
      const std::string now = WindowState(*base);
      if (!CanUndo(*base)) states.clear();
      if (states.empty() || states.back() != now) states.push_back(now);
    }
    // Undone to the first state of the history and redone to the last,
    // through the states of the run in order.
    const std::vector<std::string> run = states;
    std::size_t at = run.size() - 1;
    while (CanUndo(*base)) {
      w->UndoClick();
      const std::string now = WindowState(*base);
      bool found = false;
      while (at > 0 && !found) found = run[--at] == now;
      ASSERT_TRUE(found) << "an undo left a state the run never had";
    }
    EXPECT_EQ(at, 0u);
    while (CanRedo(*base)) w->RedoClick();
    EXPECT_EQ(WindowState(*base), run.back());
    EXPECT_EQ(test::BaseViolations(s), "");
  }
}

}  // namespace
}  // namespace velk::ui
