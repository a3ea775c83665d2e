#include <gtest/gtest.h>

#include "model/table_image.h"
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "files/velk_format.h"
#include "files/velk_test_helpers.h"
#include "model/registry.h"
#include "support/scripted_platform.h"
#include "support/tables.h"

namespace velk {
namespace {

namespace fs = std::filesystem;
using test::BuildTable;
using test::Cp;
using test::DataPath;
using test::Dump;
using test::Grid;

class WriterTest : public ::testing::Test {
 protected:
  WriterTest() : s(p) {
    ResetRegistry(s);
    dir = test::TempDir();
  }
  ~WriterTest() override {
    std::error_code ec;
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(dir, ec);
  }

  // Names in the temporary folder, to see that no temporary file was left.
  std::set<std::string> Folder(const std::string& d) const {
    std::set<std::string> out;
    for (const auto& e : fs::directory_iterator(d)) out.insert(e.path().filename().string());
    return out;
  }

  test::ScriptedPlatform p;
  Session s;
  std::string dir;
};

std::string Encoded(const okno2& w, const uzel& row) {
  std::string out = "prefix";
  std::string error;
  EXPECT_TRUE(EncodeRowCells(w, row, out, &error)) << error;
  return out.substr(6);
}

TEST_F(WriterTest, EncodeRowCells) {
  struct Case {
    std::vector<int> borders;
    int headNo;
    const char* text;
    const char* cells;
  };
  const Case cases[] = {
      {{1, 3, 6}, 0, "|a|  |", "#0a#0#0"},                     // a letter and nothing
      {{1, 4, 8}, 0, "|  |   |", "#0#0#0"},                    // trailing blanks only: empty cells
      {{1, 4, 8}, 0, "| a|  b|", "#0 a#0  b#0"},               // leading blanks stay
      {{1, 3, 6, 9}, 1, "|Title  |", "#{3}Title#0"},          // one cell over all three columns
      {{1, 4, 10, 14}, 1, "|Title   |xy |", "#{2}Title#{1}xy#0"},
      {{1, 4, 10, 14}, 1, "|ab|  x      |", "#{1}ab#{2}  x#0"},
      {{1, 4, 10, 14}, 1, "|ab|     |   |", "#{1}ab#{1}#{1}#0"},
      {{1, 4, 8}, 0, "|a#|#  |", "#0a##0##0"},                 // '#' before a marker is no marker
  };
  for (const Case& c : cases) {
    okno2* w = BuildTable(s, c.borders, {{c.headNo, 0, 1, 1, c.text}, {0, 0, 1, 3, std::string(c.text)}}, false);
    w->FirstRow->HeadNo = c.headNo;
    EXPECT_EQ(Encoded(*w, *w->FirstRow), c.cells) << c.text;
  }
}

TEST_F(WriterTest, RowsTheReaderCouldNotReadBackAreRefused) {
  struct Case {
    const char* what;
    int headNo;
    std::string text;  // '|' for the border byte; columns 1..4..8
  };
  const Case cases[] = {
      {"no border at the first column's start", 0, "xab|yz |"},
      {"no border at a column's end", 0, "|ab yz |"},
      {"no border at the last column's end", 0, "|ab|yz  "},
      {"line shorter than the last column's end", 0, "|ab|yz|"},
      {"line longer than the last column's end", 0, "|ab|yz |x"},
      {"body border where no column ends", 0, "|ab|y|z|"},
      {"header border where no column ends", 1, "|a|yz  |"},
      {"header without its last border", 1, "|abcdef "},
      {"header without its first border", 1, "abcdefg|"},
      {"#0 in a cell", 0, "|#0|yz |"},
      {"#{ in a cell", 0, "|ab|#{ |"},
      {"#{ in a header cell", 1, "|ab|x#{|"},
      {"CR in a cell", 0, "|a\r|yz |"},
      {"LF in a header cell", 1, "|a\n|yz |"},
      {"empty line", 0, ""},
  };
  okno2* w = BuildTable(s, {1, 4, 8}, {{1, 0, 4, 1, "|ab|cd |"}, {0, 0, 1, 3, "|ab|cd |"}}, false);
  const std::string target = dir + "/t.orv";
  for (const Case& c : cases) {
    uzel& row = *w->LastRow;
    row.HeadNo = c.headNo;
    row.Text = Grid(c.text);
    std::string out = "prefix";
    std::string error;
    EXPECT_FALSE(EncodeRowCells(*w, row, out, &error)) << c.what;
    EXPECT_EQ(out, "prefix") << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
    // The writer writes nothing then, and says which row.
    row.HeadNo = 0;  // the table keeps a body row
    if (c.headNo != 0) {
      w->FirstRow->Text = Grid(c.text);
      row.Text = Grid("|ab|cd |");
    }
    const WriteResult r = WriteVelkFile(s, target);
    EXPECT_FALSE(r.ok) << c.what;
    EXPECT_EQ(r.error.rfind(c.headNo != 0 ? "Строка 1: " : "Строка 2: ", 0), 0u) << c.what << ": " << r.error;
    EXPECT_FALSE(fs::exists(target)) << c.what;
    w->FirstRow->Text = Grid("|ab|cd |");
  }
  EXPECT_EQ(Folder(dir), std::set<std::string>{});
}

// The cell check looks at long texts eight bytes at a time: a problem at any
// place of a wide cell, also across the eight-byte steps, is found, and a
// '#' that starts no marker is carried at any place.
TEST_F(WriterTest, AProblemAnywhereInAWideCellIsFound) {
  okno2* w = BuildTable(s, {1, 22, 26}, {{1, 0, 4, 1, "|" + std::string(20, 'a') + "|yz |"}}, false);
  uzel& row = *w->FirstRow;
  row.HeadNo = 0;
  const std::string refused[] = {"#0", "#{", "\r", "\n", "|"};
  for (const std::string& bad : refused)
    for (std::size_t at = 0; at + bad.size() <= 20; ++at) {
      std::string cell(20, 'a');
      cell.replace(at, bad.size(), bad);
      row.Text = Grid("|" + cell + "|yz |");
      std::string out, error;
      EXPECT_FALSE(EncodeRowCells(*w, row, out, &error)) << bad << " at " << at;
    }
  for (std::size_t at = 0; at < 20; ++at) {
    std::string cell(20, 'a');
    cell[at] = '#';
    if (at + 1 < 20) cell[at + 1] = '1';
    row.Text = Grid("|" + cell + "|yz |");
    EXPECT_EQ(Encoded(*w, row), "#0" + cell + "#0yz#0") << at;
  }
}

TEST_F(WriterTest, RecordsTheReaderCouldNotReadBackAreRefused) {
  struct Case {
    const char* what;
    void (*spoil)(okno2&);
  };
  const Case cases[] = {
      {"Name with a comma", [](okno2& w) { w.Name = "a,b"; }},
      {"Name with a line break", [](okno2& w) { w.Name = "a\nb"; }},
      {"AddrLines line with a line break",
       [](okno2& w) { w.AddrLines = std::make_unique<std::vector<std::string>>(std::vector<std::string>{"a\rb"}); }},
      {"a gap between columns", [](okno2& w) { w.LastCol->StartPos = 5; }},
      {"first column not at 1", [](okno2& w) { w.FirstCol->StartPos = 2; }},
      {"no body row", [](okno2& w) { w.LastRow->HeadNo = 2; }},
      {"fixed part ending inside a column", [](okno2& w) { w.FirstRow->NodePos = 6; }},
      {"fixed part ending before the first column's border", [](okno2& w) { w.FirstRow->NodePos = 0; }},
      {"no rows", [](okno2& w) {
         FreeNodeList(w.FirstRow);
         w.FirstRow = w.LastRow = w.CurRow = nullptr;
       }},
  };
  const std::string target = dir + "/t.orv";
  test::WriteBytes(target, "old contents");
  for (const Case& c : cases) {
    okno2* w = BuildTable(s, {1, 4, 8}, {{1, 0, 4, 1, "|ab|cd |"}, {0, 0, 1, 3, "|x |yz |"}}, false);
    c.spoil(*w);
    const WriteResult r = WriteVelkFile(s, target);
    EXPECT_FALSE(r.ok) << c.what;
    EXPECT_FALSE(r.error.empty()) << c.what;
    EXPECT_EQ(test::ReadBytes(target), "old contents") << c.what;
  }
  EXPECT_EQ(Folder(dir), std::set<std::string>{"t.orv"});
}

TEST_F(WriterTest, OneColumnTableNeedsAHeaderFirstRow) {
  // Its body row line would hold two '#', which the reader takes for another
  // kind of file; a first row that is a header row reads back.
  const std::string target = dir + "/t.orv";
  BuildTable(s, {1, 5}, {{0, 0, 1, 1, "|ab |"}, {0, 0, 1, 3, "|cd |"}}, false);
  const WriteResult refused = WriteVelkFile(s, target);
  EXPECT_FALSE(refused.ok);
  EXPECT_FALSE(fs::exists(target));

  BuildTable(s, {1, 5}, {{1, 0, 5, 1, "|ab |"}, {0, 0, 1, 3, "|cd |"}}, false);
  ASSERT_TRUE(WriteVelkFile(s, target).ok);
  CreateWindowRecord(s, 1);
  EXPECT_EQ(ReadVelkFile(s, target), kReadOk);
}

TEST_F(WriterTest, WholeFileText) {
  okno2* w = BuildTable(s, {1, 4, 10, 14},
                        {{1, 0, 4, 1, "|Title   |xy |"}, {0, 0, 1, 3, "|a |  b  |c  |"},
                         {0, 1, 4, 5, "|  |" + Cp("ёж") + "   |   |", 9}, {0, 2, 4, 6, "|  |     |  z|"}},
                        false);
  w->Name = Cp("Имя");
  w->NewFlag = 26;
  w->Kind = 4;
  w->ScrollX = 2;
  w->CurLineNo = 5;
  w->CursorX = 7;
  w->TabNo = 3;
  w->ScrollY = 1;
  w->Reserved1 = 255;
  w->Left = -8;
  w->Top = 40;
  w->ViewCols = 74;
  w->ViewRows = 19;
  w->LastRow->Reserved = 200;
  w->LastRow->StartPos = 7;  // a base row's edit mark
  const std::string target = dir + "/t.orv";
  ASSERT_TRUE(WriteVelkFile(s, target).ok);
  EXPECT_EQ(test::ReadBytes(target), Cp("Имя,26,0,4,2,5,7,3,1,255,0,0,-8,40,74,19\r\n"
                                        "1,4,10,14\r\n"
                                        "0,0,0,0,4,0,1,1#{2}Title#{1}xy#0\r\n"
                                        "0,0,0,0,1,0,0,3#0a#0  b#0c#0\r\n"
                                        "0,0,0,1,4,9,0,5#0#0ёж#0#0\r\n"
                                        "200,7,0,2,4,0,0,6#0#0#0  z#0\r\n"
                                        "<Notadrt>\r\n"));
  w->AddrLines = std::make_unique<std::vector<std::string>>();
  ASSERT_TRUE(WriteVelkFile(s, target).ok);
  const std::string withAdrt = test::ReadBytes(target);
  EXPECT_TRUE(withAdrt.ends_with("#0\r\n<adrt>\r\n")) << withAdrt;
  w->AddrLines->push_back(Cp("строка"));
  w->AddrLines->push_back("");
  ASSERT_TRUE(WriteVelkFile(s, target).ok);
  const std::string withLines = test::ReadBytes(target);
  EXPECT_TRUE(withLines.ends_with("#0\r\n<adrt>\r\n" + Cp("строка") + "\r\n\r\n")) << withLines;
}

TEST_F(WriterTest, EveryFixtureComesBackByteForByte) {
  for (const char* name : {"tree.orv", "base.bdt", "addr.orv", "empty_adrt.orv"}) {
    CreateWindowRecord(s, 1);
    ASSERT_EQ(ReadVelkFile(s, DataPath(name)), kReadOk) << name;
    const std::string out = dir + "/" + name;
    const WriteResult r = WriteVelkFile(s, out);
    ASSERT_TRUE(r.ok) << name << ": " << r.error;
    EXPECT_EQ(test::ReadBytes(out), test::ReadBytes(DataPath(name))) << name;
  }
}

// The copy of a table's image is the text of the table itself, and what the
// writer refuses of a record it refuses of its image, for the same reason;
// the same holds of the text handed over in pieces, however small.
TEST_F(WriterTest, AnImageIsWrittenAsItsTable) {
  auto both = [](const okno2& w, bool& same, std::string& errors) {
    std::string text, imageText, error, imageError;
    const bool ok = EncodeVelkText(w, text, error);
    const bool imageOk = EncodeVelkImage(CaptureTable(w), imageText, imageError);
    same = ok == imageOk && text == imageText && error == imageError;
    for (const std::size_t piece : {std::size_t{1}, std::size_t{40}, std::size_t{1} << 20}) {
      std::string pieces, piecesError;
      std::size_t largest = 0;
      const bool piecesOk = EncodeVelkPieces(
          w, piece,
          [&](std::string_view p) {
            pieces += p;
            largest = std::max(largest, p.size());
            return true;
          },
          piecesError);
      same = same && piecesOk == ok && piecesError == error && (!ok || pieces == text);
      // A piece holds at most one row line (the first one also the header
      // and column lines) beyond `piece`.
      same = same && largest <= piece + (w.FirstRow ? w.FirstRow->Text.size() * 2 : 0) + 200;
    }
    errors = error;
    return ok;
  };
  bool same = false;
  std::string error;
  for (const char* name : {"tree.orv", "base.bdt", "addr.orv", "empty_adrt.orv", "stock.bdt", "calc_tree.orv"}) {
    CreateWindowRecord(s, 1);
    ASSERT_EQ(ReadVelkFile(s, DataPath(name)), kReadOk) << name;
    EXPECT_TRUE(both(*s.CurWin, same, error)) << name << ": " << error;
    EXPECT_TRUE(same) << name;
  }
  const std::vector<std::pair<const char*, void (*)(okno2&)>> spoiled = {
      {"a body border where no column ends", [](okno2& w) { w.LastRow->Text[2] = kBorder; }},
      {"#0 in a cell", [](okno2& w) { w.LastRow->Text.replace(1, 2, "#0"); }},
      {"Name with a comma", [](okno2& w) { w.Name = "a,b"; }},
      {"no body row", [](okno2& w) { w.LastRow->HeadNo = 2; }},
      {"fixed part ending inside a column", [](okno2& w) { w.FirstRow->NodePos = 6; }},
      {"no rows", [](okno2& w) {
         FreeNodeList(w.FirstRow);
         w.FirstRow = w.LastRow = w.CurRow = nullptr;
       }},
  };
  for (const auto& [what, spoil] : spoiled) {
    okno2* w = BuildTable(s, {1, 4, 8}, {{1, 0, 4, 1, "|ab|cd |"}, {0, 0, 1, 3, "|x |yz |"}}, false);
    spoil(*w);
    EXPECT_FALSE(both(*w, same, error)) << what;
    EXPECT_TRUE(same) << what << ": " << error;
  }
}

TEST_F(WriterTest, WrittenRecordReadsBackTheSame) {
  // A work sheet with two header rows (the first a cell over every column), a
  // group of 300 rows, blanks inside cells, a row of Kind 9 and AddrLines
  // with an empty line.
  std::vector<test::RowSpec> rows = {{1, 0, 4, 1, "|Over all   |"}, {2, 0, 0, 2, "|a |  x |  y|"}};
  for (int i = 1; i <= 300; ++i)
    rows.push_back({0, i, i == 1 ? 1 : 4, 3 + i, "|n | " + std::to_string(i % 10) + "  |   |"});
  rows.push_back({0, 0, 1, 305, "|z |    |w  |"});
  okno2* w = BuildTable(s, {1, 4, 9, 13}, rows, false);
  w->LastRow->Prev->Kind = 9;
  w->Name = "TCTB";
  w->Kind = 40;
  w->TabNo = 7;
  w->LevelLock = 100;
  w->AddrLines = std::make_unique<std::vector<std::string>>(std::vector<std::string>{"x", "", Cp("адрес")});
  // What the file does not carry is set as the reader derives it: the types
  // from the types row (the second body row), the current row from CurLineNo
  // and the current column from CursorX.
  w->FirstCol->Kind = 'N';
  w->FirstCol->Next->Kind = '2';
  w->CurLineNo = 100;
  w->CursorX = 6;
  for (uzel* r = w->FirstRow; r; r = r->Next)
    if (r->LineNo() == 100) w->CurRow = r;
  w->CurCol = w->FirstCol->Next;
  const std::string before = Dump(*w);
  const std::string target = dir + "/t.bdt";
  ASSERT_TRUE(WriteVelkFile(s, target).ok);
  EXPECT_EQ(Dump(*w), before);  // the writer changes nothing in memory

  CreateWindowRecord(s, 1);
  ASSERT_EQ(ReadVelkFile(s, target), kReadOk);
  okno2& back = *s.CurWin;
  EXPECT_EQ(back.TabNo, 0);
  back.TabNo = 7;
  EXPECT_EQ(Dump(back), before);
  EXPECT_EQ(back.FileName, target);
}

TEST_F(WriterTest, ReplacingKeepsPermissionsAndFollowsLinks) {
  BuildTable(s, {1, 4, 8}, {{1, 0, 4, 1, "|ab|cd |"}, {0, 0, 1, 3, "|x |yz |"}}, false);
  std::string text, error;
  ASSERT_TRUE(EncodeVelkText(*s.CurWin, text, error));

  const std::string target = dir + "/t.orv";
  test::WriteBytes(target, "old");
  ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
  ASSERT_TRUE(WriteVelkFile(s, target).ok);
  EXPECT_EQ(test::ReadBytes(target), text);
  struct stat st;
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);

  // A new file gets the usual mode.
  const std::string fresh = dir + "/new.orv";
  ASSERT_TRUE(WriteVelkFile(s, fresh).ok);
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ASSERT_EQ(::stat(fresh.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0666u & ~mask);

  // Through a relative symbolic link in another folder: the file is replaced,
  // the link stays a link.
  fs::create_directory(dir + "/links");
  fs::create_symlink("../t.orv", dir + "/links/l.orv");
  test::WriteBytes(target, "old");
  ASSERT_TRUE(WriteVelkFile(s, dir + "/links/l.orv").ok);
  EXPECT_TRUE(fs::is_symlink(dir + "/links/l.orv"));
  EXPECT_EQ(test::ReadBytes(target), text);
  EXPECT_EQ(Folder(dir), (std::set<std::string>{"t.orv", "new.orv", "links"}));
  EXPECT_EQ(Folder(dir + "/links"), std::set<std::string>{"l.orv"});
}

TEST_F(WriterTest, FailedWriteKeepsTheOldFile) {
  BuildTable(s, {1, 4, 8}, {{1, 0, 4, 1, "|ab|cd |"}, {0, 0, 1, 3, "|x |yz |"}}, false);

  const std::string nowhere = dir + "/missing/t.orv";
  WriteResult r = WriteVelkFile(s, nowhere);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error, nowhere + ": " + std::strerror(ENOENT));

  // A folder in the way of the file.
  fs::create_directory(dir + "/sub");
  r = WriteVelkFile(s, dir + "/sub");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(Folder(dir), std::set<std::string>{"sub"});

  if (::geteuid() == 0) GTEST_SKIP() << "root may write anywhere";
  const std::string locked = dir + "/locked";
  fs::create_directory(locked);
  const std::string target = locked + "/t.orv";
  test::WriteBytes(target, "old");
  ASSERT_EQ(::chmod(locked.c_str(), 0555), 0);
  r = WriteVelkFile(s, target);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error, target + ": " + std::strerror(EACCES));
  EXPECT_EQ(test::ReadBytes(target), "old");
  EXPECT_EQ(Folder(locked), std::set<std::string>{"t.orv"});
  // A file without write permission in a folder with it is not replaced either.
  ASSERT_EQ(::chmod(locked.c_str(), 0755), 0);
  ASSERT_EQ(::chmod(target.c_str(), 0444), 0);
  r = WriteVelkFile(s, target);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(test::ReadBytes(target), "old");
}

// A disk that fills up during the write: the file size limit stops the write
// part-way for every user, root too. The old file stays as it was and no
// temporary file is left behind.
TEST_F(WriterTest, DiskFullKeepsTheOldFile) {
  std::vector<test::RowSpec> rows = {{1, 0, 4, 1, "|ab|cd |"}};
  for (int i = 0; i < 2000; ++i) rows.push_back({0, 0, 1, 3 + 2 * i, "|x |yz |"});
  BuildTable(s, {1, 4, 8}, rows, false);
  const std::string target = dir + "/t.orv";
  test::WriteBytes(target, "old");

  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  auto* oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  small.rlim_cur = 4096;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const WriteResult r = WriteVelkFile(s, target);
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);

  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find(std::strerror(EFBIG)), std::string::npos) << r.error;
  EXPECT_EQ(test::ReadBytes(target), "old");
  EXPECT_EQ(Folder(dir), std::set<std::string>{"t.orv"});
}

// The writer hands the text to the file a megabyte at a time: a row that
// cannot be written, found after several megabytes went to the temporary
// file, leaves the old file as it was and no temporary file.
TEST_F(WriterTest, ARowRefusedLateInALongTableKeepsTheOldFile) {
  std::vector<test::RowSpec> rows = {{1, 0, 4, 1, "|ab|cd" + std::string(98, ' ') + "|"}};
  for (int i = 0; i < 40000; ++i) rows.push_back({0, 0, 1, 3 + 2 * i, "|x |" + std::string(100, 'y') + "|"});
  rows.push_back({0, 0, 1, 3 + 2 * 40000, "|x |a#0b" + std::string(96, ' ') + "|"});
  okno2* w = BuildTable(s, {1, 4, 105}, rows, false);
  const std::string target = dir + "/t.orv";
  test::WriteBytes(target, "old");
  WriteResult r = WriteVelkFile(s, target);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error.rfind("Строка 40002: ", 0), 0u) << r.error;
  EXPECT_EQ(test::ReadBytes(target), "old");
  EXPECT_EQ(Folder(dir), std::set<std::string>{"t.orv"});

  // Without that row the file is the text EncodeVelkText gives.
  w->LastRow->Text = Grid("|x |ab" + std::string(98, ' ') + "|");
  std::string text, error;
  ASSERT_TRUE(EncodeVelkText(*w, text, error)) << error;
  ASSERT_GT(text.size(), std::size_t{3} << 20);
  r = WriteVelkFile(s, target);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(test::ReadBytes(target), text);
}

}  // namespace
}  // namespace velk
