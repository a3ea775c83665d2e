// The main window's layout around the taskbar, which fixes the client size
// of every table window, and the view of a table window of a given size.
#include <gtest/gtest.h>

#include "model/registry.h"
#include "support/scripted_platform.h"
#include "support/tables.h"
#include "shell/layout.h"

namespace velk::shell {
namespace {

TEST(LayoutByTaskbarTest, TaskbarPositionAndTableWindowSize) {
  // The main window's client area at the screen's size: 1018 x 716; the bars
  // are 70 pixels high together.
  constexpr int W = 1018, H = 716, bars = 70;
  struct Case {
    const char* what;
    platform::Rect taskbar;
    int adjust;
    int pos, childW, childH;
  } cases[] = {
      {"bottom, 30 pixels high", {0, 738, 1024, 768}, 0, kTaskbarBottom, W - 10, H - 30 - 78},
      {"bottom, with the frame adjustment", {0, 738, 1024, 768}, 2, kTaskbarBottom, W - 10, H - 30 - 80},
      {"right, 60 pixels wide", {964, 0, 1024, 768}, 0, kTaskbarRight, W - 60 - 8, H - 74},
      {"top, 27 pixels high", {0, 0, 1024, 27}, 0, kTaskbarTop, W - 10, H - 27 - 74},
      {"left, 48 pixels wide", {0, 0, 48, 768}, 0, kTaskbarLeft, W - 48 - 10, H - 74},
      {"none: all zero counts as left", {}, 0, kTaskbarLeft, W - 10, H - 74},
      {"left but not 20 pixels short of the edge counts as top", {0, 0, W - 20, 768}, 0, kTaskbarTop, W - 10,
       H - 768 - 74},
      {"left 9 is not yet right", {9, 0, 40, 768}, 0, kTaskbarLeft, W - 40 - 10, H - 74},
      {"left 10 is right", {10, 0, 40, 768}, 0, kTaskbarRight, W - 30 - 8, H - 74},
      {"top 20 is not yet bottom", {0, 20, 1024, 50}, 0, kTaskbarTop, W - 10, H - 50 - 74},
      {"top 21 is bottom", {0, 21, 1024, 50}, 0, kTaskbarBottom, W - 10, H - 29 - 78},
  };
  for (const Case& c : cases) {
    TaskbarLayoutInput in;
    in.Taskbar = c.taskbar;
    in.Adjust = c.adjust;
    in.Bars = bars;
    in.ClientW = W;
    in.ClientH = H;
    const TaskbarLayout out = LayoutByTaskbar(in);
    EXPECT_EQ(out.TaskbarPos, c.pos) << c.what;
    EXPECT_EQ(out.ChildClientW, c.childW) << c.what;
    EXPECT_EQ(out.ChildClientH, c.childH) << c.what;
    // The tab panel is two pixels wider than the client; the close button
    // stands right of the tab strip.
    EXPECT_EQ(out.PanelWidth, c.childW + 2) << c.what;
    EXPECT_EQ(out.PageControlWidth, c.childW - 20) << c.what;
    EXPECT_EQ(out.CloseButtonLeft, out.PageControlWidth) << c.what;
  }
}

TEST(WindowGeometryTest, ViewAndGridOfATableWindow) {
  test::ScriptedPlatform p;
  Session s(p);
  ResetRegistry(s);
  s.CharWidth = 8;
  s.LineHeight = 18;
  // A table whose last column ends at position 40, five rows.
  test::BuildTable(s, {1, 5, 40},
                   {{1, 0, 5, 1, "|abc|" + std::string(34, ' ') + "|"},
                    {0, 0, 1, 3, "|x  |" + std::string(34, ' ') + "|"},
                    {0, 0, 1, 5, "|y  |" + std::string(34, ' ') + "|"},
                    {0, 0, 1, 7, "|z  |" + std::string(34, ' ') + "|"},
                    {0, 0, 1, 9, "|w  |" + std::string(34, ' ') + "|"}},
                   false);
  s.CurWin->Left = 30;
  s.CurWin->Top = 40;
  SetUpWindowGeometry(s, 608, 316);
  const okno2& w = *s.CurWin;
  EXPECT_EQ(w.Left, 0);
  EXPECT_EQ(w.Top, 0);
  EXPECT_EQ(w.ClientW, 608);
  EXPECT_EQ(w.ClientH, 316);
  EXPECT_EQ(w.ViewRows, (316 - 16) / 18);
  EXPECT_EQ(w.ViewCols, (608 - 16) / 8);
  EXPECT_EQ(s.VisCols, 40);
  EXPECT_EQ(s.VisRows, 5);
  EXPECT_EQ(w.GridW, 40 * 8 - 4);
  EXPECT_EQ(w.GridH, 5 * 18);
  // The context went back into the record.
  EXPECT_EQ(w.FirstRow, s.FirstRow);
  EXPECT_EQ(w.CurRow, s.CurRow);
}

}  // namespace
}  // namespace velk::shell
