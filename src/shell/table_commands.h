// The main window's commands that make table windows, and what a table
// window does with the records when it is made and when it closes: plain
// computations over the session and the table windows, the widgets only
// mirroring the state they leave.
#pragma once

#include <string>

#include "model/session.h"
#include "platform/table_windows.h"

namespace velk::shell {

using platform::TableWindows;

// The message that ends the start-up when VelkSys.cfg is missing or bad.
inline constexpr const char* kNoConfigMessage = "  НЕ найден файл :VelkSys.cfg  ";
// The start of the message that refuses a table without header rows, which
// the table window cannot show (it shows the body below the header); the
// file's name and kNoHeaderMessageEnd follow.
inline constexpr const char* kNoHeaderMessage = "Таблица ";
inline constexpr const char* kNoHeaderMessageEnd =
    " не открыта: в ней нет строк шапки, а окно таблицы показывает строки только под шапкой.";
// Tab images of a table and of a base.
inline constexpr int kTableImage = 29;
inline constexpr int kBaseImage = 22;

// The start-up check of the system file: the registry is reset and
// VelkSys.cfg in the current folder must be a VELK file. Nothing read from
// it is kept but its record "Sys", which is removed again. False when it is
// missing or bad: kNoConfigMessage has been shown and the start must end.
bool CheckSystemFile(Session& s);

// The table window's path for a file opened as a table: a table file keeps
// its name; any other file gets the extension ".ORV", so that saving writes a
// table file next to it. `path` is made absolute.
std::string TablePathFor(const std::string& path);

// The record a table window with `handle` takes when it is made: by
// CreateMode, a record of its own holding the standard new table (a base
// starts with a further body row, a new base with a further column as
// well), or the current record as the reader filled it. The window's client
// size is s.Shell.ChildClientW x ChildClientH; the record ends current,
// carrying the handle, and the first record's Handle is the window's.
void SetUpWindowRecord(Session& s, int handle);

// The new-table command: a window with a record of its own ("Wnd" + handle,
// NewFlag 26), the button states of a new frame, a tab, repainted.
void NewTable(Session& s, TableWindows& w);
// Opens the file at `path` as a table, as the open command does after its
// dialog; false when the file could not be read (the reader has said why,
// and the record made for it is gone), or when the table has no header rows
// (kNoHeaderMessage says so; the file is left as it is). A file that is open
// already only brings its window to the front.
bool OpenTable(Session& s, TableWindows& w, const std::string& path);

// What the closing of the table window with `handle` does with the records:
// its own record goes (a base window takes its stored-base sheet with it and
// gives back the new-table command), the first record counts one window
// less and names the current window; its shell state is dropped. Nothing
// but the last part when no record has the handle.
void CloseWindowRecord(Session& s, int handle);

}  // namespace velk::shell
