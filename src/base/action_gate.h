// The base window's action gate: whether a cursor move or an edit requested
// in a base window may go on, given the cell the cursor stands in and the
// state of the base. The gate also sets the main window's row, column and
// input buttons and the window's caption for the cell, and itself moves the
// cursor for Up and Down.
//
// The rows of a base window have fixed roles: the names row (the input row
// while a base is defined), the condition row after it, then the records.
#pragma once

#include "model/session.h"

namespace velk {

// The requested actions.
inline constexpr int kGateInsertRow = 3;
inline constexpr int kGateDeleteRow = 4;
inline constexpr int kGateDeleteColumn = 5;
inline constexpr int kGateInsertColumn = 6;
inline constexpr int kGateUp = 7;
inline constexpr int kGateDown = 8;
inline constexpr int kGateStartDefinition = 10;
inline constexpr int kGateAfterSave = 19;
inline constexpr int kGateClick = 21;  // a click, or the repaint that places the cursor
inline constexpr int kGateEditCell = 38;

// The base window's captions.
inline constexpr const char* kCaptionInputDates = "Input Dates";
inline constexpr const char* kCaptionTypeDates = "Type Dates";
inline constexpr const char* kCaptionEditDates = "Edit Dates";
inline constexpr const char* kCaptionEditDatesDown = "Edit Dates ";
inline constexpr const char* kCaptionDefineCondition = "You can Define or Change Condition ";

// The time-stamp column of a base being defined: it can never be deleted.
inline constexpr const char* kTimeStampColumnName = "DTNow";

// Decides `code` for the current context (the base window current, its
// context loaded). With neither "Открыть базу" nor "Новая база" checked it
// allows everything and changes nothing. A base on its condition row after
// a general input (Mode 19) is decided as one open for editing. Up and Down move the cursor
// themselves (scrolling when the row leaves the view) and store the context.
bool BaseActionGate(Session& s, int code);

}  // namespace velk
