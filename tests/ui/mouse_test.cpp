// The table window's mouse on the real widgets: a click that makes a cell
// current and the clicks that change nothing, and every scroll code of the
// two scroll bars, by the scroll handler and by the mouse on the bars.
#include <gtest/gtest.h>

#include <QStyle>
#include <QStyleOptionSlider>
#include <QWheelEvent>

#include "input_fixture.h"
#include "model/editing.h"
#include "shell/mouse.h"

namespace velk::test {
namespace {

class MouseTest : public InputTest {
 protected:
  // The middle of a part of a scroll bar (arrows, page areas, thumb).
  static QPoint PartOf(QScrollBar* bar, QStyle::SubControl part) {
    QStyleOptionSlider opt;
    opt.initFrom(bar);
    opt.subControls = QStyle::SC_All;
    opt.orientation = bar->orientation();
    opt.minimum = bar->minimum();
    opt.maximum = bar->maximum();
    opt.sliderPosition = bar->sliderPosition();
    opt.sliderValue = bar->value();
    opt.singleStep = bar->singleStep();
    opt.pageStep = bar->pageStep();
    opt.upsideDown = bar->invertedAppearance();
    if (bar->orientation() == Qt::Horizontal) opt.state |= QStyle::State_Horizontal;
    return bar->style()->subControlRect(QStyle::CC_ScrollBar, &opt, part, bar).center();
  }
};

TEST_F(MouseTest, AClickMakesTheCellUnderItCurrent) {
  OpenWide();
  const int cw = CW(), lh = LH();
  struct Case {
    const char* what;
    Qt::MouseButton button;
    int scrollX, scrollY;
    int x, y;  // the point, in characters and lines (x at the middle of the character)
    bool moves;
    int row, col;  // the cell current afterwards
  } cases[] = {
      {"a body cell of a scrollable column", Qt::LeftButton, 0, 0, 8, 3, true, 3, 1},
      {"the fixed column", Qt::LeftButton, 0, 0, 1, 5, true, 5, 0},
      {"a header cell", Qt::LeftButton, 0, 0, 20, 0, true, 0, 2},
      {"a scrolled table: the rows and the scrollable columns shift", Qt::LeftButton, 15, 4, 8, 2, true, 6, 2},
      {"the fixed column of a scrolled table does not shift", Qt::LeftButton, 15, 4, 1, 2, true, 6, 0},
      {"the right button", Qt::RightButton, 0, 0, 8, 3, false, 1, 1},
      {"the free area right of the grid", Qt::LeftButton, 0, 0, V + 1, 3, false, 1, 1},
      {"the free area below the grid", Qt::LeftButton, 0, 0, 8, R, false, 1, 1},
  };
  for (const Case& c : cases) {
    Put(1, 1, 2, c.scrollX, c.scrollY);
    const QPoint at(c.x * cw + cw / 2, c.y * lh + lh / 2);
    QTest::mouseClick(w, c.button, Qt::NoModifier, at);
    EXPECT_EQ(RowIndex(), c.moves ? c.row : 1) << c.what;
    EXPECT_EQ(ColIndex(), c.moves ? c.col : 1) << c.what;
    if (!c.moves) {
      EXPECT_EQ(Caret(), 2) << c.what;
      continue;
    }
    const uzel* col = rec->CurCol;
    const int b = col->Seq == 0 ? c.scrollX : 0;
    EXPECT_EQ(rec->CursorX, col->StartPos - b + 1) << c.what;
    EXPECT_EQ(Caret(), 0) << c.what;
    EXPECT_EQ(rec->ScrollX, c.scrollX) << c.what;
    EXPECT_EQ(rec->ScrollY, c.scrollY) << c.what;
    // The edit box went to the cell clicked.
    EXPECT_FALSE(w->FldTbl->isHidden()) << c.what;
    EXPECT_EQ(w->FldTbl->y(), c.y * lh) << c.what;
  }
  EXPECT_EQ(rec->Modified, 0);
}

TEST_F(MouseTest, HitTestStopsAtTheLastRowAndTheLastColumn) {
  OpenWide();
  Put(1, 1, 0, 30, N + 1 - R);
  int x = 100000, y = 100000;
  w->HitTest(x, y);
  EXPECT_EQ(s.CurRow, rec->LastRow);
  EXPECT_EQ(s.CurCol, rec->LastCol);
  EXPECT_EQ(x, rec->LastCol->StartPos - 30 + 1);
  EXPECT_EQ(y, N + 1);
}

TEST_F(MouseTest, EachScrollCodeOfTheVerticalBar) {
  // Rows for more than two pages below the view.
  OpenFile(ExamplePath("sample.orv"));
  OpenWide(2 * s.CurWin->ViewRows + 5);
  const int m = N - R + 1;  // the last row on the last line
  const int page = R - 2;
  struct Case {
    const char* what;
    int row, scrollY, code, pos;  // pos -1: where the bar would go by itself
    int toScrollY;
  } cases[] = {
      {"line up", 1, 3, ui::kScrollLineUp, -1, 2},
      {"line up at the top", 1, 0, ui::kScrollLineUp, -1, 0},
      {"line down", 1, 0, ui::kScrollLineDown, -1, 1},
      {"line down with the last row on the last line", 1, m, ui::kScrollLineDown, -1, m},
      {"page up", 1, m, ui::kScrollPageUp, -1, std::max(0, m - page)},
      {"page down", 1, 0, ui::kScrollPageDown, -1, page},
      {"page down again", 1, page, ui::kScrollPageDown, -1, 2 * page},
      {"page down near the end stops with the last row on the last line", 1, m - 1, ui::kScrollPageDown, -1, m},
      {"thumb let go at the bottom", 1, 0, ui::kScrollThumbAt, m, m},
      {"thumb let go at the top", 1, 5, ui::kScrollThumbAt, 0, 0},
      {"thumb let go in between", 1, 0, ui::kScrollThumbAt, 4, 4},
      {"thumb being dragged", 1, 2, ui::kScrollThumbTrack, 6, 2},
      {"top", 1, 2, ui::kScrollTop, 0, 2},
      {"bottom", 1, 2, ui::kScrollBottom, m, 2},
      {"nothing while the cursor is in the header", 0, 2, ui::kScrollLineDown, -1, 2},
  };
  for (const Case& c : cases) {
    Put(c.row, 1, 0, 0, c.scrollY);
    QScrollBar* bar = w->ScrollBarY;
    ASSERT_EQ(bar->maximum(), m) << c.what;
    int pos = c.pos >= 0 ? c.pos : bar->sliderPosition();
    w->ProkrutkaXY(bar, c.code, pos);
    EXPECT_EQ(rec->ScrollY, c.toScrollY) << c.what;
    // The picture follows at the end of scrolling.
    pos = bar->sliderPosition();
    w->ProkrutkaXY(bar, ui::kScrollEnd, pos);
    EXPECT_EQ(rec->ScrollY, c.toScrollY) << c.what;
    if (c.row != 0) {
      // The thumb stands at the scroll, at the top for an unscrolled table.
      EXPECT_EQ(w->Bars().Y.Position, c.toScrollY) << c.what;
      EXPECT_EQ(w->PrevPosY, bar->value()) << c.what;
    }
  }
}

TEST_F(MouseTest, EachScrollCodeOfTheHorizontalBar) {
  OpenWide();
  const int widest = 30;  // the last column's end at the right edge
  struct Case {
    const char* what;
    int col, scrollX, code, pos, prevPos;  // pos -1: where the bar would go by itself
    int toScrollX;
  } cases[] = {
      {"line left shows a first column partly under the fixed part whole", 1, 5, ui::kScrollLineUp, -1, 0, 0},
      {"line left to the start of the column under the fixed part", 2, 15, ui::kScrollLineUp, -1, 0, 10},
      {"line left by one", 2, 10, ui::kScrollLineUp, -1, 0, 9},
      {"line right brings the end of the last column shown to the edge", 1, 0, ui::kScrollLineDown, -1, 0, 19},
      {"line right then brings the next column's end", 2, 19, ui::kScrollLineDown, -1, 0, 29},
      {"line right to the last column's end", 3, 29, ui::kScrollLineDown, -1, 0, widest},
      {"line right at the end", 3, widest, ui::kScrollLineDown, -1, 0, widest},
      {"page left", 3, widest, ui::kScrollPageUp, -1, 0, 0},
      {"page right stops with the last column's end at the edge", 1, 0, ui::kScrollPageDown, -1, 0, widest},
      {"page right at the end", 3, widest, ui::kScrollPageDown, -1, 0, widest},
      {"thumb let go at the right end", 1, 0, ui::kScrollThumbAt, 31, 0, widest},
      {"thumb let go at the left end", 3, 20, ui::kScrollThumbAt, 0, 20, 0},
      {"thumb let go in between", 1, 0, ui::kScrollThumbAt, 7, 0, 7},
      {"thumb moved back to the left goes to the start", 2, 20, ui::kScrollThumbAt, 7, 20, 0},
      {"thumb being dragged", 2, 10, ui::kScrollThumbTrack, 3, 10, 10},
      {"nothing while the cursor is in the fixed column", 0, 10, ui::kScrollLineDown, -1, 0, 10},
  };
  for (const Case& c : cases) {
    Put(2, c.col, 0, c.scrollX, 0);
    QScrollBar* bar = w->ScrollBarX;
    ASSERT_EQ(bar->maximum(), widest + 1) << c.what;
    w->PrevPosX = c.prevPos;
    int pos = c.pos >= 0 ? c.pos : bar->sliderPosition();
    w->ProkrutkaXY(bar, c.code, pos);
    EXPECT_EQ(rec->ScrollX, c.toScrollX) << c.what;
    pos = bar->sliderPosition();
    w->ProkrutkaXY(bar, ui::kScrollEnd, pos);
    EXPECT_EQ(rec->ScrollX, c.toScrollX) << c.what;
    if (c.col != 0) {
      EXPECT_EQ(bar->value(), c.toScrollX) << c.what;
    }
  }
}

TEST_F(MouseTest, AfterScrollingInAHeaderLineTheBoxShowsTheCellThatTypingGoesTo) {
  for (int code : {ui::kScrollLineUp, ui::kScrollPageUp}) {
    OpenWide();
    Row(0)->Text.replace(3, 5, "first");
    Row(0)->Text.replace(13, 6, "second");
    // In the header line, on the second scrollable column, the view scrolled
    // so that the first one lies partly under the fixed part.
    Put(0, 2, 0, 7, 0);
    ASSERT_EQ(BoxText().substr(0, 6), "second");
    QScrollBar* bar = w->ScrollBarX;
    int pos = bar->sliderPosition();
    w->ProkrutkaXY(bar, code, pos);
    pos = bar->sliderPosition();
    w->ProkrutkaXY(bar, ui::kScrollEnd, pos);
    ASSERT_EQ(rec->ScrollX, 0) << code;
    const std::string cell = GetCellText(Row(0), rec->CurCol);
    EXPECT_EQ(QString::fromStdString(BoxText()).trimmed().toStdString(), cell) << code;
    Type("Q");
    EXPECT_EQ(GetCellText(Row(0), rec->CurCol), "Q" + cell) << code;
    EXPECT_EQ(QString::fromStdString(BoxText()).trimmed().toStdString(), "Q" + cell) << code;
  }
}

TEST_F(MouseTest, TheMouseOnTheScrollBars) {
  OpenWide();
  const int m = N - R + 1;
  QScrollBar* bar = w->ScrollBarY;
  // The arrow: one line, and the picture follows when the button is let go.
  Put(1, 1, 0, 0, 0);
  QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, PartOf(bar, QStyle::SC_ScrollBarAddLine));
  EXPECT_EQ(rec->ScrollY, 1);
  EXPECT_EQ(bar->value(), 1);
  // The row the cursor is on has scrolled out of view: no edit box.
  EXPECT_TRUE(w->FldTbl->isHidden());
  // The page area below the thumb: a page.
  QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, PartOf(bar, QStyle::SC_ScrollBarAddPage));
  EXPECT_EQ(rec->ScrollY, std::min(1 + R - 2, m));
  // The thumb dragged to the top and let go there.
  const QPoint thumb = PartOf(bar, QStyle::SC_ScrollBarSlider);
  QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, thumb);
  QTest::mouseMove(bar, QPoint(thumb.x(), 0));
  EXPECT_EQ(rec->ScrollY, std::min(1 + R - 2, m));  // nothing while it is dragged
  QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, QPoint(thumb.x(), 0));
  EXPECT_EQ(rec->ScrollY, 0);
  EXPECT_FALSE(w->FldTbl->isHidden());
  // The wheel turned towards the user: three lines down, as over the grid.
  QWheelEvent wheel(QPointF(8, 40), bar->mapToGlobal(QPointF(8, 40)), QPoint(), QPoint(0, -120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(bar, &wheel);
  EXPECT_EQ(rec->ScrollY, 3);
  EXPECT_EQ(bar->value(), 3);
  // Over the horizontal bar the wheel moves the columns.
  Put(2, 1, 0, 0, 0);
  QScrollBar* below = w->ScrollBarX;
  QWheelEvent onBelow(QPointF(40, 8), below->mapToGlobal(QPointF(40, 8)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(below, &onBelow);
  EXPECT_EQ(rec->ScrollY, 0);
  EXPECT_EQ(rec->ScrollX, 19);
  // The horizontal bar's arrow while the cursor is in the fixed column:
  // nothing.
  Put(2, 0, 0, 0, 0);
  QScrollBar* across = w->ScrollBarX;
  EXPECT_FALSE(across->isEnabled());
  QTest::mouseClick(across, Qt::LeftButton, Qt::NoModifier, PartOf(across, QStyle::SC_ScrollBarAddLine));
  EXPECT_EQ(rec->ScrollX, 0);
}

TEST_F(MouseTest, TheThumbOfALongTableStandsAtTheTopWhileItsTopIsShown) {
  OpenWide(60);
  QScrollBar* bar = w->ScrollBarY;
  Put(1, 1, 0, 0, 0);
  ASSERT_TRUE(bar->isVisible());
  EXPECT_EQ(bar->value(), bar->minimum());
  // The page area below the thumb: a page down, not a jump to the end.
  QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, PartOf(bar, QStyle::SC_ScrollBarAddPage));
  EXPECT_EQ(rec->ScrollY, R - 2);
  EXPECT_EQ(bar->value(), R - 2);
  // Back at the top by the arrow, line by line: the thumb follows.
  for (int i = 0; i < R - 2; ++i)
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, PartOf(bar, QStyle::SC_ScrollBarSubLine));
  EXPECT_EQ(rec->ScrollY, 0);
  EXPECT_EQ(bar->value(), 0);
}

TEST_F(MouseTest, TheWheelOverTheGridScrollsRowsAndWithShiftColumns) {
  OpenWide(40);
  const int m = N - R + 1;  // the last row on the last line
  const auto turn = [&](QWidget* over, int delta, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    const QPointF at(over->width() / 2, over->height() / 2);
    QWheelEvent e(at, over->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, mods, Qt::NoScrollPhase, false);
    QApplication::sendEvent(over, &e);
  };
  struct Case {
    const char* what;
    int row, col, scrollX, scrollY;
    bool overBox;  // over the edit box, else over the grid
    int delta;
    Qt::KeyboardModifiers mods;
    int toScrollX, toScrollY;
  } cases[] = {
      {"a notch down: three lines", 1, 1, 0, 0, false, -120, Qt::NoModifier, 0, 3},
      {"two notches up", 1, 1, 0, 6, false, 240, Qt::NoModifier, 0, 0},
      {"up at the top", 1, 1, 0, 1, false, 120, Qt::NoModifier, 0, 0},
      {"down near the end stops with the last row on the last line", 1, 1, 0, m - 1, false, -120, Qt::NoModifier,
       0, m},
      {"over the edit box as over the grid", 1, 1, 0, 0, true, -120, Qt::NoModifier, 0, 3},
      {"half a notch does nothing yet", 1, 1, 0, 0, false, -60, Qt::NoModifier, 0, 0},
      {"the rows stay while the cursor is in the header", 0, 1, 0, 2, false, -120, Qt::NoModifier, 0, 2},
      {"Shift: the next column end comes to the right edge", 1, 1, 0, 0, false, -120, Qt::ShiftModifier, 19, 0},
      {"Shift in the fixed column: nothing", 1, 0, 0, 0, false, -120, Qt::ShiftModifier, 0, 0},
  };
  for (const Case& c : cases) {
    Put(c.row, c.col, 0, c.scrollX, c.scrollY);
    w->WheelRest = 0;
    turn(c.overBox ? static_cast<QWidget*>(w->FldTbl) : w, c.delta, c.mods);
    EXPECT_EQ(rec->ScrollY, c.toScrollY) << c.what;
    EXPECT_EQ(rec->ScrollX, c.toScrollX) << c.what;
    // The bar and the picture followed.
    EXPECT_EQ(w->ScrollBarY->value(), c.toScrollY) << c.what;
    EXPECT_EQ(RowIndex(), c.row) << c.what;
  }
  // The other half of the notch completes it.
  Put(1, 1, 0, 0, 0);
  w->WheelRest = 0;
  turn(w, -60);
  turn(w, -60);
  EXPECT_EQ(rec->ScrollY, 3);
  // The current row went out of view with the box; the keys that move the
  // cursor still reach the table, other keys change nothing.
  ASSERT_TRUE(w->FldTbl->isHidden());
  QTest::keyClick(w, Qt::Key_Backspace);
  QTest::keyClick(w, Qt::Key_X);
  EXPECT_EQ(rec->Modified, 0);
  QTest::keyClick(w, Qt::Key_PageDown);
  EXPECT_EQ(RowIndex(), 1 + (R - 2));
  EXPECT_FALSE(w->FldTbl->isHidden());
}

TEST_F(MouseTest, TheToolButtonsFollowEveryMoveOfTheCursorAndTheView) {
  OpenWide();
  const int cw = CW(), lh = LH();
  QApplication::setActiveWindow(form.get());
  // A click into the fixed column (the last level): its column cannot go.
  QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, QPoint(cw + cw / 2, 3 * lh + lh / 2));
  ASSERT_EQ(ColIndex(), 0);
  EXPECT_FALSE(form->CutCol->isEnabled());
  // Ctrl+Right into a scrollable column: it can, and the button does it.
  Key(Qt::Key_Right, Qt::ControlModifier);
  ASSERT_EQ(ColIndex(), 1);
  EXPECT_TRUE(form->CutCol->isEnabled());
  Key(Qt::Key_Left, Qt::ControlModifier);
  EXPECT_FALSE(form->CutCol->isEnabled());
  Key(Qt::Key_Right, Qt::ControlModifier);
  const int width = rec->LastCol->EndPos;
  p.messages.answers = {platform::MsgAnswer::Ok};
  form->CutCol->trigger();
  EXPECT_LT(rec->LastCol->EndPos, width);
  // A click into the edit box over the current cell brings a stale state up
  // to date.
  Key(Qt::Key_Right, Qt::ControlModifier);
  ASSERT_EQ(ColIndex(), 1);
  s.Shell.CutCol.Enabled = false;
  form->Mirror();
  QTest::mouseClick(w->FldTbl, Qt::LeftButton, Qt::NoModifier, QPoint(2, lh / 2));
  EXPECT_TRUE(form->CutCol->isEnabled());
  // Scrolling the current row out of the view below: no row goes in there.
  Put(R, 1, 0, 0, 1);
  form->SendMessage(ui::kMainButtonStates, 2, 0);
  ASSERT_TRUE(form->NewRow->isEnabled());
  QScrollBar* bar = w->ScrollBarY;
  QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, PartOf(bar, QStyle::SC_ScrollBarSubLine));
  ASSERT_EQ(rec->ScrollY, 0);
  EXPECT_FALSE(form->NewRow->isEnabled());
  // Down moves the cursor and scrolls: the row is in view again.
  Key(Qt::Key_Up);
  Key(Qt::Key_Down);
  EXPECT_TRUE(form->NewRow->isEnabled());
}

}  // namespace
}  // namespace velk::test
