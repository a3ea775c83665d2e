// Helpers of the keyboard and mouse tests: a table window on a table built
// from rows, the cursor put on a cell, and real key events for the edit box.
#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <string>
#include <vector>

#include "model/nodes.h"
#include "shell/messages.h"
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

  // A header line, ViewRows + `extra` body rows, a fixed column 1..3 and three
  // scrollable columns: 3..13, one that runs 20 characters past the view's
  // right edge, and one of ten more. V, R and N are the view's columns and
  // rows and the index of the last row.
  void OpenWide(int extra = 10) {
    OpenFile(ExamplePath("sample.orv"));
    const int viewCols = s.CurWin->ViewCols;
    const int viewRows = s.CurWin->ViewRows;
    const std::vector<int> borders{1, 3, 13, viewCols + 20, viewCols + 30};
    auto line = [&](char first) {
      std::string t(static_cast<std::size_t>(borders.back()), ' ');
      for (int b : borders) t[static_cast<std::size_t>(b - 1)] = '|';
      t[1] = first;
      return t;
    };
    std::vector<RowSpec> rows{{1, 0, 3, 1, line('h')}};
    for (int i = 0; i < viewRows + extra; ++i) rows.push_back({0, 0, 1, 3 + 2 * i, line(static_cast<char>('a' + i % 26))});
    Open(borders, rows);
    V = rec->ViewCols;
    R = rec->ViewRows;
    N = R + extra;
  }
  int V = 0, R = 0, N = 0;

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

  // The window in front becomes the window the helpers work on.
  void TakeFront() {
    w = form->ActiveTableWindow();
    ASSERT_NE(w, nullptr);
    rec = RecordWithHandle(s, w->Handle());
    ASSERT_NE(rec, nullptr);
  }

  std::string BoxText() const { return w->FldTbl->text().toStdString(); }
  int Caret() const { return w->FldTbl->cursorPosition(); }

  ui::TMDIChild* w = nullptr;
  okno2* rec = nullptr;
};

}  // namespace velk::test
