// The checks a save runs over the base window, and the write of a base: each
// fault stops with its message and the cursor on the cell concerned; a sound
// base passes, written and read back as it was.
#include "base/base_checks.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

#include "base/base_file.h"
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

using test::Cp;

// Store, item number, name, amount, date; the window shows all records.
std::vector<BaseRow> Stock() {
  // The leading number is the column a record starts from. With 2, Гайки leaves its store cell
  // blank and counts as a second item under Восток; Запад starts from 1 and so opens a new store.
  return {{1, {"Восток", "1", "Болты", "10", "01.02.25"}},
          {2, {"", "2", "Гайки", "1234,5", "15.03.25"}},
          {1, {"Запад", "1", "Винты", "7", "20.11.26"}}};
}

void StockBase(Session& s, std::vector<BaseRow> records = Stock()) {
  BuildBase(s, {"Склад", "Код", "Товар", "Кол", "Дата"}, {"C", "F", "C", "$", "D"}, records,
            BaseShape{2, kModeEditing, true});
}

// The body row of the window that holds record row `i` (0: the first record).
uzel* Record(Session& s, int i) {
  // Records begin two rows below the names row, after the types row. This holds only while TopRow
  // is still the names row, and `i` must not exceed the records present, since the walk has no end
  // check.
  uzel* r = s.TopRow->Next->Next;
  while (i-- > 0) r = r->Next;
  return r;
}

uzel* Column(Session& s, int i) {
  uzel* c = s.FirstCol;
  while (i-- > 0) c = c->Next;
  return c;
}

// Keeps `old` as the value a cell held before its edit, as the table window
// does on the first change of a fixed-column cell.
void NoteOld(uzel* row, uzel* col, const std::string& old) {
  // An entry reads "#row number#9old value;", the number being one more than the row's index. For
  // the first record, index 2, with old value "1", that is "#3#91;". Entries are appended, so one
  // column can hold notes for several rows.
  col->Text += "#" + std::to_string(NodeIndex(row) + 1) + "#9" + Cp(old) + ";";
  // The note look-up depends on this mark: a row marked inserted has no notes, whatever the column
  // text says.
  SetEditMark(row, kRowEdited);
}

TEST(BaseChecksTest, EachFaultStopsWithItsMessageAndTheCursorOnTheCell) {
  struct Case {
    const char* what;
    int row, col;          // the cell to change (record row, column)
    const char* text;      // its new text (UTF-8)
    const char* old;       // the value kept in the notes, or null
    std::string message;   // the message expected
    int cursorRow, cursorCol;
    const char* after;     // the cell's text after the check
  };
  // Text keys are compared in upper case, so "восток" meets "Восток" and the message quotes
  // "ВОСТОК", while the cell keeps what was typed. Number keys are compared by value, so "1,0"
  // meets "1" under the same store. Only the formula case has a note, and there the refused text
  // gives way to the kept "1".
  const std::vector<Case> cases = {
      {"an empty root value", 2, 0, "", nullptr, kRootValueRequired, 2, 0, ""},
      {"two records with the same text key, letter case aside", 2, 0, "восток", nullptr,
       std::string(kDuplicateKey) + "ВОСТОК", 2, 0, "восток"},
      {"two sub-nodes with the same number under one parent", 1, 1, "1,0", nullptr,
       std::string(kDuplicateKey) + "1,0", 1, 1, "1,0"},
      {"a number key that is no number", 1, 1, "два", nullptr, kKeyNotANumber, 1, 1, "два"},
      {"a formula in the last fixed column", 0, 1, "Кол+Кол", "1", kColumnFormulaRefused, 0, 1, "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::ScriptedPlatform p;
    Session s(p);
    ResetRegistry(s);
    StockBase(s);
    uzel* row = Record(s, c.row);
    uzel* col = Column(s, c.col);
    if (c.old) NoteOld(row, col, c.old);
    SetCellText(s, Cp(c.text), row, col);
    StoreContext(s);
    EXPECT_FALSE(CheckBaseValues(s));
    EXPECT_EQ(p.messages.Texts(), std::vector<std::string>{c.message});
    EXPECT_EQ(s.CurRow, Record(s, c.cursorRow));
    EXPECT_EQ(s.CurCol, Column(s, c.cursorCol));
    EXPECT_EQ(Cp1251ToUtf8(GetCellText(row, col)), c.after);
    // A refused save must still leave the window and the stored sheet consistent with each other.
    EXPECT_EQ(test::BaseViolations(s), "");
  }
}

TEST(BaseChecksTest, AFormulaTypedOverANumberRootComesBackFromTheNotes) {
  test::ScriptedPlatform p;
  Session s(p);
  ResetRegistry(s);
  // Both columns are numbers here, so the root cell can be given a formula naming the other
  // column.
  BuildBase(s, {"Ном", "Кол"}, {"F", "F"}, {{1, {"1", "5"}}, {1, {"2", "6"}}}, BaseShape{1, kModeEditing, true});
  uzel* row = Record(s, 1);
  NoteOld(row, s.FirstCol, "2");
  SetCellText(s, Cp("Кол+1"), row, s.FirstCol);
  StoreContext(s);
  EXPECT_FALSE(CheckBaseValues(s));
  EXPECT_EQ(p.messages.Texts(), std::vector<std::string>{kRootFormulaRefused});
  EXPECT_EQ(GetCellText(row, s.FirstCol), "2");
  EXPECT_EQ(s.CurRow, row);
  // Restoring uses the note up; an entry left behind would still offer an old value for this row.
  EXPECT_EQ(s.FirstCol->Text, "");
  EXPECT_EQ(test::BaseViolations(s), "");
}

TEST(BaseChecksTest, ASoundBasePassesAndItsNumbersTakeTheMoneyForm) {
  test::ScriptedPlatform p;
  Session s(p);
  ResetRegistry(s);
  // The same item number under two stores is no duplicate.
  StockBase(s);
  EXPECT_TRUE(CheckBaseValues(s)) << testing::PrintToString(p.messages.Texts());
  EXPECT_TRUE(p.messages.Texts().empty());
  EXPECT_EQ(s.CurRow, s.TopRow->Next);
  EXPECT_EQ(s.CurCol, s.FirstCol);
  const auto rows = BaseRows(*s.CurWin);
  // The five rows are the names, the types and three records, so index 3 is the second record. Its
  // amount "1234,5" becomes "1 234,50" and its item number "2" becomes "2,00".
  ASSERT_EQ(rows.size(), 5u);
  // Number keys are numbers too: they take the money form as well.
  EXPECT_EQ(rows[3], "|2,00|Гайки|1 234,50|15.03.25");
  EXPECT_EQ(test::BaseViolations(s), "");
}

TEST(BaseChecksTest, AValueThatIsNoDateStopsTheSaveWithItsRecordsPlace) {
  test::ScriptedPlatform p;
  Session s(p);
  ResetRegistry(s);
  // "31.02.25" has the form of a date but names no day of the calendar. The first record's date is
  // valid, so the cursor has to land on the second.
  BuildBase(s, {"Имя", "Дата", "Кол"}, {"C", "D", "F"}, {{1, {"a", "01.02.25", "1"}}, {1, {"b", "31.02.25", "2"}}},
            BaseShape{1, kModeEditing, true});
  EXPECT_FALSE(CheckBaseValues(s));
  ASSERT_EQ(p.messages.shown.size(), 1u);
  EXPECT_EQ(s.CurRow, Record(s, 1));
  EXPECT_EQ(s.CurCol, Column(s, 1));
}

TEST(BaseChecksTest, ABaseWithoutRecordsPassesEveryCheck) {
  test::ScriptedPlatform p;
  Session s(p);
  ResetRegistry(s);
  StockBase(s, {});
  // A starting value other than 0 shows that the call itself sets the code on success.
  int code = 5;
  FillMissingValues(s, code);
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(CheckBaseValues(s));
  EXPECT_TRUE(p.messages.Texts().empty());
  EXPECT_EQ(test::BaseViolations(s), "");
}

TEST(BaseChecksTest, EmptyInnerKeysBecomeUnknownButComputedColumnsStayEmpty) {
  test::ScriptedPlatform p;
  Session s(p);
  ResetRegistry(s);
  // Three fixed columns: a group, a computed sum over its node, an item.
  BuildBase(s, {"Группа", "Итог", "Ном", "A"}, {"C", "F", "F", "F"},
            {{1, {"g1", "A+A", "1", "1"}}, {3, {"", "", "", "2"}}, {1, {"g2", "", "", "3"}}},
            BaseShape{3, kModeEditing, true});
  int code = 5;
  FillMissingValues(s, code);
  EXPECT_EQ(code, 0);
  const auto rows = BaseRows(*s.CurWin);
  ASSERT_EQ(rows.size(), 5u);
  // "A+A" in the first record makes the second column computed, so its blanks stay blank in the
  // records below. The blanks in the third column become "?". The second record's group also stays
  // blank, because that record starts from column 3 and belongs to g1.
  EXPECT_EQ(rows[2], "g1|A+A|1|1");
  EXPECT_EQ(rows[3], "||?|2");
  EXPECT_EQ(rows[4], "g2||?|3");
  EXPECT_EQ(test::BaseViolations(s), "");
}

TEST(BaseChecksTest, AFormulaBelowTheFirstRecordOfAnInnerColumnIsPutBack) {
  test::ScriptedPlatform p;
  Session s(p);
  ResetRegistry(s);
  BuildBase(s, {"Группа", "Итог", "Ном", "A"}, {"C", "F", "F", "F"},
            {{1, {"g1", "A+A", "1", "1"}}, {1, {"g2", "", "2", "3"}}}, BaseShape{3, kModeEditing, true});
  uzel* row = Record(s, 1);
  uzel* col = Column(s, 1);
  // An empty old value is still a note: the entry ends right after "#9", and restoring it clears
  // the cell.
  NoteOld(row, col, "");
  SetCellText(s, Cp("A*A"), row, col);
  StoreContext(s);
  EXPECT_FALSE(CheckBaseValues(s));
  EXPECT_EQ(p.messages.Texts(), std::vector<std::string>{kColumnFormulaRefused});
  EXPECT_EQ(GetCellText(row, col), "");
  // The cursor goes to the first record, the one that may hold this column's formula, and not to
  // the row where the refused one was typed.
  EXPECT_EQ(s.CurRow, Record(s, 0));
  EXPECT_EQ(test::BaseViolations(s), "");
}

// ---- writing a base ----

struct TempDir {
  std::filesystem::path path;
  TempDir() {
    // mkdtemp writes the chosen name over the X's, so it needs a writable array.
    char tmpl[] = "/tmp/velk-base-XXXXXX";
    path = mkdtemp(tmpl);
  }
  ~TempDir() {
    std::error_code ec;
    // A test may have taken away write permission on the folder, and then its entries could not be
    // removed. The error_code forms keep the destructor from throwing.
    std::filesystem::permissions(path, std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(path, ec);
  }
};

// A missing file reads as an empty string, so a comparison with "old" fails for it too.
std::string ReadAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

okno2* StoredSheet(Session& s) {
  for (okno2* w = s.FirstWin; w; w = w->NextWin)
    if (w->Name == kStoredBaseName) return w;
  return nullptr;
}

TEST(WriteBaseTest, AWrittenBaseReadsBackAsItWas) {
  TempDir dir;
  test::ScriptedPlatform p;
  Session s(p);
  ResetRegistry(s);
  StockBase(s);
  okno2* stored = StoredSheet(s);
  const auto before = BaseRows(*stored);
  stored->FileName = (dir.path / "stock.bdt").string();
  // A tab number other than 0 lets the read-back below show that it does not come back with the
  // file.
  stored->TabNo = 3;
  s.CurWin = stored;
  // The session's row and column pointers must follow the change of CurWin, or they would still
  // belong to the base window.
  LoadContext(s);
  int code = 5;
  WriteBase(s, code);
  ASSERT_EQ(code, 0) << testing::PrintToString(p.messages.Texts());
  EXPECT_EQ(stored->FileName, (dir.path / "stock.bdt").string());
  EXPECT_EQ(s.CurPath, stored->FileName);

  // A fresh session makes the file the only source of what is read back.
  test::ScriptedPlatform p2;
  Session s2(p2);
  ResetRegistry(s2);
  s2.CurPath = (dir.path / "stock.bdt").string();
  ReadBaseFile(s2, code);
  ASSERT_EQ(code, 0);
  EXPECT_EQ(s2.CurWin->Name, kStoredBaseName);
  EXPECT_EQ(s2.CurWin->TabNo, 0);
  EXPECT_EQ(BaseRows(*s2.CurWin), before);
}

TEST(WriteBaseTest, ARefusedWriteLeavesTheOldFileAndTheSheetAsTheyWere) {
  struct Case {
    const char* what;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"a record that is no stored base", kBaseNotUpdated},
      {"no path", kBaseNoPath},
      {"a row without its border", kBaseBadFormat},
      {"a folder the write may not enter", ""},
      {"a folder where the file was expected", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const auto file = dir.path / "stock.bdt";
    const std::string what = c.what;
    const bool folder = what == "a folder where the file was expected";
    if (folder) std::filesystem::create_directory(file);
    else std::ofstream(file, std::ios::binary) << "old";
    test::ScriptedPlatform p;
    Session s(p);
    ResetRegistry(s);
    StockBase(s);
    okno2* stored = StoredSheet(s);
    stored->FileName = file.string();
    stored->TabNo = 3;
    s.CurWin = stored;
    LoadContext(s);
    if (what == "a record that is no stored base") {
      s.CurWin = s.FirstWin;
      for (okno2* w = s.FirstWin; w; w = w->NextWin)
        if (w->Name == kBaseWindowName) s.CurWin = w;
      // With a valid path on the wrong record, the refusal can only come from the kind of record.
      s.CurWin->FileName = file.string();
      LoadContext(s);
    } else if (what == "no path") {
      stored->FileName.clear();
    } else if (what == "a row without its border") {
      uzel* r = s.TopRow->Next->Next;
      // The character at EndPos - 1 is the border closing the first column; a blank there breaks
      // the row's format.
      r->Text[static_cast<std::size_t>(s.FirstCol->EndPos - 1)] = ' ';
    } else if (!folder) {
      if (geteuid() == 0) continue;  // the superuser enters every folder
      // The file itself stays writable; only creating, renaming or removing entries in the folder
      // is barred. The case therefore relies on the write needing one of these.
      std::filesystem::permissions(dir.path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    }
    // Taken after the case's damage, so the comparison below expects the sheet as the write found
    // it, broken border included.
    const auto rows = BaseRows(*s.CurWin);
    int code = 5;
    WriteBase(s, code);
    EXPECT_EQ(code, -1);
    ASSERT_EQ(p.messages.shown.size(), 1u);
    // An empty expected message stands for a text that begins with kBaseNotUpdated and may go on
    // with details; rfind from position 0 tests just that beginning.
    if (!c.message.empty()) EXPECT_EQ(p.messages.shown[0].text, c.message);
    else EXPECT_EQ(p.messages.shown[0].text.rfind(kBaseNotUpdated, 0), 0u);
    std::filesystem::permissions(dir.path, std::filesystem::perms::owner_all);
    if (folder) EXPECT_TRUE(std::filesystem::is_directory(file));
    else EXPECT_EQ(ReadAll(file), "old");
    EXPECT_EQ(BaseRows(*s.CurWin), rows);
    // These two cases are left out because one cleared the stored sheet's path itself and the
    // other handed a different record to the write.
    if (what != "no path" && what != "a record that is no stored base") {
      EXPECT_EQ(stored->FileName, file.string());
      EXPECT_EQ(stored->TabNo, 3);
    }
  }
}

}  // namespace
}  // namespace velk
