// The table file commands on the real windows, with the dialogs and
// questions scripted: the extension rules of save and save as, the overwrite
// question, the fields a table file keeps, opening a file that is open,
// closing with and without saving, and a window that stays as it was when a
// dialog is cancelled or a write fails.
#include <gtest/gtest.h>

#include <QMdiSubWindow>
#include <QTest>

#include "files/velk_format.h"
#include "model/cp1251.h"
#include "model/editing.h"
#include "model/nodes.h"
#include "shell/file_commands.h"
#include "shell/messages.h"
#include "ui_fixture.h"
#include "support/system_texts.h"

namespace velk::test {
namespace {

using platform::MsgAnswer;
using platform::MsgButtons;
using platform::MsgIcon;
using ui::TMDIChild;

using test::text::kOverwrite;

TEST(SavePathTest, ExtensionRules) {
  const std::pair<std::string, std::string> cases[] = {
      {"/d/report", "/d/report.orv"},          // none: appended
      {"/d/report.txt", "/d/report.orv"},      // another: replaced
      {"/d/report.ORV", "/d/report.ORV"},      // ours in any case: kept
      {"/d/report.Orv", "/d/report.Orv"},
      {"/d/report.orv ", "/d/report.orv "},    // compared with its blanks trimmed
      {"/d/report.txt ", "/d/report.orv"},
      {"/d/report.", "/d/report.orv"},
      {"/d/report.old.txt", "/d/report.old.orv"},  // only the last extension
      {"/data.old/plan", "/data.old/plan.orv"},    // a dot in the folder is not one
  };
  for (const auto& [chosen, saved] : cases) EXPECT_EQ(ui::SavePathFor(chosen), saved) << chosen;
}

// The fields of a window record that a write may touch.
struct Fields {
  std::string Name, FileName;
  int TabNo, ViewCols, ViewRows, NewFlag, Left, Top;
  // Copies the values, so the snapshot stays as it was while a command works on the record.
  // Modified is not among them; the tests check it by itself.
  static Fields Of(const okno2& r) {
    // The values are matched to the members by position. TabNo to Top are all int, so a wrong
    // order would still compile; keep it the same as the declaration.
    return {r.Name, r.FileName, r.TabNo, r.ViewCols, r.ViewRows, r.NewFlag, r.Left, r.Top};
  }
  // The defaulted comparison takes in whatever members the struct has. A field added above is
  // compared at once, so it must be filled in Of as well.
  friend bool operator==(const Fields&, const Fields&) = default;
};

// Helpers for driving the form and looking at the result from three sides: the window, its record
// in the session and the file on disk. Scripted answers must be queued before the command that
// asks for them.
class FileCommandsTest : public StartedShell {
 protected:
  // Relies on NewTable making its window the active one; the pointer returned is that window.
  TMDIChild* NewWindow() {
    form->NewTable();
    return form->ActiveTableWindow();
  }
  okno2* RecordOf(const TMDIChild* w) {
    // The search starts behind FirstWin because the head of the list carries the front window's
    // handle too, as later tests check. Starting at the head would return it in place of the
    // table's own record. Without a match the result is null, which callers here do not test for,
    // so the window must be open.
    for (okno2* r = s.FirstWin->NextWin; r; r = r->NextWin)
      if (r->Handle == w->Handle()) return r;
    return nullptr;
  }
  // Writes `text` into the window's current cell as an edit does.
  void Edit(TMDIChild* w, const std::string& text) {
    // The calls below take the session and not a window, so `w` has to become the current one
    // first. A failed ASSERT leaves this helper, not the test that called it.
    ASSERT_TRUE(w->MakeCurrent());
    LoadContext(s);
    SetCellText(s, text, s.CurRow, s.CurCol);
    StoreContext(s);
    // The cell is changed below the level of the window's key handling, so the flag is set by
    // hand. The close question and the tests of a failed save depend on it.
    s.CurWin->Modified = 1;
    w->SendMessage(ui::kMsgRepaint, ui::kRepaintFull);
  }
  std::string Caption(const TMDIChild* w) { return s.Shell.Windows[w->Handle()].Caption; }
  // TabNo counts from 1 and Tabs from 0, so tab 2 is Tabs[1]. A window without a tab has TabNo 0
  // and must not be passed in, since the index would wrap round.
  std::string TabCaption(const okno2* r) { return s.Shell.Tabs[static_cast<std::size_t>(r->TabNo - 1)].Caption; }
  // Reads a table file into a fresh record (dropped again) and returns its lines.
  std::vector<std::string> FileLines(const std::string& path, okno2* header = nullptr) {
    // CreateWindowRecord makes the new record the current one. The former one is kept here and put
    // back at the end, so that reading a file in the middle of a test does not change which table
    // is current.
    okno2* const keep = s.CurWin;
    CreateWindowRecord(s, 1);
    okno2* rec = s.CurWin;
    std::vector<std::string> lines;
    // A read that fails gives no lines and leaves `header` untouched, so a missing or damaged file
    // shows up as a difference from the table's lines.
    if (ReadVelkFile(s, path) == kReadOk) {
      lines = Lines(*rec);
      if (header) {
        header->Name = rec->Name;
        header->TabNo = rec->TabNo;
        header->NewFlag = rec->NewFlag;
        header->ViewCols = rec->ViewCols;
        header->ViewRows = rec->ViewRows;
      }
    }
    // The record is dropped by name. It gets one of its own first, because the read may have given
    // it the name in the file, which is empty for a saved table.
    rec->Name = "dropped";
    char op = 'O';
    WinListOp(s, op, "dropped", nullptr);
    s.CurWin = keep;
    return lines;
  }
  void Close() {
    // The events are processed after the command so that whatever the close has posted is done
    // before the test looks at the windows.
    form->FileClose1->trigger();
    QApplication::processEvents();
  }
  // Compares pointers without following them, so it may be asked about a window that has already
  // been destroyed.
  bool IsOpen(const TMDIChild* w) {
    const std::vector<TMDIChild*> all = form->TableWindows();
    return std::find(all.begin(), all.end(), w) != all.end();
  }
  // A path that cannot be written: its folder is a plain file.
  std::string Unwritable() {
    // A file in the place of a folder stops root as well, which permission bits would not do.
    WriteBytes(dir + "/plain.txt", "x");
    return dir + "/plain.txt/t.orv";
  }
};

TEST_F(FileCommandsTest, FirstSaveOfANewTableAsksForTheNameAndBindsTheWindow) {
  const std::pair<std::string, std::string> cases[] = {
      {"report", "report.orv"}, {"report.txt", "report.orv"}, {"REPORT.ORV", "REPORT.ORV"}};
  for (const auto& [chosen, saved] : cases) {
    TMDIChild* w = NewWindow();
    okno2* rec = RecordOf(w);
    Edit(w, "abc");
    const std::string name = rec->Name;
    const int tab = rec->TabNo, cols = rec->ViewCols, rows = rec->ViewRows;
    // A table that has never been saved carries 26 here, and the first successful save sets it to
    // 0. The tests of cancelled and failed saves look for 26 to see that the table still counts as
    // new.
    ASSERT_EQ(rec->NewFlag, 26);
    p.dialogs.answers.push_back(dir + "/" + chosen);
    form->FileSave1->trigger();

    const std::string path = dir + "/" + saved;
    EXPECT_EQ(p.dialogs.shown.back().filter, "ORV Files (*.orv)");
    EXPECT_TRUE(p.dialogs.shown.back().save);
    EXPECT_EQ(rec->FileName, path) << chosen;
    EXPECT_EQ(Caption(w), saved);
    EXPECT_EQ(w->windowTitle().toStdString(), saved);
    EXPECT_EQ(TabCaption(rec), saved);
    EXPECT_EQ(s.DisplayName, saved);
    EXPECT_EQ(rec->Modified, 0);
    EXPECT_EQ(rec->NewFlag, 0);
    EXPECT_EQ(s.CreateMode, kAdoptRecord);
    // The window keeps its name, tab and view; the file has no name, no tab
    // and the pixel client size as its view.
    EXPECT_EQ(rec->Name, name);
    EXPECT_EQ(rec->TabNo, tab);
    EXPECT_EQ(rec->ViewCols, cols);
    EXPECT_EQ(rec->ViewRows, rows);
    okno2 header;
    EXPECT_EQ(FileLines(path, &header), Lines(*rec));
    EXPECT_EQ(header.Name, "");
    EXPECT_EQ(header.NewFlag, 0);
    EXPECT_EQ(header.ViewCols, rec->ClientW);
    EXPECT_EQ(header.ViewRows, rec->ClientH);
  }
}

TEST_F(FileCommandsTest, LaterSavesWriteTheBoundFileWithoutADialog) {
  // The example is opened and closed again before its copy is opened, so the edit and the save
  // below touch the copy in the test's folder and not the example itself.
  TMDIChild* w = OpenFile(ExamplePath("sample.orv"));
  WriteBytes(dir + "/t.orv", ReadBytes(ExamplePath("sample.orv")));
  form->CloseActiveTable();
  w = OpenFile(dir + "/t.orv");
  Edit(w, "new text");
  form->Save->trigger();
  EXPECT_TRUE(p.dialogs.shown.empty());
  EXPECT_TRUE(p.messages.shown.empty());
  EXPECT_EQ(FileLines(dir + "/t.orv"), Lines(*RecordOf(w)));
  EXPECT_EQ(RecordOf(w)->Modified, 0);
}

TEST_F(FileCommandsTest, OverwriteQuestion) {
  struct Case {
    MsgAnswer answer;
    bool written;
  } cases[] = {{MsgAnswer::Yes, true}, {MsgAnswer::No, false}, {MsgAnswer::Cancel, false}};
  for (const Case& c : cases) {
    const std::string path = dir + "/old.orv";
    // Written afresh for each answer, since the Yes case leaves a table in this file.
    WriteBytes(path, "the old file");
    TMDIChild* w = NewWindow();
    okno2* rec = RecordOf(w);
    Edit(w, "abc");
    const std::string caption = Caption(w);
    // The beeps add up over the cases, so the count before the save is needed to see that the
    // question adds exactly one.
    const int beeps = p.desktop.beeps;
    p.messages.shown.clear();
    p.dialogs.answers.push_back(dir + "/old.txt");  // becomes old.orv
    p.messages.answers.push_back(c.answer);
    form->SaveActiveTable();

    ASSERT_EQ(p.messages.shown.size(), 1u);
    EXPECT_EQ(p.messages.shown[0].text, kOverwrite);
    EXPECT_EQ(p.messages.shown[0].icon, MsgIcon::Warning);
    EXPECT_EQ(p.messages.shown[0].buttons, MsgButtons::YesNoCancel);
    EXPECT_EQ(p.desktop.beeps, beeps + 1);
    if (c.written) {
      EXPECT_EQ(FileLines(path), Lines(*rec));
      EXPECT_EQ(rec->FileName, path);
      EXPECT_EQ(Caption(w), "old.orv");
      EXPECT_EQ(rec->Modified, 0);
    } else {
      // Nothing written and nothing changed.
      EXPECT_EQ(ReadBytes(path), "the old file");
      EXPECT_EQ(rec->FileName, "");
      EXPECT_EQ(Caption(w), caption);
      EXPECT_EQ(rec->Modified, 1);
      EXPECT_EQ(rec->NewFlag, 26);
    }
  }
}

TEST_F(FileCommandsTest, CancelledSaveDialogWritesAndChangesNothing) {
  TMDIChild* w = NewWindow();
  okno2* rec = RecordOf(w);
  Edit(w, "abc");
  const std::string caption = Caption(w);
  const std::string tab = TabCaption(rec);
  p.dialogs.answers.push_back(std::nullopt);
  form->SaveActiveTable();
  EXPECT_EQ(p.dialogs.shown.size(), 1u);
  EXPECT_EQ(rec->FileName, "");
  EXPECT_EQ(Caption(w), caption);
  EXPECT_EQ(TabCaption(rec), tab);
  EXPECT_EQ(rec->Modified, 1);
  EXPECT_EQ(rec->NewFlag, 26);
  // The whole folder is searched, because a file written in spite of the cancel could have any
  // name.
  for (const auto& e : std::filesystem::directory_iterator(dir))
    EXPECT_NE(e.path().extension(), ".orv") << e.path();
}

TEST_F(FileCommandsTest, SaveAsWritesACopyAndTheTableStaysBoundToItsFile) {
  WriteBytes(dir + "/t.orv", ReadBytes(ExamplePath("sample.orv")));
  const std::string before = ReadBytes(dir + "/t.orv");
  TMDIChild* w = OpenFile(dir + "/t.orv");
  okno2* rec = RecordOf(w);
  Edit(w, "changed");
  const std::string name = rec->Name;
  const int tab = rec->TabNo, cols = rec->ViewCols, rows = rec->ViewRows;
  p.dialogs.answers.push_back(dir + "/copy.txt");
  form->SaveAs1->trigger();

  EXPECT_EQ(p.dialogs.shown.back().filter, "ORV Files (*.orv|*.ORV");
  EXPECT_EQ(FileLines(dir + "/copy.orv"), Lines(*rec));
  // The edit went into the copy alone: the bound file still has its former bytes, yet the table
  // counts as saved.
  EXPECT_EQ(ReadBytes(dir + "/t.orv"), before);
  EXPECT_EQ(rec->FileName, dir + "/t.orv");
  EXPECT_EQ(Caption(w), "t.orv");
  EXPECT_EQ(TabCaption(rec), "t.orv");
  EXPECT_EQ(rec->Name, name);
  EXPECT_EQ(rec->TabNo, tab);
  EXPECT_EQ(rec->ViewCols, cols);
  EXPECT_EQ(rec->ViewRows, rows);
  EXPECT_EQ(rec->Modified, 0);

  // The next save writes the former file, without a dialog.
  Edit(w, "again");
  form->SaveActiveTable();
  // The single dialog is the one from save as. After this save t.orv holds "again" while copy.orv
  // still holds "changed", so the two files differ.
  EXPECT_EQ(p.dialogs.shown.size(), 1u);
  EXPECT_EQ(FileLines(dir + "/t.orv"), Lines(*rec));
  EXPECT_NE(FileLines(dir + "/copy.orv"), Lines(*rec));
}

TEST_F(FileCommandsTest, SaveAsOverAnExistingFileAsksFirst) {
  // The name chosen becomes another one by the extension rule: that file is
  // not overwritten without the question.
  WriteBytes(dir + "/keep.orv", "keep me");
  TMDIChild* w = NewWindow();
  Edit(w, "abc");
  p.dialogs.answers.push_back(dir + "/keep.txt");
  p.messages.answers.push_back(MsgAnswer::No);
  form->SaveActiveTableAs();
  // The one message is the question. An error or a second question would make the list longer and
  // fail the comparison.
  EXPECT_EQ(p.messages.Texts(), std::vector<std::string>{kOverwrite});
  EXPECT_EQ(ReadBytes(dir + "/keep.orv"), "keep me");
  EXPECT_EQ(RecordOf(w)->Modified, 1);
}

TEST_F(FileCommandsTest, FailedWriteShowsTheSystemErrorAndLeavesTheWindowAsItWas) {
  struct Case {
    const char* what;
    bool bound;  // the window has a file already (else the dialog names one)
  } cases[] = {{"save of a new table", false}, {"save of a bound table", true}};
  for (const Case& c : cases) {
    TMDIChild* w = NewWindow();
    okno2* rec = RecordOf(w);
    Edit(w, "abc");
    if (c.bound) rec->FileName = Unwritable();
    else p.dialogs.answers.push_back(Unwritable());
    // Taken after FileName is set for the bound case, so the comparison below also demands that
    // the failed save keeps that name.
    const Fields was = Fields::Of(*rec);
    const std::string caption = Caption(w);
    p.messages.shown.clear();
    form->SaveActiveTable();

    ASSERT_EQ(p.messages.shown.size(), 1u) << c.what;
    EXPECT_EQ(p.messages.shown[0].icon, MsgIcon::Error);
    EXPECT_NE(p.messages.shown[0].text.find("Not a directory"), std::string::npos) << p.messages.shown[0].text;
    EXPECT_TRUE(IsOpen(w));
    EXPECT_EQ(rec->Modified, 1);
    EXPECT_EQ(Fields::Of(*rec), was) << c.what;
    EXPECT_EQ(Caption(w), caption);
  }
}

TEST_F(FileCommandsTest, CloseAsksAboutAChangedTable) {
  struct Case {
    const char* what;
    bool bound;                             // the table has its file
    std::vector<MsgAnswer> answers;         // the close question, then the overwrite question
    std::vector<std::optional<std::string>> dialogs;
    bool closes;
    std::string written;                    // the file holding the table afterwards ("" none)
  } cases[] = {
      {"Cancel keeps it", true, {MsgAnswer::Cancel}, {}, false, ""},
      {"No closes without saving", true, {MsgAnswer::No}, {}, true, ""},
      {"Yes saves to its file", true, {MsgAnswer::Yes}, {}, true, "t.orv"},
      {"Yes asks for the name of a new table", false, {MsgAnswer::Yes}, {"named.txt"}, true, "named.orv"},
      {"a cancelled dialog keeps it", false, {MsgAnswer::Yes}, {std::nullopt}, false, ""},
      {"No to overwriting keeps it", false, {MsgAnswer::Yes, MsgAnswer::No}, {"t"}, false, ""},
      {"Cancel to overwriting keeps it", false, {MsgAnswer::Yes, MsgAnswer::Cancel}, {"t"}, false, ""},
      {"Yes to overwriting saves", false, {MsgAnswer::Yes, MsgAnswer::Yes}, {"t"}, true, "t.orv"},
  };
  // A case runs from fresh files to a closed window. For the name "t", the dialog gives dir/t, the
  // extension rule makes it t.orv, and that file exists, so the overwrite question follows and
  // takes the second answer.
  for (const Case& c : cases) {
    const std::string original = ReadBytes(ExamplePath("sample.orv"));
    WriteBytes(dir + "/t.orv", original);
    // An earlier case leaves this file behind; it would spoil the check that nothing was written.
    std::filesystem::remove(dir + "/named.orv");
    TMDIChild* w = c.bound ? OpenFile(dir + "/t.orv") : NewWindow();
    Edit(w, "edited");
    // Lines and caption are taken before the close, because the record may be gone afterwards.
    const std::vector<std::string> table = Lines(*RecordOf(w));
    const std::string caption = Caption(w);
    p.messages.shown.clear();
    p.dialogs.shown.clear();
    for (MsgAnswer a : c.answers) p.messages.answers.push_back(a);
    // An empty entry is passed on as it is and stands for a cancelled dialog; a name is placed in
    // the test's folder.
    for (const auto& d : c.dialogs) p.dialogs.answers.push_back(d ? std::optional(dir + "/" + *d) : std::nullopt);
    Close();

    ASSERT_FALSE(p.messages.shown.empty()) << c.what;
    EXPECT_EQ(p.messages.shown[0].text, "Сохранить изменения в " + caption + "?") << c.what;
    EXPECT_EQ(p.messages.shown[0].icon, MsgIcon::Confirmation);
    EXPECT_EQ(p.messages.shown[0].buttons, MsgButtons::YesNoCancel);
    // As many messages as answers means that no question was left out and no error was added.
    EXPECT_EQ(p.messages.shown.size(), c.answers.size()) << c.what;
    EXPECT_EQ(p.dialogs.shown.size(), c.dialogs.size()) << c.what;
    EXPECT_EQ(IsOpen(w), !c.closes) << c.what;
    if (!c.written.empty()) {
      EXPECT_EQ(FileLines(dir + "/" + c.written), table) << c.what;
    } else {
      EXPECT_EQ(ReadBytes(dir + "/t.orv"), original) << c.what;
      EXPECT_FALSE(std::filesystem::exists(dir + "/named.orv")) << c.what;
    }
    if (!c.closes) {
      EXPECT_EQ(RecordOf(w)->Modified, 1) << c.what;
      EXPECT_EQ(Caption(w), caption) << c.what;
      EXPECT_EQ(Lines(*RecordOf(w)), table) << c.what;
      // The window is closed without saving, so that the next case does not start with a changed
      // table still open.
      p.messages.answers = {MsgAnswer::No};
      Close();
      EXPECT_FALSE(IsOpen(w)) << c.what;
    }
  }
}

TEST_F(FileCommandsTest, CloseOfAnUnchangedTableAsksNothing) {
  TMDIChild* a = OpenFile(ExamplePath("sample.orv"));
  // Closes through the button, where the other tests use the menu command.
  form->ClosBth->click();
  QApplication::processEvents();
  EXPECT_FALSE(IsOpen(a));
  EXPECT_TRUE(p.messages.shown.empty());
}

TEST_F(FileCommandsTest, SaveOnCloseKeepsTheViewInCharacters) {
  WriteBytes(dir + "/t.orv", ReadBytes(ExamplePath("sample.orv")));
  TMDIChild* w = OpenFile(dir + "/t.orv");
  okno2* rec = RecordOf(w);
  Edit(w, "edited");
  // Worked out before the close, while the record is there. With a client width of 500 and
  // characters 8 wide, (500 - 16) / 8 gives 60 columns. An ordinary save puts the client size in
  // pixels into the same two fields.
  const int cols = (rec->ClientW - 16) / s.CharWidth, rows = (rec->ClientH - 16) / s.LineHeight;
  p.messages.answers.push_back(MsgAnswer::Yes);
  Close();
  okno2 header;
  FileLines(dir + "/t.orv", &header);
  EXPECT_EQ(header.ViewCols, cols);
  EXPECT_EQ(header.ViewRows, rows);
  EXPECT_EQ(header.TabNo, 0);
}

TEST_F(FileCommandsTest, FailedWriteOnCloseKeepsTheWindowOpenAndChanged) {
  TMDIChild* w = NewWindow();
  okno2* rec = RecordOf(w);
  Edit(w, "abc");
  const std::string caption = Caption(w);
  const int tab = rec->TabNo, cols = rec->ViewCols, rows = rec->ViewRows;
  p.messages.answers.push_back(MsgAnswer::Yes);
  p.dialogs.answers.push_back(Unwritable());
  Close();
  // The first message is the close question, the second the error of the write.
  ASSERT_EQ(p.messages.shown.size(), 2u);
  EXPECT_EQ(p.messages.shown[1].icon, MsgIcon::Error);
  EXPECT_TRUE(IsOpen(w));
  EXPECT_EQ(rec->Modified, 1);
  EXPECT_EQ(rec->FileName, "");
  EXPECT_EQ(rec->NewFlag, 26);
  EXPECT_EQ(rec->TabNo, tab);
  // A save on close puts other view sizes and no tab into the file. After a failure the record
  // must still have its own, as the window lives on.
  EXPECT_EQ(rec->ViewCols, cols);
  EXPECT_EQ(rec->ViewRows, rows);
  EXPECT_EQ(Caption(w), caption);
}

TEST_F(FileCommandsTest, OpeningAFileThatIsOpenSwitchesToItsWindow) {
  // A new table saved under a name is that file's window.
  TMDIChild* saved = NewWindow();
  p.dialogs.answers.push_back(dir + "/mine");
  form->SaveActiveTable();
  // A second table is brought to the front, so that the switch back to the first can be seen.
  TMDIChild* other = OpenFile(ExamplePath("sample.orv"));
  ASSERT_EQ(form->ActiveTableWindow(), other);
  const std::size_t windows = form->TableWindows().size();
  p.dialogs.answers.push_back(dir + "/mine.orv");
  form->FileOpen1->trigger();
  EXPECT_EQ(form->ActiveTableWindow(), saved);
  EXPECT_EQ(form->TableWindows().size(), windows);
  EXPECT_EQ(s.CurWin, RecordOf(saved));
  EXPECT_EQ(s.FirstWin->Handle, saved->Handle());
  // ActiveTab counts from 0 and TabNo from 1. Window, current record, list head and tab have to
  // agree after the switch.
  EXPECT_EQ(s.Shell.ActiveTab, RecordOf(saved)->TabNo - 1);
  EXPECT_EQ(p.dialogs.shown.back().filter, "ORV Files (*.orv|*.ORV|*.bdt|*.BDT");
}

TEST_F(FileCommandsTest, OpenedBaseFileInADottedFolderIsBoundToATableNameBesideIt) {
  std::filesystem::create_directory(dir + "/data.old");
  WriteBytes(dir + "/data.old/plan.bdt", ReadBytes(DataPath("base.bdt")));
  TMDIChild* w = OpenFile(dir + "/data.old/plan.bdt");
  ASSERT_NE(w, nullptr);
  // The extension is replaced by ".ORV" in capitals, and the dot in the folder's name is left
  // alone.
  EXPECT_EQ(RecordOf(w)->FileName, dir + "/data.old/plan.ORV");
  EXPECT_EQ(Caption(w), "plan.ORV");
  EXPECT_EQ(s.DisplayName, "plan.ORV");
  // Saving writes the table file next to the base file, which stays.
  const std::string base = ReadBytes(dir + "/data.old/plan.bdt");
  Edit(w, "x");
  form->SaveActiveTable();
  EXPECT_TRUE(std::filesystem::exists(dir + "/data.old/plan.ORV"));
  EXPECT_EQ(ReadBytes(dir + "/data.old/plan.bdt"), base);
}

TEST_F(FileCommandsTest, OpenBaseModeOnlyChoosesTheFile) {
  s.OpenBaseMode = 1;
  p.dialogs.answers.push_back(DataPath("base.bdt"));
  form->OpenTableDialog();
  EXPECT_EQ(p.dialogs.shown.back().filter, "BDT Files *.bdt|*.BDT");
  // The choice ends up in CurPath and no window is opened. The mode stays on after a successful
  // choice.
  EXPECT_EQ(s.CurPath, DataPath("base.bdt"));
  EXPECT_TRUE(form->TableWindows().empty());
  EXPECT_EQ(s.OpenBaseMode, 1);
  // A cancelled dialog ends the mode.
  form->OpenTableDialog();
  // No answer was queued for the second dialog, which therefore counts as cancelled.
  EXPECT_EQ(s.OpenBaseMode, 0);
  EXPECT_TRUE(form->TableWindows().empty());
}

TEST_F(FileCommandsTest, TabsAreTheLowestFreeNumbersAndAClosedWindowGivesItsBack) {
  TMDIChild* a = NewWindow();
  TMDIChild* b = NewWindow();
  TMDIChild* c = NewWindow();
  EXPECT_EQ(RecordOf(a)->TabNo, 1);
  EXPECT_EQ(RecordOf(b)->TabNo, 2);
  EXPECT_EQ(RecordOf(c)->TabNo, 3);
  EXPECT_EQ(TabCaption(RecordOf(b)), "New T" + std::to_string(b->Handle()));
  // Closing b frees tab 2 (its sheet is hidden) and the next window takes it.
  form->MdiArea->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(b->parentWidget()));
  // The command closes the active window, so `b` had to be activated first; `c`, the newest, would
  // have gone otherwise.
  Close();
  EXPECT_FALSE(IsOpen(b));
  // Another window is the front one and its record the current one.
  TMDIChild* front = form->ActiveTableWindow();
  // Which of the two comes to the front is left open; what follows is checked against the one that
  // did.
  ASSERT_TRUE(front == a || front == c);
  EXPECT_EQ(s.CurWin, RecordOf(front));
  EXPECT_EQ(s.FirstWin->Handle, front->Handle());
  EXPECT_EQ(s.Shell.ActiveTab, RecordOf(front)->TabNo - 1);
  EXPECT_FALSE(s.Shell.Tabs[1].Visible);
  EXPECT_FALSE(form->PageControl1->isTabVisible(1));
  EXPECT_EQ(s.Shell.TabSet, (std::set<int>{1, 3}));
  TMDIChild* d = NewWindow();
  EXPECT_EQ(RecordOf(d)->TabNo, 2);
  EXPECT_TRUE(s.Shell.Tabs[1].Visible);
}

TEST_F(FileCommandsTest, WithAllTwentyFourTabsInUseAWindowGetsNone) {
  // The numbers are taken directly in the set, which spares opening 24 windows.
  for (int n = 1; n <= 24; ++n) s.Shell.TabSet.insert(n);
  EXPECT_EQ(form->NextFreeTab(), -1);
  TMDIChild* w = NewWindow();
  // NextFreeTab reports -1 when nothing is free, but the record gets 0, the value for no tab.
  EXPECT_EQ(RecordOf(w)->TabNo, 0);
  EXPECT_EQ(s.Shell.TabSet.size(), 24u);
  s.Shell.TabSet.erase(7);
  // Asking also reserves: the call returns the freed 7 and puts it back into the set, so it must
  // not be used just to look.
  EXPECT_EQ(form->NextFreeTab(), 7);
  EXPECT_TRUE(s.Shell.TabSet.count(7));
}

}  // namespace
}  // namespace velk::test
