/*
 * Copies the current window's view and the session's scroll offsets, cursor and cell into a value
 * that the restores write back from; with no current window, Win stays null and they do nothing.
 */
#include "model/kept_view.h"

#include "model/base_marks.h"
#include "model/registry.h"

namespace velk {

KeptView KeepView(const Session& s) {
  KeptView v;
  v.Win = s.CurWin;
  if (okno2* w = s.CurWin) {
    v.Left = w->Left;
    v.Top = w->Top;
    v.ViewCols = w->ViewCols;
    v.ViewRows = w->ViewRows;
  }
  v.ScrollX = s.ScrollX;
  v.ScrollY = s.ScrollY;
  v.CursorX = s.CursorX;
  v.CursorY = s.CursorY;
  // Only addresses are kept, so the row and column nodes must outlive the work until RestoreView.
  v.CurRow = s.CurRow;
  v.CurCol = s.CurCol;
  return v;
}

void EnterWideView(Session& s) {
  s.ScrollX = s.ScrollY = 0;
  if (okno2* w = s.CurWin) w->ViewCols = w->ViewRows = kWorkSheetView;
}

void EnterWriteView(Session& s) {
  EnterWideView(s);
  if (okno2* w = s.CurWin) w->Left = w->Top = 0;
}

void RestoreWindowView(const KeptView& v) {
  if (!v.Win) return;
  v.Win->Left = v.Left;
  v.Win->Top = v.Top;
  v.Win->ViewCols = v.ViewCols;
  v.Win->ViewRows = v.ViewRows;
}

void RestoreScroll(Session& s, const KeptView& v, int rows) {
  const okno2* w = v.Win;
  if (!w) return;
  // Compares with the record's present view, so after a wide view RestoreWindowView comes first.
  // With ViewCols 80, an EndPos of 81 keeps ScrollX and 80 gives 0.
  s.ScrollX = s.LastCol && s.LastCol->EndPos > w->ViewCols ? v.ScrollX : 0;
  s.ScrollY = v.ScrollY > 0 && rows > w->ViewRows ? v.ScrollY : 0;
}

void RestoreView(Session& s, const KeptView& v) {
  if (!v.Win) return;
  s.CurWin = v.Win;
  RestoreWindowView(v);
  LoadContext(s);
  s.ScrollX = v.ScrollX;
  s.ScrollY = v.ScrollY;
  s.CursorX = v.CursorX;
  s.CursorY = v.CursorY;
  s.CurRow = v.CurRow;
  s.CurCol = v.CurCol;
  StoreContext(s);
  LoadContext(s);
}

}  // namespace velk
