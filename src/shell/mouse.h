// Mouse selection and scrolling of a table window, as plain computations
// over the current context: the cell under a pixel point, a click that makes
// that cell current, and what each scroll code of the two scroll bars does
// to the view. The table window (childwin) turns its widgets' events into
// these calls and repaints.
#pragma once

#include "model/session.h"

namespace velk::shell {

// Scroll codes the scroll bars deliver.
inline constexpr int kScrollLineUp = 0;      // line up / left
inline constexpr int kScrollLineDown = 1;    // line down / right
inline constexpr int kScrollPageUp = 2;      // page up / left
inline constexpr int kScrollPageDown = 3;    // page down / right
inline constexpr int kScrollThumbAt = 4;     // thumb released at a position
inline constexpr int kScrollThumbTrack = 5;  // thumb being dragged
inline constexpr int kScrollTop = 6;
inline constexpr int kScrollBottom = 7;
inline constexpr int kScrollEnd = 8;  // end of scrolling

// Pixel point to cell: CurRow and CurCol become the row and column under it
// (the last row and the last column for a point beyond them); `x` becomes
// CursorX and `y` CursorY.
void HitTest(Session& s, int& x, int& y);

// A left click at pixel (x, y): a point at or right of GridW, or at or below
// GridH, changes nothing and gives false. Otherwise the cell under it becomes
// current and the context is stored. In a base window the action gate decides
// first: a refused click gives false and leaves the cursor where it was (the
// buttons and the caption the gate set stay).
bool ClickCell(Session& s, int x, int y);

// A scroll bar as the table window set it up.
struct ScrollBarView {
  bool Vertical = false;
  bool Enabled = false;
  int Min = 0, Max = 0;
};

// The rows a page of the vertical bar moves: the body's lines in the view
// less one, whatever the scroll.
int PageRows(const Session& s);

enum class ScrollResult {
  Ignored,   // nothing changed
  Scrolled,  // ScrollX or ScrollY may have changed; the picture follows at the end
  Ended,     // end of scrolling: the context is stored, the window repaints
};

// One scroll code of a bar. `pos` is the position the bar will take; it may
// be changed. `prevPos` is the bar's position last set by the window; it
// becomes `pos` after codes 0 to 4.
ScrollResult ScrollByBar(Session& s, const ScrollBarView& bar, int code, int& pos, int& prevPos);

}  // namespace velk::shell
