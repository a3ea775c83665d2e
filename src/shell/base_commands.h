// The main window's base commands: a new base, opening a base file, the
// table copy of the active base, the buttons that forward general input, the
// formula display and the calculation to the active table window, the close
// request of a base window and the close command. Plain computations over
// the session and the table windows; the widgets only mirror the state they
// leave.
//
// An open base is two records, the base window "GNRL" and its stored-base
// sheet "TCTB"; a base opened while another is active parks the active one
// first (shell/tabs.h).
#pragma once

#include <string>

#include "model/session.h"
#include "platform/table_windows.h"

namespace velk::shell {

using platform::TableWindows;

// A file chosen by the open-base command that is no base file.
inline constexpr const char* kNotABaseMessage = "Это не база данных.";
// The captions the base commands give their windows and tabs (a new base
// window and its tab are "New DataBase", kNewBaseCaption of shell/tabs.h).
inline constexpr const char* kReadBaseCaption = "Read DataBase";
inline constexpr const char* kAsNewBaseTabCaption = "As NewBD";
inline constexpr const char* kTableFromBaseCaption = " Table from DB";
inline constexpr const char* kTableFromBaseSuffix = "[TableSheet from DB]";

// The path names a base file: its extension, blanks trimmed, is ".bdt" in
// any letter case.
bool IsBaseFile(const std::string& path);

// The new-base command. With an opened base active (its "Открыть базу"
// check mark set) a new base is defined from it (Mode 110, the tab "As
// NewBD", the window's $413 with wParam 2); an opened base without records
// only gets its buttons refreshed. Otherwise a stored-base sheet "TCTB"
// (a work sheet) and a base window "GNRL" laid out for the definition
// (Mode 10, NewFlag 26, tab "New DataBase"). Refused silently while another
// base is active without its check mark (it is being defined).
void NewBase(Session& s, TableWindows& w);

// The open-base command: the open dialog with the filter of base files,
// then OpenBase with the chosen path. A cancelled dialog only repaints.
void OpenBaseCommand(Session& s, TableWindows& w);
// Opens the base file at `path` as the open-base command does after its
// dialog: a base already open is switched to instead of being opened twice;
// otherwise the active base is parked, the file read into a new stored-base
// sheet and a base window "GNRL" made and filled from it ($412). False when
// nothing was opened: another extension (kNotABaseMessage), or a file that
// could not be read as a base (the reader has said why; CurPath is cleared
// and a base parked for it is active again).
bool OpenBase(Session& s, TableWindows& w, const std::string& path);

// The table copy of the active base ("Табличная копия  базы"): the records
// the base window shows, copied into a new table window "Wnd" + handle with
// the caption "...[TableSheet from DB]" and a tab. Nothing unless the base
// window is current and a window is open.
void TableCopyOfBase(Session& s, TableWindows& w);

// The forwarding buttons: general input ($408, then a repaint), the formula
// display ($409) and the calculation ($414, only outside a base window).
void GeneralInputButton(Session& s, TableWindows& w);
void FormulaButton(Session& s, TableWindows& w);
void CalculateButton(Session& s, TableWindows& w);

// The close request of the base window with `handle` (CurWin, its context
// stored): sets s.Shell.MayClose. A modified base asks "Сохранить изменения
// в " + caption + "?": Yes saves it as general input does before a close
// ($408 with wParam 11) and lets the window close only when the save
// cleared its Modified mark; No lets it close with its edits dropped (the
// base file is left as it was); Cancel keeps it. A base being defined from
// an open one (Mode 110) ends the definition instead of closing, unless Yes
// saved the new base.
void CloseRequestBase(Session& s, TableWindows& w, int handle);

// The close command "&Закрыть": the front window's close request, then,
// unless the user kept the window, it closes and its tab is freed (the
// other tabs keep their numbers); the window now in front becomes current
// (a parked base is activated) and is repainted.
void CloseCommand(Session& s, TableWindows& w);

}  // namespace velk::shell
