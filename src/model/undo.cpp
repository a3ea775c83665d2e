#include "model/undo.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <deque>
#include <string>
#include <vector>

#include "model/nodes.h"
#include "model/registry.h"
#include "model/row_pass.h"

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

// A widening of a column: the runs the engine told, but for the rows the
// command itself changed (Skip, to SkipTo when that is later: the row typed
// into, or the lines of the node a Rows step changed), whose images say what
// they were and became. Forward puts the blanks in, backward takes them out
// again; a narrowing (Narrows) is the other way round: forward takes the
// blanks out.
struct Widening {
  std::vector<WidenedRun> Runs;
  int Skip = -1;
  int SkipTo = -1;
  bool Forward = true;
  bool Narrows = false;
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
  if (i >= wd.Skip && i <= std::max(wd.Skip, wd.SkipTo)) return;
  const WidenedRun* run = RunOf(wd, i);
  if (!run) return;
  const std::size_t at = static_cast<std::size_t>(run->At);
  const std::size_t n = static_cast<std::size_t>(run->Blanks);
  if (wd.Forward != wd.Narrows) {
    RoomFor(text, n);
    text.insert(std::min(at, text.size()), n, ' ');
    nodePos += run->Shift;
  } else {
    if (at < text.size()) text.erase(at, n);
    nodePos -= run->Shift;
  }
}

// The run of `edits` that holds row `i`, or null.
const LineEditRun* RunOf(const LineEdits& edits, int i) {
  const auto& runs = edits.Runs();
  auto it = std::upper_bound(runs.begin(), runs.end(), i, [](int x, const LineEditRun& r) { return x < r.First; });
  if (it == runs.begin()) return nullptr;
  --it;
  return i < it->First + it->Count ? &*it : nullptr;
}

// Row `i` is as pass `edits` leaves it (forward) or finds it (backward) at
// the run's place: what the other direction puts back is there.
template <class Line>
bool EditFits(const Line& text, int i, const LineEdits& edits, bool forward) {
  const LineEditRun* r = RunOf(edits, i);
  if (!r) return true;
  const std::string_view there = forward ? edits.TakenOf(*r, i) : std::string_view(r->Put);
  const std::string_view line(text.data(), text.size());
  const std::size_t size = static_cast<std::size_t>(r->Size) + (forward ? there.size() - r->Put.size() : 0);
  return line.size() == size && static_cast<std::size_t>(r->At) + there.size() <= line.size() &&
         line.substr(static_cast<std::size_t>(r->At), there.size()) == there;
}

// Row `i` (its text and NodePos) edited by pass `edits`, or edited back.
template <class Line>
void EditLine(Line& text, int& nodePos, int i, const LineEdits& edits, bool forward) {
  const LineEditRun* r = RunOf(edits, i);
  if (!r) return;
  const std::size_t at = std::min(static_cast<std::size_t>(r->At), text.size());
  const std::string_view taken = edits.TakenOf(*r, i);
  if (forward) {
    text.replace(at, taken.size(), r->Put);
    nodePos += edits.ShiftOf(*r, i);
  } else {
    text.replace(at, r->Put.size(), taken);
    nodePos -= edits.ShiftOf(*r, i);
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

// The image of a table's rows, in blocks of about kImageBlock images (as the
// row list's order index keeps its nodes): replacing the images of a step
// costs the images it changed and the number of blocks, wherever in the
// table they are, and a row's image is found by its index in the blocks.
constexpr std::size_t kImageBlock = 512;

class RowImages {
 public:
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  void clear() {
    blocks_.clear();
    size_ = 0;
  }
  void push_back(Img m) {
    if (blocks_.empty() || blocks_.back().size() >= kImageBlock) {
      blocks_.emplace_back();
      blocks_.back().reserve(kImageBlock);
    }
    blocks_.back().push_back(std::move(m));
    ++size_;
  }

  // A position in the images: the block and the place in it.
  struct Cursor {
    RowImages* Of = nullptr;
    std::size_t Block = 0, At = 0;
    Img& operator*() const { return Of->blocks_[Block][At]; }
    Img* operator->() const { return &**this; }
    void Next() {
      if (++At == Of->blocks_[Block].size()) {
        ++Block;
        At = 0;
      }
    }
    void Prev() {
      if (At == 0) At = Of->blocks_[--Block].size();
      --At;
    }
  };
  // The image of row `i` (size() gives the end).
  Cursor At(std::size_t i) {
    Cursor c{this, 0, 0};
    while (c.Block < blocks_.size() && i >= blocks_[c.Block].size()) i -= blocks_[c.Block++].size();
    c.At = i;
    return c;
  }
  Img& operator[](std::size_t i) { return *At(i); }

  template <class F>
  void ForEach(F f) {
    std::size_t i = 0;
    for (auto& b : blocks_)
      for (Img& m : b) f(i++, m);
  }
  std::size_t Bytes() const {
    std::size_t n = blocks_.capacity() * sizeof(std::vector<Img>);
    for (const auto& b : blocks_) {
      n += b.size() * sizeof(Img);
      for (const Img& m : b) n += m.Text.capacity() > 15 ? m.Text.capacity() + 1 : 0;
    }
    return n;
  }

  // The `count` images from `at`, moved out (they are replaced at once).
  std::vector<Img> Take(std::size_t at, std::size_t count) {
    std::vector<Img> out;
    out.reserve(count);
    if (count == 0) return out;
    Cursor c = At(at);
    for (std::size_t k = 0; k < count; ++k, c.Next()) out.push_back(std::move(*c));
    return out;
  }

  // Puts `with` in place of the `count` images from `at`: the images both
  // have are assigned, and only the difference is inserted or erased. The
  // images put have no widening pending (none is, when they are put).
  void Replace(std::size_t at, std::size_t count, const std::vector<Img>& with) {
    const std::size_t both = std::min(count, with.size());
    if (both > 0) {
      Cursor c = At(at);
      for (std::size_t k = 0; k < both; ++k, c.Next()) {
        *c = with[k];
        c->Gen = 0;
      }
    }
    if (with.size() > count) Insert(at + both, with.begin() + static_cast<long>(both), with.end());
    else if (count > both) Erase(at + both, count - both);
  }

 private:
  using Block = std::vector<Img>;

  void Insert(std::size_t at, std::vector<Img>::const_iterator from, std::vector<Img>::const_iterator to) {
    const std::size_t n = static_cast<std::size_t>(to - from);
    size_ += n;
    if (blocks_.empty()) blocks_.emplace_back();
    Cursor c = At(at);
    if (c.Block == blocks_.size()) {
      c.Block = blocks_.size() - 1;
      c.At = blocks_.back().size();
    }
    Block& b = blocks_[c.Block];
    if (b.size() + n <= 2 * kImageBlock) {
      const auto put = b.insert(b.begin() + static_cast<long>(c.At), from, to);
      for (auto it = put; it != put + static_cast<long>(n); ++it) it->Gen = 0;
      if (b.size() > kImageBlock + kImageBlock / 2) Split(c.Block);
      return;
    }
    // Many images: blocks of their own between the two halves of `b`.
    Block tail(std::make_move_iterator(b.begin() + static_cast<long>(c.At)), std::make_move_iterator(b.end()));
    b.erase(b.begin() + static_cast<long>(c.At), b.end());
    std::vector<Block> added;
    for (auto it = from; it != to;) {
      const std::size_t k = std::min<std::size_t>(kImageBlock, static_cast<std::size_t>(to - it));
      added.emplace_back(it, it + static_cast<long>(k));
      for (Img& m : added.back()) m.Gen = 0;
      it += static_cast<long>(k);
    }
    if (!tail.empty()) added.push_back(std::move(tail));
    blocks_.insert(blocks_.begin() + static_cast<long>(c.Block) + 1, std::make_move_iterator(added.begin()),
                   std::make_move_iterator(added.end()));
    if (blocks_[c.Block].empty()) blocks_.erase(blocks_.begin() + static_cast<long>(c.Block));
  }

  void Erase(std::size_t at, std::size_t n) {
    size_ -= n;
    Cursor c = At(at);
    const std::size_t first = c.Block;
    while (n > 0) {
      Block& b = blocks_[c.Block];
      const std::size_t k = std::min(n, b.size() - c.At);
      if (k == b.size()) {
        blocks_.erase(blocks_.begin() + static_cast<long>(c.Block));
      } else {
        b.erase(b.begin() + static_cast<long>(c.At), b.begin() + static_cast<long>(c.At + k));
        ++c.Block;
      }
      c.At = 0;
      n -= k;
    }
    // A block left small joins its neighbour.
    for (std::size_t i = first + 1; i-- > (first > 0 ? first - 1 : 0);) {
      if (i + 1 < blocks_.size() &&
          std::min(blocks_[i].size(), blocks_[i + 1].size()) < kImageBlock / 4) {
        Block& b = blocks_[i];
        b.insert(b.end(), std::make_move_iterator(blocks_[i + 1].begin()), std::make_move_iterator(blocks_[i + 1].end()));
        blocks_.erase(blocks_.begin() + static_cast<long>(i) + 1);
        if (blocks_[i].size() > kImageBlock + kImageBlock / 2) Split(i);
      }
    }
  }

  void Split(std::size_t i) {
    Block& b = blocks_[i];
    const std::size_t half = b.size() / 2;
    Block second(std::make_move_iterator(b.begin() + static_cast<long>(half)), std::make_move_iterator(b.end()));
    b.erase(b.begin() + static_cast<long>(half), b.end());
    blocks_.insert(blocks_.begin() + static_cast<long>(i) + 1, std::move(second));
  }

  std::vector<Block> blocks_;
  std::size_t size_ = 0;
};

std::size_t Bytes(const RowImages& v) { return v.Bytes(); }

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
  // Begun as typing; and typed on in the same cell right after the step
  // before it (a widening parts the characters into steps): undone and
  // redone together with that step, as one edit of the cell.
  bool Typed = false;
  bool TypedOn = false;
  // A typed character that widened its column: Before and After are the row
  // typed into, Widen the widening of every other row.
  bool Widened = false;
  Widening Widen;
  // A column inserted or deleted: the passes of the engine over the lines,
  // in the order done, and no row images.
  std::vector<std::shared_ptr<const LineEdits>> Passes;
  std::size_t Bytes = 0;  // what the step holds
};

std::size_t StepBytes(const Step& st) {
  std::size_t n = sizeof(Step) + Bytes(st.Before) + Bytes(st.After) + Bytes(st.ColsBefore) + Bytes(st.ColsAfter) +
                  st.Widen.Runs.capacity() * sizeof(WidenedRun);
  for (const auto& pass : st.Passes) n += pass->Bytes();
  return n;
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

// The columns moved: they differ from `v` in more than the line number the
// first column keeps (the header's end, which a row command moves) and the
// notes of a base window (a row command there renumbers them; the step
// keeps the columns as they were and became).
bool ColsMoved(const uzel* first, const std::vector<Img>& v) {
  std::size_t i = 0;
  for (const uzel* x = first; x; x = x->Next, ++i) {
    if (i >= v.size()) return true;
    Img m = v[i];
    m.LineGap = LineGapOf(*x);
    m.Text = x->Text;
    if (!Same(*x, m)) return true;
  }
  return i != v.size();
}

uzel* Nth(uzel* first, int i) {
  while (first && i-- > 0) first = first->Next;
  return first;
}

int Count(const okno2& w) {
  return w.LastRow ? NodeIndex(w.LastRow) + 1 : 0;
}

// The row of index `i` of `w` (null beyond the last): walked from the
// nearest of the rows whose index the order index gives at the cost of their
// block (the first and last rows, the cursor's row, the top of the view and
// `hint`), so that a row next to the cursor or to the rows a step changed is
// reached in a few nodes wherever it is.
uzel* RowAt(const okno2& w, int i, uzel* hint = nullptr) {
  if (i < 0) return nullptr;
  uzel* best = w.FirstRow;
  int at = 0;
  for (uzel* x : {w.LastRow, w.CurRow, w.TopRowSeen, hint}) {
    if (!x) continue;
    const int k = NodeIndex(x);
    if (std::abs(k - i) < std::abs(at - i)) {
      best = x;
      at = k;
    }
  }
  while (best && at < i) {
    best = best->Next;
    ++at;
  }
  while (best && at > i) {
    best = best->Prev;
    --at;
  }
  return best;
}

// Replaces `count` nodes from `x` (the end of the list when null) by nodes
// with the images `with`, assigning in place where there are nodes for them;
// nodes go and come in the list's order index. The nodes after them keep
// their distance in line numbers from the node before them. Returns the node
// now where `x` was (the node after the new ones when there are none).
uzel* ReplaceNodes(uzel*& head, uzel*& tail, uzel* x, int count, const std::vector<Img>& with) {
  uzel* after = x;
  for (int j = 0; j < count && after; ++j) after = after->Next;
  const int afterGap = after ? LineGapOf(*after) : 0;
  const int n = static_cast<int>(with.size());
  uzel* placed = nullptr;
  int k = 0;
  for (; k < n && k < count && x; ++k, x = x->Next) {
    Assign(*x, with[static_cast<std::size_t>(k)]);
    if (!placed) placed = x;
  }
  // Nodes that are no longer there.
  for (int j = k; j < count && x; ++j) {
    uzel* next = x->Next;
    FreeNode(head, tail, x);
    x = next;
  }
  // Nodes that come back, before `x`.
  for (; k < n; ++k) {
    auto* m = new uzel;
    LinkNodeBefore(head, tail, x, m);
    Assign(*m, with[static_cast<std::size_t>(k)]);
    if (!placed) placed = m;
  }
  const int lines = after ? LineGapOf(*after) - afterGap : 0;
  if (lines != 0) ShiftLinesFrom(after, -lines);
  return placed ? placed : x;
}

}  // namespace

// A widening, or a pass of the engine over the lines, that images have yet
// to take, in its direction.
struct Pend {
  Widening Wd;
  std::shared_ptr<const LineEdits> Edits;
  bool Forward = true;
};

struct UndoHistory {
  bool Ready = false;
  // Whole: Rows is the image of every row of the table as the last step
  // left it. Until a step needs it (an Edit step, or a change of many rows
  // in a step) the history keeps none: a typed character or a row command
  // takes the rows it may change from the table as it begins (BeginRows),
  // and finds the others unchanged by the same reasoning that limits the
  // comparison of a Rows step. So the first keystroke and row command of a
  // session cost their rows, not a copy of the table.
  bool Whole = false;
  RowImages Rows;
  int RowCount = 0;  // the rows of the table as the last step left it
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
  std::vector<Pend> Pending;
  // The passes of the engine over the lines told in the open step.
  std::vector<std::shared_ptr<const LineEdits>> Passes;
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
  const uzel* CurWinRows = nullptr;  // the first row of the table as the open step began
  // The rows the open step may change, as it began: the row typed into (a
  // Typing step) or BeginTop .. BeginBottom (a Rows step).
  std::vector<Img> BeginRows;
  // Without the whole image, the open step changed rows the history cannot
  // tell (a second widening, a change of many rows after rows came or
  // went): the history is forgotten when it ends.
  bool Lost = false;
  // The tests' check of the steps: the table as each step began, compared
  // whole with the table as it ended.
  bool CheckRows = false;
  int Misfound = 0;
  RowImages Shadow;
};

void UndoHistoryDeleter::operator()(UndoHistory* h) const { delete h; }

namespace {

UndoHistory& HistoryOf(okno2& w) {
  if (!w.History) w.History.reset(new UndoHistory);
  return *w.History;
}

void Catch(UndoHistory& h, int i, Img& m);

// The image of row `i` as the table is now, pending widenings taken.
Img& Current(UndoHistory& h, int i) {
  Img& m = h.Rows[static_cast<std::size_t>(i)];
  Catch(h, i, m);
  return m;
}

// The image `m` of row `i` takes the pending widenings.
void Catch(UndoHistory& h, int i, Img& m) {
  for (; m.Gen < h.Pending.size(); ++m.Gen) {
    const Pend& p = h.Pending[m.Gen];
    if (p.Edits) EditLine(m.Text, m.NodePos, i, *p.Edits, p.Forward);
    else Widen(m.Text, m.NodePos, i, p.Wd);
  }
}

// Every image takes the pending widenings: the image can be cut and
// spliced by row index again.
void Settle(UndoHistory& h);

// The widenings an image may have pending: beyond them every image takes
// them at once (in one pass over the rows), so that typing, undoing and
// redoing widenings never lets an image fall further behind.
constexpr std::size_t kMostPending = 32;

void AddPending(UndoHistory& h, Widening wd, std::size_t row, const Img& image) {
  if (!h.Whole) return;  // the widening is in the table, and no image to take it
  h.Pending.push_back(Pend{std::move(wd), nullptr, true});
  h.Rows[row] = image;
  h.Rows[row].Gen = h.Pending.size();
  if (h.Pending.size() >= kMostPending) Settle(h);
}

// The same where the rows from `first` on are the step's own: `images`.
void AddPending(UndoHistory& h, Widening wd, std::size_t first, const std::vector<Img>& images) {
  if (!h.Whole) return;
  h.Pending.push_back(Pend{std::move(wd), nullptr, true});
  for (std::size_t k = 0; k < images.size(); ++k) {
    h.Rows[first + k] = images[k];
    h.Rows[first + k].Gen = h.Pending.size();
  }
  if (h.Pending.size() >= kMostPending) Settle(h);
}

// A pass over the lines, done (forward) or undone: the image takes it as it
// takes a widening.
void AddPending(UndoHistory& h, std::shared_ptr<const LineEdits> edits, bool forward) {
  if (!h.Whole) return;
  h.Pending.push_back(Pend{{}, std::move(edits), forward});
  if (h.Pending.size() >= kMostPending) Settle(h);
}

void Settle(UndoHistory& h) {
  if (h.Pending.empty()) return;
  h.Rows.ForEach([&h](std::size_t i, Img& m) {
    Catch(h, static_cast<int>(i), m);
    m.Gen = 0;
  });
  h.Pending.clear();
}

void Forget(UndoHistory& h) {
  h.Ready = false;
  h.Whole = false;
  h.RowCount = 0;
  h.Rows.clear();
  h.Cols = {};
  h.Pending.clear();
  h.Done.clear();
  h.Undone.clear();
  h.StepBytes = 0;
  h.Clean = -1;
}

// The image still shows the table: the same columns, the same number of
// rows, and (with the whole image) the current row as it has it. Anything
// else was changed by a command without a step.
bool ImageHolds(const okno2& w, UndoHistory& h) {
  if (!SameList(w.FirstCol, h.Cols)) return false;
  if (Count(w) != h.RowCount) return false;
  if (!h.Whole) return true;
  const int r = NodeIndex(w.CurRow);
  return w.CurRow && r >= 0 && r < h.RowCount && Same(*w.CurRow, Current(h, r));
}

// The images of the rows from `x` to `last` (both included).
std::vector<Img> ImagesFrom(const uzel* x, const uzel* last) {
  std::vector<Img> out;
  for (; x; x = x->Next) {
    out.push_back(ImageOf(*x));
    if (x == last) break;
  }
  return out;
}

// The most lines a Rows step takes as it begins without the image of the
// table.
constexpr int kMostBeginRows = 4096;

// The image of every row of `first`'s list.
void TakeImage(RowImages& rows, const uzel* first) {
  rows.clear();
  for (const uzel* x = first; x; x = x->Next) rows.push_back(ImageOf(*x));
}

void SetModified(okno2& w, const UndoHistory& h) {
  w.Modified = static_cast<long long>(h.Done.size()) == h.Clean ? 0 : 1;
}

void PutPlace(Session& s, okno2& w, const Place& p, uzel* hint) {
  w.CurRow = RowAt(w, p.Row, hint);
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
    h.Whole = false;
    h.RowCount = Count(w);
    h.Cols = ImagesOf(w.FirstCol);
    h.Ready = true;
    h.Clean = w.Modified ? -1 : 0;
  }
  // A command of any rows compares the whole table: the image is taken
  // now when the history has none.
  if (kind == StepKind::Edit && !h.Whole) {
    TakeImage(h.Rows, w.FirstRow);
    h.Whole = true;
  }
  if (h.CheckRows) TakeImage(h.Shadow, w.FirstRow);
  if (!w.Modified) h.Clean = static_cast<long long>(h.Done.size());
  h.Kind = kind;
  h.Begin = PlaceOf(w);
  h.BeginRow = w.CurRow;
  h.Told = h.Spoiled = false;
  h.ToldFirstRow = nullptr;
  h.ToldWidening = {};
  h.Lost = false;
  h.BeginRows.clear();
  h.Passes.clear();
  h.CurWinRows = w.FirstRow;
  h.RowsKnown = kind == StepKind::Rows && w.CurRow && w.FirstCol;
  if (h.RowsKnown) {
    const Extent e = NodeAround(w, w.CurRow);
    h.BeginTop = NodeIndex(e.Top);
    h.BeginBottom = NodeIndex(e.Bottom);
    if (!h.Whole && h.BeginBottom - h.BeginTop >= kMostBeginRows) {
      // A node of very many lines (one node over the whole table): its
      // lines are compared with the image, taken once, not copied at every
      // row command.
      TakeImage(h.Rows, w.FirstRow);
      h.Whole = true;
    }
    if (!h.Whole) h.BeginRows = ImagesFrom(e.Top, e.Bottom);
  } else if (kind == StepKind::Typing && w.CurRow && !h.Whole) {
    h.BeginRows.push_back(ImageOf(*w.CurRow));
  }
}

namespace {

void NoteColumnChanged(Session& s, std::vector<WidenedRun> runs, bool narrows) {
  if (!s.CurWin || !s.CurWin->History || s.CurWin->History->Depth == 0) return;
  UndoHistory& h = *s.CurWin->History;
  if (h.Told || h.Spoiled) {
    h.Spoiled = true;  // one widening per step is told, more are compared
    if (!h.Whole) h.Lost = true;  // the rows as they were are gone
    return;
  }
  h.Told = true;
  h.ToldFirstRow = s.FirstRow;
  h.ToldWidening.Runs = std::move(runs);
  h.ToldWidening.Narrows = narrows;
}

}  // namespace

void NoteColumnWidened(Session& s, std::vector<WidenedRun> runs) { NoteColumnChanged(s, std::move(runs), false); }

void NoteColumnNarrowed(Session& s, std::vector<WidenedRun> runs) { NoteColumnChanged(s, std::move(runs), true); }

void NoteRowsChanged(Session& s) {
  if (!s.CurWin || !s.CurWin->History || s.CurWin->History->Depth == 0) return;
  UndoHistory& h = *s.CurWin->History;
  if (!h.Whole && !h.Lost) {
    // The engine tells it before it changes the other rows: they are as the
    // step found them, the rows the step has changed so far are those it
    // took as it began, where no row came or went yet. The whole image is
    // taken now.
    const bool known = !h.Told && s.FirstRow && s.LastRow && NodeIndex(s.LastRow) + 1 == h.RowCount &&
                       (h.RowsKnown || h.Kind == StepKind::Typing) && !h.BeginRows.empty();
    if (known) {
      TakeImage(h.Rows, s.FirstRow);
      const int first = h.RowsKnown ? h.BeginTop : h.Begin.Row;
      for (std::size_t k = 0; k < h.BeginRows.size(); ++k) h.Rows[static_cast<std::size_t>(first) + k] = h.BeginRows[k];
      h.Whole = true;
    } else {
      h.Lost = true;
    }
  }
  h.Spoiled = true;
}

void LineEdits::AddRun(int row, int at, std::string_view taken, std::string_view put, int shift, std::size_t size) {
  if (taken.empty() && put.empty() && shift == 0) return;
  const int n = static_cast<int>(size);
  if (pieces_.empty()) pieces_.emplace_back();
  Piece& piece = pieces_.back();
  runs_.push_back({row, 1, at, static_cast<int>(taken.size()), shift, n, static_cast<int>(pieces_.size()) - 1,
                   piece.Taken.size(), piece.Shifted.size(), false, std::string(put)});
  piece.Taken += taken;
}

void LineEdits::AddRows(int first, int count, int at, int taken, std::string_view put, int shift, std::size_t size,
                        std::size_t takenFrom) {
  if (count <= 0) return;
  Piece& piece = pieces_.back();
  const int n = static_cast<int>(size);
  if (!runs_.empty()) {
    LineEditRun& r = runs_.back();
    if (r.First + r.Count == first && r.At == at && r.Size == n && r.Taken == taken &&
        (shift == 0 || r.Shift == 0 || r.Shift == shift) && r.Piece + 1 == static_cast<int>(pieces_.size()) &&
        SamePut(r.Put, put)) {
      if (!r.Bits && shift != r.Shift) {
        r.Bits = true;
        r.BitFrom = piece.Shifted.size();
        piece.Shifted.insert(piece.Shifted.end(), static_cast<std::size_t>(r.Count), r.Shift != 0);
      }
      if (r.Bits) piece.Shifted.insert(piece.Shifted.end(), static_cast<std::size_t>(count), shift != 0);
      r.Count += count;
      if (shift != 0) r.Shift = shift;
      return;
    }
  }
  runs_.push_back({first, count, at, taken, shift, n, static_cast<int>(pieces_.size()) - 1, takenFrom,
                   piece.Shifted.size(), false, std::string(put)});
}

void LineEdits::Append(LineEdits&& later) {
  if (later.runs_.empty()) return;
  const int from = static_cast<int>(pieces_.size());
  for (LineEditRun& r : later.runs_) {
    r.Piece += from;
    runs_.push_back(std::move(r));
  }
  for (Piece& p : later.pieces_) pieces_.push_back(std::move(p));
  later.runs_.clear();
  later.pieces_.clear();
}

void LineEdits::Reserve(std::size_t taken) {
  if (pieces_.empty()) pieces_.emplace_back();
  pieces_.back().Taken.reserve(pieces_.back().Taken.size() + taken);
}

std::size_t LineEdits::Bytes() const {
  std::size_t n = sizeof(LineEdits) + runs_.capacity() * sizeof(LineEditRun) + pieces_.capacity() * sizeof(Piece);
  for (const Piece& p : pieces_) n += p.Taken.capacity() + p.Shifted.capacity() / 8;
  for (const LineEditRun& r : runs_) n += r.Put.capacity() > 15 ? r.Put.capacity() : 0;
  return n;
}

void NoteLineEdits(Session& s, LineEdits edits) {
  if (edits.Runs().empty() || !s.CurWin || !s.CurWin->History || s.CurWin->History->Depth == 0) return;
  UndoHistory& h = *s.CurWin->History;
  if (h.CurWinRows != s.FirstRow) {
    h.Spoiled = true;  // not the rows of the table the step is of
    if (!h.Whole) h.Lost = true;
    return;
  }
  h.Passes.push_back(std::make_shared<const LineEdits>(std::move(edits)));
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

namespace {

bool SameImage(const Img& a, const Img& b) {
  return a.Reserved == b.Reserved && a.Kind == b.Kind && a.StartPos == b.StartPos && a.EndPos == b.EndPos &&
         a.Seq == b.Seq && a.NodePos == b.NodePos && a.HeadNo == b.HeadNo && a.LineGap == b.LineGap &&
         a.Text == b.Text;
}

enum class Found { Step, Nothing, Unknown };

// A Rows step without the whole image: the rows of the table as it was that
// lie outside the lines the command may change (BeginTop .. BeginBottom) are
// the table's own rows before and after those lines, so the rows the step
// compares are the ones it took as it began and the table's now.
Found RowsFromTable(const okno2& w, const UndoHistory& h, Step& st, int nl, int ns) {
  if (h.BeginRows.size() != static_cast<std::size_t>(h.BeginBottom - h.BeginTop + 1)) return Found::Unknown;
  const Extent e = NodeAround(w, w.CurRow);
  const int top = NodeIndex(e.Top);
  const int bottom = NodeIndex(e.Bottom);
  const int p = std::max(0, std::min(h.BeginTop, top));
  const int q = std::max(0, std::min(ns - 1 - h.BeginBottom, nl - 1 - bottom));
  const uzel* x = e.Top;
  for (int i = top; i > p && x; --i) x = x->Prev;
  std::vector<Img> after;
  for (int i = p; i < nl - q && x; ++i, x = x->Next) after.push_back(ImageOf(*x));
  if (static_cast<int>(after.size()) != std::max(0, nl - q - p)) return Found::Unknown;
  // Row `j` of the table now, from the rows just taken or walked to.
  const auto now = [&](int j, Img& out) {
    if (j >= p && j < nl - q) {
      out = after[static_cast<std::size_t>(j - p)];
      return true;
    }
    const uzel* y = e.Top;
    for (int i = top; y && i < j; ++i) y = y->Next;
    for (int i = top; y && i > j; --i) y = y->Prev;
    if (!y || j < 0) return false;
    out = ImageOf(*y);
    return true;
  };
  std::vector<Img> before;
  for (int i = p; i < ns - q; ++i) {
    if (i >= h.BeginTop && i <= h.BeginBottom) {
      before.push_back(h.BeginRows[static_cast<std::size_t>(i - h.BeginTop)]);
      continue;
    }
    before.emplace_back();
    if (!now(i < h.BeginTop ? i : i + nl - ns, before.back())) return Found::Unknown;
  }
  std::size_t a = 0;
  while (a < before.size() && a < after.size() && SameImage(before[a], after[a])) ++a;
  std::size_t z = 0;
  while (z < before.size() - a && z < after.size() - a &&
         SameImage(before[before.size() - 1 - z], after[after.size() - 1 - z]))
    ++z;
  if (nl == ns && a == before.size()) return Found::Nothing;
  st.First = p + static_cast<int>(a);
  st.Before.assign(std::make_move_iterator(before.begin() + static_cast<long>(a)),
                   std::make_move_iterator(before.end() - static_cast<long>(z)));
  st.After.assign(std::make_move_iterator(after.begin() + static_cast<long>(a)),
                  std::make_move_iterator(after.end() - static_cast<long>(z)));
  return Found::Step;
}

// For the tests: the step is what the table changed. The rows before First
// and after the step's rows are those of the table as the step began
// (`was`), and the step's rows are the table's before and after; a
// widening's own row is.
bool StepIsTheChange(const okno2& w, RowImages& was, const Step& st) {
  const int ns = static_cast<int>(was.size());
  const int nl = Count(w);
  const int nb = static_cast<int>(st.Before.size());
  const int na = static_cast<int>(st.After.size());
  if (st.First < 0 || st.First + nb > ns || st.First + na > nl) return false;
  if (!st.Passes.empty()) {
    // The table's rows with the passes taken back are the rows as it began.
    if (nl != ns) return false;
    RowImages rows;
    TakeImage(rows, w.FirstRow);
    for (std::size_t k = st.Passes.size(); k-- > 0;)
      rows.ForEach([&](std::size_t i, Img& m) { EditLine(m.Text, m.NodePos, static_cast<int>(i), *st.Passes[k], false); });
    bool same = true;
    RowImages::Cursor c = was.At(0);
    rows.ForEach([&](std::size_t, Img& m) {
      if (same && !SameImage(m, *c)) same = false;
      c.Next();
    });
    return same;
  }
  if (st.Widened) {
    if (nb != na || nb == 0) return false;
    const uzel* x = RowAt(w, st.First);
    for (int k = 0; k < nb; ++k, x = x->Next)
      if (!x || !SameImage(was[static_cast<std::size_t>(st.First + k)], st.Before[static_cast<std::size_t>(k)]) ||
          !Same(*x, st.After[static_cast<std::size_t>(k)]))
        return false;
    return true;
  }
  if (ns - nb != nl - na) return false;
  const uzel* x = w.FirstRow;
  RowImages::Cursor c = was.At(0);
  for (int i = 0; i < st.First; ++i, x = x->Next, c.Next())
    if (!Same(*x, *c)) return false;
  for (const Img& m : st.Before) {
    if (!SameImage(*c, m)) return false;
    c.Next();
  }
  for (const Img& m : st.After) {
    if (!Same(*x, m)) return false;
    x = x->Next;
  }
  for (; x; x = x->Next, c.Next())
    if (!Same(*x, *c)) return false;
  return true;
}

void EndStepOf(okno2& w, UndoHistory& h);

}  // namespace

void EndStep(Session&, okno2& w) {
  if (!w.History || w.History->Depth == 0) return;
  UndoHistory& h = *w.History;
  if (--h.Depth > 0) return;
  EndStepOf(w, h);
  if (h.CheckRows && h.Ready && h.Done.size() % 2 == 0) {
    // The tests run the steps without the whole image every other step.
    h.Rows.clear();
    h.Pending.clear();
    h.Whole = false;
  }
}

namespace {

void EndStepOf(okno2& w, UndoHistory& h) {
  if (!h.Ready || !w.FirstRow || h.Lost) {
    Forget(h);
    return;
  }
  Step st;
  // The tests' check of what the step found.
  const auto check = [&h, &w](const Step& found) {
    if (h.CheckRows && !StepIsTheChange(w, h.Shadow, found)) ++h.Misfound;
  };
  st.ColsChanged = !SameList(w.FirstCol, h.Cols);
  const int ns = h.RowCount;
  const int nl = Count(w);
  bool one = false;
  bool logged = false;
  if (h.Kind == StepKind::Columns && !h.Told && !h.Spoiled && nl == ns && w.FirstRow == h.CurWinRows) {
    if (h.Passes.empty() && !st.ColsChanged) return;  // the command changed nothing
    if (!h.Passes.empty()) {
      // The engine told every change of the lines.
      logged = true;
      st.Passes = std::move(h.Passes);
      for (const auto& pass : st.Passes) AddPending(h, pass, true);
    }
  }
  if (h.Kind == StepKind::Columns && !logged && !h.Whole) {
    Forget(h);  // no image to compare with
    return;
  }
  if (logged) {
    // Nothing more to find.
  } else if (h.Kind == StepKind::Rows && h.RowsKnown && h.Told && nl == ns && st.ColsChanged &&
             ToldWidening(h, w, ns) && h.BeginBottom < ns &&
             (h.Whole || h.BeginRows.size() == static_cast<std::size_t>(h.BeginBottom - h.BeginTop + 1))) {
    // A Rows step (a Backspace) that also narrowed or widened every line:
    // the lines of the node around the current row are the command's own and
    // go into the step as they were and became; the other lines changed only
    // by the runs the engine told.
    one = true;
    st.First = h.BeginTop;
    const uzel* x = RowAt(w, h.BeginTop);
    for (int i = h.BeginTop; i <= h.BeginBottom && x; ++i, x = x->Next) {
      st.Before.push_back(h.Whole ? Current(h, i) : h.BeginRows[static_cast<std::size_t>(i - h.BeginTop)]);
      st.After.push_back(ImageOf(*x));
    }
    st.Widened = true;
    st.Widen = std::move(h.ToldWidening);
    st.Widen.Skip = h.BeginTop;
    st.Widen.SkipTo = h.BeginBottom;
    AddPending(h, st.Widen, static_cast<std::size_t>(h.BeginTop), st.After);
  } else if (h.Kind == StepKind::Typing && nl == ns && (!st.ColsChanged || ToldWidening(h, w, ns))) {
    // Only the row typed into can have changed, and the other rows only by
    // the widening or narrowing the engine told.
    const int r = h.Begin.Row;
    // The row typed into, found by its index where the list keeps it.
    const uzel* row = h.BeginRow && NodeIndex(h.BeginRow) == r ? h.BeginRow : RowAt(w, r);
    if (row == h.BeginRow && r < ns && (h.Whole || h.BeginRows.size() == 1)) {
      one = true;
      Img& was = h.Whole ? Current(h, r) : h.BeginRows.front();
      if (!st.ColsChanged && Same(*row, was)) {
        check(st);
        return;
      }
      st.First = r;
      st.Before.push_back(std::move(was));
      st.After.push_back(ImageOf(*row));
      if (st.ColsChanged) {
        st.Widened = true;
        st.Widen = std::move(h.ToldWidening);
        st.Widen.Skip = r;
        AddPending(h, st.Widen, static_cast<std::size_t>(r), st.After.back());
      } else if (h.Whole) {
        h.Rows[static_cast<std::size_t>(r)] = st.After.back();
        h.Rows[static_cast<std::size_t>(r)].Gen = h.Pending.size();
      }
    }
  }
  // A row command may move the header's end (the first column's line
  // number); columns that moved otherwise changed every row.
  const bool rows = h.Kind == StepKind::Rows && h.RowsKnown && !h.Told && !h.Spoiled &&
                    (!st.ColsChanged || !ColsMoved(w.FirstCol, h.Cols)) && w.CurRow;
  if (!one && !logged && !h.Whole) {
    // Without the whole image only a Rows step can be found.
    const Found found = rows ? RowsFromTable(w, h, st, nl, ns) : Found::Unknown;
    if (found == Found::Unknown) {
      Forget(h);
      return;
    }
    check(st);
    if (found == Found::Nothing) return;
  }
  if (!one && !logged && h.Whole) {
    Settle(h);
    // The rows that stayed as they were at both ends, and what lies between.
    const int common = std::min(nl, ns);
    // A Rows step compares from the node around the current row before and
    // after the command; any other step from both ends of the table.
    int p = 0, q = 0;
    const uzel* x = w.FirstRow;
    const uzel* y = w.LastRow;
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
    for (RowImages::Cursor c = h.Rows.At(static_cast<std::size_t>(p)); p < common && Same(*x, *c); c.Next()) {
      ++p;
      x = x->Next;
    }
    q = std::min(q, common - p);
    if (rows) {
      // The row before the lines left out at the end, from the node's end.
      y = bottomNode;
      for (int i = bottom; i < nl - 1 - q; ++i) y = y->Next;
    }
    if (q < common - p) {
      for (RowImages::Cursor c = h.Rows.At(static_cast<std::size_t>(ns - 1 - q)); Same(*y, *c); c.Prev()) {
        y = y->Prev;
        if (++q == common - p) break;
      }
    }
    if (p == nl && nl == ns && !st.ColsChanged) {  // nothing changed
      check(st);
      return;
    }
    st.First = p;
    st.Before = h.Rows.Take(static_cast<std::size_t>(p), static_cast<std::size_t>(ns - q - p));
    for (int i = p; i < nl - q; ++i, x = x->Next) st.After.push_back(ImageOf(*x));
    h.Rows.Replace(static_cast<std::size_t>(p), static_cast<std::size_t>(ns - q - p), st.After);
  }
  check(st);
  h.RowCount = nl;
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
  st.Typed = h.Kind == StepKind::Typing;
  // A step done after steps were undone cannot bring back the table as it
  // was saved if that lay among them.
  if (h.Clean > static_cast<long long>(h.Done.size())) h.Clean = -1;
  // Typing after an undo starts an edit of its own.
  const bool afterUndo = !h.Undone.empty();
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
  if (st.Typed && !afterUndo && !h.Done.empty()) {
    const Step& last = h.Done.back();
    st.TypedOn = last.Typed && last.PlaceAfter.Row == st.PlaceBefore.Row &&
                 last.PlaceAfter.Col == st.PlaceBefore.Col && h.Clean != static_cast<long long>(h.Done.size());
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

}  // namespace

bool CanUndo(const okno2& w) { return w.History && !w.History->Done.empty(); }
bool CanRedo(const okno2& w) { return w.History && !w.History->Undone.empty(); }

namespace {

// The rows a step puts back are in the table as the step left them (the
// side `back` undoes): else the table changed without a step and the
// history no longer applies.
bool StepRowsHold(const okno2& w, const Step& st, bool back) {
  if (!st.Passes.empty()) return true;  // each pass is checked as it is put back
  const std::vector<Img>& now = back ? st.After : st.Before;
  const uzel* x = RowAt(w, st.First);
  for (const Img& m : now) {
    if (!x || !Same(*x, m)) return false;
    x = x->Next;
  }
  return true;
}

// Puts one side of a step into the table and its image.
// Puts the passes of a column step into the table (back: undone, in the
// reverse order) and its image. Each pass is checked against the lines
// before it is put: where a line is not as the pass left it (the table
// changed without a step), the passes put so far are taken back and
// nothing is done.
// The passes go over every row, in parts on a few threads in a large table
// (as the engine made them).
bool PutPasses(const Session& s, okno2& w, UndoHistory& h, const Step& st, bool back) {
  const int n = static_cast<int>(st.Passes.size());
  const int rows = w.LastRow ? NodeIndex(w.LastRow) + 1 : 0;
  const auto put = [&](const LineEdits& pass, bool forward) {
    ForRowSpans(s, w.FirstRow, 0, rows, [&](const RowSpan& span, int) {
      ForEachRowOf(span, [&](uzel* x, int i) { EditLine(x->Text, x->NodePos, i, pass, forward); });
    });
  };
  for (int k = 0; k < n; ++k) {
    const LineEdits& pass = *st.Passes[static_cast<std::size_t>(back ? n - 1 - k : k)];
    std::vector<char> astray(static_cast<std::size_t>(RowPassParts(s, rows)), 0);
    ForRowSpans(s, w.FirstRow, 0, rows, [&](const RowSpan& span, int part) {
      bool fits = true;
      ForEachRowOf(span, [&](const uzel* x, int i) { fits = fits && EditFits(x->Text, i, pass, !back); });
      astray[static_cast<std::size_t>(part)] = !fits;
    });
    const bool fits = std::find(astray.begin(), astray.end(), 1) == astray.end();
    if (!fits) {
      for (int j = k - 1; j >= 0; --j) put(*st.Passes[static_cast<std::size_t>(back ? n - 1 - j : j)], back);
      return false;
    }
    put(pass, !back);
  }
  for (int k = 0; k < n; ++k) AddPending(h, st.Passes[static_cast<std::size_t>(back ? n - 1 - k : k)], !back);
  return true;
}

void Apply(Session& s, okno2& w, UndoHistory& h, const Step& st, bool back) {
  const std::vector<Img>& now = back ? st.After : st.Before;
  const std::vector<Img>& then = back ? st.Before : st.After;
  // Nothing may keep pointing at nodes that go: the view's remembered top
  // row, and the context when it is this table's (loaded again below). The
  // first row of the step is found before, from the rows known.
  const bool replaces = !st.Widened && st.Passes.empty();
  uzel* hint = replaces ? RowAt(w, st.First) : nullptr;
  // The current row may be one of them: it is set again from the place.
  if (replaces) {
    w.TopRowSeen = nullptr;
    w.CurRow = nullptr;
  }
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
    const int own = static_cast<int>(then.size());
    for (uzel* x = w.FirstRow; x; x = x->Next, ++i) {
      if (i >= st.First && i < st.First + own) Assign(*x, then[static_cast<std::size_t>(i - st.First)]);
      else Widen(x->Text, x->NodePos, i, wd);
    }
    AddPending(h, std::move(wd), static_cast<std::size_t>(st.First), then);
  } else if (replaces) {
    Settle(h);
    hint = ReplaceNodes(w.FirstRow, w.LastRow, hint, static_cast<int>(now.size()), then);
    if (h.Whole) h.Rows.Replace(static_cast<std::size_t>(st.First), now.size(), then);
    h.RowCount += static_cast<int>(then.size()) - static_cast<int>(now.size());
  }
  if (st.ColsChanged) {
    const std::vector<Img>& cols = back ? st.ColsBefore : st.ColsAfter;
    ReplaceNodes(w.FirstCol, w.LastCol, w.FirstCol, static_cast<int>(h.Cols.size()), cols);
    h.Cols = cols;
  }
  // The cursor goes back to the cell that changed.
  PutPlace(s, w, back ? st.PlaceBefore : st.PlaceAfter, hint);
}

}  // namespace

namespace {

bool UndoOne(Session& s, okno2& w) {
  if (!CanUndo(w) || w.History->Depth > 0) return false;
  UndoHistory& h = *w.History;
  if (!ImageHolds(w, h) || !StepRowsHold(w, h.Done.back(), true) ||
      (!h.Done.back().Passes.empty() && !PutPasses(s, w, h, h.Done.back(), true))) {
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

bool RedoOne(Session& s, okno2& w) {
  if (!CanRedo(w) || w.History->Depth > 0) return false;
  UndoHistory& h = *w.History;
  if (!ImageHolds(w, h) || !StepRowsHold(w, h.Undone.back(), false) ||
      (!h.Undone.back().Passes.empty() && !PutPasses(s, w, h, h.Undone.back(), false))) {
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

}  // namespace

// The characters typed on in one cell, parted into steps by widenings, go
// and come back together.
bool Undo(Session& s, okno2& w) {
  if (!UndoOne(s, w)) return false;
  while (w.History && !w.History->Undone.empty() && w.History->Undone.back().TypedOn && UndoOne(s, w)) {
  }
  return true;
}

bool Redo(Session& s, okno2& w) {
  if (!RedoOne(s, w)) return false;
  while (w.History && !w.History->Undone.empty() && w.History->Undone.back().TypedOn && RedoOne(s, w)) {
  }
  return true;
}

void CheckRowSteps(okno2& w) { HistoryOf(w).CheckRows = true; }
int RowStepsMisfound(const okno2& w) { return w.History ? w.History->Misfound : 0; }

void UndoBarrier(okno2& w) {
  if (w.History) Forget(*w.History);
}

std::size_t UndoImageBytes(const okno2& w) { return w.History ? Bytes(w.History->Rows) : 0; }

std::size_t UndoMemory(const okno2& w) {
  if (!w.History) return 0;
  const UndoHistory& h = *w.History;
  std::size_t n = sizeof(UndoHistory) + Bytes(h.Rows) + Bytes(h.Cols);
  for (const Step& st : h.Done) n += StepBytes(st);
  for (const Step& st : h.Undone) n += StepBytes(st);
  return n;
}

}  // namespace velk
