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

#include "support/child_process.h"
#include "support/cli_run.h"
#include "support/system_texts.h"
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

const std::string kNotVelk = std::string(velk::test::text::kNotVelk) + "\n";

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

// Special files in place of a table: nothing waits for a writer or reads
// without end, nothing is replaced, and the system's kind of message says why.
TEST_F(CliTest, SpecialFilesAreRefused) {
  const std::string fifo = dir + "/pipe.orv";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  fs::create_symlink("pipe.orv", dir + "/to-pipe.orv");
  auto run = [&](const std::vector<std::string>& args) {
    std::vector<std::string> argv = {VELK_CLI_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    return velk::test::RunProgram(argv, {.seconds = 10});
  };
  for (const std::string& in : {fifo, dir + "/to-pipe.orv", std::string("/dev/zero"), std::string("/dev/urandom")}) {
    for (const char* cmd : {"check", "copy", "calc"}) {
      std::vector<std::string> args = {cmd, in};
      if (std::string(cmd) != "check") args.push_back(dir + "/out.orv");
      const velk::test::ChildResult r = run(args);
      EXPECT_FALSE(r.hung) << cmd << " " << in;
      EXPECT_EQ(r.code, 2) << cmd << " " << in;
      EXPECT_EQ(r.out, "");
      EXPECT_EQ(r.err, "Ошибка открытия файла\n" + in + ": Not a regular file\n") << cmd;
    }
  }
  // As the output: refused, and the FIFO is still a FIFO.
  for (const std::vector<std::string>& args : {std::vector<std::string>{"copy", DataPath("tree.orv"), fifo},
                                               {"calc", DataPath("calc_sums.orv"), dir + "/to-pipe.orv"},
                                               {"new", fifo}}) {
    const velk::test::ChildResult r = run(args);
    EXPECT_EQ(r.code, 4) << args[0];
    EXPECT_EQ(r.err, args.back() + ": Not a regular file\n");
    struct stat st;
    ASSERT_EQ(::stat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
  }
  EXPECT_EQ(Folder(dir), (std::set<std::string>{"pipe.orv", "to-pipe.orv"}));
}

// Under a file size limit a write fails with the system's message and exit 4
// instead of the process being ended by the limit's signal part-way.
TEST_F(CliTest, AFileSizeLimitIsAnErrorAndLeavesNothingBehind) {
  const std::string out = dir + "/out.orv";
  for (const std::vector<std::string>& args : {std::vector<std::string>{"copy", DataPath("tree.orv"), out},
                                               {"calc", DataPath("calc_sheet.orv"), out},
                                               {"new", out}}) {
    std::vector<std::string> argv = {VELK_CLI_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    const velk::test::ChildResult r = velk::test::RunProgram(argv, {.fileSize = 40});
    EXPECT_EQ(r.signal, 0) << args[0];
    EXPECT_EQ(r.code, 4) << args[0];
    EXPECT_EQ(r.err, out + ": " + std::strerror(EFBIG) + "\n") << args[0];
    EXPECT_TRUE(Folder(dir).empty()) << args[0];
  }
}

// Whatever a table or a file name holds reaches the terminal escaped: no
// control character of its own, and a backslash doubled so that the line can
// be read back exactly.
TEST_F(CliTest, ControlCharactersAreEscapedInEveryOutput) {
  const std::string table = dir + "/t.orv";
  velk::test::WriteBytes(table, std::string("\x1b]0;owned\x07\x1b[2J\\x1b\x7f\x01\xc2,0,0,4,0,4,4,0,0,0,0,0,0,0,77,19\r\n") +
                                    "1,3,5\r\n0,0,0,0,3,0,1,2#{1}#{1}#0\r\n0,0,0,0,1,0,0,4#0#0#0\r\n<Notadrt>\r\n");
  CliRun r = Cli({"check", table});
  ASSERT_EQ(r.code, 0) << r.err;
  // 0xC2 is a letter in the table's code page and stays one.
  EXPECT_EQ(r.out.substr(0, r.out.find('\n') + 1), "name: \\x1b]0;owned\\x07\\x1b[2J\\\\x1b\\x7f\\x01В\n");

  // A file name in a message: its bytes that are no character are escaped
  // too; the message's own line break stays.
  const std::string missing = dir + "/\x1b[31m\x9b\xff.orv";
  const std::string shown = dir + "/\\x1b[31m\\x9b\\xff.orv";
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"check", missing}, {"copy", missing, dir + "/o.orv"}}) {
    r = Cli(args);
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.err, "Ошибка открытия файла\n" + shown + ": " + std::strerror(ENOENT) + "\n") << args[0];
  }
  r = Cli({"new", dir + "/\x1b[5m/new.orv"});
  EXPECT_EQ(r.code, 4);
  EXPECT_EQ(r.err, dir + "/\\x1b[5m/new.orv: " + std::strerror(ENOENT) + "\n");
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
