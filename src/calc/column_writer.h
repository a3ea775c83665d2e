// Writing the values of a run into a column: the same table and context as
// writing every value with SetCellText, at a cost that does not grow with the
// length of the column.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "model/base_marks.h"
#include "model/editing.h"
#include "model/grid.h"
#include "model/kept_view.h"
#include "model/nodes.h"
#include "model/records.h"
#include "model/registry.h"
#include "model/session.h"

namespace velk {

// Writes values into the columns of the current table (EnterColumn, then
// Write for rows of that column, each row once, with its NodeIndex), with the
// same result as SetCellText, at a cost that does not grow with the length
// of the column.
//
// SetCellText empties the cell by deleting at its first position once per
// position, and every deletion tests all lines of the table for whether the
// column can narrow; then it puts the new text and restores the view. The
// deletions narrow the column exactly while every other line is blank at the
// column's last position, so their outcome is known from the widest content
// of the other lines: this writer keeps the content width of every body line
// of the column (a body line changes only when its own cell is written;
// narrowing and widening take or give blanks at the cell's end) and reads
// the few header lines afresh. It deletes only as often as the column
// narrows, blanks the rest of the cell at once, and puts the text with the
// engine's own replace key, so growing and narrowing are the engine's own.
class ColumnWriter {
 public:
  // The writer of the current table; CurRow is the row SetCellText keeps.
  explicit ColumnWriter(Session& s) : s_(s) {
    for (uzel* r = s.FirstRow; r; r = r->Next) {
      if (r->HeadNo != 0) heads_.push_back(r);
      ++rows_;
    }
    keptRow_ = s.CurRow;
    keptRowIndex_ = s.CurRow ? NodeIndex(s.CurRow) : 0;
  }

  void EnterColumn(uzel* col) {
    col_ = col;
    width_.assign(static_cast<std::size_t>(rows_), 0);
    count_.assign(static_cast<std::size_t>(Width() + 1), 0);
    widest_ = 0;
    inStep_ = Width() >= 1;
    const int length = s_.LastCol ? s_.LastCol->EndPos : 0;
    int i = 0;
    for (uzel* r = s_.FirstRow; r; r = r->Next, ++i) {
      if (static_cast<int>(r->Text.size()) != length) inStep_ = false;
      if (r->HeadNo != 0) {
        // A header cell over the column: no border inside it, and its end
        // at the column's end or at the end of a later column it spans on
        // to (a title over the whole base).
        for (int p = col->StartPos + 1; p < col->EndPos && inStep_; ++p)
          if (r->At(p) == kBorder) inStep_ = false;
        if (inStep_ && HeaderCellEnd(r, col) == 0) inStep_ = false;
        continue;
      }
      if (r->At(col->StartPos) != kBorder || r->At(col->EndPos) != kBorder) inStep_ = false;
      width_[static_cast<std::size_t>(i)] = ContentWidth(r);
      Count(width_[static_cast<std::size_t>(i)], +1);
    }
  }

  // A write changed the table: its line or a column border.
  bool Wrote() const { return wrote_; }

  void Write(uzel* row, int index, uzel* col, const std::string& text) {
    okno2* w = s_.CurWin;
    const std::string lineBefore(row->Text);
    const int endBefore = col->EndPos;
    if (!w || col != col_ || row->HeadNo != 0) {
      // A header cell may span other columns: their header lines count too.
      std::vector<std::string> headsBefore;
      for (const uzel* h : heads_) headsBefore.emplace_back(h->Text);
      SetCellText(s_, text, row, col);
      bool same = row->Text == lineBefore && col->EndPos == endBefore;
      for (std::size_t i = 0; same && i < heads_.size(); ++i) same = heads_[i]->Text == headsBefore[i];
      if (!same) wrote_ = true;
      return;
    }
    const KeptView kept = KeepView(s_);
    EnterWriteView(s_);
    s_.CurRow = row;
    s_.CurCol = col;
    s_.CursorY = index + 1;

    const std::size_t at = static_cast<std::size_t>(index);
    Count(width_[at], -1);
    const int start = col->StartPos + 1;
    int narrowings = Width() - std::max(1, WidestOther(row));
    if (inStep_ && text.find(kBorder) == std::string::npos &&
        static_cast<long long>(s_.LastCol->EndPos) + static_cast<long long>(text.size()) <= kMaxLineLength) {
      // Every line in step with the column: the narrowing and the widening
      // the text needs change every line once, by their difference.
      s_.CursorX = start;
      ReplaceCellInStep(s_, row, col, text, narrowings);
    } else {
      // A column that narrows and grows again leaves the other body lines as
      // they were; a header line that spans it may not.
      std::vector<std::string> headsBefore;
      if (narrowings > 0)
        for (const uzel* h : heads_) headsBefore.emplace_back(h->Text);
      // Empty the cell: the deletions that narrow the column, then blanks.
      for (; narrowings > 0; --narrowings) {
        const int before = col->EndPos;
        s_.CursorX = start;
        int code = kDeleteCode;
        DeleteCharAt(s_, code);
        if (col->EndPos == before) break;  // the engine kept the width
      }
      for (int p = start; p < col->EndPos; ++p) row->Text[static_cast<std::size_t>(p - 1)] = ' ';

      s_.CursorX = start;
      uzel* r = row;
      uzel* c = col;
      WriteCellText(s_, text, r, c, 0, kKeyReplace);
      for (std::size_t i = 0; !wrote_ && i < headsBefore.size(); ++i) wrote_ = heads_[i]->Text != headsBefore[i];
    }
    if (row->Text != lineBefore || col->EndPos != endBefore) wrote_ = true;
    width_[at] = ContentWidth(row);
    if (static_cast<int>(count_.size()) <= Width()) count_.resize(static_cast<std::size_t>(Width() + 1), 0);
    Count(width_[at], +1);

    // The view as SetCellText leaves it (the test of the run against the run
    // cell by cell keeps the two in step).
    s_.CurRow = keptRow_;
    s_.CurCol = col;
    RestoreWindowView(kept);
    RestoreScroll(s_, kept, rows_);
    s_.VisCols = std::min(s_.VisCols, w->ViewCols);
    s_.CursorX = col->StartPos + 1 - ScrollOf(s_, col);
    if (s_.CurRow) s_.CursorY = keptRowIndex_ + 1 - (s_.CurRow->HeadNo == 0 ? s_.ScrollY : 0);
    StoreContext(s_);
  }

 private:
  static constexpr int kWideView = kWorkSheetView;

  int Width() const { return col_->EndPos - col_->StartPos - 1; }

  // The last position of the column holding a character in `r`, counted from
  // the column's first position (0 when the cell is blank there).
  int ContentWidth(const uzel* r) const {
    if (r->HeadNo != 0 && r->At(col_->EndPos) != kBorder) {
      // A header cell that spans on past the column gives up its own
      // trailing blanks when the column narrows, never a blank of its text.
      const int len = static_cast<int>(r->Text.size());
      int close = col_->EndPos;
      while (close <= len && r->At(close) != kBorder) ++close;
      int open = col_->EndPos;
      while (open >= 1 && r->At(open) != kBorder) --open;
      int blanks = 0;
      for (int p = close - 1; p > open && r->At(p) == ' '; --p) ++blanks;
      return std::max(0, Width() - std::min(blanks, close - open - 2));
    }
    for (int p = col_->EndPos - 1; p > col_->StartPos; --p)
      if (r->At(p) != ' ') return p - col_->StartPos;
    return 0;
  }

  void Count(int width, int n) {
    count_[static_cast<std::size_t>(width)] += n;
    if (n > 0) widest_ = std::max(widest_, width);
  }

  // The widest content of the lines other than `row` (whose own count has
  // been taken out): body lines from the counts, header lines read anew.
  int WidestOther(const uzel* row) {
    widest_ = std::min(widest_, static_cast<int>(count_.size()) - 1);
    while (widest_ > 0 && count_[static_cast<std::size_t>(widest_)] == 0) --widest_;
    int widest = widest_;
    for (const uzel* h : heads_)
      if (h != row) widest = std::max(widest, ContentWidth(h));
    return widest;
  }

  Session& s_;
  std::vector<uzel*> heads_;
  int rows_ = 0;
  int keptRowIndex_ = 0;
  uzel* keptRow_ = nullptr;
  uzel* col_ = nullptr;
  std::vector<int> width_;  // content width of every line of the column
  std::vector<int> count_;  // body lines by content width
  int widest_ = 0;
  bool inStep_ = false;  // every line as long as the table with the column's borders (a header cell may span on) and none inside
  bool wrote_ = false;
};

}  // namespace velk
