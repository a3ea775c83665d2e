// The display of a table, as drawn onto a recording canvas: the painting
// layers with their rectangles, rules and texts, the scroll bars, the place
// and text of the edit box and whether it is shown.
#include <gtest/gtest.h>

#include <climits>

#include "files/velk_format.h"
#include "model/nodes.h"
#include "model/registry.h"
#include "support/scripted_platform.h"
#include "support/tables.h"
#include "shell/display.h"
#include "shell/layout.h"

namespace velk::shell {
namespace {

using platform::Colour;
using test::RecordingCanvas;
using Call = RecordingCanvas::Call;

constexpr int CW = 8, LH = 18;

class DisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetRegistry(s);
    s.CharWidth = CW;
    s.LineHeight = LH;
  }
  // Reads a file into a new record and gives it a window of the size.
  void Read(const std::string& path, int clientW = 608, int clientH = 316) {
    CreateWindowRecord(s, 1);
    ASSERT_EQ(ReadVelkFile(s, path), kReadOk);
    SetUpWindowGeometry(s, clientW, clientH);
  }
  // A table with a one-line header and `bodyRows` body rows of one fixed
  // column 1..3 and one scrollable column 3..`width`.
  void Build(int bodyRows, int width, int clientW, int clientH) {
    std::vector<test::RowSpec> rows;
    const std::string cell(static_cast<std::size_t>(width - 4), ' ');
    rows.push_back({1, 0, 3, 1, "|h|" + cell + "|"});
    for (int i = 0; i < bodyRows; ++i) rows.push_back({0, 0, 1, 3 + 2 * i, "|x|" + cell + "|"});
    test::BuildTable(s, {1, 3, width}, rows, false);
    s.CurWin->CurRow = s.CurWin->FirstRow->Next;
    s.CurWin->CursorX = 2;
    SetUpWindowGeometry(s, clientW, clientH);
  }
  RecordingCanvas Paint() {
    RecordingCanvas c;
    LoadContext(s);
    PaintTable(s, c, s.CurWin->ClientW, s.CurWin->ClientH);
    return c;
  }
  test::ScriptedPlatform p;
  Session s{p};
};

std::vector<std::tuple<int, int, std::string>> Texts(const RecordingCanvas& c) {
  std::vector<std::tuple<int, int, std::string>> out;
  for (const Call& t : c.Of(Call::Text)) out.emplace_back(t.x1, t.y1, t.text);
  return out;
}

std::vector<std::tuple<int, int, int, int, int>> Rules(const RecordingCanvas& c, Colour colour) {
  std::vector<std::tuple<int, int, int, int, int>> out;
  for (const Call& l : c.Of(Call::Line))
    if (l.colour == colour) out.emplace_back(l.x1, l.y1, l.x2, l.y2, l.width);
  return out;
}

std::vector<std::tuple<int, int, int, int>> Fills(const RecordingCanvas& c, Colour colour) {
  std::vector<std::tuple<int, int, int, int>> out;
  for (const Call& f : c.Of(Call::Fill))
    if (f.colour == colour) out.emplace_back(f.x1, f.y1, f.x2, f.y2);
  return out;
}

// examples/sample.orv: two header lines whose first one has cells spanning
// two columns each ("Штат" over the two fixed columns, "Сведения" over the
// other two), five body groups in a two-level tree, a group of two lines.
TEST_F(DisplayTest, SampleTableLayersTextsAndRules) {
  Read(test::ExamplePath("sample.orv"));
  const RecordingCanvas c = Paint();
  const int gridW = 52 * CW - CW / 2;  // 412
  const int gridH = 7 * LH;            // 126
  EXPECT_EQ(s.CurWin->GridW, gridW);
  EXPECT_EQ(s.CurWin->GridH, gridH);

  // Background, the grid with its white edge, the body area with its black band.
  using F = std::tuple<int, int, int, int>;
  EXPECT_EQ(Fills(c, platform::kBtnFace), (std::vector<F>{{0, 0, 608, 316}, {2, 2, gridW + 2, gridH}}));
  const int x0 = 27 * CW + CW / 2;  // the last fixed column ends at 28
  EXPECT_EQ(Fills(c, platform::kBlack), (std::vector<F>{{x0, 2 * LH, gridW, gridH}}));
  EXPECT_EQ(Fills(c, platform::kWhite), (std::vector<F>{{0, 0, gridW, gridH}, {x0 + 2, 2 * LH, gridW, gridH}}));
  // The current row (the first body row, whose cell in the first column spans
  // the next row too) is highlighted from the next row's node on.
  EXPECT_EQ(Fills(c, platform::kAqua), (std::vector<F>{{13 * CW + 2, 2 * LH + 3, gridW - 2, 3 * LH - 1}}));

  // Every non-empty cell once, without trailing blanks; the fixed part of a
  // header line is one run, its inner border drawn as a blank.
  using T = std::tuple<int, int, std::string>;
  const int a = 3, b = 14 * CW - 2, cc = 28 * CW - 2, d = 42 * CW - 2;
  EXPECT_EQ(Texts(c), (std::vector<T>{
                          {a, 3, "Штат"}, {cc, 3, "Сведения"},
                          {a, LH + 3, "Отдел        Сотрудник"}, {cc, LH + 3, "Должность"}, {d, LH + 3, "Оклад"},
                          {a, 2 * LH + 3, "Бухгалтерия"}, {b, 2 * LH + 3, "Иванова А."},
                          {cc, 2 * LH + 3, "Главбух"}, {d, 2 * LH + 3, "85 000"},
                          {b, 3 * LH + 3, "Петров Б."}, {cc, 3 * LH + 3, "Кассир"}, {d, 3 * LH + 3, "52 000"},
                          {a, 4 * LH + 3, "Склад"}, {b, 4 * LH + 3, "Сидоров В."},
                          {cc, 4 * LH + 3, "Кладовщик"}, {d, 4 * LH + 3, "48 500"},
                          {b, 5 * LH + 3, "Орлова Г."}, {cc, 5 * LH + 3, "Учётчица"}, {d, 5 * LH + 3, "44 000"},
                          {cc, 6 * LH + 3, "(полставки)"},
                      }));

  // The rules: the white one at the top; under the header only over the
  // scrollable part; each body group's rule from its node (so the rules show
  // the tree); none above the continuation line; the bottom rule. Then the
  // vertical rules, each from the first line that holds its border: the
  // merged header cells have none through them.
  using L = std::tuple<int, int, int, int, int>;
  EXPECT_EQ(Rules(c, platform::kWhite), (std::vector<L>{{1, 1, gridW - 4, 1, 2}}));
  EXPECT_EQ(Rules(c, platform::kBlack), (std::vector<L>{
                                            {27 * CW + 2, LH, gridW, LH, 1},
                                            {0, 2 * LH, gridW, 2 * LH, 1},
                                            {13 * CW + 4, 3 * LH, gridW, 3 * LH, 1},
                                            {0 * CW + 4, 4 * LH, gridW, 4 * LH, 1},
                                            {13 * CW + 4, 5 * LH, gridW, 5 * LH, 1},
                                            {0, gridH, gridW, gridH, 1},
                                            {13 * CW + 2, gridH, 13 * CW + 2, LH, 1},
                                            {27 * CW + 4, gridH, 27 * CW + 4, 1, 1},
                                            {41 * CW + 4, gridH, 41 * CW + 4, LH, 1},
                                            {gridW, gridH, gridW, 1, 1},
                                        }));
  // The walk over the columns leaves the current column and cursor alone.
  EXPECT_EQ(s.CurCol, s.FirstCol);
  EXPECT_EQ(s.CursorX, 2);
}

TEST_F(DisplayTest, BaseWindowPaintsItsFirstBodyRowFuchsiaOverTheCurrentRow) {
  Read(test::ExamplePath("sample.orv"));
  s.CurWin->Name = "GNRL";
  const RecordingCanvas c = Paint();
  std::vector<Colour> highlights;
  for (const Call& f : c.Of(Call::Fill))
    if (f.colour == platform::kAqua || f.colour == platform::kFuchsia) highlights.push_back(f.colour);
  EXPECT_EQ(highlights, (std::vector<Colour>{platform::kAqua, platform::kFuchsia}));
  using F = std::tuple<int, int, int, int>;
  EXPECT_EQ(Fills(c, platform::kFuchsia), (std::vector<F>{{2, 2 * LH + 3, s.CurWin->GridW - 2, 3 * LH - 1}}));
}

TEST_F(DisplayTest, ScrolledBodyStartsBelowTheHeaderAndStopsAtTheView) {
  // 30 body rows in a view of 10 lines, scrolled by 5.
  Build(30, 20, 16 + 40 * CW, 16 + 10 * LH);
  s.CurWin->ScrollY = 5;
  const RecordingCanvas c = Paint();
  // The header line, then body rows 6.. as long as the view has lines.
  std::vector<int> lines;
  for (const Call& t : c.Of(Call::Text))
    if (t.x1 == 3) lines.push_back((t.y1 - 3) / LH);
  EXPECT_EQ(lines, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
  // The rule above TopRow starts at the left edge; the bottom rule starts at
  // the next row's node because the last row drawn is not the last row.
  const auto black = Rules(c, platform::kBlack);
  EXPECT_NE(std::find(black.begin(), black.end(), std::make_tuple(0, LH, s.CurWin->GridW, LH, 1)), black.end());
  EXPECT_NE(std::find(black.begin(), black.end(),
                      std::make_tuple(0, s.CurWin->GridH, s.CurWin->GridW, s.CurWin->GridH, 1)),
            black.end());
}

TEST_F(DisplayTest, ScrollBarsAreNeededOnlyBeyondTheView) {
  // A view of 10 lines: with the last row's index at 10 no bar is needed.
  Build(10, 20, 16 + 40 * CW, 16 + 10 * LH);
  LoadContext(s);
  ScrollBars bars = DecideScrollBars(s);
  EXPECT_FALSE(bars.X.Needed);
  EXPECT_FALSE(bars.Y.Needed);

  ResetRegistry(s);
  Build(11, 20, 16 + 40 * CW, 16 + 10 * LH);
  LoadContext(s);
  bars = DecideScrollBars(s);
  EXPECT_FALSE(bars.X.Needed);
  ASSERT_TRUE(bars.Y.Needed);
  const okno2& w = *s.CurWin;
  EXPECT_EQ(bars.Y.Left, w.GridW);
  EXPECT_EQ(bars.Y.Width, 16);
  EXPECT_EQ(bars.Y.Top, 0 * LH + CW / 2);
  EXPECT_EQ(bars.Y.Top + bars.Y.Height, w.ClientH);
  EXPECT_EQ(bars.Y.Max, 11 - 10 + 1);
  EXPECT_EQ(bars.Y.PageSize, 10 - 1 - 1);
  EXPECT_EQ(bars.Y.Position, 0);
  EXPECT_TRUE(bars.Y.Enabled);
}

TEST_F(DisplayTest, HorizontalBarWhenTheColumnsOutgrowTheView) {
  // 20 columns of view, a table 30 wide.
  Build(3, 30, 16 + 20 * CW, 16 + 10 * LH);
  LoadContext(s);
  ScrollBars bars = DecideScrollBars(s);
  ASSERT_TRUE(bars.X.Needed);
  EXPECT_FALSE(bars.Y.Needed);
  const okno2& w = *s.CurWin;
  EXPECT_EQ(bars.X.Left, CW * (3 - 2));
  EXPECT_EQ(bars.X.Top, w.GridH);
  EXPECT_EQ(bars.X.Height, 16);
  EXPECT_EQ(bars.X.Width, w.GridW - CW);
  EXPECT_EQ(bars.X.Max, 30 - 20 + 1);
  // The cursor stands in the fixed column: the bar does not scroll it.
  EXPECT_FALSE(bars.X.Enabled);
  s.CurCol = s.LastCol;
  bars = DecideScrollBars(s);
  EXPECT_TRUE(bars.X.Enabled);
  // A header row as current row disables the vertical bar.
  s.CurRow = s.FirstRow;
  bars = DecideScrollBars(s);
  EXPECT_FALSE(bars.Y.Enabled);
}

TEST_F(DisplayTest, VerticalBarPositionIsTheScroll) {
  struct Case {
    int bodyRows, scrollY, position;
  } cases[] = {
      {40, 7, 7},    // scrolled: the scroll offset
      {40, 0, 0},    // far more rows than the page, at the top: the top
      {15, 0, 0},    // a few more rows than the view
      {40, 31, 31},  // the last row on the last line: the end of the range
  };
  for (const Case& c : cases) {
    ResetRegistry(s);
    Build(c.bodyRows, 20, 16 + 40 * CW, 16 + 10 * LH);
    s.CurWin->ScrollY = c.scrollY;
    LoadContext(s);
    const ScrollBars bars = DecideScrollBars(s);
    EXPECT_EQ(bars.Y.Max, c.bodyRows - 10 + 1) << c.bodyRows;
    EXPECT_EQ(bars.Y.Position, c.position) << c.bodyRows << " " << c.scrollY;
  }
}

TEST_F(DisplayTest, ViewOffsetsOutsideTheTablePaintAndEnd) {
  // A table of 130 bytes, wider than its window, whose file says ScrollX -5:
  // read, painted and its edit box placed. Then the same offsets, and a
  // negative ScrollY, set on the record directly as a stale view would.
  const std::string path = test::TempDir() + "/wide.orv";
  test::WriteBytes(path,
                   "T,0,0,4,-5,3,2,0,0,0,0,0,0,0,10,19\r\n1,4,30,60\r\n0,0,0,0,4,0,1,1#{1}k#{2}Title#0\r\n"
                   "0,0,0,0,1,0,0,3#0a#0b#0c#0\r\n0,0,0,0,1,0,0,5#0d#0e#0f#0\r\n<Notadrt>\r\n");
  Read(path, 16 + 10 * CW, 16 + 5 * LH);
  EXPECT_EQ(s.CurWin->ScrollX, 0);
  for (const int scrollX : {0, -5, INT_MIN}) {
    for (const int scrollY : {0, -1, INT_MIN}) {
      s.CurWin->ScrollX = scrollX;
      s.CurWin->ScrollY = scrollY;
      const RecordingCanvas c = Paint();
      EXPECT_EQ(s.ScrollX, 0);
      EXPECT_EQ(s.ScrollY, 0);
      // Each cell once: the header line's two cells, then the body rows.
      std::vector<std::string> texts;
      for (const Call& t : c.Of(Call::Text)) texts.push_back(t.text);
      EXPECT_EQ(texts, (std::vector<std::string>{"k", "Title", "a", "b", "d", "e"})) << scrollX << " " << scrollY;
      PlaceEditBox(s);
      DecideScrollBars(s);
    }
  }
}

TEST_F(DisplayTest, EditBoxLiesOverTheCurrentCell) {
  Read(test::ExamplePath("sample.orv"));
  LoadContext(s);
  // The first body row, first column: from the left edge to the column's border.
  EditBoxPlacement e = PlaceEditBox(s);
  EXPECT_EQ(e.Left, 0);
  EXPECT_EQ(e.Width, 13 * CW + 2 + 1);
  EXPECT_EQ(e.Top, 2 * LH);
  EXPECT_EQ(e.Height, LH);
  EXPECT_EQ(e.Text, test::Grid("\xC1\xF3\xF5\xE3\xE0\xEB\xF2\xE5\xF0\xE8\xFF "));  // "Бухгалтерия "
  // A scrollable column of the next row.
  s.CurRow = s.CurRow->Next;
  s.CurCol = s.FirstCol->Next->Next;
  s.CursorX = 29;
  e = PlaceEditBox(s);
  EXPECT_EQ(e.Left, 27 * CW + CW / 2 - 1);
  EXPECT_EQ(e.Width, 41 * CW + CW / 2 - e.Left + 1);
  EXPECT_EQ(e.Top, 3 * LH);
  // The context went back into the record.
  EXPECT_EQ(s.CurWin->CurRow, s.CurRow);
  // In a header row the current column becomes the one under the cursor:
  // "Сведения" spans the last two columns.
  s.CurRow = s.FirstRow;
  s.CurCol = s.LastCol;
  s.CursorX = 30;
  e = PlaceEditBox(s);
  EXPECT_EQ(e.Top, 0);
  EXPECT_EQ(s.CurCol, s.FirstCol->Next->Next);
  EXPECT_EQ(e.Left, 27 * CW + CW / 2 - 1);
}

TEST_F(DisplayTest, EditBoxIsShownOnlyWhileTheCurrentCellIsInView) {
  // Columns 1..3 fixed, then 3..10 and 10..30; a view of 20 columns and 10 lines.
  std::vector<test::RowSpec> rows;
  rows.push_back({1, 0, 3, 1, "|h|      |" + std::string(19, ' ') + "|"});
  for (int i = 0; i < 12; ++i) rows.push_back({0, 0, 1, 3 + 2 * i, "|x|      |" + std::string(19, ' ') + "|"});
  test::BuildTable(s, {1, 3, 10, 30}, rows, false);
  SetUpWindowGeometry(s, 16 + 20 * CW, 16 + 10 * LH);
  struct Case {
    const char* what;
    int row;  // index of the current row
    int col;  // index of the current column
    int scrollX, scrollY;
    bool shown;
  } cases[] = {
      {"fixed column, first body row", 1, 0, 0, 0, true},
      {"scrollable column in view", 1, 1, 0, 0, true},
      {"scrollable column scrolled out to the left", 1, 1, 8, 0, false},
      {"fixed column while scrolled", 1, 0, 8, 0, true},
      {"last column still in view", 1, 2, 8, 0, true},
      {"header row while scrolled down", 0, 1, 0, 2, true},
      {"body row scrolled up under the header", 1, 0, 0, 2, false},
      {"last row in view after scrolling", 12, 0, 0, 3, true},
      {"last row below the view", 12, 0, 0, 2, false},
  };
  for (const Case& c : cases) {
    LoadContext(s);
    s.ScrollX = c.scrollX;
    s.ScrollY = c.scrollY;
    s.CurRow = s.FirstRow;
    for (int i = 0; i < c.row; ++i) s.CurRow = s.CurRow->Next;
    s.CurCol = s.FirstCol;
    for (int i = 0; i < c.col; ++i) s.CurCol = s.CurCol->Next;
    EXPECT_EQ(EditBoxVisible(s), c.shown) << c.what;
  }
}

}  // namespace
}  // namespace velk::shell
