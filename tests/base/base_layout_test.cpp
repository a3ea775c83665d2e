// The layout of a base: type letters, the check of the column definitions,
// computed columns, and the look-ups of the column notes.
#include "base/base_layout.h"

#include <gtest/gtest.h>

#include "base/column_notes.h"
#include "model/cp1251.h"
#include "model/editing.h"
#include "model/registry.h"
#include "support/base_builder.h"
#include "support/scripted_platform.h"
#include "support/tables.h"

namespace velk {
namespace {

using test::BaseShape;
using test::BuildBase;

TEST(KindFromTypeLetterTest, OnlyTheFirstCharacterCountsInAnyCase) {
  const std::vector<std::pair<std::string, char>> cases = {
      {"C", 'C'}, {"f", 'F'}, {"Float", 'F'}, {"d", 'D'}, {"$", '4'}, {"$abc", '4'},
      {"p", 'P'}, {"X", 0},   {"", 0},        {" F", 0}};
  for (const auto& [cell, kind] : cases) EXPECT_EQ(KindFromTypeLetter(cell), kind) << cell;
}

class LayoutTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetRegistry(s); }
  void Base(const std::vector<std::string>& names, const std::vector<std::string>& types,
            const std::vector<test::BaseRow>& records = {}) {
    BuildBase(s, names, types, records, BaseShape{1, kModeNewBase, true});
    // The base window of a base being defined shows its types row.
    uzel* cond = s.TopRow->Next;
    uzel* c = s.FirstCol;
    for (const std::string& t : types) {
      std::string cp;
      ASSERT_TRUE(Utf8ToCp1251(t, cp));
      SetCellText(s, cp, cond, c);
      c = c->Next;
    }
  }
  test::ScriptedPlatform p;
  Session s{p};
};

TEST_F(LayoutTest, ColumnDefinitionsStopAtTheFirstFaultyCell) {
  struct Case {
    std::vector<std::string> names, types;
    const char* message;  // nullptr: accepted
    int col;
    bool typesRow;
  };
  const std::vector<Case> cases = {
      {{"Имя", "имя", "Dата"}, {"C", "F", "F"}, nullptr, 0, true},
      {{"Имя", "Сумма", "Имя"}, {"C", "F", "D"}, "  Дублирование имени колонки ", 2, false},
      {{"Имя", " ", "X"}, {"C", "F", "D"}, "  Пожалуйста присвойте имя колонке  ", 1, false},
      {{"Имя", "Сумма", "X"}, {"C", " ", "D"}, "  Пожалуйста укажите тип информации(C,F,D или $) в колонке  ", 1, true},
      {{"Имя", "Сумма", "X"}, {"C", "Q", "D"}, "  Этот тип информации не соответствует указанному в колонке  ", 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.names[1] + c.types[1]);
    ResetRegistry(s);
    p.messages.shown.clear();
    Base(c.names, c.types);
    const bool ok = CheckColumnDefinitions(s);
    EXPECT_EQ(ok, c.message == nullptr);
    EXPECT_EQ(s.CurCol, test::Nth(s.FirstCol, c.col));
    EXPECT_EQ(s.CurRow, c.typesRow ? s.TopRow->Next : s.TopRow);
    if (c.message) EXPECT_EQ(p.messages.Texts(), std::vector<std::string>{c.message});
    else EXPECT_TRUE(p.messages.Texts().empty());
  }
  // Accepted: the kinds come from the letters, and a last column whose name
  // begins with a Latin "D" is a date column; a Cyrillic "Д" keeps its kind.
  ResetRegistry(s);
  Base({"Имя", "Цена", "Dата"}, {"C", "$x", "F"});
  ASSERT_TRUE(CheckColumnDefinitions(s));
  EXPECT_EQ(std::string({s.FirstCol->Kind, s.FirstCol->Next->Kind, s.LastCol->Kind}), "C4D");
  ResetRegistry(s);
  Base({"Имя", "Цена", "Дата"}, {"C", "F", "F"});
  ASSERT_TRUE(CheckColumnDefinitions(s));
  EXPECT_EQ(s.LastCol->Kind, 'F');
}

TEST_F(LayoutTest, ComputedColumnsAreNumberColumnsWithAFormulaInTheFirstRecord) {
  BuildBase(s, {"K", "L", "M", "Кол", "Цена", "Сумма", "Дата", "DTNow"}, {"C", "F", "F", "F", "F", "F", "D", "D"},
            {{1, {"a", "Кол*2", "1", "2", "3", "кол*Цена", "Кол*2", ""}}, {3, {"", "", "2", "4", "5", "", "", ""}}},
            BaseShape{3});
  int code = 0;
  EXPECT_FALSE(IsComputedColumn(s, s.FirstCol, code));                      // the root column
  EXPECT_TRUE(IsComputedColumn(s, test::Nth(s.FirstCol, 1), code));         // an inner fixed column
  EXPECT_FALSE(IsComputedColumn(s, test::Nth(s.FirstCol, 2), code));        // the last fixed column
  EXPECT_FALSE(IsComputedColumn(s, test::Nth(s.FirstCol, 3), code));        // a plain number
  EXPECT_TRUE(IsComputedColumn(s, test::Nth(s.FirstCol, 5), code));         // names in any case
  EXPECT_FALSE(IsComputedColumn(s, test::Nth(s.FirstCol, 6), code));        // a date column holds none
  EXPECT_TRUE(p.messages.Texts().empty());

  // A window whose first record shows values: the stored base's formula counts.
  SetCellText(s, "6", s.TopRow->Next->Next, test::Nth(s.FirstCol, 5));
  EXPECT_TRUE(IsComputedColumn(s, test::Nth(s.FirstCol, 5), code));
  EXPECT_EQ(s.CurWin->Name, kBaseWindowName);

  // A view scrolled down the records: the top row shown is no names row,
  // the columns are computed as before.
  ResetRegistry(s);
  BuildBase(s, {"K", "Кол", "Цена", "Сумма", "DTNow"}, {"C", "F", "F", "F", "D"},
            {{1, {"a", "1", "2", "Кол*Цена", ""}}, {1, {"b", "2", "3", "", ""}}, {1, {"c", "4", "5", "", ""}},
             {1, {"d", "6", "7", "", ""}}, {1, {"e", "8", "9", "", ""}}});
  s.ScrollY = 4;
  s.TopRow = test::Nth(s.FirstRow, 5);  // the fourth record at the top of the view
  EXPECT_TRUE(IsComputedColumn(s, test::Nth(s.FirstCol, 3), code));
  EXPECT_FALSE(IsComputedColumn(s, test::Nth(s.FirstCol, 2), code));

  // Without records nothing is computed.
  ResetRegistry(s);
  BuildBase(s, {"K", "Кол", "Сумма"}, {"C", "F", "F"}, {});
  EXPECT_FALSE(IsComputedColumn(s, s.LastCol, code));
}

TEST_F(LayoutTest, NotesAreFoundDroppedAndRestoredByRow) {
  BuildBase(s, {"K", "L", "V"}, {"C", "C", "C"},
            {{1, {"A", "a", "1"}}, {2, {"", "b", "2"}}, {1, {"B", "c", "3"}}}, BaseShape{2});
  uzel* rowA = test::Nth(s.FirstRow, 3);  // row number 4
  uzel* rowB = test::Nth(s.FirstRow, 4);  // 5
  uzel* root = s.FirstCol;
  uzel* level2 = s.FirstCol->Next;
  root->Text = "#4#9Old;#6#9Before;";
  level2->Text = "#4#9olda;#5#9oldb;";
  SetEditMark(rowA, kRowEdited);
  EXPECT_EQ(FindNote(rowA, root, 0), 0u);
  EXPECT_EQ(FindNote(test::Nth(s.FirstRow, 5), root, 0), 8u);
  EXPECT_EQ(FindNote(rowA, root, -2), 8u);  // numbered with an offset: entry 6
  EXPECT_EQ(FindNote(rowA, root, 1), std::string::npos);
  SetEditMark(rowB, kRowInserted);
  EXPECT_EQ(FindNote(rowB, level2, 0), std::string::npos);  // an inserted row has none
  SetEditMark(rowB, kRowEdited);

  // A sub-node's row drops its entries from its own level on only.
  DropRowNotes(s, rowB, 0);
  EXPECT_EQ(level2->Text, "#4#9olda;");
  EXPECT_EQ(root->Text, "#4#9Old;#6#9Before;");

  // The kept value goes back into the cell; the last entry frees the notes.
  RestoreNote(s, level2, rowA);
  EXPECT_EQ(GetCellText(rowA, level2), "olda");
  EXPECT_TRUE(level2->Text.empty());
  RestoreNote(s, level2, rowA);  // nothing left to restore
  EXPECT_EQ(GetCellText(rowA, level2), "olda");
  EXPECT_EQ(test::TableViolations(s), "");
}

}  // namespace
}  // namespace velk
