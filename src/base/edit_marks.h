// The base bookkeeping of a cell edit: after the editing engine wrote into a
// cell, the formula mark of a computed column and the type letter of a new
// base's types row follow what was written.
#pragma once

#include <string>

#include "model/records.h"
#include "model/session.h"

namespace velk {

// Called by the front ends right after WriteCellText(s, text, row, col,
// caret, key), with the same arguments:
// - a cut, a cleared cell or a paste (not into an inserted base row, whose
//   EditMark is 2) marks the column's formula as changed when the formula
//   the first record holds in a number column passes the column formula
//   check: the first record's EditMark becomes 1 and the column's NodePos its
//   StartPos;
// - a typed character or a paste into the types row (the row after TopRow)
//   while a new base is being defined gives the column its type from the
//   cell's first letter ('$' is kept as '4').
// Replacing a cell's text by the program, Backspace and Delete change
// neither.
void NoteCellEdit(Session& s, const std::string& text, uzel* row, uzel* col, int caret, int key);

}  // namespace velk
