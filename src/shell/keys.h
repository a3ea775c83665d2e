// Keyboard navigation and cell editing of a table window, as plain
// computations over the current context. The key handler sees every key
// before the edit box does: it moves the cursor between cells and rows,
// scrolls, and carries out the keys that change the table's structure. The
// change handler runs after the edit box's text has changed and writes the
// change into the row's line through the editing engine. LastKey is the
// channel between the two: the key being handled, or the marker 38 (40) for
// a change the program itself made, which is not written back.
//
// The table window (childwin) turns its widgets' events into these calls; it
// makes its record current and loads the context first.
#pragma once

#include <string>

#include "model/session.h"

namespace velk::shell {

// The keys the handler knows, by their virtual key codes.
inline constexpr int kVkBack = 8;
inline constexpr int kVkReturn = 13;
inline constexpr int kVkEscape = 27;
inline constexpr int kVkPageUp = 33;
inline constexpr int kVkPageDown = 34;
inline constexpr int kVkEnd = 35;
inline constexpr int kVkHome = 36;
inline constexpr int kVkLeft = 37;
inline constexpr int kVkUp = 38;
inline constexpr int kVkRight = 39;
inline constexpr int kVkDown = 40;
inline constexpr int kVkInsert = 45;
inline constexpr int kVkDelete = 46;
// Any other key (a character key, a function key, ...).
inline constexpr int kVkOther = 0x100;
// The key handler sets the key to this when it has dealt with the key
// itself: the edit box does not see it.
inline constexpr int kVkDone = 0;

// LastKey while the program changes the edit box's text (the code of Up);
// the code of Down is ignored the same way.
inline constexpr int kLastKeyProgram = 38;
inline constexpr int kLastKeyIgnored = 40;

// The shift state of a key: Ctrl and Shift each alone; everything else
// (no shift key, or any other combination) counts as plain.
enum class KeyShift { Plain, Ctrl, Shift };

// The width-limit message.
inline constexpr const char* kWidthLimitMessage = "  Ширина логической части Ограничена шириной экрана ";

// What the key and change handlers ask of the table window.
class EditBoxHost {
 public:
  virtual ~EditBoxHost() = default;
  // The edit box's caret (0 = before the first character) and selection.
  virtual int Caret() const = 0;
  virtual void SetCaret(int caret) = 0;
  virtual bool HasSelection() const = 0;
  // The edit box's text (UTF-8), and a selection from `anchor` to `caret`
  // (the caret ends at `caret`).
  virtual std::string Text() const = 0;
  virtual void Select(int anchor, int caret) = 0;
  // The repaint message with a repaint code.
  virtual void Repaint(int code) = 0;
  // Lays the edit box over the current cell and fills it with the cell's
  // text (the caret stays); true when that changed the box's width.
  virtual bool PlaceBox() = 0;
  // The edit box's selection is taken out of the cell as one edit: into the
  // cell clipboard (the popup menu's cut, whatever state its item is in), or
  // only removed.
  virtual void Cut() = 0;
  virtual void DeleteSelection() = 0;
  // A private message to the window itself (shell/messages.h), handled at once.
  virtual void Send(int msg, int wParam) = 0;
};

// The key handler, for a key the edit box is about to get (the table window
// has checked that it takes keys). `typed` is the text the key types (UTF-8),
// empty for keys that type nothing. On return `key` is kVkDone when the
// edit box must not see the key, kVkHome when the box must put the caret at
// the start of the cell, and otherwise the key the box handles as usual.
void TableKeyDown(Session& s, EditBoxHost& box, int& key, KeyShift shift, const std::string& typed);

// The change handler: the edit box's text went from `before` to `after`
// (UTF-8). Writes the change into the cell unless LastKey marks it as the
// program's own. A change the table cannot take (a character our files
// cannot hold, a marker of the row format, anything but the one character
// the key stands for) is refused with a beep: nothing is written and the
// box gets the table's text back.
void TableTextChanged(Session& s, EditBoxHost& box, const std::string& before, const std::string& after);

// Records the current cell's text (CurRow under CurCol) in CurCol's column
// notes, under the current row's number NodeIndex(CurRow) + 1, unless the row
// has an entry already: the value a cell of a base had before its first
// edit. The entry "#" + k + "#9" + text + ";" goes before the first entry
// with a greater number, or at the end.
void AddRowNote(Session& s);

}  // namespace velk::shell
