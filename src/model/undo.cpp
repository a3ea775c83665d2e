#include "model/undo.h"

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include "model/nodes.h"
#include "model/registry.h"

namespace velk {

namespace {

// One node as the history keeps it. The line number is kept as its distance
// from the previous node's (the first node's as it is), so that the rows
// below an inserted or deleted row, whose line numbers all moved, still look
// as they did: the step holds the rows that changed, not every row below.
struct Img {
  std::uint8_t Reserved = 0;
  char Kind = 0;
  int StartPos = 0, EndPos = 0, Seq = 0, NodePos = 0, HeadNo = 0, LineGap = 0;
  std::string Text;
  // A row's image in the history: how many of the pending widenings it has
  // had (see UndoHistory::Pending).
  std::size_t Gen = 0;
};

// A widening of a column: the runs the engine told, but for the row typed
// into (Skip), whose images say what it was and became. Forward puts the
// blanks in, backward takes them out again.
struct Widening {
  std::vector<WidenedRun> Runs;
  int Skip = -1;
  bool Forward = true;
};

// The run that holds row `i`, or null.
const WidenedRun* RunOf(const Widening& wd, int i) {
  auto it = std::upper_bound(wd.Runs.begin(), wd.Runs.end(), i,
                             [](int x, const WidenedRun& r) { return x < r.First; });
  if (it == wd.Runs.begin()) return nullptr;
  --it;
  return i < it->First + it->Count ? &*it : nullptr;
}

// Row `i` (its text and NodePos) widened or narrowed back.
template <class Line>
void Widen(Line& text, int& nodePos, int i, const Widening& wd) {
  if (i == wd.Skip) return;
  const WidenedRun* run = RunOf(wd, i);
  if (!run) return;
  const std::size_t at = static_cast<std::size_t>(run->At);
  const std::size_t n = static_cast<std::size_t>(run->Blanks);
  if (wd.Forward) {
    RoomFor(text, n);
    text.insert(std::min(at, text.size()), n, ' ');
    nodePos += run->Shift;
  } else {
    if (at < text.size()) text.erase(at, n);
    nodePos -= run->Shift;
  }
}

int LineGapOf(const uzel& x) { return x.LineNo() - (x.Prev ? x.Prev->LineNo() : 0); }

Img ImageOf(const uzel& x) {
  Img m;
  m.Reserved = x.Reserved;
  m.Kind = x.Kind;
  m.StartPos = x.StartPos;
  m.EndPos = x.EndPos;
  m.Seq = x.Seq;
  m.NodePos = x.NodePos;
  m.HeadNo = x.HeadNo;
  m.LineGap = LineGapOf(x);
  m.Text = x.Text;
  return m;
}

bool Same(const uzel& x, const Img& m) {
  return x.Reserved == m.Reserved && x.Kind == m.Kind && x.StartPos == m.StartPos && x.EndPos == m.EndPos &&
         x.Seq == m.Seq && x.NodePos == m.NodePos && x.HeadNo == m.HeadNo && LineGapOf(x) == m.LineGap &&
         x.Text == m.Text;
}

// Gives `x` the image `m`; its previous node has its line number already.
void Assign(uzel& x, const Img& m) {
  x.Reserved = m.Reserved;
  x.Kind = m.Kind;
  x.StartPos = m.StartPos;
  x.EndPos = m.EndPos;
  x.Seq = m.Seq;
  x.NodePos = m.NodePos;
  x.HeadNo = m.HeadNo;
  x.SetLineNo((x.Prev ? x.Prev->LineNo() : 0) + m.LineGap);
  x.Text = m.Text;
}

std::size_t Bytes(const std::vector<Img>& v) {
  std::size_t n = v.capacity() * sizeof(Img);
  for (const Img& m : v) n += m.Text.capacity() > 15 ? m.Text.capacity() + 1 : 0;
  return n;
}

// The image of a table's rows: a deque, so that replacing the rows of a step
// near either end moves only the rows on that side.
using RowImages = std::deque<Img>;

std::size_t Bytes(const RowImages& v) {
  std::size_t n = v.size() * sizeof(Img);
  for (const Img& m : v) n += m.Text.capacity() > 15 ? m.Text.capacity() + 1 : 0;
  return n;
}

// Puts `with` in place of the `count` images from `at`: the images both have
// are assigned, and only the difference is inserted or erased.
void ReplaceImages(RowImages& rows, std::size_t at, std::size_t count, const std::vector<Img>& with) {
  const std::size_t both = std::min(count, with.size());
  std::copy(with.begin(), with.begin() + static_cast<long>(both), rows.begin() + static_cast<long>(at));
  const auto from = rows.begin() + static_cast<long>(at + both);
  if (with.size() > count) rows.insert(from, with.begin() + static_cast<long>(both), with.end());
  else rows.erase(from, from + static_cast<long>(count - both));
}

// The cursor, the scroll and the Modified mark of a table.
struct Place {
  int Row = 0, Col = 0;
  int ScrollX = 0, ScrollY = 0, CursorX = 0, CurLineNo = 0;
};

Place PlaceOf(const okno2& w) {
  Place p;
  p.Row = NodeIndex(w.CurRow);
  p.Col = NodeIndex(w.CurCol);
  p.ScrollX = w.ScrollX;
  p.ScrollY = w.ScrollY;
  p.CursorX = w.CursorX;
  p.CurLineNo = w.CurLineNo;
  return p;
}

struct Step {
  int First = 0;  // the first row that changed (the row typed into when Widened)
  std::vector<Img> Before, After;  // the rows from First before and after
  bool ColsChanged = false;
  std::vector<Img> ColsBefore, ColsAfter;
  Place PlaceBefore, PlaceAfter;
  bool Typing = false;  // one row, no column moved: a typed character may merge into it
  // A typed character that widened its column: Before and After are the row
  // typed into, Widen the widening of every other row.
  bool Widened = false;
  Widening Widen;
  std::size_t Bytes = 0;  // what the step holds
};

std::size_t StepBytes(const Step& st) {
  return sizeof(Step) + Bytes(st.Before) + Bytes(st.After) + Bytes(st.ColsBefore) + Bytes(st.ColsAfter) +
         st.Widen.Runs.capacity() * sizeof(WidenedRun);
}

std::vector<Img> ImagesOf(const uzel* first) {
  std::vector<Img> out;
  for (const uzel* x = first; x; x = x->Next) out.push_back(ImageOf(*x));
  return out;
}

bool SameList(const uzel* first, const std::vector<Img>& v) {
  std::size_t i = 0;
  for (const uzel* x = first; x; x = x->Next, ++i)
    if (i >= v.size() || !Same(*x, v[i])) return false;
  return i == v.size();
}

uzel* Nth(uzel* first, int i) {
  while (first && i-- > 0) first = first->Next;
  return first;
}

int Count(const okno2& w) {
  return w.LastRow ? NodeIndex(w.LastRow) + 1 : 0;
}

// Replaces `count` nodes from index `first` of a list by nodes with the
// images `with`, assigning in place where there are nodes for them. The nodes
// after them keep their distance in line numbers from the node before them.
void ReplaceNodes(uzel*& head, uzel*& tail, int first, int count, const std::vector<Img>& with) {
  uzel* x = Nth(head, first);
  uzel* prev = x ? x->Prev : tail;
  uzel* after = Nth(x, count);
  const int afterGap = after ? LineGapOf(*after) : 0;
  const int n = static_cast<int>(with.size());
  int k = 0;
  for (; k < n && k < count && x; ++k, x = x->Next) {
    Assign(*x, with[static_cast<std::size_t>(k)]);
    prev = x;
  }
  uzel* changed = nullptr;  // the first node whose index may have changed
  // Nodes that are no longer there.
  for (int j = k; j < count && x; ++j) {
    uzel* next = x->Next;
    if (x->Prev) x->Prev->Next = next;
    else head = next;
    if (next) next->Prev = x->Prev;
    else tail = x->Prev;
    x->Next = x->Prev = nullptr;
    FreeNodeList(x);
    x = next;
  }
  // Nodes that come back, before `x`.
  for (; k < n; ++k) {
    auto* m = new uzel;
    m->Prev = prev;
    m->Next = x;
    if (prev) prev->Next = m;
    else head = m;
    if (x) x->Prev = m;
    else tail = m;
    Assign(*m, with[static_cast<std::size_t>(k)]);
    prev = m;
    if (!changed) changed = m;
  }
  if (!changed && k != count) changed = x;
  const int lines = after ? LineGapOf(*after) - afterGap : 0;
  if (changed) {
    // The list's order index is built again.
    RenumberIndexFrom(changed);
  }
  if (lines != 0) ShiftLinesFrom(after, -lines);
}

}  // namespace

struct UndoHistory {
  bool Ready = false;
  RowImages Rows;  // the table as the last step left it
  std::vector<Img> Cols;
  std::deque<Step> Done;
  std::vector<Step> Undone;
  // Where in the history the table is as it was saved or opened (the
  // number of steps done there), -1 when no such place is left.
  long long Clean = -1;
  // The open step.
  int Depth = 0;
  StepKind Kind = StepKind::Edit;
  Place Begin;
  const uzel* BeginRow = nullptr;
  std::size_t StepBytes = 0;  // what the steps done and undone hold
  // Widenings the row images have yet to take: an image with Gen g has had
  // the first g of them. A widening costs the history no pass over the
  // rows; the image of a row takes it when the row is next looked at, all
  // images when a step needs the whole image.
  std::vector<Widening> Pending;
  // What the engine told of the open step: a widening (Told), or a change
  // it did not tell (Spoiled).
  bool Told = false;
  bool Spoiled = false;
  const uzel* ToldFirstRow = nullptr;
  Widening ToldWidening;
  // A Rows step: the rows of the table as it was before the step that lie
  // before BeginTop or after BeginBottom (indices) are not the command's.
  bool RowsKnown = false;
  int BeginTop = 0, BeginBottom = 0;
  // The tests' check of the Rows steps.
  bool CheckRows = false;
  int Misfound = 0;
};

void UndoHistoryDeleter::operator()(UndoHistory* h) const { delete h; }

namespace {

UndoHistory& HistoryOf(okno2& w) {
  if (!w.History) w.History.reset(new UndoHistory);
  return *w.History;
}

// The image of row `i` as the table is now, pending widenings taken.
Img& Current(UndoHistory& h, int i) {
  Img& m = h.Rows[static_cast<std::size_t>(i)];
  for (; m.Gen < h.Pending.size(); ++m.Gen) Widen(m.Text, m.NodePos, i, h.Pending[m.Gen]);
  return m;
}

// Every image takes the pending widenings: the image can be cut and
// spliced by row index again.
void Settle(UndoHistory& h);

// The widenings an image may have pending: beyond them every image takes
// them at once (in one pass over the rows), so that typing, undoing and
// redoing widenings never lets an image fall further behind.
constexpr std::size_t kMostPending = 32;

void AddPending(UndoHistory& h, Widening wd, std::size_t row, const Img& image) {
  h.Pending.push_back(std::move(wd));
  h.Rows[row] = image;
  h.Rows[row].Gen = h.Pending.size();
  if (h.Pending.size() >= kMostPending) Settle(h);
}

void Settle(UndoHistory& h) {
  if (h.Pending.empty()) return;
  for (int i = 0; i < static_cast<int>(h.Rows.size()); ++i) Current(h, i);
  for (Img& m : h.Rows) m.Gen = 0;
  h.Pending.clear();
}

void Forget(UndoHistory& h) {
  h.Ready = false;
  h.Rows = {};
  h.Cols = {};
  h.Pending.clear();
  h.Done.clear();
  h.Undone.clear();
  h.StepBytes = 0;
  h.Clean = -1;
}

// The image still shows the table: the same columns, the same number of
// rows, and the current row as it has it. Anything else was changed by a
// command without a step.
bool ImageHolds(const okno2& w, UndoHistory& h) {
  if (!SameList(w.FirstCol, h.Cols)) return false;
  if (Count(w) != static_cast<int>(h.Rows.size())) return false;
  const int r = NodeIndex(w.CurRow);
  return w.CurRow && r >= 0 && r < static_cast<int>(h.Rows.size()) && Same(*w.CurRow, Current(h, r));
}

void SetModified(okno2& w, const UndoHistory& h) {
  w.Modified = static_cast<long long>(h.Done.size()) == h.Clean ? 0 : 1;
}

void PutPlace(Session& s, okno2& w, const Place& p) {
  w.CurRow = Nth(w.FirstRow, p.Row);
  if (!w.CurRow) w.CurRow = w.LastRow;
  w.CurCol = Nth(w.FirstCol, p.Col);
  if (!w.CurCol) w.CurCol = w.LastCol;
  w.ScrollX = p.ScrollX;
  w.ScrollY = p.ScrollY;
  w.CursorX = p.CursorX;
  w.CurLineNo = w.CurRow ? w.CurRow->LineNo() : p.CurLineNo;
  if (s.CurWin == &w) LoadContext(s);
}

// The lines a Rows command may change around `row`: the node of the first
// column that holds it (for a header line the whole header) and the line on
// either side of it.
struct Extent {
  const uzel* Top = nullptr;
  const uzel* Bottom = nullptr;
};

Extent NodeAround(const okno2& w, const uzel* row) {
  Extent e{row, row};
  if (row->HeadNo != 0) {
    e.Top = w.FirstRow;
    while (e.Bottom->Next && e.Bottom->Next->HeadNo != 0) e.Bottom = e.Bottom->Next;
  } else {
    const int level = w.FirstCol ? w.FirstCol->StartPos : 0;
    const auto startsNode = [level](const uzel* x) {
      return x->Prev && x->LineNo() - x->Prev->LineNo() == 2 && x->NodePos <= level;
    };
    while (e.Bottom->Next && !startsNode(e.Bottom->Next)) e.Bottom = e.Bottom->Next;
    while (e.Top->Prev && e.Top->Prev->HeadNo == 0 && !startsNode(e.Top)) e.Top = e.Top->Prev;
  }
  if (e.Top->Prev) e.Top = e.Top->Prev;
  if (e.Bottom->Next) e.Bottom = e.Bottom->Next;
  return e;
}

}  // namespace

void BeginStep(Session&, okno2& w, StepKind kind) {
  if (!w.FirstRow) return;
  UndoHistory& h = HistoryOf(w);
  if (h.Depth++ > 0) return;
  if (h.Ready && !ImageHolds(w, h)) Forget(h);
  if (!h.Ready) {
    h.Rows.clear();
    for (const uzel* x = w.FirstRow; x; x = x->Next) h.Rows.push_back(ImageOf(*x));
    h.Cols = ImagesOf(w.FirstCol);
    h.Ready = true;
    h.Clean = w.Modified ? -1 : 0;
  }
  if (!w.Modified) h.Clean = static_cast<long long>(h.Done.size());
  h.Kind = kind;
  h.Begin = PlaceOf(w);
  h.BeginRow = w.CurRow;
  h.Told = h.Spoiled = false;
  h.ToldFirstRow = nullptr;
  h.ToldWidening = {};
  h.RowsKnown = kind == StepKind::Rows && w.CurRow && w.FirstCol;
  if (h.RowsKnown) {
    const Extent e = NodeAround(w, w.CurRow);
    h.BeginTop = NodeIndex(e.Top);
    h.BeginBottom = NodeIndex(e.Bottom);
  }
}

void NoteColumnWidened(Session& s, std::vector<WidenedRun> runs) {
  if (!s.CurWin || !s.CurWin->History || s.CurWin->History->Depth == 0) return;
  UndoHistory& h = *s.CurWin->History;
  if (h.Told || h.Spoiled) {
    h.Spoiled = true;  // one widening per step is told, more are compared
    return;
  }
  h.Told = true;
  h.ToldFirstRow = s.FirstRow;
  h.ToldWidening.Runs = std::move(runs);
}

void NoteRowsChanged(Session& s) {
  if (s.CurWin && s.CurWin->History && s.CurWin->History->Depth > 0) s.CurWin->History->Spoiled = true;
}

namespace {

// The engine told one widening of this table's rows in the open step, and
// nothing else of many rows: its runs cover the table's rows in order.
bool ToldWidening(const UndoHistory& h, const okno2& w, int rows) {
  if (!h.Told || h.Spoiled || h.ToldFirstRow != w.FirstRow) return false;
  int next = 0;
  for (const WidenedRun& run : h.ToldWidening.Runs) {
    if (run.First != next || run.Count <= 0 || run.Blanks <= 0 || run.At < 0) return false;
    next += run.Count;
  }
  return next == rows;
}

}  // namespace

void EndStep(Session&, okno2& w) {
  if (!w.History || w.History->Depth == 0) return;
  UndoHistory& h = *w.History;
  if (--h.Depth > 0) return;
  if (!h.Ready || !w.FirstRow) {
    Forget(h);
    return;
  }
  Step st;
  st.ColsChanged = !SameList(w.FirstCol, h.Cols);
  const int ns = static_cast<int>(h.Rows.size());
  bool one = false;
  if (h.Kind == StepKind::Typing && Count(w) == ns && (!st.ColsChanged || ToldWidening(h, w, ns))) {
    // Only the row typed into can have changed, and the other rows only by
    // the widening the engine told.
    const int r = h.Begin.Row;
    // The row typed into, found by its index where the list keeps it.
    const uzel* row = h.BeginRow && NodeIndex(h.BeginRow) == r ? h.BeginRow : Nth(w.FirstRow, r);
    if (row == h.BeginRow && r < ns) {
      one = true;
      if (!st.ColsChanged && Same(*row, Current(h, r))) return;
      st.First = r;
      st.Before.push_back(std::move(Current(h, r)));
      st.After.push_back(ImageOf(*row));
      if (st.ColsChanged) {
        st.Widened = true;
        st.Widen = std::move(h.ToldWidening);
        st.Widen.Skip = r;
        AddPending(h, st.Widen, static_cast<std::size_t>(r), st.After.back());
      } else {
        h.Rows[static_cast<std::size_t>(r)] = st.After.back();
        h.Rows[static_cast<std::size_t>(r)].Gen = h.Pending.size();
      }
    }
  }
  if (!one) {
    Settle(h);
    // The rows that stayed as they were at both ends, and what lies between.
    const int nl = Count(w);
    const int common = std::min(nl, ns);
    // A Rows step compares from the node around the current row before and
    // after the command; any other step from both ends of the table.
    int p = 0, q = 0;
    const uzel* x = w.FirstRow;
    const uzel* y = w.LastRow;
    const bool rows = h.Kind == StepKind::Rows && h.RowsKnown && !h.Told && !h.Spoiled && !st.ColsChanged && w.CurRow;
    const uzel* bottomNode = nullptr;
    int bottom = 0;
    if (rows) {
      const Extent e = NodeAround(w, w.CurRow);
      const int top = NodeIndex(e.Top);
      bottom = NodeIndex(e.Bottom);
      bottomNode = e.Bottom;
      p = std::max(0, std::min(h.BeginTop, top));
      x = e.Top;
      for (int i = top; i > p; --i) x = x->Prev;
      q = std::max(0, std::min(ns - 1 - h.BeginBottom, nl - 1 - bottom));
    }
    while (p < common && Same(*x, h.Rows[static_cast<std::size_t>(p)])) {
      ++p;
      x = x->Next;
    }
    q = std::min(q, common - p);
    if (rows) {
      // The row before the lines left out at the end, from the node's end.
      y = bottomNode;
      for (int i = bottom; i < nl - 1 - q; ++i) y = y->Next;
    }
    while (q < common - p && Same(*y, h.Rows[static_cast<std::size_t>(ns - 1 - q)])) {
      ++q;
      y = y->Prev;
    }
    if (rows && h.CheckRows) {
      // What the comparison of the whole table finds.
      int fp = 0, fq = 0;
      const uzel* fx = w.FirstRow;
      while (fp < common && Same(*fx, h.Rows[static_cast<std::size_t>(fp)])) {
        ++fp;
        fx = fx->Next;
      }
      const uzel* fy = w.LastRow;
      while (fq < common - fp && Same(*fy, h.Rows[static_cast<std::size_t>(ns - 1 - fq)])) {
        ++fq;
        fy = fy->Prev;
      }
      if (fp != p || fq != q) ++h.Misfound;
    }
    if (p == nl && nl == ns && !st.ColsChanged) return;  // nothing changed
    st.First = p;
    st.Before.assign(std::make_move_iterator(h.Rows.begin() + p), std::make_move_iterator(h.Rows.begin() + (ns - q)));
    for (int i = p; i < nl - q; ++i, x = x->Next) st.After.push_back(ImageOf(*x));
    ReplaceImages(h.Rows, static_cast<std::size_t>(p), static_cast<std::size_t>(ns - q - p), st.After);
  }
  if (st.ColsChanged) {
    st.ColsBefore = std::move(h.Cols);
    h.Cols = ImagesOf(w.FirstCol);
    st.ColsAfter = h.Cols;
  }
  st.PlaceBefore = h.Begin;
  st.PlaceAfter = PlaceOf(w);
  // A widening is a step of its own: the characters typed before it and
  // after it are others.
  st.Typing = one && !st.Widened;
  // A step done after steps were undone cannot bring back the table as it
  // was saved if that lay among them.
  if (h.Clean > static_cast<long long>(h.Done.size())) h.Clean = -1;
  for (const Step& u : h.Undone) h.StepBytes -= u.Bytes;
  h.Undone.clear();
  // Typing on in the same cell: one step, unless the table was saved in between.
  if (st.Typing && !h.Done.empty()) {
    Step& last = h.Done.back();
    if (last.Typing && last.First == st.First && last.PlaceAfter.Col == st.PlaceBefore.Col &&
        last.PlaceAfter.Row == st.PlaceBefore.Row && h.Clean != static_cast<long long>(h.Done.size())) {
      last.After = std::move(st.After);
      last.PlaceAfter = st.PlaceAfter;
      h.StepBytes -= last.Bytes;
      last.Bytes = StepBytes(last);
      h.StepBytes += last.Bytes;
      return;
    }
  }
  st.Bytes = StepBytes(st);
  h.StepBytes += st.Bytes;
  h.Done.push_back(std::move(st));
  // The oldest steps go beyond kUndoSteps, or while the steps hold more than
  // kUndoBytes (the newest step always stays).
  while (h.Done.size() > kUndoSteps || (h.StepBytes > kUndoBytes && h.Done.size() > 1)) {
    h.StepBytes -= h.Done.front().Bytes;
    h.Done.pop_front();
    if (h.Clean >= 0) --h.Clean;  // -1 when the saved state went with it
  }
}

bool CanUndo(const okno2& w) { return w.History && !w.History->Done.empty(); }
bool CanRedo(const okno2& w) { return w.History && !w.History->Undone.empty(); }

namespace {

// Puts one side of a step into the table and its image.
void Apply(Session& s, okno2& w, UndoHistory& h, const Step& st, bool back) {
  const std::vector<Img>& now = back ? st.After : st.Before;
  const std::vector<Img>& then = back ? st.Before : st.After;
  // Nothing may keep pointing at nodes that go: the view's remembered top
  // row, and the context when it is this table's (loaded again below).
  w.TopRowSeen = nullptr;
  if (s.CurWin == &w) {
    s.FirstRow = s.LastRow = s.CurRow = s.FirstCol = s.LastCol = s.CurCol = nullptr;
    s.LastHeadRow = s.LastFixedCol = s.TopRow = s.BottomRow = s.FirstScrollCol = s.LastVisCol = nullptr;
    s.SplitRow = nullptr;
  }
  if (st.Widened) {
    // Every other row widens or narrows back in one pass; the image takes
    // it as it takes a widening typed.
    Widening wd = st.Widen;
    wd.Forward = !back;
    int i = 0;
    for (uzel* x = w.FirstRow; x; x = x->Next, ++i) {
      if (i == st.First) Assign(*x, then.front());
      else Widen(x->Text, x->NodePos, i, wd);
    }
    AddPending(h, std::move(wd), static_cast<std::size_t>(st.First), then.front());
  } else {
    Settle(h);
    ReplaceNodes(w.FirstRow, w.LastRow, st.First, static_cast<int>(now.size()), then);
    ReplaceImages(h.Rows, static_cast<std::size_t>(st.First), now.size(), then);
    for (std::size_t k = 0; k < then.size(); ++k) h.Rows[static_cast<std::size_t>(st.First) + k].Gen = 0;
  }
  if (st.ColsChanged) {
    const std::vector<Img>& cols = back ? st.ColsBefore : st.ColsAfter;
    ReplaceNodes(w.FirstCol, w.LastCol, 0, static_cast<int>(h.Cols.size()), cols);
    h.Cols = cols;
  }
  // The cursor goes back to the cell that changed.
  PutPlace(s, w, back ? st.PlaceBefore : st.PlaceAfter);
}

}  // namespace

bool Undo(Session& s, okno2& w) {
  if (!CanUndo(w) || w.History->Depth > 0) return false;
  UndoHistory& h = *w.History;
  if (!ImageHolds(w, h)) {
    Forget(h);
    return false;
  }
  if (!w.Modified) h.Clean = static_cast<long long>(h.Done.size());
  Step st = std::move(h.Done.back());
  h.Done.pop_back();
  Apply(s, w, h, st, true);
  h.Undone.push_back(std::move(st));
  SetModified(w, h);
  return true;
}

bool Redo(Session& s, okno2& w) {
  if (!CanRedo(w) || w.History->Depth > 0) return false;
  UndoHistory& h = *w.History;
  if (!ImageHolds(w, h)) {
    Forget(h);
    return false;
  }
  if (!w.Modified) h.Clean = static_cast<long long>(h.Done.size());
  Step st = std::move(h.Undone.back());
  h.Undone.pop_back();
  Apply(s, w, h, st, false);
  h.Done.push_back(std::move(st));
  SetModified(w, h);
  return true;
}

void CheckRowSteps(okno2& w) { HistoryOf(w).CheckRows = true; }
int RowStepsMisfound(const okno2& w) { return w.History ? w.History->Misfound : 0; }

void UndoBarrier(okno2& w) {
  if (w.History) Forget(*w.History);
}

std::size_t UndoMemory(const okno2& w) {
  if (!w.History) return 0;
  const UndoHistory& h = *w.History;
  std::size_t n = sizeof(UndoHistory) + Bytes(h.Rows) + Bytes(h.Cols);
  for (const auto* steps : {&h.Done}) {
    for (const Step& st : *steps)
      n += sizeof(Step) + Bytes(st.Before) + Bytes(st.After) + Bytes(st.ColsBefore) + Bytes(st.ColsAfter);
  }
  for (const Step& st : h.Undone)
    n += sizeof(Step) + Bytes(st.Before) + Bytes(st.After) + Bytes(st.ColsBefore) + Bytes(st.ColsAfter);
  return n;
}

}  // namespace velk
