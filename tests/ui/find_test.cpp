// The find command: the menu "&Правка", the find bar and the search from the
// cursor, which makes the cell found current and scrolls it into view.
#include <gtest/gtest.h>

#include <QMenuBar>

#include "input_fixture.h"
#include "model/cp1251.h"
#include "model/editing.h"
#include "shell/edit_menu.h"
#include "ui/find_bar.h"
#include "support/system_texts.h"

namespace velk::test {
namespace {

class FindTest : public InputTest {
 protected:
  void Seek(const char* utf8, bool backward = false) {
    std::string text;
    ASSERT_TRUE(Utf8ToCp1251(utf8, text));
    s.Find.Text = text;
    w->FindAgain(backward);
  }
  std::string Note() const { return form->StatusBar->currentMessage().toStdString(); }
};

TEST_F(FindTest, FoundCellsBecomeCurrentAndAreScrolledTo) {
  OpenWide();
  // Words in the first scrollable column of the second and the last body
  // row, and in the column past the view's right edge.
  Row(2)->Text.replace(3, 5, "upper");
  Row(N)->Text.replace(3, 6, "bottom");
  Row(5)->Text.replace(static_cast<std::size_t>(V + 20), 6, "needle");
  struct Step {
    const char* text;
    bool backward;
    int row, col, scrollX, scrollY;
    const char* note;
  };
  const Step steps[] = {
      {"bottom", false, N, 1, 0, N - R + 1, ""},  // below the view: scrolled up to the last line
      {"bottom", false, N, 1, 0, N - R + 1, test::text::kFindWrappedToTop},  // the only one, found again
      {"UPPER", true, 2, 1, 0, 1, ""},  // above the view, letters in either case
      {"Bottom", true, N, 1, 0, N - R + 1, test::text::kFindWrappedToBottom},
      {"NEEDLE", false, 5, 3, 30, 4, test::text::kFindWrappedToTop},  // its right border comes into view
  };
  for (const Step& st : steps) {
    SCOPED_TRACE(st.text);
    Seek(st.text, st.backward);
    EXPECT_EQ(RowIndex(), st.row);
    EXPECT_EQ(ColIndex(), st.col);
    EXPECT_EQ(rec->ScrollX, st.scrollX);
    EXPECT_EQ(rec->ScrollY, st.scrollY);
    EXPECT_EQ(Note(), st.note);
    EXPECT_TRUE(w->FldTbl->isVisible());
  }
  EXPECT_EQ(BoxText().substr(0, 6), "needle");
  EXPECT_EQ(p.desktop.beeps, 0);
  // Nothing found: a beep and a note, the cursor stays.
  Seek("qqq");
  EXPECT_EQ(RowIndex(), 5);
  EXPECT_EQ(Note(), test::text::kFindNotFound);
  EXPECT_EQ(p.desktop.beeps, 1);
  EXPECT_EQ(rec->Modified, 0);
}

TEST_F(FindTest, TheFindBarAndTheEditMenu) {
  OpenFile(ExamplePath("sample.orv"));
  w = form->ActiveTableWindow();
  rec = s.CurWin;
  // The menu and its keys.
  QMenu* edit = form->menuBar()->findChild<QMenu*>(QStringLiteral("Edit1"));
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->title(), QString::fromUtf8("&Правка"));
  EXPECT_EQ(form->Find1->text(), QString::fromUtf8("Найти..."));
  EXPECT_EQ(form->Find1->shortcut(), QKeySequence(QStringLiteral("Ctrl+F")));
  EXPECT_EQ(form->FindNext1->shortcut(), QKeySequence(QStringLiteral("F3")));
  EXPECT_EQ(form->FindPrev1->shortcut(), QKeySequence(QStringLiteral("Shift+F3")));
  form->IdleUpdate();
  EXPECT_TRUE(form->Find1->isEnabled());

  // F3 with nothing to look for opens the bar.
  form->FindNext1->trigger();
  ASSERT_NE(w->Finder, nullptr);
  EXPECT_TRUE(w->Finder->isVisible());
  w->Finder->Text->setText(QString::fromUtf8("касс"));
  QTest::keyClick(w->Finder->Text, Qt::Key_Return);
  EXPECT_EQ(Cp1251ToUtf8(GetCellText(rec->CurRow, rec->CurCol)), "Кассир");
  EXPECT_EQ(Cp1251ToUtf8(s.Find.Text), "касс");
  // Match case: the lower-case form is in no cell.
  w->Finder->MatchCase->setChecked(true);
  w->Finder->Next->click();
  EXPECT_EQ(form->StatusBar->currentMessage().toStdString(), test::text::kFindNotFound);
  EXPECT_EQ(Cp1251ToUtf8(GetCellText(rec->CurRow, rec->CurCol)), "Кассир");
  // Escape closes the bar; F3 goes on with what was sought.
  w->Finder->MatchCase->setChecked(false);
  QTest::keyClick(w->Finder->Text, Qt::Key_Escape);
  EXPECT_FALSE(w->Finder->isVisible());
  s.Find.Text.clear();
  ASSERT_TRUE(Utf8ToCp1251("отдел", s.Find.Text));
  form->FindNext1->trigger();
  EXPECT_EQ(Cp1251ToUtf8(GetCellText(rec->CurRow, rec->CurCol)), "Отдел");
  EXPECT_EQ(form->StatusBar->currentMessage().toStdString(), test::text::kFindWrappedToTop);
}

TEST_F(FindTest, TheBarNeverCoversTheCellFound) {
  OpenWide();
  // Words in the wide column that reaches the view's right edge, under the
  // bar's top right corner in the first body row, low in the view in the
  // other.
  Row(1)->Text.replace(13, 5, "first");
  Row(R - 1)->Text.replace(13, 4, "last");
  w->OpenFindBar();
  ASSERT_TRUE(w->Finder->isVisible());
  struct Step {
    const char* word;
    bool atTop;
  };
  for (const Step& st : {Step{"first", false}, Step{"last", true}, Step{"first", false}}) {
    SCOPED_TRACE(st.word);
    w->Finder->Text->setText(QString::fromUtf8(st.word));
    w->Finder->Next->click();
    ASSERT_EQ(BoxText().substr(0, std::string(st.word).size()), st.word);
    EXPECT_FALSE(w->Finder->geometry().intersects(w->FldTbl->geometry()));
    EXPECT_EQ(w->Finder->y() == 0, st.atTop);
  }
}

}  // namespace
}  // namespace velk::test
