#include "shell/base_commands.h"

#include <filesystem>
#include <system_error>

#include "base/base_file.h"
#include "base/table_copy.h"
#include "model/base_marks.h"
#include "model/editing.h"
#include "model/nodes.h"
#include "model/registry.h"
#include "platform/platform.h"
#include "shell/file_commands.h"
#include "shell/messages.h"
#include "shell/table_commands.h"
#include "shell/tabs.h"

namespace velk::shell {

namespace {

constexpr const char* kBase = kBaseWindowName;
constexpr const char* kSheet = kStoredBaseName;

void SetNewBase(Session& s, bool on) { s.Shell.NewBase1.Enabled = s.Shell.NewBase.Enabled = on; }
void SetOpenBase(Session& s, bool on) { s.Shell.OpenBase1.Enabled = s.Shell.OPenBase.Enabled = on; }

void Load(Session& s) {
  if (s.CurWin && s.CurWin->FirstRow) LoadContext(s);
}
void LoadAndStore(Session& s) {
  if (!s.CurWin || !s.CurWin->FirstRow) return;
  LoadContext(s);
  StoreContext(s);
}
// The context in the session is CurWin's.
bool ContextIsCurrent(const Session& s) {
  return s.CurWin && s.CurWin->FirstRow && s.FirstRow == s.CurWin->FirstRow;
}

std::string Trimmed(const std::string& t) {
  const std::size_t from = t.find_first_not_of(' ');
  if (from == std::string::npos) return {};
  return t.substr(from, t.find_last_not_of(' ') - from + 1);
}

std::string AbsolutePath(const std::string& path) {
  return std::filesystem::absolute(std::filesystem::path(path)).lexically_normal().string();
}

// The body rows of a sheet, counted from its last row upwards to the header.
int BodyRows(const okno2& sheet) {
  int n = 0;
  for (const uzel* r = sheet.LastRow; r && r->HeadNo == 0; r = r->Prev) ++n;
  return n;
}

// Both paths name the same file: the same path, or another one (a link)
// to the same file.
bool SameFile(const std::string& a, const std::string& b) {
  if (a == b) return true;
  std::error_code ec;
  return !a.empty() && std::filesystem::equivalent(a, b, ec) && !ec;
}

// The stored-base sheet of an open base (active, parked or set aside) read
// from the file at `path`, by whatever name; null when that base is not open.
okno2* SheetOfFile(const Session& s, const std::string& path) {
  for (okno2* r = s.FirstWin; r; r = r->NextWin)
    if (r->Name.rfind(kSheet, 0) == 0 && SameFile(r->FileName, path)) return r;
  return nullptr;
}

// Makes the record of the front window current; the last record when no
// record has its handle.
void FrontCurrent(Session& s, TableWindows& w) {
  okno2* const front = RecordWithHandle(s, w.FrontHandle());
  s.CurWin = front ? front : s.LastWin;
  Load(s);
}

// Brings the open base whose window record is `base` to the front as a
// change to its tab does (without a tab: directly), coming from `previous`.
void SwitchToBase(Session& s, TableWindows& w, okno2* base, const std::string& previous) {
  s.CurWin = base;
  LoadAndStore(s);
  if (base->TabNo > 0) {
    s.Shell.ActiveTab = base->TabNo - 1;
    int status = 0;
    SwitchToWindow(s, w, 123, status, previous);
  } else {
    w.BringToFront(base->Handle);
    SyncToTopWindow(s, w);
    if (s.CurWin && s.CurWin->Name.find('.') != std::string::npos) ActivateBase(s, w, s.CurWin->Name);
    w.SendToFront(kMsgTabChanged, 0);
  }
}

}  // namespace

bool IsBaseFile(const std::string& path) {
  std::string ext = Trimmed(ExtensionOf(path));
  for (char& c : ext)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return ext == ".BDT";
}

void NewBase(Session& s, TableWindows& w) {
  if (!s.FirstWin) return;
  if (s.Menu.OpenBaseChecked) {
    okno2* const base = RecordNamed(s, kBase);
    if (!base) return;
    s.CurWin = base;
    Load(s);
    if (s.FirstWin->BaseState == kBaseHasNoRecords) {
      // A base without records has nothing to define a new base from.
      w.SendToMain(kMainButtonStates, 3, 0);
      w.Send(base->Handle, kMsgRepaint, kRepaintFull);
      return;
    }
    base->Mode = kModeNewBaseFromOpen;
    s.BaseBuilding = 1;
    s.Menu.OpenBaseChecked = false;
    s.Menu.NewBaseChecked = true;
    SetOpenBase(s, false);
    if (base->TabNo >= 1 && base->TabNo <= static_cast<int>(s.Shell.Tabs.size()))
      s.Shell.Tabs[static_cast<std::size_t>(base->TabNo - 1)].Caption = kAsNewBaseTabCaption;
    w.Send(base->Handle, kMsgCreateBase, 2);
    return;
  }
  // Another base is active while it is being defined: one definition at a time.
  if (RecordNamed(s, kBase)) return;

  // The stored-base sheet of the new base: a work sheet with the standard new table.
  CreateWindowRecord(s, 40);
  InitStandardTable(s);
  okno2& sheet = *s.CurWin;
  sheet.Name = kSheet;
  sheet.Left = sheet.Top = 0;
  sheet.ViewCols = sheet.ViewRows = kWorkSheetView;
  StoreContext(s);

  s.CreateMode = kCreateOwnRecord;
  s.Menu.NewBaseChecked = true;
  SetOpenBase(s, false);
  s.BaseBuilding = 1;
  // The window lays out a new base in a record of its own.
  const int handle = w.Create(kNewBaseCaption);
  okno2* const base = RecordWithHandle(s, handle);
  if (!base) return;
  base->Name = kBase;
  s.FirstWin->TabNo += 1;
  base->NewFlag = 26;
  base->Mode = kModeNewBase;
  s.Shell.RadBut.Enabled = false;
  s.CurWin = base;
  AssignTab(s, w, kBaseImage, kNewBaseCaption);
  s.CurWin = base;
  Load(s);
  w.SendToMain(kMainButtonStates, 3, 0);
  s.CurWin = base;
  if (ContextIsCurrent(s)) StoreContext(s);
  Load(s);
  w.Send(handle, kMsgRepaint, kRepaintAfterGate);
}

void OpenBaseCommand(Session& s, TableWindows& w) {
  s.OpenBaseMode = 1;
  s.CreateMode = kAdoptRecord;
  std::string path;
  if (!s.Platform().Dialogs().OpenFile(kOpenBaseFilter, path)) {
    s.OpenBaseMode = 0;
    w.SendToFront(kMsgRepaint, kRepaintFull);
    return;
  }
  OpenBase(s, w, path);
}

bool OpenBase(Session& s, TableWindows& w, const std::string& path) {
  if (!s.FirstWin) return false;
  s.CurPath = AbsolutePath(path);
  if (!IsBaseFile(s.CurPath)) {
    s.Messages().Inform(kNotABaseMessage);
    s.OpenBaseMode = 0;
    return false;
  }
  const okno2* const front = RecordWithHandle(s, w.FrontHandle());
  const std::string previous = front ? front->Name : std::string();

  // A base that is open already is switched to, never read a second time.
  if (okno2* const sheet = SheetOfFile(s, s.CurPath)) {
    s.OpenBaseMode = 0;
    okno2* const base = RecordNamed(s, std::string(kBase) + sheet->Name.substr(4));
    // A base set aside while a new base is defined from it has no window
    // of its own: it is shown again when the definition ends.
    if (base && w.IsOpen(base->Handle)) SwitchToBase(s, w, base, previous);
    w.SendToFront(kMsgRepaint, kRepaintFull);
    return true;
  }
  // While a new base is being defined no other base is opened.
  if (s.BaseBuilding == 1) {
    s.OpenBaseMode = 0;
    return false;
  }

  if (RecordNamed(s, kBase) && s.Shell.BaseOpenCount > 1) SetNewBase(s, false);
  okno2* const active = RecordNamed(s, kBase);
  const int activeHandle = active ? active->Handle : 0;
  int status = 0;
  SwitchToWindow(s, w, 22, status, previous);

  int code = 0;
  ReadBaseFile(s, code);
  if (code < 0) {
    s.CurPath.clear();
    s.OpenBaseMode = 0;
    // The base parked for the new one is the active base again.
    if (active) {
      if (okno2* parked = RecordNamed(s, ParkedBaseName(activeHandle))) {
        s.CurWin = parked;
        ActivateBase(s, w, parked->Name);
      }
    }
    FrontCurrent(s, w);
    return false;
  }
  okno2* const sheet = s.CurWin;
  sheet->Handle = 0;
  const std::string p = s.CurPath;
  s.OpenBaseMode = 0;
  s.FirstWin->BaseState = BodyRows(*sheet) < 3 ? kBaseHasNoRecords : kBaseStateNone;

  s.CreateMode = kCreateOwnRecord;
  s.Menu.OpenBaseChecked = true;
  s.Shell.BaseOpenCount += 1;
  s.Shell.RadBut.Enabled = false;
  s.Shell.Calcul.Enabled = false;
  const int handle = w.Create(kReadBaseCaption);
  okno2* const base = RecordWithHandle(s, handle);
  if (!base) return false;
  base->Name = kBase;
  s.FirstWin->TabNo += 1;
  s.CurWin = base;
  AssignTab(s, w, kBaseImage, FileNameOf(s.CurPath));
  base->NewFlag = 26;
  if (s.FirstWin->BaseState == kBaseHasNoRecords) base->Mode = kModeOpenedEmpty;
  s.CurWin = base;
  if (!ContextIsCurrent(s)) Load(s);
  if (ContextIsCurrent(s)) StoreContext(s);
  // The window fills its names and types from the stored-base sheet.
  w.Send(handle, kMsgReadBase, 0);
  SetNewBase(s, false);
  s.CurWin = base;
  Load(s);
  w.SendToMain(kMainButtonStates, 3, 0);
  w.Send(handle, kMsgRepaint, kRepaintFull);
  if (s.CurWin) s.CurPath = p;
  return true;
}

void TableCopyOfBase(Session& s, TableWindows& w) {
  if (w.Count() == 0 || !s.CurWin || s.CurWin->Name != kBase) return;
  if (ContextIsCurrent(s)) StoreContext(s);
  s.CreateMode = kCreateOwnRecord;
  const int handle = w.Create(kTableFromBaseCaption);
  okno2* const copy = RecordWithHandle(s, handle);
  if (!copy) return;
  s.CurWin = copy;
  Load(s);
  copy->FileName.clear();
  // The copy is found by its own name, which no other record carries.
  const std::string name = "Wnd" + std::to_string(copy->Handle);
  copy->Name = name;
  // The window counts from its making on, whether the copy succeeds or not.
  s.FirstWin->TabNo += 1;
  if (s.LastRow && s.FirstCol) {
    s.CurRow = s.LastRow;
    s.CursorY = NodeIndex(s.CurRow) + 1;
    s.CurCol = s.FirstCol;
    s.CursorX = s.FirstCol->StartPos + 1;
    StoreContext(s);
  }
  int r = 0;
  TableCopy(s, kBase, name, 2, r);
  s.CurWin = copy;
  Load(s);
  if (r == 0 && s.FirstRow) {
    s.CurRow = s.LastHeadRow && s.LastHeadRow->Next ? s.LastHeadRow->Next : s.FirstRow;
    s.CursorY = NodeIndex(s.CurRow) + 1;
    s.ScrollX = s.ScrollY = 0;
    s.Shell.Windows[handle].Caption = name + kTableFromBaseSuffix;
    StoreContext(s);
    LoadContext(s);
    SetNewBase(s, false);
    s.Shell.Table.Enabled = false;
    AssignTab(s, w, kTableImage, name);
    s.CurWin = copy;
    if (ContextIsCurrent(s)) StoreContext(s);
  }
  s.CurWin = copy;
  Load(s);
  w.SendToMain(kMainButtonStates, 2, 0);
  w.Send(handle, kMsgRepaint, kRepaintFull);
}

void GeneralInputButton(Session&, TableWindows& w) {
  w.SendToFront(kMsgBaseInput, 0);
  w.SendToFront(kMsgRepaint, kRepaintFull);
}

void FormulaButton(Session&, TableWindows& w) { w.SendToFront(kMsgFormulas, 0); }

void CalculateButton(Session& s, TableWindows& w) {
  // A base computes its columns by general input, never by the calculation.
  const okno2* const front = RecordWithHandle(s, w.FrontHandle());
  if (!front || front->Name == kBase) return;
  w.SendToFront(kMsgCalculate, 0);
}

void CloseRequestBase(Session& s, TableWindows& w, int handle) {
  s.Shell.MayClose = 0;
  okno2* base = RecordWithHandle(s, handle);
  if (!base) return;
  s.CurWin = base;
  // A base window's caption tells the state of its cursor ("Edit Dates"); the
  // question names the base as its tab does (the file name, or "New
  // DataBase" while it has none).
  std::string name = s.Shell.Windows[handle].Caption;
  if (base->TabNo >= 1 && base->TabNo <= static_cast<int>(s.Shell.Tabs.size()) &&
      !s.Shell.Tabs[static_cast<std::size_t>(base->TabNo - 1)].Caption.empty())
    name = s.Shell.Tabs[static_cast<std::size_t>(base->TabNo - 1)].Caption;
  const std::string question = std::string(kSaveChangesQuestion) + name + "?";
  auto ask = [&] {
    return s.Messages().Show(platform::MsgIcon::Confirmation, platform::MsgButtons::YesNoCancel, question);
  };
  // Yes: the base is written as general input writes it before a close;
  // the window may go only when that cleared its Modified mark.
  auto saved = [&] {
    w.Send(handle, kMsgBaseInput, 11);
    base = RecordWithHandle(s, handle);
    if (base) s.CurWin = base;
    return base && !base->Modified;
  };

  if (base->Mode == kModeNewBaseFromOpen) {
    if (base->Modified) {
      const platform::MsgAnswer answer = ask();
      if (answer == platform::MsgAnswer::Cancel) return;
      if (answer == platform::MsgAnswer::Yes) {
        if (saved()) s.Shell.MayClose = 1;
        return;
      }
    }
    // The definition ends and the open base it started from is shown again.
    w.Send(handle, kMsgCreateBase, 4);
    return;
  }
  if (base->Modified) {
    const platform::MsgAnswer answer = ask();
    if (answer == platform::MsgAnswer::Cancel) return;
    if (answer == platform::MsgAnswer::Yes && !saved()) return;
    // No: the edits go with the window; the base file is as it was.
    if (answer == platform::MsgAnswer::No) base->Modified = 0;
  }
  s.FirstWin->BaseState = kBaseStateNone;
  s.Menu.NewBaseChecked = false;
  s.Shell.NewBase.Enabled = true;
  s.Shell.MayClose = 1;
}

namespace {

// Frees the tab a closed window had, unless another window still has it.
void ReleaseTab(Session& s, int tabNo) {
  if (tabNo < 1 || tabNo > static_cast<int>(s.Shell.Tabs.size())) return;
  if (s.FirstWin)
    for (const okno2* r = s.FirstWin->NextWin; r; r = r->NextWin)
      if (r->TabNo == tabNo) return;
  s.Shell.TabSet.erase(tabNo);
  TabSheet& sheet = s.Shell.Tabs[static_cast<std::size_t>(tabNo - 1)];
  sheet.Caption.clear();
  sheet.Visible = false;
  if (s.Shell.ActiveTab == tabNo - 1) s.Shell.ActiveTab = -1;
}

}  // namespace

void CloseCommand(Session& s, TableWindows& w) {
  const int handle = w.FrontHandle();
  if (handle == 0 || !s.FirstWin) return;
  if (!RecordWithHandle(s, handle)) {
    w.CloseFront();
    return;
  }
  s.Shell.MayClose = 0;
  w.Send(handle, kMsgCloseRequest, 0);
  if (s.Shell.MayClose != 1) return;
  const okno2* const closing = RecordWithHandle(s, handle);
  const int tabNo = closing ? closing->TabNo : 0;
  w.CloseFront();
  ReleaseTab(s, tabNo);
  if (s.FirstWin->TabNo <= 0 || w.Count() == 0) return;
  SyncToTopWindow(s, w);
  // A parked base in front becomes the active base.
  if (s.CurWin && s.CurWin->Name.rfind(kParkedBasePrefix, 0) == 0) ActivateBase(s, w, s.CurWin->Name);
  if (s.CurWin && s.CurWin->TabNo > 0) s.Shell.ActiveTab = s.CurWin->TabNo - 1;
  w.SendToFront(kMsgRepaint, kRepaintFull);
}

}  // namespace velk::shell
