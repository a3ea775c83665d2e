// The cell clipboard on the real edit box, driven by mouse and key events:
// the selection that fills it, cut, copy and paste from the popup menu and by
// Ctrl+X, Ctrl+C and Ctrl+V, the popup's states, and pastes a cell of our
// files could not keep.
#include <gtest/gtest.h>

#include <QTest>

#include "model/cp1251.h"
#include "model/editing.h"
#include "shell/cell_clipboard.h"
#include "shell/messages.h"
#include "ui_fixture.h"

namespace velk::test {
namespace {

using ui::TMDIChild;

class CellClipboardTest : public StartedShell {
 protected:
  // A window on a table of a fixed column and a scrollable one ten wide:
  // a header line and one body line; the cursor in the scrollable column of
  // the row given (0 the header, 1 the body).
  TMDIChild* Window(const std::string& head, const std::string& body, int row = 1) {
    BuildTable(s, {1, 3, 14}, {{1, 0, 3, 1, "|h|" + head + "|"}, {0, 0, 1, 3, "|x|" + body + "|"}}, false);
    okno2* rec = s.CurWin;
    rec->CurRow = row == 0 ? rec->FirstRow : rec->LastRow;
    rec->CurCol = rec->LastCol;
    rec->CursorX = rec->LastCol->StartPos + 1;
    s.CreateMode = kAdoptRecord;
    TMDIChild* w = form->CreateTableWindow("built");
    rec->Name = "Wnd" + std::to_string(w->Handle());
    s.FirstWin->TabNo += 1;
    w->SendMessage(ui::kMsgRepaint, ui::kRepaintAfterOpen);
    return w;
  }
  okno2* RecordOf(const TMDIChild* w) {
    for (okno2* r = s.FirstWin->NextWin; r; r = r->NextWin)
      if (r->Handle == w->Handle()) return r;
    return nullptr;
  }
  // The cell under the cursor as the table holds it (the scrollable one).
  std::string Cell(const TMDIChild* w) {
    const okno2* rec = RecordOf(w);
    return Cp1251ToUtf8(GetCellText(rec->CurRow, rec->LastCol));
  }
  // The x pixel in the edit box at which a click puts the caret at `pos`.
  int X(TMDIChild* w, int pos) {
    QLineEdit* box = w->FldTbl;
    int lo = -1, hi = -1;
    for (int x = 0; x < box->width(); ++x)
      if (box->cursorPositionAt(QPoint(x, box->height() / 2)) == pos) {
        if (lo < 0) lo = x;
        hi = x;
      }
    EXPECT_GE(lo, 0) << "no pixel for caret " << pos;
    return (lo + hi) / 2;
  }
  QPoint At(TMDIChild* w, int pos) { return QPoint(X(w, pos), w->FldTbl->height() / 2); }
  // Drags the left button in the edit box from caret `from` to caret `to`.
  void Drag(TMDIChild* w, int from, int to) {
    QTest::mousePress(w->FldTbl, Qt::LeftButton, Qt::NoModifier, At(w, from));
    QTest::mouseMove(w->FldTbl, At(w, to));
    QTest::mouseRelease(w->FldTbl, Qt::LeftButton, Qt::NoModifier, At(w, to));
  }
  // The popup states Cut, Copy, Paste as the menu shows them.
  std::vector<bool> Popup(const TMDIChild* w) {
    return {w->Cut1->isEnabled(), w->Copy1->isEnabled(), w->Paste1->isEnabled()};
  }
  const std::vector<bool> kReceived{true, true, false};
  const std::vector<bool> kSpent{false, false, true};
};

TEST_F(CellClipboardTest, DragSelectionFillsTheClipboard) {
  TMDIChild* w = Window("          ", "hello word");
  Drag(w, 0, 5);
  ASSERT_EQ(w->FldTbl->selectedText(), QStringLiteral("hello"));
  EXPECT_EQ(s.CellClipboard, "hello");
  EXPECT_EQ(Popup(w), kReceived);
  EXPECT_EQ(w->SelDragging, 0);
  // The press set the cursor from the caret.
  EXPECT_EQ(s.CursorX, RecordOf(w)->LastCol->StartPos + 1);
}

TEST_F(CellClipboardTest, DragInsideOneCharacterCellLeavesTheClipboard) {
  TMDIChild* w = Window("          ", "hello word");
  s.CellClipboard = "kept";
  ui::ClipboardSpent(s, w->Handle());
  w->Mirror();
  const QPoint a = At(w, 2);
  QTest::mousePress(w->FldTbl, Qt::LeftButton, Qt::NoModifier, a);
  QTest::mouseRelease(w->FldTbl, Qt::LeftButton, Qt::NoModifier, a + QPoint(1, 0));
  EXPECT_EQ(s.CellClipboard, "kept");
  EXPECT_EQ(Popup(w), kSpent);
  EXPECT_EQ(w->SelDragging, 1);  // the press stays open
}

TEST_F(CellClipboardTest, DoubleClickTakesTheWordOrClearsABlankSelection) {
  TMDIChild* w = Window("          ", "ab cd     ");
  QTest::mouseDClick(w->FldTbl, Qt::LeftButton, Qt::NoModifier, At(w, 4));
  EXPECT_EQ(s.CellClipboard, "cd");
  EXPECT_EQ(Popup(w), kReceived);
  // The word's blanks come with it, untrimmed.
  QTest::mouseDClick(w->FldTbl, Qt::LeftButton, Qt::NoModifier, At(w, 8));
  EXPECT_EQ(s.CellClipboard, w->FldTbl->selectedText().toStdString());
  EXPECT_EQ(s.CellClipboard.rfind("cd ", 0), 0u) << s.CellClipboard;
  // A double click in an empty cell selects nothing worth taking.
  TMDIChild* empty = Window("          ", "          ");
  s.CellClipboard = "kept";
  QTest::mouseDClick(empty->FldTbl, Qt::LeftButton, Qt::NoModifier, At(empty, 3));
  EXPECT_EQ(s.CellClipboard, "kept");
  EXPECT_FALSE(empty->FldTbl->hasSelectedText());
  EXPECT_EQ(Cell(empty), "");
}

TEST_F(CellClipboardTest, CutTakesTheSelectionOutOfTheCell) {
  struct Case {
    const char* what;
    std::string body;
    int from, to;
    std::string cell;  // afterwards
    bool byKey;
  } cases[] = {
      {"a word from the popup", "hello word", 0, 6, "word", false},
      {"the middle by Ctrl+X", "hello word", 2, 4, "heo word", true},
      {"after leading blanks, as shown", "  ab cd   ", 3, 5, "acd", false},
      {"dragged leftwards", "hello word", 5, 0, "word", true},
  };
  for (const Case& c : cases) {
    TMDIChild* w = Window("          ", c.body);
    Drag(w, c.from, c.to);
    const std::string selected = w->FldTbl->selectedText().toStdString();
    if (c.byKey) QTest::keyClick(w->FldTbl, Qt::Key_X, Qt::ControlModifier);
    else w->Cut1->trigger();
    EXPECT_EQ(Cell(w), c.cell) << c.what;
    EXPECT_EQ(w->FldTbl->text().trimmed().toStdString(), c.cell) << c.what;
    EXPECT_EQ(s.CellClipboard, selected) << c.what;
    EXPECT_EQ(RecordOf(w)->Modified, 1) << c.what;
    EXPECT_EQ(Popup(w), kSpent) << c.what;
    EXPECT_EQ(s.LastKey, 0) << c.what;
  }
}

TEST_F(CellClipboardTest, CutWithoutASelectionTakesNothing) {
  TMDIChild* w = Window("          ", "hello word");
  Drag(w, 0, 5);
  QTest::mouseClick(w->FldTbl, Qt::LeftButton, Qt::NoModifier, At(w, 7));  // the selection is gone
  ASSERT_FALSE(w->FldTbl->hasSelectedText());
  w->Cut1->trigger();
  EXPECT_EQ(Cell(w), "hello word");
  EXPECT_EQ(RecordOf(w)->Modified, 0);
}

TEST_F(CellClipboardTest, CopyOnlySwitchesThePopup) {
  TMDIChild* w = Window("          ", "hello word");
  Drag(w, 6, 10);
  QTest::keyClick(w->FldTbl, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(s.CellClipboard, "word");
  EXPECT_EQ(Popup(w), kSpent);
  EXPECT_EQ(Cell(w), "hello word");
  EXPECT_EQ(RecordOf(w)->Modified, 0);
}

TEST_F(CellClipboardTest, ClipboardKeysWorkWithACyrillicLayout) {
  // The keys of X and V bring the letters Ч and М; the key's place tells.
  TMDIChild* w = Window("          ", "hello word");
  Drag(w, 0, 6);
  QKeyEvent cut(QEvent::KeyPress, 0x427, Qt::ControlModifier, 53, 0, 0);
  QApplication::sendEvent(w->FldTbl, &cut);
  EXPECT_EQ(Cell(w), "word");
  w->FldTbl->setCursorPosition(4);
  QKeyEvent paste(QEvent::KeyPress, 0x41C, Qt::ControlModifier, 55, 0, 0);
  QApplication::sendEvent(w->FldTbl, &paste);
  EXPECT_EQ(Cell(w), "wordhello");
}

TEST_F(CellClipboardTest, PasteInsertsAtTheCaretAndWidensTheColumn) {
  TMDIChild* w = Window("          ", "ab        ");
  // An empty clipboard pastes nothing.
  w->Paste1Click();
  EXPECT_EQ(Cell(w), "ab");
  EXPECT_EQ(RecordOf(w)->Modified, 0);

  s.CellClipboard = "XYZ";
  w->FldTbl->setCursorPosition(1);
  w->Paste1->setEnabled(true);
  QTest::keyClick(w->FldTbl, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(Cell(w), "aXYZb");
  EXPECT_EQ(RecordOf(w)->Modified, 1);
  EXPECT_EQ(Popup(w), kSpent);
  // Twice: twice the text; the cell grows past its width and so does its column.
  w->FldTbl->setCursorPosition(1);
  w->Paste1->trigger();
  w->FldTbl->setCursorPosition(1);
  w->Paste1->trigger();
  EXPECT_EQ(Cell(w), "aXYZXYZXYZb");
  const okno2* rec = RecordOf(w);
  EXPECT_EQ(rec->LastCol->EndPos - rec->LastCol->StartPos - 1, 11);
  for (const uzel* r = rec->FirstRow; r; r = r->Next) EXPECT_EQ(r->At(rec->LastCol->EndPos), kBorder);
  EXPECT_EQ(s.CellClipboard, "XYZ");
}

TEST_F(CellClipboardTest, PasteThatTheFileCouldNotKeepIsRefused) {
  struct Case {
    const char* what;
    int row;  // 0 the header, 1 the body
    std::string cell, clip;
    int caret;
  } cases[] = {
      {"a brace into a header cell", 0, "head      ", "{1}", 4},
      {"a marker formed with the text before the caret", 1, "ab#       ", "0", 3},
      {"a marker formed with the text after the caret", 1, "ab{       ", "#", 2},
      {"a marker in the clipboard", 1, "ab        ", "x#0", 2},
  };
  for (const Case& c : cases) {
    TMDIChild* w = Window(c.row == 0 ? c.cell : "          ", c.row == 1 ? c.cell : "          ", c.row);
    const std::vector<std::string> before = Lines(*RecordOf(w));
    const int beeps = p.desktop.beeps;
    s.CellClipboard = c.clip;
    w->FldTbl->setCursorPosition(c.caret);
    w->Paste1Click();
    EXPECT_EQ(Lines(*RecordOf(w)), before) << c.what;
    EXPECT_EQ(p.desktop.beeps, beeps + 1) << c.what;
    EXPECT_EQ(RecordOf(w)->Modified, 0) << c.what;
    EXPECT_EQ(s.LastKey, 0) << c.what;
  }
  // The same brace in a body cell is fine.
  TMDIChild* w = Window("          ", "head      ");
  s.CellClipboard = "{1}";
  w->FldTbl->setCursorPosition(4);
  w->Paste1Click();
  EXPECT_EQ(Cell(w), "head{1}");
}

TEST_F(CellClipboardTest, ASelectionOurFilesCannotHoldIsNotTaken) {
  TMDIChild* w = Window("          ", "hello word");
  s.CellClipboard = "kept";
  // Text the program did not put there (the desktop's paste by Shift+Insert).
  s.LastKey = 38;
  w->FldTbl->setText(QString::fromUtf8("і☺ab"));
  s.LastKey = 0;
  Drag(w, 0, 4);
  EXPECT_EQ(s.CellClipboard, "kept");
}

TEST_F(CellClipboardTest, DisabledCommandsKeysDoNothingAndTheDesktopClipboardIsNotUsed) {
  TMDIChild* w = Window("          ", "hello word");
  Drag(w, 0, 5);
  w->Copy1Click();  // Cut and Copy off
  QTest::keyClick(w->FldTbl, Qt::Key_X, Qt::ControlModifier);
  EXPECT_EQ(Cell(w), "hello word");
  EXPECT_EQ(w->FldTbl->text(), QStringLiteral("hello word"));
  // The middle button pastes nothing from the desktop's selection.
  QTest::mouseClick(w->FldTbl, Qt::MiddleButton, Qt::NoModifier, At(w, 2));
  EXPECT_EQ(w->FldTbl->text(), QStringLiteral("hello word"));
  EXPECT_FALSE(w->FldTbl->acceptDrops());
}

TEST_F(CellClipboardTest, TabChangeShowsPasteInEveryWindowWhileTheClipboardHoldsText) {
  TMDIChild* a = Window("          ", "hello word");
  TMDIChild* b = Window("          ", "other     ");
  Drag(b, 0, 5);
  EXPECT_EQ(Popup(a), kReceived);  // a new window had an empty clipboard
  a->SendMessage(ui::kMsgTabChanged, 0);
  EXPECT_EQ(Popup(a), kSpent);
  s.CellClipboard.clear();
  b->SendMessage(ui::kMsgTabChanged, 0);
  EXPECT_EQ(Popup(b), kReceived);
}

}  // namespace
}  // namespace velk::test
