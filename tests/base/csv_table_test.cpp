// Tables as CSV and back: the export's header line, node texts in both
// layouts, numbers in both forms and both encodings; the import's tree,
// widths, base and refusals; the round trip over the fixtures.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/csv_table.h"
#include "files/velk_format.h"
#include "files/velk_test_helpers.h"
#include "model/cp1251.h"
#include "model/registry.h"
#include "support/scripted_platform.h"
#include "support/tables.h"

namespace velk {
namespace {

using test::BuildTable;
using test::Cp;
using test::DataPath;
using test::Lines;

// Read and Import both empty the registry and make a fresh window record, which they leave in
// s.CurWin. A window obtained from an earlier call must not be used after the next one.
class CsvTableTest : public ::testing::Test {
 protected:
  CsvTableTest() : s(p) { ResetRegistry(s); }

  okno2& Read(const std::string& fixture) {
    ResetRegistry(s);
    CreateWindowRecord(s, 1);
    // EXPECT rather than ASSERT: an ASSERT returns without a value, which a function returning a
    // reference cannot do.
    EXPECT_EQ(ReadVelkFile(s, DataPath(fixture)), kReadOk) << fixture;
    return *s.CurWin;
  }

  std::string Export(const okno2& w, CsvExportOptions o = {}) { return CsvTextOf(s, w, o); }

  // Imports UTF-8 text into a fresh record; the error is empty on success.
  std::string Import(const std::string& text, CsvImportOptions o = {}) {
    ResetRegistry(s);
    CreateWindowRecord(s, 1);
    std::string error;
    const bool ok = ImportCsvText(s, text, o, error);
    // The result and the message have to agree: success leaves the error empty and a refusal fills
    // it. Callers can therefore test the returned text alone.
    EXPECT_EQ(ok, error.empty()) << error;
    return error;
  }

  test::ScriptedPlatform p;
  Session s;
};

// The third record shares both fixed nodes with the second. By default its line repeats "Цех
// 1,Сборка"; with Tree set, a node's text appears just on its first line and the record becomes
// ",,2,80". "120,50" is quoted because it contains the separator, and " 150" keeps its leading
// space.
TEST_F(CsvTableTest, ExportsATreeWithNodeTextsOnEveryLineOrOnlyOnTheFirst) {
  const okno2& w = Read("tree.orv");
  EXPECT_EQ(Export(w),
            "Цех,Участок,Кол-во,Цена\r\n"
            "Цех 1,Токарный,5,100\r\n"
            "Цех 1,Сборка,3,\"120,50\"\r\n"
            "Цех 1,Сборка,2,80\r\n"
            "Цех 2,Сварка,4, 150\r\n");
  CsvExportOptions tree;
  tree.Tree = true;
  EXPECT_EQ(Export(w, tree),
            "Цех,Участок,Кол-во,Цена\r\n"
            "Цех 1,Токарный,5,100\r\n"
            ",Сборка,3,\"120,50\"\r\n"
            ",,2,80\r\n"
            "Цех 2,Сварка,4, 150\r\n");
}

// With ";" as separator a decimal comma would need no quotes, but PlainNumbers changes the number
// itself: "1 234,00" is written as 1234.00. The formula text "price * qty + 1" passes through
// unchanged.
TEST_F(CsvTableTest, ExportsNumbersPlainWithASemicolonAndInCp1251) {
  const okno2& w = Read("calc_sheet.orv");
  CsvExportOptions o;
  o.Separator = ';';
  o.PlainNumbers = true;
  o.Cp1251 = true;
  const std::string csv = Export(w, o);
  // A base sheet: its names row is the header line, its types row no record.
  EXPECT_EQ(csv.substr(0, csv.find("\r\n")), Cp("Код;Товар;Price;Qty;Sum;Note"));
  EXPECT_NE(csv.find(Cp("\r\n2;Шурупы;1234.00;2;price * qty + 1;north-south\r\n")), std::string::npos) << csv;
  EXPECT_NE(csv.find(Cp("\r\n1;Гвозди;12.50;4;")), std::string::npos);
  EXPECT_EQ(csv.find(Cp("\r\nC;C;F")), std::string::npos) << "the types row is not a record";
  // Texts that only look like numbers in part stay as they are.
  EXPECT_NE(csv.find(Cp("Иванов-Петров")), std::string::npos);
  const std::string money = Export(w);
  // With the default options the same cell keeps its money form, and is quoted because its comma
  // is now the separator.
  EXPECT_NE(money.find("2,Шурупы,\"1 234,00\",2,"), std::string::npos) << money;
}

// A space counts as part of a number when it sets off groups of three digits: "1 234,50" becomes
// 1234.50, while "12 34" and "1 2345" stay as they are. A date has two points and "1,2,3" has two
// commas, so neither is a number; the latter still gets quotes for its commas.
TEST_F(CsvTableTest, PlainNumbersTakeOnlyTheMoneyAndPlainForms) {
  struct N {
    const char* cell;
    const char* csv;
  };
  const std::vector<N> cases = {{"1 234,50", "1234.50"}, {"-12 345 678,1", "-12345678.1"}, {"7", "7"},
                                {"2,5", "2.5"},          {"12 34", "12 34"},           {"1 2345", "1 2345"},
                                {"01.02.25", "01.02.25"}, {"1,2,3", "\"1,2,3\""},       {"x1 000", "x1 000"}};
  for (const N& c : cases) {
    const std::string cell = c.cell;
    // The borders at 5 and 21 leave 21 - 5 - 1 = 15 characters for the value, so each cell is
    // padded to 15. A longer case would make the unsigned subtraction wrap round; the longest here
    // has 13.
    BuildTable(s, {1, 5, 21},
               {{1, 0, 5, 1, "|Key|Value          |"}, {0, 0, 1, 3, "|k  |" + cell + std::string(15 - cell.size(), ' ') + "|"}});
    CsvExportOptions o;
    o.PlainNumbers = true;
    EXPECT_EQ(Export(*s.CurWin, o), std::string("Key,Value\r\nk,") + c.csv + "\r\n") << c.cell;
  }
}

TEST_F(CsvTableTest, AHeaderCellOverColumnsNamesItsFirstAndANodeOverLinesJoinsThem) {
  // The last header row spans "Where" over two columns; the root's cell holds
  // two lines of text and its node three lines.
  BuildTable(s, {1, 7, 12, 17},
             {{1, 0, 12, 1, "|Where     |Qty |"},
              {0, 1, 1, 3, "|Plant|Shop|1   |"},
              {0, 2, 1, 4, "|north|    |2   |"},
              {0, 3, 1, 5, "|     |    |3   |"}});
  // The spanning name goes to the first of its two columns and leaves the second empty. The node's
  // two lines are joined by a bare \n inside quotes, while records end in \r\n, and its blank
  // third line adds nothing. The import refuses line breaks in a field, so such a table does not
  // go back.
  EXPECT_EQ(Export(*s.CurWin), "Where,,Qty\r\n\"Plant\nnorth\",Shop,1\r\n\"Plant\nnorth\",Shop,2\r\n\"Plant\nnorth\",Shop,3\r\n");
}

// Adjacent records whose leading fields are equal share nodes. The first two agree in both L1 and
// L2 and form one group; "A,b" shares just A, so it opens a new node at the second level; "B,c"
// opens one at the root.
TEST_F(CsvTableTest, ImportBuildsTheTreeFromEqualLeadingFields) {
  CsvImportOptions o;
  o.Fixed = 2;
  ASSERT_EQ(Import("L1,L2,Value\nA,a,1\nA,a,2\nA,b,longer text\nB,c,4\n", o), "");
  const okno2& w = *s.CurWin;
  EXPECT_EQ(Lines(w), (std::vector<std::string>{"|L1|L2|Value      |", "|A |a |1          |",
                                                 "|  |  |2          |", "|  |b |longer text|",
                                                 "|B |c |4          |"}));
  // The two rows of the group A, a are numbered 1 and 2, while the header and rows that stand
  // alone have 0.
  EXPECT_EQ(test::Seqs(w.FirstRow), (std::vector<int>{0, 1, 2, 0, 0}));
  // Each record's position is the start of the column where its node begins: 1 for L1 and 4 for
  // L2. The row "A,b" therefore has 4.
  EXPECT_EQ(test::NodePositions(w.FirstRow), (std::vector<int>{7, 1, 1, 4, 1}));
  // Rows of one group take adjacent lines, 3 and 4. Each new group skips a line, which gives 6 and
  // 8.
  EXPECT_EQ(test::LineNos(w.FirstRow), (std::vector<int>{1, 3, 4, 6, 8}));
  EXPECT_EQ(w.Kind, kKindTable);
  LoadContext(s);
  EXPECT_EQ(test::TableViolations(s), "");
  // It is a table the writer writes and the reader reads back.
  const std::vector<std::string> built = Lines(w);
  const std::string dir = test::TempDir();
  ASSERT_TRUE(WriteVelkFile(s, dir + "/t.orv").ok);
  // The registry is emptied before reading back, so the lines compared below come from the written
  // file and not from the imported window.
  ResetRegistry(s);
  CreateWindowRecord(s, 1);
  ASSERT_EQ(ReadVelkFile(s, dir + "/t.orv"), kReadOk);
  EXPECT_EQ(Lines(*s.CurWin), built);
  std::filesystem::remove_all(dir);
}

// The kind follows from the non-empty fields of a column: numbers in either form give F, dates
// with or without a time give D, and the rest gives C. Пусто has no values at all and gets C. The
// empty fields in Товар and Дата do not change what the others decide.
TEST_F(CsvTableTest, ImportOfABaseGuessesTheTypesAndAddsTheDateColumn) {
  CsvImportOptions o;
  o.Base = true;
  // The text opens with a UTF-8 byte order mark, which must not become part of the first column's
  // name; the names row checked below begins with plain "Код".
  ASSERT_EQ(Import("\xEF\xBB\xBFКод,Товар,Цена,Дата,Пусто\n"
                   "1,Гвозди,\"1 234,50\",01.02.25,\n"
                   "2,Шурупы,12,15.03.2025 10:30,\n"
                   "3,,\"-0,5\",,\n",
                   o),
            "");
  const okno2& w = *s.CurWin;
  EXPECT_EQ(w.Kind, kKindWorkSheet);
  EXPECT_EQ(w.Name, "TCTB");
  std::vector<std::string> lines = Lines(w);
  // Six rows: the header, the names, the types and three records. The ASSERT guards the indexing
  // that follows.
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(Cp1251ToUtf8(lines[1]), Cp1251ToUtf8(lines[0])) << "header and names row";
  EXPECT_EQ(Cp1251ToUtf8(lines[1]), "|Код|Товар |Цена    |Дата            |Пусто|DTNow   |");
  EXPECT_EQ(Cp1251ToUtf8(lines[2]), "|F  |C     |F       |D               |C    |D       |");
  // The added DTNow column gets the scripted platform's date, so the expected text does not depend
  // on the day the test runs.
  EXPECT_EQ(Cp1251ToUtf8(lines[3]), "|1  |Гвозди|1 234,50|01.02.25        |     |18.12.26|");
  std::string kinds;
  for (const uzel* c = w.FirstCol; c; c = c->Next) kinds.push_back(c->Kind);
  EXPECT_EQ(kinds, "FCFDCD");

  // A column of numbers in both forms is F; a file that ends in DTNow keeps it.
  ASSERT_EQ(Import("K,Sum,DTNow\na,\"1 234,50\",01.01.26\nb,7,\n", o), "");
  // The second import already ends in DTNow. Three kinds, and not four, show that no other date
  // column was added.
  kinds.clear();
  for (const uzel* c = s.CurWin->FirstCol; c; c = c->Next) kinds.push_back(c->Kind);
  EXPECT_EQ(kinds, "CFD");
  LoadContext(s);
  EXPECT_EQ(test::TableViolations(s), "");
}

TEST_F(CsvTableTest, ImportRefusesWhatATableCannotHoldNamingLineAndColumn) {
  struct Bad {
    const char* name;
    std::string csv;
    int fixed;
    bool base;
    std::vector<std::string> says;
  };
  // The letter in "xіy" is the Ukrainian і, byte B3 in cp1251, so it is valid text and yet
  // collides with the border byte. In the broken UTF-8 case C3 announces a second byte from 80 to
  // BF, but 28 follows.
  const std::vector<Bad> cases = {
      {"border byte", "a,b\n1,xіy\n", 1, false, {"строка 2, колонка 2", "B3"}},
      {"#0 in a cell", "a,b\n1,2\n3,x#0\n", 1, false, {"строка 3, колонка 2", "#0"}},
      {"#{ in a cell", "a,b\n\"#{1}\",x\n", 1, false, {"строка 2, колонка 1", "#{"}},
      {"not in cp1251", "a,b\n1,2\n3,日本\n", 1, false, {"строка 3, колонка 2", "1251"}},
      {"broken UTF-8", "a,b\n1,\xC3\x28\n", 1, false, {"строка 2, колонка 2", "UTF-8"}},
      {"line break in a field", "a,b\n\"x\ny\",2\n", 1, false, {"строка 2, колонка 1", "перевод строки"}},
      {"a tab in a field", "a,b\n1,\"x\ty\"\n", 1, false, {"строка 2, колонка 2", "управляющий"}},
      {"more fields than names", "a,b\n1,2,3\n", 1, false, {"строка 2, колонка 3"}},
      {"brace in a name", "a{,b\n", 1, false, {"строка 1, колонка 1"}},
      {"broken quotes", "a,b\n1,\"x\"y\n", 1, false, {"строка 2, колонка 2"}},
      {"one column", "a\n1\n", 1, false, {"двух колонок"}},
      {"more fixed columns than columns", "a,b\n1,2\n", 3, false, {"(3)", "(2)"}},
      {"empty file", "", 1, false, {"пуст"}},
      {"base column without a name", "a,,c\n1,2,3\n", 1, true, {"строка 1, колонка 2", "имени"}},
      {"base names twice", "a,b,a\n1,2,3\n", 1, true, {"строка 1, колонка 3", "дублирование"}},
  };
  for (const Bad& c : cases) {
    CsvImportOptions o;
    o.Fixed = c.fixed;
    o.Base = c.base;
    const std::string error = Import(c.csv, o);
    EXPECT_FALSE(error.empty()) << c.name;
    for (const std::string& part : c.says) EXPECT_NE(error.find(part), std::string::npos) << c.name << ": " << error;
    // A refusal must leave no half-built table behind, even when the bad field comes after good
    // lines, as in "3,x#0".
    EXPECT_EQ(s.CurWin->FirstRow, nullptr) << c.name << ": the record stays empty";
  }
  // In cp1251 mode the one byte the code page leaves unassigned is refused.
  CsvImportOptions cp;
  cp.Cp1251 = true;
  EXPECT_NE(Import("a,b\n1,\x98\n", cp).find("строка 2, колонка 2"), std::string::npos);
  // Other bytes above 7F, such as those of "Ёлка", are accepted in the same mode, so the refusal
  // above concerns that byte alone.
  EXPECT_EQ(Import(Cp("a,b\n1,Ёлка\n"), cp), "");
}

// The import has to rebuild from the CSV text what the export flattened. Equal text on a second
// export proves the cells and names; for fixtures that are not base sheets the grouping of the
// rows is compared as well, since repeated node texts alone would not show it.
TEST_F(CsvTableTest, ExportThenImportGivesBackTheSameTableForEveryFixture) {
  for (const char* f : {"tree.orv", "addr.orv", "calc_sheet.orv", "calc_tree.orv", "calc_sums.orv",
                        "empty_adrt.orv", "base.bdt"}) {
    const okno2& original = Read(f);
    // Fixed columns stand at the left and have a nonzero Seq, so the count ends at the first zero.
    // The import needs this number because the CSV text does not carry it.
    int fixed = 0;
    for (const uzel* c = original.FirstCol; c && c->Seq != 0; c = c->Next) ++fixed;
    const bool base = original.Kind == kKindWorkSheet;
    std::vector<std::vector<int>> tree;  // Seq, fixed level, line step of every exported row
    if (!base) {
      const uzel* prev = nullptr;
      for (const uzel* r = original.FirstRow; r; r = r->Next) {
        // Header rows are left out: the export writes a single header line however many rows the
        // header had.
        if (r->HeadNo != 0) continue;
        int level = 0;
        // The node's position is turned into a level by counting the columns that start left of
        // it. With columns at 1, 4 and 7, position 4 gives level 1. Raw positions could differ
        // after the import, which sets its own column widths.
        for (const uzel* c = original.FirstCol; c && c->StartPos < r->NodePos; c = c->Next) ++level;
        // The step from the previous record is kept rather than the line number, which would shift
        // with the height of the header.
        tree.push_back({r->Seq, level, prev ? r->LineNo() - prev->LineNo() : 0});
        prev = r;
      }
    }
    // Everything needed from the first reading is already copied into fixed, base and tree. The
    // loop resets the registry, so the original window must not be touched from here on.
    for (const char sep : {',', ';'}) {
      CsvExportOptions out;
      out.Separator = sep;
      // The import below replaces the registry: the fixture is read afresh.
      const std::string csv = Export(Read(f), out);
      // Base stays unset even for base fixtures, so they come back as ordinary tables and just
      // their text is compared.
      CsvImportOptions in;
      in.Fixed = fixed;
      in.Separator = sep;
      ASSERT_EQ(Import(csv, in), "") << f;
      EXPECT_EQ(Export(*s.CurWin, out), csv) << f;
      if (!base) {
        std::vector<std::vector<int>> back;
        const uzel* prev = nullptr;
        for (const uzel* r = s.CurWin->FirstRow; r; r = r->Next) {
          if (r->HeadNo != 0) continue;
          int level = 0;
          for (const uzel* c = s.CurWin->FirstCol; c && c->StartPos < r->NodePos; c = c->Next) ++level;
          back.push_back({r->Seq, level, prev ? r->LineNo() - prev->LineNo() : 0});
          prev = r;
        }
        EXPECT_EQ(back, tree) << f;
      }
      LoadContext(s);
      EXPECT_EQ(test::TableViolations(s), "") << f;
    }
  }
}

}  // namespace
}  // namespace velk
