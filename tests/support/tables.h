// Small tables for the tests, written as readable text: '|' stands for the
// border byte in row lines.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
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
std::string Readable(std::string_view grid);

// Appends a new record (named "0000") to the registry of `s`, makes it CurWin,
// and gives it the columns bounded by `borders` (the first border is 1) and the
// rows. Column Seq numbers the columns whose EndPos is at most FirstRow.NodePos,
// FirstCol.LineNo is the first body row's LineNo - 1, CurRow is the first row
// and CurCol the first column. The context is loaded from the record when
// `load` is true (ViewCols x ViewRows as given).
okno2* BuildTable(Session& s, const std::vector<int>& borders, const std::vector<RowSpec>& rows,
                  bool load = true, int viewCols = 77, int viewRows = 19);

// A two-level tree with two fixed columns and one scrollable one:
//   row 0  header                    |L1|L2|Name|
//   rows 1-2  root A with its first child a (a two-line group)
//   row 3  child b of A (its node starts at the second level)
//   row 4  root B with child c
//   row 5  child d of B
okno2* TwoLevelTree(Session& s);

// Every row's line in readable form, one per element.
std::vector<std::string> Lines(const okno2& win);
std::vector<std::string> Lines(const uzel* firstRow);

// Column borders of a record: StartPos of the first column then every EndPos.
std::vector<int> Borders(const okno2& win);

// The node `i` steps after `first` (null past the end).
uzel* Nth(uzel* first, int i);

// A body line of cells of the given widths, '|' for the borders (readable form).
std::string CellsLine(const std::vector<int>& widths, const std::vector<std::string>& cells);

// Writes `text` into a cell directly, without the editing engine; it must fit.
void PutCellText(uzel* row, uzel* col, const std::string& text);

// The sheet a table copy of a base leaves: a header row, the names row
// (N, Price, Qty, Sum, Name), the types row and two records; Price, Qty and
// Sum are number columns, Name text.
okno2* PriceSheet(Session& s);
// One field of every row from `first` on.
std::vector<int> Seqs(const uzel* first);
std::vector<int> LineNos(const uzel* first);
std::vector<int> NodePositions(const uzel* first);

// Everything that makes the context's table unsound, one line each; empty
// when it is a table: lines of LastCol.EndPos characters, borders exactly at
// the column borders in body rows (and only where columns end in header
// rows), contiguous columns from 1 with an inner position each, fixed columns
// numbered 1..m and ending at FirstRow.NodePos, header rows first with HeadNo
// 1..h and FirstCol.LineNo after the last, row groups with LineNo steps of 1
// inside and 2 between and Seq 1..k or 0.
std::string TableViolations(const Session& s);

// The grid alone, as a test expectation: every line as long as the last
// column's end, a border at every column border of a body row, columns
// contiguous from 1.
void ExpectGridKept(const Session& s);

// A UTF-8 text as the cp1251 bytes of the model; a text cp1251 cannot hold
// fails the test.
std::string Cp(const std::string& utf8);

// Reads a whole file as bytes.
std::string ReadBytes(const std::string& path);
// Writes bytes to a file, replacing it.
void WriteBytes(const std::string& path, const std::string& bytes);
// A fresh empty folder under the system's temporary folder; it is removed,
// with all it holds, when the test program ends.
std::string TempDir();
// A fresh empty folder removed with all it holds when this goes out of scope.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};
// Removes a folder with all it holds, also where a test took permissions away.
void RemoveFolder(const std::string& path);
// Path of a fixture file under tests/data.
std::string DataPath(const std::string& name);
// Path of a file of the examples folder (sample.orv, VelkSys.cfg).
std::string ExamplePath(const std::string& name);

// Runs with the current folder changed, and changes it back.
class InFolder {
 public:
  explicit InFolder(const std::string& dir) : old_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir);
  }
  ~InFolder() { std::filesystem::current_path(old_); }
  InFolder(const InFolder&) = delete;
  InFolder& operator=(const InFolder&) = delete;

 private:
  std::filesystem::path old_;
};

}  // namespace velk::test
