// Finding text in the cells of a table. A table is read row by row from the
// top, each row's cells from the left; a cell is the text between two
// borders of its line, so that a header cell spanning several columns is one
// cell, found under the first column it spans. A cell matches when its text
// (blanks trimmed at both ends) holds the text sought; without match case,
// letters compare by their cp1251 upper case, Cyrillic included.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "model/records.h"

namespace velk {

struct FindOptions {
  bool MatchCase = false;
  bool Backward = false;
};

// Where a search ended: the row and the column of the cell found (for a
// header cell, the first column it spans) and its first text position.
struct FindHit {
  uzel* Row = nullptr;
  uzel* Col = nullptr;
  int Start = 0;          // the position after the cell's opening border
  bool Wrapped = false;   // the search went past the end (or the start) of the table
};

// Searches `win` for `text` (cp1251) from the cell of `fromRow` that covers
// `fromCol`: forward, the cells after it up to the last one and then from the
// first one round to that cell itself; backward, the same in reverse. With no
// starting row the search starts before the first cell (after the last one,
// backward) and never wraps. False when no cell matches or `text` is empty or
// holds a border.
bool FindCell(const okno2& win, const uzel* fromRow, const uzel* fromCol, std::string_view text,
              const FindOptions& options, FindHit& hit);

// Every matching cell of `win` in reading order, with its row's index
// (0-based) and the cell's text (trimmed). False when there was none.
bool FindAllCells(const okno2& win, std::string_view text, bool matchCase,
                  const std::function<void(int rowIndex, const FindHit& hit, std::string_view cellText)>& each);

// The name of a column as a search reports it: in a base (a work sheet) its
// cell in the names row, the first body row; in a table the cell that covers
// it in the last header line. When that is empty or the table has no header,
// the column's number from 1.
std::string ColumnName(const okno2& win, const uzel* col);

}  // namespace velk
