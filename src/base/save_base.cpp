/*
 * Stamps edited records with the day's date and carries the open base window into the stored-base
 * sheet and on to disk. SaveBase makes one window current at a time, loading its context after
 * each switch, and its local back() returns to the base window on every way out. It does not
 * stamp: stamping reads the edit marks that a successful save clears, so StampChangedRows has to
 * run before it.
 */
#include "base/save_base.h"

#include "base/base_file.h"
#include "base/merge.h"
#include "calc/numbers.h"
#include "model/base_marks.h"
#include "model/editing.h"
#include "model/nodes.h"
#include "model/registry.h"

namespace velk {

namespace {

okno2* RecordNamed(Session& s, const std::string& name) {
  for (okno2* w = s.FirstWin; w; w = w->NextWin)
    if (w->Name == name) return w;
  return nullptr;
}

}  // namespace

void StampChangedRows(Session& s, int& code) {
  code = 0;
  // The row after TopRow is the condition row, so the first record is two rows below TopRow.
  uzel* first = s.TopRow && s.TopRow->Next ? s.TopRow->Next->Next : nullptr;
  if (!first) return;
  const platform::DateTime now = s.Platform().Time().Now();
  DateValue today;
  today.year = now.year;
  today.month = now.month;
  today.day = now.day;
  const std::string text = DateToText(s.Formats, today);
  const bool defining = s.CurWin && DefiningNewBase(s.CurWin->Mode);
  for (uzel* r = first; r; r = r->Next) {
    // Marked before the test below, so that rows of a new base get the date too.
    if (defining) SetEditMark(r, kRowInserted);
    if (EditMark(r) != kRowUnchanged) SetCellText(s, text, r, s.LastCol);
  }
  s.CurRow = first;
  s.CurCol = s.FirstCol;
  s.CursorX = s.FirstCol->StartPos + 1 - s.ScrollX;
  s.CursorY = NodeIndex(first) + 1 - s.ScrollY;
  StoreContext(s);
}

void SaveBase(Session& s, int& code, SaveReport* report) {
  SaveReport local;
  SaveReport& rep = report ? *report : local;
  rep = SaveReport{};
  okno2* const win = s.CurWin;
  const int viewRows = win->ViewRows;
  const int scrollX = s.ScrollX, scrollY = s.ScrollY;
  win->ViewRows = kWorkSheetView;
  s.ScrollX = s.ScrollY = 0;
  StoreContext(s);
  LoadContext(s);
  // The scrolls are set after LoadContext, which would otherwise bring back the zeros stored
  // above; StoreContext then keeps them.
  auto back = [&] {
    s.CurWin = win;
    win->ViewRows = viewRows;
    LoadContext(s);
    s.ScrollX = scrollX;
    s.ScrollY = scrollY;
    StoreContext(s);
    LoadContext(s);
  };
  if (!s.TopRow || !s.TopRow->Next) {
    back();
    return;
  }
  // The condition row is the last row: there are no records to merge.
  if (s.TopRow->Next == s.LastRow) {
    okno2* stored = RecordNamed(s, kStoredBaseName);
    if (stored) {
      if (stored->FileName.empty()) stored->FileName = s.CurPath;
      s.CurWin = stored;
      LoadContext(s);
      int written = 0;
      WriteBase(s, written);
      rep.written = written == 0;
    }
    back();
    // A definition that did not reach the disk is no save: the caller keeps
    // the window as it is for another try.
    code = rep.written ? kSaveDefinitionsOnly : -1;
    return;
  }
  // The stored records as they were: a failed write puts them back, so that
  // the window's marks and notes still describe the changes to make and a
  // second save applies them again.
  StoredRecords before;
  okno2* stored = RecordNamed(s, kStoredBaseName);
  if (stored) {
    s.CurWin = stored;
    const int rows = stored->ViewRows, cols = stored->ViewCols;
    stored->ViewRows = stored->ViewCols = kWorkSheetView;
    LoadContext(s);
    before.Load(s, stored);
    stored->ViewRows = rows;
    stored->ViewCols = cols;
    StoreContext(s);
    s.CurWin = win;
    LoadContext(s);
  }
  MergeIntoStoredBase(s, code, &rep.merge);
  if (code >= 0) {
    okno2* sheet = s.CurWin;
    if (sheet->FileName.empty()) sheet->FileName = s.CurPath;
    WriteBase(s, code);
    rep.written = code >= 0;
    // The merge leaves the stored sheet current. Only a sheet that existed before the merge has
    // earlier records to put back; otherwise `stored` is null and differs from `sheet`.
    if (code < 0 && stored == sheet) {
      const int rows = sheet->ViewRows, cols = sheet->ViewCols;
      sheet->ViewRows = sheet->ViewCols = kWorkSheetView;
      LoadContext(s);
      before.Store(s, sheet);
      sheet->ViewRows = rows;
      sheet->ViewCols = cols;
      StoreContext(s);
    }
  }
  // The base window must be current again before its marks are cleared.
  back();
  if (code >= 0) ClearSaveMarks(s);
}

}  // namespace velk
