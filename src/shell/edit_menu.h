// The commands of the menu "&Правка" as plain computations over the session:
// their states, and the find command of a table window over the current
// context: the next (or previous) cell holding the text the user
// is looking for becomes the current cell and is scrolled into view. The
// text and the match-case choice live in the session, so that "Найти далее"
// goes on with them in any table window.
#pragma once

#include <string>

#include "model/records.h"
#include "model/session.h"

namespace velk::shell {

// Notes of the find command in the main window's status bar.
inline constexpr const char* kFindWrappedToTop = "Поиск продолжен с начала таблицы";
inline constexpr const char* kFindWrappedToBottom = "Поиск продолжен с конца таблицы";
inline constexpr const char* kFindNotFound = "Текст не найден";

struct FindOutcome {
  bool Found = false;
  std::string Note;  // UTF-8, for the status bar; empty when there is nothing to say
};

// Searches the current table for s.Find.Text from the cell after the current
// one (before it, `backward`), round the table's end. The cell found becomes
// current and the context is stored; when nothing is found nothing changes.
FindOutcome FindFromCursor(Session& s, bool backward);

// The states of the menu's items: finding needs a table window; undoing and
// redoing need something to undo or redo in the front one's table `front`.
void UpdateEditMenu(Session& s, int windows, const okno2* front);

// Makes the cell of `row` under `col` current (for a header cell, `col` is
// the first column it spans) and scrolls the view so that it is shown.
void ShowCell(Session& s, uzel* row, uzel* col);

}  // namespace velk::shell
