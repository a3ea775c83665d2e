// The formula display of a base: the first record of the base window shows
// the computed columns' values or their stored formulas, the formula button
// and SubMode follow, and nothing else of the base changes.
#include "base/formula_display.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/base_layout.h"
#include "base/run_base.h"
#include "model/base_marks.h"
#include "model/cp1251.h"
#include "model/editing.h"
#include "model/nodes.h"
#include "model/registry.h"
#include "support/base_builder.h"
#include "support/scripted_platform.h"
#include "support/tables.h"

namespace velk {
namespace {

using test::BaseRow;
using test::BaseRows;
using test::BaseShape;
using test::BuildBase;

// A price list whose amount is computed (or not: the amount column typed
// plainly) and whose first record may lack the quantity the amount needs.
void Prices(Session& s, bool computed, const std::string& firstQuantity = "10") {
  BuildBase(s, {"Товар", "Кол", "Цена", "Сумма", "DTNow"}, {"C", "F", "$", "F", "D"},
            {{1, {"Болты", firstQuantity, "2,50", computed ? "Кол*Цена" : "7", "01.02.25"}},
             {1, {"Винты", "4", "1,00", "", "02.02.25"}}},
            BaseShape{1, kModeEditing, false});
}

// Three fixed columns: the inner one sums A over its node.
void Sums(Session& s, bool) {
  BuildBase(s, {"Группа", "Итог", "Ном", "A"}, {"C", "F", "F", "F"},
            {{1, {"g1", "+A", "1", "1,5"}}, {3, {"", "", "2", "2"}}, {1, {"g2", "", "3", "4"}}},
            BaseShape{3, kModeEditing, false});
}

// The base opened and run, its values kept: as after a general input.
void OpenAndRun(Session& s) {
  s.Menu.OpenBaseChecked = true;
  int code = kRunBaseStart;
  RunBase(s, code);
  ASSERT_GE(code, 0);
  ASSERT_TRUE(ShowFormulas(s, kRebuildValues));
}

std::string FirstRecord(Session& s) { return BaseRows(*RecordNamed(s, kBaseWindowName))[2]; }

struct Shown {
  std::string first;
  bool down, enabled;
  int subMode;
};

Shown After(Session& s) {
  return {FirstRecord(s), s.Shell.RadBut.Down, s.Shell.RadBut.Enabled, RecordNamed(s, kBaseWindowName)->SubMode};
}

TEST(FormulaDisplayTest, SwapsTheFirstRecordOfComputedColumnsOnly) {
  using Build = void (*)(Session&, bool);
  struct Case {
    const char* what;
    Build build;
    bool computed;
    std::vector<int> asks;  // the messages, in order; RadBut down before a 0 when `down`
    bool down;
    Shown shown;
  };
  const Build prices = [](Session& s, bool computed) { Prices(s, computed); };
  const std::vector<Case> cases = {
      {"after the run: values, the button up and enabled", prices, true, {}, false,
       {"Болты|10|2,50|25,00|01.02.25", false, true, kSubModeValues}},
      {"formulas", prices, true, {kShowFormulas}, false,
       {"Болты|10|2,50|Кол*Цена|01.02.25", true, true, kSubModeFormulas}},
      {"formulas, then values again", prices, true, {kShowFormulas, kShowValues}, false,
       {"Болты|10|2,50|25,00|01.02.25", false, true, kSubModeValues}},
      {"formulas twice, then values", prices, true, {kShowFormulas, kShowFormulas, kShowValues}, false,
       {"Болты|10|2,50|25,00|01.02.25", false, true, kSubModeValues}},
      {"values while values are shown", prices, true, {kShowValues}, false,
       {"Болты|10|2,50|25,00|01.02.25", false, true, kSubModeValues}},
      {"by the button, down", prices, true, {kShowByButton}, true,
       {"Болты|10|2,50|Кол*Цена|01.02.25", true, true, kSubModeFormulas}},
      {"by the button, up", prices, true, {kShowFormulas, kShowByButton}, false,
       {"Болты|10|2,50|25,00|01.02.25", false, true, kSubModeValues}},
      {"a rebuild while the formulas are shown keeps no formula as a value", prices, true,
       {kShowFormulas, kRebuildValues, kShowValues}, false,
       {"Болты|10|2,50|Кол*Цена|01.02.25", false, true, kSubModeValues}},
      {"no computed column: the button disabled", prices, false, {}, false,
       {"Болты|10|2,50|7|01.02.25", false, false, kSubModeNoComputed}},
      {"no computed column: formulas change nothing", prices, false, {kShowFormulas, kShowByButton}, true,
       {"Болты|10|2,50|7|01.02.25", true, false, kSubModeNoComputed}},
      {"a computed fixed column", Sums, true, {kShowFormulas}, false, {"g1|+A|1|1,5", true, true, kSubModeFormulas}},
      {"a computed fixed column, values again", Sums, true, {kShowFormulas, kShowValues}, false,
       {"g1|3,50|1|1,5", false, true, kSubModeValues}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::ScriptedPlatform p;
    Session s(p);
    ResetRegistry(s);
    c.build(s, c.computed);
    OpenAndRun(s);
    const std::vector<std::string> before = BaseRows(*RecordNamed(s, kBaseWindowName));
    for (int ask : c.asks) {
      if (ask == kShowByButton) s.Shell.RadBut.Down = c.down;
      EXPECT_TRUE(ShowFormulas(s, ask));
    }
    const Shown got = After(s);
    EXPECT_EQ(got.first, c.shown.first);
    EXPECT_EQ(got.down, c.shown.down);
    EXPECT_EQ(got.enabled, c.shown.enabled);
    EXPECT_EQ(got.subMode, c.shown.subMode);
    // Every other row is as the run left it; nothing was asked or shown.
    std::vector<std::string> now = BaseRows(*RecordNamed(s, kBaseWindowName));
    now[2] = before[2];
    EXPECT_EQ(now, before);
    EXPECT_TRUE(p.messages.Texts().empty());
    EXPECT_EQ(test::TableViolations(s), "");
    EXPECT_EQ(test::BaseViolations(s), "");
  }
}

TEST(FormulaDisplayTest, AValueThatCouldNotBeComputedComesBackEmpty) {
  test::ScriptedPlatform p;
  Session s(p);
  ResetRegistry(s);
  Prices(s, true, "");
  OpenAndRun(s);
  EXPECT_EQ(FirstRecord(s), "Болты||2,50||01.02.25");
  EXPECT_EQ(s.CurWin->SubMode, kSubModeValues);
  EXPECT_TRUE(ShowFormulas(s, kShowFormulas));
  EXPECT_EQ(FirstRecord(s), "Болты||2,50|Кол*Цена|01.02.25");
  // The formula does not stay in the cell for want of a value.
  EXPECT_TRUE(ShowFormulas(s, kShowValues));
  EXPECT_EQ(FirstRecord(s), "Болты||2,50||01.02.25");
}

TEST(FormulaDisplayTest, ActsOnlyOnAnOpenedBaseWithAFirstRecord) {
  // Without records (only the names and the condition row), while no opened
  // base is active (a new base is being defined), or asked something else.
  struct Case {
    const char* what;
    bool records, opened;
    int ask;
  };
  const std::vector<Case> cases = {
      {"names and condition rows only", false, true, kShowFormulas},
      {"names and condition rows only, rebuild", false, true, kRebuildValues},
      {"no opened base", true, false, kShowFormulas},
      {"an unknown request", true, true, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::ScriptedPlatform p;
    Session s(p);
    ResetRegistry(s);
    Prices(s, true);
    if (c.records) OpenAndRun(s);
    s.Menu.OpenBaseChecked = c.opened;
    okno2* base = RecordNamed(s, kBaseWindowName);
    base->SubMode = kSubModeValues;
    s.Shell.RadBut = {true, false};
    const std::vector<std::string> lines = test::Lines(*base);
    EXPECT_FALSE(ShowFormulas(s, c.ask));
    EXPECT_EQ(test::Lines(*base), lines);
    EXPECT_EQ(base->SubMode, kSubModeValues);
    EXPECT_TRUE(s.Shell.RadBut.Enabled);
    EXPECT_FALSE(s.Shell.RadBut.Down);
  }
}

TEST(FormulaDisplayTest, AFormulaTheUserChangesIsNeverOverwritten) {
  test::ScriptedPlatform p;
  Session s(p);
  ResetRegistry(s);
  Prices(s, true);
  OpenAndRun(s);
  ASSERT_TRUE(ShowFormulas(s, kShowFormulas));
  uzel* first = s.TopRow->Next->Next;
  uzel* amount = s.FirstCol->Next->Next->Next;
  std::string changed;
  ASSERT_TRUE(Utf8ToCp1251("Кол*Цена*2", changed));
  SetCellText(s, changed, first, amount);
  // Shown again (a tab comes back with the formulas shown), then values: the
  // changed formula waits for the general input that computes it.
  ASSERT_TRUE(ShowFormulas(s, kShowFormulas));
  EXPECT_EQ(FirstRecord(s), "Болты|10|2,50|Кол*Цена*2|01.02.25");
  ASSERT_TRUE(ShowFormulas(s, kShowValues));
  EXPECT_EQ(FirstRecord(s), "Болты|10|2,50|Кол*Цена*2|01.02.25");
}

TEST(FormulaDisplayTest, TheCursorKeepsItsCellAndAScrolledViewGoesBackToTheTop) {
  test::ScriptedPlatform p;
  Session s(p);
  ResetRegistry(s);
  // A formula much wider than its value: the columns after it move right.
  BuildBase(s, {"Товар", "Количество", "Сумма", "DTNow"}, {"C", "F", "F", "D"},
            {{1, {"Болты", "2", "Количество*Количество*Количество", "01.02.25"}},
             {1, {"Винты", "3", "", "02.02.25"}},
             {1, {"Гайки", "4", "", "03.02.25"}}},
            BaseShape{1, kModeEditing, false});
  OpenAndRun(s);
  uzel* const date = s.LastCol;
  const int start = date->StartPos;
  s.CurCol = date;
  s.CurRow = s.LastRow;
  s.CursorX = start + 1;
  s.ScrollY = 1;
  StoreContext(s);
  s.CurWin->ViewRows = 4;  // a view shorter than the table
  ASSERT_TRUE(ShowFormulas(s, kShowFormulas));
  const okno2& w = *RecordNamed(s, kBaseWindowName);
  EXPECT_EQ(w.CurCol, date);
  EXPECT_GT(date->StartPos, start);
  EXPECT_EQ(w.CursorX, date->StartPos + 1);
  EXPECT_EQ(w.ScrollY, 0);
  EXPECT_EQ(w.CurRow, FirstRecordOf(w.FirstRow));
}

}  // namespace
}  // namespace velk
