// The cell clipboard of the table windows as plain computations: one text
// (cp1251, s.CellClipboard) held by the program, shared by every window; the
// system clipboard is not used. Text selected in the edit box is taken into
// it; cut takes the selected text out of the current cell, paste inserts the
// held text at the caret, both through the editing engine. The popup menu's
// items follow one rule: after the clipboard received text Cut and Copy are
// on and Paste off; after a cut, copy or paste Cut and Copy are off and
// Paste on.
//
// Carets are positions in the edit box's text, which shows the cell as it
// lies in the window (leading blanks included, a cell partly under the fixed
// part from the fixed part's border on); they are turned into positions of
// the cell's text as the engine reads it, so that what is cut or pasted is
// exactly what the user sees at the caret.
#pragma once

#include <string>

#include "model/session.h"

namespace velk::shell {

// Popup states of the window with this Handle.
void ClipboardReceived(Session& s, int handle);  // Cut, Copy on; Paste off
void ClipboardSpent(Session& s, int handle);     // Cut, Copy off; Paste on

// Takes edit-box text (UTF-8) into the cell clipboard. False, with the
// clipboard unchanged, when the text is empty or holds what no cell of our
// files can hold.
bool TakeIntoClipboard(Session& s, const std::string& utf8);

// The position in the current cell's text (as GetCellText gives it) of the
// edit-box caret `caret`; negative inside leading blanks, beyond the text's
// length inside trailing ones. The context is that of the window.
int CellTextIndex(Session& s, int caret);

// In a base window both edits are an edit of the cell like a typed
// character: the action gate must allow one there (else nothing happens),
// and an opened base notes it (the row's edit mark, a key cell's old value,
// a computed cell refused while its formulas are hidden).
enum class CutResult { Nothing, Refused, Cut };

// Cuts the edit box's selection, `selected` (cp1251) starting at caret
// `start`, out of the current cell (engine code 1010; CursorX from the caret).
// The clipboard then holds the selected text. Refused, with nothing written
// and the clipboard unchanged, when the text left would bring a marker of the
// row format ("#0", "#{") together; nothing, the same way, where a base does
// not allow the edit.
CutResult CutFromCell(Session& s, int start, const std::string& selected);

enum class PasteResult { Nothing, Refused, Pasted };

// Inserts the clipboard's text at caret `caret` of the current cell (engine
// code 1012; CursorX from the caret). Nothing with an empty clipboard or
// where a base does not allow the edit; refused, with nothing written, when
// the cell's new text could not be stored (a marker "#0" or "#{" formed with
// the text around the caret, or "{" or "}" in a header row).
PasteResult PasteIntoCell(Session& s, int caret);

}  // namespace velk::shell
