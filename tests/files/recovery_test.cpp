#include "files/recovery.h"

#include <gtest/gtest.h>
#include <sys/file.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "files/velk_format.h"
#include "model/registry.h"
#include "support/scripted_platform.h"
#include "support/tables.h"

namespace velk {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;
using test::WriteBytes;

TEST(RecoveryCopyTest, DecodesWhatWasEncodedAndRefusesEveryDamage) {
  const std::string text = "a table\r\nwith lines\r\n";
  const std::string bytes = EncodeRecoveryCopy("/home/u/t\xd0\xb0.orv", "\xd0\x9d", 1700000000, text);
  RecoveryCopy c;
  ASSERT_TRUE(DecodeRecoveryCopy(bytes, c));
  EXPECT_FALSE(c.Damaged);
  EXPECT_EQ(c.FileName, "/home/u/t\xd0\xb0.orv");
  EXPECT_EQ(c.Caption, "\xd0\x9d");
  EXPECT_EQ(c.Time, 1700000000);
  EXPECT_EQ(c.Text, text);

  struct Case {
    const char* what;
    std::string bytes;
  };
  std::string flipped = bytes;
  flipped[flipped.size() - 3] ^= 1;
  const Case damaged[] = {
      {"empty", ""},
      {"cut short in the table", bytes.substr(0, bytes.size() - 1)},
      {"cut short in the header", bytes.substr(0, 30)},
      {"a byte of the table changed", flipped},
      {"longer than it says", bytes + "x"},
      {"another format", "VELK recovery 9\n" + bytes.substr(16)},
      {"a table copy that says it is a base's", "VELK recovery 2\n" + bytes.substr(16)},
  };
  for (const Case& d : damaged) {
    RecoveryCopy x;
    EXPECT_FALSE(DecodeRecoveryCopy(d.bytes, x)) << d.what;
    EXPECT_TRUE(x.Damaged) << d.what;
  }
}

// A base window's copy keeps what the data format does not: the columns'
// type letters and notes, the window's state, the kept computed values, the
// stored-base sheet and the stamp of the base file.
TEST(RecoveryCopyTest, ABaseCopyKeepsItsSheetNotesAndStateAndRefusesEveryDamage) {
  BaseRecovery b;
  b.Mode = 19;
  b.SubMode = -1;
  b.BaseState = 120;
  b.SheetModified = 1;
  b.FileStamp = "1:2:3:4.5:6.7";
  b.SheetText = "the sheet\r\n";
  b.WindowColumns = {{'C', "#4#9\xc0\xed;#6#9a;b;"}, {'4', ""}, {0, "\n \x01"}};
  b.SheetColumns = {{'F', ""}};
  b.ComputedValues = {{2, "\xd1\xf3\xec", "12,50"}, {0, "", ""}};
  b.Origin = "/b/\xd1old.bdt";
  const std::string bytes = EncodeBaseRecoveryCopy("/b/stock.bdt", "stock.bdt", 99, "the window\r\n", b);
  RecoveryCopy c;
  ASSERT_TRUE(DecodeRecoveryCopy(bytes, c));
  EXPECT_TRUE(c.IsBase);
  EXPECT_EQ(c.FileName, "/b/stock.bdt");
  EXPECT_EQ(c.Caption, "stock.bdt");
  EXPECT_EQ(c.Time, 99);
  EXPECT_EQ(c.Text, "the window\r\n");
  EXPECT_EQ(c.Base.Mode, 19);
  EXPECT_EQ(c.Base.SubMode, -1);
  EXPECT_EQ(c.Base.BaseState, 120);
  EXPECT_EQ(c.Base.SheetModified, 1);
  EXPECT_EQ(c.Base.FileStamp, b.FileStamp);
  EXPECT_EQ(c.Base.SheetText, b.SheetText);
  EXPECT_EQ(c.Base.WindowColumns, b.WindowColumns);
  EXPECT_EQ(c.Base.SheetColumns, b.SheetColumns);
  ASSERT_EQ(c.Base.ComputedValues.size(), 2u);
  EXPECT_EQ(c.Base.ComputedValues[0].Place, 2);
  EXPECT_EQ(c.Base.ComputedValues[0].Name, "\xd1\xf3\xec");
  EXPECT_EQ(c.Base.ComputedValues[0].Value, "12,50");
  EXPECT_EQ(c.Base.Origin, b.Origin);

  // Damage that keeps the checksum right is refused by what the header says.
  auto with = [&](const std::string& from, const std::string& to) {
    std::string x = bytes;
    x.replace(x.find(from), from.size(), to);
    return x;
  };
  std::string flipped = bytes;
  flipped[flipped.size() - 2] ^= 1;
  const struct {
    const char* what;
    std::string bytes;
  } damaged[] = {
      {"a byte of the facts changed", flipped},
      {"cut short", bytes.substr(0, bytes.size() - 3)},
      {"no parts line", with("parts ", "party ")},
      {"parts longer than the copy", with("parts 12 11", "parts 12 900")},
      {"a state that is no number", with("base 19 ", "base x9 ")},
      {"a state field missing", with(" 120 1 ", " 120 ")},
  };
  for (const auto& d : damaged) {
    RecoveryCopy x;
    EXPECT_FALSE(DecodeRecoveryCopy(d.bytes, x)) << d.what;
    EXPECT_TRUE(x.Damaged) << d.what;
  }
}

class RecoveryWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetRegistry(s);
    dir = test::TempDir() + "/state";
    p.system.env["XDG_STATE_HOME"] = dir;
  }
  void TearDown() override { fs::remove_all(fs::path(dir).parent_path()); }
  std::string Folder() { return RecoveryFolder(p.system); }

  test::ScriptedPlatform p;
  Session s{p};
  std::string dir;
};

TEST_F(RecoveryWriterTest, TheFolderFollowsTheUsersStateFolder) {
  EXPECT_EQ(Folder(), dir + "/velk/recovery");
  p.system.env.erase("XDG_STATE_HOME");
  p.system.env["HOME"] = "/home/u";
  EXPECT_EQ(Folder(), "/home/u/.local/state/velk/recovery");
  p.system.env["XDG_STATE_HOME"] = "relative/state";  // not absolute: ignored
  EXPECT_EQ(Folder(), "/home/u/.local/state/velk/recovery");
  p.system.env.clear();
  EXPECT_EQ(Folder(), "");
  RecoveryWriter none("");
  EXPECT_FALSE(none.Active());
}

TEST_F(RecoveryWriterTest, WritesTheTableAsTheWriterWouldAndRemovesIt) {
  okno2* w = test::TwoLevelTree(s);
  w->FileName = "/somewhere/t.orv";
  const std::string out = dir + "/expected.orv";
  fs::create_directories(dir);
  ASSERT_TRUE(WriteVelkFile(s, out).ok);
  {
    RecoveryWriter writer(Folder());
    ASSERT_TRUE(writer.Active());
    EXPECT_EQ(fs::status(Folder()).permissions() & fs::perms::all, fs::perms::owner_all);
    writer.Write(7, CaptureTable(*w), "caption", 1234);
    // The snapshot shares nothing with the table: changing it now changes no copy.
    w->FirstRow->Next->Text[1] = 'Z';
    writer.Flush();
    EXPECT_EQ(writer.LastError(), "");
    RecoveryCopy c;
    ASSERT_TRUE(DecodeRecoveryCopy(ReadBytes(writer.PathFor(7)), c));
    EXPECT_EQ(c.Text, ReadBytes(out));
    EXPECT_EQ(c.FileName, "/somewhere/t.orv");
    EXPECT_EQ(c.Caption, "caption");
    EXPECT_EQ(c.Time, 1234);
    // A copy of a running editor is not left over, not even to another run.
    EXPECT_TRUE(LeftoverCopies(Folder(), "other").empty());
    writer.Remove(7);
    writer.Flush();
    EXPECT_FALSE(fs::exists(writer.PathFor(7)));
    writer.Write(8, CaptureTable(*w), "", 1);
  }
  // The run ended without removing window 8's copy: it is left over, and
  // its lock file is gone.
  const std::vector<RecoveryCopy> left = LeftoverCopies(Folder(), "other");
  ASSERT_EQ(left.size(), 1u);
  EXPECT_FALSE(left[0].Damaged);
  EXPECT_EQ(left[0].Text.substr(0, 10), ReadBytes(out).substr(0, 10));
}

TEST_F(RecoveryWriterTest, ABaseWindowsCopyHoldsItsSheetAndTheStampOfItsFile) {
  okno2* sheet = test::TwoLevelTree(s);
  fs::create_directories(dir);
  sheet->FileName = dir + "/stock.bdt";
  WriteBytes(sheet->FileName, "the base file");
  sheet->Modified = 1;
  sheet->FirstCol->Kind = 'C';
  okno2* win = test::TwoLevelTree(s);
  win->FirstCol->Text = "#4#9old;";
  win->FirstCol->Kind = 'F';
  std::string sheetText, winText, error;
  ASSERT_TRUE(EncodeVelkText(*sheet, sheetText, error));
  ASSERT_TRUE(EncodeVelkText(*win, winText, error));
  RecoveryWriter writer(Folder());
  BaseSnapshot b;
  b.Sheet = CaptureTable(*sheet);
  b.FileStamp = BaseFileStamp(sheet->FileName);
  b.Mode = 20;
  b.SubMode = 12;
  b.ComputedValues = {{1, "n", "v"}};
  writer.WriteBase(3, CaptureTable(*win), std::move(b), "stock.bdt", 5);
  writer.Flush();
  EXPECT_EQ(writer.LastError(), "");
  RecoveryCopy c;
  ASSERT_TRUE(DecodeRecoveryCopy(ReadBytes(writer.PathFor(3)), c));
  EXPECT_TRUE(c.IsBase);
  EXPECT_EQ(c.FileName, sheet->FileName);
  EXPECT_EQ(c.Text, winText);
  EXPECT_EQ(c.Base.SheetText, sheetText);
  EXPECT_EQ(c.Base.FileStamp, BaseFileStamp(sheet->FileName));
  EXPECT_FALSE(c.Base.FileStamp.empty());
  EXPECT_EQ(c.Base.SheetModified, 1);
  EXPECT_EQ(c.Base.Mode, 20);
  EXPECT_EQ(c.Base.SubMode, 12);
  ASSERT_FALSE(c.Base.WindowColumns.empty());
  EXPECT_EQ(c.Base.WindowColumns[0], (std::pair<char, std::string>{'F', "#4#9old;"}));
  EXPECT_EQ(c.Base.SheetColumns[0].first, 'C');
  ASSERT_EQ(c.Base.ComputedValues.size(), 1u);
  // The stamp tells a file written again from the one the copy was taken over.
  const std::string stamp = c.Base.FileStamp;
  fs::remove(sheet->FileName);
  WriteBytes(sheet->FileName, "the base file");
  EXPECT_NE(BaseFileStamp(sheet->FileName), stamp);
  EXPECT_EQ(BaseFileStamp(dir + "/none.bdt"), "");
}

// The copies written by a copy of the editor's process are the tables as
// they were at the call, whatever the editor does to them after it, byte for
// byte the copies of snapshots taken at that instant: a table of several
// pieces, a base window with its sheet, a base window without one. A record
// that cannot be written leaves no copy and says why; the others are written.
TEST_F(RecoveryWriterTest, TheForkedCopiesAreTheTablesAsTheyWereAtTheCall) {
  std::vector<test::RowSpec> rows = {{1, 0, 4, 1, "|ab|cd" + std::string(98, ' ') + "|"}};
  for (int i = 0; i < 30000; ++i) rows.push_back({0, 0, 1, 3 + 2 * i, "|x |" + std::string(100, 'y') + "|"});
  okno2* big = test::BuildTable(s, {1, 4, 105}, rows, false);
  big->FileName = "/somewhere/big.orv";
  okno2* sheet = test::TwoLevelTree(s);
  fs::create_directories(dir);
  sheet->FileName = dir + "/stock.bdt";
  WriteBytes(sheet->FileName, "the base file");
  sheet->Modified = 1;
  sheet->FirstCol->Kind = 'C';
  okno2* win = test::TwoLevelTree(s);
  win->FirstCol->Text = "#4#9old;";
  win->FirstCol->Kind = 'F';
  win->ComputedValues = {{1, "n", "v"}};
  okno2* bad = test::TwoLevelTree(s);
  bad->LastRow->Text.replace(1, 2, "#0");

  RecoveryWriter writer(Folder());
  std::vector<RecoveryOrder> orders(5);
  orders[0].Handle = 1;
  orders[0].Window = big;
  orders[0].Caption = "big";
  orders[0].Time = 11;
  for (RecoveryOrder* o : {&orders[1], &orders[2]}) {
    o->Window = win;
    o->IsBase = true;
    o->Caption = "stock.bdt";
    o->Time = 5;
    o->Mode = 20;
    o->SubMode = 12;
    o->BaseState = 2;
  }
  orders[1].Handle = 2;
  orders[1].Sheet = sheet;
  orders[1].FileStamp = BaseFileStamp(sheet->FileName);
  orders[2].Handle = -2;
  orders[3].Handle = 4;
  orders[3].Window = bad;
  orders[4].Handle = 5;
  // Snapshots of the same instant, written as the writer writes them.
  TableImage bigImage = CaptureTable(*big), winImage = CaptureTable(*win), winImage2 = CaptureTable(*win),
             sheetImage = CaptureTable(*sheet);
  ASSERT_TRUE(writer.Idle());
  ASSERT_TRUE(writer.WriteForked(orders));
  // The editor goes on: nothing of this reaches the copies.
  big->LastRow->Text[5] = 'Z';
  win->FirstCol->Text = "new";
  win->ComputedValues.clear();
  sheet->FirstRow->Next->Text[1] = 'Z';
  sheet->Modified = 0;
  writer.Flush();
  EXPECT_TRUE(writer.Idle());
  // The bad record says why; an order without a record is not written.
  EXPECT_NE(writer.LastError().find("Строка"), std::string::npos) << writer.LastError();
  EXPECT_FALSE(fs::exists(writer.PathFor(4)));
  EXPECT_FALSE(fs::exists(writer.PathFor(5)));

  writer.Write(11, std::move(bigImage), "big", 11);
  BaseSnapshot b, b2;
  for (BaseSnapshot* x : {&b, &b2}) {
    x->Mode = 20;
    x->SubMode = 12;
    x->BaseState = 2;
    x->ComputedValues = {{1, "n", "v"}};
  }
  b.Sheet = std::move(sheetImage);
  b.FileStamp = orders[1].FileStamp;
  writer.WriteBase(12, std::move(winImage), std::move(b), "stock.bdt", 5);
  writer.WriteBase(-12, std::move(winImage2), std::move(b2), "stock.bdt", 5);
  writer.Flush();
  for (const auto& [forked, snapshot] : {std::pair{1, 11}, std::pair{2, 12}, std::pair{-2, -12}}) {
    const std::string bytes = ReadBytes(writer.PathFor(forked));
    EXPECT_EQ(bytes, ReadBytes(writer.PathFor(snapshot))) << forked;
    RecoveryCopy c;
    EXPECT_TRUE(DecodeRecoveryCopy(bytes, c)) << forked;
  }
  EXPECT_GT(fs::file_size(writer.PathFor(1)), std::size_t{3} << 20);
  RecoveryCopy c;
  ASSERT_TRUE(DecodeRecoveryCopy(ReadBytes(writer.PathFor(2)), c));
  EXPECT_EQ(c.Base.SheetModified, 1);
  EXPECT_EQ(c.Base.WindowColumns[0].second, "#4#9old;");
  EXPECT_EQ(c.Base.ComputedValues.size(), 1u);
}

// The rows a sheet lost since its file was written: known only while the
// file has the stamp the sheet went with and the sheet is the file's rows in
// order less some; the keys of the levels above a deleted sub-row are filled
// in from the rows above it.
TEST_F(RecoveryWriterTest, TheRowsASheetLostSinceItsFileWasWritten) {
  fs::create_directories(dir);
  const std::string path = dir + "/b.bdt";
  const std::string head = "TCTB,0,0,40\r\n1,5,9\r\n";
  const std::string names = "0,0,0,0,1,0,0,3#0Name#0Code#0\r\n";
  const std::string a = "0,0,0,0,1,0,0,5#0East#01   #0\r\n";
  const std::string a2 = "0,0,0,0,5,0,0,6#0    #02   #0\r\n";
  const std::string b = "0,0,0,0,1,0,0,7#0West#01   #0\r\n";
  const std::string end = "<Notadrt>\r\n";
  WriteBytes(path, head + names + a + a2 + b + end);
  const std::string stamp = BaseFileStamp(path);
  const std::string renumbered = "0,0,0,0,1,0,0,5#0West#01   #0\r\n";  // a deletion renumbers the rows after it
  const struct {
    const char* what;
    std::string sheet, stamp;
    std::vector<std::string> gone;
  } cases[] = {
      {"a sub-row deleted", head + names + a + b + end, stamp, {"#0East#02   #0"}},
      {"a node deleted, the rows after it renumbered", head + names + renumbered + end, stamp,
       {"#0East#01   #0", "#0East#02   #0"}},
      {"nothing deleted", head + names + a + a2 + b + end, stamp, {}},
      {"a row the file does not have", head + names + a + "0,0,0,0,1,0,0,7#0North#01#0\r\n" + end, stamp, {}},
      {"the rows in another order", head + names + b + a + end, stamp, {}},
      {"the file written since", head + names + a + end, stamp + "x", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(GoneRows(path, c.stamp, c.sheet), c.gone) << c.what;
  EXPECT_TRUE(GoneRows(dir + "/none.bdt", stamp, head + end).empty());
  EXPECT_EQ(SplitRowCells("#{2}ab#0c d#0#0"), (std::vector<std::string>{"ab", "c d", ""}));
}

TEST_F(RecoveryWriterTest, LeftoverCopiesOfEndedRunsOldestFirstDamagedOnesMarked) {
  const std::string f = Folder();
  fs::create_directories(f);
  WriteBytes(f + "/111_1-5.rec", EncodeRecoveryCopy("/b.orv", "", 200, "x"));
  WriteBytes(f + "/111_1-6.rec", EncodeRecoveryCopy("/a.orv", "", 100, "y"));
  WriteBytes(f + "/222_2-1.rec", "garbage");
  WriteBytes(f + "/notes.txt", "not a copy");
  // A run that still holds its lock: its copy is not offered.
  WriteBytes(f + "/333_3-1.rec", EncodeRecoveryCopy("/c.orv", "", 50, "z"));
  const int lock = ::open((f + "/333_3.lock").c_str(), O_RDWR | O_CREAT, 0600);
  ASSERT_GE(lock, 0);
  ASSERT_EQ(::flock(lock, LOCK_EX), 0);
  // A lock file left by a run that ended holds nothing.
  WriteBytes(f + "/111_1.lock", "");

  const std::vector<RecoveryCopy> left = LeftoverCopies(f, "999_9");
  ::close(lock);
  ASSERT_EQ(left.size(), 3u);
  EXPECT_TRUE(left[0].Damaged);
  EXPECT_EQ(left[0].Path, f + "/222_2-1.rec");
  EXPECT_EQ(left[1].FileName, "/a.orv");
  EXPECT_EQ(left[2].FileName, "/b.orv");
  // A run's own copies are never left over; the run whose lock went is.
  std::vector<std::string> paths;
  for (const RecoveryCopy& c : LeftoverCopies(f, "111_1")) paths.push_back(c.Path);
  EXPECT_EQ(paths, (std::vector<std::string>{f + "/222_2-1.rec", f + "/333_3-1.rec"}));
}

TEST_F(RecoveryWriterTest, OnlyTheLocksOfEndedRunsWithoutCopiesAreRemoved) {
  const std::string f = Folder();
  fs::create_directories(f);
  const auto old = fs::file_time_type::clock::now() - std::chrono::hours(1);
  auto lockFile = [&](const std::string& run, bool aged) {
    WriteBytes(f + "/" + run + ".lock", "");
    if (aged) fs::last_write_time(f + "/" + run + ".lock", old);
  };
  lockFile("1_1", true);   // ended, no copy: goes
  lockFile("2_2", true);   // ended, a copy still there: stays
  WriteBytes(f + "/2_2-5.rec", "x");
  lockFile("3_3", false);  // just made by a run that is starting: stays
  lockFile("4_4", true);   // held by a running editor: stays
  lockFile("5_5", true);   // this run's own: stays
  const int held = ::open((f + "/4_4.lock").c_str(), O_RDWR);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  RemoveEndedRunLocks(f, "5_5");
  ::close(held);
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(f)) left.push_back(e.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"2_2-5.rec", "2_2.lock", "3_3.lock", "4_4.lock", "5_5.lock"}));
}

}  // namespace
}  // namespace velk
