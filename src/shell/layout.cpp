/*
 * Turns pixel sizes into layout numbers: first the room the taskbar leaves for table windows, then
 * how many rows and columns such a window shows.
 */
#include "shell/layout.h"

#include "model/registry.h"
#include "shell/display.h"

namespace velk::shell {

TaskbarLayout LayoutByTaskbar(const TaskbarLayoutInput& in) {
  const platform::Rect& t = in.Taskbar;
  TaskbarLayout out;
  // The order matters: an all-zero rectangle (no taskbar) falls through to kTaskbarLeft, whose
  // width formula then subtracts a Right of 0.
  if (t.Left >= 10) out.TaskbarPos = kTaskbarRight;
  else if (t.Top > 20) out.TaskbarPos = kTaskbarBottom;
  else if (t.Right < in.ClientW - 20) out.TaskbarPos = kTaskbarLeft;
  else out.TaskbarPos = kTaskbarTop;

  const int w = in.ClientW, h = in.ClientH, bars = in.Bars;
  switch (out.TaskbarPos) {
    case kTaskbarBottom:
      out.ChildClientH = h - (t.Bottom - t.Top) - (bars + in.Adjust + 8);
      out.ChildClientW = w - 10;
      break;
    case kTaskbarRight:
      out.ChildClientH = h - (bars + 4);
      out.ChildClientW = w - (t.Right - t.Left) - 8;
      break;
    case kTaskbarTop:
      out.ChildClientH = h - t.Bottom - (bars + 4);
      out.ChildClientW = w - 10;
      break;
    default:
      out.ChildClientH = h - (bars + 4);
      out.ChildClientW = w - t.Right - 10;
      break;
  }
  out.PanelWidth = out.ChildClientW + 2;
  out.PageControlWidth = out.PanelWidth - 22;
  out.CloseButtonLeft = out.PageControlWidth;
  return out;
}

void SetUpWindowGeometry(Session& s, int clientW, int clientH) {
  okno2& w = *s.CurWin;
  w.Left = 0;
  w.Top = 0;
  w.ClientW = clientW;
  w.ClientH = clientH;
  // Whole lines only, as the division drops a partial one; LineHeight and CharWidth must already
  // be nonzero.
  w.ViewRows = (w.ClientH - kScrollBarSize) / s.LineHeight;
  w.ViewCols = (w.ClientW - kScrollBarSize) / s.CharWidth;
  // A record without rows has no context to load; storing one would hand it
  // the nodes of the table loaded before.
  if (!w.FirstRow) return;
  LoadContext(s);
  // Half a character short, matching the column borders in HitTest: 80 columns of 8 pixels give
  // 636, and ClickCell refuses x from there on.
  w.GridW = s.VisCols * s.CharWidth - s.CharWidth / 2;
  w.GridH = s.VisRows * s.LineHeight;
  StoreContext(s);
}

}  // namespace velk::shell
