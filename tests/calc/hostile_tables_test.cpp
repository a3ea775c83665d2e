// Small hostile table files: what they may make the reader, the
// calculation and the writer do. Each reads, calculates and writes back in a
// fraction of a second, within memory the size of the file bounds, and the
// table the calculation leaves can be written and read again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "calc/table_calc.h"
#include "files/velk_format.h"
#include "files/velk_test_helpers.h"
#include "model/editing.h"
#include "model/registry.h"
#include "support/scripted_platform.h"
#include "support/tables.h"

namespace velk {
namespace {

using test::FileText;

class HostileTableTest : public ::testing::Test {
 protected:
  HostileTableTest() : s(p) {
    ResetRegistry(s);
    dir = test::TempDir();
  }

  // Reads `bytes` into a new record and loads its context.
  std::uint8_t Read(const std::string& bytes) {
    CreateWindowRecord(s, 1);
    const std::string path = dir + "/t.orv";
    test::WriteBytes(path, bytes);
    const std::uint8_t result = ReadVelkFile(s, path);
    if (result == kReadOk) LoadContext(s);
    return result;
  }

  // Calculates the current table, writes it and reads it back.
  void CalculateAndWriteBack() {
    int result = -1;
    RunTable(s, result);
    EXPECT_EQ(result, 0);
    StoreContext(s);
    const std::string path = dir + "/out.orv";
    const WriteResult written = WriteVelkFile(s, path);
    ASSERT_TRUE(written.ok) << written.error;
    CreateWindowRecord(s, 1);
    ASSERT_EQ(ReadVelkFile(s, path), kReadOk);
  }

  test::ScriptedPlatform p;
  Session s;
  std::string dir;
};

TEST_F(HostileTableTest, WideColumnsOfSmallFilesCalculateAtOnce) {
  // A column of a million characters in 114 bytes (the calculation narrowed
  // it one position per pass), one 65 535 wide in a file of a few hundred,
  // and one of two hundred million in 88 bytes (a counter for every position
  // of it): the reader narrows what the file cannot mean, and the sum and
  // the formula are computed in the narrowed columns.
  struct Case {
    const char* columns;
    int width;  // the formula column's width once read
  };
  const Case cases[] = {{"1,4,1000004", 255}, {"1,4,65539", 255}, {"1,4,200000004", 255}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.columns);
    ASSERT_EQ(Read(FileText({"T,0,0,4,0,3,2,0,0,0,0,0,0,0,77,19", c.columns, "0,0,0,0,4,0,1,1#{1}k#{1}v#0",
                             "0,0,0,0,1,0,0,3#0a#02+3#0", "0,0,0,0,1,0,0,5#0b#0S^#0", "<Notadrt>"})),
              kReadOk);
    const uzel* formulaCol = s.LastCol;
    EXPECT_EQ(formulaCol->EndPos - formulaCol->StartPos - 1, c.width);
    CalculateAndWriteBack();
    EXPECT_EQ(GetCellText(s.CurWin->FirstRow->Next, s.CurWin->LastCol), "5,00");
    EXPECT_EQ(GetCellText(s.CurWin->LastRow, s.CurWin->LastCol), "5,00");
  }
}

TEST_F(HostileTableTest, HeaderCellOverAMillionColumns) {
  // A million one-character columns under one header cell: every column's
  // mark comes from the same cell, found once, not once per column.
  constexpr int kColumns = 1000000;
  std::string columns = "1";
  std::string body = "0,0,0,0,1,0,0,3#0";
  for (int i = 1; i <= kColumns; ++i) {
    columns += "," + std::to_string(1 + 2 * i);
    body += i == 2 ? "7#0" : "#0";
  }
  ASSERT_EQ(Read(FileText({"T,0,0,4,0,3,2,0,0,0,0,0,0,0,77,19", columns, "0,0,0,0,3,0,1,1#{1000000}Title#0", body,
                           "<Notadrt>"})),
            kReadOk);
  CalculateAndWriteBack();
  EXPECT_EQ(test::Borders(*s.CurWin).size(), static_cast<std::size_t>(kColumns + 1));
  EXPECT_EQ(GetCellText(s.CurWin->LastRow, s.CurWin->FirstCol->Next), "7");
}

}  // namespace
}  // namespace velk
