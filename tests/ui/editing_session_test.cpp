// A user's whole session with a table, on the real windows with real key
// events: a new table typed in, saved, closed and opened again; then an edit
// that is neither saved nor lost by accident.
#include <gtest/gtest.h>

#include <QTest>

#include "model/cp1251.h"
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
  QLineEdit* Box() { return form->ActiveTableWindow()->FldTbl; }
  // Types key by key; each key carries its letter as the keyboard gives it,
  // its key code the upper-case letter's, so Cyrillic is typed as it would be.
  void Type(const char* utf8) {
    for (const QChar c : QString::fromUtf8(utf8))
      QTest::sendKeyEvent(QTest::Click, Box(), Qt::Key(c.toUpper().unicode()), QString(c), Qt::NoModifier);
  }
  void Key(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) { QTest::keyClick(Box(), key, mods); }
  // A line as Lines gives it, from UTF-8 ('|' the border).
  static std::string Line(const char* utf8) {
    std::string out;
    EXPECT_TRUE(Utf8ToCp1251(utf8, out));
    return out;
  }
  bool IsOpen(const TMDIChild* w) {
    const std::vector<TMDIChild*> all = form->TableWindows();
    return std::find(all.begin(), all.end(), w) != all.end();
  }
};

TEST_F(EditingSessionTest, NewTableTypedSavedClosedAndOpenedAgainThenAnEditIsNeitherSavedNorLost) {
  QApplication::setActiveWindow(form.get());
  QTest::keyClick(form.get(), Qt::Key_N, Qt::ControlModifier);
  TMDIChild* w = form->ActiveTableWindow();
  ASSERT_NE(w, nullptr);

  // A node "Фрукты" of two lines, "яблоки" and "груши", under the header
  // "Вид" / "Название": Enter after "яблоки" opens the second line.
  Type("яблоки");
  Key(Qt::Key_Return);
  Type("груши");
  Key(Qt::Key_Left, Qt::ControlModifier);
  Key(Qt::Key_Up);
  Type("Фрукты");
  Key(Qt::Key_Up);
  Type("Вид");
  Key(Qt::Key_Right, Qt::ControlModifier);
  Type("Название");
  const std::vector<std::string> typed = Lines(*RecordOf(w));
  ASSERT_EQ(typed, (std::vector<std::string>{Line("|Вид   |Название|"), Line("|Фрукты|яблоки  |"),
                                              Line("|      |груши   |")}));
  EXPECT_EQ(RecordOf(w)->Modified, 1);

  // Saved under a name without an extension; the window takes the file's name.
  p.dialogs.answers.push_back(dir + "/fruit");
  Key(Qt::Key_S, Qt::ControlModifier);
  const std::string path = dir + "/fruit.orv";
  ASSERT_TRUE(std::filesystem::exists(path));
  EXPECT_EQ(w->windowTitle(), QStringLiteral("fruit.orv"));
  EXPECT_EQ(RecordOf(w)->Modified, 0);
  const std::string saved = ReadBytes(path);

  // Closing a saved table asks nothing.
  form->FileClose1->trigger();
  QApplication::processEvents();
  EXPECT_TRUE(p.messages.shown.empty());
  EXPECT_TRUE(form->TableWindows().empty());

  // Opened again: the same table.
  p.dialogs.answers.push_back(path);
  QTest::keyClick(form.get(), Qt::Key_O, Qt::ControlModifier);
  w = form->ActiveTableWindow();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(Lines(*RecordOf(w)), typed);
  EXPECT_EQ(w->windowTitle(), QStringLiteral("fruit.orv"));

  // An edit, then the close: Cancel keeps it, No drops it; the file stays.
  Type("!");
  EXPECT_NE(Lines(*RecordOf(w)), typed);
  p.messages.answers = {MsgAnswer::Cancel};
  form->FileClose1->trigger();
  QApplication::processEvents();
  EXPECT_TRUE(IsOpen(w));
  EXPECT_EQ(RecordOf(w)->Modified, 1);
  p.messages.answers = {MsgAnswer::No};
  form->FileClose1->trigger();
  QApplication::processEvents();
  EXPECT_FALSE(IsOpen(w));
  EXPECT_EQ(p.messages.Texts(), (std::vector<std::string>{"Сохранить изменения в fruit.orv?",
                                                         "Сохранить изменения в fruit.orv?"}));
  EXPECT_EQ(ReadBytes(path), saved);
}

}  // namespace
}  // namespace velk::test
