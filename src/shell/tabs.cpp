#include "shell/tabs.h"

#include <algorithm>
#include <cstdlib>

#include "model/base_marks.h"
#include "model/cp1251.h"
#include "model/nodes.h"
#include "model/registry.h"
#include "platform/platform.h"
#include "shell/file_commands.h"
#include "shell/messages.h"
#include "shell/table_commands.h"

namespace velk::shell {

namespace {

constexpr const char* kBase = kBaseWindowName;
constexpr const char* kSheet = kStoredBaseName;

bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }
bool StartsWith(const std::string& text, const char* part) { return text.rfind(part, 0) == 0; }
bool Parked(const std::string& name) { return name.find('.') != std::string::npos; }

// "New base" is the menu item and its tool button together, "Open base" too.
void SetNewBase(Session& s, bool on) { s.Shell.NewBase1.Enabled = s.Shell.NewBase.Enabled = on; }
void SetOpenBase(Session& s, bool on) { s.Shell.OpenBase1.Enabled = s.Shell.OPenBase.Enabled = on; }
void ReleaseFormulaButton(Session& s) {
  s.Shell.RadBut.Enabled = false;
  s.Shell.RadBut.Down = false;
}

// The context is CurWin's: the session holds its table.
bool ContextIsCurrent(const Session& s) {
  return s.CurWin && s.CurWin->FirstRow && s.FirstRow == s.CurWin->FirstRow;
}
// Loads and stores CurWin's context; a record without rows keeps the
// context of the table loaded before (it must not take that table's nodes).
void LoadAndStore(Session& s) {
  if (!s.CurWin || !s.CurWin->FirstRow) return;
  LoadContext(s);
  StoreContext(s);
}
void Load(Session& s) {
  if (s.CurWin && s.CurWin->FirstRow) LoadContext(s);
}

// The rows of the current base after its types row: the names row is TopRow,
// the types row the one after it.
int TopIndex(const Session& s) { return s.TopRow ? NodeIndex(s.TopRow) : 0; }
int LastIndex(const Session& s) { return s.LastRow ? NodeIndex(s.LastRow) : 0; }
bool HasRecords(const Session& s) { return ContextIsCurrent(s) && TopIndex(s) + 1 < LastIndex(s); }
bool WithoutRecords(const Session& s) { return ContextIsCurrent(s) && TopIndex(s) + 1 == LastIndex(s); }

// The body rows of a sheet, counted from its last row upwards to the header.
int BodyRows(const okno2& sheet) {
  int n = 0;
  for (const uzel* r = sheet.LastRow; r && r->HeadNo == 0; r = r->Prev) ++n;
  return n;
}

// Makes the record of the front window current and the front window the
// current window of the first record; the last record when none has its
// handle.
okno2* RecordOfFront(Session& s, TableWindows& w) {
  const int handle = w.FrontHandle();
  okno2* const found = RecordWithHandle(s, handle);
  s.CurWin = found ? found : s.LastWin;
  s.FirstWin->Handle = handle;
  return found;
}

TabSheet* Sheet(Session& s, int tabNo) {
  if (tabNo < 1 || tabNo > static_cast<int>(s.Shell.Tabs.size())) return nullptr;
  return &s.Shell.Tabs[static_cast<std::size_t>(tabNo - 1)];
}

// The file name of a record as a tab shows it: the file-name part of its
// file, else its name.
std::string FileNameLabel(const okno2& r) { return r.FileName.empty() ? Cp1251ToUtf8(r.Name) : FileNameOf(r.FileName); }
// A base pair's caption while the base is being defined, else the record's file name.
std::string BaseLabel(const okno2& base, const okno2& r) {
  if (base.Mode == kModeNewBaseFromOpen) return kNewBaseFromOpenCaption;
  if (base.Mode == kModeNewBase) return kNewBaseCaption;
  return FileNameLabel(r);
}

}  // namespace

int NextFreeTab(Session& s) {
  for (int n = 1; n <= kMaxTabNo; ++n)
    if (!s.Shell.TabSet.count(n)) {
      s.Shell.TabSet.insert(n);
      return n;
    }
  return -1;
}

void AssignTab(Session& s, TableWindows& w, int image, const std::string& caption) {
  if (!s.CurWin || s.CurWin->Name == kSheet) return;
  const int n = NextFreeTab(s);
  if (n < 0) return;
  s.CurWin->TabNo = n;
  SyncToTopWindow(s, w);
  if (TabSheet* sheet = Sheet(s, n)) {
    sheet->Image = image;
    sheet->Caption = caption;
    sheet->Visible = true;
    s.Shell.ActiveTab = n - 1;
  }
}

void FrontWindowOfActiveTab(Session& s, TableWindows& w) {
  if (!s.FirstWin) return;
  okno2* found = nullptr;
  if (s.Shell.ActiveTab >= 0)
    for (okno2* r = s.FirstWin->NextWin; r; r = r->NextWin)
      if (r->TabNo - 1 == s.Shell.ActiveTab) {
        found = r;
        break;
      }
  if (!found) {
    s.CurWin = s.LastWin;
    return;
  }
  s.CurWin = found;
  w.BringToFront(found->Handle);
  s.FirstWin->Handle = found->Handle;
  LoadAndStore(s);
}

void SyncToTopWindow(Session& s, TableWindows& w) {
  if (!s.FirstWin) return;
  RecordOfFront(s, w);
  ReleaseFormulaButton(s);
  if (s.CurWin->Name == kBase) {
    ActivateBase(s, w, kBase);
    return;
  }
  okno2* const window = s.CurWin;
  SetNewBase(s, RecordNamed(s, kBase) == nullptr);
  s.Shell.Table.Enabled = false;
  s.CurWin = window;
  Load(s);
}

int ParkActiveBase(Session& s) {
  okno2* const base = RecordNamed(s, kBase);
  if (!base) return -1;
  s.Menu.OpenBaseChecked = false;
  if (base->SubMode != kSubModeNoComputed) {
    // The formula button's state goes with the base.
    if (s.Shell.RadBut.Enabled) base->SubMode = s.Shell.RadBut.Down ? kSubModeFormulas : kSubModeValues;
    else ReleaseFormulaButton(s);
  }
  if (base->Mode == kModeNewBaseFromOpen) s.Menu.NewBaseChecked = false;
  base->Name = ParkedBaseName(base->Handle);
  okno2* const sheet = RecordNamed(s, kSheet);
  if (!sheet) return -1;
  sheet->Name = ParkedSheetName(base->Handle);
  return 0;
}

int ActivateBase(Session& s, TableWindows& w, const std::string& name) {
  if (!s.FirstWin) return -1;
  const std::size_t dot = name.find('.');
  if (dot != std::string::npos) {
    okno2* const base = RecordNamed(s, name);
    okno2* const sheet = RecordNamed(s, std::string(kSheet) + "." + name.substr(dot + 1));
    // A pair without its sheet is left as it is.
    if (!base || !sheet) return -1;
    base->Name = name.substr(0, dot);
    sheet->Name = kSheet;
    s.FirstWin->BaseState = BodyRows(*sheet) < 3 ? kBaseHasNoRecords : kBaseStateNone;
    s.CurWin = base;
    LoadAndStore(s);
    UpdateBaseButtons(s);
    s.Menu.OpenBaseChecked = true;
  } else {
    Load(s);
    UpdateBaseButtons(s);
  }
  // The formula button as the base left it: values (1) or formulas (12) shown.
  switch (s.CurWin->SubMode) {
    case kSubModeNoComputed:
      ReleaseFormulaButton(s);
      break;
    case kSubModeValues:
      s.Shell.RadBut.Enabled = true;
      s.Shell.RadBut.Down = false;
      w.SendToFront(kMsgFormulas, kSubModeValues);
      break;
    case kSubModeFormulas:
      s.Shell.RadBut.Enabled = true;
      s.Shell.RadBut.Down = true;
      w.SendToFront(kMsgFormulas, kSubModeFormulas);
      break;
    default:
      break;
  }
  return 0;
}

void UpdateBaseButtons(Session& s) {
  ShellState& sh = s.Shell;
  if (sh.BaseOpenCount > 1) SetNewBase(s, false);
  const int mode = s.CurWin ? s.CurWin->Mode : 0;
  if (s.BaseBuilding == 1) sh.Table.Enabled = !DefiningNewBase(mode);
  if (!ContextIsCurrent(s) || !s.TopRow || !s.LastRow) return;
  if (s.BaseBuilding == 0 && HasRecords(s)) sh.Table.Enabled = true;
  if (s.TopRow->Next && NodeIndex(s.LastRow) == NodeIndex(s.TopRow->Next)) sh.CutRow.Enabled = false;
}

namespace {

// The phases of the switch to the window of the active tab, by where it
// comes from and what was selected. Each returns the switch's status: 0, or
// -1 when a base pair was incomplete.

// The selected record again by its name, after a parking renamed others.
bool Reselect(Session& s, const std::string& selected) {
  okno2* const r = RecordNamed(s, selected);
  if (r) s.CurWin = r;
  return r != nullptr;
}

// From the active base to a parked one: the two change places.
int FromBaseToParkedBase(Session& s, TableWindows& w, const std::string& selected) {
  ParkActiveBase(s);
  if (!Reselect(s, selected)) return -1;
  const int status = ActivateBase(s, w, selected);
  if (status != 0) return status;
  s.CurWin = RecordNamed(s, kBase);
  Load(s);
  if (s.BaseBuilding == 0) {
    const bool none = WithoutRecords(s);
    SetNewBase(s, !none);
    s.Shell.Table.Enabled = !none;
  } else if (s.BaseBuilding == 1) {
    SetNewBase(s, false);
    s.Shell.Table.Enabled = true;
  }
  return 0;
}

// From the active base to a table: the base stays active.
void FromBaseToTable(Session& s, TableWindows& w) {
  FrontWindowOfActiveTab(s, w);
  Load(s);
  s.Shell.Table.Enabled = false;
  SetNewBase(s, false);
  ReleaseFormulaButton(s);
}

// To a parked base from elsewhere: an active base is parked first.
int ToParkedBase(Session& s, TableWindows& w, const std::string& selected) {
  if (RecordNamed(s, kBase)) ParkActiveBase(s);
  if (!Reselect(s, selected)) return -1;
  return ActivateBase(s, w, selected);
}

// To the active base from elsewhere.
void ToActiveBase(Session& s, TableWindows& w) {
  ActivateBase(s, w, kBase);
  if (DefiningNewBase(s.CurWin->Mode)) {
    if (s.BaseBuilding == 1) {
      SetNewBase(s, false);
      s.Shell.Table.Enabled = false;
    } else {
      SetNewBase(s, true);
    }
  } else {
    SetNewBase(s, s.BaseBuilding != 1);
    if (HasRecords(s)) s.Shell.Table.Enabled = true;
  }
}

// To a table from a table.
void ToTable(Session& s, TableWindows& w) {
  FrontWindowOfActiveTab(s, w);
  s.Shell.Table.Enabled = false;
  ReleaseFormulaButton(s);
}

}  // namespace

void SwitchToWindow(Session& s, TableWindows& w, int code, int& status, const std::string& previous) {
  status = 0;
  if (!s.FirstWin) return;
  if (code == 1) {
    FrontWindowOfActiveTab(s, w);
    return;
  }
  if (code == 22) {
    status = ParkActiveBase(s);
    return;
  }
  if (code != 123) return;

  if (ContextIsCurrent(s)) StoreContext(s);
  FrontWindowOfActiveTab(s, w);
  const std::string selected = s.CurWin ? s.CurWin->Name : std::string();
  if (previous == kBase && selected != kBase) {
    if (Parked(selected)) status = FromBaseToParkedBase(s, w, selected);
    else FromBaseToTable(s, w);
  } else if (Parked(selected)) {
    status = ToParkedBase(s, w, selected);
  } else if (selected == kBase) {
    ToActiveBase(s, w);
  } else {
    ToTable(s, w);
  }
  if (status != 0) return;
  w.SendToFront(kMsgTabChanged, 0);
}

void TabChange(Session& s, TableWindows& w) {
  if (!s.FirstWin || !s.CurWin) return;
  int status = 0;
  const std::string previous = s.CurWin->Name;
  SwitchToWindow(s, w, 123, status, previous);
  if (status != 0) return;
  w.SendToFront(kMsgTabChanged, s.CurWin->Mode);
  w.SendToFront(kMsgRepaint, kRepaintFull);
}

TabLabel TabCaption(const Session& s, okno2& r) {
  const std::string& name = r.Name;
  // The active base: its sheet and its window share the window's tab.
  if (name == kSheet)
    if (okno2* base = RecordNamed(s, kBase)) return {base, BaseLabel(*base, r)};
  if (name == kBase && RecordNamed(s, kSheet)) return {&r, BaseLabel(r, r)};
  // A base parked while a new base is defined from it.
  // Its tab is the definition's window, whose handle the name carries; that
  // window may itself be parked while another base is active.
  if (StartsWith(name, kSetAsideSheetPrefix) || StartsWith(name, kSetAsideBasePrefix)) {
    okno2* const window = RecordWithHandle(s, std::atoi(name.c_str() + name.find('.') + 1));
    const bool defining = window && (window->Name == kBase || window->Name == ParkedBaseName(window->Handle));
    return {defining ? window : nullptr, kNewBaseCaption};
  }
  // A parked base: the sheet decides the label of the pair.
  if (StartsWith(name, kParkedSheetPrefix))
    if (okno2* base = RecordNamed(s, std::string(kBase) + name.substr(4))) return {base, BaseLabel(*base, r)};
  return {&r, FileNameLabel(r)};
}

std::string NameAfterClose(Session& s) {
  okno2* const first = s.FirstWin;
  if (!first || !s.CurWin) return {};
  okno2* const p = first->TabNo == 1 ? first : first->NextWin;
  // The window after p when p is the record after the first.
  auto afterP = [&]() -> std::string {
    if (!p || p != first->NextWin) return {};
    return p->NextWin ? p->NextWin->Name : first->Name;
  };
  if (s.CurWin->Name != kBase) return RecordNamed(s, kBase) ? std::string(kBase) : afterP();

  // The active base closes: a parked base is shown next, else the first
  // other window.
  okno2* q = first->NextWin;
  while (q && (q->Name == kSheet || q->Name == kBase)) q = q->NextWin;
  if (!q) return afterP();
  for (const okno2* r = q; r; r = r->NextWin) {
    if (!Contains(r->Name, kParkedSheetPrefix)) continue;
    const std::string wanted = std::string(kBase) + r->Name.substr(r->Name.find('.'), 20);
    // A failed search ends at the last record.
    const okno2* base = RecordNamed(s, wanted);
    return base ? base->Name : s.LastWin->Name;
  }
  return q->Name;
}

void RebuildTabs(Session& s, const std::string& after) {
  ShellState& sh = s.Shell;
  // Every sheet from `from` on loses its caption and its tab.
  auto hideFrom = [&](int from) {
    for (int t = from; t <= static_cast<int>(sh.Tabs.size()); ++t) {
      TabSheet* sheet = Sheet(s, t);
      sheet->Caption.clear();
      sheet->Visible = false;
    }
  };
  if (!s.FirstWin || !s.FirstWin->NextWin) {
    sh.TabSet.clear();
    hideFrom(1);
    return;
  }
  okno2* target = RecordNamed(s, kBase);
  if (!target) target = RecordNamed(s, after);
  if (!target) target = s.LastWin;

  sh.TabSet.clear();
  int t = 1;
  // A window labelled in this pass carries its new number negated.
  for (okno2* r = s.FirstWin->NextWin; r; r = r->NextWin) {
    if (r->TabNo < 0) continue;
    const TabLabel label = TabCaption(s, *r);
    okno2* const window = label.Window;
    if (!window || window->TabNo < 0) continue;
    TabSheet* sheet = t <= kMaxTabNo ? Sheet(s, t) : nullptr;
    if (!sheet) {
      window->TabNo = 0;  // every number is given out: no tab
      continue;
    }
    sh.TabSet.insert(t);
    sh.ActiveTab = t - 1;
    sheet->Image = Contains(window->Name, kBase) ? kBaseImage : kTableImage;
    sheet->Caption = label.Caption;
    sheet->Visible = true;
    window->TabNo = -t;
    ++t;
  }
  for (okno2* r = s.FirstWin->NextWin; r; r = r->NextWin)
    if (r->TabNo < 0) r->TabNo = -r->TabNo;
  // The sheets no window has now: a window closed by the close command keeps
  // no stale sheet either.
  hideFrom(t);
  s.CurWin = target;
  if (target->TabNo > 0) sh.ActiveTab = target->TabNo - 1;
}

void CloseButton(Session& s, TableWindows& w) {
  if (!s.FirstWin) return;
  s.Shell.MayClose = 0;
  w.SendToFront(kMsgCloseRequest, 0);
  if (s.Shell.MayClose == 1) {
    // The close request made the closing window current.
    RecordOfFront(s, w);
    const std::string after = NameAfterClose(s);
    RecordOfFront(s, w);
    // A base window's closing itself gives back the count of open bases
    // and ends a definition (CloseWindowRecord), whichever command closes it.
    if (s.CurWin->Name != kBase && s.Shell.BaseOpenCount < 2 && s.BaseBuilding == 0) SetNewBase(s, true);
    w.CloseFront();
    RebuildTabs(s, after);
  }
  if (s.FirstWin->TabNo > 0) {
    FrontWindowOfActiveTab(s, w);
    const std::string name = s.CurWin->Name;
    if (Parked(name) || name == kBase) ActivateBase(s, w, name);
    else SyncToTopWindow(s, w);
    w.SendToFront(kMsgRepaint, kRepaintFull);
  }
}

bool CloseQuery(Session& s, TableWindows& w) {
  const int open = w.Count();
  for (int i = 0; i < open; ++i) {
    const platform::MsgAnswer answer =
        s.Messages().Show(platform::MsgIcon::Confirmation, platform::MsgButtons::OkCancel, kCloseFormQuestion);
    if (answer != platform::MsgAnswer::Ok) return false;
    const int before = w.Count();
    CloseButton(s, w);
    // A window that stayed open (the user cancelled its save question)
    // keeps the main window open: its changes are not lost.
    if (w.Count() >= before) return false;
  }
  return true;
}

void IdleUpdate(Session& s, int windows) {
  ShellState& sh = s.Shell;
  const bool any = windows > 0;
  const bool base = s.CurWin && s.CurWin->Name == kBase;
  sh.FileSave1.Enabled = sh.SaveAs1.Enabled = any && !base;
  if (sh.BaseOpenCount > 1) SetNewBase(s, false);
  sh.Print1.Enabled = sh.Print.Enabled = false;
  if (any) {
    sh.TabStripVisible = true;
    sh.Print1.Enabled = sh.Print.Enabled = true;
    if (!base) {
      sh.Calcul.Enabled = true;
      sh.RadBut.Enabled = false;
    } else {
      sh.Calcul.Enabled = false;
    }
    return;
  }
  sh.TabStripVisible = false;
  for (CommandState* c : {&sh.Table, &sh.Calcul, &sh.RadBut, &sh.NewRow, &sh.NewCol, &sh.CutRow, &sh.CutCol,
                          &sh.InputBut, &sh.Print1, &sh.Print})
    c->Enabled = false;
  if (s.FirstWin) s.FirstWin->Handle = 0;
  sh.Open.Enabled = sh.FileOpen1.Enabled = true;
  SetNewBase(s, true);
  SetOpenBase(s, true);
}

}  // namespace velk::shell
