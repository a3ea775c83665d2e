// The general input and the reading of an opened base through the real table
// window: the messages reach the window, which makes its record current,
// calls the base commands and repaints.
#include <gtest/gtest.h>

#include "base/base_file.h"
#include "model/base_marks.h"
#include "model/cp1251.h"
#include "model/editing.h"
#include "model/registry.h"
#include "shell/messages.h"
#include "shell/table_commands.h"
#include "support/base_builder.h"
#include "ui_fixture.h"

namespace velk::test {
namespace {

using platform::MsgAnswer;
using ui::TMDIChild;
using Strings = std::vector<std::string>;

class BaseInputWindowTest : public StartedShell {
 protected:
  // The base opened as the open-base command leaves it, in a window of its own.
  TMDIChild* OpenBase(const std::string& path) {
    s.Menu.OpenBaseChecked = true;
    int code = 0;
    OpenBaseRecords(s, path, code);
    EXPECT_EQ(code, 0);
    s.CreateMode = kAdoptRecord;
    TMDIChild* w = form->CreateTableWindow("Read DataBase");
    w->SendMessage(ui::kMsgReadBase, 0);
    return w;
  }
  okno2* Base() { return RecordNamed(s, kBaseWindowName); }
};

TEST_F(BaseInputWindowTest, TheWindowReadsRunsAndSavesItsBase) {
  const std::string path = dir + "/stock.bdt";
  WriteBytes(path, ReadBytes(DataPath("stock.bdt")));
  TMDIChild* w = OpenBase(path);
  EXPECT_EQ(s.Shell.Windows[w->Handle()].Caption, "Read DataBase");
  EXPECT_EQ(w->windowTitle().toStdString(), "Read DataBase");
  EXPECT_EQ(BaseRows(*Base()).size(), 2u);

  // The first general input shows the records, without a question.
  p.messages.strict = true;
  w->SendMessage(ui::kMsgBaseInput, 0);
  okno2* base = Base();
  ASSERT_NE(base, nullptr);
  const Strings shown = BaseRows(*base);
  ASSERT_EQ(shown.size(), 8u);
  EXPECT_EQ(shown[2].substr(0, shown[2].find('|')), "Восток");
  EXPECT_EQ(base->Mode, kModeEditing);

  // A changed amount is saved when the user says Yes.
  s.CurWin = base;
  LoadContext(s);
  uzel* row = s.TopRow->Next->Next;
  uzel* amount = s.FirstCol->Next->Next->Next;
  SetCellText(s, "121", row, amount);
  SetEditMark(row, kRowEdited);
  base->Modified = 1;
  StoreContext(s);
  p.messages.answers = {MsgAnswer::Yes};
  w->SendMessage(ui::kMsgBaseInput, 0);
  EXPECT_EQ(p.messages.Texts(), Strings{"Сохранить изменения? stock.bdt"});
  EXPECT_EQ(base->Modified, 0);
  EXPECT_EQ(s.Shell.Windows[w->Handle()].Caption, "Edit Dates");
  EXPECT_NE(ReadBytes(path).find("#0121,00#0"), std::string::npos);
}

TEST_F(BaseInputWindowTest, ANewBaseDefinedInItsWindowIsSavedAndOpened) {
  form->NewBase->trigger();
  TMDIChild* w = form->ActiveTableWindow();
  ASSERT_NE(w, nullptr);
  okno2* base = Base();
  ASSERT_NE(base, nullptr);
  ASSERT_EQ(base->Mode, kModeNewBase);
  // The names and type letters typed, and one record.
  s.CurWin = base;
  LoadContext(s);
  const Strings names{"Store", "Item", "Qty"}, types{"C", "C", "F"}, record{"North", "bolts", "4"};
  InsertRow(s, kInsertNode);
  LoadContext(s);
  uzel* row = s.TopRow;
  for (const Strings* cells : {&names, &types, &record}) {
    std::size_t i = 0;
    for (uzel* c = s.FirstCol; c; c = c->Next) SetCellText(s, (*cells)[i++], row, c);
    row = row->Next;
  }
  base->Modified = 1;
  StoreContext(s);

  const std::string path = dir + "/fresh";
  p.dialogs.answers = {path};
  w->SendMessage(ui::kMsgBaseInput, 0);
  EXPECT_EQ(BaseRows(*Base()), (Strings{"Store|Item|Qty|DTNow", "|||", "North|bolts|4,00|18.12.26"}));
  EXPECT_NE(ReadBytes(path + ".bdt").find("#0North#0bolts#04,00#018.12.26#0"), std::string::npos);
  EXPECT_EQ(w->windowTitle().toStdString(), "Edit Dates");
  EXPECT_EQ(form->PageControl1->tabText(form->PageControl1->currentIndex()).toStdString(), "fresh.bdt");
  EXPECT_FALSE(s.Menu.NewBaseChecked);
  EXPECT_TRUE(s.Menu.OpenBaseChecked);
  EXPECT_EQ(BaseViolations(s), "");
}

}  // namespace
}  // namespace velk::test
