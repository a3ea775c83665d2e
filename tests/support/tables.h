// Small tables for the tests, written as readable text: '|' stands for the
// border byte in row lines.
#pragma once

#include <string>
#include <vector>

#include "model/records.h"
#include "model/session.h"

namespace velk::test {

struct RowSpec {
  int HeadNo = 0;
  int Seq = 0;
  int NodePos = 0;
  int LineNo = 0;
  std::string text;  // '|' for the border byte
  char Kind = 0;
};

// Replaces '|' by the border byte and back.
std::string Grid(const std::string& readable);
std::string Readable(const std::string& grid);

// Appends a new record (named "0000") to the registry of `s`, makes it CurWin,
// and gives it the columns bounded by `borders` (the first border is 1) and the
// rows. Column Seq numbers the columns whose EndPos is at most FirstRow.NodePos,
// FirstCol.LineNo is the first body row's LineNo - 1, CurRow is the first row
// and CurCol the first column. The context is loaded from the record when
// `load` is true (ViewCols x ViewRows as given).
okno2* BuildTable(Session& s, const std::vector<int>& borders, const std::vector<RowSpec>& rows,
                  bool load = true, int viewCols = 77, int viewRows = 19);

// Every row's line in readable form, one per element.
std::vector<std::string> Lines(const okno2& win);
std::vector<std::string> Lines(const uzel* firstRow);

// Column borders of a record: StartPos of the first column then every EndPos.
std::vector<int> Borders(const okno2& win);

// Reads a whole file as bytes.
std::string ReadBytes(const std::string& path);
// Writes bytes to a file, replacing it.
void WriteBytes(const std::string& path, const std::string& bytes);
// A fresh empty folder under the system's temporary folder.
std::string TempDir();
// Path of a fixture file under tests/data.
std::string DataPath(const std::string& name);

}  // namespace velk::test
