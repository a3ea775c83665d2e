#include "shell/mouse.h"

#include <algorithm>

#include "base/action_gate.h"
#include "model/nodes.h"
#include "model/grid.h"
#include "model/registry.h"
#include "shell/base_editing.h"

namespace velk::shell {

namespace {

bool Ready(const Session& s) {
  return s.CurWin && s.FirstRow && s.LastRow && s.FirstCol && s.LastCol && s.CurRow && s.CurCol &&
         s.LastFixedCol && s.CharWidth > 0 && s.LineHeight > 0;
}

ScrollResult ScrollVertically(Session& s, const ScrollBarView& bar, int code, int& pos) {
  const okno2& w = *s.CurWin;
  const int last = NodeIndex(s.LastRow);
  const int page = PageRows(s);
  switch (code) {
    case kScrollLineUp:
      if (s.ScrollY > 0) {
        --s.ScrollY;
        pos = s.ScrollY;
      }
      break;
    case kScrollLineDown:
      // Not past the point where the last row is on the last line drawn.
      if (!(s.CurRow == s.LastRow && last - s.ScrollY + 1 == s.VisRows)) {
        ++s.ScrollY;
        if (last - s.ScrollY + 1 < s.VisRows) --s.ScrollY;
        pos = s.ScrollY;
      }
      break;
    case kScrollPageUp:
      if (s.ScrollY > 0) {
        s.ScrollY = std::max(0, s.ScrollY - page);
        pos = s.ScrollY;
      }
      break;
    case kScrollPageDown: {
      // A page further, but never beyond the last row on the last line.
      const int m = last - w.ViewRows + 1;
      if (s.ScrollY + page < m) {
        s.ScrollY += page;
        pos = s.ScrollY;
      } else {
        s.ScrollY = std::max(0, m);
        pos = bar.Max;
      }
      break;
    }
    case kScrollThumbAt:
      if (pos >= bar.Max) {
        s.ScrollY = std::max(0, last + 1 - w.ViewRows);
        pos = bar.Max;
      } else if (pos <= bar.Min) {
        s.ScrollY = 0;
        pos = bar.Min;
      } else {
        s.ScrollY = pos;
      }
      break;
    default:
      return ScrollResult::Ignored;
  }
  return ScrollResult::Scrolled;
}

ScrollResult ScrollHorizontally(Session& s, const ScrollBarView& bar, int code, int& pos, int prevPos) {
  const okno2& w = *s.CurWin;
  const int edge = s.FirstRow->NodePos;
  const int lastEnd = s.LastCol->EndPos;
  switch (code) {
    case kScrollLineUp:
      if (s.ScrollX > 0) {
        // A first scrollable column partly hidden under the fixed part
        // comes into view whole.
        if (s.FirstScrollCol && s.FirstScrollCol->StartPos - s.ScrollX < edge)
          s.ScrollX = s.FirstScrollCol->StartPos - edge;
        else
          --s.ScrollX;
        s.ScrollX = std::max(0, s.ScrollX);
        pos = s.ScrollX;
      }
      break;
    case kScrollLineDown:
      // The next column end that is out of view comes to the right edge.
      if (w.ViewCols < lastEnd && s.LastVisCol) {
        const uzel* l = s.LastVisCol;
        if (l->EndPos - s.ScrollX - w.ViewCols - 1 > 0) {
          s.ScrollX = l->EndPos - w.ViewCols - 1;
          pos = s.ScrollX;
        } else if (l->Next && l->Next->EndPos - s.ScrollX - w.ViewCols - 1 > 0) {
          s.ScrollX = l->Next->EndPos - w.ViewCols - 1;
          pos = s.ScrollX;
        } else if (!l->Next && l->EndPos - s.ScrollX - w.ViewCols > 0) {
          s.ScrollX = l->EndPos - w.ViewCols;
          pos = bar.Max;
        }
      }
      break;
    case kScrollPageUp:
      if (s.ScrollX > 0) {
        const int page = w.ViewCols - edge;
        s.ScrollX = page < s.ScrollX ? s.ScrollX - page : 0;
        pos = s.ScrollX;
      }
      break;
    case kScrollPageDown:
      // A page further, but never beyond the last column's end at the
      // right edge.
      if (w.ViewCols < lastEnd - s.ScrollX) {
        const int page = w.ViewCols - edge + 1;
        s.ScrollX += std::min(page, lastEnd - s.ScrollX - w.ViewCols);
        pos = bar.Max;
      }
      break;
    case kScrollThumbAt:
      if (pos >= bar.Max) {
        s.ScrollX = std::max(0, lastEnd - w.ViewCols);
        pos = w.ViewCols;
      } else if (pos <= bar.Min) {
        s.ScrollX = 0;
        pos = 0;
      } else {
        s.ScrollX = pos;
        // A thumb moved back to the left returns to the start of the columns.
        const int back = prevPos - pos;
        if (prevPos != 0 && back > 0 && back <= lastEnd - w.ViewCols) s.ScrollX = 0;
        pos = s.ScrollX;
      }
      break;
    default:
      return ScrollResult::Ignored;
  }
  return ScrollResult::Scrolled;
}

}  // namespace

int PageRows(const Session& s) {
  // The bar's own page size is taken from the first row shown, which moves
  // down as the table scrolls; a page is the same at every scroll.
  const int header = s.LastHeadRow ? NodeIndex(s.LastHeadRow) + 1 : 0;
  return std::max(1, s.CurWin->ViewRows - header - 1);
}

void HitTest(Session& s, int& x, int& y) {
  if (!Ready(s)) return;
  // The row on screen line a: header lines never scroll.
  // Below the header the line shows the row ScrollY further down.
  const int a = y / s.LineHeight;
  const int last = NodeIndex(s.LastRow);
  const int headLast = s.LastHeadRow ? NodeIndex(s.LastHeadRow) : -1;
  const long long onLine = std::clamp<long long>(a, 0, last);
  const long long index = onLine <= headLast ? onLine : std::min<long long>(static_cast<long long>(a) + std::max(0, s.ScrollY), last);
  s.CurRow = ContextRowAt(s, index);
  y = static_cast<int>(index) + 1;

  // The column whose right border is at or right of the point: the fixed
  // columns unscrolled, then the scrollable ones from the first shown.
  uzel* c = s.FirstCol;
  int b = 0;
  while (true) {
    const int border = (c->EndPos - b) * s.CharWidth - s.CharWidth / 2;
    if (border >= x || !c->Next) break;
    if (c == s.LastFixedCol && s.FirstScrollCol && s.FirstScrollCol->Seq == 0) {
      c = s.FirstScrollCol;
      b = s.ScrollX;
    } else {
      c = c->Next;
    }
  }
  s.CurCol = c;
  x = c->StartPos - b + 1;
}

bool ClickCell(Session& s, int x, int y) {
  if (!Ready(s)) return false;
  if (x >= s.CurWin->GridW || y >= s.CurWin->GridH) return false;
  HitTest(s, x, y);
  if (GateDecides(s)) {
    // In a base the gate decides whether the cursor may go there; it may put
    // it on the first row of the cell, or on the record's root cell.
    uzel* const hitCol = s.CurCol;
    if (!BaseActionGate(s, kGateClick)) {
      LoadContext(s);  // the cursor stays where the window's record has it
      return false;
    }
    if (s.CurCol != hitCol) x = s.CurCol->StartPos + 1 - ScrollOf(s, s.CurCol);
    y = NodeIndex(s.CurRow) + 1 - (s.CurRow->HeadNo != 0 ? 0 : s.ScrollY);
  }
  s.CursorX = x;
  s.CursorY = y;
  StoreContext(s);
  return true;
}

ScrollResult ScrollByBar(Session& s, const ScrollBarView& bar, int code, int& pos, int& prevPos) {
  if (!Ready(s) || !bar.Enabled) return ScrollResult::Ignored;
  // The columns scroll only while the cursor is in a scrollable column, the
  // rows only while it is in the body.
  if (bar.Vertical ? s.CurRow->HeadNo != 0 : s.CurCol->Seq != 0) return ScrollResult::Ignored;
  if (code == kScrollEnd) {
    StoreContext(s);
    return ScrollResult::Ended;
  }
  const ScrollResult r =
      bar.Vertical ? ScrollVertically(s, bar, code, pos) : ScrollHorizontally(s, bar, code, pos, prevPos);
  if (r == ScrollResult::Scrolled) prevPos = pos;
  return r;
}

}  // namespace velk::shell
