// The window registry and the current context: creating, finding and deleting
// window records, and moving a table's state between its record and the
// context of the session.
#pragma once

#include <string>

#include "model/records.h"
#include "model/session.h"

namespace velk {

// Empties the context and creates the first record "KMND". Called once at start.
void ResetRegistry(Session& s);

// Creates and appends a record, which becomes CurWin. Code 0 creates nothing
// and only drops CurWin.AddrLines; 1 "0000"; 5 "KMND"; 40 a work sheet "0000";
// any other code a record with an empty name.
void CreateWindowRecord(Session& s, std::uint8_t code);

// 'I' append `rec` (taking ownership) and make it current; 'S' search by name
// ('Y' found and current, 'N' not found and CurWin = LastWin); 'O' search and
// delete the record found.
void WinListOp(Session& s, char& op, const std::string& name, okno2* rec);

// Name search; true when NOT found (CurWin is then LastWin).
bool FindWindow(Session& s, const std::string& name);
// First record whose FileName equals `path`; a failed search keeps CurWin.
bool FindWindowByFile(Session& s, const std::string& path);
// The record named exactly `name`, or null; CurWin stays as it is.
okno2* RecordNamed(const Session& s, const std::string& name);
// The record of the table window with this handle (a record after the first
// one), or null for handle 0 or a handle no record has; CurWin stays.
okno2* RecordWithHandle(const Session& s, int handle);

void LoadContext(Session& s);
// Frees the rows and columns of `w`; when the context points into them, it
// is emptied first so that nothing keeps pointing into freed nodes.
void FreeRecordNodes(Session& s, okno2& w);
void StoreContext(Session& s);

// The row at `index` of the context's rows (clamped to the first and the
// last), walked to from the nearest row whose index is known: the first, the
// current, the top one in view, the last. Costs the distance to the nearest
// of them, so rows in view are found without walking the table.
uzel* ContextRowAt(const Session& s, long long index);

}  // namespace velk
