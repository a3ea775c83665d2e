#include "base/column_notes.h"

#include <limits>

#include "model/base_marks.h"
#include "model/nodes.h"

namespace velk {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// An entry starts at `i`: "#", its number, "#9", with no ";" before the
// "#9" (a number that is no integer still starts an entry).
bool EntryStartsAt(const std::string& t, std::size_t i) {
  if (i >= t.size() || t[i] != '#') return false;
  const std::size_t mark = t.find("#9", i + 1);
  return mark != std::string::npos && t.find(';', i + 1) > mark;
}

// The digits of an entry as a number; false when they are none, hold anything
// else, or are too large for the row numbers of a table.
bool ParseNumber(const std::string& t, std::size_t from, std::size_t to, int& value) {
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

std::vector<NoteEntry> SplitNotes(const std::string& t) {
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

  // The number the row after `row` had before the change: the entries from
  // that number on belong to the rows that moved.
  const int offset = delta > 0 ? 1 : 0;
  const int from = NodeIndex(row->Next) - offset + 1;

  for (uzel* c = s.FirstCol; c && c->Seq != 0; c = c->Next) {
    if (!c->Text.empty()) {
      const std::string& t = c->Text;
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
