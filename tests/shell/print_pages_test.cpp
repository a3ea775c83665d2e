// The pages of a printed table: every body row once, the header on every
// page, columns that do not fit carried to the following pages; a page
// painted as the window paints the table, without the current-row highlight.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "files/velk_format.h"
#include "model/cp1251.h"
#include "model/registry.h"
#include "shell/print_pages.h"
#include "support/scripted_platform.h"
#include "support/tables.h"

namespace velk::shell {
namespace {

using test::RecordingCanvas;
using Call = RecordingCanvas::Call;

class PrintPagesTest : public ::testing::Test {
 protected:
  PrintPagesTest() { ResetRegistry(s); }

  okno2& Read(const std::string& fixture) {
    CreateWindowRecord(s, 1);
    EXPECT_EQ(ReadVelkFile(s, test::DataPath(fixture)), kReadOk);
    return *s.CurWin;
  }

  // A table of `rows` body rows (two-line groups under roots, by turns) with
  // one fixed column 1..5 and `cols` scrollable columns of 9 characters, a
  // title over all scrollable columns in the first header row and the column
  // names in the second.
  okno2& Wide(int rows, int cols) {
    std::vector<int> borders = {1, 5};
    std::string title = "|Key|", names = "|Key|";
    std::string heading = "Wide title";
    heading.resize(static_cast<std::size_t>(cols * 10 - 1), ' ');
    title = "|   |" + heading + "|";
    for (int c = 0; c < cols; ++c) {
      borders.push_back(borders.back() + 10);
      std::string n = "Col" + std::to_string(c);
      n.resize(9, ' ');
      names += n + "|";
    }
    std::vector<test::RowSpec> rowSpecs = {{1, 0, 5, 1, title}, {2, 0, 5, 2, names}};
    int line = 4;
    for (int r = 0; r < rows; ++r) {
      const bool second = r % 2 == 1;
      std::string t = second ? "|   |" : "|K" + std::to_string(r % 10) + " |";
      for (int c = 0; c < cols; ++c) {
        std::string v = "r" + std::to_string(r) + "c" + std::to_string(c);
        v.resize(9, ' ');
        t += v + "|";
      }
      rowSpecs.push_back({0, second ? 2 : 1, 1, line, t});
      line += second ? 2 : 1;
    }
    return *test::BuildTable(s, borders, rowSpecs, false);
  }

  test::ScriptedPlatform p;
  Session s{p};
};

TEST_F(PrintPagesTest, ASmallTreeIsOnePageShowingItAsItIs) {
  const okno2& w = Read("tree.orv");
  const TablePrint print(w, {80, 60});
  ASSERT_EQ(print.Pages().size(), 1u);
  std::vector<std::string> table;
  for (const uzel* r = w.FirstRow; r; r = r->Next) table.emplace_back(r->Text);
  EXPECT_EQ(print.PageLines(0), table);
}

TEST_F(PrintPagesTest, EveryBodyRowOnceWithTheHeaderOnEveryPage) {
  const okno2& w = Wide(25, 2);
  struct Case {
    int lines;
    std::vector<std::size_t> counts;
  };
  for (const Case& c : std::vector<Case>{{60, {25}}, {11, {9, 9, 7}}, {27, {25}}, {26, {24, 1}}, {1, {}}}) {
    const TablePrint print(w, {80, c.lines});
    std::vector<std::size_t> counts;
    std::size_t next = 0;
    for (std::size_t i = 0; i < print.Pages().size(); ++i) {
      const PrintPage& pg = print.Pages()[i];
      EXPECT_EQ(pg.Number, static_cast<int>(i) + 1);
      EXPECT_EQ(pg.FirstBody, next);
      next += pg.BodyCount;
      counts.push_back(pg.BodyCount);
      const std::vector<std::string> lines = print.PageLines(i);
      ASSERT_EQ(lines.size(), pg.BodyCount + 2);
      EXPECT_EQ(test::Readable(lines[1]), test::Readable(w.FirstRow->Next->Text)) << "names on page " << i;
    }
    EXPECT_EQ(next, 25u) << c.lines;
    if (c.lines > 2) EXPECT_EQ(counts, c.counts) << c.lines;
    else EXPECT_EQ(counts.size(), 25u) << "one body line a page when the header fills it";
  }
}

TEST_F(PrintPagesTest, ColumnsThatDoNotFitAreCarriedToTheFollowingPages) {
  const okno2& w = Wide(3, 7);  // fixed columns 5 wide, 7 columns of 10
  struct Case {
    int columns;
    std::vector<std::pair<int, int>> runs;  // scrollable column indexes per page
  };
  const std::vector<Case> cases = {
      {80, {{1, 7}}},
      {35, {{1, 3}, {4, 6}, {7, 7}}},
      {34, {{1, 2}, {3, 4}, {5, 6}, {7, 7}}},
      {10, {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}}},  // a column wider than the page: alone
  };
  for (const Case& c : cases) {
    const TablePrint print(w, {c.columns, 60});
    std::vector<std::pair<int, int>> runs;
    for (const PrintPage& pg : print.Pages()) runs.emplace_back(pg.FirstScroll, pg.LastScroll);
    EXPECT_EQ(runs, c.runs) << c.columns;
  }
  // On the second of three pages: the key column, then columns 4 to 6, the
  // title cut to them and every body cell in its place.
  const TablePrint print(w, {35, 60});
  const std::vector<std::string> lines = print.PageLines(1);
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(test::Readable(lines[0]), "|   |Wide title                   |");
  EXPECT_EQ(test::Readable(lines[1]), "|Key|Col3     |Col4     |Col5     |");
  EXPECT_EQ(test::Readable(lines[2]), "|K0 |r0c3     |r0c4     |r0c5     |");
  EXPECT_EQ(test::Readable(lines[3]), "|   |r1c3     |r1c4     |r1c5     |");
  EXPECT_EQ(test::Readable(print.PageLines(2)[0]), "|   |Wide titl|");
}

TEST_F(PrintPagesTest, APageIsPaintedWithoutTheCurrentRowAndWithItsFooter) {
  okno2& w = Wide(4, 2);
  w.CurRow = w.FirstRow->Next->Next;  // a body row is current in the window
  const TablePrint print(w, {80, 60});
  RecordingCanvas c;
  const std::string footer = PrintFooter("wide.orv", 1, 1, "18.12.26");
  print.Paint(s, 0, c, 8, 18, footer);
  std::set<std::string> texts;
  for (const Call& t : c.Of(Call::Text)) texts.insert(t.text);
  for (const char* t : {"Wide title", "Key", "Col0", "Col1", "K0", "r0c0", "r3c1", "wide.orv    Страница 1 из 1    18.12.26"})
    EXPECT_TRUE(texts.count(t)) << t;
  for (const Call& f : c.Of(Call::Fill)) {
    EXPECT_FALSE(f.colour == platform::kAqua) << "no current-row highlight";
    EXPECT_FALSE(f.colour == platform::kFuchsia);
  }
  // Tree rules: a rule above each root, none above the second line of a group.
  int rules = 0;
  for (const Call& l : c.Of(Call::Line))
    if (l.y1 == l.y2 && l.colour == platform::kBlack) ++rules;
  EXPECT_GE(rules, 3);
  // The scratch page leaves the session's registry as it was.
  EXPECT_EQ(s.CurWin, &w);
}

}  // namespace
}  // namespace velk::shell
