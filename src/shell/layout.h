// Sizes of the desktop shell as plain computations: the main window's layout
// around the taskbar, which also fixes the client size of every table
// window, and the geometry of a table window's view.
#pragma once

#include "model/session.h"
#include "platform/platform.h"

namespace velk::shell {

// Taskbar positions.
inline constexpr int kTaskbarBottom = 1;
inline constexpr int kTaskbarRight = 2;
inline constexpr int kTaskbarTop = 3;
inline constexpr int kTaskbarLeft = 4;

struct TaskbarLayoutInput {
  platform::Rect Taskbar;  // as the desktop reports it; all zero when there is none
  int Adjust = 0;          // extra height some systems' frames take; 0 on this desktop
  int Bars = 0;            // tool bar + tab panel + status bar heights
  int ClientW = 0;         // the main window's client size at the screen's size
  int ClientH = 0;
};

struct TaskbarLayout {
  int TaskbarPos = 0;
  int ChildClientW = 0, ChildClientH = 0;  // also the main window's new client size
  int PanelWidth = 0;                      // Panel1
  int PageControlWidth = 0;                // PageControl1
  int CloseButtonLeft = 0;                 // ClosBth
};

// Where the taskbar is, the default table window size and the widths of the
// tab panel, the tab strip and its close button.
TaskbarLayout LayoutByTaskbar(const TaskbarLayoutInput& in);

// The view of the current record in a table window of the given client size:
// Left and Top 0, the client size, the rows and columns that fit (the scroll
// bars' pixels kept free), the grid size. Loads and stores the context.
void SetUpWindowGeometry(Session& s, int clientW, int clientH);

}  // namespace velk::shell
