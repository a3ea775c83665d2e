// Cell access and the editing engine, and the operations that make a table
// shrink or grow. All of them work on the current context of the session and
// keep the grid consistent: every line as long as LastCol.EndPos, a border at
// every column border of a body row, a cell that never overflows (its column
// grows in every line) and a column that narrows again when no line needs
// the space.
#pragma once

#include <string>
#include <string_view>

#include "model/records.h"
#include "model/session.h"

namespace velk {

// Key codes of the editing engine; any other value is a typed character.
inline constexpr int kKeyReplace = 1001;
inline constexpr int kKeyCut = 1010;
inline constexpr int kKeyPaste = 1012;
inline constexpr int kKeyBackspace = 8;
inline constexpr int kKeyDelete = 46;

// Codes of DeleteCharAt.
inline constexpr int kDeleteCode = 'S';    // the Delete key and deletions by the program
inline constexpr int kBackspaceCode = 14;  // Backspace

// Codes of InsertRow.
inline constexpr int kInsertLine = 28;  // a further line of the current group
inline constexpr int kInsertNode = 62;  // a new node below the current one

// ---- cell access and the editing engine ----

// The cell's text with blanks trimmed at both ends; empty for a null row or column.
std::string GetCellText(const uzel* row, const uzel* col);
// The same text as a view into the row's line (valid while the line is not
// changed), without a copy.
std::string_view CellTextView(const uzel* row, const uzel* col);
// Finds the column whose names-row cell (first body row of `row`'s list) equals
// `name` upper-cased; `name` is upper-cased in place.
bool FindColumnByName(std::string& name, const uzel* row, uzel*& col);
// The cell of `row` under CurCol holds only blanks.
bool IsCellBlank(Session& s, const uzel* row);
// Replaces the content of the cell by `text` (the column grows or narrows).
void SetCellText(Session& s, const std::string& text, uzel* row, uzel* col);
// SetCellText's replacement of a body cell (text without borders) for a
// caller that knows how far emptying the cell narrows its column (the
// blanks at the column's end that every other line has, at most its width
// less one) and whose lines are all in step with the column (as long as the
// table is wide, a border at both ends of the column, no border inside it;
// a header cell may span on to the end of a later column, and then changes
// at its own end): every line changes once, by the difference, whatever the
// widths.
void ReplaceCellInStep(Session& s, uzel* row, uzel* col, std::string_view text, int narrowings);
// The border that closes the header cell of `row` over the end of `col`:
// the column's own end, or the end of a later column that the cell spans on
// to; 0 when the line is out of step with the columns there, or the cell
// spans on over very many columns.
int HeaderCellEnd(const uzel* row, const uzel* col);
// The engine: `text` is the edit box's new text (the clipboard text for cut
// and paste), `caret` the caret position in the edit box.
void WriteCellText(Session& s, const std::string& text, uzel*& row, uzel*& col, int caret, int key);
// Whether a character typed at line position `at` into the cell of `row`
// that starts at `start` fits without widening the column: it lands inside
// the cell and the cell's last position is a blank, which it pushes out. A
// blank the user typed at the cell's end is text like any other: a character
// typed after it lands beyond the cell, which is then full.
bool TypedCharacterFits(const uzel* row, int start, int at);
// The extent of the cell covering `bottom` in `col`, moved on over the
// following columns while they give the same extent.
void SubExtent(Session& s, uzel*& bottom, uzel*& top, uzel*& col);

// ---- shrinking ----

// Deletes one character position of the current cell at CursorX.
void DeleteCharAt(Session& s, int& code);
// When `row`'s cell under CurCol is blank, moves the following lines of the cell up.
void CloseUpLine(Session& s, uzel* row);
void DeleteRow(Session& s);
void DeleteColumn(Session& s);

// ---- growing ----

void InsertRow(Session& s, int code);
void InsertColumn(Session& s, int& result);
void LineBreak(Session& s);
void SplitRowIntoNode(Session& s);
// The standard new table, when the context has no rows.
void InitStandardTable(Session& s);

}  // namespace velk
