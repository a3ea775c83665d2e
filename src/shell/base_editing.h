// The base branches of a table window's keys, clicks and edits, as plain
// computations over the current context: whether the base action gate
// decides for the window, the bookkeeping of an edit in an opened base (the
// row's edit mark, the old value of a key cell in its column's notes, the
// formula mark of a computed column and the refusal of a computed cell whose
// formulas are hidden), and the buttons and captions of the column and page
// moves of the keyboard.
#pragma once

#include "model/session.h"

namespace velk::shell {

// A computed cell is edited while the formula display shows values.
inline constexpr const char* kComputedFieldMessage =
    "  Это расчетное поле.Отобразите формулы если хотите их изменить ";

// The current record is the base window "GNRL".
bool IsBaseWindow(const Session& s);
// The base window of an opened base ("Открыть базу" checked).
bool InOpenedBase(const Session& s);
// The base window while a base is open or being defined: the action gate
// decides its moves and edits.
bool GateDecides(const Session& s);

// The base window shows a base without records: an opened base that has
// none (Mode 120), or one whose last record was deleted (the first record's
// Mode 120, as long as its BaseState says the base holds no record).
bool EmptyBase(const Session& s);

// Before a change of the current cell is written in an opened base (on the
// condition row or a record, not an inserted row): the row is marked edited;
// on a record a fixed column keeps the cell's old value in its notes (only
// the first value since the last save); on the first record a computed cell
// is refused with kComputedFieldMessage while the formulas are hidden, and a
// scrollable column's formula counts as changed. False when refused: nothing
// may be written.
bool NoteBaseEdit(Session& s);

// The row and input buttons of a base after the cursor moved to another
// column (an opened base only).
void BaseButtonsAfterColumnMove(Session& s);

// In a fixed column of a base window CurRow goes to the first row of the
// cell that covers it.
void ToTopOfBaseCell(Session& s);

// The base buttons and the caption after Ctrl+Up and Ctrl+Down.
void BaseAfterFirstRowOfArea(Session& s);
void BaseAfterLastRowOfArea(Session& s);

}  // namespace velk::shell
