// The main window's commands that move a table in and out: the CSV export
// of the front table, the CSV import into a new table window, and the texts
// and checks of printing (the file name and date of the footer). Plain
// computations over the session and the table windows; the dialogs and the
// printer are the editor's.
#pragma once

#include <string>

#include "base/csv_table.h"
#include "model/session.h"
#include "platform/table_windows.h"

namespace velk::shell {

// File dialog filters of the commands.
inline constexpr const char* kCsvFilter = "CSV Files (*.csv)|*.csv|*.CSV|*.txt";
inline constexpr const char* kPdfFilter = "PDF Files (*.pdf)|*.pdf|*.PDF";

// Writes the current record's table as CSV to `path`; false when the file
// could not be written (the error has been reported).
bool ExportCurrentCsv(Session& s, const std::string& path, const CsvExportOptions& o);

// Builds a table from the CSV file at `path` and opens it in a new table
// window that is not bound to a file (saving asks for one), its tab and
// caption named after the CSV file. False when the file cannot be imported:
// the message (naming the line and the column of the fault) has been shown
// and no window or record is left.
bool ImportCsvTable(Session& s, platform::TableWindows& w, const std::string& path, const CsvImportOptions& o);

// The name the footer of a printed page gives the table of `win`: its file
// name, or for a table without one its window caption.
std::string PrintName(const Session& s, const okno2& win);
// The date of the footer: today in the short date format.
std::string PrintDate(Session& s);
// The path with the extension ".pdf" in place of the table's own.
std::string PdfPathFor(const std::string& tablePath);

}  // namespace velk::shell
