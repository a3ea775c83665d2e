// The general input of a table window (see general_input.h).
#include "base/general_input.h"

#include <filesystem>
#include <memory>
#include <vector>

#include "base/action_gate.h"
#include "base/base_checks.h"
#include "base/base_file.h"
#include "base/base_layout.h"
#include "base/merge.h"
#include "base/run_base.h"
#include "base/save_base.h"
#include "calc/conditions.h"
#include "model/base_marks.h"
#include "model/cp1251.h"
#include "model/editing.h"
#include "model/nodes.h"
#include "model/registry.h"

namespace velk {

namespace {

namespace fs = std::filesystem;
using platform::MsgAnswer;
using platform::MsgButtons;
using platform::MsgIcon;

std::string FileNamePart(const std::string& path) { return fs::path(path).filename().string(); }

bool FileExists(const std::string& path) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(fs::path(path), ec));
}

std::string TrimBlanks(const std::string& text) {
  const std::size_t from = text.find_first_not_of(' ');
  if (from == std::string::npos) return {};
  return text.substr(from, text.find_last_not_of(' ') - from + 1);
}

std::string UpperAscii(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

// The condition row and the first record of the current base window.
uzel* ConditionRow(Session& s) { return s.TopRow ? s.TopRow->Next : nullptr; }
uzel* FirstRecord(Session& s) {
  uzel* cond = ConditionRow(s);
  return cond ? cond->Next : nullptr;
}

void PlaceCursor(Session& s, uzel* row, uzel* col) {
  if (!row || !col) return;
  s.CurRow = row;
  s.CurCol = col;
  s.CursorX = col->StartPos + 1 - s.ScrollX;
  s.CursorY = NodeIndex(row) + 1 - s.ScrollY;
  StoreContext(s);
}

// The cursor on the first column of the first record, or of the condition
// row when the window shows no record.
void CursorOnFirstRecord(Session& s) {
  uzel* first = FirstRecord(s);
  PlaceCursor(s, first ? first : ConditionRow(s), s.FirstCol);
}

void Caption(Session& s, okno2* win, const char* text) { s.Shell.Windows[win->Handle].Caption = text; }

// The tab of the base window captioned with the file name of its base.
void CaptionTab(Session& s, okno2* win, const std::string& path) {
  int tab = win->TabNo - 1;
  if (tab < 0 || tab >= static_cast<int>(s.Shell.Tabs.size())) tab = s.Shell.ActiveTab;
  if (tab < 0 || tab >= static_cast<int>(s.Shell.Tabs.size())) return;
  s.Shell.Tabs[static_cast<std::size_t>(tab)].Caption = FileNamePart(path);
}

// The formula-display button as the base window's SubMode keeps it.
void FormulaButtonFromSubMode(Session& s, const okno2* win) {
  s.Shell.RadBut.Enabled = win->SubMode != kSubModeNoComputed;
  s.Shell.RadBut.Down = win->SubMode != kSubModeNoComputed && win->SubMode != kSubModeValues;
}

void EnableNewBase(Session& s, bool on) { s.Shell.NewBase.Enabled = s.Shell.NewBase1.Enabled = on; }

// Sends a message to the window of `win` and makes `win` current again with
// its context loaded (the window's handler may have made another record
// current). Null when the record is gone (the end of a base definition
// replaces the base window's record).
okno2* SendTo(Session& s, platform::TableWindows& windows, okno2* win, int msg, int wParam) {
  const int handle = win->Handle;
  windows.Send(handle, msg, wParam);
  okno2* back = RecordWithHandle(s, handle);
  if (handle == 0)
    for (okno2* w = s.FirstWin; w; w = w->NextWin)
      if (w == win) back = w;
  if (back) {
    s.CurWin = back;
    if (back->FirstRow) LoadContext(s);
  }
  return back;
}

// Deletes every row below the condition row of the current base window.
void DropRecordRows(Session& s) {
  uzel* cond = ConditionRow(s);
  if (!cond || !cond->Next) return;
  uzel* old = cond->Next;
  old->Prev = nullptr;
  cond->Next = nullptr;
  s.CurWin->TopRowSeen = nullptr;
  s.LastRow = cond;
  s.CurRow = cond;
  s.CurCol = s.FirstCol;
  s.BottomRow = nullptr;
  StoreContext(s);
  FreeNodeList(old);
  LoadContext(s);
}

// The edits of the base window forgotten: row marks, column notes and the
// marks of changed formulas.
void ForgetEdits(Session& s) {
  for (uzel* r = s.TopRow; r; r = r->Next) {
    SetEditMark(r, kRowUnchanged);
    SetInsertPos(r, 0);
  }
  for (uzel* c = s.FirstCol; c; c = c->Next) {
    c->Text.clear();
    if (c->NodePos == c->StartPos) c->NodePos = 0;
  }
  StoreContext(s);
}

// The records of the base window again from the stored base, filtered by the
// condition row: the rows below the condition row deleted, the conditions
// checked (a refused one keeps the cursor on it), the base run. False when
// the conditions were refused or the run failed (its message shown).
bool RunAgain(Session& s, int& code) {
  s.ScrollX = s.ScrollY = 0;
  StoreContext(s);
  LoadContext(s);
  DropRecordRows(s);
  uzel* col = s.FirstCol;
  if (!CheckConditionRow(s, col)) {
    PlaceCursor(s, ConditionRow(s), col ? col : s.FirstCol);
    code = -1;
    return false;
  }
  code = kRunBaseStart;
  RunBase(s, code);
  s.Shell.RadBut.Down = false;
  return code >= 0;
}

okno2* StoredSheet(Session& s) { return RecordNamed(s, kStoredBaseName); }

// Lays the column definitions of the base window (current, context loaded)
// into the stored-base sheet of a new base, which holds no records yet: its
// names row and types row get the names and the type letters (upper-cased,
// the column kinds from them), with as many fixed and scrollable columns as
// the window has. The window ends current with its context loaded.
void CopyDefinitions(Session& s) {
  okno2* const win = s.CurWin;
  okno2* const sheet = StoredSheet(s);
  if (!sheet || !s.TopRow || !s.TopRow->Next) return;
  struct Definition {
    std::string name, type;
    bool fixed;
  };
  std::vector<Definition> defs;
  for (uzel* c = s.FirstCol; c; c = c->Next)
    defs.push_back({GetCellText(s.TopRow, c), Cp1251UpperText(GetCellText(s.TopRow->Next, c)), c->Seq != 0});

  s.CurWin = sheet;
  sheet->Left = sheet->Top = 0;
  sheet->ViewCols = sheet->ViewRows = kWorkSheetView;
  sheet->TopRowSeen = nullptr;
  LoadContext(s);
  FreeRecordNodes(s, *sheet);
  s.FirstRow = s.LastRow = s.CurRow = nullptr;
  s.FirstCol = s.LastCol = s.CurCol = nullptr;
  s.LastHeadRow = s.LastFixedCol = s.TopRow = s.BottomRow = nullptr;
  s.FirstScrollCol = s.LastVisCol = nullptr;
  s.ScrollX = s.ScrollY = 0;
  InitStandardTable(s);
  s.CurRow = s.TopRow;
  s.CurCol = s.FirstCol;
  s.CursorX = s.FirstCol->StartPos + 1;
  InsertRow(s, kInsertNode);
  LoadContext(s);
  uzel* const names = s.TopRow;
  uzel* const types = names->Next;
  uzel* col = s.FirstCol;
  for (std::size_t i = 0; i < defs.size() && col; ++i) {
    SetCellText(s, defs[i].name, names, col);
    SetCellText(s, defs[i].type, types, col);
    const char kind = KindFromTypeLetter(defs[i].type);
    col->Kind = static_cast<std::uint8_t>(kind);
    if (i + 1 == defs.size()) break;
    LoadContext(s);
    s.CurRow = names;
    s.CurCol = col;
    if (defs[i + 1].fixed && col == s.LastFixedCol) {
      int result = 0;
      InsertColumn(s, result);
      if (result != 0 || s.CurCol == col) break;
    } else if (col->Next) {
      s.CurCol = s.LastCol;
    } else {
      int result = 0;
      InsertColumn(s, result);
      if (result != 0 || s.CurCol == col) break;
    }
    col = s.CurCol;
  }
  LoadContext(s);
  PlaceCursor(s, s.LastRow, s.FirstCol);
  s.CurWin = win;
  LoadContext(s);
}

// Another record bound to the file `path` than the new base's own two: an
// open base (active, parked, or set aside while this one is defined) or a
// table window. Writing the new base there would leave that window with a
// file that no longer holds what it shows.
bool BoundElsewhere(Session& s, const std::string& path, const okno2* win, const okno2* sheet) {
  for (okno2* w = s.FirstWin; w; w = w->NextWin)
    if (w != win && w != sheet && w != s.FirstWin && !w->FileName.empty() && w->FileName == path) return true;
  return false;
}

// The first save of a new base (Mode 10): the time-stamp column, the
// definitions in the stored-base sheet, the records written, and the window
// an open base from then on. code 0 (run the base next), 1000 (no records:
// only the definitions were written), negative when the save failed (its
// message shown): the window then stays a new base being defined, with its
// records and marks, for another try.
void FirstSave(Session& s, platform::TableWindows& windows, okno2* win, int& code) {
  code = 0;
  if (win->BaseState == kBaseStateNone) {
    // A second try after a failed write finds the column there already.
    if (GetCellText(s.TopRow, s.LastCol) != kTimeStampColumnName) {
      s.CurRow = s.TopRow;
      s.CurCol = s.LastCol;
      s.CursorX = s.LastCol->StartPos + 1 - s.ScrollX;
      int result = 0;
      InsertColumn(s, result);
      LoadContext(s);
      SetCellText(s, kTimeStampColumnName, s.TopRow, s.LastCol);
      SetCellText(s, "D", s.TopRow->Next, s.LastCol);
      s.LastCol->Kind = 'D';
    }
    PlaceCursor(s, s.TopRow->Next, s.FirstCol);
    CopyDefinitions(s);
  } else {
    win->BaseState = kBaseStateNone;
  }
  okno2* sheet = StoredSheet(s);
  const std::string path = sheet && !sheet->FileName.empty() ? sheet->FileName : s.CurPath;
  CaptionTab(s, win, path);

  const bool records = FirstRecord(s) != nullptr;
  if (records) {
    StampChangedRows(s, code);
    if (code != 0) return;
    code = 0;
    SaveBase(s, code);
    if (code < 0) return;
    uzel* types = ConditionRow(s);
    for (uzel* c = s.FirstCol; c; c = c->Next) SetCellText(s, "", types, c);
    LoadContext(s);
    PlaceCursor(s, FirstRecord(s), s.FirstCol);
    win->Modified = 0;
    win->Mode = kModeEditing;
  } else {
    SaveBase(s, code);
    if (code < 0) return;
    win->Modified = 0;
    Caption(s, win, kCaptionBaseEmpty);
    win->Mode = kModeOpenedEmpty;
    if (s.FirstWin) s.FirstWin->BaseState = kBaseHasNoRecords;
  }

  s.BaseBuilding = 0;
  s.Menu.NewBaseChecked = false;
  EnableNewBase(s, true);
  ++s.Shell.BaseOpenCount;
  s.Menu.OpenBaseChecked = true;
  s.Shell.OpenBase1.Enabled = s.Shell.OPenBase.Enabled = true;
  if (records) s.Shell.Table.Enabled = true;
  CaptionTab(s, win, path);

  if (code == kSaveDefinitionsOnly) {
    // The types row becomes the empty condition row.
    uzel* last = s.LastRow;
    for (uzel* c = s.FirstCol; c; c = c->Next) SetCellText(s, "", last, c);
    LoadContext(s);
    PlaceCursor(s, s.LastRow, s.FirstCol);
    Caption(s, win, kCaptionBaseEmpty);
    win->Mode = kModeEditing;
    BaseActionGate(s, kGateStartDefinition);
  } else {
    Caption(s, win, kCaptionEditDates);
    win->Mode = kModeEditing;
    BaseActionGate(s, kGateAfterSave);
  }
  // The main window's buttons are those of an open base from now on.
  windows.SendToMain(kInputMainButtons, 3, 0);
  s.CurWin = win;
  LoadContext(s);
}

// The run that follows a save of a new base (and a reload): the records
// again from the stored base, the cursor on the first of them.
int RunAfterSave(Session& s, platform::TableWindows& windows, okno2* win) {
  int code = 0;
  if (!RunAgain(s, code)) return kInputRefused;
  CursorOnFirstRecord(s);
  win->Modified = 0;
  StoreContext(s);
  if (s.CurRow == ConditionRow(s)) {
    win->Mode = kModeOnConditionRow;
  } else {
    win->Mode = kModeEditing;
    if (!(win = SendTo(s, windows, win, kInputMsgFormulas, kRunBaseComputed))) return kInputSaved;
  }
  BaseActionGate(s, kGateAfterSave);
  return kInputSaved;
}

// A new base being defined (Mode 10, or 110 from an open base).
int NewBaseInput(Session& s, platform::TableWindows& windows, okno2* win, int wParam) {
  if (!CheckColumnDefinitions(s)) return kInputRefused;
  int code = 0;
  FillMissingValues(s, code);
  if (!CheckBaseValues(s)) return kInputRefused;

  okno2* sheet = StoredSheet(s);
  std::string chosen = sheet ? sheet->FileName : std::string();
  if (!s.Platform().Dialogs().SaveFile(kBaseSaveFilter, chosen)) return kInputStopped;
  s.CurPath = BasePathFor(chosen);
  s.CurWin = win;
  LoadContext(s);

  const bool fromOpen = win->Mode == kModeNewBaseFromOpen;
  const okno2* setAside = fromOpen ? RecordNamed(s, SetAsideSheetName(win->Handle)) : nullptr;
  if ((setAside && setAside->FileName == s.CurPath) || BoundElsewhere(s, s.CurPath, win, sheet)) {
    s.Messages().Inform(kBaseIsActive);
    FormulaButtonFromSubMode(s, win);
    SendTo(s, windows, win, kInputMsgFormulas, 0);
    return kInputStopped;
  }

  const bool existed = FileExists(s.CurPath);
  if (existed) {
    s.Platform().Screen().Beep();
    if (s.Messages().Show(MsgIcon::Warning, MsgButtons::YesNoCancel, kBaseOverwriteQuestion) != MsgAnswer::Yes)
      return kInputStopped;
  }
  // The stored-base sheet is bound to the file only once it is to be
  // written: a file the user declined to overwrite stays another base's.
  if (sheet) sheet->FileName = s.CurPath;

  if (fromOpen) {
    CopyDefinitions(s);
    StampChangedRows(s, code);
    if (code != 0) return kInputRefused;
    if (existed && s.FirstWin) s.FirstWin->BaseState = kBaseStateNone;
    code = 0;
    SaveBase(s, code);
    // A base that did not reach the disk stays defined in its window.
    if (code < 0) return kInputRefused;
    win->Modified = 0;
    okno2* base = SendTo(s, windows, win, kInputMsgCreateBase, 4);
    if (!base) base = RecordNamed(s, kBaseWindowName);
    if (base) {
      s.CurWin = base;
      if (base->FirstRow) LoadContext(s);
      SendTo(s, windows, base, kInputMsgFormulas, 0);
    }
    EnableNewBase(s, true);
    return kInputSaved;
  }

  FirstSave(s, windows, win, code);
  if (code < 0) return kInputRefused;
  if (code == kSaveDefinitionsOnly || wParam == kInputClosing) return kInputSaved;
  return RunAfterSave(s, windows, win);
}

// Whether a record row of the base window carries a change.
bool RecordsChanged(Session& s) {
  for (uzel* r = FirstRecord(s); r; r = r->Next)
    if (EditMark(r) != kRowUnchanged) return true;
  return false;
}

// After a failed save of an open base: the cursor on the cell concerned.
void ShowSaveFault(Session& s, const SaveReport& report) {
  uzel* first = FirstRecord(s);
  if (report.merge.formulaError) {
    uzel* col = report.merge.faultCol ? report.merge.faultCol : s.CurCol;
    PlaceCursor(s, first, col);
    s.Messages().Inform(kFormulaFault + Cp1251ToUtf8(GetCellText(first, col)));
    return;
  }
  // A key change refused or a column the stored base lacks: the merge has
  // named the fault; a failed write has shown the system's reason.
  if (report.merge.faultRow) PlaceCursor(s, report.merge.faultRow, s.CurCol ? s.CurCol : s.FirstCol);
}

// An open base.
int OpenBaseInput(Session& s, platform::TableWindows& windows, okno2* win, int wParam) {
  if (s.FirstWin && s.FirstWin->BaseState == kBaseHasNoRecords) s.FirstWin->BaseState = kBaseStateNone;
  okno2* sheet = StoredSheet(s);
  if (sheet && !sheet->FileName.empty()) s.CurPath = sheet->FileName;

  // No records yet: the conditions are checked and the base run.
  if (ConditionRow(s) && ConditionRow(s) == s.LastRow) {
    // Records deleted from the base since it was written (the last of them
    // with the window's last row) are in the stored-base sheet only: it is
    // written first, so that the deletion reaches the base file.
    if (sheet && sheet->Modified) {
      int saved = 0;
      SaveBase(s, saved);
      if (saved < 0) return kInputRefused;
      sheet->Modified = 0;
      win->Modified = 0;
    }
    if (wParam == kInputClosing) {
      win->Modified = 0;
      return kInputSaved;
    }
    uzel* col = s.FirstCol;
    if (!CheckConditionRow(s, col)) {
      PlaceCursor(s, ConditionRow(s), col ? col : s.FirstCol);
      return kInputRefused;
    }
    int code = kRunBaseStart;
    RunBase(s, code);
    s.Shell.RadBut.Down = false;
    if (code < 0) return kInputRefused;
    if (!(win = SendTo(s, windows, win, kInputMsgFormulas, kRunBaseComputed))) return kInputRun;
    CursorOnFirstRecord(s);
    win->Modified = 0;
    StoreContext(s);
    if (s.BaseBuilding == 0) EnableNewBase(s, true);
    if (FirstRecord(s)) s.Shell.Table.Enabled = true;
    win->Mode = kModeEditing;
    BaseActionGate(s, kGateAfterSave);
    return kInputRun;
  }

  if (!win->Modified) {
    BaseActionGate(s, kGateAfterSave);
    return kInputUnchanged;
  }

  int code = 0;
  FillMissingValues(s, code);
  if (!CheckBaseValues(s)) return kInputRefused;
  // Records deleted from the base since it was written are in the
  // stored-base sheet only: they are a change to write too, without marking
  // a record that nobody changed.
  const bool changes = RecordsChanged(s) || (sheet && sheet->Modified);
  MsgAnswer answer = MsgAnswer::Yes;
  // While the window closes the user has already answered Yes to saving it;
  // asking a second time could only contradict that answer.
  if (changes && wParam != kInputClosing) {
    const std::string file = sheet ? FileNamePart(sheet->FileName) : std::string();
    answer = s.Messages().Show(MsgIcon::Confirmation, MsgButtons::YesNoCancel, kBaseSaveQuestion + file);
  } else if (uzel* cond = ConditionRow(s); cond && EditMark(cond) == kRowEdited) {
    SetEditMark(cond, kRowUnchanged);
  }

  if (answer == MsgAnswer::No) return kInputKept;

  if (answer == MsgAnswer::Cancel) {
    if (wParam == kInputClosing) return kInputStopped;
    ForgetEdits(s);
    if (!RunAgain(s, code)) return kInputRefused;
    CursorOnFirstRecord(s);
    // A deletion is in the stored-base sheet already and stays: the window
    // keeps asking to write it.
    sheet = StoredSheet(s);
    win->Modified = sheet && sheet->Modified ? 1 : 0;
    StoreContext(s);
    if (s.CurRow == ConditionRow(s)) {
      win->Mode = kModeOnConditionRow;
    } else {
      win->Mode = kModeEditing;
      if (code == kRunBaseComputed && !(win = SendTo(s, windows, win, kInputMsgFormulas, kRunBaseComputed)))
        return kInputReloaded;
    }
    BaseActionGate(s, kGateAfterSave);
    return kInputReloaded;
  }

  // Yes, or only the conditions changed.
  StampChangedRows(s, code);
  if (code != 0) return kInputRefused;
  if (!FirstRecord(s)) return kInputRefused;
  if (changes) {
    code = 0;
    SaveReport report;
    SaveBase(s, code, &report);
    if (code < 0) {
      ShowSaveFault(s, report);
      return kInputRefused;
    }
    // The base file holds what the sheet holds.
    if (okno2* written = StoredSheet(s)) written->Modified = 0;
  }
  win->Modified = 0;
  const int done = changes ? kInputSaved : kInputRun;
  if (wParam == kInputClosing) return done;

  if (!RunAgain(s, code)) return done;
  win->Mode = kModeEditing;
  if (!(win = SendTo(s, windows, win, kInputMsgFormulas, kRunBaseComputed))) return done;
  CursorOnFirstRecord(s);
  win->Modified = 0;
  StoreContext(s);
  Caption(s, win, kCaptionEditDates);
  if (FirstRecord(s)) s.Shell.Table.Enabled = true;
  win->Mode = kModeEditing;
  BaseActionGate(s, kGateAfterSave);
  return done;
}

}  // namespace

std::string BasePathFor(const std::string& chosen) {
  const fs::path p(chosen);
  const std::string name = p.filename().string();
  const std::size_t dot = name.find_last_of('.');
  if (dot == std::string::npos || dot == 0) return chosen + ".bdt";
  const std::string ext = name.substr(dot);
  if (UpperAscii(TrimBlanks(ext)) == ".BDT") return chosen;
  return chosen.substr(0, chosen.size() - ext.size()) + ".bdt";
}

int GeneralInput(Session& s, platform::TableWindows& windows, int wParam) {
  okno2* const win = s.CurWin;
  if (!win) return kInputTable;
  if (win->Name != kBaseWindowName) {
    if (!win->AddrLines) win->AddrLines = std::make_unique<std::vector<std::string>>();
    if (win->AddrLines->empty()) win->AddrLines->push_back(kNewTableAddress);
    return kInputTable;
  }
  if (!win->FirstRow) return kInputUnchanged;
  LoadContext(s);
  s.ScrollY = 0;
  StoreContext(s);
  LoadContext(s);
  if (!s.TopRow || !s.FirstCol) return kInputUnchanged;
  // The base window's Mode tells a new base ("Новая база" checked) from an
  // open one ("Открыть базу").
  if (DefiningNewBase(win->Mode)) return NewBaseInput(s, windows, win, wParam);
  return OpenBaseInput(s, windows, win, wParam);
}

void ReadBaseIntoWindow(Session& s) {
  okno2* const win = s.CurWin;
  if (!win) return;
  FillBaseWindow(s);
  s.CurWin = win;
  if (win->FirstRow) LoadContext(s);
  const bool empty = s.FirstWin && s.FirstWin->BaseState == kBaseHasNoRecords;
  Caption(s, win, empty ? kCaptionBaseEmpty : kCaptionReadBase);
}

}  // namespace velk
