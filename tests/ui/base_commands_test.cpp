// The user's work with bases on the real widgets: the tool buttons of the
// main window clicked, the cells typed into with real key events, dialogs
// and questions answered by the scripted desktop. A new base defined and
// saved, then opened again from the command line; a condition typed into an
// opened base; the table copy of a base; a changed base window closed with
// each answer, and the editor quit with one.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <QEventLoop>
#include <QImage>
#include <QTimer>
#include <QToolBar>

#include "files/velk_format.h"
#include "model/base_marks.h"
#include "model/cp1251.h"
#include "model/editing.h"
#include "model/registry.h"
#include "input_fixture.h"
#include "support/base_builder.h"
#include "support/system_texts.h"

namespace velk::test {
namespace {

using platform::MsgAnswer;
using Strings = std::vector<std::string>;

bool StartsWith(const std::string& text, const std::string& start) { return text.rfind(start, 0) == 0; }
std::string Cp1251(const char* utf8) {
  std::string out;
  Utf8ToCp1251(utf8, out);
  return out;
}

class BaseWindowTest : public InputTest {
 protected:
  void SetUp() override {
    InputTest::SetUp();
    p.messages.strict = true;
  }
  // A copy of a base of the examples in the test's folder.
  std::string CopyOf(const std::string& example, const std::string& name) {
    const std::string path = dir + "/" + name;
    WriteBytes(path, ReadBytes(ExamplePath(example)));
    return path;
  }
  // Opens a base by the tool button and its dialog.
  void OpenBaseByButton(const std::string& path) {
    p.dialogs.answers.push_back(path);
    ClickButton(form->OPenBase);
    TakeFront();
    ASSERT_EQ(rec->Name, kBaseWindowName);
  }
  // Types `text` into cell (row, col) of the front window.
  void TypeInto(int row, int col, const char* text) {
    Put(row, col);
    Type(text);
  }
  // A click on the first character of cell (row, col) of the front window.
  void Click(int row, int col) {
    const uzel* c = Col(col);
    const int x = c->StartPos - (c->Seq == 0 ? rec->ScrollX : 0);
    const int y = row - rec->ScrollY;
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier,
                      QPoint(x * CW() + CW() / 2, y * LH() + LH() / 2));
    Idle();
  }
  // General input with the cursor on the names row, where the button is on.
  void GeneralInput() {
    Click(1, 0);
    ClickButton(form->InputBut);
    TakeFront();
  }
  // The window's caption as the user reads it.
  std::string Caption() { return s.Shell.Windows[w->Handle()].Caption; }
};

// A column inserted into a new base's window, then Ctrl+Right: the caret is
// at the start of the cell the cursor is in, as in any other cell, also when
// the new column is the last one and the cursor stays in it; a typed name is
// the cell's text, no blank before it.
TEST_F(BaseWindowTest, ANameTypedAfterAnInsertedColumnStartsTheCell) {
  struct Case {
    int row, col;  // the cell the column is inserted from: names or types row
  };
  for (const Case c : {Case{1, 0}, Case{1, 1}, Case{1, 2}, Case{2, 0}, Case{2, 2}}) {
    SCOPED_TRACE(std::to_string(c.row) + "," + std::to_string(c.col));
    ClickButton(form->NewBase);
    TakeFront();
    ASSERT_EQ(rec->Mode, kModeNewBase);
    Put(c.row, c.col);
    ClickButton(form->NewCol);
    TakeFront();
    Key(Qt::Key_Right, Qt::ControlModifier);
    Idle();
    EXPECT_EQ(Caret(), 0) << BoxText();
    Type("Цена");
    EXPECT_EQ(Cp1251ToUtf8(GetCellText(rec->CurRow, rec->CurCol)), "Цена");
    EXPECT_EQ(w->FldTbl->text(), QString::fromUtf8("Цена"));
    // The definition is dropped with its window.
    rec->Modified = 0;
    w->close();
    Idle();
  }
}

TEST_F(BaseWindowTest, DefineANewBaseSaveItAndOpenItAgainFromTheCommandLine) {
  ClickButton(form->NewBase);
  TakeFront();
  EXPECT_EQ(rec->Mode, kModeNewBase);
  EXPECT_TRUE(form->NewBase1->isChecked());
  EXPECT_FALSE(form->OPenBase->isEnabled());
  // Two key columns and a scrollable one, their names and types, then two
  // records.
  TypeInto(1, 0, "Склад");
  TypeInto(1, 1, "Код");
  TypeInto(1, 2, "Товар");
  TypeInto(2, 0, "C");
  TypeInto(2, 1, "F");
  TypeInto(2, 2, "C");
  Put(2, 0);
  ClickButton(form->NewRow);
  TypeInto(3, 0, "Восток");
  TypeInto(3, 1, "1");
  TypeInto(3, 2, "Гвозди");
  Put(3, 0);
  ClickButton(form->NewRow);
  TypeInto(4, 0, "Запад");
  TypeInto(4, 1, "2");
  TypeInto(4, 2, "Шурупы");

  // General input of a new base asks where to write it.
  const std::string path = dir + "/склад.bdt";
  p.dialogs.answers.push_back(dir + "/склад");
  GeneralInput();
  ASSERT_FALSE(p.dialogs.shown.empty());
  EXPECT_EQ(p.dialogs.shown.back().filter, "ORV Files (*.bdt)");
  ASSERT_TRUE(std::filesystem::exists(path));
  EXPECT_EQ(rec->Modified, 0);
  EXPECT_TRUE(form->OpenBase1->isChecked());
  EXPECT_FALSE(form->NewBase1->isChecked());
  EXPECT_EQ(s.Shell.BaseOpenCount, 1);

  // The file holds the base: read it back as the open command reads a base.
  {
    Session other(p);
    ResetRegistry(other);
    CreateWindowRecord(other, 40);
    ASSERT_EQ(ReadVelkFile(other, path), kReadOk);
    const Strings rows = BaseRows(*other.CurWin);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0], "Склад|Код|Товар|DTNow");
    EXPECT_EQ(rows[1], "C|F|C|D");
    EXPECT_TRUE(StartsWith(rows[2], "Восток|1")) << rows[2];
    EXPECT_NE(rows[2].find("|Гвозди|"), std::string::npos) << rows[2];
    EXPECT_TRUE(StartsWith(rows[3], "Запад|2")) << rows[3];
    EXPECT_NE(rows[3].find("|Шурупы|"), std::string::npos) << rows[3];
  }

  // Closed, then opened again as a document named on the command line.
  form->CloseActiveTable();
  ASSERT_EQ(form->ActiveTableWindow(), nullptr);
  ASSERT_TRUE(form->OpenDocument(path));
  TakeFront();
  EXPECT_EQ(rec->Name, kBaseWindowName);
  EXPECT_TRUE(form->OpenBase1->isChecked());
  EXPECT_EQ(s.Shell.Tabs[0].Caption, "склад.bdt");
  GeneralInput();
  const Strings shown = BaseRows(*rec);
  ASSERT_EQ(shown.size(), 4u);
  EXPECT_EQ(shown[0], "Склад|Код|Товар|DTNow");
  EXPECT_NE(shown[2].find("|Гвозди|"), std::string::npos) << shown[2];
  EXPECT_NE(shown[3].find("|Шурупы|"), std::string::npos) << shown[3];
}

TEST_F(BaseWindowTest, ATypedConditionShowsOnlyTheMatchingRecords) {
  OpenBaseByButton(CopyOf("stock.bdt", "stock.bdt"));
  // The first general input shows every record.
  GeneralInput();
  EXPECT_EQ(BaseRows(*rec).size(), 8u);
  // The store "Запад" in the condition row.
  TypeInto(2, 0, "=Запад");
  GeneralInput();
  const Strings shown = BaseRows(*rec);
  ASSERT_EQ(shown.size(), 4u);
  EXPECT_TRUE(StartsWith(shown[2], "Запад|1|Винты|")) << shown[2];
  EXPECT_TRUE(StartsWith(shown[3], "|3|Дюбели|")) << shown[3];
}

TEST_F(BaseWindowTest, TheTableCopyOfABaseIsATableWindowOfItsOwn) {
  OpenBaseByButton(CopyOf("stock.bdt", "stock.bdt"));
  GeneralInput();
  const Strings shown = BaseRows(*rec);
  const int baseHandle = w->Handle();
  ClickButton(form->Table);
  TakeFront();
  ASSERT_NE(w->Handle(), baseHandle);
  EXPECT_EQ(rec->Name, "Wnd" + std::to_string(w->Handle()));
  EXPECT_EQ(Caption(), rec->Name + "[TableSheet from DB]");
  EXPECT_EQ(BaseRows(*rec), shown);
  EXPECT_EQ(form->PageControl1->tabText(1).toStdString(), rec->Name);
  // A table window: save is on, the base buttons are off.
  Idle();
  EXPECT_TRUE(form->FileSave1->isEnabled());
  EXPECT_FALSE(form->Table->isEnabled());
  EXPECT_TRUE(form->Calcul->isEnabled());
}

// A base window with an edit in a record closed by the tab strip's close
// button: Yes writes the edit into the base file and closes, No closes and
// leaves the file as it was, Cancel keeps the window with its edit.
TEST_F(BaseWindowTest, ClosingAChangedBaseWindowEachWay) {
  const struct {
    MsgAnswer answer;
    bool closes;
    bool written;
  } cases[] = {{MsgAnswer::Yes, true, true}, {MsgAnswer::No, true, false}, {MsgAnswer::Cancel, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.answer));
    const std::string path = CopyOf("stock.bdt", "stock.bdt");
    const std::string before = ReadBytes(path);
    OpenBaseByButton(path);
    GeneralInput();
    // The goods "Клей" become "Клей ПВА".
    Put(8, 2, 4);
    Type(" ПВА");
    ASSERT_EQ(rec->Modified, 1);
    // The question names the base by its tab, and Yes is the only answer
    // the close asks for.
    const std::string question = "Сохранить изменения в stock.bdt?";
    p.messages.shown.clear();
    p.messages.answers = {c.answer};
    QTest::mouseClick(form->ClosBth, Qt::LeftButton);
    Idle();
    EXPECT_EQ(p.messages.Texts(), (Strings{question}));
    EXPECT_EQ(form->ActiveTableWindow() == nullptr, c.closes);
    const std::string after = ReadBytes(path);
    if (c.written) EXPECT_NE(after.find(Cp1251("Клей ПВА")), std::string::npos);
    else EXPECT_EQ(after, before);
    if (!c.closes) {
      EXPECT_EQ(RecordWithHandle(s, w->Handle())->Modified, 1);
      EXPECT_NE(GetCellText(Row(8), Col(2)).find(Cp1251("Клей ПВА")), std::string::npos);
      // Gone without writing, for the next case.
      p.messages.answers = {MsgAnswer::No};
      form->CloseActiveTable();
      ASSERT_EQ(form->ActiveTableWindow(), nullptr);
    }
    EXPECT_EQ(s.Shell.BaseOpenCount, 0);
    EXPECT_FALSE(form->OpenBase1->isChecked());
    p.messages.answers.clear();
    p.messages.strict = true;
  }
}

TEST_F(BaseWindowTest, QuittingWithAChangedBaseAsksAboutIt) {
  const std::string path = CopyOf("stock.bdt", "stock.bdt");
  const std::string before = ReadBytes(path);
  OpenBaseByButton(path);
  GeneralInput();
  Put(8, 2, 4);
  Type(" ПВА");
  const std::string question = "Сохранить изменения в stock.bdt?";
  // OK to closing the window, Cancel to saving it: the editor stays.
  p.messages.answers = {MsgAnswer::Ok, MsgAnswer::Cancel};
  EXPECT_FALSE(form->close());
  EXPECT_EQ(p.messages.Texts(), (Strings{text::kCloseForm, question}));
  EXPECT_NE(form->ActiveTableWindow(), nullptr);
  // No: the editor ends and the base file is as it was.
  p.messages.answers = {MsgAnswer::Ok, MsgAnswer::No};
  EXPECT_TRUE(form->close());
  EXPECT_EQ(form->ActiveTableWindow(), nullptr);
  EXPECT_EQ(ReadBytes(path), before);
}

// The editor started with documents on its command line, unattended: a
// base file opens as a base, so that a table file named ".bdt" is refused as
// the open-base command refuses it; the picture is written either way.
TEST(EditorCommandLine, ABaseFileOpensAsABase) {
  const std::string dir = TempDir();
  WriteBytes(dir + "/VelkSys.cfg", ReadBytes(ExamplePath("VelkSys.cfg")));
  WriteBytes(dir + "/stock.bdt", ReadBytes(ExamplePath("stock.bdt")));
  WriteBytes(dir + "/table.bdt", ReadBytes(DataPath("tree.orv")));
  auto run = [&](const std::string& files, std::string& err) {
    const std::string cmd = "cd '" + dir + "' && rm -f out.png && QT_QPA_PLATFORM=offscreen '" VELK_EDITOR_PATH
                            "' --screenshot=out.png " + files + " >/dev/null 2>err.txt </dev/null";
    const int raw = std::system(cmd.c_str());
    err = ReadBytes(dir + "/err.txt");
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  };
  std::string err;
  EXPECT_EQ(run("stock.bdt", err), 0) << err;
  EXPECT_FALSE(QImage(QString::fromStdString(dir + "/out.png")).isNull());
  EXPECT_EQ(run("table.bdt", err), 3);
  EXPECT_NE(err.find("Это не база данных."), std::string::npos) << err;
  EXPECT_FALSE(QImage(QString::fromStdString(dir + "/out.png")).isNull());
}

}  // namespace
}  // namespace velk::test
