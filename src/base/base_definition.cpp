// Defining a new base from the open one (see base_definition.h).
#include "base/base_definition.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/action_gate.h"
#include "base/base_layout.h"
#include "base/table_copy.h"
#include "calc/formulas.h"
#include "model/base_marks.h"
#include "model/cp1251.h"
#include "model/editing.h"
#include "model/nodes.h"
#include "model/registry.h"

namespace velk {

namespace {

void SetNewBase(Session& s, bool on) { s.Shell.NewBase1.Enabled = s.Shell.NewBase.Enabled = on; }
void SetOpenBase(Session& s, bool on) { s.Shell.OpenBase1.Enabled = s.Shell.OPenBase.Enabled = on; }

// Deletes the record `w` from the registry (its rows and columns with it).
void Delete(Session& s, okno2* w) {
  // The search by name deletes the first record of the name: give `w` one
  // no other record has.
  w->Name = "\x01 deleted";
  char op = 'O';
  WinListOp(s, op, w->Name, nullptr);
}

bool AnySetAside(const Session& s) {
  for (const okno2* w = s.FirstWin; w; w = w->NextWin)
    if (w->Name.rfind(kSetAsideBasePrefix, 0) == 0 || w->Name.rfind(kSetAsideSheetPrefix, 0) == 0) return true;
  return false;
}

// The window fields of a base window that the window of the definition keeps.
void CopyWindowFields(const okno2& from, okno2& to) {
  to.NewFlag = from.NewFlag;
  to.LevelLock = from.LevelLock;
  to.Kind = from.Kind;
  to.Left = from.Left;
  to.Top = from.Top;
  to.ViewCols = from.ViewCols;
  to.ViewRows = from.ViewRows;
  to.FileName = from.FileName;
  if (from.AddrLines) to.AddrLines = std::make_unique<std::vector<std::string>>(*from.AddrLines);
  to.Mode = from.Mode;
  to.SubMode = from.SubMode;
  to.ClientW = from.ClientW;
  to.ClientH = from.ClientH;
  to.GridW = from.GridW;
  to.GridH = from.GridH;
  to.Modified = from.Modified;
  to.Handle = from.Handle;
  to.TabNo = from.TabNo;
}

// The cursor on the first column of `row`, no scroll; stored.
void PutCursor(Session& s, uzel* row) {
  s.ScrollX = s.ScrollY = 0;
  if (row) s.CurRow = row;
  s.CurCol = s.FirstCol;
  s.CursorX = s.FirstCol->StartPos + 1;
  s.CursorY = NodeIndex(s.CurRow) + 1;
  StoreContext(s);
  LoadContext(s);
}

// The parked names of the window's base, n its handle.
std::string BaseAside(int n) { return SetAsideBaseName(n); }
std::string SheetAside(int n) { return SetAsideSheetName(n); }

// The tab of `w` captioned with the file name of its stored sheet.
void CaptionTab(Session& s, const okno2& w, const okno2& sheet) {
  const std::string label = sheet.FileName.empty() ? Cp1251ToUtf8(sheet.Name)
                                                   : std::filesystem::path(sheet.FileName).filename().string();
  const int tab = w.TabNo;
  const int sheetNo = tab >= 1 && tab <= static_cast<int>(s.Shell.Tabs.size()) ? tab - 1 : s.Shell.ActiveTab;
  if (sheetNo >= 0 && sheetNo < static_cast<int>(s.Shell.Tabs.size()))
    s.Shell.Tabs[static_cast<std::size_t>(sheetNo)].Caption = label;
}

// A start that cannot go on: the open base the main window prepared for
// the definition is open for editing again, as before the command.
bool Refused(Session& s, okno2* base, okno2* sheet) {
  if (!base || base->Mode != kModeNewBaseFromOpen || AnySetAside(s)) return false;
  base->Mode = kModeEditing;
  s.BaseBuilding = 0;
  s.Menu.OpenBaseChecked = true;
  s.Menu.NewBaseChecked = false;
  SetOpenBase(s, true);
  if (sheet) CaptionTab(s, *base, *sheet);
  return false;
}

}  // namespace

bool StartDefinitionFromOpenBase(Session& s) {
  okno2* const base = RecordNamed(s, kBaseWindowName);
  okno2* const sheet = RecordNamed(s, kStoredBaseName);
  if (!base || !sheet || !base->FirstRow || !base->FirstCol || !sheet->FirstRow || !sheet->FirstCol)
    return Refused(s, base, sheet);
  if (AnySetAside(s)) return false;
  uzel* const names = NamesRowOf(base->FirstRow);
  if (!names) return Refused(s, base, sheet);
  const int n = base->Handle;

  // The open base is set aside as it is; the window keeps showing it until
  // the new base window takes its handle.
  s.CurWin = base;
  LoadContext(s);
  StoreContext(s);
  const int namesRow = NodeIndex(names) + 1;
  sheet->Name = SheetAside(n);
  base->Name = BaseAside(n);

  // The new stored-base sheet: an empty work sheet.
  CreateWindowRecord(s, kKindWorkSheet);
  InitStandardTable(s);
  s.ScrollX = s.ScrollY = 0;
  okno2* const newSheet = s.CurWin;
  newSheet->Name = kStoredBaseName;
  newSheet->Left = newSheet->Top = 0;
  newSheet->ViewCols = newSheet->ViewRows = kWorkSheetView;
  StoreContext(s);

  // The new base window: the open base window's rows from its names row on.
  CreateWindowRecord(s, 1);
  InitStandardTable(s);
  s.ScrollX = s.ScrollY = 0;
  okno2* const window = s.CurWin;
  window->Name = kBaseWindowName;
  CopyWindowFields(*base, *window);
  StoreContext(s);
  int code = 0;
  TableCopy(s, base->Name, kBaseWindowName, namesRow, code);
  if (code < 0) {
    // Nothing is set aside after all.
    Delete(s, window);
    Delete(s, newSheet);
    base->Name = kBaseWindowName;
    sheet->Name = kStoredBaseName;
    s.CurWin = base;
    LoadContext(s);
    return Refused(s, base, sheet);
  }
  base->Handle = 0;
  base->TabNo = 0;
  base->BaseState = kBaseStateNone;

  s.CurWin = window;
  LoadContext(s);
  uzel* const types = TypesRowOf(s.FirstRow);
  uzel* const first = FirstRecordOf(s.FirstRow);
  uzel* const storedNames = NamesRowOf(sheet->FirstRow);
  uzel* const storedTypes = storedNames ? storedNames->Next : nullptr;
  uzel* const storedFirst = storedTypes ? storedTypes->Next : nullptr;
  // The type letters of the stored base back in the types row, each under
  // the column at its place, giving the column its kind; the first record
  // gets the computed columns' formulas, which the new base keeps there.
  uzel* c = s.FirstCol;
  for (uzel* sc = sheet->FirstCol; sc && c && types; sc = sc->Next, c = c->Next) {
    const std::string letter = storedTypes ? GetCellText(storedTypes, sc) : std::string();
    SetCellText(s, letter, types, c);
    if (const char kind = KindFromTypeLetter(letter)) c->Kind = kind;
    if (!first || !storedFirst) continue;
    const std::string formula = GetCellText(storedFirst, sc);
    if (!formula.empty() && HasOperatorFormula(sc, storedFirst, formula) &&
        !HasOperatorFormula(c, first, GetCellText(first, c)))
      SetCellText(s, formula, first, c);
  }
  StoreContext(s);
  LoadContext(s);
  PutCursor(s, first ? first : TypesRowOf(s.FirstRow));

  s.Shell.Windows[window->Handle].Caption = kCaptionCreatingNewBase;
  s.BaseBuilding = 1;
  SetNewBase(s, false);
  s.Shell.Table.Enabled = false;
  window->Mode = kModeNewBaseFromOpen;
  if (first && s.LastFixedCol) {
    bool formula = false;
    for (uzel* k = s.FirstCol->Next; k && k != s.LastFixedCol && k->Seq != 0; k = k->Next) {
      int check = 0;
      if (CheckColumnFormula(s, s.TopRow, k, check)) formula = true;
    }
    window->SubMode = formula ? kSubModeValues : kSubModeNoComputed;
  }
  s.Shell.RadBut.Down = false;
  s.Shell.RadBut.Enabled = false;
  s.CurWin = window;
  LoadContext(s);
  return true;
}

bool EndDefinitionFromOpenBase(Session& s) {
  // The window of the definition: the current window when it is one (its
  // own base set aside under its handle), which may be parked ("GNRL." + n)
  // while another base is active; else the active base window.
  okno2* window = RecordNamed(s, kBaseWindowName);
  if (okno2* const cur = s.CurWin; cur && cur->Handle > 0 && RecordNamed(s, BaseAside(cur->Handle)) &&
                                   (cur->Name == kBaseWindowName || cur->Name == ParkedBaseName(cur->Handle)))
    window = cur;
  if (!window) return false;
  const int n = window->Handle;
  okno2* const base = RecordNamed(s, BaseAside(n));
  okno2* const sheet = RecordNamed(s, SheetAside(n));
  if (!base || !sheet) return false;
  const bool parked = window->Name != kBaseWindowName;
  if (parked) {
    okno2* const newSheet = RecordNamed(s, ParkedSheetName(n));
    if (!newSheet) return false;
    // The open base comes back parked in the window's place, as the window
    // was: the active base stays active, its context and buttons untouched.
    okno2* const active = s.CurWin == window ? RecordNamed(s, kBaseWindowName) : s.CurWin;
    const int tab = window->TabNo;
    Delete(s, newSheet);
    Delete(s, window);
    sheet->Name = ParkedSheetName(n);
    base->Name = ParkedBaseName(n);
    base->Handle = n;
    base->TabNo = tab;
    base->Mode = kModeEditing;
    base->NewFlag = 0;
    if (base->FirstRow) {
      s.CurWin = base;
      LoadContext(s);
      uzel* const first = FirstRecordOf(s.FirstRow);
      PutCursor(s, first ? first : TypesRowOf(s.FirstRow));
    }
    s.Shell.Windows[n].Caption = kCaptionEditDates;
    s.BaseBuilding = 0;
    CaptionTab(s, *base, *sheet);
    if (s.Shell.BaseOpenCount < 2) SetNewBase(s, true);
    SetOpenBase(s, true);
    s.CurWin = active ? active : base;
    if (s.CurWin->FirstRow) LoadContext(s);
    return true;
  }

  const int handle = window->Handle;
  const int tab = window->TabNo;
  if (okno2* const newSheet = RecordNamed(s, kStoredBaseName)) Delete(s, newSheet);
  sheet->Name = kStoredBaseName;
  Delete(s, window);
  base->Name = kBaseWindowName;
  base->Handle = handle;
  base->TabNo = tab;

  int body = 0;
  for (const uzel* r = sheet->LastRow; r && r->HeadNo == 0; r = r->Prev) ++body;
  if (s.FirstWin) {
    s.FirstWin->BaseState = body < 3 ? kBaseHasNoRecords : kBaseStateNone;
    s.FirstWin->Handle = handle;
  }

  s.CurWin = base;
  if (base->FirstRow) {
    LoadContext(s);
    uzel* const first = FirstRecordOf(s.FirstRow);
    PutCursor(s, first ? first : TypesRowOf(s.FirstRow));
  }
  switch (base->SubMode) {
    case kSubModeNoComputed:
      s.Shell.RadBut.Enabled = false;
      s.Shell.RadBut.Down = false;
      break;
    case kSubModeValues:
      s.Shell.RadBut.Enabled = true;
      s.Shell.RadBut.Down = false;
      break;
    default:
      s.Shell.RadBut.Enabled = true;
      s.Shell.RadBut.Down = true;
      break;
  }
  base->Mode = kModeEditing;
  base->NewFlag = 0;
  s.Shell.Windows[handle].Caption = kCaptionEditDates;
  s.Menu.OpenBaseChecked = true;
  s.Menu.NewBaseChecked = false;
  SetOpenBase(s, true);
  s.BaseBuilding = 0;

  CaptionTab(s, *base, *sheet);
  SetNewBase(s, true);
  s.CurWin = base;
  return true;
}

}  // namespace velk
