// The undo history of typed characters that widen their column: the step
// keeps the row typed into and the widening, the history's image takes the
// widening row by row, and undo and redo give the tables back byte for byte,
// also when other steps follow.
#include "model/undo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/velk_format.h"
#include "model/editing.h"
#include "model/nodes.h"
#include "model/registry.h"
#include "support/model_fixture.h"

namespace velk::test {
namespace {

using Strings = std::vector<std::string>;

class UndoWideningTest : public ModelTest {
 protected:
  // A header and `rows` body rows; the value column is full in every row.
  okno2* Table(int rows) {
    std::vector<RowSpec> specs{{1, 0, 3, 1, "|K|Val|"}};
    for (int i = 0; i < rows; ++i) specs.push_back({0, 0, 1, 3 + 2 * i, "|k|abc|"});
    okno2* w = BuildTable(s, {1, 3, 7}, specs);
    w->Kind = kKindTable;
    return w;
  }

  // A character typed at the end of row `row`'s value cell, as one step.
  void TypeAtEnd(okno2& w, int row, char c) {
    uzel* r = Row(row);
    uzel* col = Col(1);
    s.CurRow = r;
    s.CurCol = col;
    StoreContext(s);
    BeginStep(s, w, StepKind::Typing);
    std::string text = GetCellText(r, col);
    s.CursorX = col->StartPos + 1 + static_cast<int>(text.size());
    text += c;
    WriteCellText(s, text, r, col, static_cast<int>(text.size()), static_cast<unsigned char>(c));
    w.Modified = 1;  // as the table window marks it
    StoreContext(s);
    EndStep(s, w);
    LoadContext(s);
  }
};

TEST_F(UndoWideningTest, AWideningStepHoldsItsRowNotImagesOfEveryRow) {
  // Without an image of the table (typing is the first step) and with one
  // (an Edit step took it), which then takes the widenings row by row.
  for (const bool image : {false, true}) {
    SCOPED_TRACE(image ? "with the image of the table" : "without one");
    okno2& w = *Table(2000);
    if (image) {
      StoreContext(s);
      BeginStep(s, w, StepKind::Edit);
      EndStep(s, w);
      EXPECT_GT(UndoImageBytes(w), std::size_t{2000} * 10);
    }
    TypeAtEnd(w, 1, 'x');
    EXPECT_EQ(UndoImageBytes(w) > 0, image);
    const std::size_t first = UndoMemory(w);
    TypeAtEnd(w, 1, 'y');  // the cell is full again each time
    TypeAtEnd(w, 1, 'z');
    EXPECT_EQ(Lines(w)[1], "|k|abcxyz|");
    EXPECT_EQ(Lines(w)[3], "|k|abc   |");
    // Two widenings of 2000 rows: less than a few bytes a row.
    EXPECT_LT(UndoMemory(w) - first, std::size_t{2000} * 4);
    // The three characters typed on in one cell are one edit.
    ASSERT_TRUE(Undo(s, w));
    EXPECT_EQ(Lines(w)[1], "|k|abc|");
    EXPECT_EQ(Lines(w)[3], "|k|abc|");
  }
}

TEST_F(UndoWideningTest, UndoAndRedoGiveBackEveryTableAlongTheWay) {
  okno2& w = *Table(6);
  const Strings opened = Lines(w);
  TypeAtEnd(w, 1, 'x');  // widens
  const Strings one = Lines(w);
  TypeAtEnd(w, 1, 'y');  // widens again
  const Strings two = Lines(w);
  TypeAtEnd(w, 2, 'q');  // fits: the row's image takes both widenings first
  const Strings three = Lines(w);
  // A step that compares the whole image: a new row.
  s.CurRow = Row(5);
  s.CurCol = Col(0);
  StoreContext(s);
  BeginStep(s, w, StepKind::Edit);
  InsertRow(s, kInsertNode);
  StoreContext(s);
  EndStep(s, w);
  LoadContext(s);
  const Strings four = Lines(w);
  ASSERT_EQ(four.size(), opened.size() + 1);
  EXPECT_EQ(three, (Strings{"|K|Val  |", "|k|abcxy|", "|k|abcq |", "|k|abc  |", "|k|abc  |", "|k|abc  |",
                            "|k|abc  |"}));

  // The two characters typed on in one cell are one edit, although each
  // widened the column.
  EXPECT_NE(one, two);
  const std::vector<Strings> states{opened, two, three, four};
  for (int i = 2; i >= 0; --i) {
    ASSERT_TRUE(Undo(s, w));
    EXPECT_EQ(Lines(w), states[static_cast<std::size_t>(i)]) << "undo to " << i;
    EXPECT_EQ(Borders(w).back(), static_cast<int>(Lines(w)[0].size()));
  }
  EXPECT_FALSE(Undo(s, w));
  for (int i = 1; i <= 3; ++i) {
    ASSERT_TRUE(Redo(s, w));
    EXPECT_EQ(Lines(w), states[static_cast<std::size_t>(i)]) << "redo to " << i;
  }
  // A widening undone and redone many times: the image keeps up with every
  // one of them.
  ASSERT_TRUE(Undo(s, w));
  ASSERT_TRUE(Undo(s, w));
  for (int i = 0; i < 40; ++i) {
    ASSERT_TRUE(Undo(s, w));
    ASSERT_TRUE(Redo(s, w));
  }
  EXPECT_EQ(Lines(w), two);
  ASSERT_TRUE(Redo(s, w));
  ASSERT_TRUE(Redo(s, w));
  EXPECT_EQ(Lines(w), four);
  // Undone half way and typed on: the image still holds the table, and the
  // character typed after the undo is an edit of its own.
  ASSERT_TRUE(Undo(s, w));
  ASSERT_TRUE(Undo(s, w));
  TypeAtEnd(w, 1, 'w');
  EXPECT_EQ(Lines(w)[1], "|k|abcxyw|");
  ASSERT_TRUE(Undo(s, w));
  EXPECT_EQ(Lines(w), two);
  ASSERT_TRUE(Undo(s, w));
  EXPECT_EQ(Lines(w), opened);
  EXPECT_FALSE(Undo(s, w));
}


// A column inserted or deleted as a Columns step holds the engine's passes
// over the lines: undo and redo give back the tables before and after byte
// for byte (borders, column nodes, NodePos, a header cell spanning
// columns), with the history's image of the table and without one, and the
// step holds far less than images of its rows.
class UndoColumnsTest : public ModelTest {
 protected:
  static constexpr int kRows = 300;

  okno2* Table() {
    std::vector<RowSpec> specs{{1, 0, 4, 1, "|K |Group    |"}, {2, 0, 4, 3, "|  |one |two |"}};
    for (int i = 0; i < kRows; ++i)
      specs.push_back({0, 0, i % 3 == 0 ? 1 : 4, 5 + 2 * i, i % 3 == 0 ? "|r |1   |" + std::to_string(i % 1000) + std::string(4 - std::to_string(i % 1000).size(), ' ') + "|" : "|  |ab  |cd  |"});
    okno2* w = BuildTable(s, {1, 4, 9, 14}, specs);
    w->Kind = kKindTable;
    return w;
  }

  // The file text of the table without its first line (the cursor's place).
  static std::string FileText(const okno2& w) {
    std::string out, error;
    EXPECT_TRUE(EncodeVelkText(w, out, error)) << error;
    return out.substr(out.find('\n') + 1);
  }

  // The column command on column `col` with the cursor on body row 5, as a
  // Columns step; false when it changed nothing.
  bool Command(okno2& w, int col, bool insert) {
    s.CurRow = Row(7);
    s.CurCol = Col(col);
    s.CursorX = s.CurCol->StartPos + 1;
    StoreContext(s);
    BeginStep(s, w, StepKind::Columns);
    LoadContext(s);
    const std::string before = FileText(w);
    if (insert) {
      int result = 0;
      InsertColumn(s, result);
    } else {
      DeleteColumn(s);
    }
    StoreContext(s);
    EndStep(s, w);
    LoadContext(s);
    return FileText(w) != before;
  }
};

TEST_F(UndoColumnsTest, UndoAndRedoGiveBackTheTablesExactly) {
  for (const bool image : {false, true}) {
    for (const bool insert : {true, false}) {
      for (const int col : {0, 1, 2}) {
        SCOPED_TRACE(std::string(insert ? "insert" : "delete") + " at column " + std::to_string(col) +
                     (image ? " with the image" : ""));
        okno2& w = *Table();
        CheckRowSteps(w);
        if (image) {
          StoreContext(s);
          BeginStep(s, w, StepKind::Edit);
          EndStep(s, w);
        }
        const std::string opened = FileText(w);
        const std::size_t held = UndoMemory(w) - UndoImageBytes(w);
        if (!Command(w, col, insert)) continue;  // the only fixed column stays
        const std::string edited = FileText(w);
        EXPECT_EQ(RowStepsMisfound(w), 0);
        EXPECT_EQ(TableViolations(s), "");
        // The passes: a border or the characters taken out, not row images.
        EXPECT_LT(UndoMemory(w) - UndoImageBytes(w) - held, std::size_t{kRows} * 12);
        ASSERT_TRUE(Undo(s, w));
        EXPECT_EQ(FileText(w), opened);
        EXPECT_EQ(TableViolations(s), "");
        ASSERT_TRUE(Redo(s, w));
        EXPECT_EQ(FileText(w), edited);
        EXPECT_EQ(TableViolations(s), "");
        // A second command after it, and both undone.
        Command(w, 1, !insert);
        EXPECT_EQ(RowStepsMisfound(w), 0);
        while (Undo(s, w)) {
        }
        EXPECT_EQ(FileText(w), opened);
      }
    }
  }
}

// A line changed without a step where a column step would put its
// characters back: undo does nothing to the table and forgets the history.
TEST_F(UndoColumnsTest, AColumnStepIsNotPutBackIntoLinesItDidNotLeave) {
  for (const bool insert : {true, false}) {
    SCOPED_TRACE(insert ? "insert" : "delete");
    okno2& w = *Table();
    ASSERT_TRUE(Command(w, 1, insert));
    Row(kRows)->Text = "|x|changed|";
    const Strings changed = Lines(w);
    EXPECT_FALSE(Undo(s, w));
    EXPECT_EQ(Lines(w), changed);
    EXPECT_FALSE(CanUndo(w));
  }
}

}  // namespace
}  // namespace velk::test
