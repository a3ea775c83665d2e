// Saving an open base: the changed records stamped with the day of the save,
// merged into the stored base and written; the window's save marks cleared
// only once the base is on disk.
#pragma once

#include "base/merge.h"
#include "model/records.h"
#include "model/session.h"

namespace velk {

// The base had no records: only the definitions were written.
inline constexpr int kSaveDefinitionsOnly = 1000;

// Writes today's date into the last column ("DTNow") of every record row of
// the current base window whose EditMark is not 0 (while a new base is being
// defined every record row is marked inserted first). code 0.
void StampChangedRows(Session& s, int& code);

// Why a save stopped.
struct SaveReport {
  MergeReport merge;     // the merge's fault (its message, the row, a formula in error)
  bool written = false;  // the base file was written
};

// Saves the current base window (context loaded, CurPath the base file):
// without records the stored-base sheet is written as it is (code 1000, or
// -1 when the write failed); otherwise the window's changes are merged into
// it (MergeIntoStoredBase) and it is written (WriteBase). The window ends
// current with its view as it was; its marks and notes are cleared only when
// the merge and the write succeeded, so that a failed save keeps every edit
// for a second try. code 0, 1000, or negative after the fault's message.
void SaveBase(Session& s, int& code, SaveReport* report = nullptr);

}  // namespace velk
