// The column notes of a base window: in a fixed column's node `Text`, the
// values its cells held before their first edit since the last save, as
// entries "#" + k + "#9" + text + ";" ordered by k, the row's number
// (NodeIndex + 1, header rows counted). When rows are inserted or deleted
// above edited rows, the numbers of the entries that follow must move with
// their rows.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "model/records.h"
#include "model/session.h"

namespace velk {

// One entry of a notes string, as positions into it (0-based).
struct NoteEntry {
  std::size_t Begin = 0;   // its "#"
  std::size_t End = 0;     // one past its ";" (or the end of the notes)
  std::size_t NumberBegin = 0, NumberEnd = 0;  // the digits between "#" and "#9"
  bool Numeric = false;    // those characters form an integer
  int Number = 0;          // k, when Numeric
};

// Splits a notes string into its entries. An entry ends at the first ";" that
// is followed by the end of the notes or by the start of a further entry
// ("#", a number, "#9"), so that a ";" inside a kept text does not split it.
std::vector<NoteEntry> SplitNotes(std::string_view notes);

// After a row of an opened base was inserted (delta +1, `row` the new row)
// or before one is deleted (delta -1, `row` the row about to go): the entries
// of the rows after `row`, in every fixed column that has notes, take the
// rows' new numbers. Nothing happens when `row` or `col` is missing, when
// `row` is the last row, when no fixed column has notes or when no row after
// `row` (up to LastRow) is edited (EditMark 1 or 3). err is 0, or -12 when a
// column's entry to be renumbered has no integer number: that column is left
// as it was and the walk stops.
void RenumberNotes(Session& s, int delta, int& err, uzel* col, uzel* row);

// The entry of `row` in the notes of `col`: the position of its "#", or npos
// when the column has no notes, the row is an inserted row (EditMark 2) or no
// entry with the row's number (NodeIndex(row) - offset + 1, as an integer)
// is there.
std::size_t FindNote(const uzel* row, const uzel* col, int offset);

// The text the entry at `at` keeps (between "#9" and its closing ";").
std::string NoteText(std::string_view notes, std::size_t at);

// Deletes the entry at `at` ("#" to ";" inclusive) from the notes of `col`.
void EraseNote(uzel* col, std::size_t at);

// Deletes the entries of `row` in every fixed column from the one that holds
// the row's node on (the root column for a root node, else the column after
// the row's level). Nothing for an inserted row or when no fixed column has
// notes. Works on the current context.
void DropRowNotes(Session& s, uzel* row, int offset);

// Writes the value kept in `row`'s entry of `col` back into the cell and
// deletes the entry; nothing when there is none.
void RestoreNote(Session& s, uzel* col, uzel* row);

}  // namespace velk
