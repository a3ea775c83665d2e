// Reading a base file, and the records of an opened base: the stored-base
// sheet "TCTB" read from the file and the base window "GNRL" laid out from it,
// as the open-base command leaves them before the first general input.
#pragma once

#include <string>

#include "model/session.h"

namespace velk {

// Why a base file was not read.
enum class BaseReadFailure { None, CannotOpen, NotVelk, NotBase };

// Reads the base file at CurPath into a new work sheet, which becomes
// current: code 0. A file that cannot be read (the reader has shown its
// message) or whose window name is not "TCTB" ("Это не база данных.") gives
// code -1, and the new record is deleted again. `why`, when given, tells the
// reason.
void ReadBaseFile(Session& s, int& code, BaseReadFailure* why = nullptr);

// Fills the current base window from the stored-base sheet, as the base
// window does when a base has been opened: the names of the stored columns
// go into its names row, each column gets the kind of its stored type letter
// (a cell that is no type letter ends the filling), and the window gets a
// column (a fixed one where the stored column is fixed) where it lacks one.
// The cursor ends on the first column of the last row; Mode becomes 20 unless
// the base has no records (FirstWin.BaseState 120).
void FillBaseWindow(Session& s);

// Opens the base at `path` without a window: reads it into "TCTB", sets
// FirstWin.BaseState (120 with fewer than three body rows, else -1), creates
// the base window record "GNRL" with the new-window layout (the standard new
// table and a row appended: header, names row, condition row) and fills it
// (FillBaseWindow). The base window ends current with its context loaded.
// code 0, or -1 as ReadBaseFile gives it.
void OpenBaseRecords(Session& s, const std::string& path, int& code, BaseReadFailure* why = nullptr);

}  // namespace velk
