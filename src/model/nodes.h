// The row and column node lists of a table: list operations, renumbering
// after deletions, and the vertical extent of a cell.
#pragma once

#include "model/records.h"
#include "model/session.h"

namespace velk {

// 'I' append `node` after `last`; 'F' drop the first node; 'O' delete `node`
// (the column-list variant when `first` is the context's FirstCol); 'G' insert
// column `node` after CurCol; 'S' insert row `node` next to CurRow (before it
// when CurRow.Kind is 9), the rows after it moving `linesBelow` line numbers
// down in the same walk that renumbers their Index.
void NodeListOp(Session& s, char op, uzel*& first, uzel*& last, uzel*& node, int linesBelow = 0);

// Appends `node` to the list first..last, in the list's order index.
void AppendNode(uzel*& first, uzel*& last, uzel* node);
// Links `node` into the list first..last before `before` (after `last` when
// null), and unlinks and frees `node`, both in the list's order index: the
// cost is the node's block and the number of blocks. The nodes around keep
// their line numbers.
void LinkNodeBefore(uzel*& first, uzel*& last, uzel* before, uzel* node);
void FreeNode(uzel*& first, uzel*& last, uzel* node);

// Number of nodes before `node` in its list: from the order index (the
// node's block) where the node has one, else counted.
int NodeIndex(const uzel* node);
// The same, always counted by walking the list (the reference for the index).
int CountNodesBefore(const uzel* node);
// Gives the whole list of `node` its order index again, after code of its own
// linked or unlinked nodes; with `lines`, `node` and every node after it move
// by that many line numbers.
void RenumberIndexFrom(uzel* node, int lines = 0);
// Moves `node` and every node after it by `lines` line numbers, at the cost
// of its block and the blocks after it.
void ShiftLinesFrom(uzel* node, int lines);
// The names row of the table that holds `row`: the first body row of its
// row list (in a base and its sheets the row of the column names); null when
// the list has no body row.
uzel* NamesRow(uzel* row);
const uzel* NamesRow(const uzel* row);

// The smallest table: one fixed column 1..3 and one row "│ │".
void InitEmptyTable(Session& s);

// Renumbers Seq of the group containing `row` (two rows or more); returns the
// group's last row.
uzel* RenumberGroup(Session& s, uzel* row);
void RenumberHeader(Session& s);
void RenumberFixedCols(Session& s);

// Extent of the cell that covers row `bottom` in column `col`: on return `top`
// is its first and `bottom` its last row. False for a body cell that reaches
// up to the first body row.
bool CellExtent(Session& s, uzel*& bottom, uzel*& top, const uzel* col);

// The level column left of the one in which the current row's group has its
// node; code 12 when the node is a root (col = FirstCol), 5 otherwise.
void FindNodeLevel(Session& s, uzel*& col, int& code);

}  // namespace velk
