// A user's whole session with a table, on the real windows: a new table
// filled in, saved by Ctrl+S, closed and opened again from the menu; then an
// edit that is neither saved nor lost by accident.
#include <gtest/gtest.h>

#include <QTest>

#include "model/cp1251.h"
#include "model/editing.h"
#include "ui/messages.h"
#include "ui_fixture.h"

namespace velk::test {
namespace {

using platform::MsgAnswer;
using ui::TMDIChild;

class EditingSessionTest : public StartedShell {
 protected:
  okno2* RecordOf(const TMDIChild* w) {
    for (okno2* r = s.FirstWin->NextWin; r; r = r->NextWin)
      if (r->Handle == w->Handle()) return r;
    return nullptr;
  }
  void Key(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QTest::keyClick(form->ActiveTableWindow()->FldTbl, key, mods);
  }
  bool IsOpen(const TMDIChild* w) {
    const std::vector<TMDIChild*> all = form->TableWindows();
    return std::find(all.begin(), all.end(), w) != all.end();
  }
};

TEST_F(EditingSessionTest, NewTableSavedClosedAndOpenedAgainThenAnEditIsNeitherSavedNorLost) {
  QApplication::setActiveWindow(form.get());
  form->FileNew1->trigger();
  TMDIChild* w = form->ActiveTableWindow();
  ASSERT_NE(w, nullptr);

  // The tree: a node "Фрукты" of two lines, "яблоки" and "груши", and a
  // node "Овощи" of one, under the header "Вид" / "Название" / "Цена".
  // (The cells are written as the edit box writes them; the structure
  // comes from the row and column operations.)
  ASSERT_TRUE(w->MakeCurrent());
  LoadContext(s);
  uzel* const head = s.FirstRow;
  uzel* const fruit = s.LastRow;
  int result = 0;
  s.CurRow = head;
  s.CurCol = s.LastCol;
  InsertColumn(s, result);
  uzel* const kind = s.FirstCol;
  uzel* const name = kind->Next;
  uzel* const price = s.LastCol;
  auto write = [this](const char* utf8, uzel* row, uzel* col) {
    std::string text;
    ASSERT_TRUE(Utf8ToCp1251(utf8, text));
    SetCellText(s, text, row, col);
  };
  write("Вид", head, kind);
  write("Название", head, name);
  write("Цена", head, price);
  write("Фрукты", fruit, kind);
  write("яблоки", fruit, name);
  write("120", fruit, price);
  s.CurRow = fruit;
  s.CurCol = name;
  InsertRow(s, kInsertLine);
  uzel* const pears = s.CurRow;
  write("груши", pears, name);
  write("95", pears, price);
  s.CurCol = kind;
  InsertRow(s, kInsertNode);
  uzel* const vegetables = s.CurRow;
  write("Овощи", vegetables, kind);
  write("морковь", vegetables, name);
  write("40", vegetables, price);
  StoreContext(s);
  s.CurWin->Modified = 1;
  w->SendMessage(ui::kMsgRepaint, ui::kRepaintFull);
  const okno2* rec = RecordOf(w);
  const std::vector<std::string> typed = Lines(*rec);
  ASSERT_EQ(typed.size(), 4u);
  EXPECT_EQ(pears->Seq, 2);  // the second line of the node "Фрукты"

  // Saved under a name without an extension; the window takes the file's name.
  p.dialogs.answers.push_back(dir + "/fruit");
  Key(Qt::Key_S, Qt::ControlModifier);
  const std::string path = dir + "/fruit.orv";
  ASSERT_TRUE(std::filesystem::exists(path));
  EXPECT_EQ(w->windowTitle(), QStringLiteral("fruit.orv"));
  const std::string saved = ReadBytes(path);

  // Closing a saved table asks nothing.
  form->FileClose1->trigger();
  QApplication::processEvents();
  EXPECT_TRUE(p.messages.shown.empty());
  EXPECT_TRUE(form->TableWindows().empty());

  // Opened again: the same table.
  p.dialogs.answers.push_back(path);
  form->FileOpen1->trigger();
  w = form->ActiveTableWindow();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(Lines(*RecordOf(w)), typed);
  EXPECT_EQ(w->windowTitle(), QStringLiteral("fruit.orv"));

  // An edit, then the close: Cancel keeps it, No drops it; the file stays.
  ASSERT_TRUE(w->MakeCurrent());
  LoadContext(s);
  write("бананы", s.LastRow, s.FirstCol->Next);
  StoreContext(s);
  s.CurWin->Modified = 1;
  p.messages.answers = {MsgAnswer::Cancel};
  form->FileClose1->trigger();
  QApplication::processEvents();
  EXPECT_TRUE(IsOpen(w));
  EXPECT_NE(Lines(*RecordOf(w)), typed);
  p.messages.answers = {MsgAnswer::No};
  form->FileClose1->trigger();
  QApplication::processEvents();
  EXPECT_FALSE(IsOpen(w));
  ASSERT_EQ(p.messages.Texts(), (std::vector<std::string>{"Сохранить изменения в fruit.orv?",
                                                         "Сохранить изменения в fruit.orv?"}));
  EXPECT_EQ(ReadBytes(path), saved);
}

}  // namespace
}  // namespace velk::test
