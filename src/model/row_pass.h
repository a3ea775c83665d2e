// A pass of the editing engine over many consecutive rows of a table (a
// column inserted or deleted, a column widened), run in parts on a few
// threads. Each part is a span of consecutive rows that one thread edits
// alone: the rows' lines and NodePos, nothing of the list itself. What a
// part tells (the edits for the undo step, runs of rows alike) it keeps for
// itself; the caller joins the parts in row order, so the result is the same
// as of one pass in order, whatever the number of parts.
#pragma once

#include <functional>

#include "model/records.h"
#include "model/session.h"

namespace velk {

// `Count` rows from `First`, whose index in its list is `Index`; a Count of
// -1 runs to the end of the list. `Rows`, when given, holds the Count rows
// in order (found before the pass, so that it need not follow the links).
struct RowSpan {
  uzel* First = nullptr;
  int Index = 0;
  int Count = 0;
  uzel* const* Rows = nullptr;
};

// The parts a pass over `count` rows is made in: one for a small table or
// one thread, at most four for each thread the session allows
// (Session::RowPassThreads), each of at least Session::RowPassRows rows.
int RowPassParts(const Session& s, int count);

// Runs `work(span, part)` for the parts of the rows from `first` (index
// `index`, about `count` rows to the end of the list), the first part holding
// the first rows, the last running to the end of the list: the calling
// thread and a few threads of its own take the parts in turn. The parts begin
// where blocks of the order index begin, so that no part walks the list to
// its rows; each part makes sure of its rows before any part changes one. Returns
// when every part is done; an exception of a part is thrown again here,
// that of the first part that had one.
void ForRowSpans(const Session& s, uzel* first, int index, int count,
                 const std::function<void(const RowSpan& span, int part)>& work);

// Calls `f(row, index)` for every row of the span, in order.
template <class F>
void ForEachRowOf(const RowSpan& span, F&& f) {
  if (span.Rows) {
    // The rows are known ahead: their nodes and lines are fetched some rows
    // before they are edited.
    constexpr int kAheadNode = 48, kAheadText = 16;
    for (int k = 0; k < span.Count; ++k) {
      if (k + kAheadNode < span.Count) __builtin_prefetch(span.Rows[k + kAheadNode]);
      if (k + kAheadText < span.Count) {
        const char* t = span.Rows[k + kAheadText]->Text.data();
        __builtin_prefetch(t);
        __builtin_prefetch(t + 64);
      }
      f(span.Rows[k], span.Index + k);
    }
    return;
  }
  int index = span.Index;
  uzel* r = span.First;
  for (int k = 0; r && (span.Count < 0 || k < span.Count); ++k, ++index) {
    uzel* const next = r->Next;
    f(r, index);
    r = next;
  }
}

}  // namespace velk
