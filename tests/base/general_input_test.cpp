// The general input of a table window: a new base saved for the first time,
// an open base saved, kept or reloaded by the answer to the save question, a
// base run again with new conditions, and an ordinary table. Every flow runs
// through the scripted platform and the scripted table windows.
#include "base/general_input.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "base/action_gate.h"
#include "base/base_file.h"
#include "base/save_base.h"
#include "model/base_marks.h"
#include "model/cp1251.h"
#include "model/editing.h"
#include "model/nodes.h"
#include "model/registry.h"
#include "support/base_builder.h"
#include "support/child_process.h"
#include "support/scripted_platform.h"
#include "support/scripted_table_windows.h"
#include "support/system_texts.h"
#include "support/tables.h"

namespace velk {
namespace {

namespace fs = std::filesystem;
using platform::MsgAnswer;
using test::BaseRow;
using test::BaseRows;
using test::BaseShape;
using test::BuildBase;
using Strings = std::vector<std::string>;
using Sent = test::ScriptedTableWindows::Sent;

// The system's texts as the user sees them.
constexpr const char* kSaveQuestion = "Сохранить изменения? ";
constexpr const char* kActive = "           Эта база активирована         ";
constexpr const char* kNameMissing = "  Пожалуйста присвойте имя колонке  ";
constexpr const char* kDuplicate = "Дублирование имени:  ";
// Handle of the single scripted table window. The base record, FirstWin and the expected messages
// all carry this value, so a message sent elsewhere would not match the expectations.
constexpr int kHandle = 1001;
constexpr int kFormulas = 0x409;
constexpr int kCreateBase = 0x413;

using test::Cp;

// Shared state of the flows below. The members are built in declaration order: the session needs
// the platform and the scripted windows need the session, so p, s and windows must stay in that
// order. The helpers work on the session's current table, so a test that switches CurWin has to
// call LoadContext before it uses Record, Column or Edit again.
struct GeneralInputTest : ::testing::Test {
  GeneralInputTest() : s(p), windows(s), dir(test::TempDir()) {
    // A set clock makes the time stamps predictable: records stamped by a save read 19.12.26 until
    // a test moves the clock.
    p.clock.now = platform::DateTime{2026, 12, 19, 10, 30, 0, 6};
    ResetRegistry(s);
    s.Shell.Tabs.resize(25);
    windows.order = {kHandle};
  }
  // Some tests put a directory where the base file should be, so the removal is recursive. The
  // error_code overload keeps a failed removal from throwing out of the destructor.
  ~GeneralInputTest() override {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }

  std::string Path(const std::string& name) const { return dir + "/" + name; }

  // The window record gets the handle of the scripted window and a tab.
  void Windowed(okno2* w) {
    // The handle goes on the base record and on FirstWin alike. TabNo 1 goes with ActiveTab 0, and
    // the first-save test looks for the file's caption in Tabs[0].
    w->Handle = kHandle;
    w->TabNo = 1;
    s.Shell.ActiveTab = 0;
    s.FirstWin->Handle = kHandle;
  }

  // An open stock list (store, item; amount; the time stamp), written to
  // stock.bdt, the base window showing every record.
  okno2* OpenStock(bool windowRecords = true) {
    // The number leading a record is the first column in which it has a value of its own. The 2 of
    // the second record leaves the store empty, so гайки belongs to Восток above it and is written
    // as "|гайки|5,00|15.03.25". With windowRecords false the window starts without records and
    // the input has to bring them in.
    okno2* w = BuildBase(s, {"Склад", "Товар", "Кол", "DTNow"}, {"C", "C", "F", "D"},
                         {{1, {"Восток", "болты", "10,00", "01.02.25"}},
                          {2, {"", "гайки", "5,00", "15.03.25"}},
                          {1, {"Запад", "винты", "7,00", "20.11.26"}}},
                         BaseShape{2, kModeEditing, windowRecords});
    Windowed(w);
    EXPECT_EQ(test::WriteStoredBase(s, Path("stock.bdt")), 0);
    // Record, Column and Edit read TopRow and FirstCol from the session, so the base window is
    // made current and its context loaded before a test goes on.
    s.CurWin = w;
    LoadContext(s);
    s.CurPath = Path("stock.bdt");
    return w;
  }

  // A new base as the user defines it: names and type letters typed into
  // the first two body rows, the stored-base sheet still an empty table.
  // A base defined from an open one has the open base's time stamp already.
  okno2* NewBase(const std::vector<BaseRow>& records, int mode = kModeNewBase) {
    // The letters are typed in mixed case on purpose: c, C and f must come out as C, C and F in
    // the file's types row. The three lists grow together, because the loop below takes one letter
    // for each column.
    Strings names{"Склад", "Товар", "Кол"}, types{"C", "C", "F"}, letters{"c", "C", "f"};
    if (mode == kModeNewBaseFromOpen) {
      names.push_back("DTNow");
      types.push_back("D");
      letters.push_back("D");
    }
    okno2* w = BuildBase(s, names, types, records, BaseShape{2, mode, true});
    Windowed(w);
    // The row under the names holds the type letters while the base is being defined. After a
    // successful save the same place is the empty condition row of an open base.
    uzel* typesRow = s.TopRow->Next;
    int i = 0;
    for (uzel* c = s.FirstCol; c; c = c->Next) SetCellText(s, letters[static_cast<std::size_t>(i++)], typesRow, c);
    // The typed letters are stored into the window's record before CurWin moves to the stored
    // sheet, since loading another context replaces what the session holds.
    StoreContext(s);
    okno2* stored = RecordNamed(s, kStoredBaseName);
    s.CurWin = stored;
    LoadContext(s);
    // BuildBase has made a stored sheet with columns already. Replacing it by a standard table
    // leaves the save to build the stored columns from the window's definitions.
    FreeRecordNodes(s, *stored);
    InitStandardTable(s);
    EXPECT_NE(stored->FirstRow, nullptr);
    s.CurWin = w;
    LoadContext(s);
    // The remaining state is what the program holds during a definition: no open base, the new
    // base item checked and BaseBuilding set. The first-save test checks that these are turned
    // round at the end.
    s.FirstWin->BaseState = kBaseStateNone;
    s.Menu.OpenBaseChecked = false;
    s.Menu.NewBaseChecked = true;
    s.BaseBuilding = 1;
    return w;
  }

  // Counts records from 0, skipping the names row and the condition or types row, and gives null
  // past the last one. In the stock list Record(2) is Запад. The table must have at least those
  // two leading rows.
  uzel* Record(int i) {
    uzel* r = s.TopRow->Next->Next;
    while (r && i-- > 0) r = r->Next;
    return r;
  }
  // Counts columns from 0, fixed ones first, and gives null past the last.
  uzel* Column(int i) {
    uzel* c = s.FirstCol;
    while (c && i-- > 0) c = c->Next;
    return c;
  }
  // A cell typed over as the table window keeps it: the old value of a fixed
  // cell in the column's notes, the row marked edited, the window modified.
  void Edit(uzel* row, uzel* col, const std::string& utf8) {
    // The old text must be noted before SetCellText replaces it. Columns with Seq 0 are the
    // scrollable ones and get no note, so an edited quantity is known only by its row mark.
    if (col->Seq != 0) col->Text += "#" + std::to_string(NodeIndex(row) + 1) + "#9" + GetCellText(row, col) + ";";
    SetCellText(s, Cp(utf8), row, col);
    // An inserted row keeps its mark when it is typed into, because the edited mark stands for a
    // change to a record that is already stored.
    if (EditMark(row) != kRowInserted) SetEditMark(row, kRowEdited);
    s.CurWin->Modified = 1;
    StoreContext(s);
  }

  Strings FileRows(const std::string& path) { return test::BaseFileRows(path); }

  // Runs one general input and hands back its result code, so a test can tell a save from a kept
  // edit, a reload, a plain run or a refusal.
  int Input(int wParam = kInputCommit) {
    const int done = GeneralInput(s, windows, wParam);
    // The window's record is current afterwards.
    EXPECT_NE(s.CurWin, nullptr);
    return done;
  }

  // Picks the messages with one number and keeps their order, so a test can compare one kind of
  // message without listing the others.
  std::vector<Sent> SentOf(int msg) const {
    std::vector<Sent> out;
    for (const auto& m : windows.sent)
      if (m.msg == msg) out.push_back(m);
    return out;
  }

  test::ScriptedPlatform p;
  Session s;
  test::ScriptedTableWindows windows;
  std::string dir;
};

// ---- the extension of a new base's file ----

TEST(BasePathFor, TheChosenNameEndsInBdt) {
  // The last extension of the file name is replaced, or .bdt is added when there is none. A dot in
  // a directory name does not count, as in my.bases/stock, nor does the leading dot of .stock. An
  // extension that is already bdt in some letter case, or has a space after it, leaves the chosen
  // name untouched.
  const std::vector<std::pair<std::string, std::string>> cases{
      {"/d/stock.txt", "/d/stock.bdt"},   {"/d/stock", "/d/stock.bdt"},       {"/d/stock.BDT", "/d/stock.BDT"},
      {"/d/stock.Bdt", "/d/stock.Bdt"},   {"/d/stock.bdt ", "/d/stock.bdt "}, {"/d/my.bases/stock", "/d/my.bases/stock.bdt"},
      {"/d/a.b.orv", "/d/a.b.bdt"},       {"/d/stock.", "/d/stock.bdt"},      {"/d/.stock", "/d/.stock.bdt"},
  };
  for (const auto& [chosen, written] : cases) EXPECT_EQ(BasePathFor(chosen), written) << chosen;
}

// ---- a new base ----

TEST_F(GeneralInputTest, TheFirstSaveOfANewBaseAddsTheTimeStampWritesTheRecordsAndOpensTheBase) {
  okno2* w = NewBase({{1, {"Восток", "болты", "10"}}, {2, {"", "гайки", "5"}}, {1, {"Запад", "винты", "7"}}});
  p.dialogs.answers = {Path("new.txt")};
  p.messages.strict = true;
  EXPECT_EQ(Input(), kInputSaved);
  ASSERT_EQ(p.dialogs.shown.size(), 1u);
  EXPECT_EQ(p.dialogs.shown[0].filter, "ORV Files (*.bdt)");
  EXPECT_TRUE(p.dialogs.shown[0].save);
  // The chosen name new.txt becomes new.bdt before anything is written, so no file appears under
  // the name as typed.
  EXPECT_FALSE(fs::exists(Path("new.txt")));

  // The save adds the DTNow column with type D, puts the numbers into money form (10 becomes
  // 10,00) and stamps the three records with the clock's day. The second record still leaves its
  // store to the one above.
  const Strings file{"Склад|Товар|Кол|DTNow", "C|C|F|D",      "Восток|болты|10,00|19.12.26",
                     "|гайки|5,00|19.12.26",  "Запад|винты|7,00|19.12.26"};
  EXPECT_EQ(FileRows(Path("new.bdt")), file);
  // The window shows the stored records under an empty condition row.
  EXPECT_EQ(BaseRows(*w), (Strings{file[0], "|||", file[2], file[3], file[4]}));
  EXPECT_EQ(w->Mode, kModeEditing);
  EXPECT_EQ(w->Modified, 0);
  EXPECT_EQ(s.FirstWin->BaseState, kBaseStateNone);
  EXPECT_EQ(s.BaseBuilding, 0);
  EXPECT_FALSE(s.Menu.NewBaseChecked);
  EXPECT_TRUE(s.Menu.OpenBaseChecked);
  EXPECT_TRUE(s.Shell.NewBase.Enabled && s.Shell.NewBase1.Enabled);
  EXPECT_TRUE(s.Shell.OPenBase.Enabled && s.Shell.OpenBase1.Enabled);
  EXPECT_TRUE(s.Shell.Table.Enabled);
  EXPECT_EQ(s.Shell.BaseOpenCount, 1);
  EXPECT_EQ(s.Shell.Tabs[0].Caption, "new.bdt");
  EXPECT_EQ(s.Shell.Windows[kHandle].Caption, "Edit Dates");
  EXPECT_EQ(RecordNamed(s, kStoredBaseName)->FileName, Path("new.bdt"));
  EXPECT_EQ(s.CurRow, Record(0));
  EXPECT_EQ(SentOf(kFormulas), (std::vector<Sent>{{kHandle, kFormulas, 777, 0}}));
  EXPECT_EQ(windows.toMain, (std::vector<Sent>{{0, 0x403, 3, 0}}));
  EXPECT_EQ(test::BaseViolations(s), "");

  // The base is an open base now: a change is saved and stamped with the day.
  p.clock.now = platform::DateTime{2026, 12, 20, 9, 0, 0, 0};
  // The clock has moved on a day, so the stamps show which records the second save touched. File
  // rows 0 and 1 are names and types, which makes Record(2) row 4: it gets 20.12.26 while row 2
  // keeps 19.12.26.
  Edit(Record(2), Column(2), "8");
  p.messages.answers = {MsgAnswer::Yes};
  EXPECT_EQ(Input(), kInputSaved);
  EXPECT_EQ(FileRows(Path("new.bdt"))[4], "Запад|винты|8,00|20.12.26");
  EXPECT_EQ(FileRows(Path("new.bdt"))[2], "Восток|болты|10,00|19.12.26");
}

TEST_F(GeneralInputTest, TheStoredSheetOfANewBaseGetsTheWindowsFixedAndScrollableColumns) {
  // Three fixed columns and two scrollable ones. The second record starts at column 3, so it
  // shares both Север and Один with the first and is written with two empty cells.
  okno2* w = BuildBase(s, {"Регион", "Склад", "Товар", "Кол", "Цена"}, {"C", "C", "F", "F", "$"},
                       {{1, {"Север", "Один", "1", "2", "3"}}, {3, {"", "", "2", "1", "1"}}},
                       BaseShape{3, kModeNewBase, true});
  Windowed(w);
  uzel* typesRow = s.TopRow->Next;
  const Strings letters{"C", "C", "F", "F", "$"};
  int i = 0;
  for (uzel* c = s.FirstCol; c; c = c->Next) SetCellText(s, letters[static_cast<std::size_t>(i++)], typesRow, c);
  StoreContext(s);
  okno2* stored = RecordNamed(s, kStoredBaseName);
  s.CurWin = stored;
  LoadContext(s);
  FreeRecordNodes(s, *stored);
  InitStandardTable(s);
  s.CurWin = w;
  LoadContext(s);
  s.Menu.NewBaseChecked = true;
  p.dialogs.answers = {Path("deep")};
  EXPECT_EQ(Input(), kInputSaved);
  EXPECT_EQ(FileRows(Path("deep.bdt")),
            (Strings{"Регион|Склад|Товар|Кол|Цена|DTNow", "C|C|F|F|$|D", "Север|Один|1,00|2,00|3,00|19.12.26",
                     "||2,00|1,00|1,00|19.12.26"}));
  std::vector<int> seq;
  std::string kinds;
  for (const uzel* c = stored->FirstCol; c; c = c->Next) {
    seq.push_back(c->Seq);
    kinds += static_cast<char>(c->Kind);
  }
  // Fixed columns are numbered from 1 and scrollable ones carry 0, as does the added time stamp
  // column.
  EXPECT_EQ(seq, (std::vector<int>{1, 2, 3, 0, 0, 0}));
  // The money letter $ is held as kind 4 in the column, although the types row of the file still
  // shows $.
  EXPECT_EQ(kinds, "CCFF4D");
  EXPECT_EQ(test::BaseViolations(s), "");
}

TEST_F(GeneralInputTest, ANewBaseWithoutRecordsWritesItsDefinitionsAndWaitsForRecords) {
  okno2* w = NewBase({});
  p.dialogs.answers = {Path("empty")};
  p.messages.strict = true;
  EXPECT_EQ(Input(), kInputSaved);
  EXPECT_EQ(FileRows(Path("empty.bdt")), (Strings{"Склад|Товар|Кол|DTNow", "C|C|F|D"}));
  EXPECT_EQ(BaseRows(*w), (Strings{"Склад|Товар|Кол|DTNow", "|||"}));
  // This state tells an open base without records from one whose window just shows none. With no
  // record row to go to, the cursor rests on the condition row, and no formula message is sent.
  EXPECT_EQ(s.FirstWin->BaseState, kBaseHasNoRecords);
  EXPECT_EQ(s.Shell.Windows[kHandle].Caption, "DB Empty.Input Dates");
  EXPECT_EQ(w->Mode, kModeEditing);
  EXPECT_EQ(w->Modified, 0);
  EXPECT_TRUE(s.Menu.OpenBaseChecked);
  EXPECT_FALSE(s.Menu.NewBaseChecked);
  EXPECT_EQ(s.CurRow, s.TopRow->Next);
  EXPECT_TRUE(SentOf(kFormulas).empty());
  EXPECT_EQ(test::BaseViolations(s), "");
}

TEST_F(GeneralInputTest, ACancelledDialogOrADeclinedOverwriteWritesNothing) {
  okno2* w = NewBase({{1, {"Восток", "болты", "10"}}});
  // An empty answer stands for the dialog being cancelled. The input reports this as stopped by
  // the user, not as refused.
  p.dialogs.answers = {std::nullopt};
  EXPECT_EQ(Input(), kInputStopped);
  // The checks have run: numbers in money form.
  const Strings before = BaseRows(*w);
  // The number form is applied before the dialog opens and survives the cancelling. The time stamp
  // column is not there yet: the row still has three cells.
  EXPECT_EQ(before[2], "Восток|болты|10,00");

  test::WriteBytes(Path("old.bdt"), "keep me");
  // No and Cancel to the overwrite question have the same effect here: the old file keeps its
  // bytes and the definition goes on.
  for (MsgAnswer a : {MsgAnswer::No, MsgAnswer::Cancel}) {
    p.dialogs.answers = {Path("old.bdt")};
    p.messages.answers = {a};
    EXPECT_EQ(Input(), kInputStopped);
  }
  EXPECT_EQ(p.messages.Texts(), (Strings{test::text::kOverwrite, test::text::kOverwrite}));
  EXPECT_EQ(p.desktop.beeps, 2);
  EXPECT_EQ(test::ReadBytes(Path("old.bdt")), "keep me");
  // Nothing of the new base changed, and it is bound to no file.
  EXPECT_EQ(BaseRows(*w), before);
  EXPECT_EQ(w->Mode, kModeNewBase);
  EXPECT_TRUE(s.Menu.NewBaseChecked);
  EXPECT_EQ(RecordNamed(s, kStoredBaseName)->FileName, "");
  EXPECT_EQ(s.Shell.BaseOpenCount, 0);

  // Yes overwrites.
  p.dialogs.answers = {Path("old.bdt")};
  p.messages.answers = {MsgAnswer::Yes};
  EXPECT_EQ(Input(), kInputSaved);
  // Names, types and one record: the old content is replaced, not added to.
  EXPECT_EQ(FileRows(Path("old.bdt")).size(), 3u);
}

TEST_F(GeneralInputTest, AFaultyDefinitionStopsBeforeTheDialog) {
  NewBase({{1, {"Восток", "болты", "10"}}});
  // The second column loses its name. The check must stop the input before a file is asked for and
  // leave the cursor on the empty name cell.
  SetCellText(s, "", s.TopRow, Column(1));
  StoreContext(s);
  EXPECT_EQ(Input(), kInputRefused);
  EXPECT_EQ(p.messages.Texts(), Strings{kNameMissing});
  EXPECT_TRUE(p.dialogs.shown.empty());
  EXPECT_EQ(s.CurRow, s.TopRow);
  EXPECT_EQ(s.CurCol, Column(1));
}

TEST_F(GeneralInputTest, AFailedFirstWriteKeepsTheNewBaseForASecondTry) {
  okno2* w = NewBase({{1, {"Восток", "болты", "10"}}, {1, {"Запад", "винты", "7"}}});
  // A directory under the chosen name makes the write fail: the path exists, so the overwrite
  // question comes first, but it cannot be written as a file.
  fs::create_directory(Path("busy.bdt"));
  p.dialogs.answers = {Path("busy.bdt")};
  p.messages.answers = {MsgAnswer::Yes};
  EXPECT_EQ(Input(), kInputRefused);
  EXPECT_EQ(p.messages.shown.size(), 2u);  // the overwrite question, the system's reason
  EXPECT_EQ(w->Mode, kModeNewBase);
  EXPECT_TRUE(s.Menu.NewBaseChecked);
  EXPECT_EQ(s.BaseBuilding, 1);
  EXPECT_EQ(s.Shell.BaseOpenCount, 0);
  // The time stamp column is added before the write and stays after the failure. The second try
  // must find it and not add another, which the single DTNow in the file below confirms.
  EXPECT_EQ(BaseRows(*w)[0], "Склад|Товар|Кол|DTNow");
  // The inserted mark has to outlive the failed write, so that the second try still sees the
  // record as one to be stored.
  EXPECT_EQ(EditMark(Record(0)), kRowInserted);

  fs::remove(Path("busy.bdt"));
  p.dialogs.answers = {Path("busy.bdt")};
  EXPECT_EQ(Input(), kInputSaved);
  EXPECT_EQ(FileRows(Path("busy.bdt")),
            (Strings{"Склад|Товар|Кол|DTNow", "C|C|F|D", "Восток|болты|10,00|19.12.26", "Запад|винты|7,00|19.12.26"}));
  EXPECT_EQ(w->Mode, kModeEditing);
  EXPECT_EQ(test::BaseViolations(s), "");
}

// A new base defined from the open one (its pair set aside) and saved.
struct NewBaseFromOpenTest : GeneralInputTest {
  okno2* Define() {
    okno2* w = NewBase({{1, {"Восток", "болты", "10"}}}, kModeNewBaseFromOpen);
    // The open base, set aside while the new one is defined.
    CreateWindowRecord(s, 40);
    // The set-aside sheet keeps the open base's file name. The refusal tests rest on this record
    // alone, as no open.bdt is on the disk.
    s.CurWin->Name = SetAsideSheetName(kHandle);
    s.CurWin->FileName = Path("open.bdt");
    // CreateWindowRecord leaves its new record current, so the base window has to be made current
    // again before the input runs.
    s.CurWin = w;
    LoadContext(s);
    w->SubMode = kSubModeValues;
    return w;
  }
};

TEST_F(NewBaseFromOpenTest, TheOpenBasesOwnFileIsRefused) {
  Define();
  // The name is given without an extension: open becomes open.bdt first and is only then found to
  // belong to the open base.
  p.dialogs.answers = {Path("open")};
  EXPECT_EQ(Input(), kInputStopped);
  EXPECT_EQ(p.messages.Texts(), Strings{kActive});
  EXPECT_TRUE(s.Shell.RadBut.Enabled);
  EXPECT_FALSE(s.Shell.RadBut.Down);
  EXPECT_EQ(SentOf(kFormulas), (std::vector<Sent>{{kHandle, kFormulas, 0, 0}}));
  EXPECT_FALSE(fs::exists(Path("open.bdt")));
  EXPECT_EQ(s.CurWin->Name, kBaseWindowName);
}

TEST_F(NewBaseFromOpenTest, ANewFileIsWrittenAndTheDefinitionEnds) {
  okno2* w = Define();
  // Runs while the input is sending its message, so it checks that the file is complete before the
  // definition is ended. It would check nothing if the message never came; the SentOf comparison
  // after the input covers that.
  windows.onMessage = [&](int, int msg, int wParam) {
    // The end of the definition brings the open base back in place of the new one.
    if (msg == kCreateBase && wParam == 4) {
      EXPECT_EQ(FileRows(Path("other.bdt")),
                (Strings{"Склад|Товар|Кол|DTNow", "C|C|F|D", "Восток|болты|10,00|19.12.26"}));
    }
  };
  p.dialogs.answers = {Path("other.bdt")};
  EXPECT_EQ(Input(), kInputSaved);
  EXPECT_EQ(SentOf(kCreateBase), (std::vector<Sent>{{kHandle, kCreateBase, 4, 0}}));
  EXPECT_EQ(SentOf(kFormulas), (std::vector<Sent>{{kHandle, kFormulas, 0, 0}}));
  EXPECT_TRUE(s.Shell.NewBase.Enabled);
  EXPECT_EQ(s.CurWin, w);
}

TEST_F(NewBaseFromOpenTest, AFileAnotherOpenBaseHoldsIsRefusedToo) {
  Define();
  CreateWindowRecord(s, 40);
  // The sheet is parked under the handle of a different window, 2002. A file is refused for being
  // held there as well, not just by the base this definition started from.
  s.CurWin->Name = ParkedSheetName(2002);
  s.CurWin->FileName = Path("parked.bdt");
  s.CurWin = RecordNamed(s, kBaseWindowName);
  LoadContext(s);
  p.dialogs.answers = {Path("parked.bdt")};
  EXPECT_EQ(Input(), kInputStopped);
  EXPECT_EQ(p.messages.Texts(), Strings{kActive});
  EXPECT_FALSE(fs::exists(Path("parked.bdt")));
}

// ---- an open base ----

TEST_F(GeneralInputTest, YesSavesTheChangesStampsThemAndRunsTheBaseAgain) {
  okno2* w = OpenStock();
  Edit(Record(1), Column(2), "6");
  Edit(Record(2), Column(0), "Юг");  // a key changed: the record moves
  p.messages.strict = true;
  p.messages.answers = {MsgAnswer::Yes};
  EXPECT_EQ(Input(), kInputSaved);
  EXPECT_EQ(p.messages.Texts(), Strings{std::string(kSaveQuestion) + "stock.bdt"});
  const Strings file{"Склад|Товар|Кол|DTNow", "C|C|F|D",
                     "Восток|болты|10,00|01.02.25", "|гайки|6,00|19.12.26", "Юг|винты|7,00|19.12.26"};
  // The first record was not edited and keeps its stamp of 01.02.25. The two edited ones carry the
  // day of the save, whether a key or a quantity changed.
  EXPECT_EQ(FileRows(Path("stock.bdt")), file);
  EXPECT_EQ(BaseRows(*w), (Strings{file[0], "|||", file[2], file[3], file[4]}));
  // Row marks and column notes describe changes not yet saved. After a successful save they must
  // be gone, or the next input would take old edits for new ones.
  for (uzel* r = s.TopRow; r; r = r->Next) EXPECT_EQ(EditMark(r), kRowUnchanged);
  for (uzel* c = s.FirstCol; c; c = c->Next) EXPECT_EQ(c->Text, "");
  EXPECT_EQ(w->Modified, 0);
  EXPECT_EQ(w->Mode, kModeEditing);
  EXPECT_EQ(s.Shell.Windows[kHandle].Caption, "Edit Dates");
  EXPECT_EQ(s.CurRow, Record(0));
  EXPECT_EQ(SentOf(kFormulas), (std::vector<Sent>{{kHandle, kFormulas, 777, 0}}));
  EXPECT_EQ(test::BaseViolations(s), "");

  // The stored sheet in memory has to agree with the file, because later reloads and runs draw on
  // it.
  EXPECT_EQ(BaseRows(*RecordNamed(s, kStoredBaseName)), file);

  // The file opened again and run gives back what was saved.
  test::ScriptedPlatform p2;
  Session s2(p2);
  ResetRegistry(s2);
  int code = 0;
  OpenBaseRecords(s2, Path("stock.bdt"), code);
  ASSERT_EQ(code, 0);
  test::ScriptedTableWindows windows2(s2);
  p2.messages.strict = true;
  EXPECT_EQ(GeneralInput(s2, windows2, kInputCommit), kInputRun);
  EXPECT_EQ(BaseRows(*RecordNamed(s2, kBaseWindowName)), BaseRows(*w));
  EXPECT_EQ(test::BaseViolations(s2), "");
}

TEST_F(GeneralInputTest, NoKeepsTheEditsAndCancelReloadsTheStoredRecords) {
  okno2* w = OpenStock();
  const std::string bytes = test::ReadBytes(Path("stock.bdt"));
  const Strings shown = BaseRows(*w);
  Edit(Record(0), Column(0), "Юг");
  Edit(Record(2), Column(2), "9,00");
  const Strings edited = BaseRows(*w);
  // A copy of the notes, taken before the input, so that the comparison below is with the old text
  // and not with the column itself.
  const std::string notes(s.FirstCol->Text);

  p.messages.answers = {MsgAnswer::No};
  EXPECT_EQ(Input(), kInputKept);
  EXPECT_EQ(BaseRows(*w), edited);
  EXPECT_EQ(EditMark(Record(0)), kRowEdited);
  EXPECT_EQ(EditMark(Record(2)), kRowEdited);
  EXPECT_EQ(s.FirstCol->Text, notes);
  // The window stays modified after No, which is why the next input asks the question again.
  EXPECT_EQ(w->Modified, 1);
  EXPECT_EQ(test::ReadBytes(Path("stock.bdt")), bytes);

  p.messages.answers = {MsgAnswer::Cancel};
  // Cancel at this question does not cancel the input: it drops the edits and shows the stored
  // records again. The file is left alone.
  EXPECT_EQ(Input(), kInputReloaded);
  EXPECT_EQ(BaseRows(*w), shown);
  for (uzel* r = s.TopRow; r; r = r->Next) EXPECT_EQ(EditMark(r), kRowUnchanged);
  for (uzel* c = s.FirstCol; c; c = c->Next) EXPECT_EQ(c->Text, "");
  EXPECT_EQ(w->Modified, 0);
  EXPECT_EQ(w->Mode, kModeEditing);
  EXPECT_EQ(test::ReadBytes(Path("stock.bdt")), bytes);
  EXPECT_EQ(test::BaseViolations(s), "");
  // A later save finds no change left from before the reload.
  EXPECT_EQ(Input(), kInputUnchanged);
}

// The close question has already had its Yes: the save asks nothing more.
TEST_F(GeneralInputTest, WhileTheWindowClosesTheBaseIsWrittenWithoutARunOrASecondQuestion) {
  okno2* w = OpenStock();
  Edit(Record(2), Column(2), "9");
  p.messages.strict = true;
  EXPECT_EQ(Input(kInputClosing), kInputSaved);
  EXPECT_TRUE(p.messages.shown.empty());
  EXPECT_EQ(FileRows(Path("stock.bdt"))[4], "Запад|винты|9,00|19.12.26");
  EXPECT_EQ(w->Modified, 0);
  EXPECT_TRUE(SentOf(kFormulas).empty());
}

TEST_F(GeneralInputTest, OnlyNewConditionsRunTheBaseWithoutAQuestionOrAWrite) {
  okno2* w = OpenStock();
  const std::string bytes = test::ReadBytes(Path("stock.bdt"));
  uzel* cond = s.TopRow->Next;
  SetCellText(s, Cp("=Запад"), cond, Column(0));
  // The mark is on the condition row and no record is marked. That is what lets the input run the
  // base without the save question, even though the window counts as modified.
  SetEditMark(cond, kRowEdited);
  w->Modified = 1;
  StoreContext(s);
  p.messages.strict = true;
  EXPECT_EQ(Input(), kInputRun);
  EXPECT_TRUE(p.messages.shown.empty());
  p.messages.strict = false;
  EXPECT_EQ(test::ReadBytes(Path("stock.bdt")), bytes);
  EXPECT_EQ(BaseRows(*w), (Strings{"Склад|Товар|Кол|DTNow", "=Запад|||", "Запад|винты|7,00|20.11.26"}));
  EXPECT_EQ(EditMark(s.TopRow->Next), kRowUnchanged);
  EXPECT_EQ(w->Modified, 0);

  // Edits discarded under conditions no record meets: the cursor waits on
  // the condition row, which the user may click and change.
  cond = s.TopRow->Next;
  SetCellText(s, Cp("=Юг"), cond, Column(0));
  // A record is edited together with the condition, so this time the question is asked. The reload
  // that follows Cancel applies the new condition too, and as no store is Юг, just the names and
  // condition rows remain.
  Edit(Record(0), Column(2), "1,00");
  p.messages.answers = {MsgAnswer::Cancel};
  EXPECT_EQ(Input(), kInputReloaded);
  EXPECT_EQ(BaseRows(*w), (Strings{"Склад|Товар|Кол|DTNow", "=Юг|||"}));
  EXPECT_EQ(w->Mode, kModeOnConditionRow);
  EXPECT_EQ(s.CurRow, s.TopRow->Next);
  EXPECT_TRUE(BaseActionGate(s, kGateClick));
  EXPECT_TRUE(BaseActionGate(s, kGateEditCell));
}

TEST_F(GeneralInputTest, AWindowWithoutRecordsIsRunWithoutAQuestion) {
  okno2* w = OpenStock(false);
  p.messages.strict = true;
  EXPECT_EQ(Input(), kInputRun);
  // Names row, condition row and the three stored records.
  EXPECT_EQ(BaseRows(*w).size(), 5u);
  EXPECT_EQ(w->Mode, kModeEditing);
  EXPECT_EQ(s.CurRow, Record(0));
  EXPECT_TRUE(s.Shell.Table.Enabled);
  EXPECT_EQ(SentOf(kFormulas), (std::vector<Sent>{{kHandle, kFormulas, 777, 0}}));

  // Unchanged since: nothing happens.
  EXPECT_EQ(Input(), kInputUnchanged);
  EXPECT_EQ(BaseRows(*w).size(), 5u);
}

TEST_F(GeneralInputTest, RecordsTypedIntoAnEmptyBaseAreSavedInKeyOrder) {
  okno2* w = BuildBase(s, {"Склад", "Товар", "Кол", "DTNow"}, {"C", "C", "F", "D"}, {}, BaseShape{2, kModeEditing, true});
  Windowed(w);
  okno2* stored = RecordNamed(s, kStoredBaseName);
  // The base is bound to a file that does not exist yet; the save creates it.
  stored->FileName = Path("empty.bdt");
  ASSERT_EQ(s.FirstWin->BaseState, kBaseHasNoRecords);
  // Two records typed below the condition row, the later key first.
  for (const char* store : {"Запад", "Восток"}) {
    s.CurRow = s.TopRow->Next;
    s.CurCol = s.FirstCol;
    InsertRow(s, kInsertNode);
    // InsertRow leaves the cursor on the row it made, so the new record is taken from there.
    uzel* r = s.CurRow;
    SetCellText(s, Cp(store), r, Column(0));
    SetCellText(s, Cp("болты"), r, Column(1));
    SetCellText(s, "3", r, Column(2));
    SetEditMark(r, kRowInserted);
    SetInsertPos(r, s.FirstCol->StartPos);
    w->Modified = 1;
    StoreContext(s);
  }
  p.messages.answers = {MsgAnswer::Yes};
  EXPECT_EQ(Input(), kInputSaved);
  EXPECT_EQ(s.FirstWin->BaseState, kBaseStateNone);
  // The records were typed with Запад first, but the file has them by key, Восток before Запад.
  EXPECT_EQ(FileRows(Path("empty.bdt")), (Strings{"Склад|Товар|Кол|DTNow", "C|C|F|D", "Восток|болты|3,00|19.12.26",
                                                  "Запад|болты|3,00|19.12.26"}));
  EXPECT_EQ(BaseRows(*w).size(), 4u);
  EXPECT_EQ(test::BaseViolations(s), "");
}

TEST_F(GeneralInputTest, AFailedWriteKeepsTheFileTheEditsAndTheMarksAndASecondInputSucceeds) {
  okno2* w = OpenStock();
  Edit(Record(0), Column(0), "Юг");
  const std::string notes(s.FirstCol->Text);
  fs::remove(Path("stock.bdt"));
  fs::create_directory(Path("stock.bdt"));
  p.messages.answers = {MsgAnswer::Yes};
  EXPECT_EQ(Input(), kInputRefused);
  // The edit is stamped before the write is tried, so the failure leaves the new day in the
  // window, while marks, notes and the modified flag stay for the next try.
  EXPECT_EQ(p.messages.shown.size(), 2u);  // the question, then the system's reason
  EXPECT_EQ(p.messages.shown[1].text.find("Ошибка в формуле"), std::string::npos);
  // The edit is still there, stamped with the day of the try.
  EXPECT_EQ(BaseRows(*w)[2], "Юг|болты|10,00|19.12.26");
  EXPECT_EQ(EditMark(Record(0)), kRowEdited);
  EXPECT_EQ(s.FirstCol->Text, notes);
  EXPECT_EQ(w->Modified, 1);
  EXPECT_EQ(test::BaseViolations(s), "");

  fs::remove(Path("stock.bdt"));
  p.messages.answers = {MsgAnswer::Yes};
  EXPECT_EQ(Input(), kInputSaved);
  const Strings rows = FileRows(Path("stock.bdt"));
  ASSERT_EQ(rows.size(), 5u);
  // гайки has no store of its own, so renaming the store in the record above takes it along to Юг.
  // Запад now sorts first and is row 2, which puts these two at rows 3 and 4. гайки itself was not
  // edited and keeps its stamp of 15.03.25.
  EXPECT_EQ(rows[3], "Юг|болты|10,00|19.12.26");
  EXPECT_EQ(rows[4], "|гайки|5,00|15.03.25");
}

TEST_F(GeneralInputTest, AWriteCutShortLeavesTheOldFileAsItWas) {
  OpenStock();
  const std::string bytes = test::ReadBytes(Path("stock.bdt"));
  test::ChildLimits limits;
  // The limit equals the size of the old file and the edited text is longer, so the write runs out
  // partway. With the signal off the write reports an error and the process lives on to handle it.
  // The limit is set in a child process so that it does not bind the test itself.
  limits.fileSize = static_cast<long long>(bytes.size());
  limits.fileSizeSignal = false;
  const test::ChildResult r = test::RunInChild(
      [&]() -> std::string {
        uzel* first = Record(0);
        Edit(first, Column(1), "болты и шурупы, длинные и короткие, всех размеров");
        p.messages.answers = {MsgAnswer::Yes};
        const int done = GeneralInput(s, windows, kInputCommit);
        // What the child changes in the session is not seen by the parent, so the outcome comes
        // back as text: the result code, the modified flag and the row's mark. Just the file on
        // disk can be checked directly.
        return std::to_string(done) + " " + std::to_string(s.CurWin->Modified) + " " +
               std::to_string(EditMark(first));
      },
      limits);
  ASSERT_TRUE(r.exited) << r.err;
  EXPECT_EQ(r.out, std::to_string(kInputRefused) + " 1 1");
  EXPECT_EQ(test::ReadBytes(Path("stock.bdt")), bytes);
}

TEST_F(GeneralInputTest, AKeyChangedToAKeyAnotherRecordHasStopsTheSaveOnThatRow) {
  okno2* w = OpenStock();
  const std::string bytes = test::ReadBytes(Path("stock.bdt"));
  // Written in small letters, the key still clashes with Восток: keys are compared without regard
  // to letter case, and the message shows the name in capitals.
  Edit(Record(2), Column(0), "восток");
  // The buttons are turned off first, so that finding them on afterwards proves the input set them
  // again.
  s.Shell.NewRow.Enabled = s.Shell.CutRow.Enabled = false;
  p.messages.answers = {MsgAnswer::Yes};
  EXPECT_EQ(Input(), kInputRefused);
  // The buttons follow the cursor to the later of the two.
  EXPECT_TRUE(s.Shell.NewRow.Enabled && s.Shell.CutRow.Enabled);
  EXPECT_EQ(s.Shell.Windows[kHandle].Caption, "Edit Dates");
  // The uniqueness check of the window finds it first, among the siblings.
  const Strings texts = p.messages.Texts();
  // The single text is the duplicate message: the window's own check refuses the input before the
  // save question is reached, and the scripted Yes is not used.
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0], std::string(kDuplicate) + "ВОСТОК");
  EXPECT_EQ(s.CurRow, Record(2));
  EXPECT_EQ(w->Modified, 1);
  EXPECT_EQ(EditMark(Record(2)), kRowEdited);
  EXPECT_EQ(test::ReadBytes(Path("stock.bdt")), bytes);
}

TEST_F(GeneralInputTest, AKeyThatClashesWithARecordTheWindowDoesNotShowStopsTheSave) {
  okno2* w = OpenStock();
  const std::string bytes = test::ReadBytes(Path("stock.bdt"));
  // The window shows only the first store (as a condition would leave it).
  s.CurRow = Record(2);
  // Запад leaves the window but stays in the stored sheet, so the window's own check cannot find
  // the clash made below.
  DeleteRow(s);
  LoadContext(s);
  ASSERT_EQ(BaseRows(*w).size(), 4u);
  Edit(Record(0), Column(0), "Запад");
  p.messages.answers = {MsgAnswer::Yes};
  EXPECT_EQ(Input(), kInputRefused);
  const Strings texts = p.messages.Texts();
  // Two texts this time: the save question, then the duplicate found when the edit is set against
  // the stored records. The cursor, the mark and the file must come out as in the clash within the
  // window.
  ASSERT_EQ(texts.size(), 2u) << testing::PrintToString(texts);
  EXPECT_EQ(texts[1], std::string(kDuplicate) + "ЗАПАД");
  EXPECT_EQ(s.CurRow, Record(0));
  EXPECT_EQ(EditMark(Record(0)), kRowEdited);
  EXPECT_EQ(w->Modified, 1);
  EXPECT_EQ(test::ReadBytes(Path("stock.bdt")), bytes);
}

// ---- an ordinary table, and the base read into its window ----

TEST_F(GeneralInputTest, AnOrdinaryTableGetsItsAddressName) {
  CreateWindowRecord(s, 1);
  okno2* t = s.CurWin;
  t->Name = "Wnd7";
  EXPECT_EQ(Input(), kInputTable);
  ASSERT_TRUE(t->AddrLines);
  EXPECT_EQ(*t->AddrLines, Strings{"NameBl1"});
  *t->AddrLines = {"Other"};
  // A second input must keep address lines that are already there; the name is given only to a
  // table without any.
  EXPECT_EQ(Input(), kInputTable);
  EXPECT_EQ(*t->AddrLines, Strings{"Other"});
  EXPECT_TRUE(windows.sent.empty());
}

TEST_F(GeneralInputTest, AnOpenedBaseIsCaptionedByWhetherItHasRecords) {
  for (bool records : {true, false}) {
    test::ScriptedPlatform p2;
    Session s2(p2);
    ResetRegistry(s2);
    const std::string path = records ? test::DataPath("stock.bdt") : test::DataPath("empty.bdt");
    int code = 0;
    OpenBaseRecords(s2, path, code);
    ASSERT_EQ(code, 0) << path;
    // The caption is looked up by window handle, so the handle must be set before the base is read
    // in.
    s2.CurWin->Handle = kHandle;
    ReadBaseIntoWindow(s2);
    EXPECT_EQ(s2.Shell.Windows[kHandle].Caption, records ? "Read DataBase" : "DB Empty.Input Dates");
    // An opened base without records gets a mode of its own, unlike a new base saved without
    // records, which goes to the editing mode.
    EXPECT_EQ(s2.CurWin->Mode, records ? kModeEditing : kModeOpenedEmpty);
    EXPECT_EQ(s2.CurWin->Name, kBaseWindowName);
  }
}

}  // namespace
}  // namespace velk
