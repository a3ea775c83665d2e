// A new base defined from the open one while another base is open: the
// user switches to the other base, which parks the definition's window.
// Ending the definition then, or after coming back, brings the open base
// back with its records, names and file name, under the window's handle.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/base_definition.h"
#include "base/base_layout.h"
#include "model/base_marks.h"
#include "model/editing.h"
#include "model/nodes.h"
#include "model/registry.h"
#include "shell/file_commands.h"
#include "shell/tabs.h"
#include "support/base_builder.h"
#include "support/scripted_platform.h"
#include "support/scripted_table_windows.h"
#include "support/tables.h"

namespace velk::shell {
namespace {

constexpr int kOther = 9;
constexpr int kDefining = 7;

class DefinitionParkingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetRegistry(s);
    s.CharWidth = 8;
    s.LineHeight = 19;
    s.Shell.Tabs.resize(25);
    // The other base, parked.
    test::BuildBase(s, {"Имя", "Кол"}, {"C", "F"}, {{1, {"a", "1"}}, {1, {"b", "2"}}}, test::BaseShape{1, kModeEditing, true});
    Open(kOther, 1, "/data/other.bdt");
    ASSERT_EQ(ParkActiveBase(s), 0);
    // The base the definition starts from, active.
    test::BuildBase(s, {"Склад", "Кол", "Цена"}, {"C", "F", "$"},
                    {{1, {"Восток", "10", "2,50"}}, {1, {"Запад", "7", "4,00"}}}, test::BaseShape{1, kModeEditing, true});
    Open(kDefining, 2, "/data/stock.bdt");
    base = RecordNamed(s, kBaseWindowName);
    sheet = RecordNamed(s, kStoredBaseName);
    baseLines = test::Lines(*base);
    sheetLines = test::Lines(*sheet);
    s.Shell.BaseOpenCount = 2;
    base->Mode = kModeNewBaseFromOpen;
    s.BaseBuilding = 1;
    ASSERT_TRUE(StartDefinitionFromOpenBase(s));
  }
  void Open(int handle, int tab, const std::string& file) {
    okno2* const b = RecordNamed(s, kBaseWindowName);
    okno2* const st = RecordNamed(s, kStoredBaseName);
    b->Handle = handle;
    b->TabNo = tab;
    st->FileName = file;
    s.FirstWin->Handle = handle;
    s.Shell.Tabs[static_cast<std::size_t>(tab - 1)].Caption = FileNameOf(file);
    s.Shell.Tabs[static_cast<std::size_t>(tab - 1)].Visible = true;
  }
  // The user selects the tab of the base window `handle`: the active base is
  // parked and the selected one activated.
  void SwitchTo(int handle) {
    ASSERT_EQ(ParkActiveBase(s), 0);
    ASSERT_EQ(ActivateBase(s, windows, ParkedBaseName(handle)), 0);
  }
  bool AnySetAside() const {
    for (const okno2* w = s.FirstWin; w; w = w->NextWin)
      if (w->Name.find('~') != std::string::npos) return true;
    return false;
  }

  test::ScriptedPlatform platform;
  Session s{platform};
  test::ScriptedTableWindows windows{s};
  okno2* base = nullptr;
  okno2* sheet = nullptr;
  std::vector<std::string> baseLines, sheetLines;
};

TEST_F(DefinitionParkingTest, TheOpenBaseComesBackWhereverTheDefinitionEnds) {
  struct Case {
    const char* what;
    bool backBeforeEnd;  // the user comes back to the definition before it ends
  };
  for (const Case c : {Case{"ended while parked", false}, Case{"ended after coming back", true}}) {
    SCOPED_TRACE(c.what);
    SetUp();
    SwitchTo(kOther);
    okno2* const other = RecordNamed(s, kBaseWindowName);
    ASSERT_NE(other, nullptr);
    ASSERT_EQ(other->Handle, kOther);
    if (c.backBeforeEnd) SwitchTo(kDefining);
    // The close request of the definition's window ends the definition.
    s.CurWin = RecordWithHandle(s, kDefining);
    ASSERT_TRUE(EndDefinitionFromOpenBase(s));
    EXPECT_FALSE(AnySetAside());
    EXPECT_EQ(s.BaseBuilding, 0);
    EXPECT_EQ(base->Handle, kDefining);
    EXPECT_EQ(base->TabNo, 2);
    EXPECT_EQ(base->Mode, kModeEditing);
    EXPECT_EQ(s.Shell.Tabs[1].Caption, "stock.bdt");
    if (!c.backBeforeEnd) {
      // The other base stays the active one, its context loaded.
      EXPECT_EQ(RecordNamed(s, kBaseWindowName), other);
      EXPECT_EQ(s.CurWin, other);
      EXPECT_EQ(s.FirstRow, other->FirstRow);
      EXPECT_EQ(RecordNamed(s, ParkedBaseName(kDefining)), base);
      EXPECT_EQ(RecordNamed(s, ParkedSheetName(kDefining)), sheet);
      EXPECT_EQ(test::BaseViolations(s), "");
      SwitchTo(kDefining);
    }
    // The open base is the active one again, exactly as it was.
    EXPECT_EQ(RecordNamed(s, kBaseWindowName), base);
    EXPECT_EQ(RecordNamed(s, kStoredBaseName), sheet);
    EXPECT_EQ(RecordNamed(s, ParkedBaseName(kOther)), other);
    EXPECT_EQ(test::Lines(*base), baseLines);
    EXPECT_EQ(test::Lines(*sheet), sheetLines);
    EXPECT_EQ(sheet->FileName, "/data/stock.bdt");
    EXPECT_EQ(base->CurRow, FirstRecordOf(base->FirstRow));
    EXPECT_EQ(test::BaseViolations(s), "");
    EXPECT_EQ(test::TableViolations(s), "");
  }
}

}  // namespace
}  // namespace velk::shell
