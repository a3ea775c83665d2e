// Defining a new base from the open one. The open base is set aside while
// the definition lasts: its base window record becomes "GNRL~." + n and its
// stored-base sheet "TCTB~." + n (n: the base window's handle), untouched,
// with their rows, row marks, column notes and undo history. The window then
// shows a new base window record "GNRL" laid out from the open base's
// columns and records, with the type letters back in its types row, over a
// new empty stored-base sheet "TCTB". When the definition ends (the new base
// was saved, or it is abandoned) the two new records go and the set-aside
// pair takes the names "GNRL" and "TCTB" back: the open base is as it was.
#pragma once

#include "model/session.h"

namespace velk {

// The base window's caption while a new base is defined from the open one.
inline constexpr const char* kCaptionCreatingNewBase = "Creating New DataBase";

// Starts the definition (the main window has set Mode 110, BaseBuilding 1,
// the menu checks and the tab's caption). The new "GNRL" takes the window's
// handle, tab, place and sizes, mode and modified mark, the rows of the open
// base window from its names row on, the stored type letters in its types
// row (which give the columns their kinds) and, in its first record, the
// formulas of the computed columns; the cursor goes on the first column of
// the first record (the types row when there is none). Caption "Creating New
// DataBase", New base and the table copy disabled, the formula button up and
// disabled; SubMode 1 when an inner fixed column of the first record holds a
// formula, else 0 (only when the base has records). The new "GNRL" ends
// current with its context loaded; the caller then updates the main
// window's buttons and runs the action gate for the start of a definition.
// False when there is no open base pair "GNRL" and "TCTB" (nothing is set
// aside then, and a base window the main window prepared for the definition,
// Mode 110, is open for editing again: Mode 20, "Открыть базу" checked,
// "Новая база" not, Open base enabled, BaseBuilding 0, its tab captioned
// with its file name), or when a base is set aside already (nothing changes).
bool StartDefinitionFromOpenBase(Session& s);

// Ends the definition: the new "GNRL" and "TCTB" are deleted, the set-aside
// pair is "GNRL" and "TCTB" again, shown by the window (its handle and tab).
// No scroll, the cursor on the first column of the first record (the
// condition row when there is none); the formula button by SubMode; Mode 20,
// NewFlag 0, caption "Edit Dates"; "Открыть базу" checked, "Новая база" not;
// Open base and New base enabled, BaseBuilding 0; FirstWin.BaseState by the
// restored stored base's records; the tab captioned with the base's file
// name. "GNRL" ends current with its context loaded. The window is the
// current one when its base is set aside (else "GNRL"); when it is parked
// ("GNRL." + n: the user went to another base's tab) the open base comes
// back parked in its place ("GNRL." + n, "TCTB." + n) with Mode 20, its
// cursor, caption and tab as above, and the active base and its buttons stay
// as they are. False, with nothing changed, when there is no base set aside
// for the window.
bool EndDefinitionFromOpenBase(Session& s);

}  // namespace velk
