// The main window's base commands over the scripted table windows without
// Qt: new base, open base with its refusals and the switch to a base open
// already, the table copy of a base, the forwarding buttons, the close
// request of a base window answered each way, the close command and the
// main window's close question with a changed base.
#include "shell/base_commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>

#include "base/base_file.h"
#include "base/run_base.h"
#include "model/base_marks.h"
#include "model/registry.h"
#include "shell/file_commands.h"
#include "shell/messages.h"
#include "shell/row_commands.h"
#include "shell/table_commands.h"
#include "shell/tabs.h"
#include "support/base_builder.h"
#include "support/scripted_platform.h"
#include "support/scripted_table_windows.h"
#include "support/system_texts.h"
#include "support/tables.h"

namespace velk::shell {
namespace {

using platform::MsgAnswer;
using Sent = test::ScriptedTableWindows::Sent;
using Made = test::ScriptedTableWindows::Made;
using Strings = std::vector<std::string>;

constexpr const char* kNotABase = "Это не база данных.";

std::vector<std::string> RecordNames(const Session& s) {
  std::vector<std::string> out;
  for (const okno2* r = s.FirstWin ? s.FirstWin->NextWin : nullptr; r; r = r->NextWin) out.push_back(r->Name);
  return out;
}

bool WasSent(const std::vector<Sent>& sent, const Sent& m) {
  return std::find(sent.begin(), sent.end(), m) != sent.end();
}

// A started main window as the base commands see it: windows that set up
// their records as a table window does, fill a base window from its stored
// sheet on $412, answer the close request as a table or a base window does,
// and close as one does. General input while closing ($408 with wParam 11)
// is scripted: it clears the base window's Modified mark when saveSucceeds.
class BaseCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    s.CharWidth = 8;
    s.LineHeight = 18;
    s.Shell.ChildClientW = 600;
    s.Shell.ChildClientH = 400;
    ResetRegistry(s);
    for (int n = 1; n <= 25; ++n) s.Shell.Tabs.push_back({"Wnd" + std::to_string(n), "", 0, false});
    p.messages.strict = true;
    windows.onCreate = [this](int handle) { SetUpWindowRecord(s, handle); };
    windows.onClose = [this](int handle) { CloseWindowRecord(s, handle); };
    windows.onMain = [this](int msg, int wParam, int) {
      if (msg == kMainButtonStates) SetToolButtonStates(s, wParam);
    };
    windows.onMessage = [this](int handle, int msg, int wParam) {
      okno2* const rec = RecordWithHandle(s, handle);
      if (!rec) return;
      s.CurWin = rec;
      if (msg == kMsgReadBase) {
        FillBaseWindow(s);
      } else if (msg == kMsgCloseRequest) {
        if (rec->FirstRow) {
          LoadContext(s);
          StoreContext(s);
        }
        if (rec->Name == kBaseWindowName) {
          CloseRequestBase(s, windows, handle);
        } else {
          FormPosition at;
          CloseRequestTable(s, at);
        }
      } else if (msg == kMsgBaseInput && wParam == 11 && saveSucceeds) {
        rec->Modified = 0;
      }
    };
    dir = test::TempDir();
  }

  // A copy of a fixture in the test's folder.
  std::string Copy(const std::string& fixture, const std::string& name) {
    const std::string path = dir + "/" + name;
    test::WriteBytes(path, test::ReadBytes(test::DataPath(fixture)));
    return path;
  }
  okno2* Base() { return RecordNamed(s, kBaseWindowName); }
  okno2* Sheet() { return RecordNamed(s, kStoredBaseName); }
  // The base window shows the stored records, as after a general input.
  void ShowRecords() {
    s.CurWin = Base();
    LoadContext(s);
    int code = 11;
    RunBase(s, code);
    ASSERT_GE(code, 0);
  }

  test::ScriptedPlatform p;
  Session s{p};
  test::ScriptedTableWindows windows{s};
  std::string dir;
  bool saveSucceeds = true;
};

TEST(BaseFileNames, ABaseFileEndsInBdtInAnyCase) {
  const struct {
    const char* path;
    bool base;
  } cases[] = {
      {"/d/stock.bdt", true}, {"/d/stock.BDT", true}, {"/d/stock.Bdt", true}, {"stock.bdt ", true},
      {"/d/stock.orv", false}, {"/d/stock", false},   {"/d.bdt/stock", false}, {"/d/stock.bdt.orv", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsBaseFile(c.path), c.base) << c.path;
}

TEST_F(BaseCommandsTest, OpenBaseReadsTheSheetMakesTheBaseWindowAndFillsIt) {
  const std::string path = Copy("base.bdt", "base.bdt");
  p.dialogs.answers.push_back(path);
  OpenBaseCommand(s, windows);

  ASSERT_EQ(p.dialogs.shown.size(), 1u);
  EXPECT_EQ(p.dialogs.shown[0].filter, "BDT Files *.bdt|*.BDT");
  ASSERT_EQ(windows.made, (std::vector<Made>{{1001, "Read DataBase"}}));
  EXPECT_EQ(RecordNames(s), (Strings{"TCTB", "GNRL"}));
  okno2* const sheet = Sheet();
  okno2* const base = Base();
  EXPECT_EQ(sheet->FileName, path);
  EXPECT_EQ(sheet->Handle, 0);
  EXPECT_EQ(sheet->Kind, kKindWorkSheet);
  EXPECT_EQ(base->Handle, 1001);
  EXPECT_EQ(base->NewFlag, 26);
  EXPECT_EQ(base->Mode, kModeEditing);
  EXPECT_EQ(s.FirstWin->BaseState, kBaseStateNone);
  EXPECT_EQ(s.FirstWin->TabNo, 1);
  EXPECT_EQ(s.CurPath, path);
  EXPECT_EQ(s.OpenBaseMode, 0);
  EXPECT_TRUE(s.Menu.OpenBaseChecked);
  EXPECT_EQ(s.Shell.BaseOpenCount, 1);
  EXPECT_FALSE(s.Shell.NewBase.Enabled);
  EXPECT_FALSE(s.Shell.NewBase1.Enabled);
  EXPECT_FALSE(s.Shell.Calcul.Enabled);
  EXPECT_EQ(s.Shell.Tabs[0].Caption, "base.bdt");
  EXPECT_EQ(s.Shell.Tabs[0].Image, kBaseImage);
  EXPECT_EQ(base->TabNo, 1);
  // The names of the stored columns in the window, the last one the first
  // column without a type letter; an empty condition row under them.
  EXPECT_EQ(test::BaseRows(*base), (Strings{"Код|Товар|Цена|Дата", "|||"}));
  // The window is filled before the buttons of a base window are set and it
  // is repainted.
  const auto read = std::find(windows.sent.begin(), windows.sent.end(), Sent{1001, kMsgReadBase, 0, 0});
  ASSERT_NE(read, windows.sent.end());
  EXPECT_EQ(windows.sent.back(), (Sent{1001, kMsgRepaint, kRepaintFull, 0}));
  EXPECT_TRUE(WasSent(windows.toMain, {0, kMainButtonStates, 3, 0}));
  EXPECT_TRUE(p.messages.shown.empty());
}

TEST_F(BaseCommandsTest, ABaseWithoutRecordsOpensEmpty) {
  ASSERT_TRUE(OpenBase(s, windows, Copy("empty.bdt", "empty.bdt")));
  EXPECT_EQ(s.FirstWin->BaseState, kBaseHasNoRecords);
  EXPECT_EQ(Base()->Mode, kModeOpenedEmpty);
  // New base from a base without records only refreshes the buttons.
  windows.toMain.clear();
  windows.sent.clear();
  NewBase(s, windows);
  EXPECT_EQ(Base()->Mode, kModeOpenedEmpty);
  EXPECT_EQ(s.BaseBuilding, 0);
  EXPECT_TRUE(s.Menu.OpenBaseChecked);
  EXPECT_EQ(windows.toMain, (std::vector<Sent>{{0, kMainButtonStates, 3, 0}}));
  EXPECT_EQ(windows.sent, (std::vector<Sent>{{1001, kMsgRepaint, kRepaintFull, 0}}));
}

// Every way the open-base command ends without a new base: nothing is
// opened, the registry is as before, the message (if any) is the reader's
// or the command's own.
TEST_F(BaseCommandsTest, OpenBaseRefusals) {
  test::WriteBytes(dir + "/table.bdt", test::ReadBytes(test::DataPath("tree.orv")));
  test::WriteBytes(dir + "/garbage.bdt", "no table here\r\n");
  const struct {
    const char* what;
    std::optional<std::string> chosen;
    std::vector<std::string> messages;
  } cases[] = {
      {"cancelled dialog", std::nullopt, {}},
      {"another extension", Copy("tree.orv", "tree.orv"), {kNotABase}},
      {"a table named .bdt", dir + "/table.bdt", {kNotABase}},
      {"not a VELK file", dir + "/garbage.bdt", {test::text::kNotVelk}},
      {"no such file", dir + "/missing.bdt", {test::text::kCannotOpen}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    p.messages.strict = false;
    p.messages.shown.clear();
    p.dialogs.answers.push_back(c.chosen);
    OpenBaseCommand(s, windows);
    EXPECT_TRUE(windows.made.empty());
    EXPECT_TRUE(RecordNames(s).empty());
    EXPECT_EQ(s.OpenBaseMode, 0);
    EXPECT_FALSE(s.Menu.OpenBaseChecked);
    EXPECT_EQ(s.Shell.BaseOpenCount, 0);
    ASSERT_EQ(p.messages.shown.size(), c.messages.size());
    for (std::size_t i = 0; i < c.messages.size(); ++i)
      EXPECT_EQ(p.messages.shown[i].text.rfind(c.messages[i], 0), 0u) << p.messages.shown[i].text;
  }
}

TEST_F(BaseCommandsTest, ADamagedBaseLeavesTheActiveBaseActive) {
  ASSERT_TRUE(OpenBase(s, windows, Copy("base.bdt", "base.bdt")));
  test::WriteBytes(dir + "/damaged.bdt", "TCTB,0,0,40\r\nnot a table\r\n");
  p.messages.strict = false;
  EXPECT_FALSE(OpenBase(s, windows, dir + "/damaged.bdt"));
  EXPECT_EQ(p.messages.shown.size(), 1u);
  EXPECT_TRUE(s.CurPath.empty());
  EXPECT_EQ(RecordNames(s), (Strings{"TCTB", "GNRL"}));
  EXPECT_TRUE(s.Menu.OpenBaseChecked);
  EXPECT_EQ(s.CurWin, Base());
  EXPECT_EQ(s.Shell.BaseOpenCount, 1);
  EXPECT_EQ(windows.made.size(), 1u);
}

TEST_F(BaseCommandsTest, TwoBasesParkTheFirstAndABaseOpenAlreadyIsSwitchedTo) {
  const std::string first = Copy("base.bdt", "base.bdt");
  const std::string second = Copy("stock.bdt", "stock.bdt");
  ASSERT_TRUE(OpenBase(s, windows, first));
  NewTable(s, windows);
  ASSERT_TRUE(OpenBase(s, windows, second));
  EXPECT_EQ(RecordNames(s), (Strings{"TCTB.1001", "GNRL.1001", "Wnd1002", "TCTB", "GNRL"}));
  EXPECT_EQ(Sheet()->FileName, second);
  EXPECT_EQ(s.Shell.BaseOpenCount, 2);
  // With two bases open New base stays off, also whenever the editor is idle.
  IdleUpdate(s, windows.Count());
  EXPECT_FALSE(s.Shell.NewBase.Enabled);
  EXPECT_FALSE(s.Shell.NewBase1.Enabled);
  EXPECT_FALSE(s.Shell.FileSave1.Enabled);
  EXPECT_FALSE(s.Shell.SaveAs1.Enabled);
  EXPECT_FALSE(s.Shell.Calcul.Enabled);

  // The first base again: its window comes to the front, the two bases
  // change places, nothing is read twice.
  ASSERT_TRUE(OpenBase(s, windows, first));
  EXPECT_EQ(windows.made.size(), 3u);
  EXPECT_EQ(windows.FrontHandle(), 1001);
  EXPECT_EQ(RecordNames(s), (Strings{"TCTB", "GNRL", "Wnd1002", "TCTB.1003", "GNRL.1003"}));
  EXPECT_EQ(Sheet()->FileName, first);
  EXPECT_EQ(s.CurWin, Base());
  EXPECT_TRUE(s.Menu.OpenBaseChecked);
  EXPECT_EQ(s.Shell.BaseOpenCount, 2);
  EXPECT_EQ(s.Shell.ActiveTab, Base()->TabNo - 1);
  EXPECT_EQ(windows.sent.back(), (Sent{1001, kMsgRepaint, kRepaintFull, 0}));

  // The same file by another name (a link to it) is the same base.
  std::filesystem::create_symlink(first, dir + "/link.bdt");
  ASSERT_TRUE(OpenBase(s, windows, dir + "/link.bdt"));
  EXPECT_EQ(windows.made.size(), 3u);
  EXPECT_EQ(Sheet()->FileName, first);

  // From a table to the active base's file: only the switch.
  windows.BringToFront(1002);
  s.CurWin = RecordWithHandle(s, 1002);
  ASSERT_TRUE(OpenBase(s, windows, first));
  EXPECT_EQ(windows.FrontHandle(), 1001);
  EXPECT_EQ(windows.made.size(), 3u);
  EXPECT_EQ(RecordNames(s), (Strings{"TCTB", "GNRL", "Wnd1002", "TCTB.1003", "GNRL.1003"}));
}

TEST_F(BaseCommandsTest, NewBaseMakesTheStoredSheetAndTheBaseWindowLaidOutForTheDefinition) {
  NewBase(s, windows);
  ASSERT_EQ(windows.made, (std::vector<Made>{{1001, "New DataBase"}}));
  EXPECT_EQ(RecordNames(s), (Strings{"TCTB", "GNRL"}));
  okno2* const sheet = Sheet();
  EXPECT_EQ(sheet->Kind, kKindWorkSheet);
  EXPECT_EQ(sheet->ViewCols, kWorkSheetView);
  EXPECT_EQ(sheet->ViewRows, kWorkSheetView);
  EXPECT_EQ(sheet->Handle, 0);
  EXPECT_EQ(test::Lines(*sheet).size(), 2u);  // the standard new table
  okno2* const base = Base();
  EXPECT_EQ(base->Mode, kModeNewBase);
  EXPECT_EQ(base->NewFlag, 26);
  EXPECT_EQ(base->Handle, 1001);
  // A header row, the names row and the types row; two columns.
  EXPECT_EQ(test::Lines(*base).size(), 3u);
  int columns = 0;
  for (const uzel* c = base->FirstCol; c; c = c->Next) ++columns;
  EXPECT_EQ(columns, 3);
  EXPECT_EQ(s.BaseBuilding, 1);
  EXPECT_TRUE(s.Menu.NewBaseChecked);
  EXPECT_FALSE(s.Shell.OPenBase.Enabled);
  EXPECT_FALSE(s.Shell.OpenBase1.Enabled);
  EXPECT_FALSE(s.Shell.RadBut.Enabled);
  EXPECT_EQ(s.FirstWin->TabNo, 1);
  EXPECT_EQ(s.Shell.Tabs[0].Caption, "New DataBase");
  EXPECT_EQ(s.Shell.Tabs[0].Image, kBaseImage);
  EXPECT_EQ(windows.toMain.back(), (Sent{0, kMainButtonStates, 3, 0}));
  EXPECT_EQ(windows.sent.back(), (Sent{1001, kMsgRepaint, kRepaintAfterGate, 0}));
  // One definition at a time.
  NewBase(s, windows);
  EXPECT_EQ(windows.made.size(), 1u);
  EXPECT_EQ(RecordNames(s), (Strings{"TCTB", "GNRL"}));
}

TEST_F(BaseCommandsTest, NewBaseFromAnOpenBaseStartsTheDefinitionInItsWindow) {
  ASSERT_TRUE(OpenBase(s, windows, Copy("base.bdt", "base.bdt")));
  windows.sent.clear();
  NewBase(s, windows);
  EXPECT_EQ(windows.made.size(), 1u);
  EXPECT_EQ(Base()->Mode, kModeNewBaseFromOpen);
  EXPECT_EQ(s.BaseBuilding, 1);
  EXPECT_FALSE(s.Menu.OpenBaseChecked);
  EXPECT_TRUE(s.Menu.NewBaseChecked);
  EXPECT_FALSE(s.Shell.OPenBase.Enabled);
  EXPECT_EQ(s.Shell.Tabs[0].Caption, "As NewBD");
  EXPECT_EQ(windows.sent, (std::vector<Sent>{{1001, kMsgCreateBase, 2, 0}}));
}

TEST_F(BaseCommandsTest, TableCopyOfABaseTakesTheRecordsShownIntoATableWindow) {
  ASSERT_TRUE(OpenBase(s, windows, Copy("base.bdt", "base.bdt")));
  ShowRecords();
  const Strings shown = test::BaseRows(*Base());
  windows.toMain.clear();
  TableCopyOfBase(s, windows);

  ASSERT_EQ(windows.made.back(), (Made{1002, " Table from DB"}));
  okno2* const copy = RecordWithHandle(s, 1002);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->Name, "Wnd1002");
  EXPECT_TRUE(copy->FileName.empty());
  EXPECT_EQ(s.Shell.Windows[1002].Caption, "Wnd1002[TableSheet from DB]");
  EXPECT_EQ(test::BaseRows(*copy), shown);
  EXPECT_EQ(s.FirstWin->TabNo, 2);
  EXPECT_EQ(copy->TabNo, 2);
  EXPECT_EQ(s.Shell.Tabs[1].Caption, "Wnd1002");
  EXPECT_EQ(s.Shell.Tabs[1].Image, kTableImage);
  EXPECT_FALSE(s.Shell.Table.Enabled);
  EXPECT_FALSE(s.Shell.NewBase.Enabled);
  EXPECT_EQ(windows.toMain.back(), (Sent{0, kMainButtonStates, 2, 0}));
  EXPECT_EQ(windows.sent.back(), (Sent{1002, kMsgRepaint, kRepaintFull, 0}));
  // The base is untouched; the copy is a table of its own.
  EXPECT_EQ(test::BaseRows(*Base()), shown);
  s.CurWin = copy;
  LoadContext(s);
  EXPECT_EQ(test::TableViolations(s), "");

  // Only the base window makes a table copy.
  TableCopyOfBase(s, windows);
  EXPECT_EQ(windows.made.size(), 2u);
}

TEST_F(BaseCommandsTest, ForwardingButtons) {
  ASSERT_TRUE(OpenBase(s, windows, Copy("base.bdt", "base.bdt")));
  windows.sent.clear();
  GeneralInputButton(s, windows);
  FormulaButton(s, windows);
  CalculateButton(s, windows);  // a base window is never calculated
  EXPECT_EQ(windows.sent, (std::vector<Sent>{{1001, kMsgBaseInput, 0, 0},
                                             {1001, kMsgRepaint, kRepaintFull, 0},
                                             {1001, kMsgFormulas, 0, 0}}));
  NewTable(s, windows);
  windows.sent.clear();
  CalculateButton(s, windows);
  EXPECT_EQ(windows.sent, (std::vector<Sent>{{1002, kMsgCalculate, 0, 0}}));
}

// The close request of a base window, by the tab strip's close button and
// by the close command, each answer of the save question.
TEST_F(BaseCommandsTest, ClosingABaseWindowAsksAboutItsEdits) {
  const struct {
    const char* what;
    bool modified;
    std::optional<MsgAnswer> answer;
    bool saves;
    bool closes;
  } cases[] = {
      {"unchanged", false, std::nullopt, true, true},
      {"Yes, saved", true, MsgAnswer::Yes, true, true},
      {"Yes, the save failed", true, MsgAnswer::Yes, false, false},
      {"No", true, MsgAnswer::No, true, true},
      {"Cancel", true, MsgAnswer::Cancel, true, false},
  };
  const std::string path = Copy("base.bdt", "base.bdt");
  const std::string stored = test::ReadBytes(path);
  for (bool byCommand : {false, true})
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (byCommand ? ", close command" : ", close button"));
      ASSERT_TRUE(OpenBase(s, windows, path));
      const int handle = windows.FrontHandle();
      Base()->Modified = c.modified;
      saveSucceeds = c.saves;
      if (c.answer) p.messages.answers.push_back(*c.answer);
      windows.sent.clear();
      if (byCommand) CloseCommand(s, windows);
      else CloseButton(s, windows);
      p.messages.ExpectAllAnswersUsed();
      if (c.answer) {
        ASSERT_EQ(p.messages.shown.size(), 1u);
        EXPECT_EQ(p.messages.shown[0].text, "Сохранить изменения в base.bdt?");
        EXPECT_EQ(p.messages.shown[0].buttons, platform::MsgButtons::YesNoCancel);
      }
      EXPECT_EQ(WasSent(windows.sent, {handle, kMsgBaseInput, 11, 0}), c.answer == MsgAnswer::Yes);
      if (c.closes) {
        EXPECT_EQ(windows.Count(), 0);
        EXPECT_TRUE(RecordNames(s).empty());
        EXPECT_FALSE(s.Menu.OpenBaseChecked);
        EXPECT_EQ(s.Shell.BaseOpenCount, 0);
        EXPECT_EQ(s.FirstWin->TabNo, 0);
      } else {
        EXPECT_EQ(windows.order, (std::vector<int>{handle}));
        EXPECT_EQ(RecordNames(s), (Strings{"TCTB", "GNRL"}));
        EXPECT_TRUE(Base()->Modified);
        EXPECT_EQ(s.Shell.BaseOpenCount, 1);
        // Closed for the next case without a question.
        Base()->Modified = 0;
        CloseButton(s, windows);
        ASSERT_EQ(windows.Count(), 0);
      }
      // Nothing here writes the base file.
      EXPECT_EQ(test::ReadBytes(path), stored);
      p.messages.shown.clear();
    }
}

TEST_F(BaseCommandsTest, ClosingANewBaseEndsTheDefinition) {
  NewBase(s, windows);
  Base()->Modified = 1;
  p.messages.answers.push_back(MsgAnswer::No);
  CloseButton(s, windows);
  EXPECT_EQ(windows.Count(), 0);
  EXPECT_TRUE(RecordNames(s).empty());
  EXPECT_EQ(s.BaseBuilding, 0);
  EXPECT_FALSE(s.Menu.NewBaseChecked);
  EXPECT_TRUE(s.Shell.OPenBase.Enabled);
  EXPECT_TRUE(s.Shell.NewBase.Enabled);
  // A new base was never counted among the open ones.
  EXPECT_EQ(s.Shell.BaseOpenCount, 0);
}

TEST_F(BaseCommandsTest, ADefinitionFromAnOpenBaseEndsInsteadOfClosing) {
  ASSERT_TRUE(OpenBase(s, windows, Copy("base.bdt", "base.bdt")));
  NewBase(s, windows);
  const struct {
    bool modified;
    std::optional<MsgAnswer> answer;
    bool ends;
  } cases[] = {{false, std::nullopt, true}, {true, MsgAnswer::No, true}, {true, MsgAnswer::Cancel, false}};
  for (const auto& c : cases) {
    Base()->Modified = c.modified;
    if (c.answer) p.messages.answers.push_back(*c.answer);
    windows.sent.clear();
    CloseButton(s, windows);
    EXPECT_EQ(windows.Count(), 1);
    EXPECT_EQ(WasSent(windows.sent, {1001, kMsgCreateBase, 4, 0}), c.ends);
    p.messages.ExpectAllAnswersUsed();
  }
  // Yes saves the new base; the window goes once that succeeded.
  Base()->Modified = 1;
  p.messages.answers.push_back(MsgAnswer::Yes);
  CloseButton(s, windows);
  EXPECT_EQ(windows.Count(), 0);
}

TEST_F(BaseCommandsTest, QuittingWithAChangedBaseAsksAboutIt) {
  ASSERT_TRUE(OpenBase(s, windows, Copy("base.bdt", "base.bdt")));
  Base()->Modified = 1;
  // OK to the close question, Cancel to the save question: the editor stays.
  p.messages.answers = {MsgAnswer::Ok, MsgAnswer::Cancel};
  EXPECT_FALSE(CloseQuery(s, windows));
  EXPECT_EQ(p.messages.Texts(), (Strings{test::text::kCloseForm, "Сохранить изменения в base.bdt?"}));
  EXPECT_EQ(windows.Count(), 1);
  // No: the base window closes with its edits and the editor may end.
  p.messages.answers = {MsgAnswer::Ok, MsgAnswer::No};
  EXPECT_TRUE(CloseQuery(s, windows));
  EXPECT_EQ(windows.Count(), 0);
}

TEST_F(BaseCommandsTest, TheCloseCommandActivatesAParkedBaseInFront) {
  ASSERT_TRUE(OpenBase(s, windows, Copy("base.bdt", "base.bdt")));
  ASSERT_TRUE(OpenBase(s, windows, Copy("stock.bdt", "stock.bdt")));
  ASSERT_EQ(RecordNames(s), (Strings{"TCTB.1001", "GNRL.1001", "TCTB", "GNRL"}));
  CloseCommand(s, windows);
  EXPECT_EQ(RecordNames(s), (Strings{"TCTB", "GNRL"}));
  EXPECT_EQ(Base()->Handle, 1001);
  EXPECT_EQ(s.CurWin, Base());
  EXPECT_TRUE(s.Menu.OpenBaseChecked);
  EXPECT_EQ(s.Shell.BaseOpenCount, 1);
  // The closed window's tab is free, the other keeps its number.
  EXPECT_FALSE(s.Shell.Tabs[1].Visible);
  EXPECT_TRUE(s.Shell.Tabs[0].Visible);
  EXPECT_EQ(s.Shell.ActiveTab, 0);
}

}  // namespace
}  // namespace velk::shell
