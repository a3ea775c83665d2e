// Undo and redo of a table's edits. A step is one user action: the command
// begins it (BeginStep) before it acts and ends it (EndStep) after; what the
// action changed becomes the step, as images of the rows it changed, of the
// columns when they changed, and of the cursor and the Modified mark before
// and after. A typed character takes its row as the step begins and a row
// command the lines it may change (the node around the current row and a
// line on either side), and each finds what changed by comparing those rows
// with the table as it ends. Every other command compares the whole table
// from both ends with an image of the table as the last step left it; the
// history takes that image (in blocks of rows, so that replacing a step's
// rows costs those rows and the number of blocks) when the first such
// command begins, or when the engine says that a step changes many rows
// (NoteRowsChanged), and keeps it from then on. So the first keystroke of a
// session does not copy the table. A typed character that widened its
// column is kept as the engine tells the widening (runs of rows that got
// the same blanks), and an image takes the widening row by row when a row
// of it is next looked at. So a step costs what it changed: one row for a
// typed character, also when it widened the column, and every row for the
// other commands that change every row.
//
// Consecutive typed characters (and Backspace and Delete) in one cell merge
// into one step; where a widening of the column parts them into several,
// Undo and Redo take those together, as one edit of the cell (typing after
// an undo, or after a save, starts an edit of its own). A barrier (a general input of a base wrote the stored base)
// forgets every step. A change made without a step (by a command that does
// not begin one) is never undone half: the history is forgotten when the
// table is no longer the one it knows (other columns, another number of
// rows, the current row or the rows a step would put back not as the step
// left them), and when a step changed rows it cannot tell without an image.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "model/records.h"
#include "model/session.h"

namespace velk {

enum class StepKind {
  Typing,  // a character typed, deleted or taken out in the current cell
  Edit,    // any other command: columns, cut, paste, calculate
  // A command that changes only the lines of the current row's node and of
  // the rows next to it (a line break, a row inserted or deleted, lines
  // closed up), besides what is typed in the current row: the step compares
  // those lines only, the node around the current row before and after. A
  // widening or narrowing of every row in it is compared as for Edit.
  Rows,
  // A column inserted or deleted: the engine tells what it does to every
  // line (NoteLineEdits), and the step holds that, not images of the rows.
  // A column command that changes the lines otherwise is compared as for
  // Edit where the history has the image of the table, and forgets the
  // history where it has none.
  Columns,
};

// The steps a table keeps: at most kUndoSteps, the oldest going first, and
// fewer while they hold more than kUndoBytes (a widening or a row command in
// a very large table holds images of many rows; the newest step always
// stays). Typed characters and commands on a few rows keep kUndoSteps.
inline constexpr std::size_t kUndoSteps = 500;
inline constexpr std::size_t kUndoBytes = std::size_t{512} << 20;

// Begin and end one user action on `w`, the current table (its context
// loaded, and stored again before EndStep). Calls nest: only the outermost
// pair makes a step, of the outermost kind.
void BeginStep(Session& s, okno2& w, StepKind kind);
void EndStep(Session& s, okno2& w);

bool CanUndo(const okno2& w);
bool CanRedo(const okno2& w);

// Undo the last step of `w` or redo the last one undone: the rows, the
// columns, the cursor on the cell that changed, the scroll and the Modified
// mark as they were (Modified is clear exactly where the table is as it was
// last saved or opened). The context is loaded again when `w` is current.
bool Undo(Session& s, okno2& w);
bool Redo(Session& s, okno2& w);

// The editing engine's account of a widening of the current table's column
// (every row got blanks at one line position of its own), so that an open
// typing step of CurWin keeps the widening as these runs instead of as
// images of every row: rows First .. First + Count - 1 had Blanks blanks
// inserted before line index At (0-based) and their NodePos moved by Shift.
// The runs come in row order and cover every row of the table.
struct WidenedRun {
  int First = 0, Count = 0, At = 0, Blanks = 0, Shift = 0;
};
void NoteColumnWidened(Session& s, std::vector<WidenedRun> runs);
// The same of a narrowing: every row of a run gave up Blanks blanks at At
// and its NodePos moved back by Shift (the row typed into is the step's own).
void NoteColumnNarrowed(Session& s, std::vector<WidenedRun> runs);
// A change of many rows of the current table that the engine does not tell
// as runs (a narrowing): the open step finds it by comparing.
void NoteRowsChanged(Session& s);

// One pass of the editing engine over the lines of the current table, as
// runs of rows that had the same edit: at line index At (0-based) Taken
// characters taken out (each row's own, kept one after the other in the
// buffer of the run's piece) and Put put in, NodePos moved by Shift (in
// every row of the run, or where the row's bit says so when the run has
// bits: rows of a tree alternate), and the line left Size characters long. Rows the pass did not change have no run. The rows come
// in order. A pass made in parts (rows on several threads) keeps each
// part's characters as a piece of its own, so that joining the parts moves
// no characters.
struct LineEditRun {
  int First = 0, Count = 0, At = 0, Taken = 0, Shift = 0, Size = 0;
  int Piece = 0;              // the piece that holds the run's characters and bits
  std::size_t TakenFrom = 0;  // where the run's characters are in its piece
  std::size_t BitFrom = 0;    // where the run's rows' bits are
  bool Bits = false;          // a bit a row, else every row moved by Shift
  std::string Put;
};
class LineEdits {
 public:
  // Row `row` (its index in the list) had `taken` at `at` replaced by `put`
  // and its NodePos moved by `shift`, and its line is `size` long after.
  void Add(int row, int at, std::string_view taken, std::string_view put, int shift, std::size_t size) {
    // A pass edits row after row alike: the row goes on the run before it.
    if (!runs_.empty()) {
      LineEditRun& r = runs_.back();
      if (r.First + r.Count == row && r.At == at && r.Size == static_cast<int>(size) &&
          r.Taken == static_cast<int>(taken.size()) && (shift == 0 || r.Shift == 0 || r.Shift == shift) &&
          r.Piece + 1 == static_cast<int>(pieces_.size()) && SamePut(r.Put, put) &&
          (!taken.empty() || !put.empty() || shift != 0)) {
        Piece& piece = pieces_.back();
        if (!taken.empty()) piece.Taken.append(taken);
        if (!r.Bits && shift != r.Shift) {
          // The first row of the run that moves otherwise: a bit a row.
          r.Bits = true;
          r.BitFrom = piece.Shifted.size();
          piece.Shifted.insert(piece.Shifted.end(), static_cast<std::size_t>(r.Count), r.Shift != 0);
        }
        if (r.Bits) piece.Shifted.push_back(shift != 0);
        ++r.Count;
        if (shift != 0) r.Shift = shift;
        return;
      }
    }
    AddRun(row, at, taken, put, shift, size);
  }
  // The rows of `later`, all after the rows told so far, told after them.
  void Append(LineEdits&& later);
  // Room for `taken` characters more taken out.
  void Reserve(std::size_t taken);
  const std::vector<LineEditRun>& Runs() const { return runs_; }
  // The characters run `r` took out of its row `row`.
  std::string_view TakenOf(const LineEditRun& r, int row) const {
    return std::string_view(pieces_[static_cast<std::size_t>(r.Piece)].Taken)
        .substr(r.TakenFrom + static_cast<std::size_t>(row - r.First) * static_cast<std::size_t>(r.Taken),
                static_cast<std::size_t>(r.Taken));
  }
  // The NodePos change of row `row` of run `r`.
  int ShiftOf(const LineEditRun& r, int row) const {
    if (!r.Bits) return r.Shift;
    return pieces_[static_cast<std::size_t>(r.Piece)].Shifted[r.BitFrom + static_cast<std::size_t>(row - r.First)]
               ? r.Shift
               : 0;
  }
  std::size_t Bytes() const;

 private:
  friend class LineEditsWriter;
  // Rows first .. first + count - 1 had the same edit; their characters
  // taken out are in the last piece from `takenFrom` on, one after the other.
  void AddRows(int first, int count, int at, int taken, std::string_view put, int shift, std::size_t size,
               std::size_t takenFrom);
  std::string& TakenBuffer() {
    if (pieces_.empty()) pieces_.emplace_back();
    return pieces_.back().Taken;
  }
  void AddRun(int row, int at, std::string_view taken, std::string_view put, int shift, std::size_t size);
  // The few characters a pass puts into every line, compared in place.
  static bool SamePut(const std::string& a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < b.size(); ++i)
      if (a[i] != b[i]) return false;
    return true;
  }
  struct Piece {
    std::string Taken;
    std::vector<bool> Shifted;
  };
  std::vector<LineEditRun> runs_;
  std::vector<Piece> pieces_;
};
// Tells rows to a LineEdits as its Add does, at less cost a row: the rows
// alike that come one after the other are counted here and told as one run
// (at the latest as the writer goes). Nothing else may tell that LineEdits
// rows meanwhile.
class LineEditsWriter {
 public:
  LineEditsWriter() = default;
  explicit LineEditsWriter(LineEdits& to) : to_(&to) {}
  LineEditsWriter(const LineEditsWriter&) = delete;
  LineEditsWriter& operator=(const LineEditsWriter&) = delete;
  ~LineEditsWriter() { Flush(); }
  void Attach(LineEdits& to) {
    Flush();
    to_ = &to;
  }

  void Add(int row, int at, std::string_view taken, std::string_view put, int shift, std::size_t size) {
    if (count_ > 0 && row == first_ + count_ && at == at_ && size == size_ && taken.size() == taken_ &&
        shift == shift_ && put.size() == put_.size() && (put.data() == putFrom_ || put == std::string_view(put_))) {
      ++count_;
      if (!taken.empty()) chars_->append(taken);
      return;
    }
    Flush();
    if (taken.empty() && put.empty() && shift == 0) return;  // nothing changed
    first_ = row;
    count_ = 1;
    at_ = at;
    size_ = size;
    taken_ = taken.size();
    shift_ = shift;
    put_.assign(put);
    putFrom_ = put.data();
    chars_ = &to_->TakenBuffer();
    from_ = chars_->size();
    chars_->append(taken);
  }
  void Flush() {
    if (count_ > 0)
      to_->AddRows(first_, count_, at_, static_cast<int>(taken_), put_, shift_, size_, from_);
    count_ = 0;
  }

 private:
  LineEdits* to_ = nullptr;
  int first_ = 0, count_ = 0, at_ = 0, shift_ = 0;
  std::size_t size_ = 0, taken_ = 0, from_ = 0;
  std::string put_;
  const char* putFrom_ = nullptr;
  std::string* chars_ = nullptr;
};

// The pass `edits` of the current table, told to its open step (nothing
// without one). A Columns step that was told every change of its lines
// holds the passes; the columns it keeps as images.
void NoteLineEdits(Session& s, LineEdits edits);

// For the tests: every step of `w` is checked against the whole table as
// the step began (the step's rows are what changed, every other row is as
// it was), RowStepsMisfound counts the steps that are not; and every other
// step drops the image of the table, so that the steps run both with it and
// without it.
void CheckRowSteps(okno2& w);
int RowStepsMisfound(const okno2& w);

// Nothing before this point can be undone any more.
void UndoBarrier(okno2& w);

// The bytes the history of `w` holds (its image and its steps), for the
// benchmarks.
std::size_t UndoMemory(const okno2& w);
// The bytes of its image of the table alone (none until a step needs it).
std::size_t UndoImageBytes(const okno2& w);

}  // namespace velk
