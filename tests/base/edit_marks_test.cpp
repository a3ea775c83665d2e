// The base bookkeeping of a cell edit, as the front ends make it: the
// editing engine writes, then NoteCellEdit sets the formula mark of a
// computed column and the type letter of a new base's types row.
#include "base/edit_marks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/editing.h"
#include "model/registry.h"
#include "support/model_fixture.h"
#include "support/scripted_platform.h"
#include "support/tables.h"

namespace velk {
namespace {

using test::BuildTable;
using test::CellsLine;
using test::PutCellText;
using test::Nth;

// The engine's write and the note after it, as a front end makes them.
void Edit(Session& s, const std::string& text, uzel* row, uzel* col, int caret, int key) {
  WriteCellText(s, text, row, col, caret, key);
  NoteCellEdit(s, text, row, col, caret, key);
}

// The price sheet of the test support (names, types, two records).
class SheetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetRegistry(s);
    test::PriceSheet(s);
  }
  uzel* Row(int i) { return Nth(s.FirstRow, i); }
  uzel* Col(int i) { return Nth(s.FirstCol, i); }
  uzel* Record() { return Row(3); }
  uzel* Sum() { return Col(3); }
  std::vector<std::string> Shown() const { return p.messages.Texts(); }

  test::ScriptedPlatform p;
  Session s{p};
};

// The formula mark: a cut, a cleared cell or a paste in a column whose first
// record holds an accepted formula marks the formula as changed.

class FormulaMarkTest : public SheetTest {
 protected:
  void SetUp() override {
    SheetTest::SetUp();
    PutCellText(Record(), Sum(), "Price*Qty");
    LoadContext(s);
  }
  bool Marked() { return Record()->StartPos == 1 && Sum()->NodePos == Sum()->StartPos; }
};

TEST_F(FormulaMarkTest, CutClearAndPasteMarkTheFormula) {
  struct C {
    std::string name;
    int key;
    std::string clipboard;
  };
  for (const C& c : std::vector<C>{{"cut", kKeyCut, "l"}, {"cleared", kKeyBackspace, ""}, {"paste", kKeyPaste, "7"}}) {
    Record()->StartPos = 0;
    Sum()->NodePos = 0;
    PutCellText(Row(4), Sum(), "label");
    s.CellClipboard = c.clipboard;
    Edit(s, c.key == kKeyBackspace ? "" : c.clipboard, Row(4), Sum(), 0, c.key);
    EXPECT_TRUE(Marked()) << c.name;
  }
  EXPECT_TRUE(Shown().empty());
}

TEST_F(FormulaMarkTest, WhatLeavesTheMarkAlone) {
  // A typed character; a paste into an inserted base row (EditMark 2); a
  // cleared cell of a column whose first record holds a number.
  PutCellText(Row(4), Sum(), "");
  Edit(s, "5", Row(4), Sum(), 1, '5');
  EXPECT_FALSE(Marked());
  Row(4)->StartPos = 2;
  s.CellClipboard = "7";
  Edit(s, "7", Row(4), Sum(), 0, kKeyPaste);
  EXPECT_FALSE(Marked());
  Edit(s, "", Row(4), Col(1), 0, kKeyBackspace);
  EXPECT_EQ(Record()->StartPos, 0);
  EXPECT_EQ(Col(1)->NodePos, 0);
  EXPECT_TRUE(Shown().empty());
}

TEST_F(FormulaMarkTest, AFaultyFormulaIsReportedAndNotMarked) {
  PutCellText(Record(), Sum(), "Price*Foo");
  Edit(s, "", Row(4), Sum(), 0, kKeyBackspace);
  EXPECT_FALSE(Marked());
  EXPECT_EQ(Shown(), std::vector<std::string>{" В формуле :Price*Foo  ошибка в числовом данном : PRICE*"});
}

TEST(FormulaMark, OrdinaryTablesAreNotChecked) {
  // Columns without a type: the third body row's text is no formula to check.
  test::ScriptedPlatform p;
  Session s(p);
  ResetRegistry(s);
  BuildTable(s, {1, 4, 18},
             {{1, 0, 4, 1, "|No|Name         |"},
              {0, 0, 1, 3, "|1 |Name         |"},
              {0, 0, 1, 5, "|2 |Sidorov      |"},
              {0, 0, 1, 7, "|3 |north-south  |"},
              {0, 0, 1, 9, "|4 |Ivanov       |"}});
  Edit(s, "", s.LastRow, s.LastCol, 0, kKeyBackspace);
  EXPECT_TRUE(p.messages.shown.empty());
  EXPECT_EQ(s.LastRow->Prev->StartPos, 0);
  EXPECT_EQ(s.LastCol->NodePos, 0);
}

// The type letter of a new base's types row.

class TypeLetterTest : public test::ModelTest {
 protected:

  // What the edit box reports after it inserted `c` at caret `caret` of the
  // cell text shown: the caret stands after the new character, and CursorX
  // names it (cell start + caret - 1, kept off the border).
  void Type(uzel* row, uzel* col, int caret, char c) {
    s.CurRow = row;
    s.CurCol = col;
    const int start = col->StartPos + 1 - (col->Seq == 0 ? s.ScrollX : 0);
    std::string shown = row->Text.substr(static_cast<std::size_t>(col->StartPos), static_cast<std::size_t>(col->EndPos - col->StartPos - 1));
    shown.insert(static_cast<std::size_t>(caret - 1), 1, c);
    s.CursorX = start + caret - 1;
    if (row->At(s.CursorX + (col->Seq == 0 ? s.ScrollX : 0)) == kBorder) --s.CursorX;
    Edit(s, shown, row, col, caret, c);
  }
};

TEST_F(TypeLetterTest, ATypeLetterSetsTheColumnKindWhileANewBaseIsDefined) {
  BuildTable(s, {1, 5, 11, 17},
             {{1, 0, 5, 1, "|   |     |     |"},
              {0, 0, 1, 3, "|Key|Price|Name |"},
              {0, 0, 1, 5, "|   |     |     |"},
              {0, 0, 1, 7, "|   |     |     |"}});
  s.Menu.NewBaseChecked = true;
  Type(Row(2), Col(1), 1, '$');
  EXPECT_EQ(Col(1)->Kind, '4');
  Type(Row(2), Col(2), 1, 'c');
  EXPECT_EQ(Col(2)->Kind, 'C');
  Type(Row(3), Col(0), 1, 'd');  // not the types row
  EXPECT_EQ(Col(0)->Kind, 0);
  s.Menu.NewBaseChecked = false;
  Type(Row(2), Col(0), 1, 'f');
  EXPECT_EQ(Col(0)->Kind, 0);
}

}  // namespace
}  // namespace velk
