// Where the row and column commands of a table window apply ("Вставить
// строку", "Удалить строку,узел", "Вставить колонку", "Удалить колонку"):
// the refusals that follow from the table, the current cell and the view.
// A refused command does nothing at all, silently. The window has its own
// conditions on top (the tool button enabled, the edit box in view); the
// editing tests and the fuzz targets apply exactly these.
#pragma once

#include "model/records.h"
#include "model/session.h"

namespace velk {

// The width a table may not reach by inserting a column.
inline constexpr int kMaxTableWidth = 255;
// A LevelLock from this value on locks the fixed columns.
inline constexpr int kLevelLocked = 100;

// Insert row: a body row must be in view, a header row must leave the view
// room for a further line, and in a header row the cursor must stand right
// of the fixed part's border. `cursorX` is the cursor the row is inserted
// from: a cursor on that border counts as in the fixed part.
bool InsertRowAllowed(const Session& s, int& cursorX);

// Delete row: a header line is not deleted from the fixed part; the only
// body row, the only header row and the table's last row stay.
bool DeleteRowAllowed(const Session& s);

// The delete-row command takes the whole node of the current row: the
// current column is a fixed one left of the last fixed column.
bool DeletesWholeNode(const Session& s);

// The rows of the node that covers CurRow in CurCol: its first and last
// line, and how many lines a node deletion deletes (one body row always
// remains).
struct NodeRows {
  uzel* top = nullptr;
  uzel* bottom = nullptr;
  int count = 0;
};
NodeRows NodeOfCurrentRow(Session& s);

// Deletes the node's lines from its first one, at the level of the last
// fixed column, and shows the table from its first body row.
void DeleteNodeRows(Session& s, const NodeRows& node);

// Insert column: locked levels take no new fixed column, a header row takes
// none in the fixed part, a table stops growing at kMaxTableWidth, a fixed
// column leaves the scrollable part some room and a scrollable one must be
// in view.
bool InsertColumnAllowed(const Session& s);

// Delete column: the last fixed column, the only fixed and the only
// scrollable column stay; in a header row only a cell of exactly this
// column goes, never from the fixed part; a scrollable column must be in
// view, and with locked levels only the last column may go.
bool DeleteColumnAllowed(const Session& s);

}  // namespace velk
