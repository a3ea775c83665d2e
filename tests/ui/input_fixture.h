// Helpers of the keyboard and mouse tests: a table window on a table built
// from rows, the cursor put on a cell, and real key events for the edit box.
#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <string>
#include <vector>

#include "model/nodes.h"
#include "ui/messages.h"
#include "ui_fixture.h"

namespace velk::test {

class InputTest : public StartedShell {
 protected:
  int CW() const { return s.CharWidth; }
  int LH() const { return s.LineHeight; }

  // A table window, the front one, on the table of `rows`; it counts as an
  // open table window of the main window.
  ui::TMDIChild* Open(const std::vector<int>& borders, const std::vector<RowSpec>& rows) {
    BuildTable(s, borders, rows, false);
    s.CreateMode = kAdoptRecord;
    w = form->CreateTableWindow("input");
    rec = s.CurWin;
    rec->Name = "Wnd" + std::to_string(w->Handle());
    s.FirstWin->TabNo += 1;
    w->SendMessage(ui::kMsgRepaint, ui::kRepaintAfterOpen);
    return w;
  }

  uzel* Row(int index) const {
    uzel* r = rec->FirstRow;
    for (int i = 0; i < index && r; ++i) r = r->Next;
    return r;
  }
  uzel* Col(int index) const {
    uzel* c = rec->FirstCol;
    for (int i = 0; i < index && c; ++i) c = c->Next;
    return c;
  }
  int RowIndex() const { return NodeIndex(rec->CurRow); }
  int ColIndex() const { return NodeIndex(rec->CurCol); }

  // The cursor on cell (row, col) with the view scrolled as given, the caret
  // at `caret` in the edit box.
  void Put(int row, int col, int caret = 0, int scrollX = 0, int scrollY = 0) {
    rec->CurRow = Row(row);
    rec->CurCol = Col(col);
    rec->ScrollX = scrollX;
    rec->ScrollY = scrollY;
    rec->CursorX = rec->CurCol->StartPos + 1 - (rec->CurCol->Seq == 0 ? scrollX : 0);
    w->SendMessage(ui::kMsgRepaint, ui::kRepaintFull);
    w->FldTbl->setCursorPosition(caret);
  }

  void Key(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) { QTest::keyClick(w->FldTbl, key, mods); }
  // Types `text` one character at a time, as the keyboard delivers it.
  void Type(const QString& text) {
    for (const QChar c : text) {
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
      QApplication::sendEvent(w->FldTbl, &press);
      QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
      QApplication::sendEvent(w->FldTbl, &release);
    }
  }
  void Type(const char* utf8) { Type(QString::fromUtf8(utf8)); }

  std::string BoxText() const { return w->FldTbl->text().toStdString(); }
  int Caret() const { return w->FldTbl->cursorPosition(); }

  ui::TMDIChild* w = nullptr;
  okno2* rec = nullptr;
};

}  // namespace velk::test
