// Small bases for the tests: a base window "GNRL" with its stored-base sheet
// "TCTB", built from readable rows, and the check of what a sound base keeps.
#pragma once

#include <string>
#include <vector>

#include "model/records.h"
#include "model/session.h"

namespace velk::test {

// One row of a base: the fixed column (1-based) in which the row's node
// starts, and its cells, one per column (UTF-8; the fixed columns left of
// `level` are left empty, as they belong to a node that started above).
struct BaseRow {
  int level = 1;
  std::vector<std::string> cells;
};

struct BaseShape {
  int fixedColumns = 1;
  // The window's Mode (20: open for editing).
  int mode = 20;
  // The base window shows the records (as after a run without conditions);
  // false: it shows only the names and the condition row, as right after
  // opening.
  bool windowRecords = true;
};

// Builds the stored-base sheet "TCTB" (a work sheet: names row, types row,
// records) and the base window "GNRL" (names row, an empty condition row, the
// records when `shape.windowRecords`), each with one blank header row and
// each column as wide as its widest text. Column kinds come from the type
// letters; FirstWin.BaseState is 120 without records, -1 otherwise. The base
// window ends current with its context loaded.
okno2* BuildBase(Session& s, const std::vector<std::string>& names, const std::vector<std::string>& types,
                 const std::vector<BaseRow>& records, BaseShape shape = {});

// Everything that makes the open base unsound, one line each; empty when it
// is sound: both sheets are tables (TableViolations); the stored sheet has a
// name in every column and a type letter (C, F, D, $, P) whose kind the
// column carries; the window's rows have EditMark 0..3, an InsertPos only on
// inserted rows, column notes ascending by row; the stored records are in
// ascending key order under each parent at every level; computed columns of
// the stored base are blank below the first record. The base window is
// current again afterwards.
std::string BaseViolations(Session& s);

// The cells of every body row of a record, trimmed, as UTF-8, '|' between
// cells: one string per row.
std::vector<std::string> BaseRows(const okno2& w);

// Writes the stored-base sheet "TCTB" to `path` (its FileName from then on),
// as a save does; the base window is current again afterwards. The write's
// code: 0 when written.
int WriteStoredBase(Session& s, const std::string& path);

// The rows of the base file at `path` as BaseRows gives them, read in a
// session of its own; empty when the file is no readable base.
std::vector<std::string> BaseFileRows(const std::string& path);

}  // namespace velk::test
