#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "files/velk_format.h"
#include "model/editing.h"
#include "files/velk_test_helpers.h"
#include "model/nodes.h"
#include "model/registry.h"
#include "support/scripted_platform.h"
#include "support/system_texts.h"
#include "support/tables.h"

namespace velk {
namespace {

using test::Cp;
using test::DataPath;
using test::Dump;
using test::FileText;

const std::string kNotVelk = test::text::kNotVelk;

class ReaderTest : public ::testing::Test {
 protected:
  ReaderTest() : s(p) {
    ResetRegistry(s);
    CreateWindowRecord(s, 1);
    dir = test::TempDir();
  }

  // Writes `bytes` to a file of the temporary folder and reads it into CurWin.
  std::uint8_t ReadText(const std::string& bytes, const std::string& name = "t.orv") {
    const std::string path = dir + "/" + name;
    test::WriteBytes(path, bytes);
    return ReadVelkFile(s, path);
  }

  std::vector<std::string> Texts() const { return p.messages.Texts(); }

  test::ScriptedPlatform p;
  Session s;
  std::string dir;
};

// A small well-formed table; the bad files below are made from it.
const std::vector<std::string> kSmall = {
    "T,0,0,4,0,3,2,0,0,0,0,0,0,0,77,19",  // header line
    "1,4,8",                              // column line
    "0,0,0,0,4,0,1,1#{1}ab#{1}cd#0",      // header row
    "0,0,0,0,1,0,0,3#0x#0yz#0",           // body row
    "<Notadrt>",
};

TEST_F(ReaderTest, TreeWithSpanningHeaderCells) {
  const std::string path = DataPath("tree.orv");
  ASSERT_EQ(ReadVelkFile(s, path), kReadOk);
  EXPECT_TRUE(Texts().empty());
  const okno2& w = *s.CurWin;
  EXPECT_EQ(Dump(w),
            "Name= NewFlag=0 LevelLock=0 Kind=4 ScrollX=0 CurLineNo=6 CursorX=12 TabNo=0 ScrollY=0 R=0,0,0 "
            "Left=10 Top=20 View=74x19\n"
            "col 1..11 Seq=1 Kind=0 LineNo=3\n"
            "col 11..21 Seq=2 Kind=0 LineNo=0 current\n"
            "col 21..29 Seq=0 Kind=0 LineNo=0\n"
            "col 29..37 Seq=0 Kind=0 LineNo=0\n"
            "row 0,0,0,0,21,0,1,1 |Структура          |Показатели     |\n"
            "row 0,0,0,0,0,0,2,2 |Цех      |Участок  |Кол-во |Цена   |\n"
            "row 0,0,0,0,1,0,0,4 |Цех 1    |Токарный |5      |100    |\n"
            "row 0,0,0,1,11,0,0,6 |         |Сборка   |3      |120,50 | current\n"
            "row 0,0,0,2,11,9,0,7 |         |         |2      |80     |\n"
            "row 0,0,0,0,1,0,0,9 |Цех 2    |Сварка   |4      | 150   |\n"
            "no adrt\n");
  EXPECT_EQ(w.FileName, path);
  EXPECT_EQ(w.LastRow->LineNo(), 9);
  EXPECT_EQ(w.LastCol->EndPos, 37);
}

TEST_F(ReaderTest, WorkSheetTakesColumnTypesFromTypesRow) {
  // base.bdt: Kind 40, its first row a header row of one cell over every column.
  ASSERT_EQ(ReadVelkFile(s, DataPath("base.bdt")), kReadOk);
  const okno2& w = *s.CurWin;
  EXPECT_EQ(w.Name, "TCTB");
  std::vector<int> kinds;
  for (const uzel* c = w.FirstCol; c; c = c->Next) kinds.push_back(c->Kind);
  EXPECT_EQ(kinds, (std::vector<int>{'C', 'C', '4', 0}));  // C, c, $ and an empty cell
  EXPECT_EQ(test::Lines(w)[0], "|" + Cp("Склад") + std::string(33, ' ') + "|");
}

TEST_F(ReaderTest, ColumnTypesOnlyForWorkSheetsWithTypesRow) {
  // Kind 4: the second body row is no types row.
  ASSERT_EQ(ReadText(FileText({"T,0,0,4,0,3,2,0,0,0,0,0,0,0,77,19", "1,4,8", "0,0,0,0,4,0,0,1#0a#0b#0",
                               "0,0,0,0,1,0,0,3#0c#0$#0", "<Notadrt>"})),
            kReadOk);
  EXPECT_EQ(s.CurWin->FirstCol->Kind, 0);
  // Kind 40 with a single body row: nothing to take.
  CreateWindowRecord(s, 1);
  ASSERT_EQ(ReadText(FileText({"T,0,0,40,0,3,2,0,0,0,0,0,0,0,77,19", "1,4,8", "0,0,0,0,4,0,1,1#{2}a#0",
                               "0,0,0,0,1,0,0,3#0c#0$#0", "<Notadrt>"})),
            kReadOk);
  EXPECT_EQ(s.CurWin->FirstCol->Kind, 0);
  EXPECT_EQ(s.CurWin->LastCol->Kind, 0);
}

TEST_F(ReaderTest, AddrLinesAndHeaderFields) {
  ASSERT_EQ(ReadVelkFile(s, DataPath("addr.orv")), kReadOk);
  const okno2& w = *s.CurWin;
  EXPECT_EQ(Dump(w),
            "Name=Отчёт NewFlag=26 LevelLock=100 Kind=4 ScrollX=3 CurLineNo=5 CursorX=8 TabNo=0 ScrollY=1 "
            "R=7,8,9 Left=-4 Top=-12 View=60x15\n"
            "col 1..6 Seq=1 Kind=0 LineNo=2\n"
            "col 6..16 Seq=0 Kind=0 LineNo=0 current\n"
            "row 0,0,0,0,6,0,1,1 |Ном |Имя      |\n"
            "row 0,0,0,0,1,0,0,3 |1   |Ёлка     |\n"
            "row 0,0,0,0,1,0,0,5 |2   |ёжик     | current\n"
            "adrt 3\n"
            "  C:\\Данные\\склад.bdt\n"
            "  \n"
            "  Итого;12\n");
}

TEST_F(ReaderTest, AdrtAsLastLineGivesEmptyList) {
  ASSERT_EQ(ReadVelkFile(s, DataPath("empty_adrt.orv")), kReadOk);
  ASSERT_NE(s.CurWin->AddrLines, nullptr);
  EXPECT_TRUE(s.CurWin->AddrLines->empty());
}

TEST_F(ReaderTest, AnyLineEndingReadsTheSame) {
  const std::string crlf = test::ReadBytes(DataPath("addr.orv"));
  ASSERT_EQ(ReadText(crlf), kReadOk);
  const std::string expected = Dump(*s.CurWin);
  auto replaced = [&](const std::string& ending, bool finalEnding) {
    std::string out;
    for (std::size_t i = 0; i < crlf.size(); ++i) {
      if (crlf[i] == '\r') {
        out += ending;
        ++i;
      } else {
        out += crlf[i];
      }
    }
    if (!finalEnding) out.resize(out.size() - ending.size());
    return out;
  };
  for (const std::string& ending : {std::string("\n"), std::string("\r"), std::string("\r\n")})
    for (bool finalEnding : {true, false}) {
      CreateWindowRecord(s, 1);
      ASSERT_EQ(ReadText(replaced(ending, finalEnding)), kReadOk);
      EXPECT_EQ(Dump(*s.CurWin), expected) << int{ending.back()} << finalEnding;
    }
  // Mixed endings in one file.
  CreateWindowRecord(s, 1);
  std::string mixed = replaced("\n", true);
  mixed.replace(mixed.find('\n'), 1, "\r");
  mixed.replace(mixed.find('\n'), 1, "\r\n");
  ASSERT_EQ(ReadText(mixed), kReadOk);
  EXPECT_EQ(Dump(*s.CurWin), expected);
}

// A file is read in pieces of a megabyte: a table of several pieces reads as
// its text does, whichever line ending falls on the end of a piece (a CR LF
// split between two pieces is one line ending) and with a line longer than a
// piece; so does a table whose second pass, after a column widened to its
// longest cell, reads the file again.
TEST_F(ReaderTest, AFileOfManyPiecesReadsAsItsText) {
  constexpr std::size_t kPiece = std::size_t{1} << 20;
  auto table = [&](const std::string& ending, std::size_t longCell, int width) {
    std::string t = "T,0,0,4,0,3,2,0,0,0,0,0,0,0,77,19" + ending + "1,4," + std::to_string(5 + width) + ending;
    t += "0,0,0,0,4,0,1,1#{1}K#{1}Name#0" + ending;
    int line = 3;
    auto row = [&](const std::string& cell) {
      t += "0,0,0,0,1,0,0," + std::to_string(line) + "#0a#0" + cell + "#0" + ending;
      line += 2;
    };
    row(std::string(longCell, 'w'));
    // Rows until the third piece, the line ending of one of them on the
    // first piece's end: a CR LF then has its CR as the piece's last byte.
    for (int i = 0; t.size() < 3 * kPiece; ++i) {
      const std::string prefix = "0,0,0,0,1,0,0," + std::to_string(line) + "#0a#0";
      const std::size_t end = t.size() + prefix.size() + 8 + 2;  // with an eight-letter cell
      std::string cell = "c" + std::to_string(i % 1000000);
      if (t.size() < kPiece && end + 40 > kPiece) cell.resize(std::min<std::size_t>(kPiece - 1 - (t.size() + prefix.size() + 2), width), 'p');
      row(cell);
    }
    return t + "<Notadrt>" + ending;
  };
  struct Case {
    const char* name;
    std::string ending;
    std::size_t longCell;
    int width;
  };
  const Case cases[] = {
      {"CR LF", "\r\n", 10, 60},
      {"LF", "\n", 10, 60},
      {"CR", "\r", 10, 60},
      {"a line longer than a piece", "\r\n", 3 * kPiece, int(3 * kPiece)},
      {"a cell wider than its column", "\r\n", 200, 60},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string text = table(c.ending, c.longCell, c.width);
    ASSERT_GT(text.size(), 2 * kPiece);
    CreateWindowRecord(s, 1);
    ASSERT_EQ(ReadVelkBytes(s, text, "t"), kReadOk);
    const std::string expected = Dump(*s.CurWin);
    CreateWindowRecord(s, 1);
    ASSERT_EQ(ReadText(text), kReadOk);
    EXPECT_EQ(Dump(*s.CurWin), expected);
    LoadContext(s);
    EXPECT_EQ(test::TableViolations(s), "");
  }
  EXPECT_TRUE(p.messages.shown.empty());
}

TEST_F(ReaderTest, CurrentRowAndColumn) {
  // Columns 1..4 (fixed), 4..8 and 8..12; rows with line numbers 1 and 3.
  struct Case {
    int curLineNo, cursorX, scrollX;
    int row, col;                     // expected current row and column (0-based)
    int curLineNoAfter, cursorXAfter, scrollXAfter;
  };
  const Case cases[] = {
      {3, 2, 0, 1, 0, 3, 2, 0},    // inside the fixed column
      {1, 5, 0, 0, 1, 1, 5, 0},    // first scrollable column
      {3, 9, 0, 1, 2, 3, 9, 0},    // last column
      {3, 6, 4, 1, 2, 3, 6, 4},    // scrolled by 4: the cursor is over the last column
      {99, 2, 0, 0, 0, 1, 2, 0},   // no row with that line number: the first row
      {3, 13, 0, 1, 0, 3, 2, 0},   // beyond every column: the first column, cursor inside it
      {3, 9, 4, 1, 0, 3, 2, 0},    // beyond every column once scrolled
      // A scroll offset outside the table is brought into it: a negative one
      // is no offset, one beyond the table scrolls it out of the view.
      {3, 9, INT_MIN, 1, 2, 3, 9, 0},
      {3, 6, -3, 1, 1, 3, 6, 0},
      {3, 9, INT_MAX, 1, 0, 3, 2, 0},
      {3, INT_MIN, 0, 1, 0, 3, 2, 0},  // a cursor left of the table: the first column's first position
      {3, 0, 0, 1, 0, 3, 2, 0},
  };
  for (const Case& c : cases) {
    CreateWindowRecord(s, 1);
    const std::string head = "T,0,0,4," + std::to_string(c.scrollX) + "," + std::to_string(c.curLineNo) + "," +
                             std::to_string(c.cursorX) + ",0,0,0,0,0,0,0,77,19";
    ASSERT_EQ(ReadText(FileText({head, "1,4,8,12", "0,0,0,0,4,0,1,1#{3}t#0", "0,0,0,0,1,0,0,3#0a#0b#0c#0",
                                 "<Notadrt>"})),
              kReadOk);
    const okno2& w = *s.CurWin;
    EXPECT_EQ(NodeIndex(w.CurRow), c.row) << c.curLineNo << " " << c.cursorX << " " << c.scrollX;
    EXPECT_EQ(NodeIndex(w.CurCol), c.col) << c.cursorX << " " << c.scrollX;
    EXPECT_EQ(w.CurLineNo, c.curLineNoAfter);
    EXPECT_EQ(w.CursorX, c.cursorXAfter) << c.cursorX << " " << c.scrollX;
    EXPECT_EQ(w.ScrollX, c.scrollXAfter) << c.cursorX << " " << c.scrollX;
  }
}

TEST_F(ReaderTest, ByteFieldsKeepLowBitsAndRowNumbersStayExact) {
  // NewFlag 300, LevelLock 257, Kind 296 (= 40, a work sheet); a row Reserved
  // 513 and Kind 265; HeadNo and Seq beyond a byte (header rows are numbered
  // from 1 in order whatever the file says, Seq stays as read).
  ASSERT_EQ(ReadText(FileText({"T,300,257,296,0,3,2,-1,0,511,256,1,0,0,77,19", "1,4,8",
                               "0,0,0,0,4,0,300,1#{2}t#0", "513,0,0,300,1,265,0,3#0a#0b#0",
                               "0,0,0,301,1,0,0,4#0c#0$#0", "<adrt>"})),
            kReadOk);
  const okno2& w = *s.CurWin;
  EXPECT_EQ(w.NewFlag, 44);
  EXPECT_EQ(w.LevelLock, 1);
  EXPECT_EQ(w.Kind, 40);
  EXPECT_EQ(w.TabNo, 0);
  EXPECT_EQ(w.Reserved1, 255);
  EXPECT_EQ(w.Reserved2, 0);
  EXPECT_EQ(w.FirstRow->HeadNo, 1);
  const uzel* body = w.FirstRow->Next;
  EXPECT_EQ(body->Reserved, 1);
  EXPECT_EQ(body->Kind, 9);
  EXPECT_EQ(body->Seq, 300);
  EXPECT_EQ(body->Next->Seq, 301);
  EXPECT_EQ(w.FirstCol->Kind, 'C');
  EXPECT_EQ(w.LastCol->Kind, '4');
}

TEST_F(ReaderTest, TrailingBlanksBeyondTheWidthAreCut) {
  ASSERT_EQ(ReadText(FileText({"T,0,0,4,0,3,2,0,0,0,0,0,0,0,77,19", "1,4,8", "0,0,0,0,4,0,1,1#{1}ab    #{1}cd#0",
                               "0,0,0,0,1,0,0,3#0x     #0  y   #0", "<Notadrt>"})),
            kReadOk);
  EXPECT_EQ(test::Lines(*s.CurWin), (std::vector<std::string>{"|ab|cd |", "|x |  y|"}));
}

TEST_F(ReaderTest, MarkersNeedNoEscapeWhereTheyCannotBeMistaken) {
  // A lone '#', a '#' just before a marker, and braces in a header text.
  ASSERT_EQ(ReadText(FileText({"T,0,0,4,0,3,2,0,0,0,0,0,0,0,77,19", "1,4,8", "0,0,0,0,4,0,1,1#{1}a##{1}}{#0",
                               "0,0,0,0,1,0,0,3#0##00#0", "<Notadrt>"})),
            kReadOk);
  EXPECT_EQ(test::Lines(*s.CurWin), (std::vector<std::string>{"|a#|}{ |", "|# |0  |"}));
}

TEST_F(ReaderTest, ReadingReplacesTheTableTheRecordHeld) {
  test::BuildTable(s, {1, 4}, {{1, 0, 4, 1, "|hd|"}, {0, 0, 1, 3, "|ab|"}});  // context loaded
  ASSERT_EQ(ReadVelkFile(s, DataPath("tree.orv")), kReadOk);
  EXPECT_EQ(s.CurWin->LastCol->EndPos, 37);
  EXPECT_EQ(s.FirstRow, nullptr);  // the context does not point into the freed nodes
  EXPECT_EQ(s.CurRow, nullptr);
}

// A record that must come through a failed read untouched.
okno2* BuildPrevious(Session& s) {
  okno2* w = test::BuildTable(s, {1, 3, 7}, {{1, 0, 3, 1, "|h|   |"}, {0, 0, 1, 3, "|a|bc |"}}, false);
  w->Name = "prev";
  w->FileName = "/old/path.orv";
  w->TabNo = 4;
  w->AddrLines = std::make_unique<std::vector<std::string>>(std::vector<std::string>{"kept"});
  return w;
}

TEST_F(ReaderTest, FileThatCannotBeOpened) {
  okno2* w = BuildPrevious(s);
  const std::string before = Dump(*w);
  const uzel* firstRow = w->FirstRow;
  const std::string missing = dir + "/missing.orv";
  EXPECT_EQ(ReadVelkFile(s, missing), kReadCannotOpen);
  EXPECT_EQ(Texts(), std::vector<std::string>{"Ошибка открытия файла\n" + missing + ": " + std::strerror(ENOENT)});
  EXPECT_EQ(p.messages.shown.size(), 1u);
  // A folder cannot be read as a file either.
  EXPECT_EQ(ReadVelkFile(s, dir), kReadCannotOpen);
  EXPECT_EQ(Texts().back(), "Ошибка открытия файла\n" + dir + ": " + std::strerror(EISDIR));
  EXPECT_EQ(s.CurWin, w);
  EXPECT_EQ(Dump(*w), before);
  EXPECT_EQ(w->FirstRow, firstRow);
  EXPECT_EQ(w->FileName, "/old/path.orv");
}

// Files that are not in the format, each made from kSmall by replacing some
// of its lines (an empty replacement list drops lines).
struct BadFile {
  const char* what;
  std::vector<std::string> lines;
};

std::vector<std::string> Small(std::size_t line, std::vector<std::string> with, std::size_t count = 1) {
  std::vector<std::string> out(kSmall.begin(), kSmall.begin() + static_cast<long>(line));
  out.insert(out.end(), with.begin(), with.end());
  out.insert(out.end(), kSmall.begin() + static_cast<long>(line + count), kSmall.end());
  return out;
}

const std::string kB = std::string(1, kBorder);

TEST_F(ReaderTest, FilesNotInTheFormatLeaveTheRecordAsItWas) {
  const BadFile cases[] = {
      {"empty file", {}},
      {"header line only", {kSmall[0]}},
      {"header field not a number", Small(0, {"T,0,0,4,x,3,2,0,0,0,0,0,0,0,77,19"})},
      {"header field empty", Small(0, {"T,0,0,4,,3,2,0,0,0,0,0,0,0,77,19"})},
      {"header field beyond int", Small(0, {"T,0,0,4,0,3,2147483648,0,0,0,0,0,0,0,77,19"})},
      {"header line too short", Small(0, {"T,0,0,4,0,3"})},
      {"header line without a comma", Small(0, {"T"})},
      {"last header field not a number", Small(0, {"T,0,0,4,0,3,2,0,0,0,0,0,0,0,77,19,5"})},
      {"column line not starting with 1,", Small(1, {"2,4,8"})},
      {"column line field not a number", Small(1, {"1,4,x"})},
      {"column line with an empty field", Small(1, {"1,4,,8"})},
      {"column line ending in a comma", Small(1, {"1,4,8,"})},
      {"column line without columns", Small(1, {"1,"})},
      {"column borders repeated", Small(1, {"1,4,4"})},
      {"column borders decreasing", Small(1, {"1,8,4"})},
      {"column border far beyond any table", Small(1, {"1,4,1000000000"})},
      {"no row lines", Small(2, {}, 2)},
      {"first row line with fewer than three '#'",
       {kSmall[0], "1,4", "0,0,0,0,4,0,0,1#0ab#0", "0,0,0,0,1,0,0,3#0x#0", "<Notadrt>"}},
      {"no body row", Small(3, {}, 1)},
      {"no trailer", Small(4, {})},
      {"trailer not exactly as written", Small(4, {"<notadrt>"})},
      {"row field not a number", Small(3, {"0,0,0,x,1,0,0,3#0x#0yz#0"})},
      {"row field missing", Small(3, {"0,0,0,1,0,0,3#0x#0yz#0"})},
      {"line number not a number", Small(3, {"0,0,0,0,1,0,0,3x#0x#0yz#0"})},
      {"line number missing", Small(3, {"0,0,0,0,1,0,0,#0x#0yz#0"})},
      {"row line of a body row without cells", Small(3, {"0,0,0,0,1,0,0,3"})},
      {"body row with fewer cells than columns", Small(3, {"0,0,0,0,1,0,0,3#0x#0"})},
      {"body row with more cells than columns", Small(3, {"0,0,0,0,1,0,0,3#0x#0yz#0w#0"})},
      {"text after the last cell", Small(3, {"0,0,0,0,1,0,0,3#0x#0yz#0w"})},
      {"body cell holding the border byte", Small(3, {"0,0,0,0,1,0,0,3#0x" + kB + "#0yz#0"})},
      {"body cell holding #{", Small(3, {"0,0,0,0,1,0,0,3#0x#0#{z#0"})},
      {"body row with header cells", Small(3, {"0,0,0,0,1,0,0,3#{1}x#{1}yz#0"})},
      {"header span missing", Small(2, {"0,0,0,0,4,0,1,1#{}ab#{1}cd#0"})},
      {"header span not a number", Small(2, {"0,0,0,0,4,0,1,1#{x}ab#{1}cd#0"})},
      {"header span not closed", Small(2, {"0,0,0,0,4,0,1,1#{1ab#{1cd#0"})},
      {"header span zero", Small(2, {"0,0,0,0,4,0,1,1#{0}ab#{2}cd#0"})},
      {"header span negative", Small(2, {"0,0,0,0,4,0,1,1#{-1}ab#{3}cd#0"})},
      {"header span beyond the remaining columns", Small(2, {"0,0,0,0,4,0,1,1#{1}ab#{2}cd#0"})},
      {"header spans short of the last column", Small(2, {"0,0,0,0,4,0,1,1#{1}ab#0"})},
      {"header cell holding the border byte", Small(2, {"0,0,0,0,4,0,1,1#{1}a" + kB + "#{1}cd#0"})},
      {"header row without the closing #0", Small(2, {"0,0,0,0,4,0,1,1#{1}ab#{1}cd"})},
      {"text after the closing #0", Small(2, {"0,0,0,0,4,0,1,1#{1}ab#{1}cd#0x"})},
      {"header row with body cells", Small(2, {"0,0,0,0,4,0,1,1#0ab#0cd#0"})},
      // The first row's NodePos is where the fixed part ends: on no border,
      // the table would show without its tree levels or with cells hidden.
      {"fixed part ending before the first column's border", Small(2, {"0,0,0,0,0,0,1,1#{1}ab#{1}cd#0"})},
      {"fixed part ending inside a column", Small(2, {"0,0,0,0,6,0,1,1#{1}ab#{1}cd#0"})},
      {"fixed part ending beyond the last column", Small(2, {"0,0,0,0,9,0,1,1#{1}ab#{1}cd#0"})},
      // What the rows and the engine's operations take for granted: header
      // rows before the body, line numbers that increase, positions inside
      // the line, numbers that later edits can count on without overflow.
      {"header row below the body", Small(4, {"0,0,0,0,1,0,2,5#{2}t#0", "0,0,0,0,1,0,0,7#0x#0yz#0", "<Notadrt>"})},
      {"header row below the body, numbered 0 above it",
       {kSmall[0], kSmall[1], "0,0,0,0,4,0,0,1#0ab#0cd#0", "0,0,0,0,1,0,1,3#{1}x#{1}yz#0", "<Notadrt>"}},
      {"two rows with one line number", Small(3, {"0,0,0,0,1,0,0,1#0x#0yz#0"})},
      {"line numbers going back", Small(4, {"0,0,0,0,1,0,0,2#0x#0yz#0", "<Notadrt>"})},
      {"negative line number", Small(2, {"0,0,0,0,4,0,1,-1#{1}ab#{1}cd#0"})},
      {"line number beyond any table", Small(3, {"0,0,0,0,1,0,0,2147483647#0x#0yz#0"})},
      {"negative place in a group", Small(3, {"0,0,0,-1,1,0,0,3#0x#0yz#0"})},
      {"place in a group beyond any table", Small(3, {"0,0,0,2147483647,1,0,0,3#0x#0yz#0"})},
      {"node position left of the line", Small(3, {"0,0,0,0,-2147483648,0,0,3#0x#0yz#0"})},
      {"node position beyond the line", Small(3, {"0,0,0,0,9,0,0,3#0x#0yz#0"})},
      {"node position near the largest int", Small(3, {"0,0,0,0,2147483646,0,0,3#0x#0yz#0"})},
      {"column border beyond any line", Small(1, {"1,4,268435457"})},
  };
  okno2* w = BuildPrevious(s);
  const std::string before = Dump(*w);
  const uzel* firstRow = w->FirstRow;
  const uzel* firstCol = w->FirstCol;
  for (const BadFile& c : cases) {
    p.messages.shown.clear();
    std::uint8_t result = 0;
    ASSERT_NO_THROW(result = ReadText(FileText(c.lines))) << c.what;
    EXPECT_EQ(result, kReadNotVelk) << c.what;
    EXPECT_EQ(Texts(), std::vector<std::string>{kNotVelk}) << c.what;
    EXPECT_EQ(s.CurWin, w) << c.what;
    EXPECT_EQ(Dump(*w), before) << c.what;
    EXPECT_EQ(w->FirstRow, firstRow) << c.what;
    EXPECT_EQ(w->FirstCol, firstCol) << c.what;
    EXPECT_EQ(w->FileName, "/old/path.orv") << c.what;
  }
  // The base of the cases is itself a good file.
  ASSERT_EQ(ReadText(FileText(kSmall)), kReadOk);
  EXPECT_EQ(test::Lines(*s.CurWin), (std::vector<std::string>{"|ab|cd |", "|x |yz |"}));
}

TEST_F(ReaderTest, HeaderRowsAreNumberedFromOneInOrder) {
  // Gaps, a start past 1 and a negative number: the header rows are the rows
  // before the body, numbered 1, 2, 3 as the engine numbers them.
  ASSERT_EQ(ReadText(FileText({kSmall[0], kSmall[1], "0,0,0,0,4,0,2,1#{1}ab#{1}cd#0", "0,0,0,0,4,0,7,2#{2}t#0",
                               "0,0,0,0,4,0,-3,3#{1}u#{1}v#0", "0,0,0,0,1,0,0,5#0x#0yz#0", "<Notadrt>"})),
            kReadOk);
  std::vector<int> heads;
  for (const uzel* r = s.CurWin->FirstRow; r; r = r->Next) heads.push_back(r->HeadNo);
  EXPECT_EQ(heads, (std::vector<int>{1, 2, 3, 0}));
  EXPECT_EQ(s.CurWin->FirstCol->LineNo(), 4);
}

TEST_F(ReaderTest, ViewFieldsAreBroughtIntoRange) {
  // Three columns 1..4 (fixed), 4..8, 8..12 and two rows; the view fields
  // of the header line as a file may hold them, and as they are read.
  struct Case {
    const char* fields;  // ScrollX,CurLineNo,CursorX,TabNo,ScrollY,R1,R2,R3,Left,Top,ViewCols,ViewRows
    const char* read;    // the record's header fields after reading
  };
  const Case cases[] = {
      {"0,3,2,0,0,0,0,0,0,0,77,19", "ScrollX=0 CursorX=2 ScrollY=0 Left=0 Top=0 View=77x19"},
      {"-2147483648,3,2,0,-2147483648,0,0,0,-2147483648,-2147483648,-2147483648,-2147483648",
       "ScrollX=0 CursorX=2 ScrollY=0 Left=-32767 Top=-32767 View=1x1"},
      {"2147483647,3,2147483647,0,2147483647,0,0,0,2147483647,2147483647,2147483647,2147483647",
       "ScrollX=0 CursorX=2 ScrollY=2 Left=32767 Top=32767 View=32000x32000"},
      {"-1,3,-7,0,-1,0,0,0,-1,-1,0,0", "ScrollX=0 CursorX=2 ScrollY=0 Left=-1 Top=-1 View=1x1"},
      {"5,3,6,0,1,0,0,0,10,20,10,5", "ScrollX=5 CursorX=6 ScrollY=1 Left=10 Top=20 View=10x5"},
  };
  for (const Case& c : cases) {
    CreateWindowRecord(s, 1);
    ASSERT_EQ(ReadText(FileText({std::string("T,0,0,4,") + c.fields, "1,4,8,12", "0,0,0,0,4,0,1,1#{3}t#0",
                                 "0,0,0,0,1,0,0,3#0a#0b#0c#0", "<Notadrt>"})),
              kReadOk)
        << c.fields;
    const okno2& w = *s.CurWin;
    std::ostringstream got;
    got << "ScrollX=" << w.ScrollX << " CursorX=" << w.CursorX << " ScrollY=" << w.ScrollY << " Left=" << w.Left
        << " Top=" << w.Top << " View=" << w.ViewCols << "x" << w.ViewRows;
    EXPECT_EQ(got.str(), c.read) << c.fields;
    // The context that the window loads from them lies inside the table.
    LoadContext(s);
    EXPECT_GE(s.ScrollX, 0);
    EXPECT_GE(s.ScrollY, 0);
    EXPECT_GE(s.VisCols, 1);
    EXPECT_EQ(s.FirstScrollCol->Seq, 0) << c.fields;
  }
}

TEST_F(ReaderTest, CellLongerThanItsColumnWidensTheColumn) {
  // Columns 1..4 (fixed), 4..8, 8..12. "abcdefg" is 4 longer than the second
  // column: that column and every later border move by 4, and so do the
  // node positions and the cursor at or right of its end; a header text two
  // longer than its one-column cell widens that column, and one longer than a
  // cell spanning two columns the last of them. Trailing blanks beyond the
  // widths are cut; nothing else is.
  ASSERT_EQ(ReadText(FileText({"T,0,0,4,0,5,9,0,0,0,0,0,0,0,77,19", "1,4,8,12",
                               "0,0,0,0,4,0,1,1#{1}Name#{2}Title over two#0",
                               "0,0,0,0,1,0,0,3#0x#0abcdefg   #0z#0", "0,0,0,0,8,0,0,5#0y#0#0w  #0", "<Notadrt>"})),
            kReadOk);
  const okno2& w = *s.CurWin;
  EXPECT_EQ(test::Borders(w), (std::vector<int>{1, 6, 14, 21}));
  EXPECT_EQ(test::Lines(w), (std::vector<std::string>{"|Name|Title over two|", "|x   |abcdefg|z     |",
                                                      "|y   |       |w     |"}));
  EXPECT_EQ(w.FirstRow->NodePos, 6);         // the fixed part's edge
  EXPECT_EQ(w.FirstRow->Next->NodePos, 1);   // left of every widened end
  EXPECT_EQ(w.LastRow->NodePos, 14);         // the second column's end
  EXPECT_EQ(w.CursorX, 15);                  // right of it, in the third column
  EXPECT_EQ(w.CurCol, w.LastCol);
  // Written and read again, the table is the same: the widening lost nothing.
  const std::string before = Dump(w);
  const std::string path = dir + "/again.orv";
  ASSERT_TRUE(WriteVelkFile(s, path).ok);
  CreateWindowRecord(s, 1);
  ASSERT_EQ(ReadVelkFile(s, path), kReadOk);
  EXPECT_EQ(Dump(*s.CurWin), before);
}

TEST_F(ReaderTest, ColumnsFarWiderThanTheFileAreNarrowed) {
  // A border one digit too long, and one a hundred million past the text: a
  // small file cannot mean lines that long. Such columns are narrowed to
  // their widest text but not below 255; texts and the tree stay. A column
  // no wider than its two borders is widened to hold one character.
  struct Case {
    const char* columns;
    std::vector<int> borders;
  };
  const Case cases[] = {
      {"1,4,80000", {1, 4, 260}},
      {"1,4,100000000,100000005", {1, 4, 260, 265}},
      {"1,4,8,12", {1, 4, 8, 12}},          // a table of the file's width keeps its borders
      {"1,4,4000,4010", {1, 4, 4000, 4010}},  // and so does one a little wider
  };
  for (const Case& c : cases) {
    CreateWindowRecord(s, 1);
    const bool three = c.borders.size() == 3;
    const std::string cells = three ? "#0a#0b#0" : "#0a#0b#0c#0";
    ASSERT_EQ(ReadText(FileText({"T,0,0,4,0,3,2,0,0,0,0,0,0,0,77,19", c.columns,
                                 std::string("0,0,0,0,4,0,1,1#{") + (three ? "2" : "3") + "}Title#0",
                                 "0,0,0,0,1,0,0,3" + cells, "<Notadrt>"})),
              kReadOk)
        << c.columns;
    EXPECT_EQ(test::Borders(*s.CurWin), c.borders) << c.columns;
    EXPECT_EQ(GetCellText(s.CurWin->LastRow, s.CurWin->FirstCol->Next), "b") << c.columns;
    LoadContext(s);
    EXPECT_EQ(test::TableViolations(s), "") << c.columns;
  }
  CreateWindowRecord(s, 1);
  ASSERT_EQ(ReadText(FileText({"T,0,0,4,0,3,2,0,0,0,0,0,0,0,77,19", "1,2,6", "0,0,0,0,6,0,1,1#{1}#{1}t#0",
                               "0,0,0,0,1,0,0,3#0#0#0", "<Notadrt>"})),
            kReadOk);
  EXPECT_EQ(test::Lines(*s.CurWin), (std::vector<std::string>{"| |t  |", "| |   |"}));
  EXPECT_EQ(s.CurWin->FirstRow->NodePos, 7);
}

}  // namespace
}  // namespace velk
