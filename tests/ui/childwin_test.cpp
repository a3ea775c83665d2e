// Table windows on the real widgets: a new window on the standard new table,
// windows on opened files, their picture at the pixels that matter, the edit
// box, the scroll bars, the popup menu and closing.
#include <gtest/gtest.h>

#include <QMdiSubWindow>
#include <QTest>

#include "files/velk_format.h"
#include "model/editing.h"
#include "model/nodes.h"
#include "shell/messages.h"
#include "ui_fixture.h"

namespace velk::test {
namespace {

using platform::kAqua;
using platform::kBlack;
using platform::kBtnFace;
using platform::kFuchsia;
using platform::kWhite;
using ui::TMDIChild;

class TableWindowTest : public StartedShell {
 protected:
  int CW() const { return s.CharWidth; }
  int LH() const { return s.LineHeight; }
  // Adopts a record built from rows into a new table window.
  TMDIChild* Adopt(const std::vector<int>& borders, const std::vector<RowSpec>& rows) {
    BuildTable(s, borders, rows, false);
    s.CurWin->CurRow = s.CurWin->LastRow;
    s.CreateMode = kAdoptRecord;
    TMDIChild* w = form->CreateTableWindow("built");
    s.CurWin->Name = "Wnd" + std::to_string(w->Handle());
    w->SendMessage(ui::kMsgRepaint, ui::kRepaintAfterOpen);
    return w;
  }
  okno2* RecordOf(const TMDIChild* w) {
    for (okno2* r = s.FirstWin->NextWin; r; r = r->NextWin)
      if (r->Handle == w->Handle()) return r;
    return nullptr;
  }
};

TEST_F(TableWindowTest, CellMetricsOfTheTableFont) {
  TMDIChild* w = OpenFile(ExamplePath("sample.orv"));
  const QFontMetrics fm(ui::TableFont());
  EXPECT_EQ(s.LineHeight, fm.height() + 3);
  EXPECT_EQ(s.CharWidth, fm.horizontalAdvance(QLatin1Char('K')));
  // Every character takes CharWidth pixels, so that text stays on the grid.
  EXPECT_EQ(fm.horizontalAdvance(QStringLiteral("KKKKKKKKKK")), 10 * s.CharWidth);
  EXPECT_EQ(w->FldTbl->height(), s.LineHeight);
}

TEST_F(TableWindowTest, NewTableWindowShowsTheStandardNewTable) {
  s.Shell.FileNew1.Enabled = true;
  form->NewTable();
  TMDIChild* w = form->ActiveTableWindow();
  ASSERT_NE(w, nullptr);
  okno2* rec = RecordOf(w);
  ASSERT_NE(rec, nullptr);
  EXPECT_EQ(rec, s.CurWin);
  EXPECT_EQ(rec->Name, "Wnd" + std::to_string(w->Handle()));
  EXPECT_EQ(rec->Kind, kKindTable);
  EXPECT_EQ(rec->NewFlag, 26);
  EXPECT_EQ(rec->FileName, "");
  EXPECT_EQ(s.FirstWin->Handle, w->Handle());
  EXPECT_EQ(s.FirstWin->TabNo, 1);
  EXPECT_EQ(s.CreateMode, kAdoptRecord);
  EXPECT_FALSE(s.Shell.InputBut.Enabled);
  EXPECT_EQ(Lines(*rec), (std::vector<std::string>{"| | |", "| | |"}));
  // Caption and tab.
  EXPECT_EQ(w->windowTitle().toStdString(), rec->Name + "[New TableSheet]");
  EXPECT_EQ(s.Shell.Tabs[0].Caption, "New T" + std::to_string(w->Handle()));
  EXPECT_TRUE(s.Shell.Tabs[0].Visible);
  EXPECT_TRUE(form->PageControl1->isTabVisible(0));
  EXPECT_EQ(rec->TabNo, 1);
  // The view: the window's client size, the rows and columns that fit.
  EXPECT_EQ(rec->ClientW, s.Shell.ChildClientW);
  EXPECT_EQ(rec->ClientH, s.Shell.ChildClientH);
  EXPECT_EQ(rec->ViewCols, (rec->ClientW - 16) / CW());
  EXPECT_EQ(rec->ViewRows, (rec->ClientH - 16) / LH());
  EXPECT_EQ(rec->GridW, 5 * CW() - CW() / 2);
  EXPECT_EQ(rec->GridH, 2 * LH());
  // The edit box over the body cell of the scrollable column.
  EXPECT_FALSE(w->FldTbl->isHidden());
  EXPECT_EQ(w->FldTbl->geometry(), QRect(3 * CW() - CW() / 2 - 1, LH(), rec->GridW - (3 * CW() - CW() / 2 - 1) + 1, LH()));
  EXPECT_EQ(w->FldTbl->text(), QStringLiteral(" "));
  EXPECT_FALSE(w->Bars().X.Needed);
  EXPECT_FALSE(w->Bars().Y.Needed);
  EXPECT_TRUE(w->ScrollBarX->isHidden());
  EXPECT_TRUE(w->ScrollBarY->isHidden());
  // The picture: the current row, the last row, is aqua over its whole
  // width; above it (between its rule and its highlight) the body area shows
  // white with its black band right of the fixed column.
  const QImage& im = w->Picture();
  const int mid = LH() + LH() / 2, above = LH() + 2;
  const int band = 2 * CW() + 2;
  EXPECT_TRUE(PixelIs(im, 4, mid, kAqua));
  EXPECT_TRUE(PixelIs(im, rec->GridW - 3, mid, kAqua));
  EXPECT_TRUE(PixelIs(im, band, above, kBlack));
  EXPECT_TRUE(PixelIs(im, band + 1, above, kBlack));
  EXPECT_TRUE(PixelIs(im, band + 3, above, kWhite));
  EXPECT_TRUE(PixelIs(im, CW(), above, kBtnFace));
  EXPECT_TRUE(PixelIs(im, CW(), LH(), kBlack));  // the rule above the body
}

TEST_F(TableWindowTest, NewWindowForABaseStartsWithAFurtherRowAndColumn) {
  struct Case {
    const char* what;
    bool newBase, openBase, fromBaseWindow;
    int rows, columns, kind;
  } cases[] = {
      {"a new base", true, false, false, 3, 3, kKindTable},
      {"an opened base", false, true, false, 3, 2, kKindTable},
      {"made while a base window is current", false, false, true, 2, 2, kKindFresh},
  };
  for (const Case& c : cases) {
    s.Menu.NewBaseChecked = c.newBase;
    s.Menu.OpenBaseChecked = c.openBase;
    if (c.fromBaseWindow) {
      CreateWindowRecord(s, 1);
      s.CurWin->Name = "GNRL";
    }
    s.CreateMode = kCreateOwnRecord;
    TMDIChild* w = form->CreateTableWindow("New DataBase");
    okno2* rec = RecordOf(w);
    ASSERT_NE(rec, nullptr) << c.what;
    EXPECT_EQ(rec, s.CurWin) << c.what;
    EXPECT_EQ(rec->Name, "0000") << c.what;
    int rows = 0, columns = 0;
    for (const uzel* r = rec->FirstRow; r; r = r->Next) ++rows;
    for (const uzel* k = rec->FirstCol; k; k = k->Next) ++columns;
    EXPECT_EQ(rows, c.rows) << c.what;
    EXPECT_EQ(columns, c.columns) << c.what;
    EXPECT_EQ(rec->Kind, c.kind) << c.what;
    if (c.newBase || c.openBase) {
      EXPECT_EQ(rec->CurCol, rec->FirstCol) << c.what;
    }
    EXPECT_EQ(s.CreateMode, kAdoptRecord) << c.what;
    EXPECT_EQ(rec->NewFlag, 0) << c.what;
    EXPECT_EQ(s.FirstWin->Handle, w->Handle()) << c.what;
    rec->Name = "Wnd" + std::to_string(w->Handle());
  }
}

TEST_F(TableWindowTest, OpenedSampleTableIsPaintedAsItsRulesSay) {
  TMDIChild* w = OpenFile(ExamplePath("sample.orv"));
  ASSERT_NE(w, nullptr);
  const QImage& im = w->Picture();
  const int cw = CW(), lh = LH();
  const int gridW = 52 * cw - cw / 2, gridH = 7 * lh;
  const int x0 = 27 * cw + cw / 2;  // the body area's left edge
  // The current row (first body row) is aqua from the second column on.
  EXPECT_TRUE(PixelIs(im, gridW - 5, 2 * lh + lh / 2, kAqua));
  EXPECT_FALSE(PixelIs(im, 13 * cw, 2 * lh + lh / 2, kAqua));
  // The white body with the black band on its left edge; the fixed part grey.
  EXPECT_TRUE(PixelIs(im, x0, 6 * lh + 9, kBlack));
  EXPECT_TRUE(PixelIs(im, x0 + 1, 6 * lh + 9, kBlack));
  EXPECT_TRUE(PixelIs(im, 41 * cw, 6 * lh + 9, kWhite));
  EXPECT_TRUE(PixelIs(im, 3 * cw, 6 * lh + 9, kBtnFace));
  // The header above the body is grey, with the white edge at the top.
  EXPECT_TRUE(PixelIs(im, 45 * cw, lh / 2, kBtnFace));
  EXPECT_TRUE(PixelIs(im, 45 * cw, 0, kWhite));
  // Rules show the tree: the second group's rule starts at its node in the
  // second column, the third group's at the left edge.
  EXPECT_TRUE(PixelIs(im, 20 * cw, 3 * lh, kBlack));
  EXPECT_FALSE(PixelIs(im, 5 * cw, 3 * lh, kBlack));
  EXPECT_TRUE(PixelIs(im, 5 * cw, 4 * lh, kBlack));
  // No rule above the continuation line of a group.
  EXPECT_FALSE(PixelIs(im, 38 * cw, 6 * lh, kBlack));
  // The bottom rule.
  EXPECT_TRUE(PixelIs(im, 5 * cw, gridH, kBlack));
  // The merged header cells have no rule through them: the rule between the
  // first two columns and the one between the last two start under the
  // first header line; the rule between the fixed part and the rest runs up
  // to the top.
  EXPECT_FALSE(PixelIs(im, 13 * cw + 2, lh / 2, kBlack));
  EXPECT_TRUE(PixelIs(im, 13 * cw + 2, lh + lh / 2, kBlack));
  EXPECT_FALSE(PixelIs(im, 41 * cw + 4, lh / 2, kBlack));
  EXPECT_TRUE(PixelIs(im, 41 * cw + 4, lh + lh / 2, kBlack));
  EXPECT_TRUE(PixelIs(im, 27 * cw + 4, lh / 2, kBlack));
  // The rule under the first header line only over the scrollable part.
  EXPECT_TRUE(PixelIs(im, 35 * cw, lh, kBlack));
  EXPECT_FALSE(PixelIs(im, 5 * cw, lh, kBlack));
  // Text is drawn: "Сведения" in the first header line, nothing right of it.
  EXPECT_TRUE(DarkPixelIn(im, 28 * cw, 2, 36 * cw, lh));
  EXPECT_FALSE(DarkPixelIn(im, 37 * cw, 2, 51 * cw, lh));
  // Right of the grid is background.
  EXPECT_TRUE(PixelIs(im, gridW + 20, lh, kBtnFace));
  // The edit box holds the current cell's text, over the current cell.
  EXPECT_EQ(w->FldTbl->text(), QString::fromUtf8("Бухгалтерия "));
  EXPECT_EQ(w->FldTbl->geometry(), QRect(0, 2 * lh, 13 * cw + 3, lh));
}

TEST_F(TableWindowTest, BaseWindowFirstBodyRowIsFuchsia) {
  TMDIChild* w = OpenFile(ExamplePath("sample.orv"));
  RecordOf(w)->Name = "GNRL";
  w->SendMessage(ui::kMsgRepaint, ui::kRepaintFull);
  const QImage& im = w->Picture();
  const int lh = LH();
  EXPECT_TRUE(PixelIs(im, 13 * CW() - 2, 2 * lh + lh / 2, kFuchsia));
  EXPECT_TRUE(PixelIs(im, 50 * CW(), 2 * lh + lh / 2, kFuchsia));
}

TEST_F(TableWindowTest, ScrollBarsAppearWhenTheTableOutgrowsTheView) {
  TMDIChild* probe = OpenFile(ExamplePath("sample.orv"));
  const int viewRows = RecordOf(probe)->ViewRows;
  const int viewCols = RecordOf(probe)->ViewCols;
  auto rows = [](int body, int width) {
    std::vector<RowSpec> out;
    const std::string cell(static_cast<std::size_t>(width - 4), ' ');
    out.push_back({1, 0, 3, 1, "|h|" + cell + "|"});
    for (int i = 0; i < body; ++i) out.push_back({0, 0, 1, 3 + 2 * i, "|x|" + cell + "|"});
    return out;
  };
  // The last row's index equal to the view's lines: no bar.
  TMDIChild* w = Adopt({1, 3, 20}, rows(viewRows, 20));
  EXPECT_TRUE(w->ScrollBarY->isHidden());
  EXPECT_TRUE(w->ScrollBarX->isHidden());
  // One row more: the vertical bar, along the right of the grid.
  w = Adopt({1, 3, 20}, rows(viewRows + 1, 20));
  EXPECT_FALSE(w->ScrollBarY->isHidden());
  EXPECT_TRUE(w->ScrollBarX->isHidden());
  const okno2* rec = RecordOf(w);
  EXPECT_EQ(w->ScrollBarY->geometry(), QRect(rec->GridW, CW() / 2, 16, rec->ClientH - CW() / 2));
  EXPECT_EQ(w->ScrollBarY->minimum(), 0);
  EXPECT_EQ(w->ScrollBarY->maximum(), viewRows + 1 - viewRows + 1);
  EXPECT_TRUE(w->ScrollBarY->isEnabled());
  // Wider than the view: the horizontal bar, disabled in the fixed column.
  w = Adopt({1, 3, viewCols + 10}, rows(3, viewCols + 10));
  EXPECT_FALSE(w->ScrollBarX->isHidden());
  EXPECT_TRUE(w->ScrollBarY->isHidden());
  EXPECT_EQ(w->ScrollBarX->maximum(), viewCols + 10 - viewCols + 1);
  EXPECT_FALSE(w->ScrollBarX->isEnabled());
}

TEST_F(TableWindowTest, EditBoxHiddenWhileItsColumnIsScrolledOut) {
  TMDIChild* probe = OpenFile(ExamplePath("sample.orv"));
  const int viewCols = RecordOf(probe)->ViewCols;
  const int width = viewCols + 30;
  std::vector<RowSpec> rows;
  const std::string tail(static_cast<std::size_t>(width - 11), ' ');
  rows.push_back({1, 0, 3, 1, "|h|      |" + tail + "|"});
  rows.push_back({0, 0, 1, 3, "|x|abc   |" + tail + "|"});
  TMDIChild* w = Adopt({1, 3, 10, width}, rows);
  okno2* rec = RecordOf(w);
  rec->CurCol = rec->FirstCol->Next;
  rec->ScrollX = 20;
  w->SendMessage(ui::kMsgRepaint, ui::kRepaintFull);
  EXPECT_TRUE(w->FldTbl->isHidden());
  rec->CurCol = rec->FirstCol;
  w->SendMessage(ui::kMsgRepaint, ui::kRepaintFull);
  EXPECT_FALSE(w->FldTbl->isHidden());
  EXPECT_EQ(w->FldTbl->text(), QStringLiteral("x"));
}

TEST_F(TableWindowTest, PopupMenuFollowsTheCellClipboard) {
  TMDIChild* a = OpenFile(ExamplePath("sample.orv"));
  EXPECT_TRUE(a->Cut1->isEnabled());
  EXPECT_TRUE(a->Copy1->isEnabled());
  EXPECT_FALSE(a->Paste1->isEnabled());
  EXPECT_EQ(a->Cut1->shortcut(), QKeySequence(QStringLiteral("Ctrl+X")));
  EXPECT_EQ(a->Copy1->text(), QString::fromUtf8("Копировать"));
  // A window made while the clipboard holds text.
  s.CellClipboard = "abc";
  TMDIChild* b = OpenFile(DataPath("tree.orv"));
  EXPECT_FALSE(b->Cut1->isEnabled());
  EXPECT_FALSE(b->Copy1->isEnabled());
  EXPECT_TRUE(b->Paste1->isEnabled());
  // A tab change tells the older window.
  a->SendMessage(ui::kMsgTabChanged, 0);
  EXPECT_FALSE(a->Copy1->isEnabled());
  EXPECT_TRUE(a->Paste1->isEnabled());
}

TEST_F(TableWindowTest, MessagesWithoutAHandlerChangeNothing) {
  TMDIChild* w = OpenFile(ExamplePath("sample.orv"));
  const std::vector<std::string> before = Lines(*RecordOf(w));
  for (int msg : {ui::kMsgInsertRow, ui::kMsgDeleteRow, 0x402, 0x407, 0x40A, 0x411, 0x417})
    w->SendMessage(msg, 0);
  EXPECT_EQ(Lines(*RecordOf(w)), before);
}

TEST_F(TableWindowTest, CalculateRunsOnlyWhileItsButtonIsEnabled) {
  TMDIChild* w = OpenFile(DataPath("calc_sums.orv"));
  okno2* rec = RecordOf(w);
  const uzel* a = rec->FirstRow->Next;  // a | 1 | 2,5 | S<
  s.Shell.Calcul.Enabled = false;
  w->SendMessage(ui::kMsgCalculate, 0);
  EXPECT_EQ(GetCellText(a, rec->LastCol), "S<");
  EXPECT_EQ(rec->Modified, 0);
  s.Shell.Calcul.Enabled = true;
  w->SendMessage(ui::kMsgCalculate, 0);
  EXPECT_EQ(GetCellText(a, rec->LastCol), "3,50");
  EXPECT_EQ(rec->Modified, 1) << "calculated values ask to be saved";
  // A run that changes nothing leaves the table as saved.
  rec->Modified = 0;
  w->SendMessage(ui::kMsgCalculate, 0);
  EXPECT_EQ(rec->Modified, 0);
  // The window was repainted: the picture shows the wider last column.
  EXPECT_EQ(rec->GridW, rec->LastCol->EndPos * CW() - CW() / 2);
}

TEST_F(TableWindowTest, ClosingTheLastWindowLeavesOnlyTheFirstRecord) {
  TMDIChild* a = OpenFile(ExamplePath("sample.orv"));
  TMDIChild* b = OpenFile(DataPath("tree.orv"));
  EXPECT_EQ(s.FirstWin->TabNo, 2);
  s.Shell.FileNew1.Enabled = false;
  s.Shell.New.Enabled = false;
  const int bHandle = b->Handle();
  form->CloseActiveTable();
  QApplication::processEvents();
  EXPECT_EQ(form->TableWindows(), std::vector<TMDIChild*>{a});
  EXPECT_EQ(s.FirstWin->TabNo, 1);
  EXPECT_EQ(s.FirstWin->Handle, s.CurWin->Handle);
  for (const okno2* r = s.FirstWin; r; r = r->NextWin) EXPECT_NE(r->Handle, bHandle);
  EXPECT_FALSE(s.Shell.FileNew1.Enabled);
  form->CloseActiveTable();
  QApplication::processEvents();
  EXPECT_TRUE(form->TableWindows().empty());
  EXPECT_EQ(s.FirstWin->NextWin, nullptr);
  EXPECT_EQ(s.FirstWin->TabNo, 0);
  EXPECT_EQ(s.FirstWin->Handle, 0);
  EXPECT_TRUE(s.Shell.FileNew1.Enabled);
  EXPECT_TRUE(s.Shell.New.Enabled);
  EXPECT_TRUE(form->New->isEnabled());
}

TEST_F(TableWindowTest, ClosingABaseWindowRemovesItsStoredSheet) {
  TMDIChild* w = OpenFile(ExamplePath("sample.orv"));
  RecordOf(w)->Name = "GNRL";
  CreateWindowRecord(s, 40);
  s.CurWin->Name = "TCTB";
  s.Menu.OpenBaseChecked = true;
  s.Shell.RadBut.Down = true;
  form->CloseActiveTable();
  QApplication::processEvents();
  EXPECT_TRUE(FindWindow(s, "TCTB"));
  EXPECT_TRUE(FindWindow(s, "GNRL"));
  EXPECT_EQ(s.FirstWin->NextWin, nullptr);
  EXPECT_FALSE(s.Menu.OpenBaseChecked);
  EXPECT_FALSE(s.Shell.RadBut.Down);
}

TEST_F(TableWindowTest, TheCaptionDoesNotMoveTheWindowAndRestoringRepaints) {
  TMDIChild* w = OpenFile(ExamplePath("sample.orv"));
  auto* frame = qobject_cast<QMdiSubWindow*>(w->parentWidget());
  ASSERT_NE(frame, nullptr);
  const QPoint at = frame->pos();
  QTest::mousePress(frame, Qt::LeftButton, Qt::NoModifier, QPoint(60, 8));
  QTest::mouseMove(frame, QPoint(160, 80));
  QTest::mouseRelease(frame, Qt::LeftButton, Qt::NoModifier, QPoint(160, 80));
  EXPECT_EQ(frame->pos(), at);
  EXPECT_EQ(frame->size(), w->size() + form->TableWindowFrame());

  frame->showMinimized();
  QApplication::processEvents();
  okno2* rec = RecordOf(w);
  rec->CurRow->Text[1] = 'Q';
  frame->showNormal();
  QApplication::processEvents();
  EXPECT_TRUE(w->FldTbl->text().startsWith(QLatin1Char('Q')));
}

TEST_F(TableWindowTest, OpeningAFileThatIsOpenOnlyBringsItsWindowForward) {
  TMDIChild* a = OpenFile(ExamplePath("sample.orv"));
  TMDIChild* b = OpenFile(DataPath("tree.orv"));
  ASSERT_NE(a, b);
  EXPECT_EQ(OpenFile(ExamplePath("sample.orv")), a);
  EXPECT_EQ(form->TableWindows().size(), 2u);
  EXPECT_EQ(s.FirstWin->TabNo, 2);
}

TEST_F(TableWindowTest, OpenedRecordIsBoundToItsTablePath) {
  struct Case {
    std::string path;
    std::string bound;    // the record's FileName
    std::string caption;  // the window's caption and the tab's
  } cases[] = {
      {ExamplePath("sample.orv"), ExamplePath("sample.orv"), "sample.orv"},
      {DataPath("base.bdt"), DataPath("base.ORV"), "base.ORV"},
  };
  for (const Case& c : cases) {
    TMDIChild* w = OpenFile(c.path);
    ASSERT_NE(w, nullptr) << c.path;
    const okno2* rec = RecordOf(w);
    EXPECT_EQ(rec->FileName, std::filesystem::path(c.bound).lexically_normal().string());
    EXPECT_EQ(w->windowTitle().toStdString(), c.caption);
    EXPECT_EQ(s.Shell.Tabs[static_cast<std::size_t>(rec->TabNo - 1)].Caption, c.caption);
    EXPECT_EQ(rec->Name, "Wnd" + std::to_string(w->Handle()));
    EXPECT_EQ(rec->NewFlag, 0);
  }
  // A base file read as a table is an ordinary table.
  EXPECT_EQ(s.CurWin->Kind, kKindTable);
}

TEST_F(TableWindowTest, OpenedRecordKeepsTheLinesAfterItsRows) {
  TMDIChild* w = OpenFile(DataPath("addr.orv"));
  const okno2* rec = RecordOf(w);
  ASSERT_NE(rec->AddrLines, nullptr);
  EXPECT_EQ(rec->AddrLines->size(), 3u);
}

TEST_F(TableWindowTest, AFileThatCannotBeReadMakesNoWindowAndNoRecord) {
  EXPECT_FALSE(form->OpenTable(dir + "/missing.orv"));
  WriteBytes(dir + "/bad.orv", "not,a,table\r\n1,3\r\n0,0\r\n<Notadrt>\r\n");
  EXPECT_FALSE(form->OpenTable(dir + "/bad.orv"));
  EXPECT_TRUE(form->TableWindows().empty());
  EXPECT_EQ(s.FirstWin->NextWin, nullptr);
  EXPECT_EQ(p.messages.Texts().size(), 2u);
}

}  // namespace
}  // namespace velk::test
