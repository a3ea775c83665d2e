#include "base/column_notes.h"

#include <limits>

#include "model/base_marks.h"
#include "model/editing.h"
#include "model/nodes.h"

namespace velk {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// An entry starts at `i`: "#", its number, "#9", with no ";" before the
// "#9" (a number that is no integer still starts an entry).
bool EntryStartsAt(std::string_view t, std::size_t i) {
  if (i >= t.size() || t[i] != '#') return false;
  const std::size_t mark = t.find("#9", i + 1);
  return mark != std::string::npos && t.find(';', i + 1) > mark;
}

// The digits of an entry as a number; false when they are none, hold anything
// else, or are too large for the row numbers of a table.
bool ParseNumber(std::string_view t, std::size_t from, std::size_t to, int& value) {
  if (from >= to) return false;
  long long v = 0;
  for (std::size_t i = from; i < to; ++i) {
    if (!IsDigit(t[i])) return false;
    v = v * 10 + (t[i] - '0');
    if (v > std::numeric_limits<int>::max()) return false;
  }
  value = static_cast<int>(v);
  return true;
}

}  // namespace

std::vector<NoteEntry> SplitNotes(std::string_view t) {
  std::vector<NoteEntry> out;
  std::size_t i = 0;
  while (i < t.size()) {
    NoteEntry e;
    e.Begin = i;
    // The number runs from after the "#" up to the "#9" that closes it.
    std::size_t textFrom = i;
    if (t[i] == '#') {
      const std::size_t mark = t.find("#9", i + 1);
      if (mark != std::string::npos) {
        e.NumberBegin = i + 1;
        e.NumberEnd = mark;
        e.Numeric = ParseNumber(t, e.NumberBegin, e.NumberEnd, e.Number);
        textFrom = mark + 2;
      } else {
        e.NumberBegin = e.NumberEnd = i + 1;
        textFrom = t.size();
      }
    } else {
      e.NumberBegin = e.NumberEnd = i;
    }
    // The entry ends at the first ";" after which the notes end or a further
    // entry begins.
    std::size_t end = t.size();
    for (std::size_t p = t.find(';', textFrom); p != std::string::npos; p = t.find(';', p + 1)) {
      if (p + 1 == t.size() || EntryStartsAt(t, p + 1)) {
        end = p + 1;
        break;
      }
    }
    e.End = end;
    out.push_back(e);
    i = end;
  }
  return out;
}

void RenumberNotes(Session& s, int delta, int& err, uzel* col, uzel* row) {
  err = 0;
  if (!row || !col || !row->Next || !s.FirstCol) return;

  bool anyNotes = false;
  for (const uzel* c = s.FirstCol; c && c->Seq != 0; c = c->Next) anyNotes = anyNotes || !c->Text.empty();
  if (!anyNotes) return;

  // The number the row after `row` had before the change: the entries from
  // that number on belong to the rows that moved.
  const int offset = delta > 0 ? 1 : 0;
  const int from = NodeIndex(row->Next) - offset + 1;
  // No entry of a row that moved: nothing to renumber, wherever the edited
  // rows are (and the rows below need not be looked at).
  bool anyMoving = false;
  for (const uzel* c = s.FirstCol; c && c->Seq != 0 && !anyMoving; c = c->Next) {
    if (!c->Text.empty())
      for (const NoteEntry& e : SplitNotes(c->Text))
        if (e.Numeric && e.Number >= from) anyMoving = true;
    if (c == s.LastFixedCol) break;
  }
  if (!anyMoving) return;

  // Only when an edited row follows: entries belong to edited rows.
  bool edited = false;
  for (const uzel* r = row->Next; r; r = r->Next) {
    if (EditMark(r) == kRowEdited || EditMark(r) == kRowChangedScrollable) {
      edited = true;
      break;
    }
    if (r == s.LastRow) break;
  }
  if (!edited) return;

  for (uzel* c = s.FirstCol; c && c->Seq != 0; c = c->Next) {
    if (!c->Text.empty()) {
      const std::string_view t = c->Text;
      const std::vector<NoteEntry> entries = SplitNotes(t);
      // Check the entries to renumber before changing any of them.
      bool moving = false;
      for (const NoteEntry& e : entries) {
        moving = moving || (e.Numeric && e.Number >= from);
        if (moving && !e.Numeric) {
          err = -12;
          return;
        }
      }
      std::string out;
      out.reserve(t.size() + entries.size());
      for (const NoteEntry& e : entries) {
        if (!e.Numeric || e.Number < from) {
          out.append(t, e.Begin, e.End - e.Begin);
          continue;
        }
        out.append(t, e.Begin, e.NumberBegin - e.Begin);
        out += std::to_string(e.Number + delta);
        out.append(t, e.NumberEnd, e.End - e.NumberEnd);
      }
      c->Text = std::move(out);
    }
    if (c == s.LastFixedCol) break;
  }
}

}  // namespace velk

namespace velk {

namespace {

const NoteEntry* EntryAt(const std::vector<NoteEntry>& entries, std::size_t at) {
  for (const NoteEntry& e : entries)
    if (e.Begin == at) return &e;
  return nullptr;
}

}  // namespace

std::size_t FindNote(const uzel* row, const uzel* col, int offset) {
  if (!row || !col || col->Text.empty() || EditMark(row) == kRowInserted) return std::string::npos;
  const long long k = static_cast<long long>(NodeIndex(row)) - offset + 1;
  for (const NoteEntry& e : SplitNotes(col->Text))
    if (e.Numeric && e.Number == k) return e.Begin;
  return std::string::npos;
}

std::string NoteText(std::string_view notes, std::size_t at) {
  const std::vector<NoteEntry> entries = SplitNotes(notes);
  const NoteEntry* e = EntryAt(entries, at);
  if (!e) return std::string();
  std::size_t from = e->NumberEnd + 2;  // after "#9"
  std::size_t to = e->End;
  if (to > from && notes[to - 1] == ';') --to;
  return from < to ? std::string(notes.substr(from, to - from)) : std::string();
}

void EraseNote(uzel* col, std::size_t at) {
  const std::vector<NoteEntry> entries = SplitNotes(col->Text);
  const NoteEntry* e = EntryAt(entries, at);
  if (!e) return;
  col->Text.erase(e->Begin, e->End - e->Begin);
  // No entry left: the column has no notes again.
  if (col->Text.empty()) col->Text = LineText();
}

void DropRowNotes(Session& s, uzel* row, int offset) {
  if (!row || EditMark(row) == kRowInserted || !s.FirstCol) return;
  bool anyNotes = false;
  for (const uzel* c = s.FirstCol; c && c->Seq != 0; c = c->Next) anyNotes = anyNotes || !c->Text.empty();
  if (!anyNotes) return;
  uzel* const kept = s.CurRow;
  s.CurRow = row;
  uzel* level = nullptr;
  int code = 0;
  FindNodeLevel(s, level, code);
  s.CurRow = kept;
  uzel* from = code == 12 || !level ? s.FirstCol : level->Next;
  for (uzel* c = from; c && c->Seq != 0; c = c->Next) {
    const std::size_t at = FindNote(row, c, offset);
    if (at != std::string::npos) EraseNote(c, at);
  }
}

void RestoreNote(Session& s, uzel* col, uzel* row) {
  const std::size_t at = FindNote(row, col, 0);
  if (at == std::string::npos) return;
  SetCellText(s, NoteText(col->Text, at), row, col);
  EraseNote(col, at);
}

}  // namespace velk
