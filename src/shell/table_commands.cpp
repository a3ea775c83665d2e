#include "shell/table_commands.h"

#include <algorithm>
#include <filesystem>

#include "files/velk_format.h"
#include "model/base_marks.h"
#include "model/editing.h"
#include "model/registry.h"
#include "shell/file_commands.h"
#include "shell/layout.h"
#include "shell/messages.h"
#include "shell/tabs.h"

namespace velk::shell {

namespace {

// The path with the extension of its file name replaced by `ext` (appended
// when the name has none).
std::string WithExtension(const std::string& path, const std::string& ext) {
  const std::size_t slash = path.find_last_of('/');
  const std::size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path + ext;
  return path.substr(0, dot) + ext;
}

std::string UpperAscii(std::string t) {
  for (char& c : t)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return t;
}

void RemoveRecord(Session& s, const std::string& name) {
  char op = 'O';
  WinListOp(s, op, name, nullptr);
}

// The window's handle in its record and as the first record's current window.
void StoreHandle(Session& s, int handle) {
  s.CurWin->Handle = handle;
  if (s.FirstWin) s.FirstWin->Handle = handle;
}

void SetUpGeometry(Session& s) { SetUpWindowGeometry(s, s.Shell.ChildClientW, s.Shell.ChildClientH); }

void SetUpNewWindow(Session& s, int handle) {
  // A table window made while a base window is current gets a record of its
  // own holding the standard new table.
  if (s.CurWin && s.CurWin->Name == kBaseWindowName) {
    CreateWindowRecord(s, 1);
    if (!s.FirstRow) InitStandardTable(s);
    SetUpGeometry(s);
    s.CreateMode = kAdoptRecord;
    s.CurWin->NewFlag = 0;
    StoreHandle(s, handle);
    StoreContext(s);
    return;
  }
  CreateWindowRecord(s, 1);
  InitStandardTable(s);
  s.CurWin->Kind = kKindTable;
  SetUpGeometry(s);
  if (s.Menu.NewBaseChecked || s.Menu.OpenBaseChecked) {
    // A base starts with a further body row; a new base also with a further column.
    auto firstColumn = [&s] {
      s.CurCol = s.FirstCol;
      s.CursorX = s.FirstCol->StartPos + 1;
    };
    firstColumn();
    InsertRow(s, kInsertNode);
    firstColumn();
    if (s.Menu.NewBaseChecked) {
      int result = 0;
      InsertColumn(s, result);
      firstColumn();
    }
  }
  s.CreateMode = kAdoptRecord;
  s.CurWin->NewFlag = 0;
  StoreHandle(s, handle);
  StoreContext(s);
}

void SetUpOpenedWindow(Session& s, int handle) {
  // The record the reader filled is adopted as it is. Its AddrLines stay with
  // it: they are part of the file and go back into it when the table is saved.
  if (s.Menu.OpenBaseChecked) s.CurWin->Kind = kKindTable;
  SetUpGeometry(s);
  StoreHandle(s, handle);
  if (s.CurWin->FirstRow) {
    LoadContext(s);
    StoreContext(s);
  }
}

}  // namespace

bool CheckSystemFile(Session& s) {
  s.Shell.BaseOpenCount = 0;
  ResetRegistry(s);
  CreateWindowRecord(s, 1);
  s.CurPath = std::filesystem::absolute("VelkSys.cfg").string();
  if (ReadVelkFile(s, s.CurPath) != kReadOk) {
    s.Messages().Inform(kNoConfigMessage);
    RemoveRecord(s, s.CurWin->Name);
    return false;
  }
  // Nothing read from the file is kept: it only has to exist and be a VELK file.
  s.CurWin->Name = "Sys";
  s.CurWin->Kind = kKindTable;
  RemoveRecord(s, "Sys");
  return true;
}

std::string TablePathFor(const std::string& path) {
  std::string full = std::filesystem::absolute(std::filesystem::path(path)).lexically_normal().string();
  const std::string name = FileNameOf(full);
  const std::size_t dot = name.find_last_of('.');
  if (dot != std::string::npos && UpperAscii(name.substr(dot)) == ".ORV") return full;
  return WithExtension(full, ".ORV");
}

void SetUpWindowRecord(Session& s, int handle) {
  if (s.CreateMode == kCreateOwnRecord) SetUpNewWindow(s, handle);
  else SetUpOpenedWindow(s, handle);
}

void NewTable(Session& s, TableWindows& w) {
  s.CreateMode = kCreateOwnRecord;
  const int handle = w.Create("New Table");
  okno2& rec = *s.CurWin;
  s.FirstWin->TabNo += 1;
  rec.Name = "Wnd" + std::to_string(rec.Handle);
  s.Shell.Windows[handle].Caption = rec.Name + "[New TableSheet]";
  rec.NewFlag = 26;
  rec.FileName.clear();
  w.SendToMain(kMainButtonStates, 1, 0);
  AssignTab(s, w, kTableImage, "New T" + std::to_string(rec.Handle));
  w.Send(handle, kMsgRepaint, kRepaintAfterOpen);
}

bool OpenTable(Session& s, TableWindows& w, const std::string& path) {
  s.CreateMode = kAdoptRecord;
  s.CurPath = std::filesystem::absolute(std::filesystem::path(path)).lexically_normal().string();
  const std::string bound = TablePathFor(s.CurPath);
  s.DisplayName = FileNameOf(bound);
  const std::string displayName = s.DisplayName;

  // A file that is open already: its window comes to the front.
  if (FindWindowByFile(s, bound)) {
    s.OpenBaseMode = 0;
    okno2* rec = s.CurWin;
    if (rec->FirstRow) {
      LoadContext(s);
      StoreContext(s);
    }
    if (rec->TabNo > 0) s.Shell.ActiveTab = rec->TabNo - 1;
    const int handle = rec->Handle;
    if (w.IsOpen(handle)) {
      if (rec->TabNo > 0) {
        // The switch a change to its tab makes.
        int status = 0;
        SwitchToWindow(s, w, 123, status, rec->Name);
      } else {
        // A window without a tab is brought forward directly.
        w.BringToFront(handle);
        SyncToTopWindow(s, w);
        w.Send(handle, kMsgTabChanged, 0);
      }
      w.Send(handle, kMsgRepaint, kRepaintFull);
    }
    return true;
  }

  CreateWindowRecord(s, 1);
  const std::uint8_t result = ReadVelkFile(s, s.CurPath);
  s.CurPath = bound;
  if (result != kReadOk) {
    RemoveRecord(s, s.CurWin->Name);
    return false;
  }
  okno2* rec = s.CurWin;
  if (!rec->FirstRow || rec->FirstRow->HeadNo == 0) {
    s.Messages().Inform(std::string(kNoHeaderMessage) + displayName + kNoHeaderMessageEnd);
    RemoveRecord(s, rec->Name);
    return false;
  }
  // A base file read as a table is an ordinary table.
  if (rec->Name.find(kStoredBaseName) != std::string::npos) {
    rec->Name.clear();
    rec->Kind = kKindTable;
  }
  rec->FileName = bound;
  rec->NewFlag = 0;
  const int handle = w.Create(displayName);
  s.FirstWin->TabNo += 1;
  rec->Name = "Wnd" + std::to_string(rec->Handle);
  s.Shell.New.Enabled = true;
  w.SendToMain(kMainButtonStates, 2, 0);
  AssignTab(s, w, kTableImage, displayName);
  w.Send(handle, kMsgRepaint, kRepaintAfterOpen);
  return true;
}

void CloseWindowRecord(Session& s, int handle) {
  if (okno2* const mine = RecordWithHandle(s, handle)) {
    s.CurWin = mine;
    if (mine->Name == kBaseWindowName) {
      // A base window closes: its stored-base sheet goes with it, and the
      // base is no longer counted among the open ones (a new base counts
      // only from its first save on).
      s.Menu.OpenBaseChecked = false;
      s.Shell.RadBut.Down = false;
      if (mine->Mode != kModeNewBase) s.Shell.BaseOpenCount = std::max(0, s.Shell.BaseOpenCount - 1);
      if (s.BaseBuilding == 1) {
        // The definition of a new base ends with its window.
        s.BaseBuilding = 0;
        s.Menu.NewBaseChecked = false;
        s.Shell.OpenBase1.Enabled = s.Shell.OPenBase.Enabled = true;
        s.Shell.NewBase1.Enabled = s.Shell.NewBase.Enabled = true;
      }
      if (!FindWindow(s, kStoredBaseName)) RemoveRecord(s, kStoredBaseName);
      s.CurWin = mine;
      s.Shell.FileNew1.Enabled = true;
      s.Shell.New.Enabled = true;
    }
    // Remove this window's own record, even when an earlier record has the
    // same name.
    std::string name = mine->Name;
    if (FindWindow(s, name) || s.CurWin != mine) {
      name = "Wnd" + std::to_string(handle) + " closing";
      mine->Name = name;
    }
    RemoveRecord(s, name);
    okno2* const first = s.FirstWin;
    if (first && first->NextWin) {
      first->TabNo = std::max(0, first->TabNo - 1);
      first->Handle = s.CurWin ? s.CurWin->Handle : 0;
    } else {
      if (first) first->TabNo = 0;
      if (s.CurWin) s.CurWin->Handle = 0;
      s.Shell.FileNew1.Enabled = true;
      s.Shell.New.Enabled = true;
    }
  }
  s.Shell.Windows.erase(handle);
}

}  // namespace velk::shell
