// The recovery copies as the editor uses them (files/recovery.h): which
// windows are written at the next turn of the background writer, the
// question at start-up about the copies a run that ended left behind, and
// the restoring of a base window's copy.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "files/recovery.h"
#include "model/session.h"
#include "platform/table_windows.h"

namespace velk::shell {

// The editor looks at its windows this often; it hands the changed ones to
// the writer once the user has paused for kRecoveryPauseMs (taking the
// snapshot costs a moment in a large table), or when changes have waited
// kRecoveryLongestWaitMs for a pause.
inline constexpr int kRecoveryIntervalMs = 500;
inline constexpr int kRecoveryPauseMs = 1000;
inline constexpr int kRecoveryLongestWaitMs = 20000;

inline constexpr const char* kRecoveryFound = "Найдены несохранённые изменения";
inline constexpr const char* kRecoveryAsk =
    "Восстановить?\n\"Да\" открывает их, \"Нет\" оставляет на потом, \"Отмена\" удаляет их.";
inline constexpr const char* kRecoveryDamaged = "Копия несохранённых изменений повреждена и не будет использована: ";
// A base copy that could not come back as a base: its rows are in a table
// window of their own, never saved (followed by the base file's name).
inline constexpr const char* kRecoveryBaseAsTable =
    "База не открывается: её несохранённые записи восстановлены в окно таблицы. База: ";
// A new base that cannot be defined again: the base it was defined from is
// not known, gone, or another base is open.
inline constexpr const char* kRecoveryNewBaseAsTable =
    "Новую базу нельзя восстановить: её записи восстановлены в окно таблицы. База: ";
// Follows either of them when the base window kept the values its edited key
// cells held before (its column notes), which a table cannot hold: one line
// "<column>: <value now> (было: <value before>)" per cell.
inline constexpr const char* kRecoveryNotesLost = "\nПрежние значения изменённых ключей в таблице не сохраняются:";
// The base file changed after the copy was written: the window's records go
// into the base as it is now. The records deleted in the run that ended are
// deleted again where the base still holds them as they were deleted
// (kRecoveryDeletedAgain); the others stay in it (kRecoveryGoneRows, or
// kRecoveryGoneUnknown where the copy does not know them).
inline constexpr const char* kRecoveryBaseChanged =
    "Файл базы изменён после сохранения копии. Изменённые и новые записи восстановлены и войдут в базу при общем "
    "вводе: ";
inline constexpr const char* kRecoveryDeletedAgain = "\nЗаписи, удалённые до сбоя, удалены снова:";
inline constexpr const char* kRecoveryGoneUnknown = "\nЗаписи, удалённые до сбоя, остались в базе.";

// What the editor knows about its windows' copies.
struct RecoveryState {
  std::set<int> Changed;  // windows that may have changed since their copy was written
  std::set<int> Written;  // windows that have a copy
};

// One turn: every table window with unsaved changes that changed since its
// copy was written (or has none yet) is handed to the writer, stamped with
// `now` (RecoveryWriter::WriteForked, else as a snapshot); a window whose
// changes were saved loses its copy. While the writer is still busy with the
// last turn's copies, the windows to be written stay marked changed for the
// next turn: false then.
bool RecoveryTurn(Session& s, RecoveryWriter& writer, RecoveryState& state, std::int64_t now);

// One turn writes the table windows and the base windows: an open base
// ("GNRL", or parked "GNRL." + n) whose window or stored-base sheet holds
// unsaved work, and a new base being defined, are written with
// RecoveryWriter::WriteBase.

// A window closed: its copy goes.
void RecoveryWindowClosed(RecoveryWriter& writer, RecoveryState& state, int handle);

// The question about the copies that can be used: their files (or captions)
// and times of the last change, in local time.
std::string RecoveryQuestion(const std::vector<RecoveryCopy>& copies);

struct DeletionsRepeated;

// What became of a base window's copy.
enum class BaseRestore {
  // The base is open with the copy's rows, marks, notes and state, modified:
  // the next general input merges them into the base file.
  Restored,
  // The same over the base file as it is now, which changed after the copy
  // was written (kRecoveryBaseChanged): records the stored-base sheet had
  // lost by deletion are not deleted again (the file may hold other records
  // under their keys now); they are named (GoneRecords) where the copy
  // knows them.
  RestoredOverChangedFile,
  // A new base never saved, open again as a new base being defined; or a new
  // base defined from an open base, defined again from that base (the active
  // base read from the copy's origin, or opened from it when no base is
  // open), the open base set aside as by the command.
  RestoredNewBase,
  // Not as a base: the base file is gone or does not open (kRecoveryBaseAsTable),
  // or a new base cannot be defined now (kRecoveryNewBaseAsTable: another
  // base is open, or the base it was defined from is not known or does not
  // open). The caller restores AsTableCopy(copy) as a table window never
  // saved and names what the table cannot keep (LostNotes).
  AsTable,
  AsTableNewBase,
  // The copy does not read back: reported as damaged, kept.
  Damaged,
};

// Brings a base window's copy back: an open base is opened from its file as
// the open-base command opens it (OpenBase), and the window then gets the
// copy's rows with their edit marks, its columns' notes, its Mode and
// SubMode; while the base file is as it was when the copy was written, the
// stored-base sheet gets the copy's too (records deleted since the last
// write). A new base is made by the new-base command, with no other base
// open. The texts are read before anything is opened: a copy they refuse
// opens nothing. The records are current and their context loaded.
// Over a base file changed since the copy, each record the copy knows as
// deleted before the crash (BaseRecovery::Gone) is deleted again from the
// stored base where it holds exactly one row with the same cells, its keys
// written above it included, and that row is not its first record (whose
// formulas the deletion would ask about) nor its last one; the others stay
// (`deletions`, when given, tells which).
BaseRestore RestoreBaseCopy(Session& s, platform::TableWindows& w, const RecoveryCopy& copy,
                            DeletionsRepeated* deletions = nullptr);

// A base copy as the copy of a table window never saved: the base window's
// text with its row marks cleared, captioned after the base.
RecoveryCopy AsTableCopy(const RecoveryCopy& copy);

// Follows kRecoveryBaseChanged when the copy knows the records deleted
// before the crash: one line per row, its cells separated by " | ".
inline constexpr const char* kRecoveryGoneRows =
    "\nЗаписи, удалённые до сбоя, остались в базе, так как она хранит их теперь иначе; удалите их снова:";

// Rows as BaseRecovery::Gone holds them, after `title`: one line each
// (UTF-8), at most `most` of them and "..." for the rest; empty for none.
std::string GoneRecords(const char* title, const std::vector<std::string>& rows, std::size_t most = 20);

// What became of the records deleted before the crash, when a base comes
// back over a base file changed since its copy (RestoredOverChangedFile).
struct DeletionsRepeated {
  std::vector<std::string> Deleted;  // deleted again from the stored base
  std::vector<std::string> Kept;     // still in it: not as they were deleted
  bool Unknown = false;              // records were deleted; the copy does not know which
};

// The message of RestoredOverChangedFile: kRecoveryBaseChanged, the base's
// name and what became of the deletions.
std::string ChangedFileMessage(const std::string& name, const DeletionsRepeated& d);

// What a base copy restored as a table loses: kRecoveryNotesLost and its
// lines (UTF-8), at most `most` of them and "..." for the rest; empty when
// the window kept no notes.
std::string LostNotes(Session& s, const RecoveryCopy& copy, std::size_t most = 20);

}  // namespace velk::shell
