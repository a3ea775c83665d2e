// The names, states and row marks of a base, shared by every layer that
// works on one: the window names of a base's two records, the base window's
// Mode, SubMode and the first record's BaseState, and the two marks a base
// window keeps in a row node's StartPos and EndPos.
#pragma once

#include <string>

#include "model/records.h"

namespace velk {

// ---- the window names ----

// The base window of the active base and its stored-base sheet (a work
// sheet, the base as it is on disk).
inline constexpr const char* kBaseWindowName = "GNRL";
inline constexpr const char* kStoredBaseName = "TCTB";

// Another open base, parked by the main window: "GNRL." + n and "TCTB." + n.
inline constexpr const char* kParkedBasePrefix = "GNRL.";
inline constexpr const char* kParkedSheetPrefix = "TCTB.";
// The open base set aside while a new base is defined from it: "GNRL~." + n
// and "TCTB~." + n (n: the handle of the base window).
inline constexpr const char* kSetAsideBasePrefix = "GNRL~.";
inline constexpr const char* kSetAsideSheetPrefix = "TCTB~.";

inline std::string ParkedBaseName(int n) { return kParkedBasePrefix + std::to_string(n); }
inline std::string ParkedSheetName(int n) { return kParkedSheetPrefix + std::to_string(n); }
inline std::string SetAsideBaseName(int n) { return kSetAsideBasePrefix + std::to_string(n); }
inline std::string SetAsideSheetName(int n) { return kSetAsideSheetPrefix + std::to_string(n); }

// The view of a work sheet (and of a write by the program): wide and high
// enough that nothing scrolls.
inline constexpr int kWorkSheetView = 32000;

// ---- the base window's Mode ----

inline constexpr int kModeNewBase = 10;           // a new base is being defined
inline constexpr int kModeOnConditionRow = 19;    // open, the cursor on the condition row after a general input
inline constexpr int kModeEditing = 20;           // open for editing
inline constexpr int kModeNewBaseFromOpen = 110;  // a new base is being defined from the open one
inline constexpr int kModeOpenedEmpty = 120;      // a base was opened that has no records

inline bool DefiningNewBase(int mode) { return mode == kModeNewBase || mode == kModeNewBaseFromOpen; }

// ---- the base window's SubMode: the formula display ----

inline constexpr int kSubModeNoComputed = 0;      // no computed column: the button up and disabled
inline constexpr int kSubModeValues = 1;          // computed columns show values: up and enabled
inline constexpr int kSubModeFormulas = 12;       // computed columns show formulas: down and enabled
inline constexpr int kSubModeMinimised = -1;      // the window is minimised

// ---- the first record's BaseState ----

inline constexpr int kBaseHasNoRecords = 120;     // the open base has fewer than three body rows
inline constexpr int kBaseStateNone = -1;         // otherwise, and every record at its creation

// ---- the row marks of a base window ----

// EditMark, kept in a row node's StartPos.
inline constexpr int kRowUnchanged = 0;           // unchanged since the last save
inline constexpr int kRowEdited = 1;              // a cell was edited or pasted into
inline constexpr int kRowInserted = 2;            // a new row of the base window
inline constexpr int kRowChangedScrollable = 3;   // changed in its scrollable columns only (the merge)

inline int EditMark(const uzel* row) { return row->StartPos; }
inline void SetEditMark(uzel* row, int mark) { row->StartPos = mark; }
// InsertPos, kept in an inserted row node's EndPos: the StartPos of the
// column in which the row was inserted.
inline int InsertPos(const uzel* row) { return row->EndPos; }
inline void SetInsertPos(uzel* row, int pos) { row->EndPos = pos; }

}  // namespace velk
