/*
 * Moves a table between the session and CSV files and supplies the footer texts and PDF path for
 * printing. Export reads the current record and changes nothing in it. Import fills a new record
 * first and opens a window on it only once the file has been read, so a bad file never shows a
 * window.
 */
#include "shell/data_exchange.h"

#include <filesystem>

#include "calc/numbers.h"
#include "model/registry.h"
#include "shell/file_commands.h"
#include "shell/messages.h"
#include "shell/table_commands.h"
#include "shell/tabs.h"

namespace velk::shell {

// Without a current record, or with one that has no rows, it returns false and reports nothing.
bool ExportCurrentCsv(Session& s, const std::string& path, const CsvExportOptions& o) {
  if (!s.CurWin || !s.CurWin->FirstRow) return false;
  std::string error;
  if (!ExportCsvFile(s, *s.CurWin, path, o, error)) {
    s.Messages().ReportError(error);
    return false;
  }
  return true;
}

bool ImportCsvTable(Session& s, platform::TableWindows& w, const std::string& path, const CsvImportOptions& o) {
  CreateWindowRecord(s, 1);
  okno2* rec = s.CurWin;
  std::string error;
  if (!ImportCsvFile(s, path, o, error)) {
    // The record was made before the read, so a failed import has to take it out of the list
    // again.
    char op = 'O';
    WinListOp(s, op, rec->Name, nullptr);
    s.Messages().Inform(error);
    return false;
  }
  const std::string name = FileNameOf(path);
  s.CreateMode = kAdoptRecord;
  const int handle = w.Create(name);
  s.FirstWin->TabNo += 1;
  rec->Name = "Wnd" + std::to_string(rec->Handle);
  s.Shell.Windows[handle].Caption = rec->Name + "[" + name + "]";
  // Not yet a table file: saving asks where to, closing asks whether to.
  rec->NewFlag = 26;
  // While FileName is empty, PrintName falls back to the caption set above.
  rec->FileName.clear();
  rec->Modified = 1;
  s.Shell.New.Enabled = true;
  w.SendToMain(kMainButtonStates, 1, 0);
  AssignTab(s, w, kTableImage, name);
  w.Send(handle, kMsgRepaint, kRepaintAfterOpen);
  return true;
}

std::string PrintName(const Session& s, const okno2& win) {
  if (!win.FileName.empty()) return FileNameOf(win.FileName);
  const auto it = s.Shell.Windows.find(win.Handle);
  return it != s.Shell.Windows.end() ? it->second.Caption : win.Name;
}

std::string PrintDate(Session& s) { return DateToText(s.Formats, DateOnly(CurrentDateTime(s))); }

// Only the last extension is replaced: "a.b.orv" gives "a.b.pdf"; an empty path stays empty.
std::string PdfPathFor(const std::string& tablePath) {
  if (tablePath.empty()) return std::string();
  std::filesystem::path p(tablePath);
  p.replace_extension(".pdf");
  return p.string();
}

}  // namespace velk::shell
