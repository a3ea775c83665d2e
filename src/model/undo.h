// Undo and redo of a table's edits. A step is one user action: the command
// begins it (BeginStep) before it acts and ends it (EndStep) after; what the
// action changed becomes the step, as images of the rows it changed, of the
// columns when their borders moved, and of the cursor and the Modified mark
// before and after. The history keeps, for each table, an image of the table
// as the last step left it, against which the next step finds what it
// changed: a typed character compares its row only (its columns unless
// they moved), every other command the whole table from both ends. So a
// step costs what it changed: one row for a typed character, every row only
// when a column widened or narrowed.
//
// Consecutive typed characters (and Backspace and Delete) in one cell merge
// into one step. A barrier (a general input of a base wrote the stored base)
// forgets every step. A change made without a step (by a command that does
// not begin one) is found by the next step's checks and is never undone
// half: the history is forgotten when the table is no longer the one its
// image shows.
#pragma once

#include <cstddef>

#include "model/records.h"
#include "model/session.h"

namespace velk {

enum class StepKind {
  Typing,  // a character typed, deleted or taken out in the current cell
  Edit,    // any other command: a line break, rows, columns, cut, paste, calculate
};

// The steps a table keeps: at most kUndoSteps, the oldest going first, and
// fewer while they hold more than kUndoBytes (a widening or a row command in
// a very large table holds images of many rows; the newest step always
// stays). Typed characters and commands on a few rows keep kUndoSteps.
inline constexpr std::size_t kUndoSteps = 500;
inline constexpr std::size_t kUndoBytes = std::size_t{512} << 20;

// Begin and end one user action on `w`, the current table (its context
// loaded, and stored again before EndStep). Calls nest: only the outermost
// pair makes a step, of the outermost kind.
void BeginStep(Session& s, okno2& w, StepKind kind);
void EndStep(Session& s, okno2& w);

bool CanUndo(const okno2& w);
bool CanRedo(const okno2& w);

// Undo the last step of `w` or redo the last one undone: the rows, the
// columns, the cursor on the cell that changed, the scroll and the Modified
// mark as they were (Modified is clear exactly where the table is as it was
// last saved or opened). The context is loaded again when `w` is current.
bool Undo(Session& s, okno2& w);
bool Redo(Session& s, okno2& w);

// Nothing before this point can be undone any more.
void UndoBarrier(okno2& w);

// The bytes the history of `w` holds (its image and its steps), for the
// benchmarks.
std::size_t UndoMemory(const okno2& w);

}  // namespace velk
