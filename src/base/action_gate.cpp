// The base window's action gate (see action_gate.h).
#include "base/action_gate.h"

#include "base/base_layout.h"
#include "model/base_marks.h"
#include "model/editing.h"
#include "model/nodes.h"
#include "model/registry.h"

namespace velk {
namespace {

// One call of the gate: the rows of the base window's layout and the moves
// and button changes the rules are made of.
class Gate {
 public:
  explicit Gate(Session& s) : s_(s), sh_(s.Shell) {
    // Each row pointer hangs on the one before it, so a non-null first_ implies cond_, and cond_
    // implies names_. A table too short for its roles leaves the later ones null, which the rules
    // test for.
    names_ = NamesRowOf(s.FirstRow);
    cond_ = names_ ? names_->Next : nullptr;
    first_ = cond_ ? cond_->Next : nullptr;
    baseEmpty_ = s.FirstWin && s.FirstWin->BaseState == kBaseHasNoRecords;
    // Worked out once, before any move: true when at least one row lies below the condition row.
    rowsAhead_ = cond_ && NodeIndex(s.LastRow) > NodeIndex(cond_);
  }

  // The window's mode picks the rule set, and a mode not listed refuses every action. Call this
  // once per Gate, then Finish, which depends on the scroll and on atOnce_ as the rule left them.
  bool Run(int code) {
    switch (s_.CurWin->Mode) {
      case kModeNewBase:
      case kModeNewBaseFromOpen: return Defining(code);
      // A general input that left no record to show puts the cursor on the
      // condition row (Mode 19); the conditions must stay open to change.
      case kModeEditing:
      case kModeOnConditionRow: return Editing(code);
      case kModeOpenedEmpty: return OpenedEmpty(code);
      default: return false;
    }
  }

  // The end of every rule that does not return at once: no general input
  // while the view is scrolled.
  void Finish() {
    if (!atOnce_ && s_.ScrollY > 0) sh_.InputBut.Enabled = false;
  }

 private:
  // Passes the answer through and makes Finish leave the input button alone. A plain return, even
  // an early one, still goes through Finish.
  bool AtOnce(bool result) {
    atOnce_ = true;
    return result;
  }
  bool Fixed() const { return s_.CurCol->IsFixed(); }
  bool OnHeader() const { return s_.CurRow->IsHeader(); }
  int Row() const { return NodeIndex(s_.CurRow); }
  bool BelowCondition() const { return cond_ && !OnHeader() && Row() > NodeIndex(cond_); }
  void Caption(const char* text) { sh_.Windows[s_.CurWin->Handle].Caption = text; }
  void Buttons(bool newRow, bool cutRow, bool input) {
    sh_.NewRow.Enabled = newRow;
    sh_.CutRow.Enabled = cutRow;
    sh_.InputBut.Enabled = input;
  }

  // Only fixed columns can count as computed here; the code IsComputedColumn gives back is not
  // used.
  bool Computed() {
    if (!Fixed()) return false;
    int code = 0;
    return IsComputedColumn(s_, s_.CurCol, code);
  }
  // A computed fixed column takes no new row.
  void NoNewRowInComputed() {
    if (Computed()) sh_.NewRow.Enabled = false;
  }

  // Moves only the row pointer; the caller has to call Place to update the cursor and store the
  // context. Outside the fixed columns the row stays where it is.
  void ToTopOfCell() {
    if (!Fixed()) return;
    uzel* bottom = s_.CurRow;
    uzel* top = nullptr;
    CellExtent(s_, bottom, top, s_.CurCol);
    if (top) s_.CurRow = top;
  }
  void ToBottomOfCell() {
    if (!Fixed()) return;
    uzel* bottom = s_.CurRow;
    uzel* top = nullptr;
    CellExtent(s_, bottom, top, s_.CurCol);
    s_.CurRow = bottom;
  }
  // After going to the top of the cell: a row that went above the view
  // brings the view down until it shows below the header.
  void ScrollIntoView() {
    ToTopOfCell();
    if (!s_.TopRow || Row() >= NodeIndex(s_.TopRow)) return;
    const int head = s_.LastHeadRow ? NodeIndex(s_.LastHeadRow) : -1;
    while (s_.ScrollY > 0 && Row() - s_.ScrollY + 1 <= head + 1) --s_.ScrollY;
  }
  // Cursor lines and columns count from 1 while NodeIndex counts from 0, hence the + 1. The
  // context is stored last so that it holds the new position.
  void Place() {
    s_.CursorY = Row() + 1 - s_.ScrollY;
    s_.CursorX = s_.CurCol->StartPos + 1;
    StoreContext(s_);
  }
  // Places the cursor and reloads the context; a view scrolled by a row or
  // two that comes back to its top row shows the whole table again.
  void PlaceAndReload() {
    Place();
    LoadContext(s_);
    if (s_.CurRow == s_.TopRow && s_.ScrollY > 0 && s_.ScrollY <= 2) {
      s_.ScrollY = 0;
      Place();
      LoadContext(s_);
    }
  }
  // One row up while the view is scrolled; false when there is no body row
  // above.
  bool UpWhileScrolled() {
    // Both callers enter with ScrollY above 0, so the single decrement below cannot make it
    // negative.
    uzel* prev = s_.CurRow->Prev;
    if (!prev || prev->IsHeader()) return false;
    // Compared before the row changes: leaving the top row upwards must pull the view along by
    // one. In a fixed column ScrollIntoView does this instead, since going to the top of the cell
    // may skip several rows.
    if (s_.CurRow == s_.TopRow && !Fixed()) --s_.ScrollY;
    s_.CurRow = prev;
    if (Fixed()) ScrollIntoView();
    PlaceAndReload();
    return true;
  }
  // One row down; the view scrolls when the row falls below it.
  void DownOneRow() {
    // Callers must have checked that there is a next row.
    s_.CurRow = s_.CurRow->Next;
    const int view = s_.CurWin->ViewRows;
    if (view > 0 && Row() + 1 - s_.ScrollY > view) s_.ScrollY = Row() + 1 - view;
    Place();
  }
  bool CurColFollowsFixed() const { return !Fixed() && s_.CurCol->Prev == s_.LastFixedCol; }
  // The Seq of the last fixed column serves as the number of fixed columns, 0 when there are none.
  int FixedCount() const { return s_.LastFixedCol ? s_.LastFixedCol->Seq : 0; }

  // ---- a new base is defined ----

  bool Defining(int code) {
    // The time-stamp column refuses every action while a base is defined, before the action is
    // even looked at.
    if (s_.CurCol == s_.LastCol && names_ && GetCellText(names_, s_.CurCol) == kTimeStampColumnName) {
      sh_.CutCol.Enabled = false;
      return AtOnce(false);
    }
    bool ok = false;
    switch (code) {
      case kGateInsertRow:
        // In a scrolled view the row is not examined; unscrolled, the header and the names row
        // take no insertion. Deletion below also spares the condition row.
        ok = s_.ScrollY > 0 || (s_.CurRow != names_ && !OnHeader());
        sh_.NewRow.Enabled = ok;
        break;
      case kGateDeleteRow:
        ok = s_.ScrollY > 0 || (s_.CurRow != names_ && s_.CurRow != cond_ && !OnHeader());
        sh_.CutRow.Enabled = ok;
        break;
      case kGateDeleteColumn:
        // At least two fixed columns must remain, so with exactly two neither can go. The first
        // column after them can go only if it is not also the last one.
        if (Fixed()) ok = FixedCount() >= 3;
        else if (CurColFollowsFixed()) ok = s_.CurCol != s_.LastCol;
        else ok = true;
        sh_.CutCol.Enabled = ok;
        break;
      case kGateInsertColumn:
        if (OnHeader()) {
          sh_.NewCol.Enabled = false;
        } else {
          ok = true;
          // On the last fixed column the insertion is still allowed, but it is the delete button
          // that is switched off and NewCol keeps its state.
          if (s_.CurCol == s_.LastFixedCol) sh_.CutCol.Enabled = false;
          else sh_.NewCol.Enabled = true;
        }
        break;
      case kGateUp: ok = DefiningUp(); break;
      case kGateDown:
        // Leaves the buttons untouched, as there is nowhere to go.
        if (s_.CurRow == s_.LastRow) return AtOnce(false);
        DefiningDown();
        ok = true;
        break;
      case kGateStartDefinition:
      case kGateEditCell: ok = true; break;
      case kGateClick:
        if (OnHeader()) return false;
        // Done before the row is compared, so that a click on a lower row of a fixed cell is
        // judged by the cell's top row.
        ToTopOfCell();
        sh_.NewCol.Enabled = true;
        if (s_.ScrollY > 0 || s_.CurRow != names_) {
          sh_.NewRow.Enabled = true;
          sh_.InputBut.Enabled = false;
        } else {
          Buttons(false, false, true);
        }
        // Stricter than kGateDeleteColumn: the last fixed column and the column right after it are
        // both excluded. With three fixed columns only the first two enable the button.
        sh_.CutCol.Enabled =
            !(Fixed() ? (FixedCount() < 3 || s_.CurCol == s_.LastFixedCol) : CurColFollowsFixed());
        ok = true;
        break;
      default: break;
    }
    return ok;
  }

  // The names row is the upper limit. Buttons are set after the step, for the row reached; the
  // scrolled path returns without changing them.
  bool DefiningUp() {
    if (s_.ScrollY > 0) return UpWhileScrolled();
    if (OnHeader() || !names_ || Row() <= NodeIndex(names_)) return false;
    s_.CurRow = s_.CurRow->Prev;
    if (Fixed() && BelowCondition()) ToTopOfCell();
    Place();
    if (s_.CurRow == names_) Buttons(false, false, true);
    else if (s_.CurRow == cond_) Buttons(true, false, false);
    else Buttons(true, true, false);
    return true;
  }

  void DefiningDown() {
    // Going to the bottom first makes the next step leave the whole fixed cell instead of moving
    // inside it.
    ToBottomOfCell();
    if (s_.CurRow->Next) DownOneRow();
    if (s_.ScrollY > 0) Buttons(true, true, false);
    else if (s_.CurRow == names_) Buttons(false, false, true);
    else if (s_.CurRow == cond_) Buttons(true, false, false);
    else Buttons(true, true, false);
    // Has to come after Buttons, which may just have enabled NewRow.
    NoNewRowInComputed();
  }

  // ---- records are edited ----

  bool Editing(int code) {
    // The time-stamp column is the program's own.
    if (s_.CurCol == s_.LastCol) return AtOnce(false);
    switch (code) {
      case kGateInsertRow:
        if (OnHeader()) return false;
        if (Computed()) {
          sh_.NewRow.Enabled = false;
          return false;
        }
        if (!cond_ || Row() < NodeIndex(cond_)) return false;
        // From the condition row a record can be inserted only in the first column, the root;
        // elsewhere the button goes off too.
        if (s_.CurRow == cond_) {
          if (s_.CurCol == s_.FirstCol) return true;
          sh_.NewRow.Enabled = false;
          return false;
        }
        sh_.NewRow.Enabled = true;
        return true;
      case kGateDeleteRow: return !OnHeader() && cond_ && Row() >= NodeIndex(cond_);
      case kGateDeleteColumn: return false;
      case kGateInsertColumn: sh_.NewCol.Enabled = false; return false;
      case kGateUp: return EditingUp();
      case kGateDown: return EditingDown();
      case kGateStartDefinition:
        if (s_.CurRow == names_) {
          Caption(kCaptionInputDates);
          Buttons(false, false, false);
          return true;
        }
        if (s_.CurRow == cond_) {
          Buttons(s_.CurCol == s_.FirstCol, false, false);
          return true;
        }
        return false;
      // The three tests are independent and the later ones override. When the condition row is the
      // last row, its caption replaces the "Edit Dates" set just above. CheckBaseValues also calls
      // this after moving the cursor to a duplicate key.
      case kGateAfterSave: {
        bool ok = false;
        Caption(kCaptionEditDates);
        if (rowsAhead_) {
          sh_.NewRow.Enabled = sh_.CutRow.Enabled = true;
          ok = true;
        }
        if (s_.LastRow == cond_) {
          Caption(kCaptionDefineCondition);
          ok = true;
        }
        if (s_.CurRow == names_) {
          sh_.InputBut.Enabled = false;
          ok = true;
        }
        return ok;
      }
      case kGateClick: return EditingClick();
      case kGateEditCell: return EditingCell();
      default: return false;
    }
  }

  // Unscrolled, each branch sets buttons and caption for the row about to be entered, and the step
  // itself is taken once, further down, if ok is set. The names row always refuses.
  bool EditingUp() {
    if (s_.ScrollY > 0) {
      Caption(baseEmpty_ ? kCaptionTypeDates : kCaptionEditDates);
      const bool ok = UpWhileScrolled();
      NoNewRowInComputed();
      return ok;
    }
    bool ok = false;
    if (OnHeader() || !names_) {
      ok = false;
    } else if (s_.CurRow == first_) {
      if (baseEmpty_) {
        Buttons(s_.CurCol == s_.FirstCol, false, false);
      } else {
        Caption(kCaptionDefineCondition);
        Buttons(true, false, false);
      }
      ok = true;
    } else if (s_.CurRow == names_) {
      sh_.NewRow.Enabled = sh_.CutRow.Enabled = false;
      if (baseEmpty_) {
        if (rowsAhead_) sh_.InputBut.Enabled = true;
      } else {
        sh_.InputBut.Enabled = true;
        Caption(kCaptionInputDates);
      }
      ok = false;
    } else if (s_.CurRow == cond_) {
      sh_.NewRow.Enabled = sh_.CutRow.Enabled = false;
      if (baseEmpty_) {
        // In an empty base the names row can be reached from here only when a row already exists
        // below the condition row.
        ok = rowsAhead_;
        sh_.InputBut.Enabled = ok;
      } else {
        sh_.InputBut.Enabled = true;
        Caption(kCaptionInputDates);
        ok = true;
      }
    } else if (BelowCondition()) {
      // From the top of the cell, the step below lands in the cell above rather than on another
      // row of the same one.
      ToTopOfCell();
      Place();
      Buttons(true, true, false);
      ok = true;
    }
    if (ok && s_.CurRow->Prev && !s_.CurRow->Prev->IsHeader()) {
      s_.CurRow = s_.CurRow->Prev;
      // The row reached may be the bottom of a taller cell, so the cursor goes on to that cell's
      // top.
      if (BelowCondition()) ToTopOfCell();
      Place();
    }
    NoNewRowInComputed();
    return ok;
  }

  bool EditingDown() {
    if (OnHeader()) return false;
    if ((BelowCondition() || s_.ScrollY > 0) && !baseEmpty_) Caption(kCaptionEditDatesDown);
    if (s_.ScrollY == 0 && s_.CurRow == names_) {
      if (!cond_) return AtOnce(false);
      // With records present the move to the condition row is made here and returns. An empty base
      // only gets its buttons and falls through to the common step.
      if (!baseEmpty_) {
        Caption(kCaptionDefineCondition);
        sh_.NewRow.Enabled = s_.CurCol == s_.FirstCol;
        sh_.InputBut.Enabled = false;
        s_.CurRow = cond_;
        Place();
        return AtOnce(true);
      }
      Buttons(true, false, false);
    } else if (s_.ScrollY == 0 && s_.CurRow == cond_) {
      Buttons(true, true, false);
      Caption(kCaptionEditDates);
    }
    bool ok = true;
    if (s_.CurRow->Next) {
      ToBottomOfCell();
      // Looked at again because going to the bottom may have reached the end of the table. For a
      // cell over rows 6 to 8 with 8 the last, the cursor returns to 6 and the move is refused.
      if (s_.CurRow->Next) {
        DownOneRow();
      } else {
        ToTopOfCell();
        ok = false;
      }
    }
    NoNewRowInComputed();
    return ok;
  }

  bool EditingClick() {
    if (OnHeader()) return AtOnce(false);
    if (s_.BaseBuilding == 1) sh_.NewBase.Enabled = sh_.NewBase1.Enabled = false;
    ToTopOfCell();
    bool ok = false;
    if (s_.ScrollY > 0) {
      Caption(kCaptionEditDates);
      ScrollIntoView();
      PlaceAndReload();
      sh_.NewRow.Enabled = sh_.CutRow.Enabled = true;
      ok = true;
    } else if (s_.CurRow == cond_) {
      if (baseEmpty_) {
        ok = s_.CurCol == s_.FirstCol;
        if (ok) sh_.NewRow.Enabled = true;
      } else {
        Caption(kCaptionDefineCondition);
        ok = true;
      }
      sh_.InputBut.Enabled = false;
    } else if (s_.CurRow == names_) {
      if (baseEmpty_ && !rowsAhead_) {
        Buttons(false, false, false);
      } else {
        Buttons(false, false, true);
        if (rowsAhead_) Caption(kCaptionInputDates);
        ok = true;
      }
    } else if (BelowCondition()) {
      uzel* bottom = s_.CurRow;
      uzel* root = nullptr;
      // Finds the top row of the record's root cell, starting from whatever row was clicked; the
      // root text is read there.
      CellExtent(s_, bottom, root, s_.FirstCol);
      if (!root) root = s_.CurRow;
      if (GetCellText(root, s_.FirstCol).empty()) {
        if (rowsAhead_) {
          // A record without a root value sends the cursor to the root column, since
          // CheckBaseValues refuses a save while that value is empty.
          s_.CurCol = s_.FirstCol;
          sh_.CutRow.Enabled = true;
          ok = true;
        } else {
          sh_.NewRow.Enabled = false;
          sh_.CutRow.Enabled = true;
        }
      } else {
        sh_.NewRow.Enabled = sh_.CutRow.Enabled = true;
        if (!baseEmpty_) Caption(kCaptionEditDates);
        ok = true;
      }
    }
    NoNewRowInComputed();
    return ok;
  }

  // The row after the condition row may be edited even in a computed column, because that is where
  // the column's formula is kept. In later rows computed fixed cells are refused.
  bool EditingCell() {
    if (OnHeader()) return false;
    if (s_.ScrollY == 0 && s_.CurRow == names_) return false;
    if (s_.ScrollY == 0 && s_.CurRow == cond_) return !baseEmpty_;
    if (!first_) return false;
    if (s_.CurRow == first_) return true;
    if (Row() > NodeIndex(first_)) return Fixed() ? !Computed() : true;
    return false;
  }

  // ---- an opened base without records ----

  bool OpenedEmpty(int code) {
    if (s_.CurRow != cond_) return false;
    if (code == kGateInsertRow) {
      // The first inserted row turns the window to editing, so the next call is decided by Editing
      // instead of this rule.
      s_.CurWin->Mode = kModeEditing;
      sh_.InputBut.Enabled = false;
      return true;
    }
    if (code == kGateEditCell) return !baseEmpty_;
    return false;
  }

  Session& s_;
  ShellState& sh_;
  uzel* names_ = nullptr;
  uzel* cond_ = nullptr;
  uzel* first_ = nullptr;
  bool baseEmpty_ = false;
  bool rowsAhead_ = false;
  bool atOnce_ = false;
};

}  // namespace

bool BaseActionGate(Session& s, int code) {
  if (!s.Menu.NewBaseChecked && !s.Menu.OpenBaseChecked) return true;
  // Gate dereferences these without further tests, so an incomplete context is refused before one
  // is built.
  if (!s.CurWin || !s.CurRow || !s.CurCol || !s.FirstRow) return false;
  Gate gate(s);
  const bool ok = gate.Run(code);
  gate.Finish();
  return ok;
}

}  // namespace velk
