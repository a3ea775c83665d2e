// Several tables at once on the real widgets, driven by mouse clicks on the
// tab strip, its close button, the tool buttons and the cells: the tabs of
// three windows and their renumbering after a close, switching by a tab,
// the main window's close question and the save question of each changed
// window, the idle update; and a whole session of a user with three tables.
#include <gtest/gtest.h>

#include <QEventLoop>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include "files/velk_format.h"
#include "model/cp1251.h"
#include "model/editing.h"
#include "shell/messages.h"
#include "shell/tabs.h"
#include "ui_fixture.h"
#include "support/system_texts.h"

namespace velk::test {
namespace {

using platform::MsgAnswer;
using ui::TMDIChild;
using Strings = std::vector<std::string>;

using test::text::kCloseForm;

// A table of sums and a formula: row sums in Total, column sums in the last
// row, and 2+3*4 in a cell of Q1.
const char* kSumsAndFormula =
    ",0,0,4,0,3,2,0,0,0,0,0,0,0,77,19\r\n"
    "1,8,15,22,30\r\n"
    "0,0,0,0,8,0,1,1#{1}Item#{1}Q1#{1}Q2#{1}Total#0\r\n"
    "0,0,0,0,1,0,0,3#0a#01#02,5#0S<#0\r\n"
    "0,0,0,0,1,0,0,5#0b#02+3*4#01#0S<#0\r\n"
    "0,0,0,0,1,0,0,7#0Sum#0S^#0S^#0S^#0\r\n"
    "<Notadrt>\r\n";

class WindowSwitchingTest : public StartedShell {
 protected:
  // The application goes idle once: an event loop that waits for its next event.
  void ClickTab(int index) {
    ASSERT_TRUE(form->PageControl1->isTabVisible(index)) << index;
    QTest::mouseClick(form->PageControl1, Qt::LeftButton, Qt::NoModifier,
                      form->PageControl1->tabRect(index).center());
    Idle();
  }
  void ClickClose() {
    QTest::mouseClick(form->ClosBth, Qt::LeftButton);
    Idle();
  }
  // A click on the character x (0-based) of screen line y of the front window.
  void ClickCell(int x, int y) {
    TMDIChild* w = form->ActiveTableWindow();
    ASSERT_NE(w, nullptr);
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier,
                      QPoint(x * s.CharWidth + s.CharWidth / 2, y * s.LineHeight + s.LineHeight / 2));
    Idle();
  }
  // Opens a copy of a fixture in the test's folder by the open button.
  TMDIChild* OpenCopy(const std::string& from, const std::string& name) {
    WriteBytes(dir + "/" + name, ReadBytes(from));
    p.dialogs.answers.push_back(dir + "/" + name);
    ClickButton(form->Open);
    return form->ActiveTableWindow();
  }
  okno2* RecordOf(const TMDIChild* w) {
    for (okno2* r = s.FirstWin->NextWin; r; r = r->NextWin)
      if (r->Handle == w->Handle()) return r;
    return nullptr;
  }
  bool IsOpen(const TMDIChild* w) {
    const std::vector<TMDIChild*> all = form->TableWindows();
    return std::find(all.begin(), all.end(), w) != all.end();
  }
  // The captions of the tabs the strip shows, in order.
  Strings ShownTabs() {
    Strings out;
    for (int i = 0; i < form->PageControl1->count(); ++i)
      if (form->PageControl1->isTabVisible(i)) out.push_back(form->PageControl1->tabText(i).toStdString());
    return out;
  }
  std::vector<TMDIChild*> OpenThree() {
    std::vector<TMDIChild*> w;
    w.push_back(OpenCopy(ExamplePath("sample.orv"), "sample.orv"));
    w.push_back(OpenCopy(DataPath("tree.orv"), "tree.orv"));
    w.push_back(OpenCopy(DataPath("calc_sums.orv"), "sums.orv"));
    return w;
  }
  std::size_t RowsOf(const TMDIChild* w) { return Lines(*RecordOf(w)).size(); }
};

TEST_F(WindowSwitchingTest, ThreeWindowsWithTabsAndClosingTheMiddleOne) {
  const std::vector<TMDIChild*> w = OpenThree();
  EXPECT_EQ(ShownTabs(), (Strings{"sample.orv", "tree.orv", "sums.orv"}));
  EXPECT_EQ(form->PageControl1->currentIndex(), 2);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(RecordOf(w[static_cast<std::size_t>(i)])->TabNo, i + 1);

  ClickTab(1);
  ASSERT_EQ(form->ActiveTableWindow(), w[1]);
  ClickClose();
  EXPECT_FALSE(IsOpen(w[1]));
  EXPECT_TRUE(p.messages.shown.empty());  // nothing was changed
  // The third window's tab is now the second; the third sheet is hidden.
  EXPECT_EQ(ShownTabs(), (Strings{"sample.orv", "sums.orv"}));
  EXPECT_FALSE(form->PageControl1->isTabVisible(2));
  EXPECT_EQ(RecordOf(w[0])->TabNo, 1);
  EXPECT_EQ(RecordOf(w[2])->TabNo, 2);
  EXPECT_EQ(s.FirstWin->TabNo, 2);
  // The third window is shown and current.
  EXPECT_EQ(form->ActiveTableWindow(), w[2]);
  EXPECT_EQ(s.CurWin, RecordOf(w[2]));
  EXPECT_EQ(form->PageControl1->currentIndex(), 1);

  // Its tab now selects it, and the first one the first window.
  ClickTab(0);
  EXPECT_EQ(form->ActiveTableWindow(), w[0]);
  ClickTab(1);
  EXPECT_EQ(form->ActiveTableWindow(), w[2]);
}

TEST_F(WindowSwitchingTest, ATabMakesItsWindowTheCurrentOne) {
  const std::vector<TMDIChild*> w = OpenThree();
  s.CellClipboard = "x";
  for (int i : {0, 2, 1, 0}) {
    SCOPED_TRACE(i);
    TMDIChild* const chosen = w[static_cast<std::size_t>(i)];
    ClickTab(i);
    okno2* rec = RecordOf(chosen);
    EXPECT_EQ(form->ActiveTableWindow(), chosen);
    EXPECT_EQ(s.CurWin, rec);
    EXPECT_EQ(s.FirstWin->Handle, chosen->Handle());
    EXPECT_EQ(s.FirstRow, rec->FirstRow);
    // The tab-change message: the cell clipboard holds text, so paste only.
    EXPECT_TRUE(chosen->Paste1->isEnabled());
    EXPECT_FALSE(chosen->Cut1->isEnabled());
    // The tool buttons now work on this window and no other.
    std::vector<std::size_t> rows;
    for (TMDIChild* x : w) rows.push_back(RowsOf(x));
    ClickButton(form->NewRow);
    for (std::size_t j = 0; j < w.size(); ++j)
      EXPECT_EQ(RowsOf(w[j]), rows[j] + (j == static_cast<std::size_t>(i) ? 1 : 0)) << j;
  }
}

TEST_F(WindowSwitchingTest, TheMainWindowsCloseQuestionWithOkAndCancel) {
  struct Case {
    const char* what;
    std::vector<MsgAnswer> answers;
    std::size_t left;
  };
  const Case cases[] = {
      {"Cancel leaves every window open", {MsgAnswer::Cancel}, 3},
      {"OK closes one, then Cancel", {MsgAnswer::Ok, MsgAnswer::Cancel}, 2},
      {"OK for each window closes the main window", {MsgAnswer::Ok, MsgAnswer::Ok, MsgAnswer::Ok}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    while (!form->TableWindows().empty()) ClickClose();
    form->show();
    OpenThree();
    p.messages.shown.clear();
    p.messages.answers.assign(c.answers.begin(), c.answers.end());
    const bool closed = form->close();
    Idle();
    EXPECT_EQ(p.messages.Texts(), Strings(c.answers.size(), kCloseForm));
    EXPECT_EQ(form->TableWindows().size(), c.left);
    EXPECT_EQ(s.FirstWin->TabNo, static_cast<int>(c.left));
    EXPECT_EQ(closed, c.left == 0);
    EXPECT_EQ(form->isVisible(), c.left != 0);
    EXPECT_EQ(ShownTabs().size(), c.left);
  }
  // No window open: the main window closes without a question.
  form->show();
  p.messages.shown.clear();
  EXPECT_TRUE(form->close());
  EXPECT_TRUE(p.messages.shown.empty());
}

TEST_F(WindowSwitchingTest, EachChangedWindowAsksAboutSavingWhenTheMainWindowCloses) {
  const std::vector<TMDIChild*> w = OpenThree();
  // The second and the first are changed; the windows close from the front
  // one on: sums, tree, sample.
  ClickTab(0);
  ClickButton(form->NewRow);
  ClickTab(1);
  ClickButton(form->NewRow);
  ClickTab(2);
  const std::string tree = ReadBytes(dir + "/tree.orv");
  const std::vector<std::string> sample = Lines(*RecordOf(w[0]));

  // The tree: Cancel to its save question keeps it, and the main window.
  p.messages.answers = {MsgAnswer::Ok, MsgAnswer::Ok, MsgAnswer::Cancel};
  EXPECT_FALSE(form->close());
  EXPECT_EQ(p.messages.Texts(), (Strings{kCloseForm, kCloseForm, "Сохранить изменения в tree.orv?"}));
  EXPECT_FALSE(IsOpen(w[2]));
  EXPECT_TRUE(IsOpen(w[1]));
  EXPECT_TRUE(form->isVisible());

  // Again: No for the tree, Yes for the sample.
  p.messages.shown.clear();
  p.messages.answers = {MsgAnswer::Ok, MsgAnswer::No, MsgAnswer::Ok, MsgAnswer::Yes};
  EXPECT_TRUE(form->close());
  EXPECT_EQ(p.messages.Texts(), (Strings{kCloseForm, "Сохранить изменения в tree.orv?", kCloseForm,
                                         "Сохранить изменения в sample.orv?"}));
  EXPECT_TRUE(form->TableWindows().empty());
  EXPECT_FALSE(form->isVisible());
  EXPECT_EQ(s.FirstWin->NextWin, nullptr);
  EXPECT_EQ(ReadBytes(dir + "/tree.orv"), tree);
  CreateWindowRecord(s, 1);
  ASSERT_EQ(ReadVelkFile(s, dir + "/sample.orv"), kReadOk);
  EXPECT_EQ(Lines(*s.CurWin), sample);
}

TEST_F(WindowSwitchingTest, TheIdleUpdateRunsWhenTheApplicationWaits) {
  Idle();
  EXPECT_FALSE(form->Panel1->isVisible());
  EXPECT_FALSE(form->Calcul->isEnabled());
  EXPECT_FALSE(form->NewRow->isEnabled());
  EXPECT_FALSE(form->FileSave1->isEnabled());
  EXPECT_TRUE(form->FileOpen1->isEnabled());
  EXPECT_TRUE(form->OpenBase1->isEnabled());

  OpenCopy(ExamplePath("sample.orv"), "sample.orv");
  EXPECT_TRUE(form->Panel1->isVisible());
  EXPECT_TRUE(form->Calcul->isEnabled());
  EXPECT_FALSE(form->RadBut->isEnabled());
  EXPECT_TRUE(form->FileSave1->isEnabled());
  EXPECT_TRUE(form->SaveAs1->isEnabled());
  EXPECT_TRUE(form->Print1->isEnabled());

  ClickClose();
  EXPECT_FALSE(form->Panel1->isVisible());
  EXPECT_FALSE(form->Calcul->isEnabled());
  EXPECT_FALSE(form->CutRow->isEnabled());
  EXPECT_EQ(s.FirstWin->Handle, 0);
}

// A new user: three tables, switched by their tabs; rows, a node and a
// column inserted and deleted with the tool buttons; a table of sums and a
// formula calculated; the main window closed with every question answered.
TEST_F(WindowSwitchingTest, AUserWorksWithThreeTables) {
  Idle();
  WriteBytes(dir + "/calc.orv", kSumsAndFormula);
  TMDIChild* sample = OpenCopy(ExamplePath("sample.orv"), "sample.orv");
  TMDIChild* tree = OpenCopy(DataPath("tree.orv"), "tree.orv");
  TMDIChild* calc = OpenCopy(dir + "/calc.orv", "calc.orv");
  ASSERT_EQ(form->TableWindows().size(), 3u);
  EXPECT_EQ(ShownTabs(), (Strings{"sample.orv", "tree.orv", "calc.orv"}));
  const std::string treeFile = ReadBytes(dir + "/tree.orv");

  // The tree: the node "Цех 1" (three rows) goes from its fixed column, after
  // the question; then a row under "Цех 2".
  ClickTab(1);
  ASSERT_EQ(form->ActiveTableWindow(), tree);
  ClickCell(3, 2);
  ASSERT_EQ(Cp1251ToUtf8(GetCellText(RecordOf(tree)->CurRow, RecordOf(tree)->CurCol)), "Цех 1");
  p.messages.answers = {MsgAnswer::Ok};
  ClickButton(form->CutRow);
  EXPECT_EQ(p.messages.Texts(), Strings{"Будет удален весь узел(группа строк).Удалять?"});
  EXPECT_EQ(RowsOf(tree), 3u);
  ClickCell(23, 2);
  ClickButton(form->NewRow);
  EXPECT_EQ(RowsOf(tree), 4u);

  // The sample: a column inserted right of "Должность" and deleted again
  // (Cancel first), and the row of "Петров Б." deleted.
  ClickTab(0);
  ASSERT_EQ(form->ActiveTableWindow(), sample);
  okno2* rec = RecordOf(sample);
  const int width = rec->LastCol->EndPos;
  ClickCell(30, 2);
  ClickButton(form->NewCol);
  EXPECT_EQ(rec->LastCol->EndPos, width + 2);
  p.messages.shown.clear();
  p.messages.answers = {MsgAnswer::Cancel};
  ClickButton(form->CutCol);
  EXPECT_EQ(rec->LastCol->EndPos, width + 2);
  p.messages.answers = {MsgAnswer::Ok};
  ClickButton(form->CutCol);
  EXPECT_EQ(p.messages.Texts(), (Strings{"Удалять колонку?", "Удалять колонку?"}));
  EXPECT_EQ(rec->LastCol->EndPos, width);
  const std::size_t rows = RowsOf(sample);
  ClickCell(15, 3);
  p.messages.answers = {MsgAnswer::Ok};
  ClickButton(form->CutRow);
  EXPECT_EQ(RowsOf(sample), rows - 1);
  const std::vector<std::string> sampleLines = Lines(*rec);

  // The calculation: the formula and the sums take their values.
  ClickTab(2);
  ASSERT_EQ(form->ActiveTableWindow(), calc);
  ClickCell(24, 3);
  EXPECT_EQ(calc->FldTbl->text().trimmed().toStdString(), "S^");
  ClickButton(form->Calcul);
  okno2* sums = RecordOf(calc);
  auto cell = [&](int row, int col) {
    uzel* r = sums->FirstRow;
    for (int i = 0; i < row; ++i) r = r->Next;
    uzel* c = sums->FirstCol;
    for (int i = 0; i < col; ++i) c = c->Next;
    return GetCellText(r, c);
  };
  EXPECT_EQ(cell(1, 3), "3,50");
  EXPECT_EQ(cell(2, 1), "14,00");
  EXPECT_EQ(cell(2, 3), "15,00");
  EXPECT_EQ((Strings{cell(3, 1), cell(3, 2), cell(3, 3)}), (Strings{"15,00", "3,50", "18,50"}));
  // The window shows them: the edit box on the grand total.
  EXPECT_EQ(calc->FldTbl->text().trimmed().toStdString(), "18,50");
  EXPECT_TRUE(calc->FldTbl->isVisible());

  // Closing: the close question for each window, and the save question of
  // each changed one: the calculated table and the tree are not saved (the
  // file keeps its formulas and sums), the sample is.
  p.messages.shown.clear();
  p.messages.answers = {MsgAnswer::Ok, MsgAnswer::No, MsgAnswer::Ok, MsgAnswer::No, MsgAnswer::Ok, MsgAnswer::Yes};
  form->FileExit1->trigger();
  Idle();
  EXPECT_EQ(p.messages.Texts(), (Strings{kCloseForm, "Сохранить изменения в calc.orv?", kCloseForm,
                                         "Сохранить изменения в tree.orv?", kCloseForm,
                                         "Сохранить изменения в sample.orv?"}));
  EXPECT_FALSE(form->isVisible());
  EXPECT_TRUE(form->TableWindows().empty());
  EXPECT_EQ(s.FirstWin->NextWin, nullptr);
  EXPECT_EQ(ReadBytes(dir + "/tree.orv"), treeFile);
  EXPECT_EQ(ReadBytes(dir + "/calc.orv"), kSumsAndFormula);
  CreateWindowRecord(s, 1);
  ASSERT_EQ(ReadVelkFile(s, dir + "/sample.orv"), kReadOk);
  EXPECT_EQ(Lines(*s.CurWin), sampleLines);
}

}  // namespace
}  // namespace velk::test
