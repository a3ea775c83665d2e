// velk-cli merge: the records of a table merged into a base by their key
// paths, the base written atomically, and every refusal leaving nothing
// written.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "model/cp1251.h"
#include "support/cli_run.h"
#include "support/tables.h"

namespace {

namespace fs = std::filesystem;
using velk::test::DataPath;
using velk::test::ReadBytes;

// The file text of a table whose first body row is `rows[0]` (UTF-8 cells),
// with one blank header row and `fixed` fixed columns.
std::string TableText(const std::vector<std::vector<std::string>>& rows, int fixed) {
  // The cells go to cp1251 first because the column widths below are byte counts: there a
  // character is one byte, while a Cyrillic letter takes two in UTF-8.
  std::vector<std::vector<std::string>> cp;
  for (const auto& r : rows) {
    std::vector<std::string> cells;
    for (const std::string& c : r) {
      std::string t;
      EXPECT_TRUE(velk::Utf8ToCp1251(c, t));
      cells.push_back(t);
    }
    cp.push_back(cells);
  }
  // There must be a first row, and every row needs at least as many cells as it has: r[j] below is
  // read without a bounds check.
  const std::size_t n = cp[0].size();
  // Column j lies between borders[j] and borders[j + 1], which are as far apart as its longest
  // cell (at least 1) plus 1. Longest cells of 6 and 3 bytes give 1, 8, 12.
  std::vector<int> borders{1};
  for (std::size_t j = 0; j < n; ++j) {
    std::size_t w = 1;
    for (const auto& r : cp) w = std::max(w, r[j].size());
    borders.push_back(borders.back() + static_cast<int>(w) + 1);
  }
  std::string text = ",0,0,4,0,3,2,0,0,0,0,0,0,0,77,19\r\n1";
  // borders[0] is the 1 that already ends the text above, so the loop starts at the second border.
  for (std::size_t j = 1; j < borders.size(); ++j) text += "," + std::to_string(borders[j]);
  // The right border of the last fixed column goes in here: 12 for borders 1, 8, 12 and fixed = 2.
  // A fixed above the column count would index past the end.
  text += "\r\n0,0,0,0," + std::to_string(borders[static_cast<std::size_t>(fixed)]) + ",0,1,1#{" +
          std::to_string(n) + "}#0\r\n";
  int line = 1;
  for (const auto& r : cp) {
    line += 2;
    text += "0,0,0,0,1,0,0," + std::to_string(line) + "#0";
    for (const std::string& c : r) text += c + "#0";
    text += "\r\n";
  }
  return text + "<Notadrt>\r\n";
}

class MergeCliTest : public ::testing::Test {
 protected:
  MergeCliTest() : dir(velk::test::TempDir()) {}
  ~MergeCliTest() override {
    // With an error_code a failed removal is ignored instead of thrown, since an exception leaving
    // a destructor ends the program.
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  std::string Edits(const std::vector<std::vector<std::string>>& rows, int fixed = 2) {
    // The counter gives each call its own file, edits1.orv, then edits2.orv, so a later table does
    // not overwrite an earlier one.
    const std::string path = dir + "/edits" + std::to_string(++count) + ".orv";
    velk::test::WriteBytes(path, TableText(rows, fixed));
    return path;
  }
  velk::test::CliRun Merge(const std::string& base, const std::string& edits, const std::string& out) {
    return velk::test::RunCli({"merge", base, edits, out}, dir);
  }
  std::string dir;
  int count = 0;
};

// The body lines of a file as UTF-8, in order.
std::vector<std::string> Lines(const std::string& path) {
  const std::string text = velk::Cp1251ToUtf8(ReadBytes(path));
  std::vector<std::string> out;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find("\r\n", at);
    if (end == std::string::npos) end = text.size();
    const std::string l = text.substr(at, end - at);
    // What stands before the first "#0" is dropped, and a line without "#0" is left out. A header
    // line ending in "#0", as TableText writes it, still comes out as a bare "#0", so an index
    // into the result is not a body row number.
    const std::size_t cells = l.find("#0");
    if (cells != std::string::npos) out.push_back(l.substr(cells));
    at = end + 2;
  }
  return out;
}

TEST_F(MergeCliTest, RecordsUpdateOrGoInAtTheirKeyOrderAndTheBaseRunsAgain) {
  const std::string base = dir + "/stock.bdt";
  fs::copy_file(DataPath("stock.bdt"), base);
  // Кол stands before Товар here but after it in the base, so columns have to be matched by name.
  // The blank Склад of the second record means Восток from the row above, and the blank Товар of
  // the first must leave the base's Гайки М8 alone.
  const std::string edits = Edits({{"Склад", "Код", "Кол", "Товар"},
                                   {"Восток", "2", "7", ""},
                                   {"", "9", "3", "Новый"},
                                   {"Архив", "1", "1,5", "Ящик"}});
  // OUT is the base itself.
  velk::test::CliRun r = Merge(base, edits, base);
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "inserted: 2\nupdated: 1\n");
  const std::vector<std::string> lines = Lines(base);
  // A wrong count has to end the test here, because the fixed indexes below would run past the
  // end.
  ASSERT_EQ(lines.size(), 11u);
  // The first record holds the formula of the computed column; the touched
  // records today's date; unchanged ones keep theirs.
  EXPECT_EQ(lines[3].rfind("#0Архив#01,00#0Ящик#01,50#0#0Кол*Ц", 0), 0u) << lines[3];
  EXPECT_EQ(lines[4], "#0Восток#01#0Болты М8#0120#02,50#0#001.02.2025#0");
  EXPECT_EQ(lines[5].rfind("#0#02#0Гайки М8#07,00#01,20", 0), 0u) << lines[5];
  // The prefix check stops before the date, which depends on the day of the run; this one rules
  // out that the row still ends in 15.03.2025.
  EXPECT_NE(lines[5], "#0#02#0Гайки М8#07,00#01,20#0#015.03.2025#0");
  EXPECT_EQ(lines[6], "#0#07#0Шайбы#0#00,40#0#0?#0");
  EXPECT_EQ(lines[7].rfind("#0#09,00#0Новый#03,00#0#0", 0), 0u) << lines[7];

  // The merged base is a base: it runs, and merging again updates only.
  const velk::test::CliRun run = velk::test::RunCli({"run", base, dir + "/copy.orv"}, dir);
  EXPECT_EQ(run.code, 0) << run.err;
  // The untouched base gives 3 records and 6 rows. Архив adds a record with one row, and item 9
  // adds a row to Восток.
  EXPECT_EQ(run.out, "records: 4\nrows: 8\n");
  r = Merge(base, edits, dir + "/again.bdt");
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "inserted: 0\nupdated: 3\n");
}

TEST_F(MergeCliTest, RefusalsWriteNothingAndHaveTheirExitCodes) {
  struct Case {
    std::vector<std::vector<std::string>> rows;
    int code;
    const char* err;
  };
  // In the last case the two keys differ only in letter case and number form, so they count as one
  // key given twice.
  const std::vector<Case> cases = {
      {{{"Склад", "Код", "Цвет"}, {"Восток", "2", "красный"}}, 5, "  В хранимой базе нет колонки  Цвет"},
      {{{"Склад", "Кол"}, {"Восток", "2"}}, 5, "КОД"},
      {{{"Склад", "Код", "Кол"}, {"Восток", "2", "abc"}}, 5, " Не цифра в числе :"},
      {{{"Склад", "Код", "Кол"}, {"", "2", "1"}}, 5, "    Значение в корне надо задавать обязательно     "},
      {{{"Склад", "Код", "Кол"}, {"Восток", "2", "1"}, {"восток", "2,0", "3"}}, 5, "Дублирование имени:  2,00"},
  };
  const std::string out = dir + "/never.bdt";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.err);
    const velk::test::CliRun r = Merge(DataPath("stock.bdt"), Edits(c.rows), out);
    EXPECT_EQ(r.code, c.code) << r.err;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    EXPECT_TRUE(r.out.empty());
  }
  // These edits are valid, so the codes below come from the paths: 3 for a base that is no
  // database, 2 for a missing input of either kind, 4 for an output folder that does not exist.
  const std::string edits = Edits({{"Склад", "Код", "Кол"}, {"Восток", "2", "1"}});
  EXPECT_EQ(Merge(DataPath("tree.orv"), edits, out).code, 3);
  EXPECT_EQ(Merge(dir + "/missing.bdt", edits, out).code, 2);
  EXPECT_EQ(Merge(DataPath("stock.bdt"), dir + "/missing.orv", out).code, 2);
  EXPECT_EQ(Merge(DataPath("stock.bdt"), edits, dir + "/no/such/folder/x.bdt").code, 4);
  EXPECT_FALSE(fs::exists(out));
}

}  // namespace
