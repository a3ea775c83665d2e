// The run of a base: after every general input the base window is reloaded
// from the stored-base sheet, its computed columns are evaluated for every
// record, and only the records that satisfy the conditions of the condition
// row are kept.
#pragma once

#include "model/session.h"

namespace velk {

// Result codes of the run (in and out).
inline constexpr int kRunBaseStart = 11;     // in: run after a save
inline constexpr int kRunBaseComputed = 777;  // out: a computed column was evaluated

// Runs the base of the current base window (its context loaded, every row
// below the condition row deleted, the condition row checked) when code >= 0:
// 1. reloads the records from the stored-base sheet "TCTB" (its types row
//    lands on the condition row, which is then cleared and given back the
//    conditions, each under the column of its name);
// 2. evaluates the computed scrollable columns (a number column whose
//    first-record cell is a formula) row by row, the first record included,
//    and the computed fixed columns over the nodes of their level
//    (SumOverNodes);
// 3. filters: for each column with a condition, from left to right, the
//    rows (scrollable column) or the nodes (fixed column, with all their
//    rows) that fail it are deleted. "1" keeps filled cells, "0" empty ones,
//    anything else is compared with MatchCondition.
// Ends with the cursor on the first column of the condition row, no scroll.
// code := 777 when a computed column was evaluated; -1 when a formula is in
// error (its message shown; the records stay unfiltered).
//
// The reload, the columns and the filter take time linear in the size of
// the base.
void RunBase(Session& s, int& code);

// The same run done with the per-row operations of the editor (SetCellText,
// the insert-row and delete-row operations); quadratic. The tests compare
// the two.
void RunBaseRowByRow(Session& s, int& code);

// The computed fixed columns of the current base window, deepest level
// first: "+" and a one-character column name sums that column over each
// node; another formula is computed for each node with the names of
// shallower fixed columns read from the node's ancestors and the other names
// summed over the node. code := -1 when a formula is in error.
void SumOverNodes(Session& s, int& code);

}  // namespace velk
