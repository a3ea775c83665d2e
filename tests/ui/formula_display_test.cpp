// The formula display in a base window: the formulas of the computed column
// and then its values are painted in the first record.
#include <gtest/gtest.h>

#include <QEventLoop>
#include <QTest>
#include <QTimer>

#include "base/base_file.h"
#include "base/base_layout.h"
#include "base/formula_display.h"
#include "base/run_base.h"
#include "model/base_marks.h"
#include "model/cp1251.h"
#include "model/editing.h"
#include "model/registry.h"
#include "shell/messages.h"
#include "support/base_builder.h"
#include "support/tables.h"
#include "ui_fixture.h"

namespace velk::ui {
namespace {

class FormulaDisplayWindowTest : public test::StartedShell {
 protected:
  // The stock base opened in a base window and run, as after its first
  // general input: the amount column computed.
  void OpenStock() {
    int code = 0;
    OpenBaseRecords(s, test::DataPath("stock.bdt"), code);
    ASSERT_EQ(code, 0);
    s.Menu.OpenBaseChecked = true;
    s.CreateMode = kAdoptRecord;
    w = form->CreateTableWindow("stock.bdt");
    rec = s.CurWin;
    ASSERT_EQ(rec->Name, kBaseWindowName);
    s.FirstWin->TabNo += 1;
    LoadContext(s);
    code = kRunBaseStart;
    RunBase(s, code);
    ASSERT_EQ(code, kRunBaseComputed);
    w->SendMessage(kMsgFormulas, kRebuildValues);
    w->SendMessage(kMsgRepaint, kRepaintFull);
    std::string name;
    ASSERT_TRUE(Utf8ToCp1251("Сумма", name));
    uzel* first = FirstRecordOf(rec->FirstRow);
    amount = rec->FirstCol;
    ASSERT_TRUE(FindColumnByName(name, first, amount));
  }

  std::string FirstAmount() const { return Cp1251ToUtf8(GetCellText(FirstRecordOf(rec->FirstRow), amount)); }
  // Whether text is painted in the amount cell of the first record (screen
  // line 3: the header, the names and the condition row above it) from its
  // character `from` on, up to `to` (0-based, inside the cell).
  bool PaintedInAmount(int from, int to) const {
    const int cw = s.CharWidth, lh = s.LineHeight;
    const int left = amount->StartPos * cw + 2;  // the text starts one character right of the border
    return test::DarkPixelIn(w->Picture(), left + from * cw, 3 * lh + 3, left + to * cw, 4 * lh - 2);
  }

  TMDIChild* w = nullptr;
  okno2* rec = nullptr;
  uzel* amount = nullptr;
};

TEST_F(FormulaDisplayWindowTest, TheFormulaButtonShowsFormulasThenValues) {
  OpenStock();
  EXPECT_EQ(FirstAmount(), "300,00");
  EXPECT_TRUE(s.Shell.RadBut.Enabled);
  EXPECT_FALSE(s.Shell.RadBut.Down);
  EXPECT_EQ(rec->SubMode, kSubModeValues);
  const int valueWidth = amount->EndPos - amount->StartPos - 1;
  EXPECT_TRUE(PaintedInAmount(0, 6));

  // The button down: the formula, wider than its value, is painted in full.
  s.Shell.RadBut.Down = true;
  w->SendMessage(kMsgFormulas, kShowByButton);
  EXPECT_EQ(FirstAmount(), "Кол*Цена");
  EXPECT_EQ(rec->SubMode, kSubModeFormulas);
  ASSERT_GE(amount->EndPos - amount->StartPos - 1, 8);
  EXPECT_TRUE(PaintedInAmount(0, 2));
  EXPECT_TRUE(PaintedInAmount(6, 8));

  // Up again: the value, and nothing painted where the formula ran on.
  s.Shell.RadBut.Down = false;
  w->SendMessage(kMsgFormulas, kShowByButton);
  EXPECT_EQ(FirstAmount(), "300,00");
  EXPECT_EQ(rec->SubMode, kSubModeValues);
  EXPECT_EQ(amount->EndPos - amount->StartPos - 1, valueWidth);
  EXPECT_TRUE(PaintedInAmount(0, 6));
  EXPECT_FALSE(PaintedInAmount(6, valueWidth));
  // The other records kept their computed amounts.
  EXPECT_EQ(test::BaseRows(*rec)[3], "|2|Гайки М8|0|1,20|0|15.03.2025");
}

TEST_F(FormulaDisplayWindowTest, ANewBaseDefinedFromTheOpenOneAndTheOpenBaseBack) {
  OpenStock();
  const std::vector<std::string> lines = test::Lines(*rec);
  // What the new-base command sets before it sends the start.
  rec->Mode = kModeNewBaseFromOpen;
  s.BaseBuilding = 1;
  s.Menu.NewBaseChecked = true;
  s.Menu.OpenBaseChecked = false;
  w->SendMessage(kMsgCreateBase, 2);
  okno2* defining = RecordWithHandle(s, w->Handle());
  ASSERT_NE(defining, nullptr);
  EXPECT_NE(defining, rec);
  EXPECT_EQ(defining->Name, kBaseWindowName);
  EXPECT_EQ(rec->Name, "GNRL~." + std::to_string(w->Handle()));
  EXPECT_EQ(w->windowTitle(), QString("Creating New DataBase"));
  EXPECT_EQ(test::BaseRows(*defining)[1], "C|F|C|F|$|F|D");
  // The definition's first record holds the formula, painted.
  EXPECT_EQ(Cp1251ToUtf8(GetCellText(FirstRecordOf(defining->FirstRow), test::Nth(defining->FirstCol, 5))),
            "Кол*Цена");

  w->SendMessage(kMsgCreateBase, 4);
  EXPECT_EQ(RecordWithHandle(s, w->Handle()), rec);
  EXPECT_EQ(rec->Name, kBaseWindowName);
  EXPECT_EQ(test::Lines(*rec), lines);
  EXPECT_EQ(w->windowTitle(), QString("Edit Dates"));
  EXPECT_TRUE(s.Menu.OpenBaseChecked);
  EXPECT_TRUE(PaintedInAmount(0, 6));
}

// The formula button goes with its base: another window's tab turns it off,
// the base's tab brings the formulas back as the base left them.
TEST_F(FormulaDisplayWindowTest, TheFormulasShownGoWithTheBaseAcrossTabs) {
  auto idle = [] {
    QEventLoop loop;
    QTimer::singleShot(0, &loop, &QEventLoop::quit);
    loop.exec();
  };
  auto clickTab = [&](int index) {
    ASSERT_TRUE(form->PageControl1->isTabVisible(index)) << index;
    QTest::mouseClick(form->PageControl1, Qt::LeftButton, Qt::NoModifier, form->PageControl1->tabRect(index).center());
    idle();
  };
  auto click = [&](QAction* a) {
    QWidget* b = form->ToolBar1->widgetForAction(a);
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(b->isEnabled()) << a->objectName().toStdString();
    QTest::mouseClick(b, Qt::LeftButton);
    idle();
  };
  const std::string path = dir + "/stock.bdt";
  test::WriteBytes(path, test::ReadBytes(test::DataPath("stock.bdt")));
  ASSERT_TRUE(form->OpenBase(path));
  w = form->ActiveTableWindow();
  w->SendMessage(kMsgBaseInput, 0);
  rec = RecordNamed(s, kBaseWindowName);
  amount = test::Nth(rec->FirstCol, 5);
  click(form->RadBut);
  ASSERT_EQ(FirstAmount(), "Кол*Цена");

  TMDIChild* table = OpenFile(test::ExamplePath("sample.orv"));
  ASSERT_NE(table, w);
  EXPECT_FALSE(form->RadBut->isEnabled());
  EXPECT_EQ(rec->SubMode, kSubModeFormulas);

  clickTab(0);
  ASSERT_EQ(form->ActiveTableWindow(), w);
  EXPECT_TRUE(form->RadBut->isEnabled());
  EXPECT_TRUE(form->RadBut->isChecked());
  EXPECT_EQ(FirstAmount(), "Кол*Цена");
  EXPECT_TRUE(PaintedInAmount(6, 8));
  click(form->RadBut);
  EXPECT_EQ(FirstAmount(), "300,00");

  clickTab(1);
  clickTab(0);
  EXPECT_TRUE(form->RadBut->isEnabled());
  EXPECT_FALSE(form->RadBut->isChecked());
  EXPECT_EQ(FirstAmount(), "300,00");
}

// The user's story: a base opened by its command, a general input, the
// formula button, a new base defined from the open one and saved; the new
// base keeps the formula, and the open base is back with its values.
TEST_F(FormulaDisplayWindowTest, ANewBaseDefinedFromAnOpenOneKeepsItsFormulas) {
  const std::string path = dir + "/stock.bdt";
  test::WriteBytes(path, test::ReadBytes(test::DataPath("stock.bdt")));
  ASSERT_TRUE(form->OpenBase(path));
  w = form->ActiveTableWindow();
  ASSERT_NE(w, nullptr);
  w->SendMessage(kMsgBaseInput, 0);
  rec = RecordNamed(s, kBaseWindowName);
  amount = test::Nth(rec->FirstCol, 5);
  ASSERT_EQ(FirstAmount(), "300,00");
  ASSERT_TRUE(form->RadBut->isEnabled());
  form->RadBut->trigger();
  EXPECT_EQ(FirstAmount(), "Кол*Цена");
  EXPECT_TRUE(PaintedInAmount(6, 8));
  form->RadBut->trigger();
  EXPECT_EQ(FirstAmount(), "300,00");

  // New base, while the values are shown.
  ASSERT_TRUE(form->NewBase->isEnabled());
  form->NewBase->trigger();
  okno2* defining = RecordWithHandle(s, w->Handle());
  ASSERT_NE(defining, rec);
  EXPECT_EQ(w->windowTitle(), QString("Creating New DataBase"));
  EXPECT_FALSE(form->RadBut->isEnabled());
  EXPECT_EQ(Cp1251ToUtf8(GetCellText(FirstRecordOf(defining->FirstRow), test::Nth(defining->FirstCol, 5))),
            "Кол*Цена");
  const std::string other = dir + "/other.bdt";
  p.dialogs.answers = {other};
  w->SendMessage(kMsgBaseInput, 0);

  // The open base is back, its records and values as they were.
  EXPECT_EQ(RecordWithHandle(s, w->Handle()), rec);
  EXPECT_EQ(rec->Name, kBaseWindowName);
  EXPECT_EQ(FirstAmount(), "300,00");
  EXPECT_EQ(RecordNamed(s, kStoredBaseName)->FileName, path);
  EXPECT_EQ(test::ReadBytes(path), test::ReadBytes(test::DataPath("stock.bdt")));
  // The new base holds the formula in its first record, not a value.
  const std::string written = test::ReadBytes(other);
  std::string formula;
  ASSERT_TRUE(Utf8ToCp1251("Кол*Цена", formula));
  EXPECT_NE(written.find(formula), std::string::npos);
  EXPECT_EQ(written.find("300,00"), std::string::npos);
}

// A definition whose window is parked: the user went to another base's tab.
// Ending it there brings the open base back parked in the window; its tab
// then shows it as it was, records, names and file name.
TEST_F(FormulaDisplayWindowTest, ADefinitionEndedWhileItsWindowIsParked) {
  auto idle = [] {
    QEventLoop loop;
    QTimer::singleShot(0, &loop, &QEventLoop::quit);
    loop.exec();
  };
  auto clickTab = [&](int index) {
    ASSERT_TRUE(form->PageControl1->isTabVisible(index)) << index;
    QTest::mouseClick(form->PageControl1, Qt::LeftButton, Qt::NoModifier, form->PageControl1->tabRect(index).center());
    idle();
  };
  const std::string other = dir + "/other.bdt";
  const std::string path = dir + "/stock.bdt";
  test::WriteBytes(other, test::ReadBytes(test::DataPath("stock.bdt")));
  test::WriteBytes(path, test::ReadBytes(test::DataPath("stock.bdt")));
  ASSERT_TRUE(form->OpenBase(other));
  TMDIChild* const otherWindow = form->ActiveTableWindow();
  ASSERT_TRUE(form->OpenBase(path));
  w = form->ActiveTableWindow();
  ASSERT_NE(w, otherWindow);
  rec = RecordNamed(s, kBaseWindowName);
  okno2* const sheet = RecordNamed(s, kStoredBaseName);
  const std::vector<std::string> lines = test::Lines(*rec), sheetLines = test::Lines(*sheet);

  // What the new-base command sets before it sends the start.
  rec->Mode = kModeNewBaseFromOpen;
  s.BaseBuilding = 1;
  s.Menu.NewBaseChecked = true;
  s.Menu.OpenBaseChecked = false;
  w->SendMessage(kMsgCreateBase, 2);
  ASSERT_NE(RecordWithHandle(s, w->Handle()), rec);
  clickTab(0);
  ASSERT_EQ(form->ActiveTableWindow(), otherWindow);
  ASSERT_EQ(RecordWithHandle(s, w->Handle())->Name, "GNRL." + std::to_string(w->Handle()));

  w->SendMessage(kMsgCreateBase, 4);
  EXPECT_EQ(RecordWithHandle(s, w->Handle()), rec);
  EXPECT_EQ(RecordNamed(s, kBaseWindowName), RecordWithHandle(s, otherWindow->Handle()));
  EXPECT_EQ(w->windowTitle(), QString("Edit Dates"));
  for (okno2* r = s.FirstWin; r; r = r->NextWin) EXPECT_EQ(r->Name.find('~'), std::string::npos) << r->Name;

  clickTab(1);
  ASSERT_EQ(form->ActiveTableWindow(), w);
  EXPECT_EQ(RecordNamed(s, kBaseWindowName), rec);
  EXPECT_EQ(RecordNamed(s, kStoredBaseName), sheet);
  EXPECT_EQ(test::Lines(*rec), lines);
  EXPECT_EQ(test::Lines(*sheet), sheetLines);
  EXPECT_EQ(sheet->FileName, path);
  EXPECT_EQ(rec->Mode, kModeEditing);
  EXPECT_EQ(form->PageControl1->tabText(1), QString("stock.bdt"));
  EXPECT_EQ(test::BaseViolations(s), "");
}

}  // namespace
}  // namespace velk::ui
