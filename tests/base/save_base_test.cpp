// Saving an open base: changed records stamped, merged and written; the
// window's marks cleared only when the base is on disk, so that a failed
// write keeps every edit and a second save applies it.
#include "base/save_base.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "base/base_file.h"
#include "base/column_notes.h"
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

namespace fs = std::filesystem;
using test::BaseRows;
using test::BaseShape;
using test::BuildBase;

using test::Cp;

// Edits a small base in its window, saves it, and compares the written file and what is left in
// the window with the expected result. Stock builds the base and sets s.CurPath, the path where
// the file is then looked for. EditKey leaves the traces of a key edit, and StampChangedRows runs
// before SaveBase where new dates are wanted. p is declared before s because the session is built
// on it and must be destroyed first.
struct SaveBaseTest : ::testing::Test {
  SaveBaseTest() : s(p), dir(test::TempDir()) {
    p.clock.now = platform::DateTime{2026, 12, 19, 10, 30, 0, 6};
    ResetRegistry(s);
  }
  ~SaveBaseTest() override {
    // With the error code a failed cleanup cannot throw out of the destructor.
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  void Stock(bool records = true) {
    BuildBase(s, {"Склад", "Код", "Кол", "DTNow"}, {"C", "F", "F", "D"},
              records ? std::vector<test::BaseRow>{{1, {"Восток", "1", "10", "01.02.25"}},
                                                   {2, {"", "2", "5", "15.03.25"}},
                                                   {1, {"Запад", "1", "7", "20.11.26"}}}
                      : std::vector<test::BaseRow>{},
              BaseShape{2, kModeEditing, true});
    s.CurPath = dir + "/stock.bdt";
  }
  // The edit of a fixed cell as the table window keeps it.
  void EditKey(uzel* row, uzel* col, const std::string& utf8) {
    // The old text has to be noted before SetCellText replaces it. For a row of index 3 holding
    // "Восток" the note is "#4#9Восток;".
    col->Text += "#" + std::to_string(NodeIndex(row) + 1) + "#9" + GetCellText(row, col) + ";";
    SetCellText(s, Cp(utf8), row, col);
    SetEditMark(row, kRowEdited);
    StoreContext(s);
  }
  std::vector<std::string> FileRows(const std::string& path) { return test::BaseFileRows(path); }
  test::ScriptedPlatform p;
  Session s;
  std::string dir;
};

TEST_F(SaveBaseTest, ChangedRecordsAreStampedMergedWrittenAndTheirMarksCleared) {
  Stock();
  uzel* first = s.TopRow->Next->Next;
  EditKey(first, s.FirstCol, "Юг");
  int code = 5;
  StampChangedRows(s, code);
  EXPECT_EQ(code, 0);
  code = 0;
  SaveBase(s, code);
  ASSERT_EQ(code, 0) << testing::PrintToString(p.messages.Texts());
  EXPECT_EQ(s.CurWin->Name, kBaseWindowName);
  // The new key moves the record behind "Запад", and its second row goes along. Only the edited
  // row takes the clock's date; the row below it keeps 15.03.25.
  EXPECT_EQ(FileRows(dir + "/stock.bdt"),
            (std::vector<std::string>{"Склад|Код|Кол|DTNow", "C|F|F|D", "Запад|1|7|20.11.26", "Юг|1|10|19.12.26",
                                      "|2|5|15.03.25"}));
  for (uzel* r = s.TopRow; r; r = r->Next) EXPECT_EQ(EditMark(r), kRowUnchanged);
  for (uzel* c = s.FirstCol; c; c = c->Next) EXPECT_EQ(c->Text, "");
  EXPECT_EQ(test::BaseViolations(s), "");
}

TEST_F(SaveBaseTest, AFailedWriteKeepsTheEditsAndASecondSaveAppliesThem) {
  Stock();
  okno2* stored = RecordNamed(s, kStoredBaseName);
  const auto storedBefore = BaseRows(*stored);
  // A directory of the same name cannot be opened as a file for writing, so the save fails at the
  // disk.
  fs::create_directory(dir + "/stock.bdt");  // a folder where the file goes
  uzel* first = s.TopRow->Next->Next;
  EditKey(first, s.FirstCol, "Юг");
  const std::string notes(s.FirstCol->Text);
  int code = 0;
  SaveBase(s, code);
  EXPECT_LT(code, 0);
  EXPECT_EQ(p.messages.shown.size(), 1u);
  EXPECT_EQ(s.CurWin->Name, kBaseWindowName);
  EXPECT_EQ(EditMark(first), kRowEdited);
  EXPECT_EQ(s.FirstCol->Text, notes);
  EXPECT_EQ(BaseRows(*stored), storedBefore);
  EXPECT_EQ(test::BaseViolations(s), "");

  fs::remove(dir + "/stock.bdt");
  code = 0;
  SaveBase(s, code);
  ASSERT_EQ(code, 0) << testing::PrintToString(p.messages.Texts());
  const auto rows = FileRows(dir + "/stock.bdt");
  ASSERT_EQ(rows.size(), 5u);
  // The old date stays because StampChangedRows was not called here: SaveBase alone does not
  // stamp. Index 3 follows the names, the types and "Запад".
  EXPECT_EQ(rows[3], "Юг|1|10|01.02.25");
  EXPECT_EQ(EditMark(first), kRowUnchanged);
}

TEST_F(SaveBaseTest, ABaseWithoutRecordsWritesItsDefinitionsOnly) {
  Stock(false);
  int code = 0;
  SaveBase(s, code);
  // The window has no records, so the result is this code instead of 0, yet the names and types
  // rows are still written.
  EXPECT_EQ(code, kSaveDefinitionsOnly);
  EXPECT_EQ(FileRows(dir + "/stock.bdt"), (std::vector<std::string>{"Склад|Код|Кол|DTNow", "C|F|F|D"}));
  EXPECT_EQ(s.CurWin->Name, kBaseWindowName);
}

}  // namespace
}  // namespace velk
