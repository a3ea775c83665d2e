// Defining a new base from the open one: the open base is set aside, the
// window shows the definition laid out from it, and ending the definition
// brings the open base back exactly as it was.
#include "base/base_definition.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/base_layout.h"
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

constexpr int kHandle = 7;

// An open stock base with a computed amount, edited since its last save: a
// row marked edited, one inserted, a note in the root column, the values
// of the run in the first record.
class BaseDefinitionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetRegistry(s);
    s.CharWidth = 8;
    s.LineHeight = 19;
    s.Shell.Tabs.resize(25);
    BuildBase(s, {"Склад", "Код", "Товар", "Кол", "Цена", "Сумма", "DTNow"}, {"C", "F", "C", "F", "$", "F", "D"},
              {{1, {"Восток", "1", "Болты", "10", "2,50", "Кол*Цена", "01.02.25"}},
               {2, {"", "2", "Гайки", "0", "1,00", "", "15.03.25"}},
               {1, {"Запад", "1", "Винты", "7", "4,00", "", "20.11.26"}}},
              BaseShape{2, kModeEditing, true});
    sheet = RecordNamed(s, kStoredBaseName);
    base = RecordNamed(s, kBaseWindowName);
    // The window's first record shows the amount's value.
    SetCellText(s, "25,00", FirstRecordOf(base->FirstRow), test::Nth(base->FirstCol, 5));
    StoreContext(s);
    sheet->FileName = dir + "/stock.bdt";
    base->Handle = kHandle;
    base->TabNo = 1;
    base->SubMode = kSubModeValues;
    base->Modified = 1;
    s.FirstWin->Handle = kHandle;
    s.FirstWin->TabNo = 1;
    s.Shell.Tabs[0].Caption = "stock.bdt";
    s.Shell.ActiveTab = 0;
    uzel* first = FirstRecordOf(base->FirstRow);
    SetEditMark(first->Next, kRowEdited);
    SetEditMark(first->Next->Next, kRowInserted);
    SetInsertPos(first->Next->Next, base->FirstCol->StartPos);
    base->FirstCol->Text = "#6#9South;";
    base->ComputedValues = {{5, "", "25,00"}};
    ASSERT_TRUE(Utf8ToCp1251("Сумма", base->ComputedValues[0].Name));
    // What the main window does before it sends the start.
    base->Mode = kModeNewBaseFromOpen;
    s.BaseBuilding = 1;
    s.Menu.NewBaseChecked = true;
    s.Menu.OpenBaseChecked = false;
    before = Snapshot();
  }

  // Everything of the open base a definition must leave alone.
  struct State {
    std::vector<std::string> names;  // the registry in order
    std::vector<std::vector<std::string>> lines;
    std::vector<std::string> fileNames, notes;
    std::vector<int> marks, insertPos, handles, tabs, subModes, modified;
    std::string kinds;
    std::size_t values = 0;
    bool operator==(const State&) const = default;
  };
  State Snapshot() {
    State st;
    for (okno2* w = s.FirstWin; w; w = w->NextWin) {
      st.names.push_back(w->Name);
      st.lines.push_back(test::Lines(*w));
      st.fileNames.push_back(w->FileName);
      st.handles.push_back(w->Handle);
      st.tabs.push_back(w->TabNo);
      st.subModes.push_back(w->SubMode);
      st.modified.push_back(w->Modified);
      for (uzel* r = w->FirstRow; r; r = r->Next) {
        st.marks.push_back(EditMark(r));
        st.insertPos.push_back(InsertPos(r));
      }
      for (uzel* c = w->FirstCol; c; c = c->Next) {
        st.notes.emplace_back(c->Text);
        st.kinds += c->Kind;
      }
      st.values += w->ComputedValues.size();
    }
    return st;
  }

  test::ScriptedPlatform platform;
  Session s{platform};
  std::string dir = "/data/bases";
  okno2* sheet = nullptr;
  okno2* base = nullptr;
  State before;
};

TEST_F(BaseDefinitionTest, TheDefinitionIsLaidOutFromTheOpenBase) {
  ASSERT_TRUE(StartDefinitionFromOpenBase(s));
  // The open base is set aside under the window's handle, as it was.
  EXPECT_EQ(base->Name, "GNRL~.7");
  EXPECT_EQ(sheet->Name, "TCTB~.7");
  EXPECT_EQ(base->Handle, 0);
  EXPECT_EQ(base->TabNo, 0);
  EXPECT_EQ(base->FirstCol->Text, "#6#9South;");
  EXPECT_EQ(EditMark(FirstRecordOf(base->FirstRow)->Next->Next), kRowInserted);

  // The window shows the new base window over a new empty stored sheet.
  okno2* window = RecordNamed(s, kBaseWindowName);
  okno2* newSheet = RecordNamed(s, kStoredBaseName);
  ASSERT_NE(window, nullptr);
  ASSERT_NE(newSheet, nullptr);
  EXPECT_NE(window, base);
  EXPECT_EQ(s.CurWin, window);
  EXPECT_EQ(window->Handle, kHandle);
  EXPECT_EQ(window->TabNo, 1);
  EXPECT_EQ(window->Mode, kModeNewBaseFromOpen);
  EXPECT_EQ(window->FileName, base->FileName);
  EXPECT_EQ(newSheet->Kind, kKindWorkSheet);
  EXPECT_EQ(newSheet->ViewRows, kWorkSheetView);
  EXPECT_EQ(newSheet->FileName, "");
  // The stored sheet comes first, as the tabs expect.
  bool sheetFirst = false;
  for (okno2* w = s.FirstWin; w && w != window; w = w->NextWin) sheetFirst = sheetFirst || w == newSheet;
  EXPECT_TRUE(sheetFirst);

  // Names, the stored type letters in the types row, the records with the
  // amount's formula in the first record; kinds from the letters; no marks
  // and no notes.
  EXPECT_EQ(BaseRows(*window), (std::vector<std::string>{
                                   "Склад|Код|Товар|Кол|Цена|Сумма|DTNow",
                                   "C|F|C|F|$|F|D",
                                   "Восток|1|Болты|10|2,50|Кол*Цена|01.02.25",
                                   "|2|Гайки|0|1,00||15.03.25",
                                   "Запад|1|Винты|7|4,00||20.11.26",
                               }));
  std::string kinds;
  for (uzel* c = window->FirstCol; c; c = c->Next) {
    kinds += c->Kind;
    EXPECT_EQ(c->Text, "");
  }
  EXPECT_EQ(kinds, "CFCF4FD");
  for (uzel* r = window->FirstRow; r; r = r->Next) EXPECT_EQ(EditMark(r), kRowUnchanged);
  EXPECT_EQ(window->CurRow, FirstRecordOf(window->FirstRow));
  EXPECT_EQ(window->CurCol, window->FirstCol);
  EXPECT_EQ(window->ScrollY, 0);

  // The main window's state for a definition.
  EXPECT_EQ(s.Shell.Windows[kHandle].Caption, kCaptionCreatingNewBase);
  EXPECT_EQ(s.BaseBuilding, 1);
  EXPECT_FALSE(s.Shell.NewBase.Enabled);
  EXPECT_FALSE(s.Shell.NewBase1.Enabled);
  EXPECT_FALSE(s.Shell.Table.Enabled);
  EXPECT_FALSE(s.Shell.RadBut.Enabled);
  EXPECT_FALSE(s.Shell.RadBut.Down);
  EXPECT_EQ(window->SubMode, kSubModeNoComputed);  // no inner fixed column holds a formula
  EXPECT_EQ(test::TableViolations(s), "");
  EXPECT_TRUE(platform.messages.Texts().empty());
}

TEST_F(BaseDefinitionTest, EndingTheDefinitionBringsTheOpenBaseBackAsItWas) {
  ASSERT_TRUE(StartDefinitionFromOpenBase(s));
  // The user works on the definition: a new column name, a record changed.
  okno2* window = s.CurWin;
  std::string text;
  ASSERT_TRUE(Utf8ToCp1251("Склад номер", text));
  SetCellText(s, text, NamesRowOf(window->FirstRow), window->FirstCol);
  SetCellText(s, "99", FirstRecordOf(window->FirstRow), window->FirstCol->Next);
  StoreContext(s);

  ASSERT_TRUE(EndDefinitionFromOpenBase(s));
  State after = Snapshot();
  // The mode, set to 110 for the definition, is the editing mode again.
  EXPECT_EQ(after, before);
  EXPECT_EQ(RecordNamed(s, kBaseWindowName), base);
  EXPECT_EQ(RecordNamed(s, kStoredBaseName), sheet);
  EXPECT_EQ(s.CurWin, base);
  EXPECT_EQ(base->Mode, kModeEditing);
  EXPECT_EQ(base->NewFlag, 0);
  EXPECT_EQ(base->CurRow, FirstRecordOf(base->FirstRow));
  EXPECT_EQ(base->CurCol, base->FirstCol);
  EXPECT_EQ(base->ScrollX, 0);
  EXPECT_EQ(base->ScrollY, 0);
  EXPECT_EQ(s.FirstWin->BaseState, kBaseStateNone);
  EXPECT_EQ(s.Shell.Windows[kHandle].Caption, "Edit Dates");
  EXPECT_EQ(s.Shell.Tabs[0].Caption, "stock.bdt");
  EXPECT_TRUE(s.Menu.OpenBaseChecked);
  EXPECT_FALSE(s.Menu.NewBaseChecked);
  EXPECT_EQ(s.BaseBuilding, 0);
  EXPECT_TRUE(s.Shell.NewBase.Enabled);
  EXPECT_TRUE(s.Shell.OPenBase.Enabled);
  EXPECT_TRUE(s.Shell.RadBut.Enabled);  // SubMode 1: values shown, the button up
  EXPECT_FALSE(s.Shell.RadBut.Down);
  EXPECT_EQ(test::TableViolations(s), "");
  EXPECT_EQ(test::BaseViolations(s), "");
}

TEST_F(BaseDefinitionTest, RefusedWithoutABaseToSetAsideOrToBringBack) {
  // No definition to end: nothing changes.
  EXPECT_FALSE(EndDefinitionFromOpenBase(s));
  EXPECT_EQ(Snapshot(), before);
  // A second start while one definition lasts.
  ASSERT_TRUE(StartDefinitionFromOpenBase(s));
  const State defining = Snapshot();
  EXPECT_FALSE(StartDefinitionFromOpenBase(s));
  EXPECT_EQ(Snapshot(), defining);
  // A base window without its stored sheet, prepared by the new-base
  // command: it is open for editing again.
  ASSERT_TRUE(EndDefinitionFromOpenBase(s));
  sheet->Name = "TCTB-gone";
  base->Mode = kModeNewBaseFromOpen;
  s.BaseBuilding = 1;
  s.Menu.NewBaseChecked = true;
  s.Menu.OpenBaseChecked = false;
  s.Shell.OPenBase.Enabled = s.Shell.OpenBase1.Enabled = false;
  const State lone = Snapshot();
  EXPECT_FALSE(StartDefinitionFromOpenBase(s));
  EXPECT_EQ(Snapshot(), lone);
  EXPECT_EQ(base->Mode, kModeEditing);
  EXPECT_EQ(s.BaseBuilding, 0);
  EXPECT_TRUE(s.Menu.OpenBaseChecked);
  EXPECT_FALSE(s.Menu.NewBaseChecked);
  EXPECT_TRUE(s.Shell.OPenBase.Enabled);
}

TEST(BaseDefinitionEmptyTest, AnEmptyBaseComesBackMarkedEmpty) {
  // An open base without records: the first record's state says so again
  // after the definition, whatever the definition's save left there.
  test::ScriptedPlatform platform;
  Session s(platform);
  ResetRegistry(s);
  s.Shell.Tabs.resize(25);
  BuildBase(s, {"Имя", "Кол"}, {"C", "F"}, {}, BaseShape{1, kModeEditing, false});
  okno2* base = s.CurWin;
  base->Handle = kHandle;
  base->TabNo = 1;
  s.FirstWin->Handle = kHandle;
  ASSERT_EQ(s.FirstWin->BaseState, kBaseHasNoRecords);
  ASSERT_TRUE(StartDefinitionFromOpenBase(s));
  EXPECT_EQ(s.CurWin->CurRow, TypesRowOf(s.CurWin->FirstRow));
  s.FirstWin->BaseState = kBaseStateNone;
  ASSERT_TRUE(EndDefinitionFromOpenBase(s));
  EXPECT_EQ(s.CurWin, base);
  EXPECT_EQ(s.FirstWin->BaseState, kBaseHasNoRecords);
  EXPECT_EQ(base->CurRow, TypesRowOf(base->FirstRow));
  EXPECT_EQ(test::BaseViolations(s), "");
}

}  // namespace
}  // namespace velk
