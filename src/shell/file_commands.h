// The table file commands as plain computations over the session: the
// extension rules of a saved table, the overwrite question, writing a window
// record with the header fields a table file keeps, and the flows of the
// save, save-as and close-request commands. The main window and the table
// window call these with the window's position and repaint afterwards; the
// dialogs and questions go through the platform.
//
// Writing never leaves a window in a state it was not in: when a dialog is
// cancelled, a question answered No or a write fails, the record keeps its
// name, tab, view size, file name, caption and Modified mark as before.
#pragma once

#include <string>

#include "model/session.h"

namespace velk::shell {

// Dialog filters of the file commands, as they pass them.
inline constexpr const char* kOpenTableFilter = "ORV Files (*.orv|*.ORV|*.bdt|*.BDT";
inline constexpr const char* kOpenBaseFilter = "BDT Files *.bdt|*.BDT";
inline constexpr const char* kSaveFilter = "ORV Files (*.orv)";
inline constexpr const char* kSaveAsFilter = "ORV Files (*.orv|*.ORV";

inline constexpr const char* kOverwriteQuestion = "Файл с таким именем есть.Переписать?";
// The close request's question is this text, the window's caption and "?".
inline constexpr const char* kSaveChangesQuestion = "Сохранить изменения в ";

// The file-name part of a path.
std::string FileNameOf(const std::string& path);
// The extension of the file-name part, from its last '.' on ("" when it has none).
std::string ExtensionOf(const std::string& path);

// The path a table is saved to for a name chosen in a save dialog: a name
// whose extension (blanks trimmed, compared without regard to case) is ".orv"
// stays as it is; one without an extension gets ".orv" appended; any other
// extension is replaced by ".orv". The folder part is kept as chosen.
std::string SavePathFor(const std::string& chosen);

// When a file `path` exists: beeps and asks the overwrite question (Yes, No,
// Cancel). True when the file may be written: it does not exist, or Yes.
bool ConfirmOverwrite(Session& s, const std::string& path);

// Where a table window's form lies in the main window's client area. The
// commands move a window with a negative left or top to 0.
struct FormPosition {
  int Left = 0;
  int Top = 0;
};

// How the header fields of a window record are prepared for the write.
enum class SaveLayout {
  Save,     // the save command: view size in pixels, name emptied, restored after
  SaveAs,   // save as: the same for every kind, the name kept for a work sheet
  OnClose,  // saving on close: view size in characters, name kept, not restored
};

// Writes CurWin (its context stored) to `path`: prepares the header fields
// by `layout`, writes (TabNo 0 in the file), then Modified := 0 and the
// fields the layout restores get their values back. A failed write shows the
// system's error text and leaves every field as it was before the call
// (Modified still set); false then.
bool WriteTableFile(Session& s, SaveLayout layout, const std::string& path, FormPosition& pos);

// The save command on CurWin (the record of the active table window, its
// context stored): to its file, or through the save dialog, the extension
// rules and the overwrite question for a table that has none yet. True when
// the file was written. The caller repaints the window.
bool SaveTable(Session& s, FormPosition& pos);

// Save as on CurWin: the save dialog, the extension rules, no overwrite
// question; the table stays bound to its former file. True when written.
bool SaveTableAs(Session& s, FormPosition& pos);

// The close request of a table window on CurWin: asks whether to save a
// changed table, saves it, and sets s.Shell.MayClose (1 the window may close,
// 0 keep it). A cancelled question or dialog, a No to the overwrite question
// and a failed write keep the window open and changed.
void CloseRequestTable(Session& s, FormPosition& pos);

}  // namespace velk::shell
