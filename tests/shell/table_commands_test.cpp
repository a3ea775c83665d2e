// The main window's new and open commands, the start-up check of the system
// file, and what a table window does with the records when it is made and
// when it closes, run over the scripted table windows without Qt.
#include "shell/table_commands.h"

#include <gtest/gtest.h>

#include "model/base_marks.h"
#include "model/registry.h"
#include "shell/messages.h"
#include "shell/row_commands.h"
#include "support/scripted_platform.h"
#include "support/scripted_table_windows.h"
#include "support/system_texts.h"
#include "support/tables.h"

namespace velk::shell {
namespace {

using test::Lines;
using Sent = test::ScriptedTableWindows::Sent;
using Made = test::ScriptedTableWindows::Made;


// The first record is the main window's own and is not counted, so 0 means that no table record is
// left. An empty registry gives 0 too.
int RecordsAfterFirst(const Session& s) {
  int n = 0;
  for (const okno2* r = s.FirstWin ? s.FirstWin->NextWin : nullptr; r; r = r->NextWin) ++n;
  return n;
}

// A started main window as the commands see it: the registry after the
// start-up, 25 hidden tab sheets, windows that set up their records as a
// table window does and close as one does, the main window's button states.
class TableCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    s.CharWidth = 8;
    s.LineHeight = 18;
    s.Shell.ChildClientW = 600;
    s.Shell.ChildClientH = 400;
    ResetRegistry(s);
    // Sheet names count from 1 while the vector counts from 0, so the sheet with tab number n is
    // Tabs[n - 1].
    for (int n = 1; n <= 25; ++n) s.Shell.Tabs.push_back({"Wnd" + std::to_string(n), "", 0, false});
    // Every message box a command shows is scripted.
    p.messages.strict = true;
    // These callbacks stand in for the window's own handlers: making a scripted window sets up its
    // record, closing it removes the record, so a command under test runs through the whole chain.
    windows.onCreate = [this](int handle) { SetUpWindowRecord(s, handle); };
    windows.onClose = [this](int handle) { CloseWindowRecord(s, handle); };
    windows.onMain = [this](int msg, int wParam, int) {
      // Just this message has an effect; others sent to the main window are left without one here.
      // The third argument is unused.
      if (msg == kMainButtonStates) SetToolButtonStates(s, wParam);
    };
  }

  // The order matters: the session is built from the platform and the scripted windows from the
  // session, and they are destroyed in reverse.
  test::ScriptedPlatform p;
  Session s{p};
  test::ScriptedTableWindows windows{s};
};

TEST_F(TableCommandsTest, NewTableMakesAWindowWithItsOwnStandardTableAndATab) {
  NewTable(s, windows);
  ASSERT_EQ(windows.made, (std::vector<Made>{{1001, "New Table"}}));
  okno2* rec = s.CurWin;
  ASSERT_EQ(RecordWithHandle(s, 1001), rec);
  EXPECT_EQ(rec->Name, "Wnd1001");
  EXPECT_EQ(rec->NewFlag, 26);
  EXPECT_EQ(rec->Kind, kKindTable);
  EXPECT_TRUE(rec->FileName.empty());
  // In the first record TabNo is the number of open table windows and falls back to 0 when the
  // last one closes. In a window's own record it is that window's tab, counted from 1.
  EXPECT_EQ(s.FirstWin->TabNo, 1);
  EXPECT_EQ(s.FirstWin->Handle, 1001);
  EXPECT_EQ(s.Shell.Windows[1001].Caption, "Wnd1001[New TableSheet]");
  EXPECT_EQ(rec->TabNo, 1);
  EXPECT_EQ(s.Shell.Tabs[0].Caption, "New T1001");
  EXPECT_TRUE(s.Shell.Tabs[0].Visible);
  EXPECT_EQ(s.Shell.Tabs[0].Image, kTableImage);
  // The mode is back at kAdoptRecord once the record is set up, so a request for an own record
  // holds for one window. The next test therefore sets it again before each window.
  EXPECT_EQ(s.CreateMode, kAdoptRecord);
  EXPECT_FALSE(Lines(*rec).empty());
  EXPECT_EQ(windows.toMain, (std::vector<Sent>{{0, kMainButtonStates, 1, 0}}));
  EXPECT_EQ(windows.sent.back(), (Sent{1001, kMsgRepaint, kRepaintAfterOpen, 0}));
}

// The record a window made for a base starts with: a further body row, and
// for a new base a further column as well; a window made while the base
// window is current gets the plain standard table.
TEST_F(TableCommandsTest, AWindowForABaseStartsWithAFurtherRowAndForANewBaseAColumn) {
  struct Case {
    const char* what;
    bool newBase, openBase;
    int rowsMore, columnsMore;
  } cases[] = {
      {"table", false, false, 0, 0},
      {"opened base", false, true, 1, 0},
      {"new base", true, false, 1, 1},
  };
  // A plain table is measured first, and the cases below state just their difference from it. A
  // change to the size of the standard table then leaves them valid.
  ResetRegistry(s);
  s.CreateMode = kCreateOwnRecord;
  SetUpWindowRecord(s, 7);
  const std::size_t rows = Lines(*s.CurWin).size();
  int columns = 0;
  for (const uzel* c = s.CurWin->FirstCol; c; c = c->Next) ++columns;
  for (const Case& c : cases) {
    ResetRegistry(s);
    s.Menu.NewBaseChecked = c.newBase;
    s.Menu.OpenBaseChecked = c.openBase;
    s.CreateMode = kCreateOwnRecord;
    SetUpWindowRecord(s, 9);
    okno2* rec = s.CurWin;
    EXPECT_EQ(rec->Handle, 9) << c.what;
    EXPECT_EQ(s.FirstWin->Handle, 9) << c.what;
    EXPECT_EQ(Lines(*rec).size(), rows + c.rowsMore) << c.what;
    int n = 0;
    for (const uzel* k = rec->FirstCol; k; k = k->Next) ++n;
    EXPECT_EQ(n, columns + c.columnsMore) << c.what;
    EXPECT_EQ(rec->NewFlag, 0) << c.what;
    EXPECT_EQ(s.CreateMode, kAdoptRecord) << c.what;

    // Made while that base window is current: a plain new table.
    rec->Name = kBaseWindowName;
    s.CreateMode = kCreateOwnRecord;
    SetUpWindowRecord(s, 10);
    EXPECT_NE(s.CurWin, rec) << c.what;
    EXPECT_EQ(Lines(*s.CurWin).size(), rows) << c.what;
  }
  s.Menu = {};
}

TEST_F(TableCommandsTest, OpenTableReadsTheFileIntoANewWindowAndASecondOpenOnlyBringsItForward) {
  const std::string path = test::DataPath("tree.orv");
  ASSERT_TRUE(OpenTable(s, windows, path));
  ASSERT_EQ(windows.made, (std::vector<Made>{{1001, "tree.orv"}}));
  okno2* rec = RecordWithHandle(s, 1001);
  ASSERT_NE(rec, nullptr);
  EXPECT_EQ(rec->Name, "Wnd1001");
  EXPECT_EQ(rec->FileName, path);
  EXPECT_EQ(rec->NewFlag, 0);
  EXPECT_EQ(s.CurPath, path);
  EXPECT_EQ(s.FirstWin->TabNo, 1);
  EXPECT_EQ(s.Shell.Tabs[static_cast<std::size_t>(rec->TabNo - 1)].Caption, "tree.orv");
  EXPECT_EQ(windows.toMain, (std::vector<Sent>{{0, kMainButtonStates, 2, 0}}));
  EXPECT_EQ(windows.sent.back(), (Sent{1001, kMsgRepaint, kRepaintAfterOpen, 0}));

  // A second window is put in front, 1002 before 1001; otherwise opening the same file again would
  // have nothing to bring forward.
  NewTable(s, windows);
  ASSERT_EQ(windows.FrontHandle(), 1002);
  // Cleared so that the last message checked below must come from the second opening. That one
  // asks for a full repaint, not for the repaint after opening.
  windows.sent.clear();
  ASSERT_TRUE(OpenTable(s, windows, path));
  // The two windows are the opened file and the new table. A file already open is found by its
  // path and gets neither a further window nor a further record.
  EXPECT_EQ(windows.made.size(), 2u);
  EXPECT_EQ(RecordsAfterFirst(s), 2);
  EXPECT_EQ(windows.FrontHandle(), 1001);
  EXPECT_EQ(s.CurWin, rec);
  EXPECT_EQ(windows.sent.back(), (Sent{1001, kMsgRepaint, kRepaintFull, 0}));
  EXPECT_TRUE(p.messages.shown.empty());
}

TEST_F(TableCommandsTest, AFileThatIsNoTableLeavesNoRecordAndNoWindow) {
  const std::string dir = test::TempDir();
  test::WriteBytes(dir + "/notes.txt", "just some text\r\n");
  // Message boxes are strict in this fixture, so the one expected here needs its answer scripted
  // in advance.
  p.messages.answers = {platform::MsgAnswer::Ok};
  EXPECT_FALSE(OpenTable(s, windows, dir + "/notes.txt"));
  EXPECT_TRUE(windows.made.empty());
  EXPECT_EQ(RecordsAfterFirst(s), 0);
  EXPECT_EQ(p.messages.Texts(), std::vector<std::string>{test::text::kNotVelk});
}

TEST_F(TableCommandsTest, ATableWithoutHeaderRowsIsRefusedWithTheReasonAndTheFileIsKept) {
  // The reader takes it (its first row ends the fixed part), the window
  // could not show it.
  const std::string dir = test::TempDir();
  const std::string bytes =
      ",0,0,4,0,1,2,0,0,0,0,0,0,0,77,19\r\n1,3,7\r\n0,0,0,0,3,0,0,1#0a#0bc#0\r\n"
      "0,0,0,0,3,0,0,3#0b#0de#0\r\n<Notadrt>\r\n";
  test::WriteBytes(dir + "/plain.orv", bytes);
  p.messages.answers = {platform::MsgAnswer::Ok};
  EXPECT_FALSE(OpenTable(s, windows, dir + "/plain.orv"));
  EXPECT_TRUE(windows.made.empty());
  EXPECT_EQ(RecordsAfterFirst(s), 0);
  EXPECT_EQ(p.messages.Texts(),
            std::vector<std::string>{std::string(kNoHeaderMessage) + "plain.orv" + kNoHeaderMessageEnd});
  // The refusal happens after reading, and the file on disk must still hold the same bytes.
  EXPECT_EQ(test::ReadBytes(dir + "/plain.orv"), bytes);
  // A table with a header still opens afterwards.
  EXPECT_TRUE(OpenTable(s, windows, test::DataPath("tree.orv")));
}

TEST(TablePathTest, AnyFileButATableFileGetsTheTableExtension) {
  const std::string cwd = std::filesystem::current_path().string();
  // The extension is compared without regard to case and kept as written; any other is replaced,
  // not added to, so a.bdt becomes a.ORV. A dot in a folder name is no extension, dot segments are
  // resolved, and a relative path is put under the current folder.
  struct Case {
    std::string path, bound;
  } cases[] = {
      {"/d/a.orv", "/d/a.orv"},
      {"/d/a.ORV", "/d/a.ORV"},
      {"/d/a.bdt", "/d/a.ORV"},
      {"/d/notes", "/d/notes.ORV"},
      {"/d.x/notes", "/d.x/notes.ORV"},
      {"/d/./e/../a.txt", "/d/a.ORV"},
      {"rel.orv", cwd + "/rel.orv"},
  };
  for (const Case& c : cases) EXPECT_EQ(TablePathFor(c.path), c.bound) << c.path;
}

TEST(SystemFileTest, OnlyAReadableVelkFileLetsTheStartGoOnAndNothingOfItIsKept) {
  struct Case {
    const char* what;
    bool present;
    std::string content;
    bool passes;
    std::size_t messages;
  } cases[] = {
      {"example", true, test::ReadBytes(test::ExamplePath("VelkSys.cfg")), true, 0},
      {"missing", false, "", false, 2},
      {"not a VELK file", true, "just some text\r\nmore\r\n", false, 2},
  };
  // Every case has its own platform, session and folder, so neither messages nor records carry
  // over from one to the next.
  for (const Case& c : cases) {
    test::ScriptedPlatform p;
    Session s(p);
    const std::string dir = test::TempDir();
    if (c.present) test::WriteBytes(dir + "/VelkSys.cfg", c.content);
    // CheckSystemFile takes no path and looks in the current folder, so the test has to move there
    // before the call.
    test::InFolder here(dir);
    EXPECT_EQ(CheckSystemFile(s), c.passes) << c.what;
    // The path is set even when the file is missing or unreadable, so CurPath alone does not tell
    // that the check passed.
    EXPECT_EQ(s.CurPath, dir + "/VelkSys.cfg") << c.what;
    ASSERT_NE(s.FirstWin, nullptr) << c.what;
    EXPECT_EQ(s.FirstWin->Name, "KMND") << c.what;
    EXPECT_EQ(RecordsAfterFirst(s), 0) << c.what;
    const std::vector<std::string> texts = p.messages.Texts();
    ASSERT_EQ(texts.size(), c.messages) << c.what;
    if (!c.passes) {
      EXPECT_EQ(texts.back(), test::text::kNoConfig) << c.what;
    }
  }
}

TEST_F(TableCommandsTest, ClosingABaseWindowTakesItsStoredBaseAndGivesTheNewTableCommandBack) {
  NewTable(s, windows);
  okno2* base = s.CurWin;
  // The window is an ordinary new table that is turned into the base window by name. The stored
  // base is a record with handle 40 and has no scripted window.
  base->Name = kBaseWindowName;
  CreateWindowRecord(s, 40);
  s.CurWin->Name = kStoredBaseName;
  NewTable(s, windows);
  const int table = windows.FrontHandle();
  s.Shell.FileNew1.Enabled = s.Shell.New.Enabled = false;
  s.Menu.OpenBaseChecked = true;
  s.Shell.RadBut.Down = true;

  // CloseFront acts on the front window, which at this point is the table made last, so the base
  // has to be brought forward first.
  windows.BringToFront(base->Handle);
  windows.CloseFront();
  EXPECT_EQ(RecordNamed(s, kBaseWindowName), nullptr);
  EXPECT_EQ(RecordNamed(s, kStoredBaseName), nullptr);
  // Three records stood after the first one: the base, its stored copy and the table. One close
  // removes two of them.
  EXPECT_EQ(RecordsAfterFirst(s), 1);
  EXPECT_FALSE(s.Menu.OpenBaseChecked);
  EXPECT_FALSE(s.Shell.RadBut.Down);
  EXPECT_TRUE(s.Shell.FileNew1.Enabled && s.Shell.New.Enabled);
  EXPECT_EQ(s.FirstWin->TabNo, 1);
  EXPECT_EQ(s.Shell.Windows.count(1001), 0u);

  // The last window: nothing counts any more.
  windows.CloseFront();
  EXPECT_EQ(RecordWithHandle(s, table), nullptr);
  EXPECT_EQ(RecordsAfterFirst(s), 0);
  EXPECT_EQ(s.FirstWin->TabNo, 0);
}

}  // namespace
}  // namespace velk::shell
