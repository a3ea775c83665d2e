// The tabs, the switching between windows and the close button as plain
// computations over a session: the window records and tab sheets of several
// tables and bases, with the scripted table windows standing for the table
// windows (their closing is the table window's own). The base pairs are parked and activated by renaming, the tabs are
// renumbered after a close, and the idle update follows the current window.
#include "shell/tabs.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "model/registry.h"
#include "shell/table_commands.h"
#include "support/scripted_platform.h"
#include "support/scripted_table_windows.h"
#include "support/tables.h"
#include "shell/messages.h"

namespace velk::shell {
namespace {

using platform::MsgAnswer;

class TabsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    s.CharWidth = 8;
    s.LineHeight = 18;
    // A window's close request answers `mayClose`; its closing does with the
    // records what a table window's closing does.
    windows.onMessage = [this](int, int msg, int) {
      if (msg == kMsgCloseRequest) s.Shell.MayClose = mayClose;
    };
    windows.onClose = [this](int handle) { CloseWindowRecord(s, handle); };
    Reset();
  }
  // A registry with only its first record, 25 hidden sheets, no window.
  void Reset() {
    ResetRegistry(s);
    s.Shell = ShellState{};
    for (int n = 1; n <= 25; ++n) s.Shell.Tabs.push_back({"Wnd" + std::to_string(n), "", 0, false});
    s.Menu = {};
    s.BaseBuilding = 0;
    windows.order.clear();
    windows.sent.clear();
    mayClose = 1;
    p.messages.shown.clear();
    p.messages.answers.clear();
  }

  // A record with a small table: a header line and `bodyRows` body rows.
  okno2* Record(const std::string& name, int handle, const std::string& file = "", int bodyRows = 3) {
    std::vector<test::RowSpec> rows{{1, 0, 3, 1, "|h |   |"}};
    for (int i = 0; i < bodyRows; ++i) rows.push_back({0, 0, 1, 3 + 2 * i, "|x |   |"});
    okno2* r = test::BuildTable(s, {1, 4, 8}, rows, false);
    r->Name = name;
    r->Handle = handle;
    r->FileName = file;
    r->Kind = kKindTable;
    return r;
  }
  // A table window with the next tab, now in front.
  okno2* Window(const std::string& name, int handle, const std::string& file = "", int bodyRows = 3) {
    okno2* r = Record(name, handle, file, bodyRows);
    s.FirstWin->TabNo += 1;
    windows.order.push_back(handle);
    const int t = NextFreeTab(s);
    r->TabNo = t;
    TabSheet& sheet = s.Shell.Tabs[static_cast<std::size_t>(t - 1)];
    sheet.Caption = "tab of " + name;
    sheet.Visible = true;
    s.Shell.ActiveTab = t - 1;
    s.CurWin = r;
    LoadContext(s);
    return r;
  }
  // A base: its stored-base sheet (no window) and its window.
  okno2* Base(const std::string& suffix, int handle, int records = 1, int mode = 20) {
    okno2* sheet = Record("TCTB" + suffix, 0, "/d/base" + std::to_string(handle) + ".bdt", 2 + records);
    sheet->Kind = kKindWorkSheet;
    okno2* base = Window("GNRL" + suffix, handle, "", 2 + records);
    base->Mode = mode;
    s.Shell.BaseOpenCount += 1;
    return base;
  }

  std::vector<std::string> Names() const {
    std::vector<std::string> out;
    for (const okno2* r = s.FirstWin->NextWin; r; r = r->NextWin) out.push_back(r->Name);
    return out;
  }
  // The captions of the visible sheets, in order.
  std::vector<std::string> ShownTabs() const {
    std::vector<std::string> out;
    for (const TabSheet& t : s.Shell.Tabs)
      if (t.Visible) out.push_back(t.Caption);
    return out;
  }
  bool Sent(int handle, int msg, int wParam) const {
    return std::find(windows.sent.begin(), windows.sent.end(), test::ScriptedTableWindows::Sent{handle, msg, wParam}) !=
           windows.sent.end();
  }

  test::ScriptedPlatform p;
  Session s{p};
  test::ScriptedTableWindows windows{s};
  std::uint8_t mayClose = 1;
};

TEST_F(TabsTest, TabCaptionOfEveryKindOfRecord) {
  okno2* sheet = Record("TCTB", 0, "/d/plan.bdt");
  okno2* base = Record("GNRL", 2001);
  okno2* parkedSheet = Record("TCTB.2002", 0, "/d/old.bdt");
  okno2* parked = Record("GNRL.2002", 2002);
  okno2* building = Record("TCTB~.2001", 0, "/d/from.bdt");
  okno2* buildingParked = Record("GNRL~.2002", 0);
  okno2* lone = Record("TCTB.2004", 0, "/d/lone.bdt");
  okno2* table = Record("Wnd1001", 1001);
  okno2* bound = Record("Wnd1002", 1002, "/d/data.old/report.ORV");
  struct Case {
    int mode;
    okno2* r;
    okno2* window;
    std::string caption;
  };
  const Case cases[] = {
      // The active pair: the sheet and the window label the window's tab.
      {110, sheet, base, "AS NewBD"},
      {10, sheet, base, "New DataBase"},
      {20, sheet, base, "plan.bdt"},
      {110, base, base, "AS NewBD"},
      {20, base, base, "GNRL"},  // the window has no file: its name
      // A parked pair by its sheet.
      {110, parkedSheet, parked, "AS NewBD"},
      {10, parkedSheet, parked, "New DataBase"},
      {20, parkedSheet, parked, "old.bdt"},
      {20, parked, parked, "GNRL.2002"},
      // A base set aside while a new one is defined from it: the tab of the
      // definition's window, whose handle it carries, active or parked.
      {20, building, base, "New DataBase"},
      {20, buildingParked, parked, "New DataBase"},
      // A sheet without its window, and tables.
      {20, lone, lone, "lone.bdt"},
      {20, table, table, "Wnd1001"},
      {20, bound, bound, "report.ORV"},
  };
  for (const Case& c : cases) {
    base->Mode = parked->Mode = c.mode;
    const TabLabel l = TabCaption(s, *c.r);
    EXPECT_EQ(l.Window, c.window) << c.r->Name << " mode " << c.mode;
    EXPECT_EQ(l.Caption, c.caption) << c.r->Name << " mode " << c.mode;
  }
  // Without the active base, its sheet is a record of its own.
  base->Name = "x";
  EXPECT_EQ(TabCaption(s, *sheet).Window, sheet);
  EXPECT_EQ(TabCaption(s, *building).Window, nullptr);
}

TEST_F(TabsTest, ClosingOneOfThreeRenumbersTheTabsAndShowsTheNextWindow) {
  struct Case {
    int closing;  // 0, 1, 2
    std::vector<std::string> left;
    std::string shown;  // the window current and in front afterwards
  };
  const Case cases[] = {
      {0, {"Wnd2", "Wnd3"}, "Wnd2"},
      // The second of three: the third window's tab becomes 2, tab 3 goes.
      {1, {"Wnd1", "Wnd3"}, "Wnd3"},
      {2, {"Wnd1", "Wnd2"}, "Wnd2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.closing);
    Reset();
    Window("Wnd1", 1);
    Window("Wnd2", 2, "/d/two.orv");
    Window("Wnd3", 3);
    windows.BringToFront(c.closing + 1);
    s.CurWin = RecordNamed(s, "Wnd" + std::to_string(c.closing + 1));
    CloseButton(s, windows);

    EXPECT_EQ(Names(), c.left);
    EXPECT_EQ(s.FirstWin->TabNo, 2);
    const okno2* first = RecordNamed(s, c.left[0]);
    const okno2* second = RecordNamed(s, c.left[1]);
    EXPECT_EQ(first->TabNo, 1);
    EXPECT_EQ(second->TabNo, 2);
    EXPECT_EQ(s.Shell.TabSet, (std::set<int>{1, 2}));
    // The captions are the file names (a table without a file: its name).
    auto label = [](const std::string& n) { return n == "Wnd2" ? std::string("two.orv") : n; };
    EXPECT_EQ(ShownTabs(), (std::vector<std::string>{label(c.left[0]), label(c.left[1])}));
    EXPECT_TRUE(s.Shell.Tabs[2].Caption.empty());
    for (int i = 0; i < 2; ++i) EXPECT_EQ(s.Shell.Tabs[static_cast<std::size_t>(i)].Image, 29);

    const okno2* shown = RecordNamed(s, c.shown);
    EXPECT_EQ(s.CurWin, shown);
    EXPECT_EQ(s.Shell.ActiveTab, shown->TabNo - 1);
    EXPECT_EQ(windows.FrontHandle(), shown->Handle);
    EXPECT_EQ(s.FirstWin->Handle, shown->Handle);
    EXPECT_TRUE(Sent(shown->Handle, kMsgRepaint, kRepaintFull));
  }
}

TEST_F(TabsTest, AWindowThatMayNotCloseKeepsEveryTab) {
  Window("Wnd1", 1);
  Window("Wnd2", 2);
  mayClose = 0;
  CloseButton(s, windows);
  EXPECT_EQ(Names(), (std::vector<std::string>{"Wnd1", "Wnd2"}));
  EXPECT_EQ(ShownTabs(), (std::vector<std::string>{"tab of Wnd1", "tab of Wnd2"}));
  EXPECT_EQ(s.CurWin->Name, "Wnd2");
  EXPECT_TRUE(Sent(2, kMsgRepaint, kRepaintFull));

  // The last window: no tab is left, the first record counts none.
  mayClose = 1;
  CloseButton(s, windows);
  CloseButton(s, windows);
  EXPECT_TRUE(Names().empty());
  EXPECT_EQ(s.FirstWin->TabNo, 0);
  EXPECT_TRUE(ShownTabs().empty());
  EXPECT_TRUE(s.Shell.TabSet.empty());
  // Nothing open: the close button does nothing.
  windows.sent.clear();
  CloseButton(s, windows);
  EXPECT_TRUE(windows.sent.empty());
}

TEST_F(TabsTest, GapsLeftByTheCloseCommandAreClosedUpAndTheirSheetsHidden) {
  Window("Wnd1", 1);
  okno2* two = Window("Wnd2", 2);
  Window("Wnd3", 3);
  Window("Wnd4", 4);
  // The close command closed the second window and left its number free.
  s.CurWin = two;
  windows.BringToFront(2);
  windows.CloseFront();
  s.Shell.TabSet.erase(2);
  s.Shell.Tabs[1].Visible = false;
  // The close button on the last window.
  windows.BringToFront(4);
  s.CurWin = RecordNamed(s, "Wnd4");
  CloseButton(s, windows);
  EXPECT_EQ(RecordNamed(s, "Wnd3")->TabNo, 2);
  EXPECT_EQ(ShownTabs(), (std::vector<std::string>{"Wnd1", "Wnd3"}));
  EXPECT_EQ(s.Shell.TabSet, (std::set<int>{1, 2}));
}

TEST_F(TabsTest, SwitchingBetweenTablesByTheirTabs) {
  okno2* a = Window("Wnd1", 1);
  okno2* b = Window("Wnd2", 2);
  s.Shell.Table.Enabled = true;
  s.Shell.RadBut = {true, true};
  s.Shell.ActiveTab = a->TabNo - 1;
  TabChange(s, windows);
  EXPECT_EQ(s.CurWin, a);
  EXPECT_EQ(windows.FrontHandle(), 1);
  EXPECT_EQ(s.FirstWin->Handle, 1);
  EXPECT_EQ(s.FirstRow, a->FirstRow);
  EXPECT_FALSE(s.Shell.Table.Enabled);
  EXPECT_FALSE(s.Shell.RadBut.Enabled);
  EXPECT_FALSE(s.Shell.RadBut.Down);
  // The tab-change messages: the popup menu twice (after the switch and with
  // the window's mode), then the repaint.
  EXPECT_EQ(windows.sent, (std::vector<test::ScriptedTableWindows::Sent>{
                              {1, kMsgTabChanged, 0}, {1, kMsgTabChanged, 0}, {1, kMsgRepaint, kRepaintFull}}));

  s.Shell.ActiveTab = b->TabNo - 1;
  TabChange(s, windows);
  EXPECT_EQ(s.CurWin, b);
  EXPECT_EQ(windows.FrontHandle(), 2);
  EXPECT_EQ(s.FirstRow, b->FirstRow);
}

TEST_F(TabsTest, SelectingAParkedBaseWhileAnotherIsActiveMakesThemChangePlaces) {
  okno2* active = Base("", 2001);
  okno2* parked = Base(".2002", 2002);
  okno2* table = Window("Wnd1", 1);
  s.BaseBuilding = 0;
  s.Menu.OpenBaseChecked = true;
  // The user was on the active base and selects the parked one.
  s.CurWin = active;
  windows.BringToFront(2001);
  s.Shell.ActiveTab = parked->TabNo - 1;
  TabChange(s, windows);

  EXPECT_EQ(active->Name, "GNRL.2001");
  EXPECT_EQ(RecordNamed(s, "TCTB.2001")->FileName, "/d/base2001.bdt");
  EXPECT_EQ(parked->Name, "GNRL");
  EXPECT_EQ(RecordNamed(s, "TCTB")->FileName, "/d/base2002.bdt");
  EXPECT_EQ(s.CurWin, parked);
  EXPECT_EQ(windows.FrontHandle(), 2002);
  EXPECT_TRUE(s.Menu.OpenBaseChecked);
  EXPECT_EQ(s.FirstWin->BaseState, -1);
  // With records and no base being defined, the table copy is on.
  EXPECT_TRUE(s.Shell.Table.Enabled);
  EXPECT_TRUE(Sent(2002, kMsgRepaint, kRepaintFull));

  // Back to a table: the base stays the active one.
  s.Shell.ActiveTab = table->TabNo - 1;
  TabChange(s, windows);
  EXPECT_EQ(parked->Name, "GNRL");
  EXPECT_EQ(s.CurWin, table);
  EXPECT_FALSE(s.Shell.Table.Enabled);
  EXPECT_FALSE(s.Shell.NewBase.Enabled);
  EXPECT_FALSE(s.Shell.NewBase1.Enabled);

  // And to the parked base from the table.
  s.Shell.ActiveTab = active->TabNo - 1;
  TabChange(s, windows);
  EXPECT_EQ(active->Name, "GNRL");
  EXPECT_EQ(parked->Name, "GNRL.2002");
  EXPECT_EQ(RecordNamed(s, "TCTB.2002")->FileName, "/d/base2002.bdt");
  EXPECT_EQ(s.CurWin, active);
}

TEST_F(TabsTest, SelectingAParkedBaseWhenNoBaseIsActiveActivatesIt) {
  okno2* parked = Base(".2002", 2002);
  okno2* table = Window("Wnd1", 1);
  s.CurWin = table;
  s.Shell.ActiveTab = parked->TabNo - 1;
  TabChange(s, windows);
  EXPECT_EQ(parked->Name, "GNRL");
  EXPECT_NE(RecordNamed(s, "TCTB"), nullptr);
  EXPECT_EQ(s.CurWin, parked);
  EXPECT_TRUE(s.Menu.OpenBaseChecked);
}

TEST_F(TabsTest, AParkedBaseWithoutItsSheetEndsTheSwitchWithoutTheRepaint) {
  okno2* parked = Base(".2002", 2002);
  okno2* table = Window("Wnd1", 1);
  RecordNamed(s, "TCTB.2002")->Name = "elsewhere";
  s.CurWin = table;
  s.Shell.ActiveTab = parked->TabNo - 1;
  TabChange(s, windows);
  EXPECT_EQ(parked->Name, "GNRL.2002");
  EXPECT_EQ(RecordNamed(s, "GNRL"), nullptr);
  EXPECT_FALSE(Sent(2002, kMsgTabChanged, 0));
  EXPECT_FALSE(Sent(2002, kMsgRepaint, kRepaintFull));
}

TEST_F(TabsTest, ABaseWithOnlyItsNamesAndTypesRowsIsEmptyOnActivation) {
  for (const auto& [records, state] : {std::pair{0, 120}, std::pair{1, -1}}) {
    Reset();
    okno2* parked = Base(".2002", 2002, records);
    s.CurWin = parked;
    EXPECT_EQ(ActivateBase(s, windows, "GNRL.2002"), 0);
    EXPECT_EQ(s.FirstWin->BaseState, state) << records;
  }
}

TEST_F(TabsTest, TheFormulaButtonGoesWithTheBase) {
  struct Case {
    CommandState button;
    int subModeBefore;
    int subModeAfter;
    CommandState buttonAfterParking;
  };
  const Case cases[] = {
      {{true, true}, 1, 12, {true, true}},     // formulas shown
      {{true, false}, 12, 1, {true, false}},   // values shown
      {{false, true}, 12, 12, {false, false}}, // disabled: kept, the button released
      {{true, true}, 0, 0, {true, true}},      // no computed column
  };
  for (const Case& c : cases) {
    Reset();
    okno2* base = Base("", 2001);
    base->SubMode = c.subModeBefore;
    s.Shell.RadBut = c.button;
    EXPECT_EQ(ParkActiveBase(s), 0);
    EXPECT_EQ(base->SubMode, c.subModeAfter) << c.subModeBefore;
    EXPECT_EQ(s.Shell.RadBut.Enabled, c.buttonAfterParking.Enabled);
    EXPECT_EQ(s.Shell.RadBut.Down, c.buttonAfterParking.Down);
    EXPECT_FALSE(s.Menu.OpenBaseChecked);

    // Activated again: the button as the base left it, and the display of
    // values or formulas asked of its window.
    windows.sent.clear();
    s.CurWin = base;
    EXPECT_EQ(ActivateBase(s, windows, "GNRL.2001"), 0);
    EXPECT_EQ(base->Name, "GNRL");
    const bool shown = c.subModeAfter != 0;
    EXPECT_EQ(s.Shell.RadBut.Enabled, shown);
    EXPECT_EQ(s.Shell.RadBut.Down, c.subModeAfter == 12);
    EXPECT_EQ(windows.sent.size(), shown ? 1u : 0u);
    EXPECT_EQ(Sent(2001, kMsgFormulas, c.subModeAfter), shown);
  }
  // Without an active base nothing is parked.
  EXPECT_EQ(ParkActiveBase(s), 0);
  EXPECT_EQ(ParkActiveBase(s), -1);
}

TEST_F(TabsTest, ClosingTheActiveBaseShowsTheParkedOne) {
  okno2* active = Base("", 2001);
  okno2* parked = Base(".2002", 2002);
  windows.BringToFront(2001);
  s.CurWin = active;
  s.Shell.ActiveTab = active->TabNo - 1;
  CloseButton(s, windows);

  EXPECT_EQ(Names(), (std::vector<std::string>{"TCTB", "GNRL"}));
  EXPECT_EQ(RecordNamed(s, "GNRL"), parked);
  EXPECT_EQ(RecordNamed(s, "TCTB")->FileName, "/d/base2002.bdt");
  EXPECT_EQ(s.CurWin, parked);
  EXPECT_EQ(parked->TabNo, 1);
  EXPECT_EQ(ShownTabs(), (std::vector<std::string>{"base2002.bdt"}));
  EXPECT_EQ(s.Shell.Tabs[0].Image, 22);
  EXPECT_EQ(s.Shell.BaseOpenCount, 1);
  EXPECT_TRUE(s.Menu.OpenBaseChecked);
  EXPECT_TRUE(Sent(2002, kMsgRepaint, kRepaintFull));
}

TEST_F(TabsTest, ClosingATableWhileABaseIsActiveShowsTheBase) {
  Window("Wnd1", 1);
  okno2* base = Base("", 2001);
  Window("Wnd2", 2);
  s.Shell.BaseOpenCount = 1;
  s.CurWin = RecordNamed(s, "Wnd2");
  CloseButton(s, windows);
  EXPECT_EQ(s.CurWin, base);
  EXPECT_EQ(windows.FrontHandle(), 2001);
  EXPECT_EQ(ShownTabs(), (std::vector<std::string>{"Wnd1", "base2001.bdt"}));
  // Closing the base while it is being defined ends the definition.
  s.BaseBuilding = 1;
  s.Shell.NewBase.Enabled = s.Shell.OPenBase.Enabled = false;
  CloseButton(s, windows);
  EXPECT_EQ(Names(), (std::vector<std::string>{"Wnd1"}));
  EXPECT_EQ(s.BaseBuilding, 0);
  EXPECT_EQ(s.Shell.BaseOpenCount, 0);
  EXPECT_TRUE(s.Shell.NewBase.Enabled);
  EXPECT_TRUE(s.Shell.OPenBase.Enabled);
}

TEST_F(TabsTest, TheMainWindowsCloseQuestion) {
  struct Case {
    const char* what;
    std::vector<MsgAnswer> answers;
    std::uint8_t mayClose;
    std::size_t questions;
    std::size_t left;
    bool closes;
  };
  const Case cases[] = {
      {"Cancel at once", {MsgAnswer::Cancel}, 1, 1, 3, false},
      {"OK then Cancel", {MsgAnswer::Ok, MsgAnswer::Cancel}, 1, 2, 2, false},
      {"OK for every window", {MsgAnswer::Ok, MsgAnswer::Ok, MsgAnswer::Ok}, 1, 3, 0, true},
      {"a window kept by its save question", {MsgAnswer::Ok}, 0, 1, 3, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reset();
    Window("Wnd1", 1);
    Window("Wnd2", 2);
    Window("Wnd3", 3);
    mayClose = c.mayClose;
    p.messages.answers.assign(c.answers.begin(), c.answers.end());
    EXPECT_EQ(CloseQuery(s, windows), c.closes);
    EXPECT_EQ(p.messages.shown.size(), c.questions);
    for (const test::ShownMessage& m : p.messages.shown) {
      EXPECT_EQ(m.text, "   Закрыть форму   ?");
      EXPECT_EQ(m.icon, platform::MsgIcon::Confirmation);
      EXPECT_EQ(m.buttons, platform::MsgButtons::OkCancel);
    }
    EXPECT_EQ(Names().size(), c.left);
  }
  // With no window open the main window closes without a question.
  Reset();
  EXPECT_TRUE(CloseQuery(s, windows));
  EXPECT_TRUE(p.messages.shown.empty());
}

TEST_F(TabsTest, TheIdleUpdateFollowsTheCurrentWindow) {
  ShellState& sh = s.Shell;
  auto allOn = [&] {
    for (CommandState* c : {&sh.FileSave1, &sh.SaveAs1, &sh.Print1, &sh.Print, &sh.Calcul, &sh.RadBut, &sh.Table,
                            &sh.NewRow, &sh.NewCol, &sh.CutRow, &sh.CutCol, &sh.InputBut, &sh.NewBase,
                            &sh.NewBase1, &sh.OpenBase1, &sh.OPenBase, &sh.Open, &sh.FileOpen1})
      *c = {true, false};
  };
  auto allOff = [&] {
    for (CommandState* c : {&sh.Open, &sh.FileOpen1, &sh.NewBase, &sh.NewBase1, &sh.OpenBase1, &sh.OPenBase})
      c->Enabled = false;
  };

  // No window: only the new and open commands stay, the tab strip goes.
  okno2* table = Window("Wnd1", 1);
  s.FirstWin->Handle = 1;
  allOn();
  allOff();
  IdleUpdate(s, 0);
  EXPECT_FALSE(sh.TabStripVisible);
  for (const CommandState* c : {&sh.FileSave1, &sh.SaveAs1, &sh.Print1, &sh.Print, &sh.Calcul, &sh.RadBut,
                                &sh.Table, &sh.NewRow, &sh.NewCol, &sh.CutRow, &sh.CutCol, &sh.InputBut})
    EXPECT_FALSE(c->Enabled);
  for (const CommandState* c : {&sh.Open, &sh.FileOpen1, &sh.NewBase, &sh.NewBase1, &sh.OpenBase1, &sh.OPenBase})
    EXPECT_TRUE(c->Enabled);
  EXPECT_EQ(s.FirstWin->Handle, 0);

  // A table window: save, print and calculate on, the formula button off;
  // the row and column buttons are left as the commands set them.
  allOn();
  sh.Calcul.Enabled = sh.FileSave1.Enabled = false;
  s.CurWin = table;
  IdleUpdate(s, 1);
  EXPECT_TRUE(sh.TabStripVisible);
  EXPECT_TRUE(sh.FileSave1.Enabled && sh.SaveAs1.Enabled && sh.Print1.Enabled && sh.Calcul.Enabled);
  EXPECT_FALSE(sh.RadBut.Enabled);
  EXPECT_TRUE(sh.NewRow.Enabled && sh.CutCol.Enabled && sh.NewBase.Enabled);

  // The base window: no save of a table and no calculation; two bases open
  // keep New base off.
  okno2* base = Base("", 2001);
  allOn();
  sh.BaseOpenCount = 2;
  s.CurWin = base;
  IdleUpdate(s, 2);
  EXPECT_FALSE(sh.FileSave1.Enabled || sh.SaveAs1.Enabled || sh.Calcul.Enabled);
  EXPECT_FALSE(sh.NewBase.Enabled || sh.NewBase1.Enabled);
  EXPECT_TRUE(sh.RadBut.Enabled && sh.Print1.Enabled && sh.OPenBase.Enabled);
}

TEST_F(TabsTest, TabNumbersAreGivenOutFromTheLowestFreeOne) {
  for (int n = 1; n <= 24; ++n) EXPECT_EQ(NextFreeTab(s), n);
  EXPECT_EQ(NextFreeTab(s), -1);
  s.Shell.TabSet.erase(7);
  EXPECT_EQ(NextFreeTab(s), 7);

  // The stored-base sheet gets no tab; a table gets the lowest free number.
  s.Shell.TabSet = {1, 3};
  okno2* sheet = Record("TCTB", 0);
  AssignTab(s, windows, 22, "plan");
  EXPECT_EQ(sheet->TabNo, 0);
  EXPECT_EQ(s.Shell.TabSet, (std::set<int>{1, 3}));
  okno2* table = Record("Wnd5", 5);
  windows.order.push_back(5);
  AssignTab(s, windows, 29, "New T5");
  EXPECT_EQ(table->TabNo, 2);
  EXPECT_EQ(s.Shell.Tabs[1].Caption, "New T5");
  EXPECT_TRUE(s.Shell.Tabs[1].Visible);
  EXPECT_EQ(s.Shell.ActiveTab, 1);
  EXPECT_EQ(s.CurWin, table);
  EXPECT_EQ(s.FirstWin->Handle, 5);
}

TEST_F(TabsTest, MoreWindowsThanTabsAfterAClose) {
  for (int n = 1; n <= 24; ++n) Window("Wnd" + std::to_string(n), n);
  // A 25th and a 26th window find no free number.
  for (int n = 25; n <= 26; ++n) {
    okno2* r = Record("Wnd" + std::to_string(n), n);
    s.FirstWin->TabNo += 1;
    windows.order.push_back(n);
    s.CurWin = r;
    AssignTab(s, windows, 29, r->Name);
    EXPECT_EQ(r->TabNo, 0);
  }
  windows.BringToFront(3);
  s.CurWin = RecordNamed(s, "Wnd3");
  CloseButton(s, windows);
  // The 25th gets the last number; the 26th still none.
  EXPECT_EQ(RecordNamed(s, "Wnd25")->TabNo, 24);
  EXPECT_EQ(RecordNamed(s, "Wnd26")->TabNo, 0);
  EXPECT_EQ(ShownTabs().size(), 24u);
  EXPECT_FALSE(s.Shell.Tabs[24].Visible);
}

}  // namespace
}  // namespace velk::shell
