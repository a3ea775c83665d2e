// The passes over every row made in parts on several threads (a column
// inserted, deleted or widened) against the same passes made in one part in
// order: the tables, the cursor and what undo and redo give back are the same
// byte for byte, in tables smaller than one block of the order index and of
// several blocks, with three levels of nodes, a title over the scrollable part
// and two-line groups, wherever the cursor stands.
#include "model/row_pass.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/velk_format.h"
#include "model/editing.h"
#include "model/grid.h"
#include "model/nodes.h"
#include "model/registry.h"
#include "model/undo.h"
#include "support/model_fixture.h"

namespace velk::test {
namespace {

using Strings = std::vector<std::string>;

// Three fixed levels (K1 K2 K3, the fixed part ending at 10), then Name,
// Qty and Note; a title spans the scrollable part in the first header line.
// Every ninth row is a root, every third a node of the second level, the
// others of the third; rows 5 and 6 of every eight are one two-line group.
std::vector<RowSpec> TreeSpecs(int rows) {
  std::vector<RowSpec> specs{{1, 0, 10, 1, "|K1|K2|K3|Title           |"},
                             {2, 0, 10, 3, "|  |  |  |Name|Qty   |Note|"}};
  int line = 5;
  for (int i = 0; i < rows; ++i) {
    const int level = i % 9 == 0 ? 0 : i % 3 == 0 ? 1 : 2;
    const bool second = i % 8 == 6 && i > 0;
    const bool first = i % 8 == 5 && i + 1 < rows;
    std::string text = "|  |  |  |    |      |    |";
    if (!second) text[static_cast<std::size_t>(1 + 3 * level)] = static_cast<char>('A' + i % 26);
    const std::string name = "n" + std::to_string(i % 100);
    text.replace(10, name.size(), name);
    const std::string qty = std::to_string(i * 37 % 100000);
    text.replace(15, qty.size(), qty);
    if (i % 4 == 0) text.replace(22, 4, "full");
    specs.push_back({0, first ? 1 : second ? 2 : 0, 1 + 3 * level, line, text});
    line += first ? 1 : 2;
  }
  return specs;
}

class RowPassTest : public ModelTest {
 protected:
  okno2* Tree(int rows) {
    okno2* w = BuildTable(s, {1, 4, 7, 10, 15, 22, 27}, TreeSpecs(rows));
    w->Kind = kKindTable;
    EXPECT_EQ(TableViolations(s), "");
    return w;
  }

  // The whole file text: every line, the columns and the cursor's place.
  std::string FileText(okno2& w) {
    StoreContext(s);
    std::string out, error;
    EXPECT_TRUE(EncodeVelkText(w, out, error)) << error;
    LoadContext(s);
    return out;
  }

  enum class Command { Insert, Delete, Widen };

  // `command` with the cursor on row `row` in column `col`, as one step;
  // then the texts after it, after undo and after redo.
  Strings Run(okno2& w, Command command, int row, int col) {
    s.CurRow = Row(row);
    s.CurCol = Col(col);
    s.CursorX = s.CurCol->StartPos + 1;
    StoreContext(s);
    BeginStep(s, w, command == Command::Widen ? StepKind::Typing : StepKind::Columns);
    LoadContext(s);
    int result = 0;
    switch (command) {
      case Command::Insert: InsertColumn(s, result); break;
      case Command::Delete: DeleteColumn(s); break;
      case Command::Widen: InsertColumnText(s, 1, 3); break;
    }
    StoreContext(s);
    EndStep(s, w);
    LoadContext(s);
    Strings texts{FileText(w), TableViolations(s)};
    texts.push_back(Undo(s, w) ? FileText(w) : "no undo");
    texts.push_back(Redo(s, w) ? FileText(w) : "no redo");
    return texts;
  }
};

TEST_F(RowPassTest, APassInPartsEditsEveryRowAsOnePassInOrder) {
  struct Parts {
    const char* name;
    int threads, rows;
  };
  const Parts parted[] = {{"four parts", 4, 1}, {"parts of 100 rows", 8, 100}};
  const char* const names[] = {"insert", "delete", "widen"};
  for (const int rows : {3, 130, 700}) {
    const int body[] = {0, rows / 2, rows - 1};
    for (const Command command : {Command::Insert, Command::Delete, Command::Widen}) {
      for (const int row : {0, 1, 2 + body[0], 2 + body[1], 2 + body[2]}) {
        // A level column, the last fixed one, the first under the title and
        // the last one.
        for (const int col : {0, 2, 3, 5}) {
          SCOPED_TRACE(std::string(names[static_cast<int>(command)]) + " in a table of " + std::to_string(rows) +
                       " rows, cursor on row " + std::to_string(row) + " column " + std::to_string(col));
          s.RowPassThreads = 1;
          okno2& one = *Tree(rows);
          const std::string before = FileText(one);
          const Strings expected = Run(one, command, row, col);
          EXPECT_EQ(expected[1], "");
          // Undo gives the lines back (the cursor goes to the cell that changed).
          EXPECT_EQ(expected[2].substr(expected[2].find('\n')), before.substr(before.find('\n')));
          for (const Parts& p : parted) {
            SCOPED_TRACE(p.name);
            s.RowPassThreads = p.threads;
            s.RowPassRows = p.rows;
            okno2& w = *Tree(rows);
            EXPECT_EQ(Run(w, command, row, col), expected);
          }
        }
      }
    }
  }
}

// Where the order index cannot tell where a part begins (a block that
// knows none of its nodes), the parts are found by walking; where it is out
// of step with the list, the pass is made in one part: the rows are edited
// alike all the same.
TEST_F(RowPassTest, APassEditsEveryRowOnceWhereTheIndexCannotTell) {
  s.RowPassThreads = 1;
  okno2& one = *Tree(700);
  Run(one, Command::Insert, 300, 4);
  const Strings expected = Lines(one);
  for (const bool astray : {false, true}) {
    SCOPED_TRACE(astray ? "an index out of step" : "a block without a known node");
    s.RowPassThreads = 4;
    s.RowPassRows = 1;
    okno2& w = *Tree(700);
    NodeBlock* b = Row(400)->Block;
    if (astray) ++b->Base;
    else b->Member = nullptr;
    s.CurRow = Row(300);
    s.CurCol = Col(4);
    s.CursorX = s.CurCol->StartPos + 1;
    int result = 0;
    InsertColumn(s, result);
    if (astray) --b->Base;
    EXPECT_EQ(Lines(w), expected);
    EXPECT_EQ(TableViolations(s), "");
  }
}

// Undo checks every line in parts before it puts any pass back: a line
// changed without a step in the last part leaves the whole table as it is.
TEST_F(RowPassTest, UndoInPartsPutsNothingBackIntoATableChangedWithoutAStep) {
  s.RowPassThreads = 4;
  s.RowPassRows = 1;
  for (const Command command : {Command::Insert, Command::Delete}) {
    SCOPED_TRACE(command == Command::Insert ? "insert" : "delete");
    okno2& w = *Tree(700);
    s.CurRow = Row(300);
    s.CurCol = Col(4);
    s.CursorX = s.CurCol->StartPos + 1;
    StoreContext(s);
    BeginStep(s, w, StepKind::Columns);
    LoadContext(s);
    int result = 0;
    if (command == Command::Insert) InsertColumn(s, result);
    else DeleteColumn(s);
    StoreContext(s);
    EndStep(s, w);
    LoadContext(s);
    Row(650)->Text = Row(650)->Text.str() + " ";
    const Strings changed = Lines(w);
    EXPECT_FALSE(Undo(s, w));
    EXPECT_EQ(Lines(w), changed);
    EXPECT_FALSE(CanUndo(w));
  }
}

// The parts: at most four for each thread the session allows, each of at
// least its rows, one for a small table or a single thread.
TEST_F(RowPassTest, ThePartsOfAPass) {
  struct Case {
    int threads, rows, count, parts;
  };
  const Case cases[] = {{8, 16384, 1000000, 32}, {8, 16384, 40000, 2}, {8, 16384, 100, 1}, {4, 1, 3, 3},
                        {2, 1, 100, 8},          {1, 1, 1000000, 1},  {3, 0, 0, 1}};
  for (const Case& c : cases) {
    s.RowPassThreads = c.threads;
    s.RowPassRows = c.rows;
    EXPECT_EQ(RowPassParts(s, c.count), c.parts) << c.threads << " threads, " << c.rows << " rows, " << c.count;
  }
}

}  // namespace
}  // namespace velk::test
