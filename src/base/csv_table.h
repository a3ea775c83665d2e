// A table as comma-separated values and back: the export writes one record
// per body line of a table, the import builds a table (or a base) from the
// records of a CSV file. Both work on window records of the model; the
// import reads its file whole, the export writes its file record by record.
//
// Export: the header line is the names row when the table is a base or a
// table copy of one, otherwise the texts of the last header row (a header
// cell over several columns gives its text to its first column). The fixed
// columns' node texts stand on every line of the node, or with `Tree` only on
// the node's first line; a node's cell over several lines gives its lines
// joined by line feeds. Cells keep their leading blanks and lose their
// trailing ones, as the table file keeps them.
//
// Import: the first record gives the column names, the first `Fixed` columns
// become the tree levels: consecutive records whose first k fixed fields are
// equal share their nodes down to level k, so that a record whose fixed
// fields all equal the previous record's is a further line of its node.
// Every column is as wide as its longest text.
#pragma once

#include <string>
#include <string_view>

#include "model/records.h"
#include "model/session.h"

namespace velk {

struct CsvExportOptions {
  bool Tree = false;          // node texts only on the node's first line
  bool Cp1251 = false;        // the table's own bytes instead of UTF-8
  char Separator = ',';
  bool PlainNumbers = false;  // "1 234,50" as "1234.50"
};

// The CSV text of the table of `win`.
std::string CsvTextOf(const Session& s, const okno2& win, const CsvExportOptions& o);

// Writes the CSV text of `win` to `path` (the old file is replaced only when
// the new one is complete). False with the system's error text in `error`.
bool ExportCsvFile(const Session& s, const okno2& win, const std::string& path, const CsvExportOptions& o,
                   std::string& error);

struct CsvImportOptions {
  int Fixed = 1;        // number of fixed columns, at least 1
  bool Base = false;    // a base: names row, a types row guessed, "DTNow"
  bool Cp1251 = false;  // the file is in code page 1251 instead of UTF-8
  char Separator = ',';
};

// Builds the table of the CSV `text` into the current record CurWin (which
// the caller has created and made current; the context is not loaded). On
// failure CurWin is untouched and `error` (UTF-8) says what is wrong; for a
// field that the table cannot hold it names the line and the column. As a
// base the record is a stored base (Name "TCTB", Kind 40): a header row and
// the names row with the column names, the types row (F when every value of
// the column is a number, D when every value is a date, C otherwise) and the
// records, with a last date column "DTNow" holding the import's date when
// the file has none.
bool ImportCsvText(Session& s, std::string_view text, const CsvImportOptions& o, std::string& error);

// A cell text that is a number: a plain one (IsNumberText) or one in the
// money form, digits grouped by three with blanks ("-1 234,50"); blanks
// before it are allowed.
bool IsNumberCell(const NumberFormats& f, std::string_view text);

// The file at `path` read whole, then ImportCsvText.
bool ImportCsvFile(Session& s, const std::string& path, const CsvImportOptions& o, std::string& error);

}  // namespace velk
