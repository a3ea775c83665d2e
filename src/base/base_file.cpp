/*
 * Opens a stored base as two linked window records. OpenBaseRecords reads the file into the stored
 * sheet, sets BaseState from its body rows, then builds a standard table for the base window and
 * has FillBaseWindow carry the column names and kinds across. The steps work through the session's
 * CurWin and its loaded context. BaseState has to be set before the filling, which chooses the
 * window's Mode by it.
 */
#include "base/base_file.h"

#include "base/base_layout.h"
#include "files/velk_format.h"
#include "model/cp1251.h"
#include "model/editing.h"
#include "model/nodes.h"
#include "model/registry.h"

namespace velk {

namespace {

// Deletes the current record, whatever its name.
void DeleteCurrent(Session& s) {
  // The list operation is given a name, and the one read from the file may belong to another
  // record too; the leading zero byte keeps this one apart.
  s.CurWin->Name = std::string(1, '\0') + "unread";
  char op = 'O';
  WinListOp(s, op, s.CurWin->Name, nullptr);
}

okno2* RecordNamed(Session& s, const std::string& name) {
  for (okno2* w = s.FirstWin; w; w = w->NextWin)
    if (w->Name == name) return w;
  return nullptr;
}

}  // namespace

void ReadBaseFile(Session& s, int& code, BaseReadFailure* why) {
  CreateWindowRecord(s, 40);
  const std::uint8_t r = ReadVelkFile(s, s.CurPath);
  BaseReadFailure failure = BaseReadFailure::None;
  if (r == kReadCannotOpen) failure = BaseReadFailure::CannotOpen;
  else if (r != kReadOk) failure = BaseReadFailure::NotVelk;
  else if (s.CurWin->Name != kStoredBaseName) {
    failure = BaseReadFailure::NotBase;
    s.Messages().Inform("Это не база данных.");
  }
  if (why) *why = failure;
  if (failure != BaseReadFailure::None) {
    DeleteCurrent(s);
    code = -1;
    return;
  }
  code = 0;
}

void FillBaseWindow(Session& s) {
  okno2* const base = s.CurWin;
  okno2* src = RecordNamed(s, kStoredBaseName);
  if (!src) src = s.LastWin;
  s.CurWin = base;
  LoadContext(s);
  if (!src || !src->FirstCol || !src->FirstRow || !s.TopRow) return;
  uzel* srcNames = NamesRowOf(src->FirstRow);
  uzel* srcTypes = srcNames ? srcNames->Next : nullptr;
  uzel* names = s.TopRow;
  s.CurRow = names;
  s.CurCol = s.FirstCol;
  for (uzel* sc = src->FirstCol; sc; sc = sc->Next) {
    uzel* col = s.CurCol;
    // The name is written before the type letter is tested, so the column that ends the filling
    // has its new name but keeps its old Kind.
    SetCellText(s, GetCellText(srcNames, sc), names, col);
    const char kind = KindFromTypeLetter(Cp1251UpperText(GetCellText(srcTypes, sc)));
    if (kind == 0) break;
    col->Kind = kind;
    if (!sc->Next) break;
    s.CurRow = names;
    s.CurCol = col;
    // A stored fixed column needs a fixed place: with three fixed columns stored and two in the
    // window, the second is followed by a scrollable one, so a column is inserted there. The next
    // pass fills whatever column is then current.
    const bool insert = !col->Next || (sc->Next->Seq != 0 && col->Seq != 0 && col->Next->Seq == 0);
    if (insert) {
      int result = 0;
      InsertColumn(s, result);
    } else {
      s.CurCol = col->Next;
    }
  }
  s.CurRow = s.LastRow;
  s.CurCol = s.FirstCol;
  s.CursorX = s.FirstCol->StartPos + 1;
  s.CursorY = NodeIndex(s.CurRow) + 1 - s.ScrollY;
  StoreContext(s);
  if (s.FirstWin && s.FirstWin->BaseState != kBaseHasNoRecords) base->Mode = kModeEditing;
}

void OpenBaseRecords(Session& s, const std::string& path, int& code, BaseReadFailure* why) {
  s.CurPath = path;
  ReadBaseFile(s, code, why);
  if (code < 0) return;
  okno2* stored = s.CurWin;
  stored->Handle = 0;
  int body = 0;
  // Counts back from the last row to the header. Names and types rows alone give 2, a base without
  // records; one record makes 3.
  for (const uzel* r = stored->LastRow; r && r->HeadNo == 0; r = r->Prev) ++body;
  if (s.FirstWin) s.FirstWin->BaseState = body < 3 ? kBaseHasNoRecords : kBaseStateNone;

  // The base window as a new window lays it out.
  CreateWindowRecord(s, 1);
  okno2* w = s.CurWin;
  InitStandardTable(s);
  w->Kind = kKindTable;
  s.CurCol = s.FirstCol;
  s.CursorX = s.FirstCol->StartPos + 1;
  s.CurRow = s.LastRow;
  InsertRow(s, kInsertNode);
  s.CurCol = s.FirstCol;
  s.CursorX = s.FirstCol->StartPos + 1;
  StoreContext(s);
  w->Name = kBaseWindowName;
  w->NewFlag = 26;
  if (s.FirstWin) {
    ++s.FirstWin->TabNo;
    if (s.FirstWin->BaseState == kBaseHasNoRecords) w->Mode = kModeOpenedEmpty;
  }
  FillBaseWindow(s);
  s.CurWin = w;
  LoadContext(s);
  code = 0;
}

}  // namespace velk
