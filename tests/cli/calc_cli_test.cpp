// velk-cli calc run as a child process: the calculated table it writes and
// its exit codes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "files/velk_format.h"
#include "model/registry.h"
#include "support/cli_run.h"
#include "support/scripted_platform.h"
#include "support/tables.h"

namespace {

namespace fs = std::filesystem;
using velk::test::DataPath;

// Runs the program in a scratch folder that each test gets afresh and that goes away with the
// fixture. Results are judged by exit code, standard error and the file left behind. A written
// table goes back through the project's own reader, so expected values are compared as displayed
// lines, while the repeat run is compared byte for byte.
class CalcCliTest : public ::testing::Test {
 protected:
  CalcCliTest() : dir(velk::test::TempDir()) {}
  ~CalcCliTest() override {
    std::error_code ec;
    // The error_code form keeps a failed removal from throwing, which inside a destructor would
    // end the whole test run.
    fs::remove_all(dir, ec);
  }

  velk::test::CliRun Cli(const std::vector<std::string>& args) { return velk::test::RunCli(args, dir); }

  // The lines of the table in the file at `path`, read with the reader.
  std::vector<std::string> TableLines(const std::string& path) {
    // Declared before the session that takes it, so it is also destroyed after it.
    velk::test::ScriptedPlatform p;
    velk::Session s(p);
    velk::ResetRegistry(s);
    velk::CreateWindowRecord(s, 1);
    // EXPECT and not ASSERT: a fatal assertion returns without a value, which this function's
    // return type does not allow.
    EXPECT_EQ(velk::ReadVelkFile(s, path), velk::kReadOk) << path;
    return velk::test::Lines(*s.CurWin);
  }

  std::string dir;
};

TEST_F(CalcCliTest, WritesTheCalculatedTable) {
  const std::string out = dir + "/out.orv";
  const velk::test::CliRun r = Cli({"calc", DataPath("calc_sums.orv"), out});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  // Sums run both ways and text counts as nothing: row c is x + 100 = 100,00 and column Q1 is 1 +
  // 10 = 11,00. The corner agrees either way: 3,50 + 30,00 + 100,00 = 11,00 + 122,50 = 133,50.
  EXPECT_EQ(TableLines(out), (std::vector<std::string>{"|Item  |Q1   |Q2    |Total |",
                                                       "|a     |1    |2,5   |3,50  |",
                                                       "|b     |10   |20    |30,00 |",
                                                       "|c     |x    |100   |100,00|",
                                                       "|Sum   |11,00|122,50|133,50|"}));
  // Calculating the result again changes nothing: no sum or formula is left.
  const std::string again = dir + "/again.orv";
  EXPECT_EQ(Cli({"calc", out, again}).code, 0);
  EXPECT_EQ(velk::test::ReadBytes(again), velk::test::ReadBytes(out));
}

TEST_F(CalcCliTest, ExitCodes) {
  const std::string bad = dir + "/bad.orv";
  velk::test::WriteBytes(bad, "not a table\r\n");
  const std::string out = dir + "/out.orv";
  EXPECT_EQ(Cli({"calc", DataPath("calc_sums.orv")}).code, 1);
  EXPECT_EQ(Cli({"calc", dir + "/missing.orv", out}).code, 2);
  EXPECT_EQ(Cli({"calc", bad, out}).code, 3);
  EXPECT_FALSE(fs::exists(out));
  // The input is the one that calculates well above, so only the missing output folder can cause
  // this failure.
  const velk::test::CliRun r = Cli({"calc", DataPath("calc_sums.orv"), dir + "/no/such/folder/out.orv"});
  EXPECT_EQ(r.code, 4);
  EXPECT_NE(r.err, "");
}

}  // namespace
