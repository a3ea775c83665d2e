// The view of a table kept across work that moves it: a program write works
// unscrolled in a view as wide and as tall as any table, a base operation
// works on a sheet in such a view, and afterwards the window shows what it
// showed before. One value keeps the shown rows and columns, the scroll
// offsets, the cursor and the current cell; the calls below put back what
// the caller needs of it.
#pragma once

#include "model/records.h"
#include "model/session.h"

namespace velk {

struct KeptView {
  okno2* Win = nullptr;  // the record whose view is kept (CurWin when kept)
  int Left = 0, Top = 0, ViewCols = 0, ViewRows = 0;
  int ScrollX = 0, ScrollY = 0, CursorX = 0, CursorY = 0;
  uzel* CurRow = nullptr;
  uzel* CurCol = nullptr;
};

// The view of CurWin and of the context as it is now.
KeptView KeepView(const Session& s);

// A view in which nothing scrolls and every row and column is in view: the
// context's scroll offsets 0 and CurWin's view kWorkSheetView wide and tall.
void EnterWideView(Session& s);
// The wide view of a program write, which also starts at the first line and
// column (Left and Top 0).
void EnterWriteView(Session& s);

// The record's own view as kept: Left, Top, ViewCols and ViewRows.
void RestoreWindowView(const KeptView& v);

// The context's scroll offsets as kept, each where it still applies to the
// current table: ScrollX while the table is wider than the view, ScrollY
// while its `rows` rows are more than the view holds.
void RestoreScroll(Session& s, const KeptView& v, int rows);

// Everything as kept: the record's view, its context loaded again, then the
// scroll offsets, the cursor and the current cell, stored and loaded once
// more so that what follows from them is derived afresh.
void RestoreView(Session& s, const KeptView& v);

}  // namespace velk
