// Deleting a record, a node or a row of an open base at once: the node goes
// from the stored-base sheet "TCTB" (found there by its key path) and from
// the base window together, so that the next save has nothing left to do for
// it. Rows of the base window deleted by the row command keep the column
// notes of the rows that follow in step with their new row numbers.
#pragma once

#include "model/records.h"
#include "model/session.h"

namespace velk {

// Asked when the first record of the stored base goes while records follow
// it: carry its formulas (the computed columns) over to the next record?
inline constexpr const char* kKeepFormulasQuestion =
    "       Сохранить существующие в колонках формулы?        ";

// Said instead of deleting when the rows to delete head the cell of a parent
// key whose change is not saved yet and the row below them, which would take
// the key over, is a new row: a new row keeps no old values, so the next
// input could no longer find the stored records under the old key.
inline constexpr const char* kKeyChangeWouldBeLost =
    "Сначала выполните общий ввод: изменение ключа перешло бы к новой строке и было бы потеряно";

// True when deleting the base window rows top..bottom would hand an unsaved
// change of a parent key to a new row (see kKeyChangeWouldBeLost).
bool DeletionLosesKeyChange(Session& s, uzel* top, uzel* bottom);

// Deletes the information under the cursor of the current base window (its
// context loaded, the cursor on a record row) from the stored base and from
// the window:
// - the level is CurCol, moved left past computed columns: an inner fixed
//   column (not the last fixed one) deletes the node of that level with all
//   its rows; the last fixed column or a scrollable column deletes the record
//   of the last fixed level (all the lines of its group);
// - the stored node is found by the key path of the window row, a key being
//   the kept value of a column note where the key was edited and not yet
//   saved, else the cell; keys compare as the merge compares them;
// - when the stored node is the first record and records follow, and the
//   first record holds formulas, kKeepFormulasQuestion is asked: Yes writes
//   them into the record that becomes first, No drops them, Cancel deletes
//   nothing;
// - the window's notes of the deleted rows go, those of the rows that follow
//   are renumbered, and a row that takes over the texts of a parent key with
//   an unsaved change is marked edited.
// The stored sheet ends marked Modified (it differs from the file until the
// next save). count is the number of window rows deleted; 0 when nothing was
// deleted anywhere: a row that is no record, an inserted row (not saved yet,
// even where its key path is that of a stored record), a key path the stored
// base lacks, a stored base that cannot be read or has no records, or Cancel;
// -1 when nothing was deleted because the deletion would lose an unsaved key
// change (kKeyChangeWouldBeLost is shown): the row command ends there. The
// base window is current afterwards, its context loaded, ScrollY 0.
void DeleteBaseInformation(Session& s, int& count);

// Deletes `rows` rows of the current base window from `top` on, as the row
// commands delete a node or a row, keeping the column notes in step: before
// each row goes, its notes are dropped, except those of the cells whose texts
// the deletion moves down into the next row (the parent keys the row heads),
// and the notes of the rows after it are renumbered. The row that then stands
// in the deleted rows' place, when it took over a key with an unsaved change
// and is unchanged itself, is marked edited. Returns the number of rows
// deleted (a table keeps one body row). CurRow ends on the row after the
// deleted ones (or the row before them), the context stored and loaded.
int DeleteBaseWindowRows(Session& s, uzel* top, int rows);

}  // namespace velk
