// The table copy: the rows of one sheet, from a given row on, appended to
// another sheet with the node structure and column kinds rebuilt there. It
// reloads the records of a base window from the stored base, makes the table
// copy of a base window and parks a base window while a new base is defined.
#pragma once

#include <string>

#include "model/session.h"

namespace velk {

// Copies the rows of the record named `source` from row number `firstRow`
// (the first row of the table is 1, header rows counted; the last row when
// there are fewer) into the record named `destination`:
// - the first row copied is written over the destination's last row; every
//   further row becomes a new node of the destination, starting in the
//   column where its source node starts;
// - a cell is written only when the source cell is not empty, so a
//   destination cell keeps its text where the first source row is empty;
// - the destination gets a column for every source column (a fixed one where
//   the source column is fixed), and the source columns' kinds.
// The destination ends current, its cursor on the first column of its first
// record (or of the row before, or of its first body row), context stored.
// code := -1 when either record is missing; otherwise unchanged.
//
// Columns grow and narrow as if every cell were written with SetCellText and
// every row inserted with the insert-row operation; the cost is linear in the
// size of the copy.
void TableCopy(Session& s, const std::string& source, const std::string& destination, int firstRow, int& code);

// The same copy done literally: every cell written with SetCellText and every
// row inserted with the insert-row operation. Quadratic in the number of
// rows; the tests compare the two.
void TableCopyRowByRow(Session& s, const std::string& source, const std::string& destination, int firstRow,
                       int& code);

}  // namespace velk
