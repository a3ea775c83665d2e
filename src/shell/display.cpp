#include "shell/display.h"

#include <algorithm>

#include "model/base_marks.h"
#include "model/cp1251.h"
#include "model/grid.h"
#include "model/nodes.h"
#include "model/registry.h"

namespace velk::shell {

using platform::Canvas;
using platform::kAqua;
using platform::kBlack;
using platform::kBtnFace;
using platform::kFuchsia;
using platform::kWhite;

namespace {

// A table the display can walk: rows and columns, a header above the body
// and a fixed part (LoadContext derives the rest from these).
bool Drawable(const Session& s) {
  return s.CurWin && s.FirstRow && s.LastRow && s.FirstCol && s.LastCol && s.CurRow && s.CurCol &&
         s.LastHeadRow && s.LastFixedCol && s.TopRow && s.CharWidth > 0 && s.LineHeight > 0;
}

std::string TrimRight(std::string t) {
  while (!t.empty() && t.back() == ' ') t.pop_back();
  return t;
}

// Highlight of a row on screen line y: from x1 to the grid's right edge less
// two, inside the row's rules.
void Highlight(Session& s, Canvas& c, int x1, int y, platform::Colour colour) {
  c.FillRect(x1, y + 2, s.CurWin->GridW - 2, y + s.LineHeight - 2, colour);
}

// The left edge of the current-row highlight: the fixed part's right border in
// a header row; in a body row the further right of the row's node and of the
// next row's node.
int HighlightLeft(const Session& s, const uzel* p) {
  if (p->HeadNo != 0) return (s.FirstRow->NodePos - 1) * s.CharWidth + 2;
  const int m = p->Next ? std::max(p->NodePos, p->Next->NodePos) : p->NodePos;
  return (m - 1) * s.CharWidth + 2;
}

// The rule above row p on screen line k: rules start at the row's node, so
// that they show the tree; a continuation line of a row group has none.
void RuleAbove(Session& s, Canvas& c, const uzel* p, int k) {
  const int cw = s.CharWidth;
  const int gridW = s.CurWin->GridW;
  if (p == s.FirstRow) {
    c.Line(1, 1, gridW - 4, 1, kWhite, 2);
    return;
  }
  const int y = k * s.LineHeight;
  int x;
  if (p->Seq >= 2) {
    if (p != s.TopRow) return;
    x = 0;
  } else if (p->HeadNo != 0) {
    x = (s.FirstRow->NodePos - 1) * cw + 2;
  } else if (p == s.TopRow) {
    x = 0;
  } else {
    x = (p->NodePos - 1) * cw + cw / 2;
  }
  c.Line(x, y, gridW, y, kBlack, 1);
}

// The cells of row p on the screen line whose top is y. In a header row the
// fixed part is one run from its left edge: the run of the first fixed cell
// already holds the texts of the fixed cells after it, which are therefore not
// drawn over it a second time. A border byte inside a run stands for a rule,
// not for a character, and is drawn as a blank.
void Cells(Session& s, Canvas& c, const uzel* p, int y) {
  bool fixedRunDrawn = false;
  uzel* col = s.FirstCol;
  while (col) {
    int xLeft = 0, xRight = 0;
    std::string text;
    CellGeometry(s, p, col, xLeft, text, xRight);
    const bool fixedHeader = p->HeadNo != 0 && col->Seq != 0;
    if (!(fixedHeader && fixedRunDrawn)) {
      std::replace(text.begin(), text.end(), kBorder, ' ');
      text = TrimRight(std::move(text));
      if (!text.empty()) c.Text(xLeft + 2, y + 2, Cp1251ToUtf8(text), kBlack);
    }
    fixedRunDrawn = fixedRunDrawn || fixedHeader;
    NextVisibleCell(s, p, col);
  }
}

// A rule at each visible column's right border, from the bottom of the grid
// up to the first line that separates the column from the next: merged
// header cells have no rule through them.
void VerticalRules(Session& s, Canvas& c) {
  uzel* const savedCol = s.CurCol;
  const int savedX = s.CursorX;
  const int gridH = s.CurWin->GridH;
  uzel* col = s.FirstCol;
  while (col) {
    int xLeft = 0, xRight = 0;
    std::string text;
    CellGeometry(s, nullptr, col, xLeft, text, xRight);
    int index = 0;
    const uzel* r = s.FirstRow;
    while (r && r->At(col->EndPos) != kBorder) {
      r = r->Next;
      ++index;
    }
    if (r) {
      const int y1 = r == s.FirstRow ? 1 : index * s.LineHeight;
      c.Line(xRight, gridH, xRight, y1, kBlack, 1);
    }
    NextVisibleCell(s, nullptr, col);
  }
  s.CurCol = savedCol;
  s.CursorX = savedX;
}

}  // namespace

ScrollBars DecideScrollBars(Session& s) {
  ScrollBars bars;
  if (!Drawable(s)) return bars;
  const okno2& w = *s.CurWin;
  const int cw = s.CharWidth;
  const int lastIndex = NodeIndex(s.LastRow);
  bars.X.Needed = s.LastCol->EndPos > w.ViewCols;
  bars.Y.Needed = lastIndex > w.ViewRows;
  if (!bars.X.Needed && !bars.Y.Needed) return bars;

  ScrollBarSetup& x = bars.X;
  x.Left = cw * (s.FirstRow->NodePos - 2);
  x.Height = kScrollBarSize;
  x.Top = w.ClientH < w.GridH + s.LineHeight ? w.ClientH - kScrollBarSize : w.GridH;
  x.Width = w.GridW - x.Left;
  x.Min = 0;
  x.Max = s.LastCol->EndPos - s.VisCols + 1;
  x.SmallChange = 1;
  x.Position = s.ScrollX;
  x.Enabled = s.CurCol->Seq == 0;

  ScrollBarSetup& y = bars.Y;
  y.Left = w.GridW;
  y.Width = kScrollBarSize;
  y.Top = NodeIndex(s.LastHeadRow) * s.LineHeight + cw / 2;
  y.Height = (x.Needed ? x.Top : w.ClientH) - y.Top;
  y.Min = 0;
  y.Max = lastIndex - s.VisRows + 1;
  y.SmallChange = 1;
  y.PageSize = w.ViewRows - NodeIndex(s.TopRow) - 1;
  // The thumb stands where the view is: at the top while the table shows
  // its first rows.
  y.Position = std::clamp(s.ScrollY, 0, std::max(0, y.Max));
  y.Enabled = s.CurRow->HeadNo == 0;
  return bars;
}

void PaintTable(Session& s, Canvas& c, int clientW, int clientH, bool marks) {
  c.FillRect(0, 0, clientW, clientH, kBtnFace);
  if (!Drawable(s)) return;
  const okno2& w = *s.CurWin;
  const int cw = s.CharWidth;
  const int lh = s.LineHeight;

  // The grid, with a two-pixel white edge at its top and left.
  c.FillRect(0, 0, w.GridW, w.GridH, kWhite);
  c.FillRect(2, 2, w.GridW + 2, w.GridH, kBtnFace);

  // The body area: white, with a two-pixel black band on its left edge.
  const int topIndex = NodeIndex(s.TopRow);
  const int x0 = (s.LastFixedCol->EndPos - 1) * cw + (s.LastFixedCol == s.FirstCol ? 2 : cw / 2);
  const int y0 = (topIndex - s.ScrollY) * lh;
  c.FillRect(x0, y0, w.GridW, w.GridH, kBlack);
  c.FillRect(x0 + 2, y0, w.GridW, w.GridH, kWhite);

  // The rows: the header, then the body from TopRow on.
  const bool baseWindow = w.Name == kBaseWindowName;
  const uzel* firstBody = s.LastHeadRow->Next;
  const uzel* p = s.FirstRow;
  int index = 0;  // NodeIndex(p)
  while (p) {
    const int k = p->HeadNo != 0 ? index : index - s.ScrollY;
    const int y = k * lh + 1;
    if (marks && p == s.CurRow) Highlight(s, c, HighlightLeft(s, p), y, kAqua);
    if (marks && baseWindow && p == firstBody) Highlight(s, c, 2, y, kFuchsia);
    Cells(s, c, p, y);
    RuleAbove(s, c, p, k);
    if (p == s.LastRow || k + 1 == w.ViewRows) {
      // The bottom rule under the last row drawn.
      int x = -1;
      if (p == s.LastRow) x = 0;
      else if (p->Seq <= 1 && p->Next) x = (p->Next->NodePos - 1) * cw;
      if (x >= 0) c.Line(x, w.GridH, w.GridW, w.GridH, kBlack, 1);
      break;
    }
    // The body goes on at TopRow; a TopRow in the header (a view out of
    // step with the table) would draw the header again and again.
    if (p == s.LastHeadRow && s.TopRow->HeadNo == 0) {
      p = s.TopRow;
      index = topIndex;
    } else {
      p = p->Next;
      ++index;
    }
  }
  VerticalRules(s, c);
}

EditBoxPlacement PlaceEditBox(Session& s) {
  EditBoxPlacement e;
  if (!Drawable(s)) return e;
  const int offset = s.CurRow->HeadNo != 0 ? 0 : s.ScrollY;
  e.Top = s.LineHeight * (NodeIndex(s.CurRow) - offset);
  e.Height = s.LineHeight;
  // In a header row CurCol becomes the column under the cursor first, so
  // that the box shows the cell that typing goes to (the view may have
  // scrolled under the cursor since CurCol was set).
  if (s.CurRow->HeadNo != 0) SnapCurColToCursor(s);
  int xLeft = 0, xRight = 0;
  CellGeometry(s, s.CurRow, s.CurCol, xLeft, e.Text, xRight);
  e.Left = xLeft - 1;
  e.Width = xRight - e.Left + 1;
  StoreContext(s);
  return e;
}

bool EditBoxVisible(const Session& s) {
  if (!Drawable(s)) return false;
  const okno2& w = *s.CurWin;
  bool row = true;
  if (s.CurRow->HeadNo == 0) {
    const int i = NodeIndex(s.CurRow);
    row = i + 1 - s.ScrollY <= w.ViewRows && i - s.ScrollY > NodeIndex(s.LastHeadRow);
  }
  bool col = true;
  if (s.CurCol->Seq == 0)
    col = s.CurCol->EndPos - s.ScrollX > s.FirstRow->NodePos && s.CurCol->StartPos - s.ScrollX < w.ViewCols;
  return row && col;
}

}  // namespace velk::shell
