#include "shell/file_commands.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "files/velk_format.h"
#include "model/base_marks.h"

namespace velk::shell {

namespace {

std::string UpperAscii(std::string t) {
  for (char& c : t)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return t;
}

std::string TrimBlanks(const std::string& t) {
  const std::size_t b = t.find_first_not_of(' ');
  if (b == std::string::npos) return std::string();
  return t.substr(b, t.find_last_not_of(' ') - b + 1);
}

// A path as the registry remembers it: absolute and without "." or "..".
std::string Normalized(const std::string& path) {
  std::error_code ec;
  const std::filesystem::path full = std::filesystem::absolute(std::filesystem::path(path), ec);
  return (ec ? std::filesystem::path(path) : full).lexically_normal().string();
}

std::string& CaptionOf(Session& s, const okno2& w) { return s.Shell.Windows[w.Handle].Caption; }

// The header fields a write may change, and the binding a save dialog may
// have given the window just before the write.
struct RecordFields {
  std::string Name;
  std::uint8_t NewFlag = 0;
  int TabNo = 0, Left = 0, Top = 0, ViewCols = 0, ViewRows = 0, CreateMode = 0;

  static RecordFields Of(const Session& s, const okno2& w) {
    return {w.Name, w.NewFlag, w.TabNo, w.Left, w.Top, w.ViewCols, w.ViewRows, s.CreateMode};
  }
  void RestoreInto(Session& s, okno2& w) const {
    w.Name = Name;
    w.NewFlag = NewFlag;
    w.TabNo = TabNo;
    w.Left = Left;
    w.Top = Top;
    w.ViewCols = ViewCols;
    w.ViewRows = ViewRows;
    s.CreateMode = CreateMode;
  }
};

struct Binding {
  std::string FileName, Caption, DisplayName;

  static Binding Of(Session& s, okno2& w) { return {w.FileName, CaptionOf(s, w), s.DisplayName}; }
  void RestoreInto(Session& s, okno2& w) const {
    w.FileName = FileName;
    CaptionOf(s, w) = Caption;
    s.DisplayName = DisplayName;
  }
};

// Binds the window to the file a save dialog chose: its file name, its
// caption and the display name.
void BindToFile(Session& s, okno2& w, const std::string& path) {
  w.FileName = path;
  s.DisplayName = FileNameOf(path);
  CaptionOf(s, w) = s.DisplayName;
}

// The save dialog with the extension rules and the overwrite question. False
// when the dialog was cancelled or the user would not overwrite.
bool ChooseSavePath(Session& s, const char* filter, const std::string& proposed, std::string& path) {
  std::string chosen = proposed;
  if (!s.Platform().Dialogs().SaveFile(filter, chosen)) return false;
  path = SavePathFor(Normalized(chosen));
  return ConfirmOverwrite(s, path);
}

// The window of a table that has never been saved gets the view of a
// window record the reader will set up again; the first save ends its
// new state.
void EndNewState(Session& s, okno2& w) {
  if (w.NewFlag == 26) {
    s.CreateMode = kAdoptRecord;
    w.NewFlag = 0;
  }
}

void PlaceForm(okno2& w, FormPosition& pos) {
  pos.Left = std::max(0, pos.Left);
  pos.Top = std::max(0, pos.Top);
  w.Left = pos.Left;
  w.Top = pos.Top;
}

void WorkSheetView(okno2& w) {
  w.Left = 0;
  w.Top = 0;
  w.ViewCols = kWorkSheetView;
  w.ViewRows = kWorkSheetView;
}

}  // namespace

std::string FileNameOf(const std::string& path) { return std::filesystem::path(path).filename().string(); }

std::string ExtensionOf(const std::string& path) {
  const std::string name = FileNameOf(path);
  const std::size_t dot = name.find_last_of('.');
  return dot == std::string::npos ? std::string() : name.substr(dot);
}

std::string SavePathFor(const std::string& chosen) {
  const std::string ext = ExtensionOf(chosen);
  if (ext.empty()) return chosen + ".orv";
  if (UpperAscii(TrimBlanks(ext)) == ".ORV") return chosen;
  return chosen.substr(0, chosen.size() - ext.size()) + ".orv";
}

bool ConfirmOverwrite(Session& s, const std::string& path) {
  std::error_code ec;
  if (!std::filesystem::exists(std::filesystem::path(path), ec)) return true;
  s.Platform().Screen().Beep();
  return s.Messages().Show(platform::MsgIcon::Warning, platform::MsgButtons::YesNoCancel, kOverwriteQuestion) ==
         platform::MsgAnswer::Yes;
}

bool WriteTableFile(Session& s, SaveLayout layout, const std::string& path, FormPosition& pos) {
  okno2& w = *s.CurWin;
  const RecordFields before = RecordFields::Of(s, w);
  const bool workSheet = w.Kind == kKindWorkSheet;
  switch (layout) {
    case SaveLayout::Save:
      // A table file keeps the pixel client size where a record keeps its view.
      if (workSheet) {
        WorkSheetView(w);
      } else {
        PlaceForm(w, pos);
        w.ViewCols = w.ClientW;
        w.ViewRows = w.ClientH;
        EndNewState(s, w);
        w.Name.clear();
      }
      break;
    case SaveLayout::SaveAs:
      PlaceForm(w, pos);
      w.ViewCols = w.ClientW;
      w.ViewRows = w.ClientH;
      EndNewState(s, w);
      if (!workSheet) w.Name.clear();
      break;
    case SaveLayout::OnClose:
      if (workSheet || w.Kind == 30) {
        WorkSheetView(w);
      } else {
        PlaceForm(w, pos);
        w.ViewCols = (w.ClientW - 16) / std::max(1, s.CharWidth);
        w.ViewRows = (w.ClientH - 16) / std::max(1, s.LineHeight);
        EndNewState(s, w);
      }
      break;
  }
  w.TabNo = 0;
  s.CurPath = path;
  const WriteResult written = WriteVelkFile(s, path);
  if (!written.ok) {
    // Nothing was written: the window stays as it was, still changed.
    before.RestoreInto(s, w);
    s.Messages().ReportError(written.error);
    return false;
  }
  w.Modified = 0;
  if (layout != SaveLayout::OnClose) {
    w.Name = before.Name;
    w.TabNo = before.TabNo;
    w.ViewCols = before.ViewCols;
    w.ViewRows = before.ViewRows;
  }
  return true;
}

bool SaveTable(Session& s, FormPosition& pos) {
  okno2& w = *s.CurWin;
  const Binding before = Binding::Of(s, w);
  std::string path = w.FileName;
  if (path.empty()) {
    if (!ChooseSavePath(s, kSaveFilter, std::string(), path)) return false;
    BindToFile(s, w, path);
  }
  s.CurPath = path;
  if (!WriteTableFile(s, SaveLayout::Save, path, pos)) {
    before.RestoreInto(s, w);
    return false;
  }
  w.FileName = path;
  if (w.TabNo >= 1 && w.TabNo <= static_cast<int>(s.Shell.Tabs.size()))
    s.Shell.Tabs[static_cast<std::size_t>(w.TabNo - 1)].Caption = FileNameOf(path);
  return true;
}

bool SaveTableAs(Session& s, FormPosition& pos) {
  std::string path;
  if (!ChooseSavePath(s, kSaveAsFilter, s.CurWin->FileName, path)) return false;
  // The table stays bound to its former file.
  return WriteTableFile(s, SaveLayout::SaveAs, path, pos);
}

void CloseRequestTable(Session& s, FormPosition& pos) {
  s.Shell.MayClose = 0;
  okno2& w = *s.CurWin;
  if (!w.Modified) {
    s.Shell.MayClose = 1;
    return;
  }
  const platform::MsgAnswer answer =
      s.Messages().Show(platform::MsgIcon::Confirmation, platform::MsgButtons::YesNoCancel,
                        std::string(kSaveChangesQuestion) + CaptionOf(s, w) + "?");
  if (answer == platform::MsgAnswer::No) {
    w.Modified = 0;
    s.Shell.MayClose = 1;
    return;
  }
  if (answer != platform::MsgAnswer::Yes) return;  // Cancel: the window stays

  const Binding before = Binding::Of(s, w);
  std::string path = w.FileName;
  if (path.empty()) {
    // A cancelled dialog or a No to the overwrite question keeps the window
    // open and changed.
    if (!ChooseSavePath(s, kSaveFilter, std::string(), path)) return;
    BindToFile(s, w, path);
  }
  if (!WriteTableFile(s, SaveLayout::OnClose, path, pos)) {
    before.RestoreInto(s, w);
    return;
  }
  w.FileName = path;
  s.Shell.MayClose = 1;
}

}  // namespace velk::shell
