#include "shell/cell_clipboard.h"

#include <algorithm>

#include "base/action_gate.h"
#include "base/edit_marks.h"
#include "model/editing.h"
#include "model/grid.h"
#include "model/storable.h"
#include "shell/base_editing.h"

namespace velk::shell {

namespace {

// In a base the gate decides whether the current cell may be edited, as for
// a typed character.
bool EditAllowedHere(Session& s) { return !GateDecides(s) || BaseActionGate(s, kGateEditCell); }

void SetStates(Session& s, int handle, bool received) {
  TableWindowState& ws = s.Shell.Windows[handle];
  ws.Cut1.Enabled = ws.Copy1.Enabled = received;
  ws.Paste1.Enabled = !received;
}

}  // namespace

void ClipboardReceived(Session& s, int handle) { SetStates(s, handle, true); }
void ClipboardSpent(Session& s, int handle) { SetStates(s, handle, false); }

bool TakeIntoClipboard(Session& s, const std::string& utf8) {
  std::string text;
  if (utf8.empty() || !ToStorableCellText(utf8, false, text)) return false;
  s.CellClipboard = std::move(text);
  return true;
}

int CellTextIndex(Session& s, int caret) {
  if (!s.CurRow || !s.CurCol || !s.FirstRow) return caret;
  // The line position of the edit box's first character.
  int shown = 0;
  CursorFromCellOffset(s, kCaretBefore, shown, 1);
  shown += ScrollOf(s, s.CurCol);
  // The cell's text begins at its first character that is not a blank.
  uzel* last = s.CurCol;
  const int start = s.CurRow->HeadNo != 0 ? HeadCellSpan(last, s.CurRow) : s.CurCol->StartPos + 1;
  for (int p = start; p < last->EndPos; ++p)
    if (s.CurRow->At(p) != ' ') return shown + caret - p;
  return 0;
}

CutResult CutFromCell(Session& s, int start, const std::string& selected) {
  if (!EditAllowedHere(s)) return CutResult::Nothing;
  const int keptCursorX = s.CursorX;
  CursorFromCellOffset(s, kCaretAfter, s.CursorX, start);
  int at = CellTextIndex(s, start);
  // Blanks selected before the cell's text are not part of it.
  std::size_t skip = 0;
  if (at < 0) {
    skip = std::min(selected.size(), static_cast<std::size_t>(-at));
    at = 0;
  }
  const std::size_t length = GetCellText(s.CurRow, s.CurCol).size();
  std::string inText = selected.substr(skip);
  if (static_cast<std::size_t>(at) >= length) inText.clear();
  if (!inText.empty()) {
    std::string rest = GetCellText(s.CurRow, s.CurCol);
    rest.erase(static_cast<std::size_t>(at), inText.size());
    if (!IsStorableCellText(rest, s.CurRow->HeadNo != 0)) {
      s.CursorX = keptCursorX;
      return CutResult::Refused;
    }
    if (!NoteBaseEdit(s)) {
      s.CursorX = keptCursorX;
      return CutResult::Nothing;
    }
    // The engine takes as many characters out at the caret as the clipboard holds.
    s.CellClipboard = inText;
    uzel* row = s.CurRow;
    uzel* col = s.CurCol;
    WriteCellText(s, inText, row, col, at, kKeyCut);
    NoteCellEdit(s, inText, row, col, at, kKeyCut);
  }
  s.CellClipboard = selected;
  return CutResult::Cut;
}

PasteResult PasteIntoCell(Session& s, int caret) {
  if (s.CellClipboard.empty() || !s.CurRow || !s.CurCol) return PasteResult::Nothing;
  if (!EditAllowedHere(s)) return PasteResult::Nothing;
  const int keptCursorX = s.CursorX;
  CursorFromCellOffset(s, kCaretAfter, s.CursorX, caret);
  std::string text = GetCellText(s.CurRow, s.CurCol);
  const int at = std::clamp(CellTextIndex(s, caret), 0, static_cast<int>(text.size()));
  text.insert(static_cast<std::size_t>(at), s.CellClipboard);
  if (!IsStorableCellText(text, s.CurRow->HeadNo != 0)) return PasteResult::Refused;
  if (!NoteBaseEdit(s)) {
    s.CursorX = keptCursorX;
    return PasteResult::Nothing;
  }
  const std::string clip = s.CellClipboard;
  uzel* row = s.CurRow;
  uzel* col = s.CurCol;
  WriteCellText(s, clip, row, col, at, kKeyPaste);
  NoteCellEdit(s, clip, row, col, at, kKeyPaste);
  return PasteResult::Pasted;
}

}  // namespace velk::shell
