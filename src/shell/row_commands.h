// The row and column commands of a table window (tool buttons "Вставить
// строку", "Удалить строку,узел", "Вставить колонку", "Удалить колонку") and
// the tool-button states of the main window that follow the current table.
// Plain computations over the session: the table window makes its record
// current and hands the outcome to its widgets.
#pragma once

#include "model/row_rules.h"
#include "model/session.h"
#include "platform/table_windows.h"

namespace velk::shell {

// What a command asks of its window once it has run.
struct CommandOutcome {
  int Repaint = 0;         // the repaint code, 0 when the command did nothing
  bool CaretHome = false;  // the caret goes to the start of the edit box first
  // Information was deleted from the stored base as well: what the window
  // showed before cannot come back by undoing the window's steps.
  bool StoredBaseChanged = false;
};

// Each command works on CurWin, the window's record, and loads its context
// first. It does nothing at all where it cannot apply (a refusal is silent);
// it asks before rows or columns are lost, and Cancel leaves the table as it
// was. When it changed the table it marks the record modified, stores and
// reloads the context and sets the tool buttons for a table window.
//
// A command runs only while its tool button is enabled and the edit box has
// the focus, which the table window gives it exactly when the current cell is
// in view (EditBoxVisible).
//
// In a base window (the record "GNRL") each command first asks the base's
// action gate, and the tool buttons are set for a base window. A new row is
// marked inserted at its level; rows inserted or deleted keep the column
// notes of the rows below in step with their numbers.

// Inserts a new node below the current row (in a scrollable column at the
// level of the last fixed column).
CommandOutcome InsertRowCommand(Session& s);
// Deletes the current node (in a fixed column left of the last one) or the
// current row. On a saved record of an opened base it first offers to delete
// the information from the base itself (DeleteBaseInformation); `windows`,
// when given, takes the formula display's message to the window afterwards.
CommandOutcome DeleteRowCommand(Session& s);
CommandOutcome DeleteRowCommand(Session& s, platform::TableWindows* windows);
// Inserts a column right of the current one.
CommandOutcome InsertColumnCommand(Session& s);
// Deletes the current column.
CommandOutcome DeleteColumnCommand(Session& s);

// The main window's button-state message: wParam 1 for a new, empty frame,
// 2 for the table window of CurWin, 3 for the base window of CurWin by its
// Mode (a new base defined, records edited, an opened base without records).
void SetToolButtonStates(Session& s, int wParam);

// The width limit and the level lock of the commands (model/row_rules.h).
using velk::kLevelLocked;
using velk::kMaxTableWidth;

}  // namespace velk::shell
