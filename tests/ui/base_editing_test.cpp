// Editing an open base in its window, on the real widgets with real keys and
// clicks: the base action gate deciding moves and edits, the captions and
// buttons it sets, the edit marks and key notes an edit leaves, cut and paste
// in a base, and the refusal of a computed cell while its formulas are hidden.
#include <gtest/gtest.h>

#include "base/column_notes.h"
#include "input_fixture.h"
#include "model/base_marks.h"
#include "model/cp1251.h"
#include "model/editing.h"
#include "support/base_builder.h"

namespace velk::test {
namespace {

// The base window's captions and the computed-field message as the user
// sees them.
constexpr const char* kInputDates = "Input Dates";
constexpr const char* kEditDates = "Edit Dates";
constexpr const char* kEditDatesDown = "Edit Dates ";
constexpr const char* kDefineCondition = "You can Define or Change Condition ";
constexpr const char* kComputedField = "  Это расчетное поле.Отобразите формулы если хотите их изменить ";

// Rows of the bases below: 0 the header, 1 the names row, 2 the condition
// row, 3.. the records.
constexpr int kNames = 1;
constexpr int kCond = 2;
constexpr int kFirst = 3;

class BaseEditingTest : public InputTest {
 protected:
  // An open base in a window of its own, the front one, showing its records
  // (as after a general input without conditions).
  void OpenBase(const std::vector<std::string>& names, const std::vector<std::string>& types,
                const std::vector<BaseRow>& records, BaseShape shape = {}) {
    BuildBase(s, names, types, records, shape);
    s.CreateMode = kAdoptRecord;
    w = form->CreateTableWindow("Read DataBase");
    rec = s.CurWin;
    ASSERT_EQ(rec->Name, kBaseWindowName);
    s.FirstWin->TabNo += 1;
    s.Shell.Windows[w->Handle()].Caption = "stock.bdt";
    w->SendMessage(ui::kMsgRepaint, ui::kRepaintAfterOpen);
  }
  // Names, prices and counts of three shops, the name the key.
  void OpenShops() {
    OpenBase({"Имя", "Цена", "Кол", "DTNow"}, {"C", "F", "F", "D"},
             {{1, {"Анна", "10", "1", ""}}, {1, {"Борис", "20", "2", ""}}, {1, {"Вера", "30", "3", ""}}});
  }

  // A left click in the middle of the first character of a cell.
  void Click(int row, int col) {
    const uzel* c = Col(col);
    const int x = (c->StartPos - (c->Seq == 0 ? rec->ScrollX : 0)) * CW() + CW() / 2;
    const int y = (row - (row > 0 ? rec->ScrollY : 0)) * LH() + LH() / 2;
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, QPoint(x, y));
  }

  bool BoxStartsWith(const char* utf8) const { return w->FldTbl->text().startsWith(QString::fromUtf8(utf8)); }
  // The popup's Paste is on, as after a cut or a copy.
  void Pastable() {
    s.Shell.Windows[w->Handle()].Paste1.Enabled = true;
    w->Mirror();
  }
  std::string Caption() const { return w->windowTitle().toStdString(); }
  std::string Cell(int row, int col) const { return Cp1251ToUtf8(GetCellText(Row(row), Col(col))); }
  std::string Notes(int col) const { return Cp1251ToUtf8(Col(col)->Text); }
  // The buttons NewRow, CutRow and InputBut of the main window: '1' on, '0' off.
  std::string Buttons() const {
    std::string b;
    for (const QAction* a : {form->NewRow, form->CutRow, form->InputBut}) b += a->isEnabled() ? '1' : '0';
    return b;
  }
};

TEST_F(BaseEditingTest, AConditionAndARecordAreTypedAndTheKeyKeepsItsOldValue) {
  OpenShops();
  // The condition row: the caption invites a condition.
  Click(kCond, 1);
  EXPECT_EQ(RowIndex(), kCond);
  EXPECT_EQ(Caption(), kDefineCondition);
  EXPECT_FALSE(form->InputBut->isEnabled());
  Type(">15");
  EXPECT_EQ(Cell(kCond, 1), ">15");
  EXPECT_EQ(rec->Modified, 1);

  // A count of a record: the row is marked edited; a scrollable column keeps
  // no notes.
  Click(kFirst + 1, 2);
  EXPECT_EQ(RowIndex(), kFirst + 1);
  EXPECT_EQ(Caption(), kEditDates);
  EXPECT_EQ(Buttons(), "110");
  Type("5");
  EXPECT_EQ(Cell(kFirst + 1, 2), "52");
  EXPECT_EQ(EditMark(Row(kFirst + 1)), kRowEdited);
  EXPECT_EQ(Notes(2), "");

  // The key of another record, edited twice: its notes keep the value it
  // had before the first edit, under the row's number.
  Click(kFirst + 2, 0);
  Key(Qt::Key_End);
  Type("н");
  Key(Qt::Key_Backspace);
  Key(Qt::Key_Backspace);
  Type("ик");
  EXPECT_EQ(Cell(kFirst + 2, 0), "Верик");
  EXPECT_EQ(EditMark(Row(kFirst + 2)), kRowEdited);
  EXPECT_EQ(Notes(0), "#6#9Вера;");
  // A key edited above it goes before it in the notes.
  Click(kFirst, 0);
  Type("Я");
  EXPECT_EQ(Cell(kFirst, 0), "ЯАнна");
  EXPECT_EQ(Notes(0), "#4#9Анна;#6#9Вера;");
  EXPECT_EQ(EditMark(Row(kFirst)), kRowEdited);
  EXPECT_EQ(EditMark(Row(kFirst + 1)), kRowEdited);
  EXPECT_EQ(EditMark(Row(kCond)), kRowEdited);
  EXPECT_TRUE(p.messages.shown.empty());
  EXPECT_EQ(BaseViolations(s), "");
}

// A record typed into a row inserted by the tool button stays an inserted
// row: no key of it is noted, none of the rows around it is marked.
TEST_F(BaseEditingTest, ANewRecordIsTypedIntoAnInsertedRow) {
  OpenShops();
  Click(kFirst + 1, 0);
  ASSERT_TRUE(form->NewRow->isEnabled());
  form->NewRow->trigger();
  ASSERT_EQ(RowIndex(), kFirst + 2);
  ASSERT_EQ(EditMark(Row(kFirst + 2)), kRowInserted);
  Type("Бэла");
  Key(Qt::Key_Right, Qt::ControlModifier);
  Type("15");
  EXPECT_EQ(BaseRows(*rec)[kFirst + 1], "Бэла|15||");
  EXPECT_EQ(EditMark(Row(kFirst + 2)), kRowInserted);
  EXPECT_EQ(EditMark(Row(kFirst + 1)), kRowUnchanged);
  EXPECT_EQ(Notes(0), "");
  EXPECT_EQ(rec->Modified, 1);
  EXPECT_TRUE(p.messages.shown.empty());
  EXPECT_EQ(BaseViolations(s), "");
}

TEST_F(BaseEditingTest, TheNamesRowAndTheTimeStampColumnAreNotEdited) {
  OpenShops();
  const std::vector<std::string> before = BaseRows(*rec);
  // The names row offers the general input; its cells take no typing.
  Click(kNames, 1);
  EXPECT_EQ(RowIndex(), kNames);
  EXPECT_EQ(Caption(), kInputDates);
  EXPECT_EQ(Buttons(), "001");
  Type("x");
  Key(Qt::Key_Delete);
  EXPECT_EQ(BoxText(), "Цена");
  // Enter there neither breaks a line nor changes a cell.
  Key(Qt::Key_Return);
  // The time-stamp column of a record refuses the click: the cursor stays.
  Click(kFirst, 3);
  EXPECT_EQ(RowIndex(), kNames);
  EXPECT_EQ(ColIndex(), 1);
  // Enter on a record does nothing either.
  Click(kFirst, 1);
  Key(Qt::Key_Return);
  EXPECT_EQ(RowIndex(), kFirst);
  EXPECT_EQ(BaseRows(*rec), before);
  EXPECT_EQ(rec->Modified, 0);
  EXPECT_EQ(EditMark(Row(kFirst)), kRowUnchanged);
  EXPECT_EQ(p.desktop.beeps, 0);
  EXPECT_EQ(BaseViolations(s), "");
}

// A base just opened shows its names and its condition row; Enter on the
// names row, where the general input is offered, runs the base.
TEST_F(BaseEditingTest, EnterOnTheNamesRowRunsTheGeneralInput) {
  OpenBase({"Имя", "Цена", "Кол", "DTNow"}, {"C", "F", "F", "D"},
           {{1, {"Анна", "10", "1", ""}}, {1, {"Борис", "20", "2", ""}}}, BaseShape{1, kModeEditing, false});
  ASSERT_EQ(NodeIndex(rec->LastRow), kCond);
  Click(kNames, 1);
  ASSERT_TRUE(form->InputBut->isEnabled());
  Key(Qt::Key_Return);
  EXPECT_EQ(NodeIndex(rec->LastRow), kFirst + 1);
  EXPECT_EQ(Cell(kFirst + 1, 0), "Борис");
  EXPECT_TRUE(p.messages.shown.empty()) << p.messages.Texts().front();
  EXPECT_EQ(BaseViolations(s), "");
}

// Down from the names row to the last of many records and back up: the
// view scrolls so that the cursor stays in it, the captions and buttons
// follow the row, and Up stops on the names row.
TEST_F(BaseEditingTest, UpAndDownWalkTheRecordsWithTheViewScrolling) {
  // More records than the window's view has lines.
  const int count = s.Shell.ChildClientH / std::max(1, s.LineHeight) + 10;
  std::vector<BaseRow> records;
  for (int i = 0; i < count; ++i)
    records.push_back({1, {"k" + std::to_string(1000 + i), std::to_string(i), "1", ""}});
  OpenBase({"Имя", "Цена", "Кол", "DTNow"}, {"C", "F", "F", "D"}, records);
  const int last = kFirst + count - 1;
  ASSERT_GT(last + 1, rec->ViewRows);
  Click(kNames, 1);
  auto shown = [&](int row) {
    ASSERT_EQ(RowIndex(), row);
    EXPECT_TRUE(w->FldTbl->isVisible()) << row;
    EXPECT_EQ(w->FldTbl->y(), (row - rec->ScrollY) * LH()) << row;
    EXPECT_GT(row - rec->ScrollY, 0) << row;
    EXPECT_LT(row - rec->ScrollY, rec->ViewRows) << row;
  };
  Key(Qt::Key_Down);
  shown(kCond);
  EXPECT_EQ(Caption(), kDefineCondition);
  EXPECT_EQ(Buttons(), "000");
  Key(Qt::Key_Down);
  shown(kFirst);
  EXPECT_EQ(Caption(), kEditDates);
  EXPECT_EQ(Buttons(), "110");
  for (int row = kFirst + 1; row <= last; ++row) {
    Key(Qt::Key_Down);
    shown(row);
  }
  EXPECT_EQ(rec->ScrollY, last + 1 - rec->ViewRows);
  EXPECT_EQ(Caption(), kEditDatesDown);
  EXPECT_TRUE(BoxStartsWith(std::to_string(count - 1).c_str())) << BoxText();  // the last record's price
  Key(Qt::Key_Down);
  shown(last);
  for (int row = last - 1; row >= kNames; --row) {
    Key(Qt::Key_Up);
    shown(row);
  }
  EXPECT_EQ(rec->ScrollY, 0);
  EXPECT_EQ(Caption(), kInputDates);
  EXPECT_EQ(Buttons(), "001");
  Key(Qt::Key_Up);
  shown(kNames);
  EXPECT_EQ(BaseViolations(s), "");
}

TEST_F(BaseEditingTest, CtrlArrowsKeepToTheCellsOfTheBase) {
  // Two fixed columns: "Анна" is a root cell of two rows.
  OpenBase({"Имя", "Вид", "Сумма", "DTNow"}, {"C", "C", "F", "D"},
           {{1, {"Анна", "a", "10", ""}}, {2, {"", "b", "20", ""}}, {1, {"Борис", "c", "30", ""}}},
           BaseShape{2});
  // From the second row of Анна's node Ctrl+Left goes to the root cell's
  // first row.
  Click(kFirst + 1, 1);
  ASSERT_EQ(RowIndex(), kFirst + 1);
  Key(Qt::Key_Left, Qt::ControlModifier);
  EXPECT_EQ(ColIndex(), 0);
  EXPECT_EQ(RowIndex(), kFirst);
  EXPECT_EQ(Buttons().substr(0, 2), "11");
  // Ctrl+Up: the names row, with the general input offered.
  Key(Qt::Key_Up, Qt::ControlModifier);
  EXPECT_EQ(RowIndex(), kNames);
  EXPECT_EQ(Caption(), kInputDates);
  EXPECT_EQ(Buttons(), "001");
  // Ctrl+Down: the last row shown, the root cell it belongs to.
  Key(Qt::Key_Down, Qt::ControlModifier);
  EXPECT_EQ(RowIndex(), kFirst + 2);
  EXPECT_EQ(Caption(), kEditDates);
  EXPECT_EQ(Buttons(), "110");
  EXPECT_EQ(BaseViolations(s), "");
}

TEST_F(BaseEditingTest, AComputedCellIsChangedOnlyWhileItsFormulasAreShown) {
  OpenBase({"K", "Кол", "L", "Цена", "DTNow"}, {"C", "F", "C", "F", "D"},
           {{1, {"a", "Цена*2", "x", "3", ""}}, {1, {"b", "", "y", "4", ""}}}, BaseShape{3});
  Click(kFirst, 1);
  ASSERT_EQ(ColIndex(), 1);
  Type("1");
  EXPECT_EQ(p.messages.Texts(), (std::vector<std::string>{kComputedField}));
  EXPECT_EQ(Cell(kFirst, 1), "Цена*2");
  EXPECT_TRUE(BoxStartsWith("Цена*2")) << BoxText();
  EXPECT_EQ(EditMark(Row(kFirst)), kRowUnchanged);
  EXPECT_EQ(Notes(1), "");
  // With the formulas shown the formula is edited; the old one is kept.
  s.Shell.RadBut.Down = true;
  Key(Qt::Key_End);
  Type("1");
  EXPECT_EQ(Cell(kFirst, 1), "Цена*21");
  EXPECT_EQ(Notes(1), "#4#9Цена*2;");
  EXPECT_EQ(EditMark(Row(kFirst)), kRowEdited);
  EXPECT_EQ(p.messages.shown.size(), 1u);
  EXPECT_EQ(BaseViolations(s), "");
}

TEST_F(BaseEditingTest, CutAndPasteAreEditsOfTheBase) {
  OpenShops();
  // Paste into a key: the key's old value is noted.
  ASSERT_TRUE(Utf8ToCp1251("ый", s.CellClipboard));
  Click(kFirst + 1, 0);
  Key(Qt::Key_End);
  Pastable();
  QTest::keyClick(w->FldTbl, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(Cell(kFirst + 1, 0), "Борисый");
  EXPECT_EQ(Notes(0), "#5#9Борис;");
  EXPECT_EQ(EditMark(Row(kFirst + 1)), kRowEdited);
  EXPECT_EQ(rec->Modified, 1);
  // Delete with a selection cuts it out of another key: noted as well.
  Click(kFirst + 2, 0);
  w->FldTbl->setSelection(0, 2);
  Key(Qt::Key_Delete);
  EXPECT_EQ(Cell(kFirst + 2, 0), "ра");
  EXPECT_EQ(Notes(0), "#5#9Борис;#6#9Вера;");
  EXPECT_EQ(EditMark(Row(kFirst + 2)), kRowEdited);
  // Neither reaches the names row.
  Click(kNames, 2);
  Pastable();
  QTest::keyClick(w->FldTbl, Qt::Key_V, Qt::ControlModifier);
  w->FldTbl->setSelection(0, 2);
  Key(Qt::Key_Delete);
  EXPECT_EQ(Cell(kNames, 2), "Кол");
  EXPECT_EQ(BoxText(), "Кол");
  EXPECT_EQ(p.desktop.beeps, 0);
  EXPECT_EQ(BaseViolations(s), "");
}

// The repaint that places the cursor of a base (code 101) puts it on the
// first row of its cell and sets the caption and buttons for it.
TEST_F(BaseEditingTest, ThePlacingRepaintPutsTheCursorOnTheCellsFirstRow) {
  OpenBase({"Имя", "Вид", "Сумма", "DTNow"}, {"C", "C", "F", "D"},
           {{1, {"Анна", "a", "10", ""}}, {2, {"", "b", "20", ""}}}, BaseShape{2});
  Put(kFirst + 1, 0);
  s.Shell.Windows[w->Handle()].Caption = "-";
  w->SendMessage(ui::kMsgRepaint, ui::kRepaintAfterGate);
  EXPECT_EQ(RowIndex(), kFirst);
  EXPECT_EQ(Caption(), kEditDates);
  EXPECT_EQ(w->FldTbl->y(), kFirst * LH());
  EXPECT_TRUE(BoxStartsWith("Анна")) << BoxText();
  EXPECT_EQ(BaseViolations(s), "");
}

}  // namespace
}  // namespace velk::test
