// The display of a table in its window, as plain computations over the
// current context: which scroll bars are needed and how they are set up, the
// painting layers of the character grid, the place and text of the edit box
// over the current cell, and whether the edit box may be shown. The table
// window (childwin) applies the results to its widgets.
#pragma once

#include <string>

#include "model/session.h"
#include "platform/canvas.h"

namespace velk::shell {

// Width of a vertical and height of a horizontal scroll bar; the view keeps
// this many pixels free for them.
inline constexpr int kScrollBarSize = 16;

struct ScrollBarSetup {
  bool Needed = false;
  int Left = 0, Top = 0, Width = 0, Height = 0;
  int Min = 0, Max = 0, SmallChange = 1, PageSize = 0, Position = 0;
  bool Enabled = false;
};

struct ScrollBars {
  ScrollBarSetup X;  // ScrollBarX, horizontal
  ScrollBarSetup Y;  // ScrollBarY, vertical
};

// Decides which bars the context's table needs and sets up both when either
// is needed (a bar that is not needed keeps Needed false and is hidden).
ScrollBars DecideScrollBars(Session& s);

// Paints the table of the loaded context onto a client area of the given size:
// background, grid, body area, the rows with their highlights, cells and
// rules, the bottom rule and the vertical rules. CurCol and CursorX are kept.
// A printed page is painted the same way without the highlights (`marks`
// false): neither the current row nor a base's first body row is coloured.
void PaintTable(Session& s, platform::Canvas& canvas, int clientW, int clientH, bool marks = true);

struct EditBoxPlacement {
  int Left = 0, Top = 0, Width = 0, Height = 0;
  std::string Text;  // the current cell's text as shown (cp1251)
};

// Where the edit box lies over the current cell and what it shows; in a
// header row CurCol becomes the column under the cursor. Stores the context.
EditBoxPlacement PlaceEditBox(Session& s);

// Whether the current cell is in view, so that the edit box may be shown.
bool EditBoxVisible(const Session& s);

}  // namespace velk::shell
