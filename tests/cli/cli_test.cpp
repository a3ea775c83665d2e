// velk-cli run as a child process: its standard output, standard error and
// exit code are what other tools rely on.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "support/cli_run.h"
#include "support/tables.h"

namespace {

namespace fs = std::filesystem;
using velk::test::DataPath;
using velk::test::ReadBytes;

using velk::test::CliRun;

class CliTest : public ::testing::Test {
 protected:
  CliTest() : dir(velk::test::TempDir()) {}
  ~CliTest() override {
    std::error_code ec;
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(dir, ec);
  }

  CliRun Cli(const std::vector<std::string>& args) { return velk::test::RunCli(args, dir); }

  std::set<std::string> Folder(const std::string& d) const {
    std::set<std::string> out;
    for (const auto& e : fs::directory_iterator(d)) out.insert(e.path().filename().string());
    return out;
  }

  std::string dir;
};

const std::string kNotVelk = "   Ошибка. Это не формат данных VELK   \n";

TEST_F(CliTest, CheckDescribesTheTable) {
  struct Case {
    const char* file;
    const char* out;
  };
  const Case cases[] = {
      {"tree.orv",
       "name: \nkind: 4\nrows: 6\nheader_rows: 2\ncolumns: 4\nfixed_columns: 2\naddr_lines: none\n"},
      {"base.bdt",
       "name: TCTB\nkind: 40\nrows: 5\nheader_rows: 1\ncolumns: 4\nfixed_columns: 1\naddr_lines: none\n"},
      {"addr.orv",
       "name: Отчёт\nkind: 4\nrows: 3\nheader_rows: 1\ncolumns: 2\nfixed_columns: 1\naddr_lines: 3\n"},
      {"empty_adrt.orv",
       "name: Sys\nkind: 0\nrows: 2\nheader_rows: 1\ncolumns: 2\nfixed_columns: 1\naddr_lines: 0\n"},
  };
  for (const Case& c : cases) {
    const CliRun r = Cli({"check", DataPath(c.file)});
    EXPECT_EQ(r.code, 0) << c.file;
    EXPECT_EQ(r.out, c.out) << c.file;
    EXPECT_EQ(r.err, "") << c.file;
  }
}

TEST_F(CliTest, ExamplesAreValid) {
  const std::string examples = std::string(VELK_TEST_DATA_DIR) + "/../../examples/";
  CliRun r = Cli({"check", examples + "sample.orv"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "name: \nkind: 4\nrows: 7\nheader_rows: 2\ncolumns: 4\nfixed_columns: 2\naddr_lines: none\n");
  r = Cli({"check", examples + "VelkSys.cfg"});
  EXPECT_EQ(r.code, 0) << r.err;
  // Both are written exactly as the writer writes them.
  for (const char* name : {"sample.orv", "VelkSys.cfg"}) {
    EXPECT_EQ(Cli({"copy", examples + name, dir + "/out"}).code, 0);
    EXPECT_EQ(ReadBytes(dir + "/out"), ReadBytes(examples + name)) << name;
  }
}

TEST_F(CliTest, UnreadableInput) {
  const std::string missing = dir + "/missing.orv";
  const std::string bad = dir + "/bad.orv";
  velk::test::WriteBytes(bad, "not a table\r\n");
  const std::string out = dir + "/out.orv";
  for (const std::string& cmd : {std::string("check"), std::string("copy")}) {
    std::vector<std::string> args = {cmd, missing};
    if (cmd == "copy") args.push_back(out);
    CliRun r = Cli(args);
    EXPECT_EQ(r.code, 2) << cmd;
    EXPECT_EQ(r.out, "") << cmd;
    EXPECT_EQ(r.err, "Ошибка открытия файла\n" + missing + ": " + std::strerror(ENOENT) + "\n") << cmd;

    args[1] = bad;
    r = Cli(args);
    EXPECT_EQ(r.code, 3) << cmd;
    EXPECT_EQ(r.out, "") << cmd;
    EXPECT_EQ(r.err, kNotVelk) << cmd;
  }
  EXPECT_EQ(Folder(dir), std::set<std::string>{"bad.orv"});
}

TEST_F(CliTest, CopyWritesTheSameBytes) {
  for (const char* name : {"tree.orv", "base.bdt", "addr.orv", "empty_adrt.orv"}) {
    const std::string out = dir + "/" + name;
    const CliRun r = Cli({"copy", DataPath(name), out});
    EXPECT_EQ(r.code, 0) << name << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(ReadBytes(out), ReadBytes(DataPath(name))) << name;
  }
  // Over an existing file.
  const std::string out = dir + "/tree.orv";
  EXPECT_EQ(Cli({"copy", DataPath("addr.orv"), out}).code, 0);
  EXPECT_EQ(ReadBytes(out), ReadBytes(DataPath("addr.orv")));
}

TEST_F(CliTest, CopyThatCannotWriteLeavesNothingBehind) {
  const std::string nowhere = dir + "/missing/out.orv";
  CliRun r = Cli({"copy", DataPath("tree.orv"), nowhere});
  EXPECT_EQ(r.code, 4);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, nowhere + ": " + std::strerror(ENOENT) + "\n");
  EXPECT_TRUE(Folder(dir).empty());

  if (::geteuid() == 0) GTEST_SKIP() << "root may write anywhere";
  const std::string locked = dir + "/locked";
  fs::create_directory(locked);
  ASSERT_EQ(::chmod(locked.c_str(), 0555), 0);
  const std::string out = locked + "/out.orv";
  r = Cli({"copy", DataPath("tree.orv"), out});
  EXPECT_EQ(r.code, 4);
  EXPECT_EQ(r.err, out + ": " + std::strerror(EACCES) + "\n");
  EXPECT_TRUE(Folder(locked).empty());
}

TEST_F(CliTest, NewWritesTheStandardNewTable) {
  const std::string out = dir + "/new.orv";
  const CliRun r = Cli({"new", out});
  ASSERT_EQ(r.code, 0) << r.err;
  // Header line, borders 1,3,5, a one-line header and one body row, both
  // "border, blank, border, blank, border" (cells are written without blanks).
  EXPECT_EQ(ReadBytes(out),
            ",0,0,4,0,4,4,0,0,0,0,0,0,0,77,19\r\n"
            "1,3,5\r\n"
            "0,0,0,0,3,0,1,2#{1}#{1}#0\r\n"
            "0,0,0,0,1,0,0,4#0#0#0\r\n"
            "<Notadrt>\r\n");
  const CliRun c = Cli({"check", out});
  EXPECT_EQ(c.code, 0);
  EXPECT_EQ(c.out, "name: \nkind: 4\nrows: 2\nheader_rows: 1\ncolumns: 2\nfixed_columns: 1\naddr_lines: none\n");
  EXPECT_EQ(Cli({"new", dir + "/no/such/folder/new.orv"}).code, 4);
}

TEST_F(CliTest, UsageErrors) {
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"frobnicate"},
      {"check"},
      {"check", "a", "b"},
      {"copy", "a"},
      {"copy", "a", "b", "c"},
  };
  for (const auto& args : cases) {
    const CliRun r = Cli(args);
    EXPECT_EQ(r.code, 1) << args.size();
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("usage:"), std::string::npos);
    EXPECT_NE(r.err.find("velk-cli check FILE"), std::string::npos);
    EXPECT_NE(r.err.find("velk-cli copy IN OUT"), std::string::npos);
  }
}

TEST_F(CliTest, FindPrintsEveryMatchingCell) {
  struct Case {
    const char* text;
    int code;
    const char* out;
  };
  const Case cases[] = {
      // Header lines are searched too; letters match in either case.
      {"цех", 0, "2\tЦех\tЦех\n3\tЦех\tЦех 1\n6\tЦех\tЦех 2\n"},
      // A title spanning two columns is one cell, named after its first column.
      {"ПОКАЗ", 0, "1\tКол-во\tПоказатели\n"},
      {"120,5", 0, "4\tЦена\t120,50\n"},
      {"сыр", 1, ""},
      {"\xe2\x98\x85", 1, ""},  // a character cp1251 has no room for is in no cell
  };
  for (const Case& c : cases) {
    const CliRun r = Cli({"find", DataPath("tree.orv"), c.text});
    EXPECT_EQ(r.code, c.code) << c.text;
    EXPECT_EQ(r.out, c.out) << c.text;
    EXPECT_EQ(r.err, "") << c.text;
  }
  EXPECT_EQ(Cli({"find", dir + "/missing.orv", "x"}).code, 2);
}

}  // namespace
