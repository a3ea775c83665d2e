/*
 * Tests text search over a small bordered table: finding the next or previous matching cell from a
 * starting cell, listing all matches, and naming the column of a match. The fixture builds one
 * table in CP1251, and the search tests pass its row and column nodes in and turn the returned
 * nodes back into indexes to compare. The last test builds its own tables, because a column's name
 * depends on the kind of table and its header.
 */
#include "model/find.h"

#include <gtest/gtest.h>

#include "model/cp1251.h"
#include "model/nodes.h"
#include "model/registry.h"
#include "support/scripted_platform.h"
#include "support/tables.h"

namespace velk {
namespace {

using test::BuildTable;
using test::Nth;

using test::Cp;

class FindTest : public ::testing::Test {
 protected:
  // Declared before the session, which is constructed from it: members are initialized in
  // declaration order.
  test::ScriptedPlatform platform;
  Session s{platform};

  // Columns 2-5, 7-12 and 14-19; a title over all three, a header line
  // with a cell spanning the last two, and body rows with Cyrillic text in
  // both cases.
  void SetUp() override {
    ResetRegistry(s);
    // Four borders bound three columns, so borders 1 and 6 leave positions 2-5 for text. A line
    // with no border character at 13 makes one cell of the last two columns.
    w = BuildTable(s, {1, 6, 13, 20},
                   {{1, 0, 6, 1, Cp("|Итоги за МАЙ      |")},
                    {2, 0, 6, 2, Cp("|Цех |Показатели   |")},
                    {0, 0, 1, 4, Cp("|Один|Молоко|майка |")},
                    {0, 0, 1, 6, Cp("|Два |хлеб  |  май |")},
                    {0, 0, 1, 8, Cp("|Три |Май   |      |")}});
  }
  uzel* Row(int i) { return Nth(w->FirstRow, i); }
  uzel* Col(int i) { return Nth(w->FirstCol, i); }
  int RowNo(const uzel* r) { return NodeIndex(r); }
  int ColNo(const uzel* c) { return NodeIndex(c); }

  okno2* w = nullptr;
};

TEST_F(FindTest, ReadingOrderFromTheCursorWithWrap) {
  struct Case {
    const char* what;
    int row, col;  // the starting cell
    bool matchCase, backward;
    int foundRow, foundCol;
    // True when the search had to pass the table's end, or its start going backward, to reach the
    // match.
    bool wrapped;
  };
  // "май" in any case: the title (row 0, spanning from column 0), "майка"
  // (2,2), "май" (3,2), "Май" (4,1).
  const Case cases[] = {
      {"next cell in the same row", 2, 1, false, false, 2, 2, false},
      {"on to the next row", 2, 2, false, false, 3, 2, false},
      {"from the last match round to the title", 4, 1, false, false, 0, 0, true},
      {"a spanning cell counts as one cell: its later column starts after it", 0, 2, false, false, 2, 2, false},
      {"backward to the row above", 3, 2, false, true, 2, 2, false},
      {"backward from the title round to the last row", 0, 0, false, true, 4, 1, true},
      {"match case skips the other forms", 0, 0, true, false, 4, 1, false},
      {"match case round to the only one of that form", 3, 2, true, true, 4, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // With case matched, "Май" fits only (4,1), since the title has "МАЙ" and the other two cells
    // are lower case.
    const std::string text = c.matchCase ? Cp("Май") : Cp("май");
    FindHit hit;
    FindOptions o;
    o.MatchCase = c.matchCase;
    o.Backward = c.backward;
    // A miss ends the test here, before the hit's nodes are used.
    ASSERT_TRUE(FindCell(*w, Row(c.row), Col(c.col), text, o, hit));
    EXPECT_EQ(RowNo(hit.Row), c.foundRow);
    EXPECT_EQ(ColNo(hit.Col), c.foundCol);
    EXPECT_EQ(hit.Wrapped, c.wrapped);
  }
}

TEST_F(FindTest, TheOnlyMatchIsFoundAgainAfterTheWholeTable) {
  FindHit hit;
  // The match is in the starting row but one column to the left, so a forward search reaches it
  // only after wrapping.
  ASSERT_TRUE(FindCell(*w, Row(3), Col(2), Cp("ХЛЕБ"), {}, hit));
  EXPECT_EQ(hit.Row, Row(3));
  EXPECT_EQ(hit.Col, Col(1));
  EXPECT_TRUE(hit.Wrapped);
  // Standing on it, the search goes round and comes back to it.
  ASSERT_TRUE(FindCell(*w, Row(3), Col(1), Cp("ХЛЕБ"), {}, hit));
  EXPECT_EQ(hit.Row, Row(3));
  EXPECT_TRUE(hit.Wrapped);
}

TEST_F(FindTest, WhatIsNeverFound) {
  FindHit hit;
  // "ка " would match the raw line, where "майка" is padded to six characters, so this holds only
  // if padding is left out of the comparison.
  for (const std::string& text : {std::string(), Cp("сыр"), std::string(1, kBorder),
                                  // the blanks of a cell's padding
                                  Cp("ка "), std::string("  ")}) {
    EXPECT_FALSE(FindCell(*w, Row(2), Col(0), text, {}, hit)) << Cp1251ToUtf8(text);
    // The same hit serves every text, so a failed search must leave its row null.
    EXPECT_EQ(hit.Row, nullptr);
  }
}

TEST_F(FindTest, EveryCellInReadingOrderWithItsColumnName) {
  std::vector<std::string> found;
  EXPECT_TRUE(FindAllCells(*w, Cp("МА"), false, [&](int row, const FindHit& hit, std::string_view text) {
    found.push_back(std::to_string(row) + " " + Cp1251ToUtf8(ColumnName(*w, hit.Col)) + " " +
                    Cp1251ToUtf8(text));
  }));
  // The title starts in column 0 yet is reported under "Цех": the name comes from the header line
  // below it. Columns 1 and 2 share the spanning "Показатели".
  EXPECT_EQ(found, (std::vector<std::string>{"0 Цех Итоги за МАЙ", "2 Показатели майка", "3 Показатели май",
                                             "4 Показатели Май"}));
  std::vector<int> rows;
  EXPECT_TRUE(FindAllCells(*w, Cp("Ма"), true, [&](int row, const FindHit&, std::string_view) { rows.push_back(row); }));
  EXPECT_EQ(rows, std::vector<int>{4});
  // The result tells whether anything matched, even when the callback does nothing.
  EXPECT_FALSE(FindAllCells(*w, Cp("зима"), false, [](int, const FindHit&, std::string_view) {}));
}

TEST_F(FindTest, ColumnNamesOfABaseAndOfATableWithoutHeader) {
  // A base names its columns in the first body row.
  okno2* base = BuildTable(s, {1, 5, 10}, {{1, 0, 5, 1, "|Title   |"}, {0, 0, 1, 3, "|Kod|Name|"},
                                           {0, 0, 1, 5, "|1  |x   |"}});
  base->Kind = kKindWorkSheet;
  EXPECT_EQ(ColumnName(*base, Nth(base->FirstCol, 1)), "Name");
  okno2* plain = BuildTable(s, {1, 5, 10}, {{0, 0, 1, 1, "|a  |    |"}});
  // With no header line the name is the column's number counted from one, so index 1 gives "2".
  EXPECT_EQ(ColumnName(*plain, Nth(plain->FirstCol, 1)), "2");
}

}  // namespace
}  // namespace velk
